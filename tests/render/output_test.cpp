// The output drivers: display rows, voice extents, line-end bars, table
// limits, and laying out again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "notation/hook_guard.h"
#include "platform/device_context_recording.h"
#include "render/line_break.h"
#include "render/output_pages.h"
#include "render/spacing.h"
#include "render/system_draw.h"
#include "score_run.h"

namespace {

// Parses short scripts with run(), drives a layout from them and compares the engine's global
// tables with what the script should give. The parse leaves its symbols in voice_symbols.
// lay_out_pages() then fills PagedLayout with lines, extents and per-line voice snapshots, while
// lay_out_continuous() fills laid_out_symbols and the row tables. redraw_lines() draws again from
// the stored paged layout and leaves the symbols of the line it drew in line_symbols. All of this
// is shared state, so a test has to read a result before the next run, layout or redraw replaces
// it.
class Output : public ScoreRun {
protected:
    // Kinds, endings and labels of every parsed bar, with the bar numbers
    // (which every layout computes afresh) when asked.
    static std::vector<std::string> parsed_bars(bool numbers = false)
    {
        // Bars are gathered voice by voice in symbol order, so comparing two lists finds a bar
        // that was changed, added, dropped or moved past another.
        std::vector<std::string> out;
        for (int v = 0; v < voice_count; ++v)
            for (int i = 0; i < voice_table[v].symbol_count; ++i) {
                const SymbolRecord& s = voice_symbols[v][i];
                if (s.type == BAR)
                    out.push_back(std::to_string(s.value_a) + "/" + std::to_string(s.value_b) + "/" + s.text +
                                  (numbers ? "/" + std::to_string(s.value_d) : std::string()));
            }
        return out;
    }

    // Index of the n-th (from 0) bar of voice v.
    static int bar_index(int v, int n)
    {
        // The && decrements n only on a bar. For n = 1 the first bar compares 1 with 0 and leaves
        // n at 0, and the second bar matches. With too few bars the result is -1, which the
        // callers use directly as an index, so the script must contain the bar asked for.
        for (int i = 0; i < voice_table[v].symbol_count; ++i)
            if (voice_symbols[v][i].type == BAR && n-- == 0)
                return i;
        return -1;
    }

    // Draws the stored lines from..to as one page would.
    static void redraw_lines(int from, int to, lorv::DeviceContext* dc)
    {
        PagedLayout.page_count = 2;   // a page followed by another: it ends where the next begins
        PagedLayout.current_page = 1;
        PagedLayout.page_first_line[1] = from;
        PagedLayout.page_first_line[2] = to + 1;
        output_mode = OutputMode::paged;
        graphics.dc = dc;
        ps_reset_gdi_objects();
        redraw_stored_layout(dc);
        ps_unselect_gdi_objects();
        // Callers pass a recorder that lives on their own stack, so the global pointer must not
        // outlive the call.
        graphics.dc = nullptr;
    }

    // The drawing calls of a recording, without the object bookkeeping.
    static std::string shapes(const lorv::RecordingDeviceContext& dc)
    {
        // Calls with other names are dropped, and FillPath is kept without its arguments. Two
        // recordings therefore compare equal when the same shapes and texts come in the same
        // order.
        std::string out;
        for (const lorv::RecordedCall& c : dc.calls()) {
            if (c.name == "FillPath")
                out += "FillPath\n";
            else if (c.name == "MoveTo" || c.name == "LineTo" || c.name == "PolyBezierTo" || c.name == "BeginPath" ||
                     c.name == "Ellipse" || c.name == "TextOut")
                out += c.str() + "\n";
        }
        return out;
    }

