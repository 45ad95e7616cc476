// Notes and rests of a staff line: heads, stems, flags, dots, accidentals,
// ledger lines, and the guitar-chord base above them.
#include <algorithm>
#include <cmath>

#include "notation/engine_flags.h"
#include "render/decorations_draw.h"
#include "render/geometry_range.h"
#include "render/glyphs.h"
#include "render/grace_notes.h"
#include "render/graphics.h"
#include "render/staff_draw.h"

namespace {

// Draws notes and rests around a shared glyph anchor: each head or rest sets it, and stems, dots
// and accidentals are then placed relative to it. Heads therefore come before their stems, and
// ledger lines for the whole chord use the anchor of the last head. When measuring, anchors,
// decorations and chord-text bases are still worked out while heads, stems and rests are not
// drawn. This constant is the lowest base for a chord text, and the one every rest gets.
constexpr float gchord_floor = 38;

// Head positions are whole numbers: clef offset + 3 x pitch - 54.
int head_y(const SymbolRecord& s, int head) { return s.clef_offset + 3 * s.heads[head].pitch - 54; }

// Staff and ledger lines lie at multiples of 6, spaces 3 off them: with clef offset 0, pitch 22
// gives 12, a line, and pitch 23 gives 15, a space.
bool on_line(int y) { return y % 6 == 0; }

// A symbol length of 0 falls back to the first head's length, or stays 0 without heads.
int first_length(const SymbolRecord& s)
{
    if (s.length != 0 || s.heads.empty())
        return s.length;
    return s.heads[0].length;
}

bool has_decoration(const SymbolRecord& s, int code)
{
    return std::find(s.decorations.codes.begin(), s.decorations.codes.end(), code) != s.decorations.codes.end();
}

// Where the pixel grid puts a head at staff position y: on a line it moves
// with that line, in a space it keeps the middle of its two lines.
float head_nudge_y(int y)
{
    const float fy = static_cast<float>(y);
    if (on_line(y))
        return ps_snap_offset_y(fy);
    return (ps_snap_offset_y(fy - 3) + ps_snap_offset_y(fy + 3)) * 0.5f;
}

// The heads follow their stem's snapped column, so the stem stays attached.
float stem_nudge_x(const SymbolRecord& s, float x)
{
    if (s.stem == 0)
        return 0;
    return ps_snap_offset_x(x + (s.stem > 0 ? 3.5f : -3.5f));
}

void draw_stem_and_flags(float length, int flags, bool up)
{
    const float ax = graphics.glyph_anchor_x, ay = graphics.glyph_anchor_y;
    if (up)
        draw_stem_up(ax, ay, length);
    else
        draw_stem_down(ax, ay, length);
    if (flags > 0 && flags <= 4) {
        const PixelNudge with_stem(ps_snap_offset_x(ax + (up ? 3.5f : -3.5f)), 0);
        draw_flags(flags, up ? 'u' : 'd', ax, ay, length);
    }
}

void draw_accidental(int accidental, float distance)
{
    switch (accidental) {
    case ACC_SHARP:
        draw_sharp_at(distance);
        break;
    case ACC_NATURAL:
        draw_natural_at(distance);
        break;
    case ACC_FLAT:
        draw_flat_at(distance);
        break;
    case ACC_DOUBLE_SHARP:
        draw_double_sharp_at(distance);
        break;
    case ACC_DOUBLE_FLAT:
        draw_double_flat_at(distance);
        break;
    default:
        break;
    }
}

}   // namespace

void draw_note_head(float x, float need, float room, SymbolRecord& s, int head)
{
    if (head < 0 || head >= used_heads(s))
        return;
    const NoteHead& h = s.heads[head];
    const int y = head_y(s, head);
    const float ax = x + static_cast<float>(h.x_offset);
    graphics.glyph_anchor_x = ax;
    graphics.glyph_anchor_y = static_cast<float>(y);
    if (measure_only)
        return;

    const float fy = static_cast<float>(y);
    // The lines are drawn on whole pixels; head, dots and accidental move with them.
    const float nudge_x = stem_nudge_x(s, x), nudge_y = head_nudge_y(y);
    const PixelNudge nudge(nudge_x, nudge_y);
    if (s.head_kind == 3) {
        if (first_length(s) < 384)
            draw_head_whole(ax, fy);
        else
            draw_head_breve(ax, fy);
    } else if (s.head_kind == 2) {
        draw_head_open(ax, fy);
    } else {
        draw_head_filled(ax, fy);
    }

    if (s.dots > 0) {
        // Relative to the anchor, so the dots line up whatever the displacement.
        float d = s.layout_d + 8 - static_cast<float>(h.x_offset);
        const bool alone = s.beam_start && s.beam_end;
        if (used_heads(s) == 1 && alone && s.flags > 0 && s.stem == 1 && on_line(y))
            d += 5;
        if (s.head_kind == 2)
            d += 1;
        else if (s.head_kind == 3)
            d += 2;
        for (int k = 0; k < s.dots; ++k) {
            draw_dot_at(d, on_line(y) ? 3.0f : 0.0f);
            d += 3.5f;
        }
    }

    if (h.accidental != ACC_NONE) {
        // Accidentals spread out a little where the line gives room; a symbol
        // without left width keeps them where the layout put them.
        float stretch = 1;
        if (s.left_width > 0)
            stretch = std::clamp((room - need - 3) * 0.3f / s.left_width + 1, 1.0f, 1.2f);
        draw_accidental(h.accidental, static_cast<float>(h.shift) * stretch);
    }

    // A head displaced in a chord gets its own ledger line outside the staff,
    // snapped as the other ledger lines are.
    if (h.x_offset != 0) {
        const PixelNudge back(-nudge_x, -nudge_y);
        if (y >= 30)
            draw_ledger_line(ax, static_cast<float>(on_line(y) ? y : y - 3));
        else if (y <= -6)
            draw_ledger_line(ax, static_cast<float>(on_line(y) ? y : y + 3));
    }
}

