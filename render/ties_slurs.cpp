// Tuplet brackets, ties, slurs, hairpins and ending brackets of a staff line
// (see ties_slurs.h).
#include "render/ties_slurs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "notation/engine_flags.h"
#include "notation/format.h"
#include "notation/score.h"
#include "platform/device_context.h"
#include "platform/gbk.h"
#include "render/beams.h"
#include "render/glyphs.h"
#include "render/graphics.h"
#include "render/staff_draw.h"
#include "render/staff_texts.h"

// Filled by record_ending and emptied by draw_endings; endings past the capacity are dropped.
EndingEntry ending_table[ending_capacity];
int ending_count = 0;
// Bars counted in the latest first ending. It limits the next second ending, which sets it back to
// 0.
int first_ending_bars = 0;

namespace {

int line_count() { return static_cast<int>(line_symbols.size()); }
bool valid(int i) { return i >= 0 && i < line_count(); }
bool note_or_rest(const SymbolRecord& s) { return s.type == NOTE || s.type == REST; }
bool is_note(int i) { return valid(i) && line_symbols[i].type == NOTE; }

float head_y(const SymbolRecord& s, int head) { return 3.0f * s.heads[head].pitch + s.clef_offset - 54; }

// Bounds head_count by the size of the heads array, so loops over heads stay inside it.
int heads_of(const SymbolRecord& s) { return std::min<int>(s.head_count, static_cast<int>(s.heads.size())); }

}   // namespace

// A curve whose ends lie on either side of the drawn range crosses it.
bool curve_piece_hidden(int i, int j)
{
    const int first = std::min(i, j), last = std::max(i, j);
    return !measure_only && (last < draw_first || first > draw_last);
}

float extreme_in_direction(int d, float a, float b) { return d > 0 ? std::max(a, b) : std::min(a, b); }

// Returns 1 for a curve above and -1 for one below. The ends may come in either order and are cut
// to the line. A single down stem is enough to put the curve above; with up stems only it goes
// below.
int slur_direction(int i, int j)
{
    const int first = std::max(std::min(i, j), 0);
    const int last = std::min(std::max(i, j), line_count() - 1);
    bool down = false, any_stem = false, bar = false;
    int notes = 0;
    float lowest = 0;
    for (int k = first; k <= last; ++k) {
        const SymbolRecord& s = line_symbols[k];
        if (s.type == BAR)
            bar = true;
        if (s.type != NOTE)
            continue;
        lowest = notes == 0 ? s.ymin : std::min(lowest, static_cast<float>(s.ymin));
        ++notes;
        if (s.stem < 0)
            down = true;
        if (s.stem != 0)
            any_stem = true;
    }
    // This test comes before the stems: a long curve across a bar goes above even when its stems
    // all point up.
    if (bar && notes > 4)
        return 1;
    if (down)
        return 1;
    if (any_stem)
        return -1;
    // Reached only when no note has a stem. A range without notes leaves lowest at 0 and so gives
    // -1.
    return lowest > 11 ? 1 : -1;
}

namespace {

bool is_closing_bar(const SymbolRecord& s)
{
    // value_a 3 is absent here but accepted by previous_opening_bar: such a bar can begin a curve
    // piece without ending one.
    return s.type == BAR && ((s.value_a >= 4 && s.value_a <= 7) || s.value_b == 2);
}

}   // namespace

// The search starts after i and falls back to the last symbol of the line. For i at that last
// symbol the result is i itself, which draw_tie_pairs tests for.
int next_closing_bar(int i)
{
    const int count = line_count();
    for (int k = std::max(i + 1, 0); k < count; ++k)
        if (is_closing_bar(line_symbols[k]))
            return k;
    return std::max(count - 1, 0);
}

// Unlike next_closing_bar, this search includes i. Without a matching bar it gives the symbol
// before the first note or rest: a first note at index 3 gives 2.
int previous_opening_bar(int i)
{
    const int count = line_count();
    for (int k = std::min(i, count - 1); k >= 0; --k) {
        const SymbolRecord& s = line_symbols[k];
        if (s.type == BAR && ((s.value_a >= 3 && s.value_a <= 7) || s.value_b == 2))
            return k;
    }
    for (int k = 0; k < count; ++k)
        if (note_or_rest(line_symbols[k]))
            return std::max(k - 1, 0);   // a line that opens with a note has nothing before it
    return 0;
}

