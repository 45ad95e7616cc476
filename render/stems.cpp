// Beam groups, stem directions and the placement of the heads of a chord.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "notation/script_reader.h"
#include "render/geometry.h"
#include "render/geometry_range.h"
#include "render/tab_counts.h"

// Marks beam groups, picks stem directions and places the heads and accidentals of chords, writing
// the results into the symbols themselves. The beam marks have to be in place before set_stems
// runs, since it reads them to give a group one direction. set_stems then makes three passes:
// directions, then place_chord_heads, whose head order and offsets follow from the direction, then
// the stem ends.
void set_beam_groups(int first, int end, std::vector<SymbolRecord>& symbols, int style)
{
    clamp_range(first, end, symbols);
    int last_beamable = -1;
    bool pending_start = false;
    for (int i = first; i < end; ++i) {
        SymbolRecord& s = symbols[i];
        // Outside staff style a rest can carry flags and take part in a group. In staff style it
        // is skipped, so it neither joins nor closes one.
        const bool candidate = s.type == NOTE || (style != STYLE_STAFF && s.type == REST);
        if (!candidate)
            continue;
        const int flags = style == STYLE_TAB ? tab_flag_count(s.length) : s.flags;
        if (pending_start) {
            s.beam_start = 1;
            pending_start = false;
        }
        if (flags > 0) {
            last_beamable = i;
            continue;
        }
        // A note without flags stands alone and closes the group before it.
        if (last_beamable >= 0)
            symbols[last_beamable].beam_end = 1;
        s.beam_start = 1;
        s.beam_end = 1;
        pending_start = true;
        // The lone note stays the last candidate. If another unflagged note follows, its beam_end
        // is merely set to 1 again.
        last_beamable = i;
    }
}

void set_stems(int first, int end, std::vector<SymbolRecord>& symbols)
{
    clamp_range(first, end, symbols);
    int b = 0;   // direction of the previous note, 0 after a non-note
    int group_dir = 0;
    bool in_group = false;
    for (int i = first; i < end; ++i) {
        SymbolRecord& s = symbols[i];
        if (s.type != NOTE) {
            b = 0;
            continue;
        }
        int stem = s.length < whole_length ? 1 : 0;
        if (s.yavg >= 12)
            stem = -stem;
        // On the middle height 12 a note follows its predecessor when they are less than 7 apart.
        // A nonzero b means that symbols[i - 1] is a note, so its yavg can be read.
        if (i > first && s.yavg == 12 && b != 0) {
            const int d = s.yavg - symbols[i - 1].yavg;
            if (d > -7 && d < 7)
                stem = b;
        }
        // The direction is settled once, at the group's first note, from the average height of its
        // notes; rests are not counted. Heights 10, 12 and 14 average 12, which alone gives down,
        // but after a note with its stem up the group goes up too. The count is at least 1 because
        // s is itself a note.
        if (s.beam_start && !s.beam_end) {
            int count = 0;
            float sum = 0;
            for (int k = i; k < end; ++k) {
                if (symbols[k].type == NOTE) {
                    ++count;
                    sum += static_cast<float>(symbols[k].yavg);
                }
                if (symbols[k].beam_end)
                    break;
            }
            const float average = sum / static_cast<float>(count);
            const int g = average < 12 ? 1 : -1;
            group_dir = (average > 11 && average < 13 && b != 0) ? b : g;
            stem = group_dir;
            in_group = true;
        } else if (in_group) {
            stem = group_dir;
        }
        if (s.beam_end)
            in_group = false;
        if (bagpipe_key)
            stem = -1;
        // This comes after the bagpipe rule, so long notes stay without a stem there as well.
        if (s.length >= whole_length)
            stem = 0;
        s.stem = stem;
        // Notes of length 96 or more leave no direction behind for the next note to follow.
        b = s.length < 96 ? stem : 0;
    }

    for (int i = first; i < end; ++i)
        if (symbols[i].type == NOTE)
            place_chord_heads(symbols[i]);

    for (int i = first; i < end; ++i) {
        SymbolRecord& s = symbols[i];
        if (s.type != NOTE)
            continue;
        // The length is counted from the head nearest the stem's end. Two heads with three flags
        // and the stem up give 16 + 4 - 1 = 19, so with ymax 12 the stem ends at 31.
        float length = used_heads(s) > 1 ? 16 : 20;
        if (s.flags == 3)
            length += 4;
        if (s.flags == 4)
            length += 9;
        if (s.flags > 2 && s.stem > 0)
            length -= 1;
        if (s.stem > 0) {
            s.y = s.ymin_f;
            s.stem_end = static_cast<float>(s.ymax) + length;
        } else if (s.stem < 0) {
            s.y = s.ymax_f;
            s.stem_end = static_cast<float>(s.ymin) - length;
        } else {
            s.y = s.ymax_f;
            s.stem_end = s.ymax_f;
        }
    }
}

