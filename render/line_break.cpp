/*
 * Cuts the column list xpos_list into output lines and builds the symbols that open each line.
 * prepare_output_line drives the work for one line: it absorbs clef, key and meter changes at the
 * line's start into voice_table, builds every voice's line start from that state, and looks for
 * the line's end in the width that is left. The absorbing step must come first, because it sets
 * key_changed and meter_changed, which build_line_start reads. Columns are linked by next, and
 * index 0 means the end of the list.
 */
#include "render/line_break.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "notation/engine_setup.h"
#include "notation/format.h"
#include "notation/jianpu_key_label.h"
#include "notation/key_signature.h"
#include "platform/gbk.h"
#include "render/geometry.h"
#include "render/jianpu_widths.h"
#include "render/spacing.h"

// Set when any voice absorbs a key change and cleared at the next call of
// absorb_line_start_changes, so it holds for one line and for all its voices.
unsigned char key_changed = 0;
unsigned char meter_changed = 0;
// The value 1 marks the first line, where jianpu voices compare with the current key and meter and
// do not use the change flags.
int output_line_number = 0;

namespace {

int symbol_count_of(int voice)
{
    if (static_cast<std::size_t>(voice) >= voice_symbols.size())
        return 0;
    return std::clamp(voice_table[voice].symbol_count, 0, static_cast<int>(voice_symbols[voice].size()));
}

int voices_in_table() { return std::clamp(voice_count, 0, voice_capacity); }

// Between fixed text fields, cut on a character boundary.
void copy_field(char* to, std::size_t to_capacity, const char* from, std::size_t from_capacity)
{
    lorv::gbk_copy(to, to_capacity, std::string_view(from, strnlen(from, from_capacity)));
}

// Must not be applied to a symbol that is already hidden: saved_type would become HIDDEN, and
// restore_hidden_symbols could not bring the symbol back.
void hide(SymbolRecord& s)
{
    s.saved_type = s.type;
    s.type = HIDDEN;
}

}   // namespace

void restore_hidden_symbols()
{
    for (int v = 0; v < voices_in_table(); ++v) {
        const int n = symbol_count_of(v);
        for (int i = 0; i < n; ++i) {
            SymbolRecord& s = voice_symbols[v][i];
            // A hidden symbol without a real saved type has nothing to return to.
            if (s.type == HIDDEN && s.saved_type > HIDDEN)
                s.type = s.saved_type;
        }
    }
}

int absorb_line_start_changes(int a)
{
    key_changed = 0;
    meter_changed = 0;
    if (a == 0)
        return 0;
    int best = a;
    int fewest = 10000;
    for (int v = 0; v < voices_in_table(); ++v) {
        VoiceRecord& voice = voice_table[v];
        const int n = symbol_count_of(v);
        int passed = 0;
        int d = a;
        // Each voice walks on while it has nothing in a column or a clef, key or meter there. The
        // voice that stops first decides where the line starts: if one passes two columns and
        // another passes one, the line starts at the second column. The result is 0 when the list
        // ends before any voice stops.
        for (; d != 0; d = xpos_list[d].next) {
            const int index = xpos_list[d].symbol_index[v];
            if (index >= 0 && index < n) {
                SymbolRecord& s = voice_symbols[v][index];
                if (s.type == CLEF) {
                    voice.key.clef_type = s.value_a;
                } else if (s.type == KEYSIG) {
                    voice.key.tonic_letter = s.key_root;
                    voice.key.tonic_accidental = s.key_root_acc;
                    voice.key.signature = key_signature_of(s);
                    key_changed = 1;
                } else if (s.type == TIMESIG) {
                    voice.meter.shown = 1;
                    voice.meter.numerator = s.value_a;
                    voice.meter.denominator = s.value_b;
                    voice.meter.kind = s.value_c;
                    copy_field(voice.meter.text, sizeof voice.meter.text, s.text, sizeof s.text);
                    meter_changed = 1;
                } else {
                    break;
                }
                // Hidden because the line start now shows the change; left visible, it would
                // appear again inside the line.
                hide(s);
            }
            ++passed;
        }
        if (passed < fewest) {
            fewest = passed;
            best = d;
        }
    }
    // The first column now follows the line start and not its old neighbour, so its spacing is set
    // anew from its own left width: a wl of 5 gives 8, 14 and 21.
    if (best != 0) {
        XposEntry& e = xpos_list[best];
        e.shrink = e.wl + 3;
        e.space = e.wl + 9;
        e.stretch = e.wl + 16;
    }
    return best;
}

