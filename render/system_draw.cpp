// The frame of a system: through-bars of staff groups, the left line, voice
// names, braces and brackets.
#include "render/system_draw.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "notation/engine_flags.h"
#include "notation/format.h"
#include "notation/text_measure.h"
#include "platform/gbk.h"
#include "render/geometry.h"
#include "render/glyphs.h"
#include "render/graphics.h"
#include "render/output.h"
#include "render/spacing.h"

namespace {

// Draws what joins the staves of one system: bars through staff groups, the left line, voice
// names, braces and brackets. draw_system_frame drives it, finding the shown voices of each group
// and their lowest and highest staves from the offsets in A. Those offsets grow downwards, while
// drawing heights grow upwards from the last shown staff, so positions are formed as T - A[v].
// Under measure_only nothing is drawn, though name widths are still worked out.
int voices_in_table() { return std::clamp(voice_count, 0, voice_capacity); }

bool shown(int v) { return v >= 0 && v < voices_in_table() && voice_table[v].shown_on_line; }

// A group's count of voices from first, kept to the voices that exist.
int group_size(int first, int n) { return std::clamp(n, 0, std::max(voices_in_table() - first, 0)); }

// The shown voices among first .. first + n - 1.
std::vector<int> shown_among(int first, int n)
{
    // The voices come out in ascending order, so back() is the last shown one, as the through-bars
    // need.
    std::vector<int> out;
    const int last = first + group_size(first, n);
    for (int v = first; v < last; ++v)
        if (shown(v))
            out.push_back(v);
    return out;
}

// The voices of a non-empty group with the largest (G) and smallest (H)
// offset in A, the first of equals.
void extreme_voices(const std::vector<int>& group, const float* A, int& G, int& H)
{
    // As A grows downwards, G is the lowest staff and H the highest. The strict comparisons keep
    // the first voice when offsets are equal.
    G = H = group[0];
    for (int v : group) {
        if (A[v] > A[G])
            G = v;
        if (A[v] < A[H])
            H = v;
    }
}

int symbol_in(int c, int voice)
{
    const std::vector<int>& index = xpos_list[c].symbol_index;
    // A negative voice becomes a huge unsigned number and fails the test, so it also gives -1.
    return static_cast<std::size_t>(voice) < index.size() ? index[voice] : -1;
}

// "|:" and ":|" join the through-bars as the thick bars they begin and end with.
int through_kind(int kind)
{
    if (kind == BAR_LEFT_REPEAT)
        return BAR_THICK_THIN;
    if (kind == BAR_RIGHT_REPEAT)
        return BAR_THIN_THICK;
    return kind;
}

// The kind of voice v's bar in column c, -1 when it has none there.
int bar_kind_in(int c, int v)
{
    if (v < 0 || v >= voices_in_table() || static_cast<std::size_t>(v) >= voice_symbols.size())
        return -1;
    const int index = symbol_in(c, v);
    if (index < 0 || index >= voice_table[v].symbol_count ||
        static_cast<std::size_t>(index) >= voice_symbols[v].size() || voice_symbols[v][index].type != BAR)
        return -1;
    // The kind is read through layout_bar, so bars merged or moved at a line end are compared as
    // they will be drawn.
    return through_kind(layout_bar(v, index).kind);
}

// The part of the current row that the device shows, in user x.
void visible_x(float& left, float& right)
{
    // Without a device to ask, or outside continuous mode, these limits let every bar pass.
    left = -1e30f;
    right = 1e30f;
    if (output_mode != OutputMode::continuous || !graphics.dc)
        return;
    const lorv::Rect clip = graphics.dc->clip_box();
    float y = 0;
    ps_device_to_user(clip.left, 0, left, y);
    ps_device_to_user(clip.right, 0, right, y);
    if (left > right)
        std::swap(left, right);
}

const char* name_of(int v, bool full) { return full ? voice_table[v].name : voice_table[v].short_name; }

}   // namespace

int select_voices() { return voices_in_table(); }

int first_shown_in_staff_group(int v)
{
    for (int i = 0; i < v && i < voices_in_table(); ++i) {
        // The group at i reaches v only if it holds at least v - i + 1 voices: from voice 0, three
        // are needed to reach voice 2.
        if (group_size(i, voice_table[i].staves) < v - i + 1)
            continue;
        for (int k = i; k < v; ++k)
            if (shown(k))
                return 0;
    }
    return 1;
}

