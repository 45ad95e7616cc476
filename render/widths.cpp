// Note-width curves and the left/right widths of staff and tablature symbols.
#include <algorithm>
#include <cstdio>

#include "notation/engine_setup.h"
#include "notation/format.h"
#include "platform/console.h"
#include "render/geometry.h"
#include "render/geometry_range.h"
#include "render/grace_notes.h"
#include "render/side_widths.h"
#include "render/tab_draw.h"

namespace {

// The quadratic through (0, a0), (1/2, a5), (1, a1), divided by its value at
// a quarter note.
float width_curve(float duration, float a0, float a5, float a1)
{
    // The factor is 1/192, so 192 duration units give t = 1 and a quarter note, 48 units, gives t
    // = 0.25, where the result is 1.
    const float t = duration * 0.0052083335f;
    // The curve is a0 + f t + e t^2. At t = 1/2 that is (a0 + a1) / 2 - e / 4, which comes to a5.
    // With a5 midway between a0 and a1, e is 0 and the curve is a straight line.
    const float e = 2 * (a0 + a1 - 2 * a5);
    const float f = a1 - a0 - e;
    const float quarter = a0 + f * 0.25f + e * 0.0625f;
    if (quarter == 0)
        return 1;   // spacing constants not set yet
    return (a0 + t * (f + e * t)) / quarter;
}

}   // namespace

float note_width_curve(float duration)
{
    const SpacingStyle& st = spacing_style;
    return width_curve(duration, st.f0p, st.f5p, st.f1p);
}

// Takes the x set of constants where note_width_curve takes the p set. Both are scaled to a
// quarter note, so their results are factors, not lengths.
float note_stretch_curve(float duration)
{
    const SpacingStyle& st = spacing_style;
    return width_curve(duration, st.f0x, st.f5x, st.f1x);
}

namespace {

int first_selected_voice_index()
{
    for (int v = 0; v < voice_count && v < voice_capacity; ++v)
        if (voice_table[v].selected)
            return v;
    return -1;
}

// True as well when no voice is selected, since only a selected voice of another style makes it
// false.
bool every_selected_voice_is_tab()
{
    for (int v = 0; v < voice_count && v < voice_capacity; ++v)
        if (voice_table[v].selected && voice_table[v].style != STYLE_TAB)
            return false;
    return true;
}

// Room for a bar number or label over a bar.
void add_bar_label_widths(const std::vector<SymbolRecord>& symbols, int i, int end, int voice, bool note_seen,
                          FontMeasure& fonts, float& wl, float& wr)
{
    const SymbolRecord& s = symbols[i];
    const int every = current_format.barnumbers;
    float w = 0;
    // A label wins over a bar number, but only in the first selected voice. In other voices a bar
    // with text still falls through to the number test.
    if (voice == first_selected_voice_index() && has_text(s)) {
        w = 0.5f * fonts.width(current_format.barlabelfont, text_of(s));
    } else if (every > 0 && s.value_d != 0 && s.value_d % every == 0) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", s.value_d);
        w = 0.5f * fonts.width(current_format.barnumberfont, number);
    } else {
        return;
    }
    // h estimates how high the music left of the bar reaches. A NOTE just before replaces the
    // default: ymax 10 with the stem up gives 36, above 28, so the text gets its own room; ymax 20
    // with the stem down gives 20 and the text may overhang the note.
    float h = note_seen ? 60 : 0;
    if (i > 0) {
        const SymbolRecord& prev = symbols[i - 1];
        if (prev.type == NOTE) {
            h = static_cast<float>(prev.ymax);
            if (prev.stem > 0)
                h += 26;
        }
        if (has_text(prev))
            h = 60;
    }
    wl = std::max(wl, 2.0f);
    if (h > 28)
        wl = std::max(wl, w + 1);
    // Before the first note of the range h can be 0, so the test above would reserve nothing; the
    // text's half width is kept here whatever h is.
    if (!note_seen)
        wl = std::max(wl, w + 1);
    if (i + 1 < end) {
        const SymbolRecord& next = symbols[i + 1];
        if (next.type == NOTE && next.ymax > 28)
            wr = std::max(wr, w + 2);
        if (has_text(next))
            wr = std::max(wr, w + 4);
    }
}

