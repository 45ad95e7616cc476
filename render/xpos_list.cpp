// The time-position list: building and merging the voices, column widths.
#include <algorithm>
#include <cmath>

#include "notation/engine_setup.h"
#include "platform/console.h"
#include "render/spacing.h"

// A circular doubly linked list held in a vector. Entry 0 is the head: its next is the first
// column, its prev the last, and a link of 0 ends a walk. Vector order is the order of creation,
// so walk the links to go by time.
std::vector<XposEntry> xpos_list(1);
// Counts the head too, so an empty list has 1.
int xpos_count = 1;

namespace {

// The voices merged by the last build, in voice order.
std::vector<int> merged_voices;

// Rests and continuations count as notes, so that they share a column with notes sounding at the
// same time in other voices.
int column_type(int symbol_type)
{
    return symbol_type == REST || symbol_type == JIANPU_CONTINUATION ? NOTE : symbol_type;
}

// Clamped to the symbols really held, so loops up to this count stay inside the voice's vector
// even when the table's count is larger.
int symbol_count_of(int voice)
{
    if (static_cast<std::size_t>(voice) >= voice_symbols.size())
        return 0;
    return std::clamp(voice_table[voice].symbol_count, 0, static_cast<int>(voice_symbols[voice].size()));
}

// Voice index vectors of cleared columns (voice_capacity ints each), kept so
// that a list of a few thousand columns is built again without allocating.
std::vector<std::vector<int>> spare_indexes;

// assign overwrites whatever a reused vector held, so a column starts with -1, no symbol, for
// every voice.
XposEntry make_column(int type, float time, int eol)
{
    XposEntry e;
    e.type = type;
    e.time = time;
    e.eol = eol;
    if (!spare_indexes.empty()) {
        e.symbol_index = std::move(spare_indexes.back());
        spare_indexes.pop_back();
    }
    e.symbol_index.assign(voice_capacity, -1);
    return e;
}

}   // namespace

int count_selected_voices()
{
    int n = 0;
    for (int v = 0; v < voice_count && v < voice_capacity; ++v)
        if (voice_table[v].selected)
            ++n;
    return n;
}

void clear_xpos_list()
{
    // Twice the columns of the largest score (one per symbol of four full voices).
    constexpr std::size_t spare_bound = 8 * max_symbols;
    // Entries without storage are passed over, and once the bound is reached the remaining vectors
    // are freed with the list.
    for (XposEntry& e : xpos_list)
        if (e.symbol_index.capacity() != 0 && spare_indexes.size() < spare_bound)
            spare_indexes.push_back(std::move(e.symbol_index));
    xpos_list.assign(1, XposEntry{});
    xpos_count = 1;
    merged_voices.clear();
}

// Links a blank column behind the given one and returns its index; after = 0 makes it the first.
// The caller sets type and time. The push_back may move the vector, so references to entries do
// not survive this call, while indexes do.
int insert_xpos_entry(int after)
{
    XposEntry e = make_column(0, 0, 0);
    const int index = static_cast<int>(xpos_list.size());
    const int next = xpos_list[after].next;
    e.prev = after;
    e.next = next;
    xpos_list.push_back(std::move(e));
    xpos_list[after].next = index;
    xpos_list[next].prev = index;   // the head's prev when this is the last
    xpos_count = static_cast<int>(xpos_list.size());
    return index;
}

// The first selected voice gives one column per symbol; the symbols of the other voices then join
// a column of equal time and type or get a new one. Each symbol's xpos_index and the column's
// symbol_index point at each other afterwards, which set_xpos_widths relies on.
void build_xpos_list()
{
    clear_xpos_list();
    int first_voice = -1;
    for (int v = 0; v < voice_count && v < voice_capacity; ++v) {
        if (voice_table[v].selected) {
            first_voice = v;
            break;
        }
    }
    if (first_voice < 0)
        return;
    merged_voices.push_back(first_voice);

    const int n = symbol_count_of(first_voice);
    xpos_list.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i < n; ++i) {
        SymbolRecord& s = voice_symbols[first_voice][i];
        XposEntry e = make_column(column_type(s.type), s.time, s.line_end);
        // Symbol i becomes entry i + 1, so its predecessor is entry i, the head for the first.
        // With n = 3 the next links are 2, 3 and 0.
        e.prev = i;
        e.next = i + 1 < n ? i + 2 : 0;
        e.symbol_index[first_voice] = i;
        xpos_list.push_back(std::move(e));
        s.xpos_index = i + 1;
    }
    xpos_list[0].next = n > 0 ? 1 : 0;
    xpos_list[0].prev = n;
    xpos_count = n + 1;

    for (int v = 0; v < voice_count && v < voice_capacity; ++v) {
        // These voices are taken by shown_on_line, not by selected, and the scan starts at 0
        // again, so voices before first_voice can join too.
        if (v == first_voice || !voice_table[v].shown_on_line)
            continue;
        merged_voices.push_back(v);
        const int count = symbol_count_of(v);
        // c is the column after which the search starts and a new column goes. It only moves
        // forward, so two symbols of one voice never share a column and keep their order.
        int c = 0;
        for (int m = 0; m < count; ++m) {
            SymbolRecord& s = voice_symbols[v][m];
            const float t = s.time;
            const int k = column_type(s.type);
            int match = 0;
            for (int d = xpos_list[c].next; d != 0; d = xpos_list[d].next) {
                const XposEntry& col = xpos_list[d];
                // Only clearly earlier columns move c. With a BAR column at 48 and a CLEF at 48 to
                // place, the BAR is passed without moving c, and the new column lands before it.
                if (col.time < t - 0.01f)
                    c = d;
                const float dt = col.time - t;
                // The squared test means less than 0.01 apart in time.
                if (dt * dt < 0.0001f && col.type == k) {
                    match = d;
                    break;
                }
                if (col.time > t + 0.01f)
                    break;
            }
            if (match == 0) {
                match = insert_xpos_entry(c);
                xpos_list[match].type = k;
                xpos_list[match].time = t;
            }
            s.xpos_index = match;
            xpos_list[match].symbol_index[v] = m;
            c = match;
        }
    }
}

