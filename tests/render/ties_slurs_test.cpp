#include "render/ties_slurs.h"

#include <cmath>

#include "marks_fixture.h"

namespace {

class TiesSlurs : public MarksTest {
protected:
    // The crescents drawn, each as its eight points p0 c1 c2 p1 p2 c3 c4 p3.
    std::vector<Outline> crescents() const
    {
        std::vector<Outline> out;
        for (const Outline& o : outlines())
            if (o.xs.size() == 8)
                out.push_back(o);
        return out;
    }
};

TEST_F(TiesSlurs, SlurCurveIsACrescentOfEightPoints)
{
    make_slur_curve(0, 0, 100, 0, 1, 10, 0);
    std::vector<Outline> c = crescents();
    ASSERT_EQ(c.size(), 1u);
    // k = 0.3 + 0.002 * 60; control points 0.45 of the way to the bulge.
    const float xs[8] = {0, 13.05f, 86.95f, 100, 100, 83.95f, 16.05f, 0};
    const float ys[8] = {0, 4.5f, 4.5f, 0, 0.6f, 5.5f, 5.5f, 0.6f};
    for (int k = 0; k < 8; ++k) {
        EXPECT_NEAR(c[0].xs[k], xs[k], 0.011f) << k;
        EXPECT_NEAR(c[0].ys[k], ys[k], 0.011f) << k;
    }

    // Long and below: bulge factor at most 0.7, thickness at most 0.8, inner
    // points pulled in by at most 10; a shift s moves the whole curve.
    rec.clear();
    make_slur_curve(0, 0, 400, 0, -1, -20, 5);
    c = crescents();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_NEAR(c[0].xs[1], (200 - 0.7f * 200) * 0.45f, 0.011f);
    EXPECT_NEAR(c[0].ys[0], 5, 0.011f);
    EXPECT_NEAR(c[0].ys[4] - c[0].ys[3], -0.8f, 0.011f);
    EXPECT_NEAR(c[0].xs[6] - c[0].xs[1], 10, 0.011f);
    EXPECT_NEAR(c[0].ys[5] - c[0].ys[2], -1, 0.011f);

    // Steep or short: k stays 0.3.
    rec.clear();
    make_slur_curve(0, 0, 30, 0, 1, 0, 0);
    c = crescents();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_NEAR(c[0].xs[1], (15 - 0.3f * 15) * 0.45f, 0.011f);
}

TEST_F(TiesSlurs, DirectionFollowsStemsAndLongSlursOverBarsGoAbove)
{
    for (int i = 0; i < 5; ++i)
        note(20.0f * i, 22, 48, 1);
    EXPECT_EQ(slur_direction(0, 4), -1);   // all stems up: below
    line_symbols[2].stem = -1;
    EXPECT_EQ(slur_direction(0, 4), 1);   // any stem down: above
    line_symbols.clear();
    note(0, 22, 48, 1);
    note(20, 22, 48, 1);
    bar(30);
    for (int i = 0; i < 3; ++i)
        note(40.0f + 20 * i, 22, 48, 1);
    EXPECT_EQ(slur_direction(0, 5), 1);    // five notes across a bar: above
    EXPECT_EQ(slur_direction(0, 3), -1);   // three notes across it: by the stems

    line_symbols.clear();
    note(0, 24, 192, 0);
    note(20, 25, 192, 0);
    EXPECT_EQ(slur_direction(0, 1), 1);   // no stems, heads above the middle
    line_symbols[0].ymin = 6;
    EXPECT_EQ(slur_direction(0, 1), -1);
    EXPECT_FLOAT_EQ(extreme_in_direction(1, 2, 5), 5);
    EXPECT_FLOAT_EQ(extreme_in_direction(-1, 2, 5), 2);
}

TEST_F(TiesSlurs, OpeningAndClosingBarsNeverLeaveTheLine)
{
    note(10, 22, 48);           // 0: a line that starts with a note
    bar(20, BAR_SINGLE);        // 1
    note(30, 22, 48);           // 2
    bar(40, BAR_LEFT_REPEAT);   // 3
    note(50, 22, 48);           // 4
    bar(60, BAR_SINGLE, 2);     // 5: second ending
    note(70, 22, 48);           // 6
    EXPECT_EQ(previous_opening_bar(0), 0);
    EXPECT_EQ(previous_opening_bar(2), 0);
    EXPECT_EQ(previous_opening_bar(4), 3);
    EXPECT_EQ(previous_opening_bar(6), 5);
    EXPECT_EQ(previous_opening_bar(100), 5);
    EXPECT_EQ(next_closing_bar(0), 5);
    EXPECT_EQ(next_closing_bar(5), 6);   // none: the line's last index

    line_symbols.insert(line_symbols.begin(), bar(0, BAR_SINGLE));
    line_symbols.pop_back();
    EXPECT_EQ(previous_opening_bar(2), 0);   // the symbol before the first note
    line_symbols.clear();
    EXPECT_EQ(previous_opening_bar(3), 0);
    EXPECT_EQ(next_closing_bar(0), 0);
}

TEST_F(TiesSlurs, TieToTheNextLineEndsAtTheRepeatOrThirtyAfter)
{
    SymbolRecord& chord = note(10, {22, 25}, 48, 1);
    chord.heads[0].tie = 1;
    bar(60, BAR_RIGHT_REPEAT);
    draw_all();
    draw_ties();
    std::vector<Outline> c = crescents();
    ASSERT_EQ(c.size(), 1u);
    // The lowest head bows down: from 10 + 2 + 3 to 60 - 3 - 2.
    EXPECT_NEAR(c[0].xs[0], 15, 0.011f);
    EXPECT_NEAR(c[0].xs[3], 55, 0.011f);
    EXPECT_LT(c[0].ys[1], c[0].ys[0]);

    // As the line's last symbol: 30 units after the note.
    rec.clear();
    line_symbols.pop_back();
    draw_all();
    draw_ties();
    c = crescents();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_NEAR(c[0].xs[3], 10 + 30 - 3 - 1.2f, 0.011f);
}

TEST_F(TiesSlurs, TieFromThePreviousLineIntoTheFirstSymbol)
{
    // The tied note is the line's very first symbol.
    SymbolRecord& chord = note(40, {22, 25}, 48, -1);
    chord.heads[1].tied_from = 1;
    note(80, 22, 48);
    draw_all();
    draw_ties();
    const std::vector<Outline> c = crescents();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_LT(c[0].xs[0], c[0].xs[3]);
    EXPECT_GT(c[0].ys[1], c[0].ys[0]);   // the highest head bows up
}

TEST_F(TiesSlurs, ChordTiesPairHeadsOfTheSamePitchAndChordSlursByNumber)
{
    SymbolRecord& a = note(10, {22, 25, 27}, 48, 1);
    a.heads[0].tie = 1;
    a.heads[2].slur_start = 1;
    SymbolRecord& b = note(60, {22, 24, 26}, 48, 1);
    b.heads[1].slur_end = 1;
    draw_all();
    draw_ties();
    const std::vector<Outline> c = crescents();
    ASSERT_EQ(c.size(), 2u);
    // The tie stays at pitch 22 (y 12, below: 12 - 4 - q); the chord slur
    // runs from 27 (y 27) to 24 (y 18), above.
    EXPECT_NEAR(c[0].ys[0], c[0].ys[3], 0.011f);
    EXPECT_LT(c[0].ys[0], 12);
    EXPECT_GT(c[1].ys[0], 27);
    EXPECT_GT(c[1].ys[3], 18);
    EXPECT_LT(c[1].ys[3], c[1].ys[0]);
}

TEST_F(TiesSlurs, SlurAcrossTheSecondEndingBarIsDrawnInTwoPieces)
{
    bar(0, BAR_SINGLE, 1);
    note(20, 22, 48, -1);
    note(40, 22, 48, -1).slur_starts = 1;
    bar(60, BAR_RIGHT_REPEAT, 2);
    note(80, 22, 48, -1);
    note(100, 22, 48, -1).slur_ends = 1;
    draw_all();
    draw_slurs();
    const std::vector<Outline> c = crescents();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_LT(c[0].xs[3], 60);   // to the closing bar
    EXPECT_GT(c[0].xs[3], 50);
    EXPECT_GT(c[1].xs[0], 60);   // from the bar's right side
    EXPECT_LT(c[1].xs[0], 70);
    EXPECT_EQ(line_symbols[2].slur_starts, 0);
    EXPECT_EQ(line_symbols[5].slur_ends, 0);
}

TEST_F(TiesSlurs, SlurAcrossAPlainRepeatBarSplitsButNotAcrossASingleBar)
{
    for (const int kind : {BAR_RIGHT_REPEAT, BAR_SINGLE}) {
        SCOPED_TRACE(kind);
        line_symbols.clear();
        rec.clear();
        note(20, 22, 48, -1).slur_starts = 1;
        bar(60, kind, 0);
        note(100, 22, 48, -1).slur_ends = 1;
        draw_all();
        draw_slurs();
        const std::vector<Outline> c = crescents();
        if (kind == BAR_SINGLE) {
            ASSERT_EQ(c.size(), 1u);
            EXPECT_LT(c[0].xs[0], 60);
            EXPECT_GT(c[0].xs[3], 90);
            continue;
        }
        ASSERT_EQ(c.size(), 2u);
        EXPECT_LT(c[0].xs[3], 60);   // to the repeat bar
        EXPECT_GT(c[0].xs[3], 50);
        EXPECT_GT(c[1].xs[0], 60);   // from its right side
        EXPECT_LT(c[1].xs[0], 70);
        EXPECT_GT(c[1].xs[3], 90);
    }
}

TEST_F(TiesSlurs, SecondSlurFromOneNoteIsLiftedALevel)
{
    note(0, 22, 48, -1).slur_starts = 2;
    note(30, 22, 48, -1).slur_ends = 1;
    note(60, 22, 48, -1).slur_ends = 1;
    const std::vector<SymbolRecord> fresh = line_symbols;
    draw_all();
    draw_slurs();
    std::vector<Outline> c = crescents();
    ASSERT_EQ(c.size(), 2u);
    const Outline inner = c[0], outer = c[1];
    EXPECT_NEAR(inner.xs[3], 30 - std::min(0.04f * 30, 3.0f), 3.0f);

    // The same long slur at level 0 lies exactly 3 lower.
    rec.clear();
    line_symbols = fresh;
    draw_slur_range(0, 2, 0);
    c = crescents();
    ASSERT_EQ(c.size(), 1u);
    for (int k = 0; k < 8; ++k) {
        EXPECT_NEAR(outer.xs[k], c[0].xs[k], 0.011f);
        EXPECT_NEAR(outer.ys[k], c[0].ys[k] + 3, 0.011f);
    }
}

TEST_F(TiesSlurs, NestedSlursAndUnmatchedEnds)
{
    note(0, 22, 48, -1).slur_starts = 1;
    note(20, 22, 48, -1).slur_starts = 1;
    note(40, 22, 48, -1).slur_ends = 1;
    note(60, 22, 48, -1).slur_ends = 2;     // one more than was opened: from the line start
    note(80, 22, 48, -1).slur_starts = 1;   // to the line end
    note(100, 22, 48, -1);
    draw_all();
    draw_slurs();
    // (20, 40) at level 0, (0, 60) at level 1, then the two partial slurs.
    const std::vector<Outline> c = crescents();
    ASSERT_EQ(c.size(), 4u);
    EXPECT_NEAR(c[0].xs[0], 20, 8);
    EXPECT_NEAR(c[0].xs[3], 40, 8);
    EXPECT_NEAR(c[1].xs[0], 0, 8);
    EXPECT_NEAR(c[1].xs[3], 60, 8);
    for (const SymbolRecord& s : line_symbols) {
        EXPECT_EQ(s.slur_starts, s.x == 80 ? 1 : 0);
        EXPECT_EQ(s.slur_ends, s.x == 60 ? 1 : 0);
    }
}

TEST_F(TiesSlurs, CurvesOutsideTheDrawnRangeAreSkipped)
{
    note(0, 22, 48, -1).slur_starts = 1;
    note(20, 22, 48, -1).slur_ends = 1;
    note(40, 22, 48, -1);
    draw_first = draw_last = 2;
    draw_slurs();
    EXPECT_TRUE(crescents().empty());
}

TEST_F(TiesSlurs, ACurveAcrossTheDrawnRangeIsDrawn)
{
    // A window inside a long slur shows its middle.
    note(0, 22, 48, -1).slur_starts = 1;
    note(20, 22, 48, -1);
    note(40, 22, 48, -1).slur_ends = 1;
    draw_first = draw_last = 1;
    draw_slurs();
    EXPECT_EQ(crescents().size(), 1u);
}

TEST_F(TiesSlurs, TupletBracketStaysAboveTheStaffAndLiftsTheChordTexts)
{
    for (int i = 0; i < 3; ++i)
        note(20.0f + 20 * i, 16, 48, 1);   // y -6, stem ends 14
    line_symbols[0].tuplet_p = 3;
    line_symbols[0].tuplet_r = 3;
    for (SymbolRecord& s : line_symbols)
        s.gchord_base = 38;
    draw_all();
    draw_tuplets();
    EXPECT_EQ(line_symbols[0].tuplet_p, 0);
    const std::vector<Stroke> lines = strokes();
    ASSERT_EQ(lines.size(), 4u);
    // Left half: from the middle gap to the start (20 - 4 + 3), then a tick down.
    EXPECT_NEAR(lines[0].y1, 30, 0.011f);
    EXPECT_NEAR(lines[0].x2, 19, 0.011f);
    EXPECT_NEAR(lines[1].y2, 27, 0.011f);
    const auto numbers = texts();
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_EQ(numbers[0].text, "3");
    for (const SymbolRecord& s : line_symbols)
        EXPECT_FLOAT_EQ(s.gchord_base, 38);   // 30 + 4 lies under 38
    line_symbols[0].tuplet_p = 3;
    for (SymbolRecord& s : line_symbols)
        s.gchord_base = 0;
    draw_tuplets();
    for (const SymbolRecord& s : line_symbols)
        EXPECT_FLOAT_EQ(s.gchord_base, 34);
}

TEST_F(TiesSlurs, TupletLongerThanTheLineEndsAtItsLastNote)
{
    note(0, 22, 48, -1).tuplet_p = 3;
    line_symbols[0].tuplet_r = 3;
    bar(20);
    rest(40, 48);
    draw_all();
    draw_tuplets();
    const std::vector<Stroke> lines = strokes();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NEAR(lines[2].y1 - lines[3].y1, 0, 0.011f);
    EXPECT_NEAR(lines[2].x2, 44, 0.011f);   // the rest at 40, + 4
}

TEST_F(TiesSlurs, HairpinsContinuedAcrossLines)
{
    const float yshift = -10, spread = 4;
    bar(5);
    note(20, 22, 48).hairpin_end = 1;     // crescendo from the previous line
    note(40, 22, 48).hairpin_end = 2;     // diminuendo from the previous line
    note(60, 22, 48).hairpin_start = 1;   // crescendo to the next line
    note(80, 22, 48).hairpin_start = 2;   // diminuendo to the next line
    note(90, 22, 48);
    draw_all();
    draw_hairpins(yshift, spread);
    const std::vector<Stroke> lines = strokes();
    ASSERT_EQ(lines.size(), 8u);
    // Crescendo continued: half open at the line start.
    EXPECT_NEAR(lines[0].x1, 5, 0.011f);
    EXPECT_NEAR(lines[0].y1, -8, 0.011f);
    EXPECT_NEAR(lines[0].x2, 20, 0.011f);
    EXPECT_NEAR(lines[0].y2, -6, 0.011f);
    EXPECT_NEAR(lines[1].y1, -12, 0.011f);
    // Diminuendo continued: fully open at the line start, closing at its end.
    EXPECT_NEAR(lines[2].x1, 40, 0.011f);
    EXPECT_NEAR(lines[2].y1, -10, 0.011f);
    EXPECT_NEAR(lines[2].x2, 5, 0.011f);
    EXPECT_NEAR(lines[2].y2, -6, 0.011f);
    // Crescendo to the next line: full, from its point to the line's end.
    EXPECT_NEAR(lines[4].x1, 60, 0.011f);
    EXPECT_NEAR(lines[4].y1, -10, 0.011f);
    EXPECT_NEAR(lines[4].x2, 90, 0.011f);
    // Diminuendo to the next line: its point at the line end, half open there.
    EXPECT_NEAR(lines[6].x1, 90, 0.011f);
    EXPECT_NEAR(lines[6].y1, -8, 0.011f);
    EXPECT_NEAR(lines[6].x2, 80, 0.011f);
}

TEST_F(TiesSlurs, MatchedHairpinIsFullAndConsumed)
{
    note(20, 22, 48).hairpin_start = 2;
    note(40, 22, 48);
    note(60, 22, 48).hairpin_end = 2;
    draw_all();
    draw_hairpins(-10, 4);
    const std::vector<Stroke> lines = strokes();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[0].x1, 60, 0.011f);
    EXPECT_NEAR(lines[0].y1, -10, 0.011f);
    EXPECT_NEAR(lines[0].x2, 20, 0.011f);
    EXPECT_EQ(line_symbols[0].hairpin_start, 0);
    EXPECT_EQ(line_symbols[2].hairpin_end, 0);
}