void make_slur_curve(float x1, float y1, float x2, float y2, int d, float h, float s)
{
    if (measure_only)
        return;
    const float dx = x2 - x1;
    const float u = std::fabs(dx);
    const float xm = (x1 + x2) / 2, ym = (y1 + y2) / 2;
    float k = 0.3f;
    if (!(u <= 40 || std::fabs(y2 - y1) / u >= 0.7f))
        k = std::min(0.3f + 0.002f * (u - 40), 0.7f);
    const float c1x = x1 + (xm + k * (x1 - xm) - x1) * 0.45f;
    const float c2x = x2 + (xm + k * (x2 - xm) - x2) * 0.45f;
    const float c1y = y1 + (h + ym + k * (y1 - ym) - y1) * 0.45f;
    const float c2y = y2 + (h + ym + k * (y2 - ym) - y2) * 0.45f;
    const float w = std::min(0.03f * dx, 10.0f);
    const float t = dx > 100 ? 0.6f + 0.01f * dx : 0.6f;
    const float e = d * std::min(t, 0.8f);
    draw_slur(x1, y1 + s, c1x, c1y + s, c2x, c2y + s, x2, y2 + s, x2, y2 + s + e, c2x - w, c2y + s + d, c1x + w,
              c1y + s + d, x1, y1 + s + e);
}

// ---- Tuplets ------------------------------------------------------------------

int tuplet_last_symbol(int i, int r)
{
    const int count = line_count();
    r = std::max(r, 1);
    int j = i, seen = 0;
    for (int k = i; k < count && seen < r; ++k)
        if (note_or_rest(line_symbols[k])) {
            j = k;
            ++seen;
        }
    return j;
}

void draw_tuplets()
{
    const int count = line_count();
    for (int i = 0; i < count; ++i) {
        SymbolRecord& s = line_symbols[i];
        if (!note_or_rest(s) || s.tuplet_p <= 0)
            continue;
        const int j = tuplet_last_symbol(i, s.tuplet_r);
        const int p = s.tuplet_p;
        // Cleared whether measuring or drawing, so a second walk over the same symbols finds no
        // tuplet; p keeps the value for the bracket.
        s.tuplet_p = 0;
        draw_tuplet_bracket(p, i, j);
    }
}

namespace {

// Whether a bracket from xa to xb (user units) lies wholly beside the clip of
// a painted device, where it sets no pixel: the continuous line has thousands
// of them for a window that shows a few.
bool bracket_beside_clip(float xa, float xb)
{
    if (!graphics.dc || !graphics.dc->painted())
        return false;
    constexpr float margin = 30;   // user units: room for the number, the ticks and the pen
    int left = 0, right = 0, y = 0;
    ps_user_to_device(xa - margin, 0, left, y);
    ps_user_to_device(xb + margin, 0, right, y);
    if (left > right)
        std::swap(left, right);
    const lorv::Rect clip = graphics.dc->clip_box();
    return clip.right > clip.left && (right < clip.left || left > clip.right);
}

}   // namespace

