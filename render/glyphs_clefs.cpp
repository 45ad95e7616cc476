// Clefs and time signatures, in the staff frame (bottom line y = 0).
#include "render/glyphs.h"

#include "notation/score.h"
#include "render/glyphs_path.h"

using namespace glyph_path;

namespace {
// Small clefs are drawn at 0.85 and placed at x / 0.85, so that they stay at x.
constexpr float small_clef = 0.85f;
// A rounded 1/0.85, so the two constants must change together. An x of 100 becomes 117.65 and is
// scaled back to 100.0025.
constexpr float small_clef_x = 1.1765f;

// The font change sits between gsave and grestore so that the 12-unit face does not carry over to
// text drawn afterwards.
void octave_figure(float x, float y)
{
    ps_gsave();
    select_text_font(12, 0);
    ps_moveto(x, y);
    ps_cshow("8");
    ps_grestore();
}
}   // namespace

void draw_clef_treble(float x)
{
    start(x, 0);
    m(-1.9f, 3.7f);
    c(-3.3f, 1.9f, -3.1f, 6.8f, 2.4f, 8.6f);
    c(7, 0, 9.8f, -8, 4.1f, -11.7f);
    c(-5.2f, -2.4f, -12.5f, 0, -13.2f, 6.2f);
    c(-0.5f, 6.5f, 4.1f, 10.1f, 10, 14.9f);
    c(4.4f, 2.5f, 4.1f, 7.4f, 2.8f, 10.1f);
    c(-2.4f, -1.6f, -4.8f, -4.9f, -4.6f, -8.6f);
    l(-1, 1.3f);
    c(0, 4.1f, 0.6f, 7.4f, 5, 10.6f);
    c(2.3f, -3.2f, 3.2f, -10, 1, -13.1f);
    c(-2, -4.1f, -11.6f, -9.9f, -11.8f, -14.6f);
    c(0.4f, -7, 6.9f, -8.5f, 11.7f, -6.1f);
    c(3.9f, 3, 1.3f, 8.8f, -3.7f, 8.1f);
    c(-4, -0.2f, -4.8f, -3.1f, -2.7f, -5.7f);
    fill();
    // Stem and tail.
    start(x, 0);
    // The stem shares an edge with the body. It begins at (-0.4, 23.2), where the body's sixth
    // curve ends, and finishes at (-1.4, 24.5), where the body's short line ends. Changing either
    // outline there opens a gap or an overlap.
    m(-0.4f, 23.2f);
    c(0.8f, -12.2f, 3.4f, -17.3f, 3.5f, -26.3f);
    c(0.3f, -4.4f, -1.2f, -6.2f, -3.8f, -6.2f);
    c(-3.7f, -0.1f, -5.8f, 4.3f, -2.8f, 6.1f);
    c(3.9f, 1.9f, 6.1f, -4.6f, 1.4f, -4.8f);
    c(0.7f, -1.2f, 4.6f, -0.8f, 4.2f, 4.2f);
    c(-0.2f, 10.3f, -3, 15.7f, -3.5f, 28.3f);
    fill();
}

// The scale works about the frame's origin, so y shrinks towards the bottom line: the body's top
// near 35 comes down to about 30. Only x is corrected in advance.
void draw_clef_treble_small(float x)
{
    ps_gsave();
    ps_scale(small_clef, small_clef);
    draw_clef_treble(x * small_clef_x);
    ps_grestore();
}

// Any position other than 'u' or 'd' gives the clef without a figure.
void draw_clef_treble_8(float x, char position)
{
    draw_clef_treble(x);
    if (position == 'u')
        octave_figure(x, 35);
    else if (position == 'd')
        octave_figure(x, -20);
}

// The figure shrinks with the clef. For 'u' its baseline goes from 35 to 29.75, and the 12-unit
// face shows at 10.2.
void draw_clef_treble_8_small(float x, char position)
{
    ps_gsave();
    ps_scale(small_clef, small_clef);
    draw_clef_treble_8(x * small_clef_x, position);
    ps_grestore();
}

void draw_clef_bass(float x)
{
    start(x, 0);
    m(-9.8f, 2.5f);
    c(8.3f, 4, 12.8f, 9, 12.8f, 13);
    c(0, 4.5f, -2, 7.5f, -4.3f, 7.3f);
    c(-1, 0.2f, -4.2f, 0.2f, -5.7f, -3.8f);
    c(1.5f, 0.5f, 3.5f, 0, 3.5f, -1.5f);
    c(0, -1, -0.5f, -2, -2, -2);
    c(-1, 0, -2, 0.9f, -2, 2.5f);
    c(0, 2.5f, 2.1f, 5.5f, 6, 5.5f);
    c(4, 0, 7.5f, -2.5f, 7.5f, -7.5f);
    // Ends at (-9.5, 2.3), just beside the start, and fill closes the gap. The dots' first move
    // counts from here and lands at (7.4, 20.5), so a change to any curve above also shifts the
    // dots.
    c(0, -5.5f, -6.5f, -11, -15.5f, -13.7f);
    // The two dots.
    m(16.9f, 18.2f);
    c(0, 1.5f, 2, 1.5f, 2, 0);
    c(0, -1.5f, -2, -1.5f, -2, 0);
    // The second dot lies at y = 15, so the pair straddles the fourth line, y = 18.
    m(0, -5.5f);
    c(0, 1.5f, 2, 1.5f, 2, 0);
    c(0, -1.5f, -2, -1.5f, -2, 0);
    fill();
}

