// Strokes, arrows, wavy arrows and the cross mark (see tab_curves.h).
#include "render/tab_curves.h"

#include <cmath>

#include "notation/engine_flags.h"
#include "render/graphics.h"

void draw_vertical_stroke(float x, float y1, float y2)
{
    if (measure_only)
        return;
    ps_gsave();
    ps_setlinewidth(0.7f);
    ps_moveto(x, y1);
    ps_lineto(x, y2);
    ps_grestore();
}

void draw_arrow(float x1, float y1, float x2, float y2)
{
    if (measure_only)
        return;
    ps_moveto(x1, y1);
    ps_lineto(x2, y2);
    const float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    // With both points equal there is no direction to divide out, so no head is drawn.
    if (!(length > 0))
        return;
    const float ux = dx / length, uy = dy / length;
    // From (0, 0) to (0, 10) the unit vector is (0, 1) and the base point (0, 4), so the two
    // strokes end at (-2.5, 4) and (2.5, 4).
    const float bx = x2 - 6 * ux, by = y2 - 6 * uy;
    ps_moveto(x2, y2);
    ps_lineto(bx - 2.5f * uy, by + 2.5f * ux);
    ps_moveto(x2, y2);
    ps_lineto(bx + 2.5f * uy, by - 2.5f * ux);
}

void draw_wavy_line(float x, float y1, float x2, float y2)
{
    if (measure_only || x != x2)
        return;
    // The line is built from y2 towards y1. For y1 = 10 and y2 = 0 the pieces end at 3, 6 and 9,
    // and a straight stroke covers the last unit.
    const float d = y1 > y2 ? 1.0f : -1.0f;
    float remaining = std::fabs(y1 - y2);
    float y = y2;
    // Control points 2 to the side put each piece's middle 1.5 from x.
    float side = 2;
    ps_moveto(x, y2);
    while (remaining >= 3) {
        ps_curveto(x + side, y + d, x + side, y + 2 * d, x, y + 3 * d);
        y += 3 * d;
        remaining -= 3;
        side = -side;
    }
    if (remaining > 0)
        ps_lineto(x, y1);
}

void draw_wavy_arrow(float x, float y1, float x2, float y2)
{
    if (measure_only || x != x2)
        return;
    // Here d points along the arrow, towards its tip. From 0 to 20 the shaft's straight part runs
    // from 20 to 15, the head's strokes end at 14, and five wavy pieces fill 15 down to 0.
    const float d = y2 >= y1 ? 1.0f : -1.0f;
    ps_moveto(x, y2);
    ps_lineto(x, y2 - 5 * d);
    ps_moveto(x, y2);
    ps_lineto(x + 2.5f, y2 - 6 * d);
    ps_moveto(x, y2);
    ps_lineto(x - 2.5f, y2 - 6 * d);
    draw_wavy_line(x, y1, x, y2 - 5 * d);
}

void draw_cross_mark(float x, float y, float size, float thickness)
{
    // Written as negated comparisons so that a NaN size or thickness is turned away as well.
    if (measure_only || !(size > 0) || !(thickness > 0))
        return;
    const float r = thickness / 2;
    // The rounded ends stay inside the size.
    const float h = std::fmax(size / 2 - r * 0.7071f, 0.0f);
    const float k = 4.0f / 3.0f * r;   // a cubic with these handles bulges by r
    // The first pass draws the rising diagonal, the second the falling one. Each is filled as its
    // own outline.
    for (int diagonal = 0; diagonal < 2; ++diagonal) {
        const float sy = diagonal == 0 ? 1.0f : -1.0f;
        const float ax = x - h, ay = y - sy * h, bx = x + h, by = y + sy * h;
        const float ux = 0.7071f, uy = 0.7071f * sy;   // along the stroke
        const float nx = -uy * r, ny = ux * r;         // across it
        ps_moveto(ax + nx, ay + ny);
        ps_newpath();
        ps_lineto(bx + nx, by + ny);
        ps_curveto(bx + nx + ux * k, by + ny + uy * k, bx - nx + ux * k, by - ny + uy * k, bx - nx, by - ny);
        ps_lineto(ax - nx, ay - ny);
        ps_curveto(ax - nx - ux * k, ay - ny - uy * k, ax + nx - ux * k, ay + ny - uy * k, ax + nx, ay + ny);
        ps_fill();
    }
}