void draw_tuplet_bracket(int p, int i, int j)
{
    if (!valid(i) || !valid(j) || j < i)
        return;
    const SymbolRecord& a = line_symbols[i];
    const SymbolRecord& b = line_symbols[j];
    float xa = a.x - 4, ya;
    if (a.stem == 1) {
        ya = a.stem_end + 4;
        xa += 3;
    } else {
        ya = a.ymax + 10.0f;
    }
    float xb = b.x + 4, yb;
    if (b.stem == 1) {
        yb = b.stem_end + 4;
        xb += 3;
    } else {
        yb = b.ymax + 10.0f;
    }
    ya = std::max(ya, 30.0f);
    yb = std::max(yb, 30.0f);

    const float span = xb - xa;
    const float v = span != 0 ? (b.ymax - a.ymax) / span : 0;
    float mean = (ya + yb) / 2;
    float slope = span != 0 ? (yb - ya) / span : 0;
    slope = std::clamp(slope, std::min(0.0f, v), std::max(0.0f, v));
    if (slope * slope < 0.04f)
        slope = 0;
    const float xm = (xa + xb) / 2;
    float lift = 0;
    for (int k = i; k <= j; ++k) {
        const SymbolRecord& s = line_symbols[k];
        if (!note_or_rest(s))
            continue;
        const float top = s.stem == 1 ? s.stem_end + 5 : s.ymax + 10.0f;
        lift = std::max(lift, top - ((s.x - xm) * slope + mean));
    }
    mean += lift;
    for (int k = i; k <= j; ++k) {
        SymbolRecord& s = line_symbols[k];
        if (note_or_rest(s))
            s.gchord_base = std::max(s.gchord_base, mean + slope * (s.x - xm) + 4);
    }
    if (measure_only || bracket_beside_clip(xa, xb))
        return;
    const float y1 = (xa - xm) * slope + mean, y2 = (xb - xm) * slope + mean;
    draw_line_with_tick(xa, y1, xm - 6, mean - 6 * slope);
    draw_line_with_tick(xb, y2, xm + 6, mean + 6 * slope);
    show_tuplet_number(xm, (y1 + y2) / 2 - 4, p);
}

// ---- Ties ---------------------------------------------------------------------

void for_each_tie_step(void (*at)(int i, int j, int type))
{
    std::vector<int> notes;
    for (int i = 0; i < line_count(); ++i)
        if (line_symbols[i].type == NOTE)
            notes.push_back(i);
    if (notes.empty())
        return;
    at(notes.front(), notes.front(), 1);
    for (std::size_t k = 0; k + 1 < notes.size(); ++k)
        at(notes[k], notes[k + 1], 0);
    at(notes.back(), notes.back(), 2);
}

std::vector<TiePair> tie_pairs_at(int i, int j, int type)
{
    std::vector<TiePair> pairs;
    if (!is_note(i) || !is_note(j))
        return pairs;
    const SymbolRecord& a = line_symbols[i];
    const SymbolRecord& b = line_symbols[j];
    const int na = heads_of(a), nb = heads_of(b);
    if (type == 0) {
        for (int c = 0; c < na; ++c) {
            if (a.heads[c].tie <= 0)
                continue;
            // A tie goes to the first head of equal pitch in the next note. If there is none, the
            // tie yields no pair.
            for (int e = 0; e < nb; ++e)
                if (b.heads[e].pitch == a.heads[c].pitch) {
                    pairs.push_back({c, e, a.heads[c].tie});
                    break;
                }
        }
        // Head slurs join equal numbers, not equal pitches. Numbers above the head count of the
        // first note are never reached, and if several heads end the same number the last one is
        // taken.
        for (int level = 1; level <= na; ++level)
            for (int c = 0; c < na; ++c) {
                if (a.heads[c].slur_start != level)
                    continue;
                int match = -1;
                for (int e = 0; e < nb; ++e)
                    if (b.heads[e].slur_end == level)
                        match = e;
                if (match >= 0)
                    pairs.push_back({c, match, 0});
            }
    } else {
        const bool out = type == 2;
        for (int c = 0; c < na; ++c) {
            const NoteHead& h = a.heads[c];
            const int number = out ? h.slur_start : h.slur_end;
            // At a line edge the other note is not on this line, so the head is paired with itself
            // and draw_tie_pairs finds the far end from a bar.
            if (number >= 1 && number <= na)
                pairs.push_back({c, c, 0});
            if (out ? h.tie > 0 : h.tied_from != 0)
                pairs.push_back({c, c, out ? h.tie : 0});
        }
    }
    return pairs;
}

