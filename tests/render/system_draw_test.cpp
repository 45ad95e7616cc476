// The system frame: through-bars of staff groups, voice names, braces and
// brackets, and the predicates about shown voices.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "drawing_probe.h"
#include "platform/device_context_recording.h"
#include "render/system_draw.h"
#include "score_run.h"

namespace {

class SystemDraw : public ScoreRun {
protected:
    // The first line of the paged layout drawn on dc.
    void draw_first_line(const std::string& script, lorv::RecordingDeviceContext& dc, int hidden_voice = -1)
    {
        run(script);
        if (hidden_voice >= 0)
            voice_table[hidden_voice].selected = 0;
        lay_out_pages();
        PagedLayout.page_count = 2;   // a page followed by another: it ends where the next begins
        PagedLayout.current_page = 1;
        PagedLayout.page_first_line[1] = 1;
        PagedLayout.page_first_line[2] = 2;
        output_mode = OutputMode::paged;
        graphics.dc = &dc;
        graphics.trans_x = graphics.trans_y = 0;
        first_line_flag = 1;
        first_meter_flag = 1;
        ps_reset_gdi_objects();
        redraw_stored_layout(&dc);
        ps_unselect_gdi_objects();
        graphics.dc = nullptr;
    }

    // Vertical strokes longer than one staff.
    static int tall_strokes(const lorv::RecordingDeviceContext& dc)
    {
        int n = 0, pen_x = 0, pen_y = 0;
        for (const lorv::RecordedCall& c : dc.calls()) {
            if (c.name == "MoveTo") {
                pen_x = c.args[0];
                pen_y = c.args[1];
            } else if (c.name == "LineTo") {
                if (c.args[0] == pen_x && std::abs(c.args[1] - pen_y) > 40)
                    ++n;
                pen_x = c.args[0];
                pen_y = c.args[1];
            }
        }
        return n;
    }

    static std::string three_voices(const std::string& first_options, const std::string& third)
    {
        return "X:1\nT:t\nM:4/4\nL:1/4\nK:C\nV:1 " + first_options + "\nCDEF|GABc|\nV:2\nCDEF|GABc|\nV:3\n" + third +
            "\n";
    }
};

TEST_F(SystemDraw, ThroughBarsOnlyWhereEveryStaffOfTheGroupHasTheBar)
{
    lorv::RecordingDeviceContext plain, grouped, gap;
    draw_first_line(three_voices("", "CDEF|GABc|"), plain);
    draw_first_line(three_voices("staves=3", "CDEF|GABc|"), grouped);
    draw_first_line(three_voices("staves=3", "CDEF GABc|"), gap);
    // Without a group only the system's left line spans the staves; a group adds
    // its own left line and a bar per shared bar column.
    EXPECT_EQ(tall_strokes(plain), 1);
    EXPECT_EQ(tall_strokes(grouped), 1 + 1 + 2);
    EXPECT_EQ(tall_strokes(gap), 1 + 1 + 1) << "the third voice's missing bar stops the first through-bar";
}

TEST_F(SystemDraw, BracesAndBracketsAreDrawnForTwoShownStaves)
{
    lorv::RecordingDeviceContext plain, brace, bracket;
    draw_first_line(three_voices("", "CDEF|"), plain);
    draw_first_line(three_voices("brace=2", "CDEF|"), brace);
    draw_first_line(three_voices("bracket=2", "CDEF|"), bracket);
    EXPECT_EQ(brace.calls_named("FillPath").size(), plain.calls_named("FillPath").size() + 2) << "two brace halves";
    EXPECT_EQ(bracket.calls_named("FillPath").size(), plain.calls_named("FillPath").size() + 3)
        << "two hooks and the bar";
    // With the second voice off, the brace has one staff left and is not drawn.
    lorv::RecordingDeviceContext two_plain, two_brace;
    draw_first_line(three_voices("", "CDEF|"), two_plain, 1);
    draw_first_line(three_voices("brace=2", "CDEF|"), two_brace, 1);
    EXPECT_EQ(two_brace.calls_named("FillPath").size(), two_plain.calls_named("FillPath").size());
}

TEST_F(SystemDraw, VoiceNameTrailByteIsNoLineBreak)
{
    // The second byte of the GBK character D5 5C followed by "\I" looks like "\\".
    DrawingProbe probe;
    measure_only = 0;
    ps_setfont_spec(current_format.voicefont);
    draw_voice_name("\xD5\x5C\x5CI", 100, -200, 0, 1);
    const auto texts = probe.dc.calls_named("TextOut");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "\xD5\x5C\x5CI");
}

