/*
 * Checks the ties, slurs and tuplet brackets of a jianpu line by reading the recorded drawing
 * calls back as curves. A test puts symbols at chosen x positions into line_symbols, sets the
 * drawn range with run_range, calls one of the draw functions and compares the end points from
 * curves(). Drawing slurs resets the marks it has paired, so a test that draws them twice sets the
 * marks again and clears the recorder in between.
 */
#include "render/jianpu_ties.h"

#include <cmath>

#include "jianpu_fixture.h"
#include "render/jianpu_prepare.h"

namespace {

// One curve drawn by make_slur_curve: its start and end points.
struct Curve {
    float x1, y1, x2, y2;
};

// Recorded coordinates are hundredths of a point, so the tolerance is two recorded units, enough
// to absorb rounding.
bool near(float a, float b) { return std::fabs(a - b) < 0.02f; }

}   // namespace

class JianpuCurves : public JianpuTest {
protected:
    // Rebuilds the curves, in drawing order, from the call sequence MoveTo, BeginPath,
    // PolyBezierTo. MoveTo is remembered all the time, because the start point is set before the
    // path is opened.
    std::vector<Curve> curves() const
    {
        std::vector<Curve> out;
        bool in_path = false;
        Curve c{};
        float mx = 0, my = 0;
        for (const auto& call : rec.calls()) {
            if (call.name == "MoveTo" && call.args.size() >= 2) {
                mx = call.args[0] / 100.0f;
                my = call.args[1] / 100.0f;
            } else if (call.name == "BeginPath") {
                // The outline starts where the pen stood.
                in_path = true;
                c.x1 = mx;
                c.y1 = my;
            } else if (in_path && call.name == "PolyBezierTo" && call.args.size() >= 6) {
                // The arguments are x,y pairs: the first four are the two control points, and the
                // fifth and sixth the end of the first Bezier segment.
                c.x2 = call.args[4] / 100.0f;
                c.y2 = call.args[5] / 100.0f;
                out.push_back(c);
                // One curve per path: a further PolyBezierTo before the next BeginPath, such as
                // the way back of a filled outline, is not counted again.
                in_path = false;
            } else if (call.name == "FillPath" || call.name == "EndPath") {
                in_path = false;
            }
        }
        return out;
    }

    // Returns the stored symbol so that a test can set marks on it. The tests use the reference at
    // once and go through line_symbols later, so none is held while the line grows.
    SymbolRecord& note_at(float x, int pitch = 16, int length = 48) { return put(make_note({pitch}, length), x); }
    SymbolRecord& bar_at(float x, int kind = BAR_SINGLE) { return put(make_bar(kind), x); }

    // draw_last is inclusive. It has to be called again whenever symbols were added or removed, or
    // the range no longer matches the line.
    void run_range()
    {
        draw_first = 0;
        draw_last = static_cast<int>(line_symbols.size()) - 1;
    }
};

TEST_F(JianpuCurves, TieBetweenEqualNotesBowsByDistance)
{
    // Both pairs carry the tie flag on their first note; the second pair differs only in pitch,
    // and its missing curve shows that the flag alone is not enough.
    note_at(20).heads[0].tie = 1;
    note_at(80);
    note_at(400).heads[0].tie = 1;
    note_at(500, 17);   // another pitch: no tie
    run_range();
    draw_jianpu_ties();
    const auto c = curves();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_TRUE(near(c[0].x1, 20));
    EXPECT_TRUE(near(c[0].x2, 80));
    EXPECT_TRUE(near(c[0].y1, 1.25f * S()));
    EXPECT_TRUE(near(c[0].y2, 1.25f * S()));
}

TEST_F(JianpuCurves, TiesArriveFromAndLeaveToTheNextLine)
{
    // The first note takes a tie from the previous line; the last leaves one
    // to the next line, to 10 past the next closing bar or 30 past itself.
    note_at(30).heads[0].tied_from = 1;
    note_at(60);
    note_at(90).heads[0].tie = 1;
    bar_at(120, BAR_RIGHT_REPEAT);
    run_range();
    draw_jianpu_ties();
    auto c = curves();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_TRUE(near(c[0].x1, 30 - 10));
    EXPECT_TRUE(near(c[0].x2, 30));
    EXPECT_TRUE(near(c[1].x1, 90));
    EXPECT_TRUE(near(c[1].x2, 130));

    rec.clear();
    // Without the bar the range must shrink too. The first note's tied_from is not set again, yet
    // its curve is still expected, so drawing leaves that flag alone.
    line_symbols.pop_back();
    run_range();
    line_symbols[2].heads[0].tie = 1;
    draw_jianpu_ties();
    c = curves();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_TRUE(near(c[1].x2, 90 + 30)) << "the note is the line's last symbol";
}