void draw_ties()
{
    // A tie changes nothing but the picture: the measuring pass has none to find.
    if (measure_only)
        return;
    const int count = line_count();
    int front = -1, back = -1;
    for (int i = 0; i < count && front < 0; ++i)
        if (line_symbols[i].type == NOTE)
            front = i;
    for (int i = count - 1; i >= 0 && back < 0; --i)
        if (line_symbols[i].type == NOTE)
            back = i;
    if (front < 0)
        return;
    // The steps of for_each_tie_step in its order, but only those between the
    // notes next to the drawn range: the others are hidden pieces, and a long
    // line has thousands of them for a window that shows a few.
    int start = std::min(draw_first, count) - 1;
    while (start >= 0 && line_symbols[start].type != NOTE)
        --start;
    draw_ties_at(front, front, 1);
    int previous = -1;
    for (int i = std::max(start, front); i < count; ++i) {
        if (line_symbols[i].type != NOTE)
            continue;
        if (previous >= 0)
            draw_ties_at(previous, i, 0);
        if (i > draw_last)
            break;
        previous = i;
    }
    draw_ties_at(back, back, 2);
}

void draw_ties_at(int i, int j, int type)
{
    if (!is_note(i) || !is_note(j) || curve_piece_hidden(i, j))
        return;
    const std::vector<TiePair> pairs = tie_pairs_at(i, j, type);
    if (!pairs.empty())
        draw_tie_pairs(i, j, type, pairs.data(), static_cast<int>(pairs.size()));
}

// Draws the given pairs and skips those whose head index is out of range, so a caller may pass a
// list of its own.
void draw_tie_pairs(int i, int j, int type, const TiePair* pairs, int count)
{
    if (!is_note(i) || !is_note(j))
        return;
    const SymbolRecord& a = line_symbols[i];
    const SymbolRecord& b = line_symbols[j];
    const int na = heads_of(a), nb = heads_of(b);
    if (na == 0)
        return;
    int lo = a.heads[0].pitch, hi = lo;
    for (int c = 1; c < na; ++c) {
        lo = std::min(lo, a.heads[c].pitch);
        hi = std::max(hi, a.heads[c].pitch);
    }
    for (int k = 0; k < count; ++k) {
        const int c = pairs[k].from_head, e = pairs[k].to_head;
        if (c < 0 || c >= na || e < 0 || e >= nb)
            continue;
        const int pc = a.heads[c].pitch;
        // The highest head curves up and the lowest down; only inner heads ask slur_direction. A
        // lone head is both highest and lowest, and as hi is tested first it curves up.
        const int f = pc == hi ? 1 : pc == lo ? -1 : slur_direction(i, j);
        float xa = a.x, xb = b.x;
        if (type == 2) {
            const int bar = next_closing_bar(i);
            // With no symbol after the note, the open end simply runs 30 units on.
            xb = bar == i ? a.x + 30 : line_symbols[bar].x;
        } else if (type == 1) {
            // Mirrors the line-end rule when nothing stands before the note.
            const int bar = previous_opening_bar(i);
            xa = bar == i ? a.x - 30 : line_symbols[bar].x;
            xb = a.x;
        }
        // Both grow with the width up to 3: a gap of 50 gives an inset m of 2 and a lift q of 1.
        const float m = std::min(0.04f * (xb - xa), 3.0f);
        const float q = std::min(0.02f * (xb - xa), 3.0f);
        float v = xa + m + 3;
        if (f == 1 && a.stem == 1)
            v += 1.5f;
        float w = xb - 3 - m;
        if (f == -1 && b.stem == -1)
            w -= 1.5f;
        const float ye = head_y(b, e);
        const float yc = head_y(a, c);
        const float lift = f * (q + 4);
        float end_y = ye + lift, start_y = yc + lift;
        // For an upward curve from a dotted note at a y that is a multiple of 6, both ends are set
        // level, 1.5 higher than usual, and the curve is 2 wider on each side.
        if (f == 1 && static_cast<int>(ye) % 6 == 0 && a.dots > 0) {
            end_y = start_y = ye + f * (q + 5.5f);
            v -= 2;
            w += 2;
        }
        make_slur_curve(v, start_y, w, end_y, f, f * (0.04f * (w - v) + 5), 0);
    }
}

// ---- Slurs --------------------------------------------------------------------

