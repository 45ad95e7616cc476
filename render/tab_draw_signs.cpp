// The lines, the "TAB" sign, bars, time signatures, bar numbers and ending
// brackets of a tablature line.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "notation/engine_flags.h"
#include "notation/format.h"
#include "notation/score.h"
#include "notation/text_measure.h"
#include "platform/console.h"
#include "platform/device_context.h"
#include "render/geometry.h"
#include "render/glyphs.h"
#include "render/graphics.h"
#include "render/staff_draw.h"
#include "render/staff_texts.h"
#include "render/tab_draw.h"
#include "render/ties_slurs.h"

namespace {

// Draws the fixed signs of a tablature line in user coordinates whose y grows upward from the
// lowest string line, with tabstringsep as the unit for most heights. The functions don't call one
// another in sequence; the caller picks x and the line count, and bar, clef and time signature
// drawing returns at once while measure_only is set. Line drawing works from the current point in
// graphics, and the ending brackets consume ending_table, which is emptied afterwards.
constexpr int tab_sign_lines = 6;

void repeat_dots(float x, float h)
{
    ps_moveto(x, 0.3f * h);
    ps_fill_circle(2);
    ps_moveto(x, 0.7f * h);
    ps_fill_circle(2);
}

// The tablature's C: a filled crescent and the hook at its top.
void tab_common_time(float x)
{
    // The constant's 6 makes the (lines - 6) term zero, so the sign spans 1.5 to 3.5 string
    // distances.
    const float s = current_format.tabstringsep;
    const float y0 = (tab_sign_lines - 6) * s / 2 + 1.5f * s;
    ps_gsave();
    ps_setlinewidth(1.2f);
    ps_moveto(x, y0);
    ps_newpath();
    // Both curves join the same two end points, but the way up bulges 7.5 to the left and the way
    // back 11.25, so the fill covers only the crescent between them. The first is relative, so the
    // point set by ps_moveto has to survive ps_newpath.
    ps_rcurveto(-10, 0, -10, 2 * s, 0, 2 * s);
    ps_rcurveto(-15, 0, -15, -2 * s, 0, -2 * s);
    ps_fill();
    ps_moveto(x, y0);
    ps_rmoveto(7, 3.5f);
    ps_rcurveto(-3.5f, -3.5f, -3.5f, -3.5f, -7, -3.5f);
    ps_rcurveto(3.5f, 0, 3.5f, 0, 7, -3.5f);
    ps_rmoveto(0.5f, 0);
    ps_fill_circle(2);
    ps_grestore();
}

void show_centred(float x, float y, std::string_view text)
{
    ps_moveto(x, y);
    ps_cshow(text);
}

}   // namespace

void draw_tab_lines(float length, float s, int lines) { draw_clipped_lines(length, s, lines); }

void draw_tab_lines_with_gaps(float length, float s, int lines, const std::vector<TabLineGap>& gaps)
{
    if (gaps.empty()) {
        draw_tab_lines(length, s, lines);
        return;
    }
    // The visible part, as draw_clipped_lines takes it.
    const float y0 = graphics.cur_y;
    float start = graphics.cur_x;
    float end = graphics.cur_x + length;
    if (lorv::DeviceContext* target = graphics.dc) {
        const lorv::Rect clip = target->clip_box();
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // The mapping to user space may swap the sides, so the smaller and larger x are picked
        // afterwards. Without a device context the full length is drawn.
        ps_device_to_user(clip.left, clip.top, x1, y1);
        ps_device_to_user(clip.right, clip.bottom, x2, y2);
        start = std::max(start, std::min(x1, x2));
        end = std::min(end, std::max(x1, x2));
    }
    std::vector<std::pair<float, float>> cut;
    for (int line = 0; line < lines; ++line) {
        cut.clear();
        for (const TabLineGap& g : gaps)
            if (g.line == line && g.x2 > g.x1)
                cut.emplace_back(g.x1, g.x2);
        // The walk below only moves to the right, so the gaps must come in order of their start.
        std::sort(cut.begin(), cut.end());
        const float y = y0 + static_cast<float>(line) * s;
        float from = start;
        for (const auto& [a, b] : cut) {
            if (a > from && from < end) {
                ps_moveto(from, y);
                ps_lineto(std::min(a, end), y);
            }
            // The maximum handles overlapping and nested gaps. From 0 to 100 with gaps 20-30 and
            // 25-40, the pieces are 0-20 and 40-100; with 20-60 and 30-40, the second gap leaves
            // from at 60.
            from = std::max(from, b);
        }
        if (from < end) {
            ps_moveto(from, y);
            ps_lineto(end, y);
        }
    }
    // The current point ends at the visible start, which lies right of the caller's x where the
    // clip box cut the left end.
    ps_moveto(start, y0);
}

// The room that the centred letters of draw_tab_clef need to the right of their x. The font
// request must stay the same as the one there, or the letters outgrow the room.
float tab_sign_right_room()
{
    const float s = current_format.tabstringsep;
    ps_gsave();
    select_text_font(2 * s, 0);
    float widest = 0;
    for (const char* letter : {"T", "A", "B"}) {
        float w = 0;
        text_width(letter, nullptr, w, nullptr, false, true);
        widest = std::max(widest, w);
    }
    ps_grestore();
    // The width is per unit of font size, hence the factor 2 * s; half of it lies right of the
    // centre, and 3 is added as margin. A widest of 0.7 with s = 10 gives 10.
    return widest * 2 * s / 2 + 3;
}