// Needs the list and the xpos_index values of the last build_xpos_list. The first pass takes the
// largest widths between neighbouring columns, the second widens stretches where a voice skips
// columns.
void set_xpos_widths()
{
    for (XposEntry& e : xpos_list) {
        e.tfac = 1;
        e.wl = 1;
        e.wr = 1;
    }
    const int first_column = xpos_list[0].next;
    const int last_column = xpos_list[0].prev;
    if (first_column == 0)
        return;

    // Voices run from last to first because tfac is overwritten, not maximised: where several
    // voices have neighbouring notes, the earliest merged voice decides. The widths do not depend
    // on the order.
    for (auto it = merged_voices.rbegin(); it != merged_voices.rend(); ++it) {
        const int v = *it;
        const int n = symbol_count_of(v);
        if (n == 0)
            continue;
        const std::vector<SymbolRecord>& sy = voice_symbols[v];
        // The outer sides of the first and last column belong to no pair of symbols, so they are
        // set here.
        if (sy[0].xpos_index == first_column)
            xpos_list[first_column].wl = std::max(xpos_list[first_column].wl, sy[0].left_width);
        if (sy[n - 1].xpos_index == last_column)
            xpos_list[last_column].wr = std::max(xpos_list[last_column].wr, sy[n - 1].right_width);
        for (int i = 0; i + 1 < n; ++i) {
            const SymbolRecord& a = sy[i];
            const SymbolRecord& b = sy[i + 1];
            XposEntry& ca = xpos_list[a.xpos_index];
            if (ca.next != b.xpos_index)
                continue;
            XposEntry& cb = xpos_list[b.xpos_index];
            ca.wr = std::max(ca.wr, a.right_width);
            cb.wl = std::max(cb.wl, b.left_width);
            if (a.type == NOTE && b.type == NOTE) {
                // Notes far apart in height may stand closer: a difference of 4 gives 0.96, and
                // from 10 on it stays at 0.9. The beam factor applies unless the second note
                // starts a beam.
                const float f = b.beam_start ? 1.0f : spacing_style.nn_facp;
                cb.tfac = f * std::max(0.9f, 1 - 0.01f * std::fabs(b.y - a.y));
            }
        }
    }

    // Columns of other voices between two symbols of a voice share out the
    // room that the two need.
    for (auto it = merged_voices.rbegin(); it != merged_voices.rend(); ++it) {
        const int v = *it;
        const int n = symbol_count_of(v);
        const std::vector<SymbolRecord>& sy = voice_symbols[v];
        for (int i = 0; i + 1 < n; ++i) {
            const SymbolRecord& a = sy[i];
            const SymbolRecord& b = sy[i + 1];
            const int ca = a.xpos_index;
            const int cb = b.xpos_index;
            if (xpos_list[ca].next == cb)
                continue;
            // o is the room between the two symbols over all columns from ca to cb, t what they
            // need. With o = 11 and t = 22 every width in between doubles; the outer sides, wl of
            // ca and wr of cb, stay.
            float o = xpos_list[ca].wr + xpos_list[cb].wl;
            for (int d = xpos_list[ca].next; d != cb && d != 0; d = xpos_list[d].next)
                o += xpos_list[d].wl + xpos_list[d].wr;
            const float t = a.right_width + b.left_width;
            // Room is only ever widened, so what another voice gained is not taken back. The
            // second test keeps the division below valid.
            if (!(o < t) || o <= 0)
                continue;
            const float f = t / o;
            xpos_list[ca].wr *= f;
            xpos_list[cb].wl *= f;
            for (int d = xpos_list[ca].next; d != cb && d != 0; d = xpos_list[d].next) {
                xpos_list[d].wl *= f;
                xpos_list[d].wr *= f;
            }
        }
    }
}

// Walks the links, so num is the place in time order and ptr the index in the vector; they differ
// once columns were inserted.
void print_xpos_list()
{
    static const char* const names[] = {"INVS", "NOTE", "REST", "BAR ", "CLEF", "TSIG", "KEY ", "STAFF END"};
    lorv::console_write("\n----------- xpos list -----------\n");
    lorv::console_write(" num ptr  type      time   dur     width    tfac   shrk  spac  stre  eol  vptr\n");
    int ordinal = 0;
    for (int d = xpos_list[0].next; d != 0; d = xpos_list[d].next) {
        const XposEntry& e = xpos_list[d];
        lorv::console_printf("%3d %3d  %d ", ordinal, d, e.type);
        lorv::console_write(e.type >= 1 && e.type <= 8 ? names[e.type - 1] : "????");
        lorv::console_printf("  %7.2f %6.2f  %4.1f %4.1f %5.2f  %5.1f %5.1f %5.1f", e.time, e.dur, e.wl, e.wr, e.tfac,
                             e.shrink, e.space, e.stretch);
        if (e.eol)
            lorv::console_printf("  %d  ", e.eol);
        else
            lorv::console_write("  -  ");
        for (int v = 0; v < voice_count && v < voice_capacity; ++v) {
            const int index = v < static_cast<int>(e.symbol_index.size()) ? e.symbol_index[v] : -1;
            if (index >= 0)
                lorv::console_printf(" %2d", index);
            else
                lorv::console_write("  -");
        }
        lorv::console_write("\n");
        ++ordinal;
    }
}