void pair_slurs(void (*range)(int i, int j, int level))
{
    const int count = line_count();
    // next_closing_bar of every symbol, found in one backward walk: a line of
    // many slurs and few closing bars would walk to its end for each slur.
    // Drawing a slur changes no bar, so the table holds for the whole pairing.
    static std::vector<int> closing;
    // The symbols that open or close a slur, in line order: the pairing passes
    // walk them alone, as a walk of the whole line reads a record per symbol.
    // Marks only ever go down, so no other symbol gains one meanwhile.
    static std::vector<int> marked;
    closing.resize(static_cast<std::size_t>(count));
    marked.clear();
    for (int k = count - 1, next = std::max(count - 1, 0); k >= 0; --k) {
        const SymbolRecord& s = line_symbols[k];
        closing[static_cast<std::size_t>(k)] = next;
        if (is_closing_bar(s))
            next = k;
        if (s.slur_starts > 0 || s.slur_ends > 0)
            marked.push_back(k);
    }
    std::reverse(marked.begin(), marked.end());
    const auto closing_bar_after = [](int i) { return closing[static_cast<std::size_t>(i)]; };
    const std::size_t marks = marked.size();
    for (int level = 0;; ++level) {
        bool matched = false;
        for (std::size_t m = 0; m < marks; ++m) {
            const int j = marked[m];
            if (line_symbols[j].slur_starts <= 0)
                continue;
            int a = -1;
            for (std::size_t n = m + 1; n < marks; ++n) {
                const SymbolRecord& s = line_symbols[marked[n]];
                if (s.slur_ends > 0) {
                    a = marked[n];
                    break;
                }
                if (s.slur_starts > 0)   // a nested slur opens first: a later pass
                    break;
            }
            if (a < 0)
                continue;
            const int b = closing_bar_after(j);
            if (b < a) {
                range(j, b, level);
                range(previous_opening_bar(a), a, level);
            } else {
                range(j, a, level);
            }
            --line_symbols[j].slur_starts;
            --line_symbols[a].slur_ends;
            matched = true;
        }
        if (!matched)
            break;
    }
    for (const int k : marked) {
        if (line_symbols[k].slur_ends > 0)
            range(previous_opening_bar(k), k, 0);
        if (line_symbols[k].slur_starts > 0)
            range(k, closing_bar_after(k), 0);
    }
}

// Returns -1 for a piece that is not to be drawn. 0 is a valid count, for a piece without notes or
// rests, so callers test n >= 0.
int slur_piece_notes(int i, int j)
{
    if (i == j || !valid(i) || !valid(j) || j < i || curve_piece_hidden(i, j))
        return -1;
    int n = 0;
    for (int k = i; k <= j; ++k)
        if (note_or_rest(line_symbols[k]))
            ++n;
    return n;
}

void draw_slurs()
{
    // The measuring pass pairs the slurs for the marks they use up; the curves
    // themselves change nothing but the picture.
    pair_slurs(measure_only ? [](int, int, int) {} : draw_slur_range);
}

void draw_slur_range(int i, int j, int level)
{
    const int n = slur_piece_notes(i, j);
    if (n >= 0)
        draw_slur_between(i, j, n, level);
}