void draw_tab_clef(float x, int lines)
{
    if (measure_only)
        return;
    const float s = current_format.tabstringsep;
    // Three letters of height 2 * s share the staff height with four equal gaps. For six lines the
    // gap is -s / 4, so B, A and T stand at -0.25, 1.5 and 3.25 s and overlap slightly; at seven
    // lines the gap is 0.
    const float g = (s * static_cast<float>(lines - 1) - 6 * s) / 4;
    ps_gsave();
    select_text_font(2 * s, 0);
    show_centred(x, g, "B");
    show_centred(x, 2 * s + 2 * g, "A");
    show_centred(x, 4 * s + 3 * g, "T");
    ps_grestore();
}

void draw_tab_bar(float x, const SymbolRecord& bar)
{
    if (measure_only)
        return;
    const float h = staff_height(current_voice, 0);
    switch (bar.value_a) {
    case 0:   // an ending start standing alone: no line
    case 8:
        break;
    case 1:
        draw_bar_thin_h(x, 0, h);
        break;
    case 2:
        draw_bar_double_h(x, 0, h);
        break;
    case 3:
        draw_bar_thick_thin_h(x, 0, h);
        repeat_dots(x + 10, h);
        break;
    case 4:
        draw_bar_thin_thick_h(x, 0, h);
        repeat_dots(x - 10, h);
        break;
    case 5:
        // The two halves are moved apart by 1 each way, and their dots move along, keeping the
        // distance of 10 used by the single repeat bars.
        draw_bar_thick_thin_h(x - 1, 0, h);
        repeat_dots(x + 9, h);
        draw_bar_thin_thick_h(x + 1, 0, h);
        repeat_dots(x - 9, h);
        break;
    case 6:
        draw_bar_thick_thin_h(x, 0, h);
        break;
    case 7:
        draw_bar_thin_thick_h(x, 0, h);
        break;
    default:
        lorv::console_printf(">>> dont know how to draw bar type %d\n", bar.value_a);
        break;
    }
}

void draw_tab_timesig(float x, const SymbolRecord& symbol)
{
    if (measure_only)
        return;
    const float s = current_format.tabstringsep;
    const float lines = tab_sign_lines;
    switch (symbol.value_c) {
    case METER_C:
        tab_common_time(x);
        break;
    case METER_C_STROKE:
        tab_common_time(x);
        // The stroke runs from 0.5 to 4.5 s, one string distance beyond the crescent at both ends.
        ps_moveto(x, ((lines - 6) * s + s) / 2);
        ps_rlineto(0, 4 * s);
        break;
    case METER_THREE:
        ps_gsave();
        ps_translate(x, (lines - 6) * s / 2 + 1.8f * s);
        // Font size 16 scaled by s / 8 comes out at 2 * s, the size of the other meter figures.
        ps_scale(s / 8, s / 8);
        select_text_font(16, 0);
        show_centred(0, 0, "3");
        ps_grestore();
        break;
    default: {
        // Two figures of height 2 * s and three equal gaps fill the five string distances: the gap
        // is s / 3, the lower figure stands at s / 3 and the upper at 8 * s / 3. The upper one is
        // printed from the symbol's text as it stands, the lower from a number.
        const float c = (s * (lines - 1) - 4 * s) / 3;
        char bottom[16];
        std::snprintf(bottom, sizeof bottom, "%d", symbol.value_b);
        ps_gsave();
        select_text_font(2 * s, 0);
        show_centred(x, c, bottom);
        show_centred(x, 2 * s + 2 * c, symbol.text);
        ps_grestore();
        break;
    }
    }
}

void draw_tab_bar_numbers()
{
    const float y = staff_height(current_voice, 0) + current_format.tabstringsep;
    draw_bar_numbers_at(y, y);
}

void draw_tab_endings()
{
    if (!measure_only) {
        const float s = current_format.tabstringsep;
        // The brackets clear the chord symbols: 5 * s is the top line of six, and the chord font,
        // the space above it and, if shown, the chord grids are added.
        const float y = 1.5f * current_format.gchordfont.size +
            (current_format.showpattern ? 4 * current_format.chordgridheight : 0) + current_format.gchordspace + 5 * s;
        // The clamp keeps the loop within ending_capacity even if more endings were counted.
        const int count = std::clamp(ending_count, 0, ending_capacity);
        for (int k = 0; k < count; ++k) {
            const EndingEntry& e = ending_table[k];
            char number[16];
            std::snprintf(number, sizeof number, "%d", e.number);
            const char* label = e.number == ENDING_TEXT ? e.text : number;
            const float x1 = e.x1;
            // A negative x2 marks an ending with no known end: with x1 = 100 the bracket runs to
            // 150 and gets no hook on the right. Kind 2 keeps its own x2 but is left open too.
            const bool open = e.x2 < 0 || e.kind == 2;
            const float x2 = e.x2 < 0 ? e.x1 + 50 : e.x2;
            if (open) {
                ps_moveto(x2, y);
            } else {
                ps_moveto(x2, y - 6);
                ps_lineto(x2, y);
            }
            ps_lineto(x1, y);
            ps_lineto(x1, y - 6);
            ps_gsave();
            // The position is set before the scaling, which would otherwise stretch its
            // coordinates along with the text.
            ps_moveto(x1 + 4, y - 10);
            ps_scale(1.2f, 0.95f);
            ps_setfont(11, current_format.tabfont.face);
            ps_show(label);
            ps_grestore();
        }
    }
    // Reset in measuring passes as well, so that the entries collected there don't turn up again
    // when the next line is drawn.
    ending_count = 0;
}