float draw_note(float x, float need, float room, SymbolRecord& s, int flags_allowed, float& gchord_base_out)
{
    draw_grace_notes(x, need, room, s);
    // The stem direction makes the length positive: y = 12, stem_end = -9 and stem = -1 give 21.
    const float length = (s.stem_end - s.y) * static_cast<float>(s.stem);
    const int heads = used_heads(s);
    for (int i = 0; i < heads; ++i) {
        draw_note_head(x, need, room, s, i);
        if (measure_only || s.stem == 0)
            continue;
        // Only a head at s.y carries the main stem, so a chord does not get one per head; the
        // tolerance allows for float error.
        const float dy = static_cast<float>(head_y(s, i)) - s.y;
        if (dy * dy < 0.01f)
            draw_stem_and_flags(length, flags_allowed ? s.flags : 0, s.stem > 0);
        // A unison inside a chord: a second stem upwards of its own.
        if (i > 0 && s.heads[i].pitch == s.heads[i - 1].pitch)
            draw_stem_and_flags(20, flags_allowed ? s.flags : 0, true);
    }

    // A very low start keeps the extent from raising the chord-text base unless a decoration does
    // so.
    float extent = -1000;
    draw_note_decorations(x, s, extent);

    if (!measure_only && heads > 0) {
        const float ax = graphics.glyph_anchor_x;
        // Ledger lines run outwards from the staff to the outermost head: a ymax of 39 gives lines
        // at 30 and 36, and a ymax below 30 gives none.
        for (int y = -6; y >= s.ymin; y -= 6)
            draw_ledger_line(ax, static_cast<float>(y));
        for (int y = 30; y <= s.ymax; y += 6)
            draw_ledger_line(ax, static_cast<float>(y));
    }

    float base = gchord_floor;
    if (s.text[0] != '\0') {
        // The base clears the heads, the stem and the decorations: ymax 36, stem_end 45 and no
        // decorations give max(38, 44, 49) = 49.
        base = std::max({base, static_cast<float>(s.ymax) + 8, s.stem_end + 4, extent});
        if (has_decoration(s, 1))
            base = std::max(base, static_cast<float>(s.ymax) + 12);
    }
    gchord_base_out = base;
    return extent;
}

void draw_rest(float x, float y, SymbolRecord& s, float& gchord_base_out)
{
    // Set before the hidden exit, so an undrawn rest still has a valid base.
    s.gchord_base = gchord_floor;
    gchord_base_out = gchord_floor;
    if (s.hidden)
        return;
    const bool breve = s.head_kind == 3 && first_length(s) >= 384;
    // The dots of a breve rest follow this raised anchor.
    const float anchor_y = breve ? y + 6 : y;
    graphics.glyph_anchor_x = x;
    graphics.glyph_anchor_y = anchor_y;
    if (measure_only)
        return;

    if (s.head_kind == 3) {
        if (breve)
            draw_rest_breve(x, anchor_y);
        else
            draw_rest_whole(x, y);
    } else if (s.head_kind == 2) {
        draw_rest_half(x, y);
    } else {
        switch (s.flags) {
        case 0:
            draw_rest_quarter(x, y);
            break;
        case 1:
            draw_rest_8th(x, y);
            break;
        case 2:
            draw_rest_16th(x, y);
            break;
        case 3:
            draw_rest_32nd(x, y);
            break;
        default:
            draw_rest_64th(x, y);
            break;
        }
    }

    float dx = 6.5f;
    // The height may be fractional inside a beam group, so it is truncated before the line test.
    // Whole and half rests replace this offset with fixed ones below.
    float dy = static_cast<int>(y) % 6 == 0 ? 3.0f : 0.0f;
    if (s.head_kind == 3) {
        dx = 8;
        dy = -3;
    } else if (s.head_kind == 2) {
        dx = 8;
        dy = 3;
    }
    for (int k = 0; k < s.dots; ++k) {
        draw_dot_at(dx, dy);
        dx += 3.5f;
    }
}