namespace {

// The part of a head that follows it when the heads are reordered; the layout
// fields and the tablature marks stay with the position.
void swap_head_notes(NoteHead& a, NoteHead& b)
{
    std::swap(a.pitch, b.pitch);
    std::swap(a.length, b.length);
    std::swap(a.accidental, b.accidental);
    std::swap(a.slur_start, b.slur_start);
    std::swap(a.slur_end, b.slur_end);
    std::swap(a.tie, b.tie);
    std::swap(a.tied_from, b.tied_from);
}

// The head's layout fields take the value as their type holds it.
template <typename Field>
void store(Field& field, float value)
{
    field = static_cast<Field>(value);
}

}   // namespace

void place_chord_heads(SymbolRecord& s)
{
    const int n = used_heads(s);
    const int dir = s.stem > 0 ? 1 : -1;
    const float base_shift = s.head_kind == 3 ? 11.0f : 8.0f;
    // The defaults are written before the early return, so a single head gets them too and nothing
    // is left from an earlier placement.
    for (int j = 0; j < n; ++j) {
        s.heads[j].x_offset = 0;
        store(s.heads[j].shift, base_shift);
    }
    s.layout_c = 0;
    s.layout_d = 0;
    if (n < 2)
        return;

    // Sorts the heads from the stem's end inwards: highest first with the stem up, lowest first
    // otherwise. Equal pitches are not exchanged, so the loop ends.
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (int j = 1; j < n; ++j) {
            if (dir * (s.heads[j].pitch - s.heads[j - 1].pitch) > 0) {
                swap_head_notes(s.heads[j - 1], s.heads[j]);
                exchanged = true;
            }
        }
    }

    // Worked in floats whatever the head fields hold, so the extremes and the
    // accidental columns see the exact displacements.
    std::vector<float> offset(static_cast<std::size_t>(n), 0.0f);

    // Of a run of seconds every other head moves to the far side of the stem.
    const float second_offset = (s.head_kind == 3 ? 10.0f : 7.8f) * static_cast<float>(dir);
    // The walk starts at the head farthest from the stem's end, which keeps offset 0. With the
    // stem up and pitches 4, 3, 2, the 3 moves by 7.8 and the 4 returns to 0.
    int toggle = 0;
    float xmn = 0;
    float xmx = 0;
    for (int j = n - 2; j >= 0; --j) {
        if (std::abs(s.heads[j + 1].pitch - s.heads[j].pitch) == 1) {
            toggle = 1 - toggle;
            if (toggle == 1)
                offset[j] = second_offset;
        } else {
            toggle = 0;
        }
        xmn = std::min(xmn, offset[j]);
        xmx = std::max(xmx, offset[j]);
    }
    s.layout_c = xmn;
    s.layout_d = xmx;

    // Accidentals from the highest head down; close accidentals step left in
    // a cycle of columns.
    int k = 0;
    for (int step = 0; step < n; ++step) {
        const int j = dir > 0 ? step : n - 1 - step;
        const NoteHead& h = s.heads[j];
        float m = 0;
        int e = 99;
        // Here m is the leftmost offset among heads within 5 steps, and e the distance to the
        // nearest higher head with an accidental, 99 if there is none. With a neighbour at -7.8,
        // an undisplaced head gets 8.5 + 7.8 = 16.3.
        for (int i = 0; i < n; ++i) {
            const NoteHead& o = s.heads[i];
            if (std::abs(o.pitch - h.pitch) <= 5)
                m = std::min(m, offset[i]);
            if (i != j && o.accidental != 0 && o.pitch > h.pitch)
                e = std::min(e, o.pitch - h.pitch);
        }
        float shift = offset[j] + 8.5f - m;
        if (s.head_kind == 2)
            shift += 1;
        if (s.head_kind == 3)
            shift += 3;
        if (h.accidental != 0) {
            // Accidentals on pitches 10, 8 and 6 take columns 0, 2 and 1, adding 0, 6 and 3 to the
            // shift. A gap of 6 or more starts again at column 0.
            if (e >= 6) {
                k = 0;
            } else if (e < 4) {
                static constexpr int next_column[4] = {2, 3, 1, 0};
                k = next_column[k];
            } else {
                k = k == 0 ? 1 : k - 1;
            }
            k %= 4;
            shift += 3.0f * static_cast<float>(k);
        }
        store(s.heads[j].shift, shift);
    }
    for (int j = 0; j < n; ++j)
        store(s.heads[j].x_offset, offset[j]);
}
