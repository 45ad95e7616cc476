// Note heads, stems, ledger lines, flags, dots, grace notes, beams and the
// simple line glyphs.
#include "render/glyphs.h"
#include "render/glyphs_path.h"

#include <string>

using namespace glyph_path;

void draw_head_filled(float x, float y)
{
    start(x, y);
    m(3.5f, 2);
    // The second curve is the first one negated, which closes the outline and keeps the head
    // symmetrical about (x, y). Its ends at (3.5, 2) and (-3.5, -2) share their x with the stems.
    c(-2, 3.5f, -9, -0.5f, -7, -4);
    c(2, -3.5f, 9, 0.5f, 7, 4);
    fill();
}

void draw_head_open(float x, float y)
{
    start(x, y);
    m(3.51f, 1.92f);
    c(-2.04f, 3.73f, -9.06f, -0.1f, -7.02f, -3.83f);
    c(2.04f, -3.73f, 9.06f, 0.1f, 7.02f, 3.83f);
    // The inner contour runs the other way and leaves the hole.
    m(-0.44f, -0.24f);
    c(0.96f, -1.76f, -5.19f, -5.11f, -6.15f, -3.35f);
    c(-0.96f, 1.76f, 5.19f, 5.11f, 6.15f, 3.35f);
    fill();
}

void draw_head_whole(float x, float y)
{
    start(x, y);
    m(5.96f, 0);
    c(0, 1.08f, -2.71f, 3.52f, -5.96f, 3.52f);
    c(-3.25f, 0, -5.96f, -2.44f, -5.96f, -3.52f);
    c(0, -1.08f, 2.71f, -3.52f, 5.96f, -3.52f);
    c(3.25f, 0, 5.96f, 2.44f, 5.96f, 3.52f);
    // Moves from (5.96, 0) to (-2.17, 1.62) on the inner contour. That contour runs clockwise and
    // the outer one anticlockwise, which leaves the hole.
    m(-8.13f, 1.62f);
    c(1.62f, 2.17f, 5.96f, -1.07f, 4.34f, -3.24f);
    c(-1.62f, -2.17f, -5.96f, 1.07f, -4.34f, 3.24f);
    fill();
}

void draw_head_breve(float x, float y)
{
    draw_head_whole(x, y);
    ps_moveto(x - 6, y - 4);
    ps_rlineto(0, 8);
    ps_moveto(x + 6, y - 4);
    ps_rlineto(0, 8);
}

// Length counts from the head's centre, not from where the line begins: 20 draws 19 units, from y
// + 1 to y + 20. The flag routines work out the same tip, so stem and flag must be given the same
// length.
void draw_stem_up(float x, float y, float length)
{
    ps_moveto(x + 3.5f, y + 1);
    ps_lineto(x + 3.5f, y + length);
}

// Length stays positive for a down stem; the sign is applied here.
void draw_stem_down(float x, float y, float length)
{
    ps_moveto(x - 3.5f, y - 1);
    ps_lineto(x - 3.5f, y - length);
}

void draw_ledger_line(float x, float y)
{
    ps_gsave();
    ps_setlinewidth(1);
    ps_moveto(x - 5.5f, y);
    ps_lineto(x + 5.5f, y);
    ps_grestore();
}

// ---- flags: the up outlines; the down forms mirror them in y and widen x by 1.2