TEST_F(JianpuCurves, ChordTieHeightFollowsTheChordScale)
{
    SymbolRecord chord = make_note({16, 18, 20}, 48);
    chord.heads[0].tie = 1;
    put(chord, 20);
    note_at(80);
    run_range();
    draw_jianpu_ties();
    const auto c = curves();
    ASSERT_GE(c.size(), 1u);
    // A chord of three heads puts the tie at 2.5 * S(), twice the height of 1.25 * S() used over a
    // single digit.
    EXPECT_TRUE(near(c[0].y1, 2.5f * S())) << c[0].y1;
}

TEST_F(JianpuCurves, SlurAcrossAPlainBarIsOneCurveAcrossARepeatTwo)
{
    note_at(20).slur_starts = 1;
    note_at(50);
    bar_at(70);
    note_at(90);
    note_at(120).slur_ends = 1;
    run_range();
    draw_jianpu_slurs();
    auto c = curves();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_TRUE(near(c[0].x1, 20));
    EXPECT_TRUE(near(c[0].x2, 120));
    EXPECT_TRUE(near(c[0].y1, S() + 5));
    EXPECT_EQ(line_symbols[0].slur_starts, 0);
    EXPECT_EQ(line_symbols[4].slur_ends, 0);

    rec.clear();
    // Turns the same bar, index 2, into a repeat. The slur is then drawn in two parts that overlap
    // around the bar at 70: the first runs on to 75 and the second starts at 65.
    line_symbols[2].value_a = BAR_RIGHT_REPEAT;
    // The first drawing has set both marks to 0, so without these two lines there would be no slur
    // left to split.
    line_symbols[0].slur_starts = 1;
    line_symbols[4].slur_ends = 1;
    draw_jianpu_slurs();
    c = curves();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_TRUE(near(c[0].x1, 20));
    EXPECT_TRUE(near(c[0].x2, 70 + 5));
    EXPECT_TRUE(near(c[1].x1, 70 - 5));
    EXPECT_TRUE(near(c[1].x2, 120));
}

TEST_F(JianpuCurves, NestedSlursAreLiftedAndUnpairedOnesRunToTheLineEnds)
{
    note_at(20).slur_starts = 1;
    note_at(40).slur_starts = 1;
    note_at(60).slur_ends = 1;
    note_at(80).slur_ends = 1;
    note_at(100).slur_starts = 1;   // to the next line
    run_range();
    // Once the inner pair is consumed, the start at 20 and the end at 80 are the next to match.
    // The start at 100 finds no end and runs 5 past its own note.
    draw_jianpu_slurs();
    const auto c = curves();
    ASSERT_EQ(c.size(), 3u);
    // The inner slur is paired in the first pass, the outer one in the second,
    // lifted by 3.
    EXPECT_TRUE(near(c[0].x1, 40));
    EXPECT_TRUE(near(c[0].x2, 60));
    EXPECT_TRUE(near(c[1].x1, 20));
    EXPECT_TRUE(near(c[1].x2, 80));
    EXPECT_TRUE(near(c[1].y1 - c[0].y1, 3));
    EXPECT_TRUE(near(c[2].x1, 100));
    EXPECT_TRUE(near(c[2].x2, 100 + 5)) << "the line's last symbol";
}

TEST_F(JianpuCurves, SlurOverFiveNotesIsFlatter)
{
    for (int i = 0; i < 5; ++i)
        note_at(20 + 50.0f * i);
    line_symbols[0].slur_starts = 1;
    line_symbols[4].slur_ends = 1;
    run_range();
    draw_jianpu_slurs();
    ASSERT_EQ(curves().size(), 1u);
    // The control points rise by 0.45 of the height 0.12 * 200 + 12 = 36.
    const auto beziers = rec.calls_named("PolyBezierTo");
    ASSERT_FALSE(beziers.empty());
    // The second argument is the height of the first control point. The curve starts at S() + 5,
    // and 0.45 * 36 puts this point 16.2 above it.
    const float c1y = beziers[0].args[1] / 100.0f;
    EXPECT_NEAR(c1y - (S() + 5), 0.45f * 36, 0.05f);
}

