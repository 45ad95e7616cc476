// Clefs, time signatures and key signatures of a staff line. Each also keeps
// the current voice's clef and key record up to date for what follows.
#include <string>

#include "notation/diagnostics.h"
#include "notation/engine_flags.h"
#include "render/glyphs.h"
#include "render/staff_draw.h"

namespace {

// Heights of the signs 1..7 in the treble staff.
constexpr int sharp_heights[8] = {0, 24, 15, 27, 18, 9, 21, 12};
// Entry 0 is filler in both tables, since draw_keysig turns away index ranges that leave 1..7. The
// clef's offset is added to these heights later.
constexpr int flat_heights[8] = {0, 12, 21, 9, 18, 6, 15, 3};

// Line offsets of the C clefs 6..10.
constexpr int c_clef_lines[5] = {0, 1, 2, -1, -2};

bool draw_clef_glyph(float x, int type, bool small)
{
    switch (type) {
    case CLEF_TREBLE:
        small ? draw_clef_treble_small(x) : draw_clef_treble(x);
        return true;
    case CLEF_TREBLE_UP8:
    case CLEF_TREBLE_DOWN8: {
        const char position = type == CLEF_TREBLE_UP8 ? 'u' : 'd';
        small ? draw_clef_treble_8_small(x, position) : draw_clef_treble_8(x, position);
        return true;
    }
    case CLEF_BASS:
        small ? draw_clef_bass_small(x) : draw_clef_bass(x);
        return true;
    case CLEF_BASS_UP8:
    case CLEF_BASS_DOWN8: {
        const char position = type == CLEF_BASS_UP8 ? 'u' : 'd';
        small ? draw_clef_bass_8_small(x, position) : draw_clef_bass_8(x, position);
        return true;
    }
    case CLEF_ALTO:
    case CLEF_TENOR:
    case CLEF_ALTOU2:
    case CLEF_ALTOD1:
    case CLEF_ALTOD2: {
        // The table index relies on the five C clef types being consecutive from CLEF_ALTO on:
        // type 9 takes entry 3, a line offset of -1. A new C clef needs a table entry as well as a
        // case.
        const int line = c_clef_lines[type - CLEF_ALTO];
        small ? draw_clef_c_default(x, line) : draw_clef_c(x, line);
        return true;
    }
    default:
        return false;
    }
}

}   // namespace

void draw_clef(float x, const SymbolRecord& s)
{
    const int type = s.value_a;
    const bool known = type >= CLEF_TREBLE && type <= CLEF_ALTOD2;
    if (!known)
        internal_error("unknown clef type", false);
    else if (!measure_only)
        draw_clef_glyph(x, type, s.value_b != 0);
    // Done in the measuring pass as well, because draw_keysig reads this clef to place its signs;
    // a clef therefore has to be handled before the key signature that follows it.
    if (is_voice_index(current_voice))
        voice_table[current_voice].key.clef_type = type;
}

void draw_timesig(float x, const SymbolRecord& s)
{
    if (measure_only)
        return;
    select_text_font(18, 0);
    // The stacked form is the fallback, used only when draw_timesig_sign reports that it drew no
    // sign for value_c.
    if (!draw_timesig_sign(x, s.value_c))
        draw_timesig_stacked(x, s.text, std::to_string(s.value_b));
}

int draw_keysig(float x, const SymbolRecord& s)
{
    // Without a valid current voice the signs are placed as for a treble clef.
    const int clef = is_voice_index(current_voice) ? voice_table[current_voice].key.clef_type : CLEF_TREBLE;
    const int c = clef_offset_for(clef);
    const int first = s.value_a, last = s.value_b, first_natural = s.value_c, kind = s.value_d;
    // Indexes outside 1..7 name no sign.
    if (last > 7 || first < 1)
        return 0;
    // Checked even if only naturals are due, since the kind also selects the height table they
    // use.
    if (kind != ACC_SHARP && kind != ACC_FLAT) {
        internal_error("wrong type in draw_keysig", false);
        return 0;
    }
    const int* heights = kind == ACC_SHARP ? sharp_heights : flat_heights;
    int count = 0;
    for (int i = first; i <= last; ++i) {
        const float y = static_cast<float>(c + heights[i]);
        // Indexes from first_natural on become naturals at the same heights. For sharps with first
        // 1, last 3 and first_natural 3, sharps go to c + 24 and c + 15, a natural to c + 27, and
        // the result is 2.
        if (i < first_natural) {
            if (!measure_only)
                kind == ACC_SHARP ? draw_sharp(x, y) : draw_flat(x, y);
            // Counted whether or not anything is drawn, so both passes return the same number;
            // naturals take up width but do not count.
            count += kind == ACC_SHARP ? 1 : -1;
        } else if (!measure_only) {
            draw_natural(x, y);
        }
        x += 5;
    }
    return count;
}
