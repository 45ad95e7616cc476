// The rhythm of a standardtab line (see tab_rhythm.h).
#include "render/tab_rhythm.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "notation/engine_flags.h"
#include "notation/format.h"
#include "notation/score.h"
#include "render/geometry.h"
#include "render/glyphs.h"
#include "render/graphics.h"
#include "render/tab_counts.h"
#include "render/tab_curves.h"
#include "render/tab_draw.h"

namespace {

// Turns a beam group of line_symbols into stems, beams, flags and dots below the tablature.
// open_rhythm_group finds the group's extent and sets its stem positions; draw_rhythm_group then
// collects its notes and rests, adds up their lengths until a beat is full and gives each such run
// to draw_sub_group. Lengths count 48 to a quarter note. The group holds indices into
// line_symbols, so the line must not change between opening and drawing.
int line_count() { return static_cast<int>(line_symbols.size()); }
bool note_or_rest(const SymbolRecord& s) { return s.type == NOTE || s.type == REST; }

// Beam levels of a symbol inside a sub-group: whole, half and quarter notes
// have none.
int levels(const SymbolRecord& s) { return std::max(tab_flag_count(s.length), 0); }

// How far the down flags of count 1..4 rise above the stem's end.
float flag_rise(int flags)
{
    constexpr float rise[] = {0, 16.1f, 17.4f, 22.6f, 27.8f};
    // Counts above 4 use the last entry, and 0 or less the first.
    return rise[std::clamp(flags, 0, 4)];
}

// How much longer a lone note's stem must be for its flags to stay under the
// box of its lowest fret number; 0 where they already do.
float flag_clearance(const SymbolRecord& note, int flags)
{
    const int h = std::min(highest_string(note), 6);
    // Without a string number there is no fret number to avoid.
    if (h < 1)
        return 0;
    const float s = current_format.tabstringsep;
    const float number_bottom = (6.0f - static_cast<float>(h)) * s - current_format.tabfont.size / 2 - 1.5f;
    // With s = 6, a stem of 20, a font size of 10 and string 6, the number's box ends at -6.5. Two
    // flags reach -8.6 and need nothing; four reach 1.8, so the stem grows by 8.3.
    const float flag_top = -s - current_format.tabstemheight + flag_rise(flags);
    return std::max(flag_top - number_bottom, 0.0f);
}

// Members are indices into line_symbols. One note alone gets flags, two or more symbols get beams.
// A lone rest draws nothing, but a rest among several members gets a stem and takes part in the
// beams.
void draw_sub_group(const std::vector<int>& members)
{
    const float s = current_format.tabstringsep;
    const float stem = current_format.tabstemheight;
    const float thickness = current_format.tabbeamthickness;
    const float advance = thickness + current_format.tabbeamspace;
    const int m = static_cast<int>(members.size());
    if (m == 0)
        return;
    if (m == 1) {
        const SymbolRecord& a = line_symbols[members[0]];
        if (a.type != NOTE)
            return;
        draw_rhythm_stem(a.x, -s);
        const int flags = tab_flag_count(a.length);
        // The flags rise from the stem's end; where they would reach the
        // note's lowest fret number the stem goes on down until they clear it.
        const float extra = flags >= 1 ? flag_clearance(a, flags) : 0;
        if (extra > 0 && !measure_only)
            draw_vertical_stroke(a.x, -s - stem, -s - stem - extra);
        if (!measure_only && flags >= 1)
            draw_flags(flags, 'd', a.x + 3, -s - stem - extra, 0);
        // The dots follow the lengthened stem, 1 above its end. Lengths of 96 and more, two
        // quarters, get none here.
        if (a.dots > 0 && a.length < 96)
            draw_rhythm_dots(a.x, 1 - stem - s - extra, a.dots);
        return;
    }
    for (int k : members)
        draw_rhythm_stem(line_symbols[k].x, -s);
    // The side a symbol's stubs point to: 0 right, 1 left.
    std::vector<int> side(m, 0);
    // The last symbol has no right neighbour, so its stubs must point left; the first keeps 0 and
    // points right.
    side[m - 1] = 1;
    for (int k = 1; k + 1 < m; ++k)
        side[k] = line_symbols[members[k - 1]].length >= line_symbols[members[k + 1]].length ? 0 : 1;
    for (int k = 0; k < m; ++k) {
        const SymbolRecord& a = line_symbols[members[k]];
        const bool has_next = k + 1 < m;
        const SymbolRecord* b = has_next ? &line_symbols[members[k + 1]] : nullptr;
        // Beams are stacked from the stem's end upward, and y carries on through the loops below:
        // first the shared levels, then those that only one of the two symbols has.
        float y = -s - stem;
        const int n = levels(a);
        const int o = b ? levels(*b) : 0;
        // For a dotted eighth and a sixteenth, n is 1 and o is 2: one beam joins them, and the
        // last loop adds a stub of 6 to the left of the second.
        for (int l = 0; l < std::min(n, o); ++l, y += advance)
            draw_rhythm_beam(a.x, y, b->x, y, thickness);
        // y advances even when no stub is drawn, because the dots that follow must clear all of
        // this symbol's levels. Its left stubs were drawn in the previous round.
        for (int l = 0; l < n - o; ++l, y += advance)
            if (side[k] == 0)
                draw_rhythm_beam(a.x, y, a.x + 6, y, thickness);
        if (a.type == NOTE && a.dots > 0) {
            if (side[k] == 0)
                draw_rhythm_dots(a.x, y, a.dots);
            else
                draw_rhythm_dots_left(a.x, y, a.dots);
        }
        for (int l = 0; b && l < o - n; ++l, y += advance)
            if (side[k + 1] == 1)
                draw_rhythm_beam(b->x - 6, y, b->x, y, thickness);
    }
}

// The first dot stands one space away from x, clear of the stem: x = 100, a space of 4 and
// direction -1 put two dots at 96 and 92.
void dots(float x, float y, int n, float direction)
{
    if (measure_only)
        return;
    const float space = current_format.tabrhythmdotspace;
    for (int i = 1; i <= n; ++i) {
        ps_moveto(x + direction * i * space, y);
        ps_fill_circle(current_format.tabrhythmdotsize / 2);
    }
}

}   // namespace