void draw_clef_bass_small(float x)
{
    ps_gsave();
    ps_scale(small_clef, small_clef);
    // Coming after the scale, the 4 counts in reduced units and lifts the clef by 3.4: the fourth
    // line's 18 lands at (18 + 4) * 0.85 = 18.7.
    ps_translate(0, 4);
    draw_clef_bass(x * small_clef_x);
    ps_grestore();
}

void draw_clef_bass_8(float x, char position)
{
    draw_clef_bass(x);
    if (position == 'u')
        octave_figure(x, 24);
    else if (position == 'd')
        octave_figure(x, -12);
}

void draw_clef_bass_8_small(float x, char position)
{
    ps_gsave();
    // Here the lift precedes the scale and counts in full: 18 lands at 18 * 0.85 + 3 = 18.3.
    ps_translate(0, 3);
    ps_scale(small_clef, small_clef);
    draw_clef_bass_8(x * small_clef_x, position);
    ps_grestore();
}

namespace {
// The upper half of the C clef, from the middle line up.
void c_clef_half(float x)
{
    start(x, 0);
    m(0, 12);
    l(1.2f, 2.75f);
    c(4.2f, -0.5f, 6, 2.25f, 6, 5);
    c(0, 2, -0.6f, 3.9f, -3.3f, 4);
    c(-0.78f, 0, -2.7f, 0, -3.6f, -2);
    c(0.9f, 0.25f, 2.1f, 0, 2.1f, -0.75f);
    c(0, -0.5f, -0.3f, -1, -1.2f, -1);
    c(-0.6f, 0, -1.2f, 0.45f, -1.2f, 1.25f);
    c(0, 1.25f, 1.26f, 2.75f, 3.6f, 2.75f);
    c(3.6f, 0, 5.4f, -1.25f, 5.4f, -3.75f);
    c(0, -3.25f, -3, -6, -6.6f, -5.75f);
    // Ends at (1.8, 12), so the closing edge runs along the middle line, where the mirrored half
    // joins on.
    l(-0.6f, -2.5f);
    fill();
}
}   // namespace

void draw_clef_c(float x, int line_offset)
{
    ps_gsave();
    // One unit of offset is one staff space. Offset 0 centres the clef on the middle line, 1 on
    // the line above.
    ps_translate(0, 6.0f * static_cast<float>(line_offset));
    c_clef_half(x);
    // Translate and flip together map y to 24 - y. The middle line at 12 stays put and the same
    // outline gives the lower half.
    ps_translate(0, 24);
    ps_scale(1, -1);
    c_clef_half(x);
    // Still in the flipped frame, which does no harm because a bar from 0 to 24 maps onto itself.
    start(x - 6.5f, 0);
    l(3, 0);
    l(0, 24);
    l(-3, 0);
    fill();
    ps_moveto(x - 1.8f, 0);
    ps_rlineto(0, 24);
    ps_grestore();
}

void draw_clef_c_default(float x, int line_offset) { draw_clef_c(x, line_offset); }

// ---- time signatures

void draw_timesig_common(float x)
{
    start(x, 0);
    m(1, 17.25f);
    c(1, 0, 2.75f, -0.75f, 2.75f, -3);
    c(0, 1.5f, -1.5f, 1.25f, -1.5f, 0);
    c(0, -1.25f, 1.75f, -1.25f, 1.75f, 0.25f);
    c(0, 2.5f, -1.5f, 3.25f, -3, 3.25f);
    c(-3.75f, 0, -6.25f, -2.75f, -6.25f, -6.5f);
    c(0, -3, 3.75f, -7.5f, 9, -2.5f);
    c(-4.25f, -3, -7.25f, -0.75f, -7.25f, 2.5f);
    c(0, 3, 1, 6, 4.5f, 6);
    fill();
}

void draw_timesig_cut(float x)
{
    draw_timesig_common(x);
    ps_moveto(x, 4);
    ps_rlineto(0, 16);
}

void draw_timesig_stacked(float x, std::string_view upper, std::string_view lower)
{
    // The point is placed before the scale, which keeps it where it is.
    ps_gsave();
    ps_moveto(x, -2);
    ps_scale(1.2f, 1);
    // Read back after the scale, the current x is in stretched units: 60 reads as 50. Passing x
    // itself to the next moveto would put the upper figure at 1.2 times its place.
    const float sx = graphics.cur_x;
    ps_cshow(lower);
    ps_moveto(sx, 10);
    ps_cshow(upper);
    ps_grestore();
}

void draw_timesig_fraction(float x, std::string_view upper, std::string_view lower)
{
    ps_gsave();
    // The layout follows the font the caller has set. At size 12 the upper baseline and the rule
    // lie at y = 12, and the rule runs from x - 6 to x + 6.
    const float size = graphics.font_size;
    ps_moveto(x, 0);
    ps_cshow(lower);
    ps_moveto(x, size);
    ps_cshow(upper);
    ps_moveto(x - size / 2, size);
    ps_rlineto(size, 0);
    ps_grestore();
}

void draw_timesig_three(float x)
{
    ps_gsave();
    ps_moveto(x, 4);
    ps_scale(1.2f, 1.2f);
    ps_setfont(16, glyph_text_face);
    ps_cshow("3");
    ps_grestore();
}

// False means that nothing was drawn because the meter has no sign of its own, which leaves the
// figures to the caller.
bool draw_timesig_sign(float x, int meter_kind)
{
    switch (meter_kind) {
    case METER_C:
        draw_timesig_common(x);
        return true;
    case METER_C_STROKE:
        draw_timesig_cut(x);
        return true;
    case METER_THREE:
        draw_timesig_three(x);
        return true;
    default:
        return false;
    }
}