TEST_F(TiesSlurs, OverlappingHairpinsPairByKind)
{
    // A crescendo around a diminuendo: each ends where its own kind ends.
    note(0, 22, 48).hairpin_start = 1;
    note(20, 22, 48).hairpin_start = 2;
    note(40, 22, 48).hairpin_end = 2;
    note(60, 22, 48).hairpin_end = 1;
    draw_all();
    draw_hairpins(-10, 4);
    const std::vector<Stroke> lines = strokes();
    ASSERT_EQ(lines.size(), 4u);
    // Crescendo: from its point at 0 to its opening at 60.
    EXPECT_NEAR(lines[0].x1, 0, 0.011f);
    EXPECT_NEAR(lines[0].x2, 60, 0.011f);
    // Diminuendo: from its point at 40 back to its opening at 20.
    EXPECT_NEAR(lines[2].x1, 40, 0.011f);
    EXPECT_NEAR(lines[2].x2, 20, 0.011f);
    for (const SymbolRecord& s : line_symbols) {
        EXPECT_EQ(s.hairpin_start, 0);
        EXPECT_EQ(s.hairpin_end, 0);
    }
}

TEST_F(TiesSlurs, FirstAndSecondEndingsCountTheSameBars)
{
    bar(0, BAR_SINGLE, 1);   // 0: "|1"
    note(20, 22, 48);
    bar(40);   // 2
    note(60, 22, 48);
    bar(80, BAR_RIGHT_REPEAT, 2);   // 4: ":|2"
    note(100, 22, 48);
    bar(120);   // 6
    note(140, 22, 48);
    bar(160);   // 8: ends the second ending (two bars)
    note(180, 22, 48);
    bar(200);
    record_ending(0);
    EXPECT_EQ(first_ending_bars, 2);
    record_ending(4);
    EXPECT_EQ(first_ending_bars, 0);
    ASSERT_EQ(ending_count, 2);
    EXPECT_FLOAT_EQ(ending_table[0].x1, 0);
    EXPECT_FLOAT_EQ(ending_table[0].x2, 77);
    EXPECT_EQ(ending_table[0].kind, 1);
    EXPECT_FLOAT_EQ(ending_table[1].x1, 80);
    EXPECT_FLOAT_EQ(ending_table[1].x2, 160);
    EXPECT_EQ(ending_table[1].kind, 2);
    draw_endings();
    EXPECT_EQ(ending_count, 0);
    const auto labels = texts();
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, "1");
    EXPECT_EQ(labels[1].text, "2");
    // The first is closed at its right end (starts with the hook at 77), the
    // second open (starts with the top line at 160).
    const std::vector<Stroke> lines = strokes();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NEAR(lines[0].x1, 77, 0.011f);
    EXPECT_NEAR(lines[0].y1, 39, 0.011f);
    EXPECT_NEAR(lines[3].x1, 160, 0.011f);
    EXPECT_NEAR(lines[3].y1, 45, 0.011f);
}