TEST_F(SystemDraw, VoiceNameBreaksIntoCentredLines)
{
    DrawingProbe probe;
    measure_only = 0;
    ps_setfont_spec(current_format.voicefont);
    const float size = current_format.voicefont.size;
    const float widest = draw_voice_name("Violin\\\\I", 0, 0, 0, 0);
    EXPECT_GT(widest, 0);
    EXPECT_EQ(probe.count("TextOut"), 0) << "measuring draws nothing";

    probe.dc.clear();
    EXPECT_FLOAT_EQ(draw_voice_name("Violin\\\\I", 100, -200, 0, 1), widest);
    const auto texts = probe.dc.calls_named("TextOut");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Violin");
    EXPECT_EQ(texts[1].text, "I");
    // The current point of each line before it is shown: centred at x, the
    // first line size / 2 above y + 8, the second below.
    std::vector<DrawingProbe::Point> at;
    const auto& calls = probe.dc.calls();
    for (std::size_t i = 1; i < calls.size(); ++i)
        if (calls[i].name == "TextOut")
            for (std::size_t k = i; k-- > 0;)
                if (calls[k].name == "MoveTo") {
                    at.push_back(DrawingProbe::user(calls[k].args[0], calls[k].args[1]));
                    break;
                }
    ASSERT_EQ(at.size(), 2u);
    EXPECT_TRUE(near(at[0].x, -200));
    EXPECT_TRUE(near(at[0].y, 108 + size / 2));
    EXPECT_TRUE(near(at[1].y, 108 - size / 2));

    // A name that would reach past the limit ends at it.
    probe.dc.clear();
    const float w = draw_voice_name("Flute", 0, -10, -15, 0);
    draw_voice_name("Flute", 0, -10, -15, 1);
    for (const auto& c : probe.dc.calls_named("MoveTo")) {
        EXPECT_TRUE(near(DrawingProbe::user(c.args[0], c.args[1]).x, -15 - w / 2));
        break;
    }
}

TEST_F(SystemDraw, NamesLeaveWithTheScrolledMargin)
{
    const std::string script = "X:1\nT:t\nM:4/4\nL:1/4\nK:C\nV:1 name=Upper\nCDEF|\nV:2 name=Lower\nCDEF|\n";
    const auto names_drawn = [&](float offset) {
        run(script);
        lorv::RecordingDeviceContext dc;
        graphics.view_off_x = offset;
        lay_out_continuous(dc);
        graphics.view_off_x = 0;
        int n = 0;
        for (const auto& c : dc.calls_named("TextOut"))
            n += c.text == "Upper" || c.text == "Lower";
        return n;
    };
    EXPECT_EQ(names_drawn(0), 2);
    EXPECT_EQ(names_drawn(141), 2);
    EXPECT_EQ(names_drawn(141.75f), 0);
}

TEST_F(SystemDraw, ShownVoicePredicates)
{
    run("X:1\nT:t\nM:4/4\nL:1/4\nK:C\nV:1 staves=2\nC|\nV:2\nC|\nV:3\nC|\n");
    ASSERT_EQ(voice_count, 3);
    for (int v = 0; v < 3; ++v)
        voice_table[v].shown_on_line = 1;
    EXPECT_EQ(no_shown_voice_before(0), 1);
    EXPECT_EQ(no_shown_voice_before(-3), 1);
    EXPECT_EQ(no_shown_voice_before(1), 0);
    EXPECT_EQ(first_shown_in_staff_group(0), 1);
    EXPECT_EQ(first_shown_in_staff_group(1), 0) << "voice 1's group reaches voice 2";
    EXPECT_EQ(first_shown_in_staff_group(2), 1) << "the group of two ends before voice 3";
    voice_table[0].shown_on_line = 0;
    EXPECT_EQ(first_shown_in_staff_group(1), 1);
    EXPECT_EQ(no_shown_voice_before(1), 1);
}

}   // namespace
