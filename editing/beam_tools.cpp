/*
 * Rewrites the beam flags, slur counts or tuplet fields of a column range in one voice.
 * OnGroupNotes turns the caret row's selection into voice columns for GroupNotes, which runs the
 * tool on voice_symbols in memory, then writes the range back in one undo group or restores the
 * old symbols. A symbol with beam_start and beam_end both 1 stands alone; 1/0 opens a beam, 0/0
 * continues it and 0/1 ends it. For beats, GroupBeamsByMeter tracks the meter and cuts the range
 * into runs, GroupRun sums lengths within a run, and close_group trims the rests.
 */
#include "editing/beam_tools.h"

#include <algorithm>

#include "editing/edit_ops.h"
#include "editing/edit_tool_state.h"
#include "engine/edit_state.h"

namespace {

constexpr int tool_add_beam = 32866, tool_by_beat = 32867, tool_remove_beams = 32868;
constexpr int tool_slur = 32869, tool_remove_slur = 32870;
// The ids from tool_triplet to tool_nonuplet must stay consecutive, because GroupNotes computes
// the tuplet number from the distance to tool_triplet.
constexpr int tool_triplet = 32871, tool_nonuplet = 32874;

bool note_or_rest(int type) { return type == NOTE || type == REST; }

void stand_alone(SymbolRecord& s) { s.beam_start = s.beam_end = 1; }

int first_head_length(const SymbolRecord& s)
{
    return s.head_count > 0 && !s.heads.empty() ? s.heads[0].length : s.length;
}

bool valid_voice(int voice) { return voice >= 0 && voice < voice_count; }

// Editable columns of a voice: all but its staff end.
int editable_end(int voice)
{
    // The smaller of the two counts bounds the index, so a column below the result exists in both
    // tables. The voice must have passed valid_voice first.
    int n = std::min(voice_table[voice].symbol_count, static_cast<int>(voice_symbols[voice].size()));
    if (n > 0 && voice_symbols[voice][n - 1].type == STAFF_END)
        --n;
    return n;
}

// Staff voices keep rests at the ends of a group out of the beam.
void close_group(std::vector<SymbolRecord>& sym, int g, int end, int style)
{
    if (style != STYLE_STAFF || g < 0 || end < g)
        return;
    // The flags move inwards past the rests: for rest, note, note the beam runs from g + 1 to g +
    // 2. Rests between notes keep 0/0 and stay under the beam.
    int a = g;
    while (a <= end && sym[a].type == REST)
        stand_alone(sym[a++]);
    int b = end;
    while (b >= a && sym[b].type == REST)
        stand_alone(sym[b--]);
    if (a > b)
        return;
    sym[a].beam_start = 1;
    sym[b].beam_end = 1;
    if (a == b)
        stand_alone(sym[a]);
}

// The beat at column from: the last time signature before it, else the meter
// the voice started with.
int beat_before(int voice, int from)
{
    for (int i = from - 1; i >= 0; --i) {
        const SymbolRecord& s = voice_symbols[voice][i];
        if (s.type == TIMESIG) {
            // A time signature that yields no beat is passed over and the search goes on further
            // back.
            if (int b = beat_of_meter(s.value_a, s.value_b); b > 0)
                return b;
        }
    }
    const MeterRecord& m = voice_table[voice].meter_start;
    if (int b = beat_of_meter(m.numerator, m.denominator); b > 0)
        return b;
    return quarter_length;
}

}   // namespace

int beat_of_meter(int numerator, int denominator)
{
    if (denominator <= 0 || denominator > whole_length)
        return 0;
    // Without this case 6/8 would give 192 / 8 = 24, and each eighth would fill a beat on its own.
    if (denominator == 8 && (numerator == 3 || numerator == 6))
        return 72;
    return whole_length / denominator;
}