int no_shown_voice_before(int v)
{
    for (int i = 0; i < v && i < voices_in_table(); ++i)
        if (shown(i))
            return 0;
    return 1;
}

void draw_system_bars(int first, int end, float x0, float y, float height, int first_voice, int last_voice)
{
    // Column 0 serves as the end mark of the column list, so a line starting there is empty.
    if (measure_only || first == 0)
        return;
    ps_gsave();
    ps_translate(0, y);
    // Only heights are stretched: 24 units become the full height, so a height of 72 gives a
    // factor of 3, while x positions stay as they are for the comparison with left and right.
    ps_scale(1, height / 24);
    float left = 0, right = 0;
    visible_x(left, right);
    for (int c = first; c != 0 && c != end; c = xpos_list[c].next) {
        if (xpos_list[c].type != BAR)
            continue;
        const int reference = bar_kind_in(c, first_voice);
        if (reference < 0)
            continue;
        bool joined = true;
        // One shown staff with a different bar, or none, in this column breaks the join. A double
        // bar against a single one therefore gets no line between the staves.
        for (int v = first_voice; v <= last_voice && joined; ++v)
            if (shown(v) && v != first_selected_voice && bar_kind_in(c, v) != reference)
                joined = false;
        const float x = x0 + xpos_list[c].x;
        if (!joined || x < left || x > right)
            continue;
        switch (reference) {
        case BAR_SINGLE:
            draw_bar_thin(x, 0);
            break;
        case BAR_DOUBLE:
            draw_bar_double(x, 0);
            break;
        case BAR_DOUBLE_REPEAT:
            draw_bar_thick_thin(x - 1, 0);
            draw_bar_thin_thick(x + 1, 0);
            break;
        case BAR_THICK_THIN:
            draw_bar_thick_thin(x, 0);
            break;
        case BAR_THIN_THICK:
            draw_bar_thin_thick(x, 0);
            break;
        default:
            break;
        }
    }
    draw_bar_thin(0, 0);
    ps_grestore();
}

float draw_voice_name(const char* name, float y, float x, float limit, int draw)
{
    const std::string_view text(name ? name : "");
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        // The second byte of a GBK character can equal a backslash, so the search has to go by
        // characters, or a name could be cut inside one.
        const std::size_t cut = lorv::gbk_find(text, "\\\\", start);
        if (cut == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, cut - start));
        start = cut + 2;
    }
    const float size = current_format.voicefont.size;
    std::vector<float> widths;
    float widest = 0;
    for (std::string_view line : lines) {
        float w = 0;
        text_width(line, nullptr, w, nullptr, false, true);
        widths.push_back(w * size);
        widest = std::max(widest, w * size);
    }
    if (!draw || measure_only)
        return widest;
    const int n = static_cast<int>(lines.size());
    for (int k = 0; k < n; ++k) {
        if (lines[k].empty())
            continue;
        const float w = widths[k];
        // A name is centred on x unless its right edge would pass limit. With x -40, width 80 and
        // limit -10, the centre moves to -50.
        const float xc = x + w / 2 > limit ? limit - w / 2 : x;
        // Lines are one font size apart and centred as a block around y + 8: two lines at size 12
        // stand at y + 14 and y + 2. An empty line still keeps its place.
        ps_moveto(xc, y + 8 + static_cast<float>(n - 1 - 2 * k) * size / 2);
        ps_cshow(lines[k]);
    }
    return widest;
}