// Starts from the heads, adds the grace notes, then mostly raises wl and wr with max, so the order
// matters: a later minimum is compared with the sum that includes the graces. The result is left
// in the symbol, where set_staff_symbol_widths picks it up.
void set_note_widths(std::vector<SymbolRecord>& symbols, int i, int end, int voice, int note_ordinal, float paren_width,
                     FontMeasure& fonts)
{
    SymbolRecord& s = symbols[i];
    // A voice number outside the table is measured as a staff voice.
    const bool staff = !is_voice_index(voice) || voice_table[voice].style != STYLE_TAB;
    float wl = 4.5f;
    float wr = 4.5f;
    if (staff) {
        if (s.head_kind == 2) {
            wl = 6;
            wr = 14;
        } else if (s.head_kind == 3) {
            wl = 8;
            wr = 18;
        }
        // A head displaced by x moves its room along: x = 8 needs 14 on the right. An accidental
        // is measured from the same head, so shift 10 at x = 0 needs 13 on the left.
        for (int h = 0; h < used_heads(s); ++h) {
            const float x = static_cast<float>(s.heads[h].x_offset);
            wr = std::max(wr, x + 6);
            wl = std::max(wl, 6 - x);
            if (s.heads[h].accidental != 0)
                wl = std::max(wl, 3 + static_cast<float>(s.heads[h].shift) - x);
        }
    } else {
        wl = wr = 0.35f * current_format.tabfont.size;
    }

    add_slide_widths(s, wl);

    const GraceNotes& g = s.grace;
    // The count is held to the pitches that exist. The accidental list may be shorter, and
    // grace_acc takes a missing entry as no accidental.
    const int graces = std::clamp(g.count, 0, static_cast<int>(g.pitches.size()));
    if (graces > 0) {
        const auto grace_acc = [&](int k) {
            return k < static_cast<int>(g.accidentals.size()) && g.accidentals[k] != 0;
        };
        // Three graces with an accidental on the second take 10 + 11 + 7 = 28, and 1 more is added
        // below. The sum goes to the left when style is set, else to the right.
        float w = grace_acc(0) ? 13.5f : 10.0f;
        for (int k = 1; k < graces; ++k)
            w += grace_acc(k) ? 11.0f : 7.0f;
        if (g.style)
            wl += w + 1 + (graces == 1 ? lone_grace_extra_room : 0);
        else
            wr += w + 1;
    }

    // A symbol that both starts and ends its beam is unbeamed, so with its stem up it needs room
    // for a flag on the right.
    const bool alone = s.beam_start && s.beam_end;
    if (staff && alone && s.stem > 0 && s.flags > 0)
        wr = std::max(wr, 12.0f);

    if (s.dots > 0) {
        wr = std::max(wr, s.layout_d + 12);
        if (s.dots >= 2)
            wr += 3.5f;
        // Flag and dot would meet on a line.
        if (s.flags > 0 && s.stem > 0 && alone && static_cast<int>(s.y) % 6 == 0)
            wr += 5;
    }

    add_decoration_widths(s, paren_width, 1, fonts, wl, wr);

    if (staff) {
        // The neighbour decides two minimums: 7 when an up stem is followed by a down stem, 7.5
        // when both notes lie above 27. A negative index means there is no such neighbour.
        const int j = adjacent_prev_note(i, symbols);
        if (j >= 0) {
            const SymbolRecord& p = symbols[j];
            if (p.stem > 0 && s.stem < 0)
                wl = std::max(wl, 7.0f);
            if (p.y > 27 && s.y > 27)
                wl = std::max(wl, 7.5f);
        }
    }

    add_chord_text_widths(symbols, i, end, current_format.gchordfont.size, fonts, wl, wr);

    if (s.type == NOTE && s.voice >= 0)
        add_lyric_widths(voice, note_ordinal, fonts, wl, wr);

    s.left_width = wl;
    s.right_width = wr;
}

}   // namespace

void set_staff_symbol_widths(int first, int end, std::vector<SymbolRecord>& symbols, int voice)
{
    clamp_range(first, end, symbols);
    FontMeasure fonts;
    const float paren_width = 1.5f * current_format.jianpufont.size * fonts.units(current_format.jianpufont, "0");
    // One less than the notes before the range, because the loop increments before use: with 3
    // notes before first, the first NOTE here gets ordinal 3. Rests do not advance it, which keeps
    // lyrics matched to notes.
    int note_ordinal = count_notes_in_range(symbols, 0, first) - 1;
    bool note_seen = false;
    for (int i = first; i < end; ++i) {
        SymbolRecord& s = symbols[i];
        float wl = 0;
        float wr = 0;
        switch (s.type) {
        case HIDDEN:
        case STAFF_END:
        case TIMESIG:
            set_plain_widths(s, wl, wr);
            break;
        case CLEF:
            // With only tablature selected the clef keeps the widths it already has.
            if (every_selected_voice_is_tab()) {
                wl = s.left_width;
                wr = s.right_width;
            } else {
                wl = wr = 13.5f;
            }
            break;
        case KEYSIG:
            // Five units per step plus 7: value_a 0 and value_b 3 give 22. A reversed range means
            // nothing to draw and leaves 3 on both sides.
            if (s.value_a <= s.value_b) {
                wl = 2;
                wr = 5.0f * static_cast<float>(s.value_b - s.value_a) + 7;
            } else {
                wl = wr = 3;
            }
            // A tablature shows its "TAB" sign here: what follows keeps clear of it.
            if (is_voice_index(voice) && voice_table[voice].style == STYLE_TAB)
                wr = std::max(wr, tab_sign_right_room());
            break;
        case BAR:
            set_plain_widths(s, wl, wr);
            add_bar_label_widths(symbols, i, end, voice, note_seen, fonts, wl, wr);
            add_decoration_widths(s, paren_width, 1, fonts, wl, wr);
            break;
        case NOTE:
        case REST:
            if (s.type == NOTE)
                ++note_ordinal;
            note_seen = true;
            set_note_widths(symbols, i, end, voice, note_ordinal, paren_width, fonts);
            wl = s.left_width;
            wr = s.right_width;
            break;
        default:
            // An unknown type is reported and still goes on to store_widths, with both widths 0.
            lorv::console_printf(">>> cannot set width for sym type %d\n", s.type);
            break;
        }
        store_widths(s, wl, wr);
    }
}
