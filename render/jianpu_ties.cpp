// Tuplet brackets, ties and slurs above the digits of a jianpu line.
#include "render/jianpu_ties.h"

#include <algorithm>

#include "notation/engine_flags.h"
#include "notation/format.h"
#include "render/geometry_range.h"
#include "render/glyphs.h"
#include "render/graphics.h"
#include "render/jianpu_draw.h"
#include "render/jianpu_prepare.h"
#include "render/staff_draw.h"
#include "render/ties_slurs.h"

namespace {

int line_count() { return static_cast<int>(line_symbols.size()); }

// Both ends belong to the range. The tie and slur code draws when either end of a curve lies
// inside, so a curve that crosses the edge of the range is kept.
bool in_drawn_range(int i) { return i >= draw_first && i <= draw_last; }

// Where used_heads gives 0 the index would be -1; the clamp takes head 0 instead.
float last_head_height(int i)
{
    const SymbolRecord& s = line_symbols[i];
    return jianpu_head_height(s, std::max(used_heads(s) - 1, 0));
}

// Ties join the line's NOTEs and the digit tails that the beat split cut off
// a note (a tail is always tied to the note before it).
bool carries_ties(const SymbolRecord& s) { return s.type == NOTE || shows_digit(s); }

// Searches strictly after i, so passing -1 starts at the line's first symbol. A result of -1 means
// that nothing after i can carry a tie.
int next_note(int i)
{
    for (int k = i + 1; k < line_count(); ++k)
        if (carries_ties(line_symbols[k]))
            return k;
    return -1;
}

// A span of 100 gives 0.15 * 100 + 8 = 23. From a span of 280 on the height stays at 50, so a long
// curve does not keep growing upwards.
float bow_height(float x1, float x2) { return std::clamp(0.15f * (x2 - x1) + 8, 0.0f, 50.0f); }

// Whether a tie or a chord slur joins the pair.
bool tie_connects(int i, int j, int kind)
{
    const SymbolRecord& a = line_symbols[i];
    const int n = used_heads(a);
    // split_dotted clears slur_end and tied_from on the heads of a tail, so the head test below
    // could not tell that a tail at the line start continues a note.
    if (kind == 1 && shows_digit(a))
        return true;
    // The note's tie flags are cleared when its tail is cut off, and the pitch test below would
    // therefore miss this pair.
    if (kind == 0 && shows_digit(line_symbols[j]))
        return true;
    if (kind == 1) {
        for (int h = 0; h < n; ++h)
            if ((a.heads[h].slur_end >= 1 && a.heads[h].slur_end <= n) || a.heads[h].tied_from)
                return true;
        return false;
    }
    if (kind == 2) {
        for (int h = 0; h < n; ++h)
            if ((a.heads[h].slur_start >= 1 && a.heads[h].slur_start <= n) || a.heads[h].tie)
                return true;
        return false;
    }
    const SymbolRecord& b = line_symbols[j];
    const int m = used_heads(b);
    // One tied head of a that finds its pitch among the heads of b is enough, because a single
    // curve stands for the whole chord.
    for (int h = 0; h < n; ++h) {
        if (!a.heads[h].tie)
            continue;
        for (int e = 0; e < m; ++e)
            if (b.heads[e].pitch == a.heads[h].pitch)
                return true;
    }
    // Chord slurs match by number and not by pitch: a slur_start of 2 on some head of a needs a
    // slur_end of 2 on some head of b.
    for (int k = 1; k <= n; ++k) {
        bool starts = false;
        bool ends = false;
        for (int h = 0; h < n; ++h)
            starts = starts || a.heads[h].slur_start == k;
        for (int e = 0; e < m; ++e)
            ends = ends || b.heads[e].slur_end == k;
        if (starts && ends)
            return true;
    }
    return false;
}

}   // namespace

void draw_jianpu_tuplets()
{
    const int n = line_count();
    for (int i = 0; i < n; ++i) {
        const SymbolRecord& s = line_symbols[i];
        if (!is_note_or_rest(s) || s.tuplet_p <= 0)
            continue;
        int j = i;
        int counted = 0;
        // The count covers notes and rests and passes over bars: with tuplet_r 3 and note, note,
        // bar, note, j ends at i + 3. If the line ends early, j stays at the last note or rest
        // found.
        for (int k = i; k < n; ++k) {
            if (!is_note_or_rest(line_symbols[k]))
                continue;
            j = k;
            if (++counted >= s.tuplet_r)
                break;
        }
        draw_jianpu_tuplet(s.tuplet_p, i, j);
    }
}

void draw_jianpu_tuplet(int p, int i, int j)
{
    const int n = line_count();
    if (i < 0 || j < i || j >= n)
        return;
    const float y = std::max(last_head_height(i), last_head_height(j)) + 5;
    // Raised with max, so a higher base set earlier survives, and done while measuring too, so
    // that the room for the bracket is known before anything is drawn.
    for (int k = i; k <= j; ++k) {
        SymbolRecord& s = line_symbols[k];
        if (is_note_or_rest(s))
            s.gchord_base = std::max(s.gchord_base, y + 4);
    }
    const float xi = line_symbols[i].x;
    const float xj = line_symbols[j].x;
    const float xm = (xi + xj) / 2;
    if (!measure_only) {
        // Two half curves leave a gap of 12 around the middle for the number. With ends at 100 and
        // 160 the middle is 130, and the halves run from 100 to 124 and from 160 back to 136.
        make_slur_curve(xi, y - 5, xm - 6, y, 1, 5, 0);
        make_slur_curve(xj, y - 5, xm + 6, y, 1, 5, 0);
    }
    const float S = current_format.jianpufont.size;
    ps_setfont_spec(current_format.jianpufont);
    ps_setfont(S / 2, current_format.jianpufont.face);
    if (!measure_only)
        draw_number(xm, y - 4, p);
}

