// Accidentals: full size, small (ornaments and grace notes) and inside texts.
#include "render/glyphs.h"
#include "render/glyphs_path.h"

using namespace glyph_path;

// Fills two slanted bars, then strokes two uprights across them. The steps are relative, so the
// four lines of a bar add up to zero and end where it began, 2.6 right of the centre.
void draw_sharp(float x, float y)
{
    const ExactStrokes exact;
    start(x, y);
    m(2.6f, 2.89f);
    l(0, 2.17f);
    l(-5.2f, -1.44f);
    l(0, -2.17f);
    l(5.2f, 1.44f);
    m(0, -6.5f);
    l(0, 2.17f);
    l(-5.2f, -1.44f);
    l(0, -2.17f);
    l(5.2f, 1.44f);
    fill();
    back_to_current();
    // The uprights go on from where the bars ended, (2.6, -3.61) off the centre: this step leads
    // to (1.3, -7.22) and the stroke rises to 8.31. Changing the last steps of a bar shifts both
    // uprights.
    m(-1.3f, -3.61f);
    l(0, 15.53f);
    m(-2.6f, -16.61f);
    l(0, 15.53f);
}

namespace {
// The flat with the given x values of its bowl (normal: 1.6, 6.4, 4.8).
void flat_outline(float x, float y, float stem, float outer, float inner)
{
    const ExactStrokes exact;
    start(x, y);
    // stem is the distance from the centre left to the upright; outer and inner are control points
    // measured from that upright, not from the centre. The fill is the crescent between the two
    // curves, so inner has to stay below outer.
    m(-stem, 2.67f);
    c(outer, 3.11f, outer, -3.56f, 0, -6.67f);
    c(inner, 4, inner, 7.56f, 0, 5.78f);
    fill();
    back_to_current();
    m(0, 7.11f);
    l(0, -12.44f);
}

// The anchor is read at the moment of the call, so it must already be set to the note head; a
// positive d goes left.
float anchor_x(float d) { return graphics.glyph_anchor_x - d; }
float anchor_y() { return graphics.glyph_anchor_y; }
}   // namespace

void draw_flat(float x, float y) { flat_outline(x, y, 1.6f, 6.4f, 4.8f); }
void draw_flat_narrow(float x, float y) { flat_outline(x, y, 1.42f, 5.69f, 4.27f); }

void draw_double_flat(float x, float y)
{
    // The bowls overlap: the uprights stand only 1.5 apart, at x - 3.92 and x - 2.42.
    draw_flat_narrow(x - 2.5f, y);
    draw_flat_narrow(x - 1.0f, y);
}

void draw_natural(float x, float y)
{
    const ExactStrokes exact;
    start(x, y);
    m(-1.62f, -4.33f);
    l(3.25f, 0.72f);
    l(0, 2.17f);
    l(-3.25f, -0.72f);
    // This line runs back along the left edge and encloses no area; it only leads up to the second
    // bar.
    l(0, 6.5f);
    m(0, -2.89f);
    l(3.25f, 0.72f);
    l(0, 2.17f);
    l(-3.25f, -0.72f);
    l(0, -2.17f);
    fill();
    back_to_current();
    m(0, 6.5f);
    l(0, -11.92f);
    back_to_current();
    m(3.25f, 7.94f);
    l(0, -11.92f);
}

void draw_double_sharp(float x, float y)
{
    start(x, y);
    // The steps add up to zero, closing the outline at its start, 0.39 right of the centre; the
    // corners reach 3.45 out.
    run({{'m', {0.39f, 0}},       {'l', {1.78f, 1.67f}},   {'l', {1.17f, 0}},       {'l', {0.11f, 1.78f}},
         {'l', {-1.78f, -0.11f}}, {'l', {0, -1.17f}},      {'l', {-1.67f, -1.78f}}, {'l', {-1.67f, 1.78f}},
         {'l', {0, 1.17f}},       {'l', {-1.78f, 0.11f}},  {'l', {0.11f, -1.78f}},  {'l', {1.17f, 0}},
         {'l', {1.78f, -1.67f}},  {'l', {-1.78f, -1.67f}}, {'l', {-1.17f, 0}},      {'l', {-0.11f, -1.78f}},
         {'l', {1.78f, 0.11f}},   {'l', {0, 1.17f}},       {'l', {1.67f, 1.78f}},   {'l', {1.67f, -1.78f}},
         {'l', {0, -1.17f}},      {'l', {1.78f, -0.11f}},  {'l', {-0.11f, 1.78f}},  {'l', {-1.17f, 0}},
         {'l', {-1.78f, 1.67f}}});
    fill();
}

void draw_sharp_at(float d) { draw_sharp(anchor_x(d), anchor_y()); }
void draw_flat_at(float d) { draw_flat(anchor_x(d), anchor_y()); }
void draw_double_flat_at(float d) { draw_double_flat(anchor_x(d), anchor_y()); }
void draw_natural_at(float d) { draw_natural(anchor_x(d), anchor_y()); }
void draw_double_sharp_at(float d) { draw_double_sharp(anchor_x(d), anchor_y()); }

namespace {
void small(void (*glyph)(float, float), float x, float y, float sx, float sy)
{
    ps_gsave();
    // Moving before scaling keeps the glyph's centre exactly at (x, y); the other order would
    // scale x and y too.
    ps_translate(x, y);
    ps_scale(sx, sy);
    glyph(0, 0);
    ps_grestore();
}

// Inside a text: the sign at 3/4 size centred on the point reached by (dx, dy);
// the text goes on 7 units to the right at that height.
void in_text(void (*glyph)(float, float), float dx, float dy)
{
    ps_rmoveto(dx, dy);
    // Copied before the glyph is drawn, since its path moves the current point.
    const float cx = graphics.cur_x, cy = graphics.cur_y;
    small(glyph, cx, cy, 0.75f, 0.75f);
    ps_moveto(cx + 7, cy);
}
}   // namespace

void draw_small_sharp(float x, float y) { small(draw_sharp, x, y, 0.7f, 0.7f); }
void draw_small_flat(float x, float y) { small(draw_flat, x, y, 0.7f, 0.7f); }
void draw_small_natural(float x, float y) { small(draw_natural, x, y, 0.7f, 0.7f); }
void draw_small_double_sharp(float x, float y) { small(draw_double_sharp, x, y, 0.7f, 0.7f); }
void draw_small_double_flat(float x, float y) { small(draw_double_flat, x, y, 0.7f, 0.6f); }

void draw_text_sharp() { in_text(draw_sharp, 3.5f, 4.6f); }
// The bowl reaches 4 under the centre, 3 at this scale, so a rise of 3.1 sets the flat just over
// the text's base.
void draw_text_flat() { in_text(draw_flat, 3.7f, 3.1f); }
void draw_text_natural() { in_text(draw_natural, 4, 4); }