    // The K: line is left to the body, so that a test can put %% directives ahead of it. With
    // L:1/4 in 4/4, four plain letters fill one bar.
    static std::string header(const std::string& body) { return "X:1\nT:t\nM:4/4\nL:1/4\n" + body; }
};

TEST_F(Output, RowsAreTheSelectedVoicesDrawn)
{
    run(header("K:C\nV:1\nCDEF|\nV:2\nGABc|\nV:3\ncdef|\n"));
    ASSERT_EQ(voice_count, 3);
    // Deselecting after the parse leaves the voice in voice_table, so rows and voices stop sharing
    // an index: row 1 now shows voice 2.
    voice_table[1].selected = 0;
    lorv::RecordingDeviceContext dc;
    lay_out_continuous(dc);
    EXPECT_EQ(selected_voice_count, 2);
    EXPECT_EQ(first_selected_voice, 0);
    EXPECT_EQ(std::vector<int>(RowVoice, RowVoice + 4), (std::vector<int>{0, 2, -1, -1}));
    EXPECT_EQ(last_row, 1);
    // Row 1 holds voice 3's notes, its line start first.
    const std::vector<SymbolRecord>& row = laid_out_symbols[1];
    ASSERT_EQ(RowSymbolCount[1], static_cast<int>(row.size()));
    const auto note = std::find_if(row.begin(), row.end(), [](const SymbolRecord& s) { return s.type == NOTE; });
    ASSERT_NE(note, row.end());
    // Pitches count staff steps, and the c that opens the third voice is 23. Finding it in row 1
    // proves that the row took its music from voice 2 and not from the deselected voice 1.
    EXPECT_EQ(note->heads[0].pitch, 23);
    EXPECT_EQ(RowSymbolCount[1] - voice_table[2].symbol_count, 3) << "clef, key and meter before the voice's symbols";
}

TEST_F(Output, AVoiceWithoutNotesTakesNoRoom)
{
    // The second voice has bars but no notes. It still counts as a voice, and keeps its index in
    // the extent table with an extent of 0.
    run(header("K:C\nV:1\nCDEF|\nV:2\n| |\nV:3\ncdef|\n"));
    ASSERT_EQ(voice_count, 3);
    lay_out_pages();
    ASSERT_EQ(PagedLayout.line_count, 1);
    EXPECT_GT(PagedLayout.voice_extent[1][0], 24);
    EXPECT_EQ(PagedLayout.voice_extent[1][1], 0);
    EXPECT_GT(PagedLayout.voice_extent[1][2], 24);
    EXPECT_EQ(voice_table[1].shown_on_line, 0);

    // Continuous drawing without staff ends: the rows are the voices drawn.
    lorv::RecordingDeviceContext dc;
    prepare_layout(OutputMode::continuous);
    graphics.dc = &dc;
    output_tune(&dc);
    graphics.dc = nullptr;
    EXPECT_EQ(std::vector<int>(RowVoice, RowVoice + 3), (std::vector<int>{0, 2, -1}));
    EXPECT_EQ(last_row, 1);

    // With its staff end (screen editing) the voice has a row of its own.
    graphics.trans_x = graphics.trans_y = 0;
    lay_out_continuous(dc);
    EXPECT_EQ(std::vector<int>(RowVoice, RowVoice + 3), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(last_row, 2);
}

TEST_F(Output, AbsoluteVoiceSpaceIgnoresTheStaffSeparation)
{
    // Each call parses the script afresh with its own separation. y grows upwards, so the upper
    // row's origin minus the lower one's is a positive distance.
    const auto distance = [&](const std::string& space, int sysstaffsep) {
        run(header("%%sysstaffsep " + std::to_string(sysstaffsep) + "\nK:C\nV:1 " + space + "\ncdef|\nV:2\ncdef|\n"));
        lorv::RecordingDeviceContext dc;
        lay_out_continuous(dc);
        return VoiceRowOrigins[0].origin_y - VoiceRowOrigins[1].origin_y;
    };
    // The distance is the written space plus the 24 of the staff height: 30 + 24 = 54, whether the
    // separation is 40 or 20.
    EXPECT_FLOAT_EQ(distance("space=30", 40), 54);
    EXPECT_FLOAT_EQ(distance("space=30", 20), 54);
    // This reads the voice left by the latest distance() call. An absolute space of 30 is stored
    // as 2030, so the field cannot be used as a plain distance.
    EXPECT_FLOAT_EQ(voice_table[0].space, 2030);
    // A relative space adds to the separation.
    EXPECT_FLOAT_EQ(distance("space=+6", 40), 40 + 6 + 24);
    // Without a space of its own the voice gets the separation alone: 20 + 24 = 44.
    EXPECT_FLOAT_EQ(distance("", 20), 20 + 24);
}

TEST_F(Output, ContinuousRowStartsRightOfTheNameMargin)
{
    run(header("K:C\nCDEF|GABc|\n"));
    // The ranges start at -1 and the flag at false, so a hook that is not called shows up as a
    // failure below.
    int h_range = -1, v_range = -1;
    bool reset_asked = false;
    HookGuard hooks(score_view_hooks());
    hooks->take_scroll_reset = [&] {
        reset_asked = true;
        return true;
    };
    hooks->set_scroll_ranges = [&](int h, int v) {
        h_range = h;
        v_range = v;
    };
    // A scrolled view is set up first. The 0 checked at the end can then come only from the layout
    // acting on the hook's true.
    graphics.view_off_x = 50;
    lorv::RecordingDeviceContext dc;
    lay_out_continuous(dc);
    const float sep = current_format.systemsep;
    EXPECT_FLOAT_EQ(VoiceRowOrigins[0].origin_x, name_margin_width);
    EXPECT_FLOAT_EQ(VoiceRowOrigins[0].top_y, -sep);
    // The origin lies below the row's top by half the system separation and the staff height. With
    // a separation of 40, the top would be at -40 and the origin at -40 - 20 - 24 = -84.
    EXPECT_FLOAT_EQ(VoiceRowOrigins[0].origin_y, -sep - sep * 0.5f - 24);
    EXPECT_LT(VoiceRowOrigins[0].bottom_y, VoiceRowOrigins[0].origin_y);
    const std::vector<SymbolRecord>& row = laid_out_symbols[0];
    ASSERT_EQ(row.back().type, STAFF_END);
    // The scroll width follows the staff end, the last symbol of the row, with its fraction cut
    // off.
    EXPECT_EQ(h_range, static_cast<int>(row.back().x));
    EXPECT_EQ(v_range, static_cast<int>(-graphics.trans_y));
    EXPECT_TRUE(reset_asked);
    EXPECT_EQ(graphics.view_off_x, 0);
}

TEST_F(Output, RepeatStartAndEndingAtALineEndMoveToTheNextLine)
{
    // One bar to a line makes each bar sign a line end, which is where repeat starts and endings
    // have to be split.
    run(header("%%barsperstaff 1\nK:C\nCDEF|:GABc|1cdef:|2efga|]\n"));
    const std::vector<std::string> before = parsed_bars();
    lay_out_pages();
    ASSERT_GE(PagedLayout.line_count, 3);

    // Line 1 ends with "|:": drawn as "|", the repeat opens line 2.
    EXPECT_EQ(layout_bar(0, bar_index(0, 0)).kind, BAR_SINGLE);
    EXPECT_EQ(PagedLayout.voice_snapshot[2][0].carry_bar_kind, BAR_LEFT_REPEAT);
    // Line 2 ends with "|1": the ending goes to line 3's start.
    EXPECT_EQ(layout_bar(0, bar_index(0, 1)).ending, 0);
    // An ending needs a bar to hang on. The repeat sign did not move here, so the carried bar is
    // one without a line.
    EXPECT_EQ(PagedLayout.voice_snapshot[3][0].carry_bar_kind, BAR_NO_LINE);
    EXPECT_EQ(PagedLayout.voice_snapshot[3][0].carry_ending, 1);
    // Line 3 ends with ":|2": the second ending opens line 4.
    EXPECT_EQ(PagedLayout.voice_snapshot[4][0].carry_ending, 2);
    EXPECT_EQ(layout_bar(0, bar_index(0, 2)).kind, BAR_RIGHT_REPEAT);
    EXPECT_EQ(layout_bar(0, bar_index(0, 2)).ending, 0);
    // The parsed bars are what the script says.
    EXPECT_EQ(parsed_bars(), before);
    // The layout keeps its altered bars apart, reached through layout_bar(). If it changed
    // voice_symbols instead, a second layout would start from bars that were already split.
    EXPECT_EQ(voice_symbols[0][bar_index(0, 0)].value_a, BAR_LEFT_REPEAT);
    EXPECT_EQ(voice_symbols[0][bar_index(0, 1)].value_b, 1);

    // Drawn from the stored layout, line 2 opens with the repeat sign and line
    // 3 with the ending's invisible bar.
    lorv::RecordingDeviceContext dc;
    redraw_lines(2, 2, &dc);
    // The carried bar is the last of the line's opening symbols, after the clef and key, hence the
    // index starts - 1.
    const int starts = line_start_count[0];
    ASSERT_GE(starts, 3);
    EXPECT_EQ(line_symbols[starts - 1].type, BAR);
    EXPECT_EQ(line_symbols[starts - 1].value_a, BAR_LEFT_REPEAT);
    redraw_lines(3, 3, &dc);
    // The count is read again because the second redraw has replaced line_symbols and the start
    // counts.
    const int starts3 = line_start_count[0];
    EXPECT_EQ(line_symbols[starts3 - 1].value_a, BAR_NO_LINE);
    EXPECT_EQ(line_symbols[starts3 - 1].value_b, 1);
    EXPECT_EQ(parsed_bars(), before);
}

TEST_F(Output, RightRepeatBeforeLeftRepeatBecomesOneDoubleRepeat)
{
    run(header("K:C\nCDEF:| |:GABc|\n"));
    const std::vector<std::string> before = parsed_bars();
    lay_out_pages();
    // The first bar keeps its place as a bar without a line and the second takes both signs, so no
    // symbol is removed and the indices stay valid.
    EXPECT_EQ(layout_bar(0, bar_index(0, 0)).kind, BAR_NO_LINE);
    EXPECT_EQ(layout_bar(0, bar_index(0, 1)).kind, BAR_DOUBLE_REPEAT);
    EXPECT_EQ(parsed_bars(), before);
    // The merged column stands 4 left of where the line's spacing put it.
    const int left = voice_symbols[0][bar_index(0, 0)].xpos_index;
    const int right = voice_symbols[0][bar_index(0, 1)].xpos_index;
    // The spacing values of a column give its distance from the column before it, so the sum below
    // holds only if the two bars are direct neighbours in the list.
    ASSERT_EQ(xpos_list[left].next, right);
    const XposEntry& r = xpos_list[right];
    const float a = prev_shrink_factor, b = prev_stretch_factor;
    // The width is a weighted mix of the column's three widths. With a = 0, b = 0.5, stretch 30
    // and space 20 it is 15 + 10 = 25, and the merged bar would stand 21 to the right of the
    // first.
    const float spaced = a * r.shrink + b * r.stretch + (1 - a - b) * r.space;
    EXPECT_NEAR(r.x - xpos_list[left].x, spaced - 4, 0.01);
}

TEST_F(Output, LayingOutAgainGivesTheSameResult)
{
    run(header("%%barsperstaff 2\nK:C\n\"^A\"CDEF|:GABc|1cdef:| |:efga|2gfed::cdec|]\n"));
    const std::vector<std::string> bars = parsed_bars();
    // Flattens the line breaks, extents and carried bars into one list, so a single comparison
    // covers every line and voice. Lines count from 1, voices from 0.
    const auto paged_record = [] {
        std::vector<float> out;
        for (int L = 1; L <= PagedLayout.line_count; ++L) {
            out.push_back(static_cast<float>(PagedLayout.line_columns[L][0]));
            out.push_back(static_cast<float>(PagedLayout.line_columns[L][1]));
            for (int v = 0; v < voice_count; ++v) {
                out.push_back(PagedLayout.voice_extent[L][v]);
                out.push_back(static_cast<float>(PagedLayout.voice_snapshot[L][v].carry_bar_kind));
                out.push_back(static_cast<float>(PagedLayout.voice_snapshot[L][v].carry_ending));
            }
        }
        return out;
    };
    lay_out_pages();
    const std::vector<float> first = paged_record();
    // Bar numbers are set by the layout, so the numbered list can be taken only after the first
    // one. The list without numbers was taken before any layout.
    const std::vector<std::string> numbered = parsed_bars(true);
    lay_out_pages();
    EXPECT_EQ(paged_record(), first);
    EXPECT_EQ(parsed_bars(), bars);
    EXPECT_EQ(parsed_bars(true), numbered);

    // Every page drawn twice from the stored layout gives the same calls, and
    // the same as drawn straight after a new layout.
    const auto draw_all = [&] {
        lorv::RecordingDeviceContext dc;
        for (int L = 1; L <= PagedLayout.line_count; ++L) {
            // Each line starts from the same origin. Otherwise its coordinates would depend on how
            // far the lines before it had moved it.
            graphics.trans_x = graphics.trans_y = 0;
            redraw_lines(L, L, &dc);
        }
        return shapes(dc);
    };
    const std::string drawn = draw_all();
    EXPECT_EQ(draw_all(), drawn);
    // The redraws have overwritten the page table with single-line pages, so this also shows that
    // a new layout does not depend on what they left there.
    lay_out_pages();
    EXPECT_EQ(draw_all(), drawn);
    EXPECT_EQ(parsed_bars(), bars);
}

TEST_F(Output, RedrawKeepsTheConsumedMarksAndTheDrawnGeometry)
{
    run(header("K:C\n\"G\"(cd) c2-|c2 (Bc)|\n"));
    lorv::RecordingDeviceContext dc;
    lay_out_continuous(dc);
    // Searches anew on each call, because a redraw may touch the stored row and an iterator kept
    // from before might no longer hold.
    const auto first_note = [] {
        const std::vector<SymbolRecord>& row = laid_out_symbols[0];
        return std::find_if(row.begin(), row.end(), [](const SymbolRecord& s) { return s.type == NOTE; });
    };
    ASSERT_NE(first_note(), laid_out_symbols[0].end());
    EXPECT_EQ(first_note()->slur_starts, 1);
    EXPECT_GE(first_note()->gchord_base, 38) << "the drawn gchord base reaches the stored row";

    const auto redraw = [&] {
        lorv::RecordingDeviceContext again;
        first_line_flag = 1;   // as the view sets them before every draw
        first_meter_flag = 1;
        graphics.dc = &again;
        graphics.trans_x = graphics.trans_y = 0;
        ps_reset_gdi_objects();
        redraw_stored_layout(&again);
        ps_unselect_gdi_objects();
        graphics.dc = nullptr;
        return shapes(again);
    };
    // Two redraws are needed: if the first used up the slur and tie marks in the stored row, only
    // the second would lack the curves.
    const std::string once = redraw();
    EXPECT_EQ(first_note()->slur_starts, 1);
    EXPECT_EQ(redraw(), once) << "the slurs and the tie are drawn again";
    EXPECT_EQ(once, shapes(dc)) << "as the layout drew them";
}

TEST_F(Output, APageStartsWithTheKeyInForceAtItsFirstLine)
{
    run(header("%%barsperstaff 1\nK:G\nCDEF|GABc|[K:D]defg|abag|\n"));
    lay_out_pages();
    ASSERT_EQ(PagedLayout.line_count, 4);
    // Returns the number of sharps in the key drawn at the line's start: 1 for G, 2 for D.
    const auto line_start_key = [&](int line) {
        lorv::RecordingDeviceContext dc;
        redraw_lines(line, line, &dc);
        for (int i = 0; i < line_start_count[0]; ++i)
            if (line_symbols[i].type == KEYSIG)
                return line_symbols[i].value_b;
        return -1;
    };
    EXPECT_EQ(line_start_key(3), 2);
    EXPECT_EQ(line_start_key(2), 1);
    EXPECT_EQ(line_start_key(4), 2);
    EXPECT_EQ(line_start_key(2), 1);
    // The bar that ends a redrawn line shows no number.
    ASSERT_EQ(line_symbols.back().type, BAR);
    EXPECT_EQ(line_symbols.back().value_d, 0);
    // The number is dropped only in the drawn copy; the parsed bar keeps the one the layout gave
    // it.
    EXPECT_NE(voice_symbols[0][bar_index(0, 1)].value_d, 0);
}

TEST_F(Output, ALongTuneStopsAtTheTableLimit)
{
    std::string body = "%%barsperstaff 1\nK:C\n";
    // 40 lines of 10 bars make 400 bars, and at one bar to a staff the tune asks for 400 staff
    // lines, more than the table holds.
    for (int line = 0; line < 40; ++line) {
        for (int bar = 0; bar < 10; ++bar)
            body += "C4|";
        body += "\n";
    }
    run(header(body));
    console.clear();
    lay_out_pages();
    EXPECT_EQ(PagedLayout.line_count, paged_line_capacity);
    EXPECT_NE(console.text().find("Too many lines"), std::string::npos);

    // The pages keep to their table as well.
    for (int L = 1; L <= paged_line_capacity; ++L)
        PagedLayout.voice_extent[L][0] = 500;
    console.clear();
    // At 500 a line no page has room for two, so the pages run out before the lines do.
    EXPECT_EQ(paginate_paged_layout(0), paged_page_capacity);
    EXPECT_NE(console.text().find("Too many pages"), std::string::npos);
    EXPECT_EQ(PagedLayout.page_first_line[100], 100);
    EXPECT_EQ(PagedLayout.page_first_line[101], 101) << "the last page stops after its own line";
    lorv::RecordingDeviceContext dc;
    // Drawing the last page reads the entry after it, 101, to find where it ends.
    PagedLayout.current_page = 100;
    output_mode = OutputMode::paged;
    graphics.dc = &dc;
    redraw_stored_layout(&dc);
    graphics.dc = nullptr;
    EXPECT_GT(dc.calls().size(), 0u);
}

TEST_F(Output, PagesSplitByTheLinesExtents)
{
    run(header("K:C\nCDEF|\n"));
    // The extents are written by hand, so the page breaks follow from these numbers alone and not
    // from the music.
    PagedLayout.line_count = 5;
    for (int L = 1; L <= 5; ++L) {
        PagedLayout.voice_extent[L].fill(0);
        PagedLayout.voice_extent[L][0] = 300;
    }
    // Available 841.995 - 2 x 28.35; the first page also keeps the heading.
    EXPECT_EQ(paginate_paged_layout(100), 3);
    EXPECT_EQ(PagedLayout.page_first_line[1], 1);
    EXPECT_EQ(PagedLayout.page_first_line[2], 3);
    EXPECT_EQ(PagedLayout.page_first_line[3], 5);
    EXPECT_EQ(PagedLayout.page_top_offset[2], 0);
}

TEST_F(Output, AVoiceKeepsTheClefItWasDeclaredWith)
{
    run(header("%%barsperstaff 1\nK:G\nV:1\nGABc|dcBA|\nV:2 clef=bass\nG,A,B,C|DCB,A,|\n"));
    ASSERT_EQ(voice_count, 2);
    lay_out_pages();
    ASSERT_EQ(PagedLayout.line_count, 2);
    for (int L = 1; L <= 2; ++L) {
        lorv::RecordingDeviceContext dc;
        redraw_lines(L, L, &dc);
        // The clef and the key are read by position below, so both must be there.
        ASSERT_GE(line_start_count[1], 2);
        EXPECT_EQ(line_start_symbols[1][0].type, CLEF);
        EXPECT_EQ(line_start_symbols[1][0].value_a, CLEF_BASS) << "line " << L;
        EXPECT_EQ(line_start_symbols[0][0].value_a, CLEF_TREBLE);
        EXPECT_EQ(line_start_symbols[1][1].value_b, 1) << "the tune's key";
    }
}

TEST_F(Output, LayingOutInsideTheEngineRunLeavesTheParseAlone)
{
    // A part heading lays out the music so far while the voices are parsed.
    run(header("K:C\nV:1\nCDEF|\nV:2\nGABc|\nV:1\n[K:bass]EFGA|\nP:B\ncdef|\n"));
    // The test asks for no layout itself, so a line count here can come only from within run().
    EXPECT_GE(PagedLayout.line_count, 1) << "the driver ran";
    ASSERT_EQ(voice_count, 2);
    EXPECT_EQ(current_voice, 0);
    const std::vector<SymbolRecord>& first = voice_symbols[0];
    const int n = voice_table[0].symbol_count;
    ASSERT_GE(n, 1);
    EXPECT_EQ(first[n - 1].type, BAR);
    // The last symbol is the closing bar and the one before it the final f: three steps above c,
    // which is 23, so 26. The bass clef leaves the pitch as written and shows in clef_offset
    // instead.
    EXPECT_EQ(first[n - 2].heads[0].pitch, 26) << "the music after the heading stays in voice 1";
    EXPECT_EQ(first[n - 2].clef_offset, -6) << "under the clef in force";
    EXPECT_EQ(voice_table[0].key.clef_type, CLEF_BASS);
    // Symbols that the layout hides for its own use must not remain in any voice, since parsing
    // goes on from the same tables.
    for (int v = 0; v < voice_count; ++v)
        for (int i = 0; i < voice_table[v].symbol_count; ++i)
            EXPECT_NE(voice_symbols[v][i].type, HIDDEN);
    EXPECT_EQ(console.text().find("cannot draw"), std::string::npos);
}

}   // namespace
