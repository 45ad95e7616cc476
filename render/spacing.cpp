// Distances between the columns and their x positions on a line.
#include <algorithm>

#include "notation/engine_setup.h"
#include "notation/format.h"
#include "platform/console.h"
#include "render/geometry.h"
#include "render/spacing.h"

// Gives each column three distances from its left neighbour (minimum, natural, stretched), then
// places a line's columns by one weighted blend of the three that aims at the wanted width. The
// distances are computed once for the whole list, from times, widths and tfac that must already be
// set, and the line step only sums and blends them. The two factors here carry the blend of one
// line over to the next call, so lines have to be placed in order.
float prev_shrink_factor = 0.1f;
float prev_stretch_factor = 0;

void set_xpos_spacing()
{
    const SpacingStyle& st = spacing_style;
    const float measure = static_cast<float>(measure_length(current_meter.numerator, current_meter.denominator));
    const auto cp = note_width_curve;
    const auto cx = note_stretch_curve;

    for (int d = xpos_list[0].next; d != 0; d = xpos_list[d].next) {
        XposEntry& o = xpos_list[d];
        o.dur = o.next != 0 ? xpos_list[o.next].time - o.time : 0;
    }

    // The curves of a column's duration, kept for the next column, whose
    // previous one it is.
    float prev_cp = 0, prev_cx = 0;
    int p = 0;
    for (int d = xpos_list[0].next; d != 0; p = d, d = xpos_list[d].next) {
        XposEntry& o = xpos_list[d];
        const float own_cp = cp(o.dur), own_cx = cx(o.dur);
        if (p == 0) {
            o.shrink = o.wl;
            o.space = o.stretch = o.shrink;
        } else {
            const XposEntry& pe = xpos_list[p];
            o.shrink = pe.wr + o.wl;
            o.space = o.stretch = o.shrink;
            if (o.type == NOTE && pe.type == NOTE) {
                const float e = prev_cp * st.nn_lenp;
                o.space = (own_cp * st.nn_lenp + e) * (1 - st.nn_balp) * 0.5f + e * st.nn_balp;
                const float ex = prev_cx * st.nn_lenx;
                o.stretch = (own_cx * st.nn_lenx + ex) * (1 - st.nn_balx) * 0.5f + ex * st.nn_balx;
            } else if (o.type == NOTE) {
                const float e = own_cp * st.bn_lenp;
                const float r = st.bn_ratp * measure;
                o.space = pe.wr + std::min(cp(r) * st.bn_lenp, e) * (1 - st.bn_balp) + e * st.bn_balp;
                o.space = std::max(o.space, 14.0f);
                const float sx = own_cx * st.bn_lenx;
                o.stretch = pe.wr + std::min(cx(r) * st.bn_lenx, sx) * (1 - st.bn_balx) + sx * st.bn_balx;
                o.stretch = std::max(o.stretch, 18.0f);
                o.shrink = std::max(o.shrink, 12.0f);
            } else if (pe.type == NOTE) {
                o.space = st.nb_lenp * (cp(st.nb_ratp * measure) * (1 - st.nb_balp) + st.nb_balp * prev_cp) + o.wl;
                o.space = std::max(o.space, 13.0f);
                o.stretch = st.nb_lenx * (cx(st.nb_ratx * measure) * (1 - st.nb_balx) + st.nb_balx * prev_cx) + o.wl;
                o.stretch = std::max(o.stretch, 17.0f);
            }
        }
        o.space *= o.tfac;
        o.stretch *= o.tfac;
        o.space = std::max(o.space, o.shrink);
        o.stretch = std::max(o.stretch, o.space);
        prev_cp = own_cp;
        prev_cx = own_cx;
    }
    if (log_level > 10)
        print_xpos_list();
}

float set_line_x_positions(int first, int stop, float width)
{
    if (first == 0)
        return 0;
    const float stretch_limit = current_format.continueall ? 0.1f : 1.2f;

    float shrink = 0;
    float space = 0;
    float stretch = 0;
    int last = 0;
    for (int d = first; d != stop && d != 0; d = xpos_list[d].next) {
        shrink += xpos_list[d].shrink;
        space += xpos_list[d].space;
        stretch += xpos_list[d].stretch;
        last = d;
    }
    if (last != 0) {
        const XposEntry& l = xpos_list[last];
        if (l.type != BAR && l.type != STAFF_END) {
            const float w = l.wr + 3;
            float v = w;
            if (l.type == NOTE)
                v = std::max(w, note_width_curve(l.dur) * spacing_style.nb_lenp + l.wr);
            shrink += w;
            space += v;
            stretch += v;
        }
    }

    float a = 0;
    float b = 0;
    if (space <= width) {
        b = stretch > space ? (width - space) / (stretch - space) : 99;
        if (!current_format.stretchstaff)
            b = 0;
    } else {
        a = space > shrink ? (space - width) / (space - shrink) : 99;
    }
    if (b > stretch_limit) {
        a = 0;
        const float a0 = prev_shrink_factor;
        const float b0 = prev_stretch_factor;
        if (!current_format.stretchlast && stop == 0 && a0 * shrink + b0 * stretch + (1 - a0 - b0) * space < width) {
            a = a0;
            b = b0;
        }
    }
    const float g = 1 - a - b;
    const float line_width = a * shrink + b * stretch + g * space;

    if (log_level >= 5) {
        if (a > 0)
            lorv::console_printf("Shrink staff %.0f%%", a * 100);
        else if (b > 0)
            lorv::console_printf("Stretch staff %.0f%%", b * 100);
        else
            lorv::console_write("No shrink or stretch");
        lorv::console_printf(" to width %.0f (%.0f,%.0f,%.0f)\n", width, shrink, space, stretch);
    }

    float x = 0;
    for (int d = first; d != stop && d != 0; d = xpos_list[d].next) {
        XposEntry& e = xpos_list[d];
        x += a * e.shrink + b * e.stretch + g * e.space;
        e.x = x;
        if (log_level > 22)
            lorv::console_printf("pos[%d]: type=%d  pos=%.2f\n", d, e.type, e.x);
    }
    prev_shrink_factor = a;
    prev_stretch_factor = b;
    return line_width;
}