// Sets both ends outside their notes, evens out steep slopes, then bends the curve over the notes
// between. An end that is not a note, such as a bar, takes its height from the other end.
void draw_slur_between(int i, int j, int n, int level)
{
    if (!valid(i) || !valid(j))
        return;
    const int d = slur_direction(i, j);
    auto head = [d](const SymbolRecord& s) { return static_cast<float>(d == 1 ? s.ymax : s.ymin); };
    auto clear = [d, &head](const SymbolRecord& s) {
        // Takes the outer of two limits, 6 beyond the head or 2 beyond the stem end, so the curve
        // passes both.
        return extreme_in_direction(d, head(s) + 6 * d, s.stem_end + 2 * d);
    };
    const SymbolRecord& a = line_symbols[i];
    const SymbolRecord& b = line_symbols[j];
    const bool a_note = a.type == NOTE, b_note = b.type == NOTE;

    float xs = 0, ys = 0, xe = 0, ye = 0;
    if (a_note) {
        xs = a.x;
        // A slur leaving the last note of a beam starts at the head instead of clearing the stem;
        // above an up stem it moves 4 right to pass beside it. The end on the first note of a beam
        // mirrors this.
        if (a.beam_end) {
            ys = head(a) + 6 * d;
            if (a.stem == 1 && d == 1)
                xs += 4;
        } else {
            ys = clear(a);
        }
        if (d == 1)
            ys = std::max(ys, a.decorations.extent + 2.5f);
    }
    if (b_note) {
        xe = b.x;
        if (b.beam_start) {
            ye = head(b) + 6 * d;
            if (b.stem == -1 && d == -1)
                xe -= 3;
        } else {
            ye = clear(b);
        }
        if (d == 1)
            ye = std::max(ye, b.decorations.extent + 2.5f);
    }
    // Pieces of more than one note keep a bar end at 28 or higher above, or at -4 or lower below.
    auto bound = [d, n](float& y) {
        if (n > 1)
            y = d == 1 ? std::max(y, 28.0f) : std::min(y, -4.0f);
    };
    // This needs ye from the block above, and the next block needs ys, so the order matters. If
    // neither end is a note, the heights build up from 0.
    if (!a_note) {
        ys = ye + 1.2f * d;
        xs = a.x + a.right_width;
        bound(ys);
    }
    if (!b_note) {
        xe = b.x;
        ye = ys + 1.2f * d;
        bound(ye);
    }

    // On a span of 100 both ends move 2 outwards and, as 4 is capped, 3 inwards along x.
    const float lift = d * std::min(0.02f * (xe - xs), 3.0f);
    ye += lift;
    ys += lift;
    const float shorten = std::min(0.04f * (xe - xs), 3.0f);
    xe -= shorten;
    xs += shorten;

    const float dx = xe - xs;
    // With d at 1, a dx of 20 and ends at 0 and 50, ys rises to 30.
    if (dx > 0 && std::fabs(ye - ys) > dx) {
        // The inner end moves out until the slope is 1.
        if (d == 1) {
            if (ys < ye)
                ys = ye - dx;
            else
                ye = ys - dx;
        } else {
            if (ys > ye)
                ys = ye + dx;
            else
                ye = ys + dx;
        }
    }

    // The end lying further out is drawn back towards the other. A difference of 8 or more moves
    // it 4 sideways and 2.4 in height.
    const float t = std::clamp(ye - ys, -8.0f, 8.0f);
    const float g = std::fabs(t) / 2, z = 0.3f * std::fabs(t);
    if (t > 0) {
        if (d == 1) {
            xe -= g;
            ye -= z;
        } else {
            ys += z;
            xs += g;
        }
    } else {
        if (d == 1) {
            ys -= z;
            xs += g;
        } else {
            xe -= g;
            ye += z;
        }
    }

    float clearance = 0;
    for (int k = i + 1; k < j; ++k) {
        const SymbolRecord& s = line_symbols[k];
        if (s.type != NOTE)
            continue;
        const float line = xe != xs ? ys + (ye - ys) * (s.x - xs) / (xe - xs) : ys;
        // Keeps the furthest overshoot of an inner note beyond the straight line between the ends,
        // signed like d. It stays 0 when no note sticks out.
        clearance = extreme_in_direction(d, clearance, clear(s) - line);
    }
    const float span = xe - xs;
    // A span of 100 gives a bend of 11 for fewer than four notes and 24 otherwise.
    const float base = n < 4 ? d * (0.03f * span + 8) : d * (0.12f * span + 12);
    float h = extreme_in_direction(d, base, 1.8f * clearance);
    h = std::clamp(h, -50.0f, 50.0f);
    ys += 0.4f * clearance;
    ye += 0.4f * clearance;
    // Coming after the clamp, this can take h beyond 50 when the ends differ much in height.
    if (d == 1)
        h = std::max(h, 0.8f * std::fabs(ye - ys));
    else
        h = std::min(h, -0.8f * std::fabs(ye - ys));
    // Each nesting level shifts the curve 3 units further out, so an outer slur stays apart from
    // the one inside it.
    make_slur_curve(xs, ys, xe, ye, d, h, 3.0f * d * level);
}