bool meter_equals_current(int voice)
{
    const MeterRecord& m = voice_table[voice].meter;
    return m.numerator == current_meter.numerator && m.denominator == current_meter.denominator;
}

bool key_equals_current(int voice)
{
    const KeyRecord& k = voice_table[voice].key;
    return k.tonic_letter == current_key.tonic_letter && k.tonic_accidental == current_key.tonic_accidental &&
        k.signature == current_key.signature && k.octave_shift == current_key.octave_shift;
}

int build_line_start(int v, float& width_out)
{
    width_out = 0;
    if (!is_voice_index(v))
        return 0;
    if (line_start_symbols.size() < static_cast<std::size_t>(voice_capacity))
        line_start_symbols.resize(voice_capacity);
    if (line_start_count.size() < static_cast<std::size_t>(voice_capacity))
        line_start_count.resize(voice_capacity, 0);
    VoiceRecord& voice = voice_table[v];
    std::vector<SymbolRecord>& out = line_start_symbols[v];
    const bool jianpu = voice.style == STYLE_JIANPU;
    const bool first_line = output_line_number == 1;
    int n = 0;
    // The vector is reused between lines, so entries past n may be left from a longer start and
    // line_start_count tells how many are valid. A later add may move the vector, so the returned
    // reference must be finished with before the next call.
    const auto add = [&](int type) -> SymbolRecord& {
        if (static_cast<int>(out.size()) <= n)
            out.resize(n + 1);
        out[n] = symbol_template;
        out[n].type = type;
        return out[n++];
    };

    if (!jianpu) {
        SymbolRecord& clef = add(CLEF);
        clef.value_a = voice.key.clef_type;
        clef.value_b = 0;
    }
    // A staff shows its key on every line. A jianpu voice shows it on the first line if it differs
    // from current_key, and later if some voice has just changed key.
    if (!jianpu || (first_line ? !key_equals_current(v) : key_changed != 0)) {
        const int sf = voice.key.signature;
        SymbolRecord& key = add(KEYSIG);
        key.value_a = 1;
        // The sign is split off: a signature of -3 gives value_b 3 and value_d 3, a signature of 2
        // gives value_b 2 and value_d 1.
        key.value_b = std::abs(sf);
        key.value_c = 100;
        key.value_d = sf >= 0 ? 1 : 3;
        if (jianpu)
            set_jianpu_key_label(key, sf);
    }
    if (voice.meter.shown && (!jianpu || (first_line ? !meter_equals_current(v) : meter_changed != 0))) {
        SymbolRecord& meter = add(TIMESIG);
        meter.value_a = voice.meter.numerator;
        meter.value_b = voice.meter.denominator;
        meter.value_c = voice.meter.kind;
        copy_field(meter.text, sizeof meter.text, voice.meter.text, sizeof voice.meter.text);
        // Cleared once used, so a staff does not repeat the meter on the next line unless another
        // change is absorbed.
        voice.meter.shown = 0;
    }
    // A bar carried over from the line before opens this one, with a single bar turned into
    // BAR_THICK_BOTH. Clearing the kind keeps it from being placed twice.
    if (voice.carry_bar_kind != 0) {
        SymbolRecord& bar = add(BAR);
        bar.value_a = voice.carry_bar_kind == BAR_SINGLE ? BAR_THICK_BOTH : voice.carry_bar_kind;
        bar.value_b = voice.carry_ending;
        bar.value_d = voice.carry_bar_number;
        copy_field(bar.text, sizeof bar.text, voice.carry_label, sizeof voice.carry_label);
        voice.carry_bar_kind = 0;
        voice.carry_bar_number = 0;
    }

    if (jianpu)
        set_jianpu_symbol_widths(0, n, out, v);
    else
        set_staff_symbol_widths(0, n, out, v);

    // Needs the widths set just above. Left and right widths of 2 and 10, then 4 and 6, put the
    // symbols at x 2 and 16 and make the sum 22.
    float sum = 0;
    for (int i = 0; i < n; ++i) {
        sum += out[i].left_width;
        out[i].x = sum;
        sum += out[i].right_width;
    }
    width_out = sum + voice.layout_value;
    line_start_count[v] = n;
    return n;
}

