/*
 * Checks how a group of beamed notes gets its beam line and how that beam is drawn. A typical test
 * appends notes to the shared line_symbols, marks the group with beam(first, last) and passes the
 * first index to compute_beam, which fills a BeamGeometry and writes the stem ends back into the
 * symbols. draw_beams works from that geometry, so it has to come second; its recorded calls are
 * read back as outlines and texts. Staff lines lie at y = 0, 6, 12, 18 and 24, and a head of pitch
 * p sits at y = 3 * (p - 18), so pitch 22 is on the middle line at 12.
 */
#include "render/beams.h"

#include <cmath>

#include "marks_fixture.h"
#include "render/ties_slurs.h"

namespace {

class Beams : public MarksTest {};

// The damping expected of compute_beam: odd in a, and always short of 0.5 in size however steep
// the notes run. A slope of 0.45 becomes 0.225 / 0.95 = 0.237.
float damp(float a) { return a >= 0 ? 0.5f * a / (a + 0.5f) : 0.5f * a / (0.5f - a); }

TEST_F(Beams, StaffLineSnapMovesToALineHeight)
{
    struct Case {
        float y, offset;
    };
    // The offset is added to y to reach a line: 14 - 2 = 12 and 5.9 + 0.1 = 6. Lines continue
    // below the staff at the same spacing, and -3, halfway between 0 and -6, goes down.
    const Case cases[] = {{12, 0},      {12.5f, -0.5f}, {14, -2}, {7.9f, -1.9f}, {6, 0},
                          {5.9f, 0.1f}, {2.1f, -2.1f},  {-3, -3}, {-4.5f, -1.5f}};
    for (const Case& c : cases)
        EXPECT_NEAR(staff_line_snap(c.y), c.offset, 1e-4) << c.y;
}

TEST_F(Beams, FlatBeamInsideTheStaffSnapsOutsideItStays)
{
    // Stems up: e (top edge) is 16.75 -> 18, f (inner edge) 14.65 -> 12.
    EXPECT_NEAR(snap_flat_beam(1, 1, 17), 18.25f, 1e-4);
    // All beams above the staff or below it: untouched.
    EXPECT_FLOAT_EQ(snap_flat_beam(1, 1, 29), 29);
    // With stems down the beams stack upwards from the line: the inner edge is -11 + 5.3 + 2.6 =
    // -3.1, still below the staff.
    EXPECT_FLOAT_EQ(snap_flat_beam(-1, 2, -11), -11);
    // Stems down, two beams: inner edge t = 3 + 5.3 + 2.6 = 10.9.
    const float e = staff_line_snap(10.9f - 0.25f), f = staff_line_snap(3 + 0.25f);
    // The smaller move wins: 10.65 goes to 12 (e = 1.35) and 3.25 goes to 6 (f = 2.75), so the
    // beam ends at 4.35.
    EXPECT_FLOAT_EQ(snap_flat_beam(-1, 2, 3), e * e <= f * f ? 3 + e : 3 + f);
}

TEST_F(Beams, TwoEqualEighthsGiveAHorizontalBeamOnAStaffLine)
{
    note(10, 17, 24);
    note(30, 17, 24);
    beam(0, 1);
    BeamGeometry g;
    ASSERT_EQ(compute_beam(0, g), 1);
    EXPECT_EQ(g.start, 0);
    EXPECT_EQ(g.end, 1);
    EXPECT_FLOAT_EQ(g.slope, 0);
    // The beam's upper edge less a quarter, 18.25 - 0.25, is exactly the staff line at 18.
    EXPECT_NEAR(g.intercept, 18.25f, 1e-4);
    EXPECT_FLOAT_EQ(g.thickness, 2.6f);
    EXPECT_EQ(g.direction, 1);
    for (const SymbolRecord& s : line_symbols) {
        EXPECT_NEAR(s.stem_end, 18.25f, 1e-4);
        EXPECT_FLOAT_EQ(s.stem_x, s.x + 3.5f);
    }
}

TEST_F(Beams, PoorFitTakesSixTenthsOfTheSlopeBeforeDamping)
{
    // The same least-squares slope (0.45) from a straight and from a bent run.
    note(0, 18, 24);
    note(20, 21, 24);
    note(40, 24, 24);
    beam(0, 2);
    BeamGeometry straight;
    ASSERT_EQ(compute_beam(0, straight), 1);
    EXPECT_NEAR(straight.slope, damp(0.45f), 1e-5);

    line_symbols.clear();
    note(0, 18, 24);
    // The middle note stands at the mean x, so its height cannot change the least-squares slope:
    // 18 / 40 = 0.45 as before. Only the fit gets worse, with the heads 2, -4 and 2 off the line.
    note(20, 19, 24);
    note(40, 24, 24);
    beam(0, 2);
    BeamGeometry bent;
    ASSERT_EQ(compute_beam(0, bent), 1);
    EXPECT_NEAR(bent.slope, damp(0.6f * 0.45f), 1e-5);
    // Every stem reaches the beam line, and the shortest is exactly the minimum.
    float shortest = 1000;
    for (const SymbolRecord& s : line_symbols) {
        EXPECT_NEAR(s.stem_end, bent.slope * s.stem_x + bent.intercept, 1e-4);
        shortest = std::min(shortest, s.stem_end - s.ymax);
    }
    EXPECT_NEAR(shortest, 16 + 2.6f, 1e-4);
}

TEST_F(Beams, StemsDownHangTheBeamBelow)
{
    note(0, 29, 24, -1);
    note(20, 29, 24, -1);
    beam(0, 1);
    BeamGeometry g;
    ASSERT_EQ(compute_beam(0, g), 1);
    EXPECT_EQ(g.direction, -1);
    // Thickness carries the sign of the direction, so intercept - thickness is the edge nearer the
    // heads for stems up and down alike.
    EXPECT_FLOAT_EQ(g.thickness, -2.6f);
    for (const SymbolRecord& s : line_symbols) {
        EXPECT_FLOAT_EQ(s.stem_x, s.x - 3.5f);
        EXPECT_GE(s.ymin - s.stem_end, 18.6f - 1e-4);
    }
}

TEST_F(Beams, GroupWithoutItsEndOnTheLineIsNotABeam)
{
    // A note from the fixture opens and closes a group of its own, so both ends must be cleared to
    // leave the group open.
    note(0, 22, 24).beam_end = 0;
    note(20, 22, 24).beam_end = 0;
    line_symbols[1].beam_start = 0;
    const float before = line_symbols[0].stem_end;
    BeamGeometry g;
    EXPECT_EQ(compute_beam(0, g), 0);
    EXPECT_EQ(line_symbols[0].stem_end, before);
    EXPECT_EQ(compute_beam(-1, g), 0);
    EXPECT_EQ(compute_beam(5, g), 0);
}

TEST_F(Beams, GroupOfOneNoteHasFiniteStems)
{
    // A single note that opens and closes its group, and a note with a rest.
    note(0, 22, 24);
    BeamGeometry g;
    // One note gives a single x, for which a plain least-squares slope would be 0 / 0.
    ASSERT_EQ(compute_beam(0, g), 1);
    EXPECT_TRUE(std::isfinite(g.slope));
    EXPECT_TRUE(std::isfinite(line_symbols[0].stem_end));

    line_symbols.clear();
    note(0, 22, 24).beam_end = 0;
    rest(20, 24).beam_end = 1;
    ASSERT_EQ(compute_beam(0, g), 1);
    EXPECT_FLOAT_EQ(g.slope, 0);
    EXPECT_TRUE(std::isfinite(g.intercept));
    EXPECT_GE(line_symbols[0].stem_end - line_symbols[0].ymax, 18.6f - 1e-4);
}

TEST_F(Beams, HighlandPipeKeyGivesFlatBeamsFromMinusEleven)
{
    bagpipe_key = 1;
    // The heads climb 12 over a width of 40, so a flat beam can only come from the key.
    note(0, 22, 24);
    note(20, 24, 24);
    note(40, 26, 24);
    beam(0, 2);
    BeamGeometry g;
    ASSERT_EQ(compute_beam(0, g), 1);
    EXPECT_FLOAT_EQ(g.slope, 0);
    // From -11 the highest head (y 24) needs 18.6: b = 24 + 18.6, above the
    // staff, so no snapping.
    EXPECT_NEAR(g.intercept, 42.6f, 1e-4);
}

TEST_F(Beams, GraceNotesInsideTheGroupPushTheBeam)
{
    note(0, 17, 24);
    SymbolRecord& second = note(30, 17, 24);
    second.grace.count = 1;
    second.grace.pitches = {30};   // y 36
    second.grace.accidentals = {0};
    beam(0, 1);
    BeamGeometry g;
    // Without the grace note two such eighths put the beam at 18.25; here it must reach at least
    // 36 + 10 + 2 + 2.6 = 50.6.
    ASSERT_EQ(compute_beam(0, g), 1);
    // The beam's inner edge clears the grace note's stem top by 2.
    EXPECT_GE(g.intercept - 2.6f - 2, 36 + 10 - 1e-4);
}

TEST_F(Beams, RestsInsideAGroupStayClearOfTheBeams)
{
    BeamGeometry up;
    up.start = 0;
    up.end = 2;
    up.intercept = 40;
    up.direction = 1;
    up.thickness = 2.6f;
    // The sixteenths on both sides of the rest are what make two beams count against its room.
    note(0, 22, 12);
    rest(10, 48);
    note(20, 22, 12);
    // Quarter rest: at most 12, under a high beam.
    EXPECT_FLOAT_EQ(rest_y_in_beam(10, 1, up), 12);
    up.intercept = 25;
    // 25 - 2.6 - 5.3 (two beams) - 9.
    EXPECT_NEAR(rest_y_in_beam(10, 1, up), 8.1f, 1e-4);
    // A half rest: 25 - 2.6 - 5.3 - 4 = 13.1, at most 12, snapped to a line.
    EXPECT_FLOAT_EQ(rest_y_in_beam(10, 2, up), 12);

    BeamGeometry down = up;
    down.direction = -1;
    down.thickness = -2.6f;
    down.intercept = -10;
    // For stems down 12 is the least height instead of the greatest: 11 - 10 + 5.3 + 2.6 = 8.9 is
    // raised to 12, while an intercept of 5 gives 23.9.
    EXPECT_FLOAT_EQ(rest_y_in_beam(10, 1, down), 12);
    down.intercept = 5;
    EXPECT_NEAR(rest_y_in_beam(10, 1, down), 11 + 5 + 5.3f + 2.6f, 1e-4);
}

TEST_F(Beams, SecondaryBeamStubsPointIntoTheGroup)
{
    // Dotted eighth then sixteenth: the sixteenth's stub goes left.
    note(0, 22, 36);
    note(30, 22, 12);
    beam(0, 1);
    BeamGeometry g;
    ASSERT_EQ(compute_beam(0, g), 1);
    draw_beams(g);
    std::vector<Outline> beams = outlines();
    ASSERT_EQ(beams.size(), 2u);
    const float stem = 33.5f;
    // A stub is 6 long, and its free end comes first in the outline, the stem end second,
    // whichever way it points.
    EXPECT_NEAR(beams[1].xs[0], stem - 6, 0.02f);
    EXPECT_NEAR(beams[1].xs[1], stem, 0.02f);
    // Second beam 5.3 nearer the heads.
    EXPECT_NEAR(beams[0].ys[0] - beams[1].ys[0], 5.3f, 0.02f);

    // Sixteenth then dotted eighth: the first note's stub goes right.
    rec.clear();
    line_symbols.clear();
    note(0, 22, 12);
    note(30, 22, 36);
    beam(0, 1);
    ASSERT_EQ(compute_beam(0, g), 1);
    draw_beams(g);
    beams = outlines();
    ASSERT_EQ(beams.size(), 2u);
    EXPECT_NEAR(beams[1].xs[0], 3.5f + 6, 0.02f);
    EXPECT_NEAR(beams[1].xs[1], 3.5f, 0.02f);
}

TEST_F(Beams, RunsOfShortNotesShareASecondBeamAcrossRests)
{
    note(0, 22, 12);
    rest(15, 12);
    note(30, 22, 12);
    note(45, 22, 24);
    beam(0, 3);
    line_symbols[1].beam_start = line_symbols[1].beam_end = 0;
    BeamGeometry g;
    ASSERT_EQ(compute_beam(0, g), 1);
    draw_beams(g);
    const std::vector<Outline> beams = outlines();
    ASSERT_EQ(beams.size(), 2u);
    // The rest neither breaks the run nor takes a stem of its own.
    EXPECT_NEAR(beams[1].xs[0], 3.5f, 0.02f);
    // The second beam stops at the last sixteenth, 30 + 3.5; the closing eighth has only the main
    // beam, which runs on to 48.5.
    EXPECT_NEAR(beams[1].xs[1], 33.5f, 0.02f);
    EXPECT_NEAR(beams[0].xs[1], 48.5f, 0.02f);
}

TEST_F(Beams, TupletOnTheBeamIsNumberedThereAndLosesItsBracket)
{
    for (int i = 0; i < 3; ++i)
        note(20.0f * i, 22, 24);
    beam(0, 2);
    line_symbols[0].tuplet_p = 3;
    line_symbols[0].tuplet_q = 2;
    line_symbols[0].tuplet_r = 3;
    BeamGeometry g;
    ASSERT_EQ(compute_beam(0, g), 1);
    draw_beams(g);
    // A zero tuplet_p marks the tuplet as already numbered, which keeps draw_tuplets from drawing
    // it again below.
    EXPECT_EQ(line_symbols[0].tuplet_p, 0);
    const auto numbers = texts();
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_EQ(numbers[0].text, "3");

    // Drops the "3" just drawn, so the empty lists below speak for draw_all and draw_tuplets
    // alone.
    rec.clear();
    draw_all();
    draw_tuplets();
    EXPECT_TRUE(strokes().empty());
    EXPECT_TRUE(texts().empty());
}

TEST_F(Beams, TupletLongerThanTheGroupKeepsItsBracket)
{
    note(0, 22, 24);
    note(20, 22, 24);
    note(40, 22, 48);
    // The group ends at the second note but the tuplet spans three, so draw_beams must leave it
    // for the bracket.
    beam(0, 1);
    line_symbols[0].tuplet_p = 3;
    line_symbols[0].tuplet_r = 3;
    BeamGeometry g;
    ASSERT_EQ(compute_beam(0, g), 1);
    draw_beams(g);
    EXPECT_EQ(line_symbols[0].tuplet_p, 3);
    EXPECT_TRUE(texts().empty());
}

TEST_F(Beams, MeasuringWritesGeometryAndDrawsNothing)
{
    measure_only = 1;
    for (int i = 0; i < 3; ++i)
        note(20.0f * i, 22, 24);
    beam(0, 2);
    line_symbols[0].tuplet_p = 3;
    line_symbols[0].tuplet_r = 3;
    BeamGeometry g;
    ASSERT_EQ(compute_beam(0, g), 1);
    draw_beams(g);
    EXPECT_TRUE(rec.calls().empty());
    // The tuplet is marked as handled while measuring too, so that pass leaves the symbols as a
    // drawing pass would.
    EXPECT_EQ(line_symbols[0].tuplet_p, 0);
}

}   // namespace