// ---- Hairpins -----------------------------------------------------------------

void draw_hairpins(float yshift, float spread)
{
    const int count = line_count();
    // The symbols that open or close a hairpin, gathered in one walk: the
    // passes below read them alone, not a record per symbol of the line.
    static std::vector<int> marked;
    marked.clear();
    for (int i = 0; i < count; ++i)
        if (line_symbols[i].hairpin_start != 0 || line_symbols[i].hairpin_end != 0)
            marked.push_back(i);
    const std::size_t marks = marked.size();
    for (std::size_t m = 0; m < marks; ++m) {
        const int i = marked[m];
        const int c = line_symbols[i].hairpin_start;
        if (c == 0)
            continue;
        for (std::size_t n = m + 1; n < marks; ++n) {
            const int j = marked[n];
            if (line_symbols[j].hairpin_end == c) {
                draw_hairpin(i, j, yshift, spread, c, true);
                line_symbols[i].hairpin_start = 0;
                line_symbols[j].hairpin_end = 0;
                break;
            }
        }
    }
    for (const int k : marked) {
        const int e = line_symbols[k].hairpin_end;
        if (e != 0)
            draw_hairpin(previous_opening_bar(k), k, yshift, spread, e, e != 1);
        const int c = line_symbols[k].hairpin_start;
        if (c != 0)
            draw_hairpin(k, next_closing_bar(k), yshift, spread, c, c != 2);
    }
}

namespace {

// How far a staff hairpin over x1..x2 moves from yshift so that its wedge
// keeps clear of the heads and stems of the notes it spans: up over them and
// over their decorations and chord names when it stands above the staff's
// middle, down under them otherwise. Each chord name it would cross puts it
// over that name.
float hairpin_shift(float x1, float x2, float yshift, float spread)
{
    if (!is_voice_index(current_voice) || voice_table[current_voice].style != STYLE_STAFF)
        return 0;
    constexpr float gap = 1.5f, staff_middle = 12;
    // A head reaches about 4.5 either side of its x and 3 over and under its y.
    constexpr float head_half_width = 4.5f, head_half_height = 3;
    const bool above = yshift >= staff_middle;
    float edge = above ? yshift - spread : yshift + spread;
    for (const SymbolRecord& s : line_symbols) {
        if (s.type != NOTE || s.x + head_half_width < x1 || s.x - head_half_width > x2)
            continue;
        if (above) {
            float top = std::max(static_cast<float>(s.ymax) + head_half_height, s.decorations.extent);
            if (s.stem == 1)
                top = std::max(top, s.stem_end);
            edge = std::max(edge, top + gap);
        } else {
            float bottom = static_cast<float>(s.ymin) - head_half_height;
            if (s.stem == -1)
                bottom = std::min(bottom, s.stem_end);
            edge = std::min(edge, bottom - gap);
        }
    }
    if (!above)
        return edge - (yshift + spread);
    if (voice_table[current_voice].show_gchords) {
        // Going over one name can bring the wedge into a higher one.
        for (bool moved = true; moved;) {
            moved = false;
            for (const SymbolRecord& s : line_symbols) {
                float left, right, bottom, top;
                if (!gchord_text_box(s, left, right, bottom, top) || right < x1 || left > x2)
                    continue;
                if (edge < top + gap && edge + 2 * spread > bottom - gap) {
                    edge = top + gap;
                    moved = true;
                }
            }
        }
    }
    return edge - (yshift - spread);
}

}   // namespace

void draw_hairpin(int i, int j, float yshift, float spread, int kind, bool full)
{
    if (measure_only || !valid(i) || !valid(j) || (kind != 1 && kind != 2))
        return;
    const float point = kind == 1 ? line_symbols[i].x : line_symbols[j].x;
    const float opening = kind == 1 ? line_symbols[j].x : line_symbols[i].x;
    yshift += hairpin_shift(std::min(point, opening), std::max(point, opening), yshift, spread);
    const float start = full ? 0 : spread / 2;
    ps_moveto(point, yshift + start);
    ps_lineto(opening, yshift + spread);
    ps_moveto(point, yshift - start);
    ps_lineto(opening, yshift - spread);
}

