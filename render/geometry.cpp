/*
 * Gives the layout passes their basic measures and neighbour searches, and keeps an end marker on
 * each voice. The searches and the height pass work on a vector handed in and cut their indexes to
 * its size, so a bad index yields -1 or an empty range. The staff-end pair works on the shared
 * voice_table and voice_symbols instead. There the staff_end_added flag, symbol_count and the
 * vector's length have to change together.
 */
#include "render/geometry.h"

#include <algorithm>
#include <limits>

#include "notation/format.h"
#include "render/geometry_range.h"
#include "render/tab_counts.h"

int bar_number_counter = 1;

int measure_length(int numerator, int denominator)
{
    if (numerator <= 0 || denominator <= 0)
        return 0;
    // Multiplied in 64 bits, since a large numerator would overflow an int, and a result past the
    // int range is held at its maximum. The division drops any fraction. At 192 units to a whole
    // note, 3/4 and 6/8 both give 144.
    const long long length = static_cast<long long>(numerator) * whole_length / denominator;
    return length > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(length);
}

int next_note_or_rest(int index, int count, const std::vector<SymbolRecord>& symbols)
{
    count = std::min(count, static_cast<int>(symbols.size()));
    // The search starts behind index itself, so -1 finds the first note or rest of the voice.
    for (int i = std::max(index + 1, 0); i < count; ++i)
        if (symbols[i].type == NOTE || symbols[i].type == REST)
            return i;
    return -1;
}

int prev_note_or_rest(int index, const std::vector<SymbolRecord>& symbols)
{
    // An index past the end starts the search at the last symbol.
    for (int i = std::min(index, static_cast<int>(symbols.size())) - 1; i >= 0; --i)
        if (symbols[i].type == NOTE || symbols[i].type == REST)
            return i;
    return -1;
}

int adjacent_prev_note(int index, const std::vector<SymbolRecord>& symbols)
{
    for (int i = std::min(index, static_cast<int>(symbols.size())) - 1; i >= 0; --i) {
        const int type = symbols[i].type;
        if (type == NOTE || type == REST)
            return i;
        if (type != HIDDEN && type != STAFF_END)
            return -1;
    }
    return -1;
}

void swap_ints(int& a, int& b)
{
    const int t = a;
    a = b;
    b = t;
}

// Turns head pitches into heights. y follows heads[0], whichever head is stored first, while ymin
// and ymax span all heads in use. A rest gets y = 12, but its other values still come from its
// heads.
void set_symbol_y(int first, int end, std::vector<SymbolRecord>& symbols)
{
    clamp_range(first, end, symbols);
    for (int i = first; i < end; ++i) {
        SymbolRecord& s = symbols[i];
        if (s.type != NOTE && s.type != REST)
            continue;
        const int n = used_heads(s);
        if (n == 0) {
            // Nothing to place: keep the symbol on the middle line.
            s.y = 12;
            s.ymin = s.ymax = s.yavg = 12;
            s.ymin_f = s.ymax_f = 12;
            continue;
        }
        s.y = static_cast<float>(3 * s.heads[0].pitch - 54 + s.clef_offset);
        if (s.type == REST)
            s.y = 12;
        int lo = 1000;
        int hi = -1000;
        float mean = 0;
        for (int h = 0; h < n; ++h) {
            const int v = s.clef_offset + 3 * s.heads[h].pitch - 54;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            mean += static_cast<float>(v) / static_cast<float>(n);
        }
        s.ymin = lo;
        s.ymax = hi;
        // The cast drops the fraction: heads at 0 and 9 average 4.5 and give 4.
        s.yavg = static_cast<int>(mean);
        s.ymin_f = static_cast<float>(lo);
        s.ymax_f = static_cast<float>(hi);
    }
}

float staff_height(int voice, int with_rhythm)
{
    if (!is_voice_index(voice) || voice_table[voice].style != STYLE_TAB)
        return 24;
    const float sep = current_format.tabstringsep;
    float h = static_cast<float>(tab_line_count - 1) * sep;
    if (with_rhythm == 1) {
        // The seventh course of the italian7tab style sits below the lines.
        if (voice_table[voice].key.clef_type == 53)
            h += 0.8f * sep;
        h += 20;
    }
    return h;
}

void append_staff_end(int voice)
{
    if (!is_voice_index(voice) || static_cast<std::size_t>(voice) >= voice_symbols.size())
        return;
    VoiceRecord& v = voice_table[voice];
    // The flag makes a second call harmless, so a voice never collects two markers this way.
    if (v.staff_end_added)
        return;
    v.staff_end_added = 1;
    std::vector<SymbolRecord>& symbols = voice_symbols[voice];
    const int count = std::clamp(v.symbol_count, 0, static_cast<int>(symbols.size()));
    // Drops entries beyond symbol_count, so that the marker lands exactly at index count and the
    // new count covers it.
    symbols.resize(count);
    SymbolRecord s = symbol_template;
    s.type = STAFF_END;
    s.default_length = v.meter.default_length;
    s.clef_type = v.key.clef_type;
    s.value_a = s.value_b = s.value_c = 120;
    symbols.push_back(s);
    v.symbol_count = count + 1;
}

// Undoes append_staff_end and does nothing unless its flag is set. Erasing shifts later symbols
// down one place, so indexes held past the marker no longer fit.
void remove_staff_end(int voice)
{
    if (!is_voice_index(voice) || static_cast<std::size_t>(voice) >= voice_symbols.size())
        return;
    VoiceRecord& v = voice_table[voice];
    if (!v.staff_end_added)
        return;
    v.staff_end_added = 0;
    std::vector<SymbolRecord>& symbols = voice_symbols[voice];
    const int count = std::clamp(v.symbol_count, 0, static_cast<int>(symbols.size()));
    symbols.resize(count);
    // Normally the last symbol; an edit may have appended after it, and then
    // only the staff end goes, not the user's symbol.
    for (int i = count - 1; i >= 0; --i) {
        if (symbols[i].type == STAFF_END) {
            symbols.erase(symbols.begin() + i);
            v.symbol_count = count - 1;
            return;
        }
    }
}