namespace {

// The running sums of a line being filled from its first column: whether the
// next column still fits the width at the allowed shrink.
struct WidthFill {
    float available_width = 0;
    float alpha = current_format.continueall ? current_format.maxshrink : 1.0f;
    float space = 0;
    float shrink = 0;

    bool add(const XposEntry& col)
    {
        space += col.space;
        shrink += col.shrink;
        // Nothing can be squeezed here, and the division below would have a zero or negative
        // divisor.
        if (space <= shrink)
            return true;
        // A column other than a bar keeps 8 points for a bar after it.
        const float need = col.type == BAR ? space - available_width : space + 8 - available_width;
        // The share of the shrinkable room that the line would use up. With space 520, shrink 480
        // and a width of 500, a note needs 28 of 40, or 0.7, which fits an alpha of 1 but not one
        // of 0.65.
        return need / (space - shrink) <= alpha;
    }
};

// The first column from first that does not fit; 0 when the rest fits.
int first_column_over(int first, float available_width)
{
    WidthFill fill{available_width};
    for (int c = first; c != 0; c = xpos_list[c].next)
        if (!fill.add(xpos_list[c]))
            return c;
    return 0;
}

}   // namespace

int choose_line_break(int first, int stop, float available_width)
{
    if (first == 0)
        return 0;
    WidthFill fill{available_width};
    // Starts as true so that a bar before the first note is no place to break. For the same reason
    // the first of several bars in a row is the candidate.
    bool bar_seen = true;
    int candidate = 0;
    for (int c = first; c != 0; c = xpos_list[c].next) {
        const XposEntry& col = xpos_list[c];
        if (!fill.add(col)) {
            // If even the first column is too wide, the break comes after it, so the line takes at
            // least one column and the breaking moves on.
            const int breaking = c == first ? col.next : c;
            return candidate != 0 ? xpos_list[candidate].next : breaking;
        }
        if (col.type == NOTE) {
            bar_seen = false;
        } else if (col.type == BAR && !bar_seen) {
            candidate = c;
            bar_seen = true;
        }
        // Tested after the column has been found to fit, so a forced end within the width wins
        // over an earlier bar. A stop of -1 matches no column.
        if (col.next == stop)
            return stop;
    }
    return 0;
}

// Returns the column after the forced end, 0 when the list runs out, or -1 when limit comes first.
// The column at limit itself is not examined.
int forced_line_end(int c, int limit)
{
    if (c == 0)
        return 0;
    const int bars_per_staff = current_format.barsperstaff;
    int d = c;
    if (bars_per_staff <= 0) {
        for (; d != 0 && d != limit; d = xpos_list[d].next)
            if (xpos_list[d].eol || xpos_list[d].next == 0)
                return xpos_list[d].next;
        return d == 0 ? 0 : -1;
    }
    // Bars before the first note do not count towards barsperstaff.
    while (d != 0 && d != limit && xpos_list[d].type != NOTE)
        d = xpos_list[d].next;
    int bars = 0;
    int prev_type = NOTE;
    for (; d != 0 && d != limit; d = xpos_list[d].next) {
        const int type = xpos_list[d].type;
        // Adjacent bar columns count as one bar. With barsperstaff 2 and note, bar, bar, note,
        // bar, the line ends after the last of these.
        if (type == BAR && prev_type != BAR && ++bars == bars_per_staff)
            return xpos_list[d].next;
        prev_type = type;
    }
    return d == 0 ? 0 : -1;
}

OutputLine prepare_output_line(int c, float width, bool break_by_width, bool find_end)
{
    OutputLine line;
    line.start = absorb_line_start_changes(c);
    for (int v = 0; v < voices_in_table(); ++v) {
        float w = 0;
        build_line_start(v, w);
        // The widest line start among the voices sets the room, so that the music of all voices
        // begins at the same place.
        line.start_width = std::max(line.start_width, w);
    }
    // The rest of the list held nothing but absorbed changes, so there is no line to end and
    // line.end keeps its default.
    if (line.start == 0)
        return line;
    if (!find_end)
        return line;
    if (!break_by_width) {
        line.end = forced_line_end(line.start);
        return line;
    }
    // A forced end past the first column that does not fit cannot end the
    // line: the search for it stops there, so a line costs its own length.
    const float available = width - line.start_width;
    const int forced = forced_line_end(line.start, first_column_over(line.start, available));
    line.end = choose_line_break(line.start, forced, available);
    return line;
}
