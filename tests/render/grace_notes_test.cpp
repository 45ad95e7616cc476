#include "render/grace_notes.h"

#include "marks_fixture.h"

namespace {

class Graces : public MarksTest {
protected:
    static void graces(SymbolRecord& s, std::vector<int> pitches, int style = 1, std::vector<int> accidentals = {})
    {
        accidentals.resize(pitches.size());
        s.grace.pitches = pitches;
        s.grace.accidentals = accidentals;
        s.grace.count = static_cast<int>(pitches.size());
        s.grace.style = style;
    }
    // The x of each grace head (the outlines that are heads, in drawing order).
    std::vector<float> head_xs() const
    {
        std::vector<float> xs;
        for (const Outline& o : outlines())
            xs.push_back(o.xs[0]);
        return xs;
    }
};

TEST_F(Graces, GroupBeforeTheNoteRunsLeftFromIt)
{
    SymbolRecord& s = note(100, 22, 48);
    graces(s, {23, 24});
    draw_grace_notes(s.x, 0, 0, s);
    const std::vector<float> xs = head_xs();
    ASSERT_EQ(xs.size(), 2u);
    // Last grace: 100 - 10, + 1 as it lies above the note; the first 7 further left.
    EXPECT_NEAR(xs[0], 84, 0.01f);
    EXPECT_NEAR(xs[1], 91, 0.01f);
}

TEST_F(Graces, GroupWithAtSignStandsRightOfTheNote)
{
    SymbolRecord& s = note(100, 22, 48);
    graces(s, {23, 24}, 0);
    draw_grace_notes(s.x, 0, 0, s);
    const std::vector<float> xs = head_xs();
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_NEAR(xs[1], 111, 0.01f);   // the last grace is nearest the note
    EXPECT_NEAR(xs[0], 118, 0.01f);
    // The slur runs back to the note's right side.
    const auto slurs = curves();
    ASSERT_EQ(slurs.size(), 1u);
    EXPECT_NEAR(slurs[0].p[4], 101, 0.01f);
}

TEST_F(Graces, AccidentalsOfGracesAndNoteMakeRoom)
{
    SymbolRecord& s = note(100, 22, 48);
    s.heads[0].accidental = ACC_SHARP;
    s.heads[0].shift = 8;
    graces(s, {20, 21}, 1, {ACC_FLAT, 0});
    draw_grace_notes(s.x, 0, 0, s);
    std::vector<Outline> shapes = outlines();
    // Heads and the small flat: last grace at 100 - 18, the flat's grace 7 left.
    ASSERT_GE(shapes.size(), 3u);
    EXPECT_NEAR(shapes[0].xs[0], 82 - 7, 0.01f);
}

TEST_F(Graces, SingleGraceIsSlashedTwoGetABeam)
{
    SymbolRecord& s = note(100, 22, 48);
    graces(s, {24});
    draw_grace_notes(s.x, 0, 0, s);
    std::vector<Stroke> lines = strokes();
    ASSERT_FALSE(lines.empty());
    // The stem: from the head 2 to the right, 10 up.
    EXPECT_NEAR(lines[0].x1, lines[0].x2, 0.01f);
    EXPECT_NEAR(lines[0].y2 - lines[0].y1, 10, 0.01f);
    EXPECT_EQ(curves().size(), 2u);   // the slash's flag and the grace slur

    rec.clear();
    graces(s, {23, 25});
    draw_grace_notes(s.x, 0, 0, s);
    const std::vector<float> xs = head_xs();
    lines = strokes();
    // Two stems and the two strokes of the beam, from the last stem to the first.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NEAR(lines[2].x1, xs[1] + 2, 0.01f);
    EXPECT_NEAR(lines[2].x2, xs[0] + 2, 0.01f);
    EXPECT_NEAR(lines[2].y1 - lines[3].y1, 2.9f, 0.02f);
    // Stems reach at least 10 above their heads.
    EXPECT_GE(lines[0].y2 - lines[0].y1, 10 - 0.02f);
    EXPECT_GE(lines[1].y2 - lines[1].y1, 10 - 0.02f);
}

// A lone grace before its note: 13 before it, so that its flag and slash
// (reaching 6 right of the grace) end clear of the main head's left edge.
// Its width rule gives that room.
TEST_F(Graces, LoneGraceKeepsItsFlagOffTheMainHead)
{
    for (const int pitch : {21, 24, 19}) {
        SCOPED_TRACE(pitch);
        rec.clear();
        SymbolRecord& s = note(100, 22, 48);
        graces(s, {pitch});
        draw_grace_notes(s.x, 0, 0, s);
        const std::vector<float> xs = head_xs();
        ASSERT_EQ(xs.size(), 1u);
        const float head_left = s.x - 4.5f - 1;
        float reach = -1000;
        for (const Stroke& l : strokes())
            reach = std::max({reach, l.x1, l.x2});
        const auto shapes = curves();
        ASSERT_EQ(shapes.size(), 2u);   // the flag, then the slur to the note
        reach = std::max({reach, shapes[0].x0, shapes[0].p[0], shapes[0].p[2], shapes[0].p[4]});
        EXPECT_LT(reach, head_left);
    }
    // After the note, the group rule stands: the grace 10 right of it.
    rec.clear();
    SymbolRecord& s = note(100, 22, 48);
    graces(s, {21}, 0);
    draw_grace_notes(s.x, 0, 0, s);
    ASSERT_EQ(head_xs().size(), 1u);
    EXPECT_NEAR(head_xs()[0], 110, 0.01f);
}

TEST_F(Graces, LedgerStrokesOutsideTheStaff)
{
    SymbolRecord& s = note(100, 22, 48);
    graces(s, {31});   // y 39: ledger at 36
    draw_grace_notes(s.x, 0, 0, s);
    bool ledger = false;
    for (const Stroke& l : strokes())
        if (std::abs(l.y1 - 36) < 0.01f && std::abs(l.y2 - 36) < 0.01f && std::abs(l.x2 - l.x1 - 6) < 0.02f)
            ledger = true;
    EXPECT_TRUE(ledger);
}

TEST_F(Graces, SlurFromTheLowestGraceToTheNote)
{
    SymbolRecord& s = note(100, 22, 48);
    graces(s, {23, 24});
    draw_grace_notes(s.x, 0, 0, s);
    const auto slurs = curves();
    ASSERT_EQ(slurs.size(), 1u);
    // From under the first (lowest) grace to 1 left of the note, 5 under its head.
    EXPECT_NEAR(slurs[0].x0, 84, 0.01f);
    EXPECT_NEAR(slurs[0].y0, 10, 0.01f);
    EXPECT_NEAR(slurs[0].p[4], 99, 0.01f);
    EXPECT_NEAR(slurs[0].p[5], 7, 0.01f);
}

TEST_F(Graces, NoGracesOrAShortTableDrawNothingOutOfBounds)
{
    SymbolRecord& s = note(100, 22, 48);
    draw_grace_notes(s.x, 0, 0, s);
    EXPECT_TRUE(rec.calls().empty());
    s.grace.count = 5;   // more than the pitches stored
    s.grace.pitches = {23};
    s.grace.accidentals.clear();
    draw_grace_notes(s.x, 0, 0, s);
    EXPECT_EQ(head_xs().size(), 1u);
}

}   // namespace