void draw_system_frame(int first, int end, float x0, float T, const float* A, float h)
{
    const int voices = voices_in_table();

    // Through-bars of every staff group with two shown staves or more.
    if (selected_voice_count > 1) {
        for (int i = 0; i < voices;) {
            // At least 1, so that the loop advances even for a voice without a staff group.
            const int n = std::max(group_size(i, voice_table[i].staves), 1);
            const std::vector<int> group = shown_among(i, n);
            if (group.empty()) {
                ++i;
                continue;
            }
            float lo = A[group[0]], hi = A[group[0]];
            for (int v : group) {
                lo = std::min(lo, A[v]);
                hi = std::max(hi, A[v]);
            }
            // Voices with equal offsets share a staff and need no through-bar. With offsets 0 and
            // 60, T 60 and h 24, the bars start at height 0 and are 84 high.
            if (group.size() >= 2 && hi - 0.001f > lo)
                draw_system_bars(first, end, x0, T - hi, hi - lo + h, i, group.back());
            i += n;
        }
    }

    // The names live in the margin left of the row; scrolled away, none is drawn.
    if (output_mode == OutputMode::continuous && graphics.view_off_x >= name_margin_width)
        return;
    if (selected_voice_count > 1 && !measure_only) {
        ps_gsave();
        ps_scale(1, (T + h) / 24);
        draw_bar_thin(0, 0);
        ps_grestore();
    }

    // draw_voice_name reads only the size from the format, so the font is chosen here before names
    // are measured and drawn.
    ps_setfont_spec(current_format.voicefont);
    const float gap = first_line_flag ? 15.0f : 10.0f;
    const std::vector<int> on_line = shown_among(0, voices);
    const bool full = first_line_flag != 0;
    // The first line shows full names. Later lines show short ones, and only when several voices
    // are on the line.
    const bool names = full || on_line.size() > 1;
    float widest = 0;
    if (names)
        for (int v : on_line)
            widest = std::max(widest, draw_voice_name(name_of(v, full), 0, 0, 0, 0));
    // The centre is set so that the widest name ends at -gap: width 50 on the first line gives 25
    // + 15 = 40, and the right edge falls at -15.
    const float D = widest / 2 + gap;
    const float E = std::max(D, 18.0f);

    if (names) {
        for (int v : on_line) {
            if (voice_table[v].brace != 0)
                continue;
            float y = h + T - A[v] - staff_height(v, 1);
            if (voice_table[v].style == STYLE_TAB) {
                // Names are placed for a staff 24 high, so a tablature staff of another height
                // shifts them by half the difference: height 30 moves them up by 3.
                y += (staff_height(v, 0) - 24) / 2;
                if (voices > 1 && no_shown_voice_before(v))
                    y += staff_height(v, 1) - staff_height(v, 0);
            }
            draw_voice_name(name_of(v, full), y, -D, -gap, 1);
        }
    }

    // Braces, with the group's name beside them.
    for (int j = 0; j < voices; ++j) {
        const int n = group_size(j, voice_table[j].brace);
        if (n <= 0)
            continue;
        const std::vector<int> group = shown_among(j, n);
        if (group.size() < 2)
            continue;
        int G = 0, H = 0;
        extreme_voices(group, A, G, H);
        // P spans from the foot of the lowest staff to the top of the highest, and S is its
        // middle. With two staves 24 high at offsets 0 and 60, T 60 and h 24, P is 84 and S is 42.
        float P = staff_height(G, 0) + (A[G] - A[H]);
        if (!no_shown_voice_before(H))
            P += staff_height(H, 0) - staff_height(H, 1);
        const float S = h + T - A[G] - staff_height(G, 0) + P / 2;
        const float U = n >= 3 ? P - 10 : P - 2;
        if (!measure_only)
            draw_brace(-8, S, U / 120);
        // Voice j may itself be hidden, in which case its name was not measured above; the limit
        // still keeps it left of -gap.
        if (names)
            draw_voice_name(name_of(j, full), S - 12, -E, -gap, 1);
    }

    // Brackets.
    for (int j = 0; j < voices; ++j) {
        const int n = group_size(j, voice_table[j].bracket);
        if (n <= 0)
            continue;
        const std::vector<int> group = shown_among(j, n);
        // A bracket over a single voice is drawn only if it was declared for one; a larger group
        // reduced to one shown voice gets none.
        if (group.size() < 2 && !(n == 1 && group.size() == 1))
            continue;
        int G = 0, H = 0;
        extreme_voices(group, A, G, H);
        // The bracket extends 3 units past the staves at both ends, hence the 3 taken off here and
        // the 6 added to P.
        const float y0 = h + T - A[G] - staff_height(G, 1) - 3;
        float P = staff_height(G, 1) + (A[G] - A[H]) + 6;
        if (!no_shown_voice_before(H))
            P += staff_height(H, 0) - staff_height(H, 1);
        if (!measure_only)
            draw_bracket(-3, y0, P);
    }
}