void GroupRun(std::vector<SymbolRecord>& sym, int first, int last, int b, int style)
{
    if (first < 0 || last >= static_cast<int>(sym.size()) || first >= last || b <= 0)
        return;
    // Symbols inside a group keep these zeros; the branches below only set the flags of openers,
    // closers and symbols that stand alone.
    for (int i = first; i <= last; ++i)
        sym[i].beam_start = sym[i].beam_end = 0;
    long long sum = 0;
    bool in_group = false;
    // p is the previous note or rest, g the column that opened the current group. With b = 48, two
    // eighths of 24 give the sums 24, which opens a group, and 48, which closes it.
    int p = -1, g = -1;
    for (int a = first; a <= last; ++a) {
        if (!note_or_rest(sym[a].type))
            continue;
        const int length = first_head_length(sym[a]);
        sum += length;
        // A symbol that passes the beat is looked at twice: once to close the group before it,
        // then with in_group false as a possible opener. The second look cannot ask for a third.
        for (bool again = true; again;) {
            again = false;
            if (!in_group) {
                // With b = 48, a dotted quarter of 72 stands alone and leaves the sum at 72; an
                // eighth then makes 96, a multiple of the beat, so it stands alone too and the sum
                // restarts.
                if (sum % b == 0) {
                    stand_alone(sym[a]);
                    sum = 0;
                } else if (sum > quarter_length) {
                    stand_alone(sym[a]);   // its overhang counts into the next beat
                } else {
                    sym[a].beam_start = 1;
                    g = a;
                    in_group = true;
                }
            } else if (sum == b) {
                // A symbol of a quarter or longer fills the beat but stays out of the beam, so the
                // group ends at p instead.
                if (length >= quarter_length) {
                    sym[p].beam_end = 1;
                    stand_alone(sym[a]);
                    close_group(sym, g, p, style);
                } else {
                    sym[a].beam_end = 1;
                    close_group(sym, g, a, style);
                }
                in_group = false;
                sum = 0;
            } else if (sum % b == 0) {
                // The sum is a higher multiple of the beat, such as 24 + 72 = 96 with b = 48: the
                // long symbol stays out and the count restarts.
                stand_alone(sym[a]);
                sym[p].beam_end = 1;
                close_group(sym, g, p, style);
                in_group = false;
                sum = 0;
            } else if (sum < b) {
                if (a == last) {
                    sym[a].beam_end = 1;
                    close_group(sym, g, a, style);
                    in_group = false;
                }
            } else {
                // Past the beat: the group ends before a, which starts afresh.
                sym[p].beam_end = 1;
                close_group(sym, g, p, style);
                in_group = false;
                // With b = 48, a dotted eighth of 36 and an eighth of 24 make 60: the first is
                // closed off alone and the count restarts at 24.
                sum = length;
                again = true;
                continue;
            }
            p = a;
        }
    }
    // Catches a group opened by the run's last symbol, which never reaches the a == last case
    // above.
    if (in_group && p >= first) {
        sym[p].beam_end = 1;
        close_group(sym, g, p, style);
    }
}

void GroupBeamsByMeter(int voice, int from, int to)
{
    if (!valid_voice(voice))
        return;
    std::vector<SymbolRecord>& sym = voice_symbols[voice];
    to = std::min(to, editable_end(voice));
    if (from < 0 || from >= to)
        return;
    const int style = voice_table[voice].style;
    int b = beat_before(voice, from);
    for (int i = from; i < to;) {
        const SymbolRecord& s = sym[i];
        if (s.type == TIMESIG) {
            if (int nb = beat_of_meter(s.value_a, s.value_b); nb > 0)
                b = nb;
            ++i;
            continue;
        }
        if (!note_or_rest(s.type)) {
            ++i;
            continue;
        }
        int end = i;
        // Any other symbol type ends the run, and GroupRun starts each run with a sum of 0, so no
        // beam crosses it. A run of one symbol keeps its old flags.
        while (end + 1 < to && note_or_rest(sym[end + 1].type))
            ++end;
        GroupRun(sym, i, end, b, style);
        i = end + 1;
    }
}

void clear_beams_in_range(int voice, int first, int last)
{
    if (!valid_voice(voice))
        return;
    last = std::min(last, editable_end(voice) - 1);
    for (int i = std::max(first, 0); i <= last; ++i)
        if (note_or_rest(voice_symbols[voice][i].type))
            stand_alone(voice_symbols[voice][i]);
}

