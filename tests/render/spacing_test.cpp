/*
 * Builds small scores and hand-made lines, runs one layout step on them and checks the resulting
 * numbers. The data takes the engine's own path: notes become a chain of columns in xpos_list,
 * each with a shrink, space and stretch distance; set_line_x_positions picks one factor for the
 * line and turns the distances into x; copy_line_symbols then brings a voice's symbols into
 * line_symbols, where groups and measure rests are moved. Column 0 is the head of the chain, so a
 * line starts at its next, and a stop of 0 means up to the end. The steps share global tables,
 * formats and previous factors, so a test sets what it depends on before the call.
 */
#include "layout_fixture.h"

#include <cmath>

#include "platform/console.h"

namespace {

using HorizontalSpacing = ScoreLayoutFixture;

// The score gives four columns: note, note, bar, note. A column's distances describe the gap to
// its left, so each expectation depends on the pair of symbols that meet there.
TEST_F(HorizontalSpacing, DistancesBetweenColumns)
{
    const int v = add_voice();
    note(v, 22, 48);
    note(v, 22, 48);
    bar(v);
    note(v, 22, 48);
    lay_out();
    const std::vector<int> c = chain();
    ASSERT_EQ(c.size(), 4u);
    const auto cp = note_width_curve;
    const auto cx = note_stretch_curve;
    // This is 19.2, a tenth of the 192 units of a 4/4 measure, and it goes into the width curves
    // like a duration.
    const float bar_ratio = 0.1f * 192;   // nb ratio of the 4/4 measure

    // The duration of a column is the time up to the next one: 48 for the first quarter, 0 for a
    // bar, and 0 for the last column, which has nothing after it.
    EXPECT_FLOAT_EQ(xpos_list[c[0]].dur, 48);
    EXPECT_FLOAT_EQ(xpos_list[c[2]].dur, 0);
    EXPECT_FLOAT_EQ(xpos_list[c[3]].dur, 0);

    // First column: its own left width.
    EXPECT_FLOAT_EQ(xpos_list[c[0]].shrink, 6);
    EXPECT_FLOAT_EQ(xpos_list[c[0]].space, 6);
    // Note after note: the left note's duration alone (balance 1).
    EXPECT_FLOAT_EQ(xpos_list[c[1]].shrink, 12);
    EXPECT_FLOAT_EQ(xpos_list[c[1]].space, 40);
    EXPECT_FLOAT_EQ(xpos_list[c[1]].stretch, 90);
    // Bar after note.
    EXPECT_FLOAT_EQ(xpos_list[c[2]].shrink, 9);
    // The gap before a bar blends two curve values, a tenth from the measure's ratio and nine
    // tenths from the note's own 48, scales them by 30 and adds 3. The stretch distance has the
    // same form with 55 and the other curve.
    EXPECT_FLOAT_EQ(xpos_list[c[2]].space, 30 * (cp(bar_ratio) * 0.1f + 0.9f * cp(48)) + 3);
    EXPECT_FLOAT_EQ(xpos_list[c[2]].stretch, 55 * (cx(bar_ratio) * 0.1f + 0.9f * cx(48)) + 3);
    // Note after bar, with its floors.
    const float e = cp(0) * 30;
    const float r = 0.12f * 192;
    // The measure term is capped by e, the width of a zero duration, before the blend of 0.8 and
    // 0.2. The result then has a floor of 14, hence the max in the expectation below.
    const float space = 3 + std::min(cp(r) * 30, e) * 0.8f + e * 0.2f;
    EXPECT_FLOAT_EQ(xpos_list[c[3]].shrink, 12);
    EXPECT_FLOAT_EQ(xpos_list[c[3]].space, std::max(space, 14.0f));
    EXPECT_FLOAT_EQ(xpos_list[c[3]].stretch, 18);
}

// A denominator of zero must not reach the distances as an infinity or a NaN. It is zeroed both in
// the current meter and in the voice's starting meter.
TEST_F(HorizontalSpacing, ZeroDenominatorMeterSpacesWithoutDividing)
{
    current_meter.denominator = 0;
    const int v = add_voice();
    voice_table[v].meter_start.denominator = 0;
    note(v, 22, 48);
    bar(v);
    note(v, 22, 48);
    lay_out();
    for (int d : chain()) {
        EXPECT_TRUE(std::isfinite(xpos_list[d].space)) << d;
        EXPECT_TRUE(std::isfinite(xpos_list[d].stretch)) << d;
        // The order shrink <= space <= stretch is what the factors rely on, since they divide by
        // the differences between these sums.
        EXPECT_GE(xpos_list[d].stretch, xpos_list[d].space);
        EXPECT_GE(xpos_list[d].space, xpos_list[d].shrink);
    }
}

// n bar columns of the given distances and, when extra, one more column
// after them so that the line is not the tune's last.
void bar_columns(int n, float shrink, float space, float stretch, bool extra)
{
    // The columns are bars rather than notes because a closing note adds room after itself, while
    // with bars the line width is the plain sum of the distances.
    clear_xpos_list();
    int after = 0;
    for (int i = 0; i < n + (extra ? 1 : 0); ++i) {
        // insert_xpos_entry returns the index of the new entry, which becomes the place to insert
        // after, so the chain keeps the order of the loop.
        after = insert_xpos_entry(after);
        XposEntry& e = xpos_list[after];
        e.type = BAR;
        e.shrink = shrink;
        e.space = space;
        e.stretch = stretch;
    }
}

// One line to fit. prev_a and prev_b are the shrink and stretch factors left by the line before; a
// and b are the ones expected after the call.
struct FactorCase {
    const char* name;
    float width;
    bool last_line;
    int stretchstaff, stretchlast, continueall;
    float prev_a, prev_b;
    float shrink, stretch;   // per column; space is 20
    float a, b;              // expected factors
    float line_width;
};

TEST_F(HorizontalSpacing, StretchAndShrinkFactors)
{
    // Four columns: shrink 40, space 80, stretch 120 in all (unless changed).
    const FactorCase cases[] = {
        {"stretched to the full width", 140, false, 1, 0, 0, 0.1f, 0, 10, 30, 0, 1.5f, 140},
        {"last line takes the previous factors", 140, true, 1, 0, 0, 0, 0.5f, 10, 30, 0, 0.5f, 100},
        {"previous factors too wide", 140, true, 1, 0, 0, 0, 2, 10, 30, 0, 1.5f, 140},
        {"stretchlast", 140, true, 1, 1, 0, 0, 0.5f, 10, 30, 0, 1.5f, 140},
        {"a little stretch fills the last line", 100, true, 1, 0, 0, 0, 0.2f, 10, 30, 0, 0.5f, 100},
        {"continuous line", 100000, true, 1, 0, 1, 0.1f, 0, 10, 30, 0.1f, 0, 76},
        {"stretchstaff off", 140, false, 0, 0, 0, 0, 0, 10, 30, 0, 0, 80},
        {"shrunk", 60, false, 1, 0, 0, 0, 0, 10, 30, 0.5f, 0, 60},
        {"shrunk past the minimum", 20, false, 1, 0, 0, 0, 0, 10, 30, 1.5f, 0, 20},
        {"nothing to shrink", 60, false, 1, 0, 0, 0, 0, 20, 30, 99, 0, 80},
        {"nothing to stretch", 140, false, 1, 0, 0, 0, 0, 10, 20, 0, 99, 80},
    };
    // The factor is the distance to make up divided by the distance available. For width 140 it is
    // (140 - 80) / (120 - 80) = 1.5, for width 60 it is (80 - 60) / (80 - 40) = 0.5. A zero
    // divisor gives 99 and leaves the line at 80. A last line reuses the previous stretch if it
    // fits: 0.5 gives 80 + 0.5 * 40 = 100, but 2 would give 160, over 140, so the line is fitted
    // to 1.5 instead.
    for (const FactorCase& c : cases) {
        bar_columns(4, c.shrink, 20, c.stretch, !c.last_line);
        current_format.stretchstaff = c.stretchstaff;
        current_format.stretchlast = c.stretchlast;
        current_format.continueall = c.continueall;
        prev_shrink_factor = c.prev_a;
        prev_stretch_factor = c.prev_b;
        const std::vector<int> cols = chain();
        // With a stop column the line ends before cols[4] and is not the tune's last; 0 runs it to
        // the end of the chain.
        const int stop = c.last_line ? 0 : cols[4];
        const float w = set_line_x_positions(cols[0], stop, c.width);
        EXPECT_FLOAT_EQ(prev_shrink_factor, c.a) << c.name;
        EXPECT_FLOAT_EQ(prev_stretch_factor, c.b) << c.name;
        EXPECT_NEAR(w, c.line_width, 1e-3f) << c.name;
        EXPECT_NEAR(xpos_list[cols[3]].x, c.line_width, 1e-3f) << c.name;
        // The four columns are alike, so the first one stands at a quarter of the width.
        EXPECT_NEAR(xpos_list[cols[0]].x, c.line_width / 4, 1e-3f) << c.name;
    }
}

TEST_F(HorizontalSpacing, LastNoteOfALineKeepsRoomAfterIt)
{
    clear_xpos_list();
    int after = 0;
    for (int i = 0; i < 2; ++i) {
        after = insert_xpos_entry(after);
        XposEntry& e = xpos_list[after];
        e.type = NOTE;
        e.shrink = 10;
        e.space = e.stretch = 20;
        // The right width of the note enters the room kept after it, which is why it differs from
        // zero here.
        e.wr = 5;
        e.dur = 48;
    }
    const int first = xpos_list[0].next;
    // The natural width: both columns and the room after the last note.
    const float after_note = std::max(8.0f, note_width_curve(48) * 30 + 5);
    // With stretching off the width of 1000 has no effect and the natural width comes back: two
    // columns of 20 plus the room.
    current_format.stretchstaff = 0;
    EXPECT_FLOAT_EQ(set_line_x_positions(first, 0, 1000), 40 + after_note);
    // The columns themselves are placed without it.
    EXPECT_FLOAT_EQ(xpos_list[xpos_list[first].next].x, 40);

    // No column: nothing set, the previous factors stay.
    prev_shrink_factor = 0.3f;
    // Column 0 is the list's head and not a real column, so starting there means an empty line of
    // width 0.
    EXPECT_FLOAT_EQ(set_line_x_positions(0, 0, 100), 0);
    EXPECT_FLOAT_EQ(prev_shrink_factor, 0.3f);
}

TEST_F(HorizontalSpacing, TraceOfTheFactors)
{
    // Two columns sum to 20, 40 and 60, the three numbers in brackets in the trace. Width 30 takes
    // (40 - 30) / (40 - 20), which is the 50%.
    bar_columns(2, 10, 20, 30, false);
    log_level = 5;
    lorv::ConsoleCapture console;
    set_line_x_positions(xpos_list[0].next, 0, 30);
    EXPECT_EQ(console.text(), "Shrink staff 50% to width 30 (20,40,60)\n");
}

// Line symbols as a drawer sees them: x and widths of each symbol.
struct Placed {
    int type;
    int length;
    float x;
    // The group fields default to 0 so that clefs, bars and notes inside a group can be written
    // with three values.
    int beam_start = 0, beam_end = 0, tuplet_p = 0, tuplet_r = 0;
};

void fill_line(const std::vector<Placed>& placed)
{
    line_symbols.clear();
    for (const Placed& p : placed) {
        SymbolRecord s;
        s.type = p.type;
        s.length = p.length;
        s.x = p.x;
        s.left_width = s.right_width = 5;
        s.beam_start = p.beam_start;
        s.beam_end = p.beam_end;
        s.tuplet_p = p.tuplet_p;
        s.tuplet_r = p.tuplet_r;
        line_symbols.push_back(s);
    }
}

std::vector<float> line_x()
{
    std::vector<float> x;
    for (const SymbolRecord& s : line_symbols)
        x.push_back(s.x);
    return x;
}

// An even group has its middle symbol moved halfway between its neighbours: 10, 20, 50 becomes 10,
// 30, 50. The outer two stay, because other voices share their columns.
TEST_F(HorizontalSpacing, EvenlySpacedGroups)
{
    struct Case {
        const char* name;
        std::vector<Placed> line;
        bool even;   // symbols 1..3 end up evenly spaced
    };
    const Case cases[] = {
        {"three beamed eighths",
         {{CLEF, 0, 0}, {NOTE, 24, 10, 1, 0}, {NOTE, 24, 20}, {NOTE, 24, 50, 0, 1}, {BAR, 0, 60}},
         true},
        {"four beamed eighths",
         {{CLEF, 0, 0}, {NOTE, 24, 10, 1, 0}, {NOTE, 24, 20}, {NOTE, 24, 50}, {NOTE, 24, 60, 0, 1}},
         false},
        {"three of different lengths",
         {{CLEF, 0, 0}, {NOTE, 24, 10, 1, 0}, {NOTE, 12, 20}, {NOTE, 24, 50, 0, 1}, {BAR, 0, 60}},
         false},
        {"triplet of quarters with a rest",
         {{CLEF, 0, 0}, {NOTE, 48, 10, 0, 0, 3, 3}, {REST, 48, 20}, {NOTE, 48, 50}, {BAR, 0, 60}},
         true},
        {"triplet broken by a bar",
         {{CLEF, 0, 0}, {NOTE, 48, 10, 0, 0, 3, 3}, {BAR, 0, 20}, {NOTE, 48, 50}, {BAR, 0, 60}},
         false},
        {"group starting at a tuplet is left to the tuplet",
         {{CLEF, 0, 0}, {NOTE, 24, 10, 1, 0, 2, 2}, {NOTE, 24, 20}, {NOTE, 24, 50, 0, 1}, {BAR, 0, 60}},
         false},
    };
    for (const Case& c : cases) {
        fill_line(c.line);
        // space_equal_groups works on line_symbols in place, so the old positions are saved first.
        const std::vector<float> before = line_x();
        space_equal_groups(static_cast<int>(line_symbols.size()));
        const std::vector<float> x = line_x();
        EXPECT_FLOAT_EQ(x[1], before[1]) << c.name;
        EXPECT_FLOAT_EQ(x[3], before[3]) << c.name;
        if (c.even) {
            EXPECT_NEAR(x[2] - x[1], x[3] - x[2], 1e-3f) << c.name;
        } else {
            EXPECT_NEAR(x[2], before[2], 1e-3f) << c.name;
        }
    }
}

// Voice 2 has an extra note at time 12, between voice 1's first two eighths at 0 and 24. That
// column widens one gap of the beamed group and not the other.
TEST_F(HorizontalSpacing, CopiedLineSpacesGroupsOnlyWithSeveralVoices)
{
    const int v1 = add_voice();
    const int v2 = add_voice();
    beamed_eighths(v1, 3);
    note(v1, 22, 96);
    bar(v1);
    note(v2, 22, 12);
    note(v2, 22, 12);
    note(v2, 22, 24);
    note(v2, 22, 24);
    note(v2, 22, 96);
    bar(v2);
    lay_out();
    const int first = xpos_list[0].next;
    set_line_x_positions(first, 0, 300);
    // A clef opens the line, as on every line.
    line_start_symbols[v1][0] = symbol_template;
    line_start_symbols[v1][0].type = CLEF;
    line_start_count[v1] = 1;
    line_start_count[v2] = 0;

    // With voice 2 deselected one voice remains, and its group keeps the uneven column positions.
    voice_table[v2].selected = 0;
    // Six symbols: the clef, three eighths, the long note and the bar. The last argument, 10, is
    // added to each column's x.
    ASSERT_EQ(copy_line_symbols(v1, first, 0, 10), 6);
    const float uneven = (line_symbols[2].x - line_symbols[1].x) - (line_symbols[3].x - line_symbols[2].x);
    EXPECT_GT(std::fabs(uneven), 1);
    EXPECT_FLOAT_EQ(line_symbols[1].x, 10 + xpos_list[first].x);
    EXPECT_EQ(line_symbols[0].type, CLEF);

    voice_table[v2].selected = 1;
    copy_line_symbols(v1, first, 0, 10);
    EXPECT_NEAR(line_symbols[2].x - line_symbols[1].x, line_symbols[3].x - line_symbols[2].x, 1e-3f);
    EXPECT_FLOAT_EQ(line_symbols[1].x, 10 + xpos_list[first].x);
    // The index counts in the voice's own symbols, so the clef put before them does not shift it.
    EXPECT_EQ(line_first_symbol[v1], 0);
}

TEST_F(HorizontalSpacing, LineFirstSymbolOfAVoiceWithoutSymbolsThere)
{
    const int v1 = add_voice();
    const int v2 = add_voice();
    note(v1, 22, 48);
    note(v1, 22, 48);
    note(v1, 22, 48);
    note(v2, 22, 48);   // voice 2 stops after its first note
    lay_out();
    const std::vector<int> c = chain();
    line_start_symbols[v2].assign(2, symbol_template);
    line_start_symbols[v2][0].type = CLEF;
    line_start_count[v2] = 1;

    // Last line: only the line-start symbols.
    EXPECT_EQ(copy_line_symbols(v2, c[1], 0, 0), 1);
    EXPECT_EQ(line_first_symbol[v2], -1);
    EXPECT_EQ(line_symbols[0].type, CLEF);
    // A line ending before a column of the voice takes that column's symbol.
    EXPECT_EQ(copy_line_symbols(v1, c[1], c[2], 0), 1);
    EXPECT_EQ(line_first_symbol[v1], 1);
    line_start_count[v2] = 0;
    xpos_list[c[2]].symbol_index[v2] = 0;   // as if the voice went on there
    // No symbol lies inside the range, yet the index is set, taken from the stop column where the
    // line above was made to have one.
    EXPECT_EQ(copy_line_symbols(v2, c[1], c[2], 0), 0);
    EXPECT_EQ(line_first_symbol[v2], 0);
}

TEST_F(HorizontalSpacing, WholeMeasureRestsAreCentred)
{
    fill_line({{CLEF, 0, 0},
               {BAR, 0, 10},
               {REST, 192, 14},
               {BAR, 0, 50},
               {NOTE, 48, 60},
               {REST, 192, 70},
               {BAR, 0, 80},
               {BAR, 0, 90}});
    // This mark asks for centring. The rest goes to the middle of its two bars, (10 + 50) / 2 =
    // 30, and becomes head kind 3 without dots.
    line_symbols[2].layout_e = 1;
    line_symbols[2].dots = 1;
    line_symbols[5].layout_e = 1;   // next to a note: left alone
    center_measure_rests(static_cast<int>(line_symbols.size()));
    EXPECT_FLOAT_EQ(line_symbols[2].x, 30);
    EXPECT_EQ(line_symbols[2].head_kind, 3);
    EXPECT_EQ(line_symbols[2].dots, 0);
    EXPECT_FLOAT_EQ(line_symbols[5].x, 70);

    // Without the mark a rest stays where the spacing put it.
    line_symbols[2].layout_e = 0;
    // The first call left the rest at 30, so its x is put back before the second.
    line_symbols[2].x = 14;
    center_measure_rests(static_cast<int>(line_symbols.size()));
    EXPECT_FLOAT_EQ(line_symbols[2].x, 14);
}

}   // namespace
