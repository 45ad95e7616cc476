// Rests and bar lines.
#include "render/glyphs.h"
#include "render/glyphs_path.h"

#include <algorithm>
#include <cmath>

using namespace glyph_path;

void draw_rest_quarter(float x, float y)
{
    start(x, y);
    m(-0.52f, 8.87f);
    c(8.35f, -6.78f, -2.61f, -4.7f, 3.91f, -11.48f);
    c(-4.43f, 1.57f, -6, -3.13f, -2.87f, -5.22f);
    c(-5.22f, 2.09f, -3.65f, 7.83f, 0, 7.3f);
    c(-5.22f, 4.17f, 3.13f, 3.13f, -1.04f, 9.39f);
    fill();
}

namespace {
// The hook of the eighth and sixteenth rests; the last curve ends at
// (last_dx, 3.5).
void rest_hook(float last_dx)
{
    // Needs a path already begun at the hook's upper right. Overall it moves the point by (last_dx
    // - 4.28, -1.16), and the caller's stem goes on from there.
    c(-1.17f, -1.94f, -1.94f, -3.5f, -3.69f, -3.89f);
    c(2.14f, 2.72f, -2.92f, 3.89f, -2.92f, 1.17f);
    c(0, -1.17f, 1.17f, -1.94f, 2.33f, -1.94f);
    c(2.72f, 0, 3.11f, 1.94f, last_dx, 3.5f);
}
}   // namespace

void draw_rest_8th(float x, float y)
{
    start(x, y);
    m(3.11f, 5.44f);
    rest_hook(3.89f);
    // Runs from the hook's end at (2.72, 4.28) down to the foot at (-0.7, -7.78). The next two
    // lines make the foot 0.51 wide and return to the top, 0.2 right of the start.
    l(-3.42f, -12.06f);
    l(0.51f, 0);
    l(3.5f, 13.22f);
    fill();
}

void draw_rest_16th(float x, float y)
{
    start(x, y);
    m(3.11f, 5.44f);
    rest_hook(3.89f);
    // Follows the stem down to (1.48, 0), where the second hook begins, 1.63 left of the first and
    // 5.44 below it.
    l(-1.24f, -4.28f);
    rest_hook(4.01f);
    l(-1.91f, -7);
    l(0.51f, 0);
    l(3.5f, 13.61f);
    fill();
}

void draw_rest_32nd(float x, float y)
{
    draw_rest_16th(x, y);
    // The shift nearly equals the distance between the sixteenth's hooks, so the three hooks start
    // evenly spaced, at about 10.9, 5.4 and 0 above y.
    draw_rest_8th(x + 1.6f, y + 5.5f);
}

void draw_rest_64th(float x, float y)
{
    // The two copies are 3.1 and 11 apart, twice the distance between hooks, so the four hooks
    // follow one slanting line.
    draw_rest_16th(x + 1.6f, y + 5.5f);
    draw_rest_16th(x - 1.5f, y - 5.5f);
}

namespace {
void block(float left, float bottom, float width, float height)
{
    start(left, bottom);
    l(width, 0);
    l(0, height);
    l(-width, 0);
    fill();
}
}   // namespace

void draw_rest_breve(float x, float y) { block(x - 1, y - 6, 3, 6); }
// Hangs from y + 6, while the half rest stands on y. With y = 12 the whole rest fills 15 to 18 and
// the half rest 12 to 15.
void draw_rest_whole(float x, float y) { block(x - 3, y + 3, 6, 3); }
void draw_rest_half(float x, float y) { block(x - 3, y, 6, 3); }

// ---- bar lines

void draw_bar_thin(float x, float y) { draw_bar_thin_h(x, y, 24); }

void draw_bar_thin_h(float x, float y, float h)
{
    ps_moveto(x, y);
    ps_rlineto(0, h);
}

void draw_bar_double(float x, float y) { draw_bar_double_h(x, y, 24); }

void draw_bar_double_h(float x, float y, float h)
{
    draw_bar_thin_h(x, y, h);
    // The second line goes to the left, so x is the right-hand line of the pair.
    draw_bar_thin_h(x - 3, y, h);
}

void draw_bar_thick_thin(float x, float y) { draw_bar_thick_thin_h(x, y, 24); }
void draw_bar_thin_thick(float x, float y) { draw_bar_thin_thick_h(x, y, 24); }

// The sign extends to the right from x, the thick bar's left edge. draw_bar_thin_thick_h is its
// mirror image, extending to the left from x.
void draw_bar_thick_thin_h(float x, float y, float h)
{
    block(x, y, 3, h);
    draw_bar_thin_h(x + 6, y, h);
}

void draw_bar_thin_thick_h(float x, float y, float h)
{
    block(x - 3, y, 3, h);
    draw_bar_thin_h(x - 6, y, h);
}

void draw_repeat_dots(float x, float y)
{
    draw_dot(x, y + 9, 1.2f);
    draw_dot(x, y + 15, 1.2f);
}

void draw_repeat_dots_h(float x, float y, float h)
{
    // The dots keep 3 units either side of the middle whatever the height. A height of 24 gives 9
    // and 15, as in draw_repeat_dots.
    draw_dot(x, y + h / 2 - 3, 1.2f);
    draw_dot(x, y + h / 2 + 3, 1.2f);
}

void draw_bar_dotted(float x, float y)
{
    // 2 on, 2 off, three times 4 on and 2 off, 2 on: 24 units.
    ps_moveto(x, y);
    ps_rlineto(0, 2);
    ps_rmoveto(0, 2);
    for (int i = 0; i < 3; ++i) {
        ps_rlineto(0, 4);
        ps_rmoveto(0, 2);
    }
    ps_rlineto(0, 2);
}

void draw_bar_dotted_h(float x, float y, float h)
{
    // The number of 4-on, 2-off runs left after the opening dash and gap, usually with a fraction.
    // A height of 24 gives 3.33.
    const float runs = (h - 4) / 6;
    // A height that is not a finite number draws nothing rather than loop.
    if (!std::isfinite(runs))
        return;
    // Clamped before the cast, because converting a float outside the range of int is undefined.
    const int k = static_cast<int>(std::clamp(runs, -100000.0f, 100000.0f));
    ps_moveto(x, y);
    ps_rlineto(0, 2);
    ps_rmoveto(0, 2);
    for (int i = 0; i < k; ++i) {
        ps_rlineto(0, 4);
        ps_rmoveto(0, 2);
    }
    // The fraction becomes the last dash, which brings the line to exactly y + h. For 24 it is
    // 0.33 * 6 = 2, the same pattern as draw_bar_dotted.
    ps_rlineto(0, (runs - static_cast<float>(k)) * 6);
}
