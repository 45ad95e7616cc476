// The engine entry: a run and its layouts as the views use them. Layout and
// drawing are a function of the run's result, whatever was laid out or drawn
// before; the graphics layer never keeps the caller's context.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/edit_state.h"
#include "engine/engine_entry.h"
#include "engine/engine_startup.h"
#include "notation/diagnostics.h"
#include "notation/engine.h"
#include "notation/engine_flags.h"
#include "notation/engine_hooks.h"
#include "notation/format.h"
#include "notation/hook_guard.h"
#include "notation/score.h"
#include "notation/script_reader.h"
#include "notation/symbol_writer.h"
#include "notation/user_decorations.h"
#include "platform/console.h"
#include "platform/device_context_painter.h"
#include "platform/text_buffer.h"
#include "render/graphics.h"
#include "tests/engine_state_fixture.h"

namespace {

// Reads the file in binary mode, so its line endings reach the engine unchanged. A file that can't
// be opened gives an empty string rather than an error, so a caller that depends on the content
// has to check for that.
std::string read_data(const std::string& name)
{
    std::ifstream in(std::string(LORV_TEST_DATA) + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Draws the pages one by one into a bitmap of the current format's page size, so a run must have
// set that format first. With paginate_first false nothing is laid out here: the count comes from
// page_count() and the pages stored earlier are drawn again.
std::vector<QImage> pages_now(bool paginate_first = true)
{
    const int w = static_cast<int>(current_format.pagewidth);
    const int h = static_cast<int>(current_format.pageheight);
    auto bitmap = lorv::create_bitmap(w, h, 32);
    lorv::ImageDeviceContext dc(bitmap);
    std::vector<QImage> pages;
    const int count = paginate_first ? paginate(dc) : page_count();
    for (int p = 1; p <= count; ++p) {
        // One bitmap serves all pages, so without this fill the ink of page 1 would still show
        // under page 2.
        dc.fill_rect(lorv::Rect{0, 0, w, h}, lorv::stock_brush(lorv::StockObject::WhiteBrush));
        draw_page(p, dc);
        // A deep copy, as the next turn paints over the bitmap's own pixels.
        pages.push_back(bitmap->image.copy());
    }
    return pages;
}

// The bitmap has a fixed size and the placement is the default one, so two results differ only by
// what was drawn. Anything outside 2400 by 900 is not compared.
QImage continuous_now(ContinuousDraw mode)
{
    auto bitmap = lorv::create_bitmap(2400, 900, 32);
    lorv::ImageDeviceContext dc(bitmap);
    dc.fill_rect(lorv::Rect{0, 0, 2400, 900}, lorv::stock_brush(lorv::StockObject::WhiteBrush));
    draw_continuous(dc, ViewPlacement{}, mode);
    return bitmap->image.copy();
}

// Guards the comparisons: two blank pictures are equal, so a drawing that failed both times would
// otherwise pass. A pixel counts as ink when its grey value is below 128; pure red, with grey 87,
// counts, and a light grey of 200 does not.
bool has_ink(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
    return false;
}

class EngineEntry : public EngineStateTest {
protected:
    // Collects the console output for the length of one test, so that a test can search the
    // messages the engine wrote.
    lorv::ConsoleCapture console;
};

// Each step of a sequence: what the views do, and whether its pictures are
// compared with those of the same kind right after a fresh run.
enum class Step { pages, pages_stored, continuous, continuous_stored };

// Takes reference pictures for each fixture right after a run, then replays every sequence from a
// new run and compares each step with the reference of its kind.
TEST_F(EngineEntry, LayoutDependsOnlyOnTheRun)
{
    const char* fixtures[] = {"render/systems.abc", "jianpu/jasmine.abc", "render/staff_symbols.abc",
                              "render/marks_redrawn.abc"};
    struct Sequence {
        const char* name;
        std::vector<Step> steps;
    };
    // A stored step comes only after a step that laid out the same kind, since it draws what that
    // one left. In the last two rows a layout of the other kind comes in between, and the stored
    // one must survive it.
    const Sequence sequences[] = {
        {"paged three times", {Step::pages, Step::pages, Step::pages}},
        {"continuous then paged", {Step::continuous, Step::pages}},
        {"paged then continuous", {Step::pages, Step::continuous}},
        {"redraw after redraw", {Step::continuous, Step::continuous_stored, Step::continuous_stored}},
        {"paged between continuous layouts",
         {Step::continuous, Step::pages, Step::continuous_stored, Step::continuous}},
        {"pages drawn again", {Step::pages, Step::pages_stored, Step::continuous, Step::pages_stored}},
    };
    for (const char* fixture : fixtures) {
        const std::string script = read_data(fixture);
        ASSERT_FALSE(script.empty()) << fixture;
        // The pictures right after a run, one kind at a time.
        ASSERT_EQ(run_script(script), script_run_ok) << fixture;
        const std::vector<QImage> fresh_pages = pages_now();
        ASSERT_FALSE(fresh_pages.empty());
        ASSERT_TRUE(has_ink(fresh_pages[0])) << fixture;
        // A second run, so that the pagination just done can't influence the reference for the
        // continuous line.
        ASSERT_EQ(run_script(script), script_run_ok);
        const QImage fresh_line = continuous_now(ContinuousDraw::new_layout);
        ASSERT_TRUE(has_ink(fresh_line)) << fixture;

        for (const Sequence& sequence : sequences) {
            SCOPED_TRACE(testing::Message() << fixture << ", " << sequence.name);
            // Each sequence starts from its own run; otherwise it would inherit the layouts of the
            // sequence before.
            ASSERT_EQ(run_script(script), script_run_ok);
            for (std::size_t k = 0; k < sequence.steps.size(); ++k) {
                SCOPED_TRACE(testing::Message() << "step " << k + 1);
                const Step step = sequence.steps[k];
                if (step == Step::pages || step == Step::pages_stored) {
                    const std::vector<QImage> pages = pages_now(step == Step::pages);
                    // Must stop the test on a mismatch, because the loop below indexes both lists
                    // with the same p.
                    ASSERT_EQ(pages.size(), fresh_pages.size());
                    for (std::size_t p = 0; p < pages.size(); ++p)
                        EXPECT_TRUE(pages[p] == fresh_pages[p]) << "page " << p + 1;
                } else {
                    const ContinuousDraw mode =
                        step == Step::continuous ? ContinuousDraw::new_layout : ContinuousDraw::stored;
                    EXPECT_TRUE(continuous_now(mode) == fresh_line);
                }
            }
        }
    }
}

// The graphics layer keeps the caller's context for the call only: a paint
// event's context dies right after it.
TEST_F(EngineEntry, LayoutCallsGiveTheContextBack)
{
    ASSERT_EQ(run_script(read_data("render/systems.abc")), script_run_ok);
    auto bitmap = lorv::create_bitmap(600, 400, 32);
    lorv::ImageDeviceContext paint(bitmap);
    auto other_bitmap = lorv::create_bitmap(8, 8, 32);
    lorv::ImageDeviceContext other(other_bitmap);
    // These values differ from the 3, 1 and 77 put into the graphics state below, so a call that
    // left its placement behind would be noticed.
    const ViewPlacement placement{2.0f, 10, 20, 640};
    struct Call {
        const char* name;
        std::function<void()> run;
    };
    // The order matters in the first round: paginate makes the page that draw_page draws, and the
    // new continuous layout comes before the call that draws the stored one.
    const Call calls[] = {
        {"paginate", [&] { paginate(paint, placement); }},
        {"draw_page", [&] { draw_page(1, paint, placement); }},
        {"draw_continuous", [&] { draw_continuous(paint, placement); }},
        {"draw_continuous stored", [&] { draw_continuous(paint, placement, ContinuousDraw::stored); }},
    };
    // Both cases are needed: with only a null context, a call that always cleared the pointer
    // would pass, too.
    for (lorv::DeviceContext* before :
         {static_cast<lorv::DeviceContext*>(nullptr), static_cast<lorv::DeviceContext*>(&other)}) {
        for (const Call& call : calls) {
            SCOPED_TRACE(testing::Message() << call.name << (before ? " with a context set" : " with none"));
            // Set again before every call, so that a value changed by one call is not blamed on
            // the next.
            graphics.dc = before;
            graphics.zoom = 3;
            graphics.view_off_x = 1;
            graphics.window_width = 77;
            const OutputMode mode = output_mode;
            call.run();
            EXPECT_EQ(graphics.dc, before);
            EXPECT_EQ(graphics.zoom, 3.0f);
            EXPECT_EQ(graphics.view_off_x, 1.0f);
            EXPECT_EQ(graphics.window_width, 77);
            EXPECT_EQ(output_mode, mode);
            EXPECT_EQ(measure_only, 0);
        }
    }
    // The last round leaves the pointer on a local context that ends with this test.
    graphics.dc = nullptr;
}

// The tools see the decorations that the editor shows: the engine reads
// "default.dec" of the program's folder when it starts.
TEST_F(EngineEntry, StartReadsTheDecorationFiles)
{
    struct Case {
        bool shipped_files;
        int code;   // of "!breath!" on the note
    };
    // The shipped case runs first, so the second also shows that a new start drops the decorations
    // and hotkeys loaded before: both counts must go back to 0.
    const Case cases[] = {{true, 16}, {false, 500}};
    std::vector<QImage> lines;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shipped_files ? "with the shipped files" : "with an empty program folder");
        if (c.shipped_files)
            lorv::seed_data_files(std::string(LORV_TEST_DATA) + "/../../resources/data/", home_folder());
        else
            for (const char* name : {"default.dec", "default.acc"})
                std::remove((home_folder() + name).c_str());
        // Must follow the change to the folder, since the files are read during this call.
        start_engine();
        EXPECT_EQ(user_decoration_count > 0, c.shipped_files);
        EXPECT_EQ(hotkey_count > 0, c.shipped_files);
        ASSERT_EQ(run_script("X:1\nT:t\nK:C\n!breath!c2 d2|\n"), script_run_ok);
        // Protects the access to the first symbol below. A failed assertion leaves the whole test,
        // so both pictures exist when they are compared after the loop.
        ASSERT_GE(voice_table[0].symbol_count, 1);
        const SymbolRecord& note = voice_symbols[0][0];
        ASSERT_EQ(note.type, NOTE);
        ASSERT_GE(note.decorations.count, 1);
        EXPECT_EQ(note.decorations.codes[0], c.code);
        lines.push_back(continuous_now(ContinuousDraw::new_layout));
    }
    // The screen editor draws the user decoration's own drawing.
    EXPECT_FALSE(lines[0] == lines[1]);
}

// Nothing of one document reaches the next: the state after a reset lays
// out the same pictures as a first run.
TEST_F(EngineEntry, ResetReturnsEveryLayoutToAFirstRun)
{
    const std::string script = read_data("render/systems.abc");
    ASSERT_EQ(run_script(script), script_run_ok);
    const std::vector<QImage> first = pages_now();
    // From here to the reset the state is made as different as possible: another tune, one-line
    // breaking, a continuous layout whose picture is dropped, and a changed scale.
    ASSERT_EQ(run_script(read_data("jianpu/jasmine.abc"), LineBreaking::one_line), script_run_ok);
    continuous_now(ContinuousDraw::new_layout);
    saved_format.scale = 0.5f;
    reset_engine_state();
    // Compares the two formats with each other, so the 0.5 must be gone without the test naming
    // the default scale.
    EXPECT_EQ(saved_format.scale, current_format.scale);
    EXPECT_EQ(voice_count, 0);
    EXPECT_EQ(page_count(), 0);
    EXPECT_EQ(row_count(), 0);
    ASSERT_EQ(run_script(script), script_run_ok);
    const std::vector<QImage> again = pages_now();
    ASSERT_EQ(again.size(), first.size());
    for (std::size_t p = 0; p < first.size(); ++p)
        EXPECT_TRUE(again[p] == first[p]) << "page " << p + 1;
}

// Two documents in turn: what the first left (fonts named, chords defined,
// a caret, a tempo) is gone, and the second runs as after a fresh start.
TEST_F(EngineEntry, ADocumentStartsWhereAFreshStartDoes)
{
    const std::string second = read_data("jianpu/jasmine.abc");
    ASSERT_EQ(run_script(second), script_run_ok);
    const std::vector<QImage> second_alone = pages_now();
    // A copy, because the resets and runs below change the table itself.
    const FontNameList fonts_alone = FontNameTable;
    ASSERT_GT(fonts_alone.count, 0);

    // Gives the font table of an empty document, the base for the counts below.
    reset_document_state();
    const FontNameList fresh_fonts = FontNameTable;
    CCrystalTextBuffer first;
    ASSERT_TRUE(first.LoadFromText("%LORV2\r\nX:1\r\nT:First\r\n%%vocalfont Courier 13\r\n"
                                   "%%gchord Xm7 x02010\r\nM:3/4\r\nL:1/8\r\nQ:1/4=72\r\nK:Eb\r\n"
                                   "\"Xm7\"E2 G2 B2|]\r\nw:one two three\r\n"));
    ASSERT_EQ(run_script(first), script_run_ok);
    pages_now();
    // Values other than the -1 and 0 expected after the reset, so the caret checks can fail.
    EditState.EditRow = 0;
    EditState.CaretIndex = 2;

    // Shows that the first document did add a font; without that, the equal counts after the reset
    // would prove nothing.
    ASSERT_GT(FontNameTable.count, fresh_fonts.count);
    // Given a buffer, the reset also makes it the source for parsing and editing. The tempo must
    // be 120 again, not the 72 set by the Q: field.
    reset_document_state(&first);
    EXPECT_EQ(FontNameTable.count, fresh_fonts.count);
    EXPECT_EQ(voice_count, 0);
    EXPECT_EQ(tempo_bpm, 120);
    EXPECT_EQ(EditState.EditRow, -1);
    EXPECT_EQ(EditState.CaretIndex, 0);
    EXPECT_EQ(ParseSourceBuffer, &first);
    EXPECT_EQ(ScriptEditBuffer, &first);

    // Resets again without a buffer, as the next run takes its script from a string.
    reset_document_state();
    ASSERT_EQ(run_script(second), script_run_ok);
    const std::vector<QImage> second_after_first = pages_now();
    ASSERT_EQ(FontNameTable.count, fonts_alone.count);
    for (int i = 0; i < fonts_alone.count; ++i)
        EXPECT_STREQ(FontNameTable.names[i], fonts_alone.names[i]) << "font " << i;
    ASSERT_EQ(second_after_first.size(), second_alone.size());
    for (std::size_t p = 0; p < second_alone.size(); ++p)
        EXPECT_TRUE(second_after_first[p] == second_alone[p]) << "page " << p + 1;
}

// A run over one line keeps the user's format as it was.
TEST_F(EngineEntry, OneLineRunLeavesTheUsersFormat)
{
    // Both values are set before the run, so the checks compare with known numbers: the run turns
    // continueall to 1 in its own format, while the saved one keeps 0 and 4.
    saved_format.continueall = 0;
    saved_format.barsperstaff = 4;
    ASSERT_EQ(run_script(read_data("render/systems.abc"), LineBreaking::one_line), script_run_ok);
    EXPECT_EQ(current_format.continueall, 1);
    EXPECT_EQ(saved_format.continueall, 0);
    EXPECT_EQ(saved_format.barsperstaff, 4);
}

// A fatal error raised inside a hook must end only the run: run_script returns script_run_fatal,
// and the parse source and the measuring flags are back at rest.
TEST_F(EngineEntry, FatalRunIsReportedAndTheHookComesBack)
{
    {
        // Lives only in this inner block; its end puts the registered hooks back before the second
        // run.
        HookGuard hooks(engine_hooks());
        hooks->output_tune = [](std::FILE*) { fatal_error("Layout failed", ""); };
        // A title inside the body lays out the music before it.
        EXPECT_EQ(run_script("X:1\nT:t\nK:C\nc2 d2|\nT:part two\nd2|\n"), script_run_fatal);
        EXPECT_NE(console.text().find("Layout failed"), std::string::npos);
        EXPECT_EQ(ParseSourceBuffer, nullptr);
        EXPECT_EQ(measure_only, 0);
        EXPECT_EQ(table_metrics, 0);
    }
    // The registered layout is back: the run lays the tune out again.
    EXPECT_EQ(run_script("X:1\nT:t\nK:C\nc2 d2|\nT:part two\nd2|\n"), script_run_ok);
    // Searches for a second message from one place after the first: if the first is at 10, the
    // search starts at 11. Finding none shows that the second run added no error.
    EXPECT_EQ(console.text().find("Layout failed", console.text().find("Layout failed") + 1), std::string::npos);
}

}   // namespace
