// The rhythm under a standardtab line, and the ties, slurs and tuplets of the
// tablature styles, on the recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "notation/engine_setup.h"
#include "notation/format.h"
#include "notation/score.h"
#include "notation/tab_parser.h"
#include "render/output.h"
#include "render/staff_draw.h"
#include "render/tab_draw.h"
#include "render/tab_rhythm.h"
#include "tab_fixture.h"

namespace {

class TabRhythm : public TabLineTest {
protected:
    void SetUp() override
    {
        TabLineTest::SetUp();
        draw_first = 0;
        draw_last = 1000;
        advance = current_format.tabbeamthickness + current_format.tabbeamspace;
    }

    SymbolRecord& note(float x, int length, int string = 2, int fret = 1)
    {
        SymbolRecord n = symbol_template;
        n.type = NOTE;
        n.x = x;
        n.length = length;
        NoteHead h;
        h.pitch = string;
        h.length = length;
        h.accidental = fret_code_base + fret;
        n.heads.push_back(h);
        n.head_count = 1;
        identify_note_head(n, 0);
        line_symbols.push_back(n);
        return line_symbols.back();
    }
    // The notes from first to last form one beam group.
    void group(int first, int last)
    {
        line_symbols[first].beam_start = 1;
        line_symbols[last].beam_end = 1;
    }
    void draw(int beat)
    {
        BeamGeometry g;
        ASSERT_EQ(open_rhythm_group(0, g), 1);
        draw_rhythm_group(g, beat);
    }

    // Beams and stubs as (x1, x2, top y).
    struct Band {
        float x1, x2, y;
    };
    std::vector<Band> bands() const
    {
        std::vector<Band> out;
        for (const DrawingProbe::Fill& f : probe.fills())
            out.push_back({f.low.x, f.high.x, f.high.y});
        std::sort(out.begin(), out.end(),
                  [](const Band& a, const Band& b) { return a.y != b.y ? a.y < b.y : a.x1 < b.x1; });
        return out;
    }
    int stems() const
    {
        int n = 0;
        for (const DrawingProbe::Stroke& st : probe.strokes())
            n += near(st.from.y, -s) && near(st.to.y, -s - stem);
        return n;
    }

    float advance = 6;
};

TEST_F(TabRhythm, SixEighthsIn68AreTwoGroupsOfThree)
{
    for (int i = 0; i < 6; ++i)
        note(100 + 50 * i, 24);
    group(0, 5);
    draw(rhythm_beat(6, 8));
    EXPECT_EQ(rhythm_beat(6, 8), 72);
    EXPECT_EQ(rhythm_beat(3, 8), 72);
    EXPECT_EQ(rhythm_beat(6, 4), 48);
    const std::vector<Band> b = bands();
    ASSERT_EQ(b.size(), 4u);
    const float x1[] = {100, 150, 250, 300};
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(near(b[k].x1, x1[k]) && near(b[k].x2, x1[k] + 50)) << k << ": " << b[k].x1 << " " << b[k].x2;
        EXPECT_TRUE(near(b[k].y, -s - stem));
    }
    EXPECT_EQ(stems(), 6);
    for (const SymbolRecord& n : line_symbols)
        EXPECT_EQ(n.stem_x, n.x);

    // In 4/4 the same notes are three beats of two.
    probe.dc.clear();
    draw(48);
    EXPECT_EQ(bands().size(), 3u);
}

TEST_F(TabRhythm, StubsPointAwayFromTheLongerNote)
{
    // A dotted eighth and a sixteenth: one beam, the stub left at the sixteenth.
    note(100, 36);
    note(140, 12);
    group(0, 1);
    draw(48);
    std::vector<Band> b = bands();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_TRUE(near(b[0].x1, 100) && near(b[0].x2, 140));
    EXPECT_TRUE(near(b[0].y, -s - stem));
    EXPECT_TRUE(near(b[1].x1, 134) && near(b[1].x2, 140));
    EXPECT_TRUE(near(b[1].y, -s - stem + advance));
    // The dot of the dotted eighth, right of it above its beam.
    ASSERT_EQ(probe.discs().size(), 1u);
    EXPECT_TRUE(near(probe.discs()[0].x, 100 + current_format.tabrhythmdotspace));

    // A sixteenth and a dotted eighth: the stub right at the sixteenth, the dot left.
    line_symbols.clear();
    probe.dc.clear();
    note(100, 12);
    note(140, 36);
    group(0, 1);
    draw(48);
    b = bands();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_TRUE(near(b[1].x1, 100) && near(b[1].x2, 106));
    ASSERT_EQ(probe.discs().size(), 1u);
    EXPECT_TRUE(near(probe.discs()[0].x, 140 - current_format.tabrhythmdotspace));
}

TEST_F(TabRhythm, LoneNotesGetStemsAndFlags)
{
    note(100, 48);
    group(0, 0);
    draw(48);
    EXPECT_EQ(stems(), 1);
    EXPECT_TRUE(probe.fills().empty());

    line_symbols.clear();
    probe.dc.clear();
    note(100, 24);
    group(0, 0);
    draw(48);
    EXPECT_EQ(stems(), 1);
    EXPECT_EQ(probe.fills().size(), 1u);   // one flag glyph

    // A half note: a stem, no flag, and dots only below a half.
    line_symbols.clear();
    probe.dc.clear();
    note(100, 144);
    group(0, 0);
    draw(48);
    EXPECT_EQ(stems(), 1);
    EXPECT_TRUE(probe.fills().empty());
    EXPECT_TRUE(probe.discs().empty());
}