namespace {

constexpr float down_x = 1.2f;

// The curves add up to about (0, -5.33), so the outline comes back to the stem below the tip and
// fill closes it along the stem.
void one_flag(float kx, float ky)
{
    run({{'c', {1, -2, 0.67f, -1.67f, 2.67f, -4}},
         {'c', {3.33f, -2.67f, 3.33f, -6.67f, 2.67f, -9.33f}},
         {'c', {-0.67f, -2.67f, -2.67f, -4, -1, -1}},
         {'c', {1.67f, 4.33f, -1.67f, 8.33f, -4.33f, 9}}},
        kx, ky);
}

// Both flags form one outline. The first returns to the stem 4.33 below the tip, the second leaves
// from there and returns at 9.33.
void two_flags(float kx, float ky)
{
    run({{'c', {1.33f, -3.33f, 6, -4, 5, -12}},
         {'c', {0, 6, -4, 7.67f, -5, 7.67f}},
         {'c', {1.33f, -5, 6, -5, 5, -13}},
         {'c', {0, 6, -4, 7.67f, -5, 8}}},
        kx, ky);
}

// Repeats the second half of two_flags, so that further flags match it. It takes up 5 units of
// stem.
void lower_flag(float kx, float ky)
{
    run({{'c', {1.33f, -5, 6, -5, 5, -13}}, {'c', {0, 6, -4, 7.67f, -5, 8}}}, kx, ky);
}

// The outlines hold only relative curves, so the path has to be started at the stem's tip before
// the outline runs.
void flag_up(void (*outline)(float, float), float x, float y, float length)
{
    start(x + 3.5f, y + length);
    outline(1, 1);
    fill();
}

void flag_down(void (*outline)(float, float), float x, float y, float length)
{
    start(x - 3.5f, y - length);
    // Only y is mirrored. The x factor stays positive, so the flag still lies to the right of a
    // down stem.
    outline(down_x, -1);
    fill();
}

}   // namespace

void draw_flag1_up(float x, float y, float length) { flag_up(one_flag, x, y, length); }
void draw_flag1_down(float x, float y, float length) { flag_down(one_flag, x, y, length); }
void draw_flag2_up(float x, float y, float length) { flag_up(two_flags, x, y, length); }
void draw_flag2_down(float x, float y, float length) { flag_down(two_flags, x, y, length); }
void draw_flag_extra_up(float x, float y, float length) { flag_up(lower_flag, x, y, length); }
void draw_flag_extra_down(float x, float y, float length) { flag_down(lower_flag, x, y, length); }

void draw_flag3_up(float x, float y, float length)
{
    draw_flag2_up(x, y, length);
    // Two flags use 9.33 units of stem, so the third starts just past them. With length 30 they
    // reach down to 20.67 and the third runs from 20.5 to 15.5.
    draw_flag_extra_up(x, y, length - 9.5f);
}

void draw_flag3_down(float x, float y, float length)
{
    draw_flag2_down(x, y, length);
    draw_flag_extra_down(x, y, length - 9.5f);
}

void draw_flag4_up(float x, float y, float length)
{
    draw_flag3_up(x, y, length);
    // The third flag ends 9.5 + 5 = 14.5 from the tip, and the fourth follows at 14.7.
    draw_flag_extra_up(x, y, length - 14.7f);
}

void draw_flag4_down(float x, float y, float length)
{
    draw_flag3_down(x, y, length);
    draw_flag_extra_down(x, y, length - 14.7f);
}

// Any direction other than 'u' counts as down. A count outside 1 to 4 draws nothing.
void draw_flags(int count, char direction, float x, float y, float length)
{
    const bool up = direction == 'u';
    switch (count) {
    case 1:
        up ? draw_flag1_up(x, y, length) : draw_flag1_down(x, y, length);
        break;
    case 2:
        up ? draw_flag2_up(x, y, length) : draw_flag2_down(x, y, length);
        break;
    case 3:
        up ? draw_flag3_up(x, y, length) : draw_flag3_down(x, y, length);
        break;
    case 4:
        up ? draw_flag4_up(x, y, length) : draw_flag4_down(x, y, length);
        break;
    default:
        break;
    }
}

// ---- dots

void draw_dot_at(float dx, float dy)
{
    // The offsets count from the shared glyph anchor, so the anchor must already be at the
    // intended glyph when this is called.
    ps_moveto(graphics.glyph_anchor_x + dx, graphics.glyph_anchor_y + dy);
    ps_fill_circle(1.2f);
}

void draw_dot(float x, float y, float r)
{
    ps_moveto(x, y);
    ps_fill_circle(r);
}

