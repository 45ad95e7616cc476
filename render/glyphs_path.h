#pragma once
// Shorthand for the glyph outlines: every step is relative to the current
// point, as the outline data are written.
#include "render/graphics.h"

#include <cstddef>
#include <initializer_list>

namespace glyph_path {

// Moves to the glyph's point and begins a path there.
inline void start(float x, float y)
{
    ps_moveto(x, y);
    ps_newpath();
}
inline void m(float dx, float dy) { ps_rmoveto(dx, dy); }
inline void l(float dx, float dy) { ps_rlineto(dx, dy); }
inline void c(float dx1, float dy1, float dx2, float dy2, float dx3, float dy3)
{
    ps_rcurveto(dx1, dy1, dx2, dy2, dx3, dy3);
}
inline void fill() { ps_fill(); }
// After a filled part, strokes start from the current point again.
inline void back_to_current() { ps_moveto(graphics.cur_x, graphics.cur_y); }

// One step of an outline kept as data, drawable mirrored or stretched.
struct Step {
    char op;   // 'm', 'l' or 'c'
    float v[6];
};

// Runs the steps with every x multiplied by kx and every y by ky.
inline void run(std::initializer_list<Step> steps, float kx = 1, float ky = 1)
{
    for (const Step& s : steps) {
        switch (s.op) {
        case 'm':
            m(s.v[0] * kx, s.v[1] * ky);
            break;
        case 'l':
            l(s.v[0] * kx, s.v[1] * ky);
            break;
        default:
            c(s.v[0] * kx, s.v[1] * ky, s.v[2] * kx, s.v[3] * ky, s.v[4] * kx, s.v[5] * ky);
            break;
        }
    }
}

}   // namespace glyph_path