TEST_F(TabRhythm, TripletsCountAsTheirBeat)
{
    for (int i = 0; i < 6; ++i)
        note(100 + 40 * i, 24);
    line_symbols[0].tuplet_p = line_symbols[3].tuplet_p = 3;
    line_symbols[0].tuplet_r = line_symbols[3].tuplet_r = 3;
    group(0, 5);
    draw(48);
    // Two triplets, two beats: beams inside each, none between them.
    EXPECT_EQ(bands().size(), 4u);
    for (const Band& b : bands())
        EXPECT_FALSE(near(b.x1, 180) && near(b.x2, 220));
    EXPECT_EQ(default_tuplet_q(3), 2);
    EXPECT_EQ(default_tuplet_q(2), 3);
    EXPECT_EQ(default_tuplet_q(5), 2);
    voice_table[0].meter_start.numerator = 6;
    EXPECT_EQ(default_tuplet_q(5), 3);
}

TEST_F(TabRhythm, HammerOnPullOffAndSlideShowTheirLetterAboveTheCurve)
{
    const char* letters[] = {"H", "P", "S"};
    for (int kind = TIE_HAMMER_ON; kind <= TIE_SLIDE; ++kind) {
        line_symbols.clear();
        probe.dc.clear();
        note(100, 48, 2, 5).heads[0].tie = kind;
        note(160, 48, 2, 7).heads[0].tied_from = 1;
        draw_tab_ties();
        const std::vector<DrawingProbe::Fill> curve = probe.fills();
        ASSERT_EQ(curve.size(), 1u) << kind;
        const float offset = s / 4;
        EXPECT_NEAR(curve[0].at.y, 5 * s - offset - 2, 0.21f);   // (7 - line 2) s, lowered by the offset
        EXPECT_NEAR(curve[0].at.x, 100, 0.21f);
        const std::vector<lorv::RecordedCall> shown = probe.dc.calls_named("TextOut");
        ASSERT_EQ(shown.size(), 1u) << kind;
        EXPECT_EQ(shown[0].text, letters[kind - TIE_HAMMER_ON]);
        EXPECT_GT(DrawingProbe::user(shown[0].args[0], shown[0].args[1]).y, curve[0].high.y);
    }

    // A plain tie has no letter; a tie at the line's end runs 30 past its note.
    line_symbols.clear();
    probe.dc.clear();
    note(100, 48, 3, 0).heads[0].tie = TIE_PLAIN;
    draw_tab_ties();
    ASSERT_EQ(probe.fills().size(), 1u);
    EXPECT_TRUE(probe.dc.calls_named("TextOut").empty());
    EXPECT_NEAR(probe.fills()[0].high.x, 130, 0.21f);
}

TEST_F(TabRhythm, SlurLiesAtTheHigherOfItsEnds)
{
    // Lowest strings 4 and 1: 3 s and 6 s, whichever comes first.
    for (int order = 0; order < 2; ++order) {
        line_symbols.clear();
        probe.dc.clear();
        note(100, 48, order == 0 ? 4 : 1).slur_starts = 1;
        note(140, 48, 3);
        note(180, 48, order == 0 ? 1 : 4).slur_ends = 1;
        draw_tab_slurs();
        const std::vector<DrawingProbe::Fill> curve = probe.fills();
        ASSERT_EQ(curve.size(), 1u) << order;
        EXPECT_NEAR(curve[0].at.y, 6 * s - (s / 4 + 2), 0.21f) << order;
        EXPECT_NEAR(curve[0].at.x, 100, 0.21f);
        EXPECT_EQ(line_symbols[0].slur_starts, 0);
        EXPECT_EQ(line_symbols[2].slur_ends, 0);
    }
}

TEST_F(TabRhythm, TupletBracketUnderTheRhythmOrCurveAbove)
{
    for (int i = 0; i < 3; ++i)
        note(100 + 30 * i, 16);
    line_symbols[0].tuplet_p = 3;
    line_symbols[0].tuplet_r = 3;
    draw_tab_tuplets();
    const float y = -s - 5 - stem;
    int under = 0;
    for (const DrawingProbe::Stroke& st : probe.strokes())
        under += near(st.from.y, y) || near(st.to.y, y);
    EXPECT_GE(under, 2);
    EXPECT_TRUE(probe.fills().empty());
    ASSERT_EQ(probe.dc.calls_named("TextOut").size(), 1u);
    EXPECT_EQ(probe.dc.calls_named("TextOut")[0].text, "3");

    probe.dc.clear();
    voice_table[0].key.clef_type = TAB_FRENCH;
    draw_tab_tuplets();
    ASSERT_EQ(probe.fills().size(), 1u);
    EXPECT_NEAR(probe.fills()[0].at.x, 102, 0.21f);
    EXPECT_NEAR(probe.fills()[0].at.y, 6 * s, 0.21f);
    ASSERT_EQ(probe.dc.calls_named("TextOut").size(), 1u);
    // The number stands on 6 s + 5 (its cell reaches up from there).
    EXPECT_GE(DrawingProbe::user(0, probe.dc.calls_named("TextOut")[0].args[1]).y, 6 * s + 5 - 0.21f);
}

}   // namespace
