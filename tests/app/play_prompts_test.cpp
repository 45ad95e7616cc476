/*
 * Checks that the play commands and the MIDI output command each give the expected menu text and
 * toolbar tip, with the Chinese literals decoded from UTF-8 before the comparison.
 */
#include <gtest/gtest.h>

#include "app/frame_commands.h"

namespace {

TEST(PlayCommandTexts, MenuTextsAndToolbarPrompts)
{
    const struct {
        int command;
        const char* menu;
        const char* tip;
    } cases[] = {
        {32908, "从头演奏", "播放整首曲子"},
        {32910, "演奏选中区域", "播放选中部分"},
        {32909, "从当前位置演奏", "从当前位置开始播放"},
        {32911, "停止演奏", "停止播放"},
        {33123, "MIDI文件输出", "MIDI文件输出"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(command_text(c.command), QString::fromUtf8(c.menu));
        EXPECT_EQ(command_tip(c.command), QString::fromUtf8(c.tip));
    }
}

}   // namespace
