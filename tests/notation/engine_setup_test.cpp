#include "notation/engine_setup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "notation/engine.h"
#include "notation/engine_hooks.h"
#include "notation/format.h"
#include "notation/hook_guard.h"
#include "notation/output_channel.h"
#include "notation/script_lines.h"
#include "notation/text_measure.h"
#include "notation/text_output.h"
#include "platform/console.h"

namespace {

TEST(EngineSetup, FreeTwiceAndAllocateAgain)
{
    int chord_clears = 0;
    HookGuard hooks(engine_hooks());
    hooks->clear_score_chords = [&] { ++chord_clears; };
    alloc_engine_tables();
    voice_symbols[3].resize(5);
    ScriptLineList.resize(4);
    free_engine_tables();
    EXPECT_FALSE(tables_allocated);
    EXPECT_TRUE(voice_symbols[3].empty());
    EXPECT_TRUE(ScriptLineList.empty());
    free_engine_tables();
    EXPECT_EQ(chord_clears, 1);

    voice_table[0].volume = 9;
    alloc_engine_tables();
    EXPECT_TRUE(tables_allocated);
    EXPECT_EQ(voice_table[0].volume, 0);
    ASSERT_EQ(line_start_symbols.size(), static_cast<std::size_t>(voice_capacity));
    EXPECT_EQ(line_start_symbols[0].size(), static_cast<std::size_t>(line_start_capacity));
    EXPECT_EQ(voice_symbols.size(), static_cast<std::size_t>(voice_capacity));
    free_engine_tables();
}

TEST(EngineSetup, SpacingStyleFromStrictness)
{
    set_spacing_style(1.0f);
    EXPECT_FLOAT_EQ(spacing_style.f0p, 0.0f);
    EXPECT_FLOAT_EQ(spacing_style.f0x, 0.0f);
    set_spacing_style(0.0f);
    EXPECT_FLOAT_EQ(spacing_style.f0p, 0.4f);
    EXPECT_FLOAT_EQ(spacing_style.f0x, 0.6f);
    set_spacing_style(0.8f);
    EXPECT_NEAR(spacing_style.f0p, 0.016f, 1e-6);
    EXPECT_NEAR(spacing_style.f0x, 0.024f, 1e-6);
    EXPECT_FLOAT_EQ(spacing_style.nn_lenx, 90);
    EXPECT_FLOAT_EQ(spacing_style.bn_ratp, 0.12f);
}

TEST(EngineSetup, BackupAndRestoreSymbols)
{
    alloc_engine_tables();
    voice_count = 2;
    voice_symbols[0].resize(3);
    voice_symbols[0][1].length = 48;
    voice_table[0].symbol_count = 3;
    voice_symbols[1].resize(1);
    voice_table[1].symbol_count = 1;
    backup_symbol_tables();
    voice_symbols[0][1].length = 7;
    voice_symbols[0].resize(8);
    voice_table[0].symbol_count = 8;
    voice_symbols[1].clear();
    voice_table[1].symbol_count = 0;
    restore_symbol_tables();
    EXPECT_EQ(voice_table[0].symbol_count, 3);
    ASSERT_EQ(voice_symbols[0].size(), 3u);
    EXPECT_EQ(voice_symbols[0][1].length, 48);
    EXPECT_EQ(voice_table[1].symbol_count, 1);
    EXPECT_EQ(voice_symbols[1].size(), 1u);
    voice_count = 0;
    free_engine_tables();
}

// The backup goes back once: its records move into the tables, and a second
// restore without a new backup leaves the tables (and their edits) alone
// instead of emptying them.
TEST(EngineSetup, RestoreTakesTheBackupOnce)
{
    alloc_engine_tables();
    voice_count = 1;
    voice_symbols[0].resize(2);
    voice_symbols[0][1].length = 48;
    voice_table[0].symbol_count = 2;
    backup_symbol_tables();
    voice_symbols[0][1].length = 7;
    restore_symbol_tables();
    ASSERT_EQ(voice_symbols[0].size(), 2u);
    EXPECT_EQ(voice_symbols[0][1].length, 48);
    EXPECT_TRUE(voice_symbols_backup[0].empty());

    voice_symbols[0][1].length = 12;
    voice_symbols[0].resize(5);
    voice_table[0].symbol_count = 5;
    restore_symbol_tables();
    ASSERT_EQ(voice_symbols[0].size(), 5u);
    EXPECT_EQ(voice_symbols[0][1].length, 12);
    EXPECT_EQ(voice_table[0].symbol_count, 5);

    backup_symbol_tables();
    voice_symbols[0].clear();
    voice_table[0].symbol_count = 0;
    restore_symbol_tables();
    EXPECT_EQ(voice_symbols[0].size(), 5u);
    EXPECT_EQ(voice_table[0].symbol_count, 5);
    voice_count = 0;
    free_engine_tables();
}

TEST(EngineSetup, FormatPresetFillsAllThree)
{
    std::memset(static_cast<void*>(&script_format), 0, sizeof script_format);
    EXPECT_EQ(select_format_preset(), 1);
    EXPECT_EQ(std::memcmp(&current_format, &saved_format, sizeof current_format), 0);
    EXPECT_EQ(std::memcmp(&current_format, &script_format, sizeof current_format), 0);
    EXPECT_GT(current_format.pageheight, 0);
}

TEST(EngineSetup, ResetEngine)
{
    voice_count = 4;
    engine_options.verbose = 9;
    reset_engine();
    EXPECT_EQ(voice_count, 0);
    EXPECT_EQ(engine_options.verbose, 2);
    EXPECT_TRUE(tables_allocated);
    EXPECT_FALSE(output_header_written);
    EXPECT_EQ(page_number, 0);
    free_engine_tables();
}

// Output that records translations, for the vertical skip.
class Translations : public SilentTextOutput {
public:
    float dy = 0;
    int calls = 0;
    void translate(float, float y) override
    {
        dy += y;
        ++calls;
    }
};

TEST(OutputChannel, VerticalSkip)
{
    Translations out;
    set_text_output(&out);
    table_metrics = 0;
    block_height = 0;
    skip_vertical(0.005f);
    EXPECT_EQ(out.calls, 0);
    EXPECT_FLOAT_EQ(block_height, 0);
    skip_vertical(-12);
    EXPECT_FLOAT_EQ(out.dy, 12);
    EXPECT_FLOAT_EQ(block_height, 12);
    table_metrics = 1;
    skip_vertical(5);
    EXPECT_EQ(out.calls, 1);
    EXPECT_FLOAT_EQ(block_height, 7);
    table_metrics = 0;
    set_text_output(nullptr);
}

std::string stream_text(std::FILE* f)
{
    std::rewind(f);
    std::string text;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    return text;
}

TEST(OutputChannel, PageFraming)
{
    lorv::ConsoleCapture console;
    set_standard_format(current_format);
    current_format.landscape = 0;
    reset_output_state();
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    close_page(f);
    EXPECT_EQ(stream_text(f), "");
    init_page(f);
    init_page(f);   // a page is open: nothing
    close_page(f);
    close_page(f);
    const std::string text = stream_text(f);
    EXPECT_EQ(page_number, 1);
    EXPECT_TRUE(output_header_written);
    EXPECT_EQ(text.rfind("%!PS-Adobe-3.0\n", 0), 0u);
    EXPECT_NE(text.find("\n% --- page 1\n%%Page: 1 1\n%%BeginPageSetup\ngsave "), std::string::npos);
    EXPECT_NE(text.find("%%EndSetup\n"), std::string::npos);
    std::size_t first = text.find("%%PageTrailer");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.find("%%PageTrailer", first + 1), std::string::npos);   // one trailer
    std::fclose(f);

    // Without a stream nothing is written and nothing fails.
    init_page(nullptr);
    write_page_break(nullptr);
    close_page(nullptr);
    EXPECT_EQ(page_number, 3);

    std::string sel;
    FontSpec spec;
    std::strcpy(spec.face, "no such face");
    spec.size = 12;
    spec.box = 1;
    format_font_selection(sel, spec);
    EXPECT_EQ(sel, "12.0 1 F-1 ");
}

TEST(OutputChannel, EndOfBlockBreaksOnlyWhenItDoesNotFit)
{
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    set_standard_format(current_format);
    current_format.oneperpage = 0;
    reset_output_state();
    tunes_started = 2;
    tune_start_pending = true;
    output_y = 500;
    block_height = -100;
    end_output_block(f);
    EXPECT_TRUE(tune_start_pending);   // fits: nothing happens
    EXPECT_EQ(page_number, 0);
    block_height = -10000;
    end_output_block(f);
    EXPECT_FALSE(tune_start_pending);
    EXPECT_EQ(page_number, 1);
    EXPECT_FLOAT_EQ(output_y, current_format.pageheight - current_format.topmargin);
    std::fclose(f);
}

}   // namespace