bool BeamSelection(int voice, int first, int last)
{
    if (!valid_voice(voice))
        return false;
    std::vector<SymbolRecord>& sym = voice_symbols[voice];
    last = std::min(last, editable_end(voice) - 1);
    first = std::max(first, 0);
    const bool staff = voice_table[voice].style == STYLE_STAFF;
    auto beamable = [&](int i) { return sym[i].type == NOTE || (!staff && sym[i].type == REST); };
    // Trimming leaves a beamable symbol at both ends, which the final beam_end relies on. Symbols
    // trimmed off keep their flags.
    while (last >= first && !beamable(last))
        --last;
    while (first <= last && !beamable(first))
        ++first;
    if (first > last)
        return false;
    if (first == last) {
        stand_alone(sym[first]);
        return true;
    }
    sym[first].beam_start = 1;
    sym[first].beam_end = 0;
    bool inside = true;
    int p = first;
    // For note, note, other symbol, note, note the flags become 1/0, 0/1, 0/0, 1/0, 0/1.
    for (int i = first + 1; i <= last; ++i) {
        SymbolRecord& s = sym[i];
        const bool member = staff ? s.type == NOTE : note_or_rest(s.type);
        if (member) {
            if (inside) {
                s.beam_start = s.beam_end = 0;
            } else {
                s.beam_start = 1;
                s.beam_end = 0;
                sym[p].beam_end = 1;
                inside = true;
            }
            p = i;
        } else if (staff && s.type == REST) {
            s.beam_start = s.beam_end = 0;   // rests lie under the beam
        } else {
            s.beam_start = s.beam_end = 0;
            if (inside)
                sym[p].beam_end = 1;
            inside = false;
        }
    }
    sym[last].beam_end = 1;
    return true;
}

int GroupNotes(int voice, int s, int t, int tool)
{
    if (!valid_voice(voice) || s < 0 || t <= s || t > editable_end(voice))
        return 0;
    std::vector<SymbolRecord>& sym = voice_symbols[voice];
    // Copied before any tool runs, so that a failed write-back can restore exactly the columns s
    // to t - 1.
    const std::vector<SymbolRecord> kept(sym.begin() + s, sym.begin() + t);
    const bool two_or_more = s != t - 1;
    bool changed = false;
    switch (tool) {
    case tool_add_beam:
        changed = two_or_more && BeamSelection(voice, s, t - 1);
        break;
    case tool_by_beat:
        GroupBeamsByMeter(voice, s, t);
        changed = true;
        break;
    case tool_remove_beams:
        clear_beams_in_range(voice, s, t - 1);
        changed = true;
        break;
    case tool_slur:
    case tool_remove_slur: {
        if (!two_or_more || sym[s].type != NOTE || sym[t - 1].type != NOTE)
            return 0;
        SymbolRecord& a = sym[s];
        SymbolRecord& z = sym[t - 1];
        if (tool == tool_slur) {
            ++a.slur_starts;
            ++z.slur_ends;
        } else if (a.slur_starts - a.tie_starts > 0 && z.slur_ends - z.tie_ends > 0) {
            // Only a slur goes; the "-" ties among the counts stay.
            --a.slur_starts;
            --z.slur_ends;
        }
        changed = true;
        break;
    }
    default:
        if (tool < tool_triplet || tool > tool_nonuplet || !two_or_more)
            return 0;
        // 32871 gives 3, 32872 gives 5, 32873 gives 7 and 32874 gives 9.
        sym[s].tuplet_p = 3 + 2 * (tool - tool_triplet);
        sym[s].tuplet_q = 0;
        sym[s].tuplet_r = sym[s].tuplet_p;
        changed = true;
        break;
    }
    if (!changed)
        return 0;
    BeginScriptUndoGroup();
    const int written = WriteBackRange(voice, s, t - 1);
    EndScriptUndoGroup();
    if (written != 1) {
        std::copy(kept.begin(), kept.end(), sym.begin() + s);
        return -1;
    }
    return 1;
}

int OnGroupNotes()
{
    if (!HasRangeSelection())
        return 0;
    const int voice = CaretVoice();
    // The selection counts display columns; subtracting the row's offset gives symbol indices. A
    // start that turns negative is rejected by GroupNotes.
    const int offset = DisplayOffset(EditState.EditRow);
    return GroupNotes(voice, EditState.SelStart - offset, EditState.SelEnd - offset, EditToolState.beam_tool);
}