int rhythm_beat(int numerator, int denominator)
{
    // An eighth counts 24, so 72 takes three eighths together and 48 takes two.
    return denominator == 8 && (numerator == 3 || numerator == 6) ? 72 : 48;
}

int default_tuplet_q(int p)
{
    // An invalid voice index gives numerator 0, and the two-argument overload decides on that
    // basis.
    const int numerator = is_voice_index(current_voice) ? voice_table[current_voice].meter_start.numerator : 0;
    return default_tuplet_q(p, numerator);
}

int open_rhythm_group(int start, BeamGeometry& group_out)
{
    const int count = line_count();
    if (start < 0 || start >= count)
        return 0;
    int end = -1;
    for (int k = start; k < count; ++k)
        if (line_symbols[k].beam_end) {
            end = k;
            break;
        }
    // On failure group_out is left as it was, so the caller must check the result before using it.
    if (end < 0)
        return 0;
    group_out = BeamGeometry{};
    group_out.start = start;
    group_out.end = end;
    group_out.slope = 0;
    group_out.intercept = current_format.tabstemheight;
    group_out.direction = 0;
    group_out.thickness = current_format.tabbeamthickness;
    // This writes to the shared line, for all symbols in the range, including those that are
    // neither notes nor rests.
    for (int k = start; k <= end; ++k)
        line_symbols[k].stem_x = line_symbols[k].x;
    return 1;
}

void draw_rhythm_group(const BeamGeometry& group, int beat)
{
    const int last = std::min(group.end, line_count() - 1);
    std::vector<int> members;
    for (int k = std::max(group.start, 0); k <= last; ++k)
        if (note_or_rest(line_symbols[k]))
            members.push_back(k);
    std::vector<int> sub;
    float acc = 0, factor = 1;
    int remaining = 0;
    for (std::size_t m = 0; m < members.size(); ++m) {
        const SymbolRecord& s = line_symbols[members[m]];
        if (s.tuplet_p > 0) {
            const int q = s.tuplet_q > 0 ? s.tuplet_q : default_tuplet_q(s.tuplet_p);
            // The factor scales written lengths to sounding ones: three triplet eighths count 24 *
            // 2 / 3 = 16 each and fill a beat of 48.
            factor = static_cast<float>(q) / static_cast<float>(s.tuplet_p);
            remaining = s.tuplet_r;
        }
        const float reached = static_cast<float>(s.length) * factor + acc;
        sub.push_back(members[m]);
        const bool full = reached >= static_cast<float>(beat);
        // What exceeds the beat is dropped, not carried over: 36 + 24 = 60 closes a beat of 48 and
        // the next sub-group starts at 0.
        acc = full ? 0 : std::trunc(reached);
        if (remaining > 0) {
            // The factor is reset after the tuplet's last symbol has been counted, so it takes
            // effect from the next one.
            if (--remaining == 0)
                factor = 1;
        } else {
            factor = 1;
        }
        // The last member closes its sub-group even if the beat isn't full; otherwise the rest of
        // the group would not be drawn.
        if (full || m + 1 == members.size()) {
            draw_sub_group(sub);
            sub.clear();
        }
    }
}

void draw_rhythm_stem(float x, float y)
{
    if (measure_only)
        return;
    ps_gsave();
    // The thin line width is set inside the save and restore so that it doesn't reach later
    // strokes.
    ps_setlinewidth(0.7f);
    ps_moveto(x, y);
    ps_lineto(x, y - current_format.tabstemheight);
    ps_grestore();
}

void draw_rhythm_beam(float x1, float y1, float x2, float y2, float t)
{
    if (measure_only)
        return;
    ps_moveto(x1, y1);
    ps_newpath();
    // The ends are vertical and t is measured vertically, so a slanted beam still meets its stems
    // flush.
    ps_lineto(x1, y1 - t);
    ps_lineto(x2, y2 - t);
    ps_lineto(x2, y2);
    ps_lineto(x1, y1);
    ps_fill();
}

void draw_rhythm_dots(float x, float y, int n) { dots(x, y, n, 1); }
void draw_rhythm_dots_left(float x, float y, int n) { dots(x, y, n, -1); }