void draw_jianpu_ties()
{
    int i = next_note(-1);
    if (i < 0)
        return;
    // For notes A, B, C the calls are (A, A, 1), (A, B, 0), (B, C, 0), (C, C, 2): the way in, the
    // pairs, the way out. A line with one note gets just the first and the last.
    draw_jianpu_tie_pair(i, i, 1);
    while (true) {
        const int j = next_note(i);
        if (j < 0) {
            draw_jianpu_tie_pair(i, i, 2);
            return;
        }
        draw_jianpu_tie_pair(i, j, 0);
        i = j;
    }
}

void draw_jianpu_tie_pair(int i, int j, int kind)
{
    const int n = line_count();
    if (i < 0 || i >= n || j < 0 || j >= n)
        return;
    if (!in_drawn_range(i) && !in_drawn_range(j))
        return;
    if (!tie_connects(i, j, kind))
        return;
    const SymbolRecord& a = line_symbols[i];
    float x1 = a.x;
    float x2 = line_symbols[j].x;
    if (kind == 2) {
        // Without a usable closing bar after the note, the open tie gets a fixed length of 30.
        const int b = next_closing_bar(i);
        x2 = b == i || b < 0 || b >= n ? a.x + 30 : line_symbols[b].x + 10;
    } else if (kind == 1) {
        // A negative result of previous_opening_bar becomes symbol 0, so the tie then comes from
        // the line start.
        const int o = std::clamp(previous_opening_bar(i), 0, n - 1);
        x1 = line_symbols[o].x - 10;
        x2 = a.x;
    }
    // The taller chord of a pair sets the height: at font size 16, one head against two gives 1.25
    // * 16 * 2 = 40 before the chord scale.
    const int heads = kind == 0 ? std::max(used_heads(a), used_heads(line_symbols[j])) : used_heads(a);
    const float y = 1.25f * current_format.jianpufont.size * static_cast<float>(std::max(heads, 1)) *
        jianpu_chord_scale(used_heads(a));
    if (!measure_only)
        make_slur_curve(x1, y, x2, y, 1, bow_height(x1, x2), 0);
}

void draw_jianpu_slurs()
{
    const int n = line_count();
    // Each pass pairs a start with an end that has no other start between them, so inner slurs go
    // first. With starts at 0 and 2 and ends at 4 and 6, pass 0 joins 2 to 4 and pass 1 joins 0 to
    // 6. A match uses up one start and one end, so the passes run out.
    for (int level = 0;; ++level) {
        bool matched = false;
        for (int j = 0; j < n; ++j) {
            if (line_symbols[j].slur_starts <= 0)
                continue;
            for (int l = j + 1; l < n; ++l) {
                const SymbolRecord& s = line_symbols[l];
                // The end is tested before the start, so a symbol that closes one slur and opens
                // another closes the earlier one first.
                if (s.slur_ends > 0) {
                    const int c = next_closing_bar(j);
                    if (c < l) {
                        draw_jianpu_slur_range(j, c, level, +1);
                        draw_jianpu_slur_range(previous_opening_bar(l), l, level, -1);
                    } else {
                        draw_jianpu_slur_range(j, l, level, 0);
                    }
                    --line_symbols[j].slur_starts;
                    --line_symbols[l].slur_ends;
                    matched = true;
                    break;
                }
                if (s.slur_starts > 0)
                    break;   // a nested slur, paired in a later pass
            }
        }
        if (!matched)
            break;
    }
    // What is left has its partner on another line, so it is drawn as an open piece at level 0.
    for (int k = 0; k < n; ++k) {
        SymbolRecord& s = line_symbols[k];
        if (s.slur_ends > 0)
            draw_jianpu_slur_range(std::max(previous_opening_bar(k), 0), k, 0, -1);
        if (s.slur_starts > 0)
            draw_jianpu_slur_range(k, next_closing_bar(k), 0, +1);
    }
}

void draw_jianpu_slur_range(int a, int b, int level, int end_kind)
{
    const int n = line_count();
    a = std::clamp(a, 0, std::max(n - 1, 0));
    if (n == 0 || b < 0 || b >= n)
        return;
    if (!in_drawn_range(a) && !in_drawn_range(b))
        return;
    int notes = 0;
    for (int k = std::min(a, b); k <= std::max(a, b); ++k)
        if (is_note_or_rest(line_symbols[k]))
            ++notes;
    const float y = std::max(jianpu_symbol_top(line_symbols[a]), jianpu_symbol_top(line_symbols[b])) + 5;
    float x1 = line_symbols[a].x;
    float x2 = line_symbols[b].x;
    const float distance = x2 - x1;
    // Up to three notes use the steeper slope, longer slurs a flatter one with a higher base: a
    // distance of 100 gives 23 or 24, a distance of 200 gives 38 or 36.
    const float h = std::clamp(notes <= 3 ? 0.15f * distance + 8 : 0.12f * distance + 12, 0.0f, 50.0f);
    if (end_kind > 0)
        x2 += 5;
    else if (end_kind < 0)
        x1 -= 5;
    if (!measure_only)
        make_slur_curve(x1, y, x2, y, 1, h, 3.0f * static_cast<float>(level));
}