// ---- Endings ------------------------------------------------------------------

void record_ending(int i)
{
    if (!valid(i) || line_symbols[i].type != BAR)
        return;
    SymbolRecord& start = line_symbols[i];
    const int number = start.value_b;
    // A second ending spans as many bars as the first; no first ending, no limit.
    const int limit = number == 2 ? first_ending_bars : 0;
    int counted = 0, first_counted = -1, end_bar = -1;
    const int count = line_count();
    for (int k = i + 1; k < count; ++k) {
        const SymbolRecord& s = line_symbols[k];
        if (s.type != BAR)
            continue;
        if (s.value_a != 8) {
            ++counted;
            if (first_counted < 0)
                first_counted = k;
        }
        // A bar with value_a 8 is not counted but still stops the ending if its value_b is set.
        // After a first ending that counted 2 bars, the second stops at its own second counted bar
        // at the latest.
        if ((s.value_a >= 3 && s.value_a <= 7) || s.value_b != 0 || (limit > 0 && counted == limit)) {
            end_bar = k;
            break;
        }
    }
    if (end_bar < 0)
        end_bar = first_counted;

    // Done outside the capacity test, so the length carries over even when the table is full.
    if (number == 1)
        first_ending_bars = counted;
    else if (number == 2)
        first_ending_bars = 0;

    if (ending_count < ending_capacity) {
        EndingEntry& entry = ending_table[ending_count++];
        entry = EndingEntry{};
        entry.x1 = start.x;
        // -1 marks an ending with no bar to stop at. A first ending stops 3 units short of its
        // bar, which leaves a gap before a bracket starting there.
        entry.x2 = end_bar >= 0 ? line_symbols[end_bar].x - (number == 1 ? 3 : 0) : -1;
        entry.number = number;
        // The label has to be copied before the symbol's text is cleared below.
        lorv::gbk_copy(entry.text, sizeof entry.text, start.text);
        entry.kind = end_bar >= 0 && line_symbols[end_bar].value_a == 1 ? 2 : 1;
    }
    // The text is the ending's label, never a bar label.
    start.text[0] = '\0';
}

namespace {

// How far an ending's bracket moves up so that the guitar-chord texts under
// it keep clear of its line and its label: the label's base goes over the
// tops of their text cells (each line a font size high over its base).
float ending_lift(float x1, float x2)
{
    if (!is_voice_index(current_voice) || !voice_table[current_voice].show_gchords)
        return 0;
    const float size = current_format.gchordfont.size;
    // A chord text starts at most 8 before its note (its indent).
    constexpr float indent = 8, label_base = 35, gap = 1;
    float top = 0;
    for (const SymbolRecord& s : line_symbols) {
        if (!note_or_rest(s) || s.text[0] == '\0' || s.x < x1 - indent || s.x > x2)
            continue;
        const float lines = static_cast<float>(split_gchord_lines(s.text).size());
        top = std::max(top, s.gchord_base + lines * size);
    }
    return std::max(0.0f, top + gap - label_base);
}

}   // namespace

void draw_endings()
{
    if (!measure_only) {
        const int count = std::min(ending_count, ending_capacity);
        for (int k = 0; k < count; ++k) {
            const EndingEntry& e = ending_table[k];
            char number[16];
            std::snprintf(number, sizeof number, "%d", e.number);
            const char* label = e.number == ENDING_TEXT ? e.text : number;
            const float x2 = e.x2 < 0 ? e.x1 + 50 : e.x2;
            ps_gsave();
            ps_translate(0, ending_lift(e.x1, x2));
            if (e.x2 < 0 || e.kind == 2)
                draw_ending_cont(e.x1, x2, label);
            else
                draw_ending_start(e.x1, x2, label);
            ps_grestore();
        }
    }
    ending_count = 0;
}