TEST_F(TiesSlurs, EndingWithoutItsCloseIsAnOpenBracketAndTextLabels)
{
    SymbolRecord& b = bar(10, BAR_SINGLE, ENDING_TEXT);
    std::snprintf(b.text, sizeof b.text, "%s", "Fine");
    note(30, 22, 48);
    record_ending(0);
    EXPECT_EQ(line_symbols[0].text[0], '\0');
    ASSERT_EQ(ending_count, 1);
    EXPECT_FLOAT_EQ(ending_table[0].x2, -1);
    draw_endings();
    const std::vector<Stroke> lines = strokes();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[0].x1, 60, 0.011f);
    EXPECT_NEAR(lines[0].x2, 10, 0.011f);
    const auto labels = texts();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, "Fine");

    // Only plain bars up to the line's end: the first of them ends it.
    line_symbols.clear();
    bar(10, BAR_SINGLE, 1);
    note(30, 22, 48);
    bar(50);
    note(70, 22, 48);
    bar(90);
    record_ending(0);
    EXPECT_FLOAT_EQ(ending_table[0].x2, 47);
    EXPECT_EQ(ending_table[0].kind, 2);
}

TEST_F(TiesSlurs, TwentyFirstEndingOfALineIsDropped)
{
    for (int i = 0; i < 22; ++i) {
        bar(20.0f * i, BAR_SINGLE, 3);
        note(20.0f * i + 10, 22, 48);
    }
    for (int i = 0; i < 22; ++i)
        record_ending(2 * i);
    EXPECT_EQ(ending_count, ending_capacity);
    EXPECT_FLOAT_EQ(ending_table[19].x1, 380);
    draw_endings();
    EXPECT_EQ(texts().size(), 20u);
    EXPECT_EQ(ending_count, 0);
}

TEST_F(TiesSlurs, MeasuringDrawsNothingButConsumesAndStoresTheSame)
{
    measure_only = 1;
    note(0, 22, 48, -1).slur_starts = 1;
    note(20, 22, 48, -1).slur_ends = 1;
    line_symbols[0].tuplet_p = 2;
    line_symbols[0].tuplet_r = 2;
    draw_all();
    draw_tuplets();
    draw_slurs();
    EXPECT_TRUE(rec.calls().empty());
    EXPECT_EQ(line_symbols[0].slur_starts, 0);
    EXPECT_GE(line_symbols[0].gchord_base, 34);
}

}   // namespace
