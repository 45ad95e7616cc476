// One voice's line copied into line_symbols, with the final touches to its x
// positions: centred whole-measure rests, evenly spaced tuplets and triplets.
#include <algorithm>
#include <cmath>

#include "notation/engine_setup.h"
#include "notation/symbol_pool.h"
#include "render/geometry.h"
#include "render/spacing.h"

// For each voice, the index in its voice_symbols of the first symbol on the line copied last, or
// -1 when neither the line nor its stop column holds one.
int line_first_symbol[voice_capacity] = {};

namespace {

// Nothing in the parsed score marks a rest as filling its measure; the layout
// working value carries that mark for the rests that get it.
bool is_whole_measure_rest(const SymbolRecord& s) { return s.type == REST && s.layout_e != 0; }

bool note_or_rest(const SymbolRecord& s) { return s.type == NOTE || s.type == REST; }

}   // namespace

// Fills line_symbols with the voice's line-start records, then its symbols in the columns from
// first up to but not including stop, and returns their count. Column x counts from the end of the
// line start, so start_width 40 and column x 25 give 65.
int copy_line_symbols(int voice, int first, int stop, float start_width)
{
    if (!is_voice_index(voice)) {
        recycle_symbols(line_symbols);
        return 0;
    }
    // The records of the previous line are assigned over: their vectors keep
    // their storage, so a line of notes is copied without allocating.
    std::size_t used = 0;
    // The reference returned holds only until the next put, since appending may move the records.
    auto put = [&used](const SymbolRecord& s) -> SymbolRecord& {
        if (used < line_symbols.size())
            return line_symbols[used++] = s;
        ++used;
        return append_symbol_copy(line_symbols, s);
    };
    if (static_cast<std::size_t>(voice) < line_start_symbols.size() &&
        static_cast<std::size_t>(voice) < line_start_count.size()) {
        const std::vector<SymbolRecord>& starts = line_start_symbols[voice];
        const int n = std::clamp(line_start_count[voice], 0, static_cast<int>(starts.size()));
        for (int i = 0; i < n; ++i)
            put(starts[static_cast<std::size_t>(i)]);
    }

    int first_symbol = -1;
    int d = first;
    for (; d != 0 && d != stop; d = xpos_list[d].next) {
        if (xpos_list[d].symbol_index[voice] >= 0) {
            first_symbol = xpos_list[d].symbol_index[voice];
            break;
        }
    }
    // A voice silent through the whole line takes its symbol at the stop column, which may be -1
    // too. A stop of 0 is the end of the list and has no column to look in.
    if (first_symbol < 0 && d == stop && stop != 0)
        first_symbol = xpos_list[stop].symbol_index[voice];
    line_first_symbol[voice] = first_symbol;

    if (static_cast<std::size_t>(voice) < voice_symbols.size()) {
        const std::vector<SymbolRecord>& own = voice_symbols[voice];
        for (int c = first; c != 0 && c != stop; c = xpos_list[c].next) {
            const int index = xpos_list[c].symbol_index[voice];
            if (index < 0 || index >= static_cast<int>(own.size()))
                continue;
            put(own[static_cast<std::size_t>(index)]).x = start_width + xpos_list[c].x;
        }
    }
    // Records left from a longer previous line must go before the count is read from the vector's
    // size.
    recycle_symbols(line_symbols, used);

    const int count = static_cast<int>(line_symbols.size());
    center_measure_rests(count);
    if (count_selected_voices() > 1)
        space_equal_groups(count);
    return count;
}

// Puts a marked rest midway between its neighbours, provided neither is a note or rest: neighbours
// at 100 and 180 give 140. Fewer than four records leave nothing to centre.
void center_measure_rests(int count)
{
    count = std::min(count, static_cast<int>(line_symbols.size()));
    for (int i = 2; i <= count - 2; ++i) {
        SymbolRecord& s = line_symbols[i];
        if (!is_whole_measure_rest(s) || note_or_rest(line_symbols[i - 1]) || note_or_rest(line_symbols[i + 1]))
            continue;
        // Only the copy changes here; the voice's own record keeps its head and dots.
        s.head_kind = 3;
        s.dots = 0;
        s.x = (line_symbols[i - 1].x + line_symbols[i + 1].x) / 2;
    }
}

void space_equal_groups(int count)
{
    count = std::min(count, static_cast<int>(line_symbols.size()));

    for (int i = 1; i < count; ++i) {
        const SymbolRecord& start = line_symbols[i];
        if (!note_or_rest(start) || start.tuplet_p == 0)
            continue;
        const int r = start.tuplet_r;
        // n counts the members including the start: with r 3 and i 5, k reaches 7 at n 3 and
        // records 5 to 7 are spaced. A bar or another length in between leaves the group as set.
        for (int k = i + 1, n = 2; k < count && n <= r; ++k, ++n) {
            const SymbolRecord& s = line_symbols[k];
            if (!note_or_rest(s) || s.length != start.length)
                break;
            if (n == r) {
                space_evenly(i, k);
                break;
            }
        }
    }

    for (int i = 1; i < count; ++i) {
        const SymbolRecord& start = line_symbols[i];
        if (!note_or_rest(start) || !start.beam_start || start.beam_end || start.tuplet_p != 0)
            continue;
        for (int k = i + 1; k < count; ++k) {
            const SymbolRecord& s = line_symbols[k];
            if (!note_or_rest(s) || s.length != start.length)
                break;
            if (s.beam_end) {
                // Beams of any other size keep their column positions.
                if (k - i + 1 == 3)
                    space_evenly(i, k);
                break;
            }
        }
    }
}

// Respaces the records between two fixed ends; the length of the first stands for the whole group.
void space_evenly(int from, int to)
{
    const int size = static_cast<int>(line_symbols.size());
    if (from < 0 || to >= size || to <= from)
        return;
    const int n = to - from;
    SymbolRecord& a = line_symbols[from];
    const float distance = line_symbols[to].x - a.x;
    // Adds up exactly the widths that the steps below use, so that the shrunk steps sum to
    // distance.
    float room = a.right_width + line_symbols[to].left_width;
    for (int i = from + 1; i < to; ++i)
        room += line_symbols[i].left_width + line_symbols[i].right_width;

    const float f = note_width_curve(static_cast<float>(a.length)) * spacing_style.nn_lenp;
    const float natural = static_cast<float>(n) * f;
    const float m = note_stretch_curve(static_cast<float>(a.length)) * spacing_style.nn_lenx;
    float r = 0;
    float o = 0;
    // A zero denominator cannot bring the group to its width: leave it as set.
    if (distance > natural) {
        const float den = static_cast<float>(n) * m - natural;
        if (den == 0)
            return;
        // With n 2, f 20, m 30 and distance 50, o is (50 - 40) / (60 - 40) = 0.5 and each step is
        // 25.
        o = (distance - natural) / den;
    } else {
        const float den = room - natural;
        if (den == 0)
            return;
        // With distance 36 and room 30 instead, r is (36 - 40) / (30 - 40) = 0.4; the steps sum to
        // 24 + 0.4 * 30 = 36.
        r = (distance - natural) / den;
    }
    // At most one of r and o is nonzero, and the last record lands where it stood, apart from
    // rounding.
    for (int i = from + 1; i <= to; ++i) {
        const float step = f * (1 - r - o) + m * o + r * (line_symbols[i].left_width + line_symbols[i - 1].right_width);
        line_symbols[i].x = line_symbols[i - 1].x + step;
    }
}