// ---- beams and lines

void draw_beam(float x, float y, float thickness, float dx, float dy)
{
    // (x, y) is the upper left corner. Thickness is measured straight down, not across the slope,
    // so the beam's ends stay vertical at any angle.
    start(x, y);
    l(dx, dy);
    l(0, -thickness);
    l(-dx, -dy);
    l(0, thickness);
    fill();
}

void draw_line_with_tick(float x1, float y1, float x2, float y2)
{
    // Drawn from the second point back to the first, so that the current point ends at (x1, y1),
    // where the tick is added.
    ps_moveto(x2, y2);
    ps_lineto(x1, y1);
    ps_rlineto(0, -3);
}

void draw_line(float x1, float y1, float x2, float y2)
{
    ps_moveto(x2, y2);
    ps_lineto(x1, y1);
    // The tick points up here, where draw_line_with_tick points it down.
    ps_rlineto(0, 3);
}

void draw_slur(float p0x, float p0y, float c1x, float c1y, float c2x, float c2y, float p1x, float p1y, float p2x,
               float p2y, float c3x, float c3y, float c4x, float c4y, float p3x, float p3y)
{
    start(p0x, p0y);
    // All points are absolute. One edge runs from p0 to p1, the short line to p2 sets the
    // thickness at the far end, and the other edge runs back to p3, from which fill closes to p0.
    ps_curveto(c1x, c1y, c2x, c2y, p1x, p1y);
    ps_lineto(p2x, p2y);
    ps_curveto(c3x, c3y, c4x, c4y, p3x, p3y);
    fill();
}

void draw_number(float x, float y, int n)
{
    ps_moveto(x, y);
    ps_cshow(std::to_string(n));
}

// ---- grace notes and strokes

void draw_grace_note(float x, float y, float stem_length)
{
    start(x, y);
    m(-1.29f, 1.53f);
    c(2.45f, 2.06f, 5.02f, -1, 2.58f, -3.06f);
    c(-2.45f, -2.06f, -5.02f, 1, -2.58f, 3.06f);
    fill();
    // The stem runs upwards from y at x + 2. Its top is left as the current point, and
    // draw_grace_note_slashed continues from there.
    ps_moveto(x + 2, y);
    ps_rlineto(0, stem_length);
}

void draw_grace_note_slashed(float x, float y, float stem_length)
{
    draw_grace_note(x, y, stem_length);
    // Starts at the stem's top. With a stem of 10 the flag ends at (x + 4, y + 2), and the slash
    // runs from (x - 1, y + 4) to (x + 6, y + 8) across the stem.
    ps_rcurveto(3, -4, 4, -5, 2, -8);
    ps_rmoveto(-5, 2);
    ps_rlineto(7, 4);
}

void draw_two_strokes(float x1, float y1, float x2, float y2)
{
    ps_gsave();
    ps_setlinewidth(1.4f);
    for (float off : {-0.5f, -3.4f}) {
        ps_moveto(x2, y2 + off);
        ps_lineto(x1, y1 + off);
    }
    ps_grestore();
}

void draw_three_strokes(float x1, float y1, float x2, float y2)
{
    ps_gsave();
    ps_setlinewidth(1.2f);
    // Thinner and closer than the pair: 2.2 apart at a width of 1.2, which leaves about 1 between
    // them.
    for (float off : {-0.3f, -2.5f, -4.7f}) {
        ps_moveto(x2, y2 + off);
        ps_lineto(x1, y1 + off);
    }
    ps_grestore();
}

void draw_short_stroke(float x, float y)
{
    ps_gsave();
    ps_setlinewidth(0.7f);
    ps_moveto(x - 3, y);
    ps_lineto(x + 3, y);
    ps_grestore();
}

void draw_curve(float x, float y, float x1, float y1, float x2, float y2, float x3, float y3)
{
    ps_moveto(x, y);
    ps_curveto(x1, y1, x2, y2, x3, y3);
}