TEST_F(JianpuCurves, TupletBracketRisesWithOctaveDotsAndLiftsChordTexts)
{
    SymbolRecord first = make_note({30}, 24);   // two octave dots
    first.tuplet_p = 3;
    first.tuplet_r = 3;
    put(first, 20);
    note_at(40, 16, 24);
    note_at(60, 16, 24);
    note_at(90, 16, 48);
    run_range();
    draw_jianpu_tuplets();
    // The first note's two dots add 2 * 2 * jpoctavedotspace to the plain height S() + 5. Chord
    // texts over the three notes then start 4 above the bracket; the fourth note is outside the
    // tuplet and keeps 0.
    const float y = S() + 2 * 2 * current_format.jpoctavedotspace + 5;
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(line_symbols[i].gchord_base, y + 4) << i;
    EXPECT_FLOAT_EQ(line_symbols[3].gchord_base, 0);
    const auto c = curves();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_TRUE(near(c[0].x1, 20));
    // The bracket is two curves with a gap of 6 on each side of the middle note at 40, where the
    // number stands. The right half is drawn inwards from 60 to 46, so its x1 is larger than its
    // x2.
    EXPECT_TRUE(near(c[0].x2, 40 - 6));
    EXPECT_TRUE(near(c[0].y2, y));
    EXPECT_TRUE(near(c[1].x1, 60));
    EXPECT_TRUE(near(c[1].x2, 40 + 6));
    const auto t = rec.calls_named("TextOut");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].text, "3");
}

// The tuplet asks for three notes but the line has two. The bar does not count as a member: the
// right half starts at the note at 40, and the bar's gchord_base stays 0.
TEST_F(JianpuCurves, TupletLongerThanTheLineEndsAtItsLastNote)
{
    SymbolRecord first = make_note({16}, 24);
    first.tuplet_p = 3;
    first.tuplet_r = 3;
    put(first, 20);
    note_at(40, 16, 24);
    bar_at(60);
    run_range();
    draw_jianpu_tuplets();
    const auto c = curves();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_TRUE(near(c[1].x1, 40));
    EXPECT_FLOAT_EQ(line_symbols[2].gchord_base, 0);
}

TEST_F(JianpuCurves, NothingOutsideTheDrawnRangeAndNothingWhileMeasuring)
{
    note_at(20).heads[0].tie = 1;
    note_at(80);
    // A range that starts behind the line's two symbols must draw nothing, although the tie flag
    // is set.
    draw_first = 5;
    draw_last = 9;
    draw_jianpu_ties();
    EXPECT_TRUE(curves().empty());
    run_range();
    measure_only = 1;
    line_symbols[0].slur_starts = 1;
    line_symbols[1].slur_ends = 1;
    draw_jianpu_ties();
    draw_jianpu_slurs();
    EXPECT_TRUE(curves().empty());
    EXPECT_EQ(line_symbols[0].slur_starts, 0) << "pairs are still consumed";
}

TEST_F(JianpuCurves, ADigitTailIsTiedToItsNote)
{
    SymbolRecord dash = make_note({16}, 48);
    dash.type = JIANPU_CONTINUATION;
    SymbolRecord tail = dash;
    tail.length = tail.heads[0].length = 24;
    // This value is what makes a continuation show a digit. The two dashes lack it, so the tie
    // passes over them, from 20 straight to 80.
    tail.value_a = jianpu_digit_tail;
    note_at(20);
    put(dash, 40);
    put(dash, 60);
    put(tail, 80);
    note_at(100, 17);
    run_range();
    draw_jianpu_ties();
    auto c = curves();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_TRUE(near(c[0].x1, 20));
    EXPECT_TRUE(near(c[0].x2, 80));

    // A tail that opens a line is tied from the line start.
    rec.clear();
    line_symbols.clear();
    put(tail, 30);
    note_at(60, 17);
    run_range();
    draw_jianpu_ties();
    c = curves();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_TRUE(near(c[0].x1, 30 - 10));
    EXPECT_TRUE(near(c[0].x2, 30));
}
