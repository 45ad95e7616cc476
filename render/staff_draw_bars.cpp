// Bar lines of staff and jianpu voices, and the staff-end mark.
#include "notation/engine_flags.h"
#include "notation/format.h"
#include "platform/console.h"
#include "render/glyphs.h"
#include "render/graphics.h"
#include "render/jianpu_draw.h"
#include "render/staff_draw.h"

namespace {

// The bar glyphs of one height: the staff's (24 from 0) or a jianpu voice's.
struct BarGlyphs {
    float y;
    float h;
    // When set, the glyph calls without a height argument are used and h goes unread; only the _h
    // variants receive h.
    bool staff;

    void thin(float x) const { staff ? draw_bar_thin(x, y) : draw_bar_thin_h(x, y, h); }
    void dbl(float x) const { staff ? draw_bar_double(x, y) : draw_bar_double_h(x, y, h); }
    void thick_thin(float x) const { staff ? draw_bar_thick_thin(x, y) : draw_bar_thick_thin_h(x, y, h); }
    void thin_thick(float x) const { staff ? draw_bar_thin_thick(x, y) : draw_bar_thin_thick_h(x, y, h); }
    void dots(float x) const { staff ? draw_repeat_dots(x, y) : draw_repeat_dots_h(x, y, h); }
    void dotted(float x) const { staff ? draw_bar_dotted(x, y) : draw_bar_dotted_h(x, y, h); }
};

void draw_bar_kind(float x, int kind, const BarGlyphs& g)
{
    switch (kind) {
    case 0:   // an ending start standing alone: no line
    case 8:
        break;
    case 1:
        g.thin(x);
        break;
    case 2:
        g.dbl(x);
        break;
    case 3:
        g.thick_thin(x);
        // The dots sit 10 to the right of the bar's x here and 10 to the left in kind 4, so they
        // lie on the thin line's side.
        g.dots(x + 10);
        break;
    case 4:
        g.thin_thick(x);
        g.dots(x - 10);
        break;
    case 5:
        // Both repeats back to back, each half moved 1 off x with its dots still 10 from its own
        // bar: at x = 100 the bars go to 99 and 101, the dots to 109 and 91.
        g.thick_thin(x - 1);
        g.dots(x + 9);
        g.thin_thick(x + 1);
        g.dots(x - 9);
        break;
    case 6:
        g.thick_thin(x);
        break;
    case 7:
        g.thin_thick(x);
        break;
    case 9:
        g.dotted(x);
        break;
    default:
        // An unknown kind draws no line, but the caller still goes on to the decorations.
        lorv::console_printf(">>> dont know how to draw bar type %d\n", kind);
        break;
    }
}

void draw_any_bar(float x, SymbolRecord& s, const BarGlyphs& g)
{
    if (!measure_only)
        draw_bar_kind(x, s.value_a, g);
    // Outside the measure_only test because the measuring pass must place the decorations too; top
    // is only a local receiver and is dropped here.
    float top = 0;
    draw_decorations_above(x, s, top);
}

}   // namespace

void draw_bar(float x, SymbolRecord& s) { draw_any_bar(x, s, BarGlyphs{0, 24, true}); }

void draw_jianpu_bar(float x, SymbolRecord& s)
{
    draw_any_bar(x, s, BarGlyphs{current_format.jpbaryshift, current_format.jpbarlength, false});
}

void draw_staff_end_mark(float x, float y, float h)
{
    if (measure_only)
        return;
    // With x = 100 the bars fill 91 to 94 and 97 to 100, leaving a gap of 3.
    for (const float right : {x - 6, x}) {
        ps_moveto(right - 3, y);
        ps_newpath();
        ps_rlineto(3, 0);
        ps_rlineto(0, h);
        ps_rlineto(-3, 0);
        ps_rlineto(0, -h);
        ps_fill();
    }
}
