// Every command of screen editing is known to the update that enables its
// menu item and reaches a handler: a handler left out of the build (or a
// menu id no code answers) shows here as a row that fails.
#include <gtest/gtest.h>

#include "editing/annotations.h"
#include "editing/edit_tool_state.h"
#include "editing/score_input_commands.h"
#include "editing/symbol_clipboard.h"
#include "engine/edit_state.h"
#include "tests/engine_state_fixture.h"

namespace {

struct CommandRow {
    int id;
    const char* what;
};

const CommandRow score_commands[] = {
    {57643, "undo"},
    {57644, "redo"},
    {57635, "cut"},
    {57634, "copy"},
    {57637, "paste"},
    {32942, "show as jianpu"},
    {32943, "show as staff"},
    {32944, "decoration dialog"},
    {33114, "remove one decoration"},
    {33126, "remove all decorations"},
    {33132, "crescendo"},
    {33133, "diminuendo"},
    {33134, "remove hairpin"},
    {33135, "octave up"},
    {33136, "octave down"},
    {cmd_add_lyric_line, "add a lyric line"},
    {32937, "import ASCII tab"},
    {palette_cmd::beam_button, "group notes"},
    {cmd_annotation_above, "annotation above"},
    {cmd_annotation_below, "annotation below"},
    {cmd_strum_first, "first strum"},
    {cmd_strum_last, "last strum"},
    {cmd_link_first, "first link"},
    {cmd_link_last, "last link"},
    {palette_cmd::tool_select, "select tool"},
    {palette_cmd::tool_select + 1, "insert tool"},
    {palette_cmd::tool_select + 2, "modify tool"},
    {palette_cmd::tool_select + 3, "delete tool"},
    {palette_cmd::tool_lyrics, "lyrics tool"},
};

class ScoreCommandTable : public EngineStateTest {
protected:
    void SetUp() override
    {
        EngineStateTest::SetUp();
        ResetEditState();
        ResetEditToolState();
        // A test program has no clipboard; its message goes nowhere.
        saved_message_ = clipboard_message_hook();
        clipboard_message_hook() = [](const char*) {};
    }
    void TearDown() override
    {
        clipboard_message_hook() = saved_message_;
        ResetEditState();
        ResetEditToolState();
        EngineStateTest::TearDown();
    }
    std::function<void(const char*)> saved_message_;
};

// With no caret every command is answered and changes nothing it cannot.
TEST_F(ScoreCommandTable, EveryCommandIsUpdatedAndHandled)
{
    for (const CommandRow& row : score_commands) {
        SCOPED_TRACE(testing::Message() << row.id << " " << row.what);
        bool enabled = true, checked = true;
        EXPECT_TRUE(ScoreCommandUpdate(row.id, enabled, checked));
        EXPECT_TRUE(ScoreCommand(row.id));
    }
}

TEST_F(ScoreCommandTable, OtherCommandsAreLeftToTheFrame)
{
    for (int id : {57600 /* new */, 57601 /* open */, 57603 /* save */, 32900 /* not a command */}) {
        SCOPED_TRACE(id);
        bool enabled = false, checked = false;
        EXPECT_FALSE(ScoreCommandUpdate(id, enabled, checked));
        EXPECT_FALSE(ScoreCommand(id));
    }
}

}   // namespace
