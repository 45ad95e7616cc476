// Left and right widths of the symbols of a jianpu voice.
#include "render/jianpu_widths.h"

#include <algorithm>

#include "notation/format.h"
#include "notation/text_measure.h"
#include "platform/console.h"
#include "render/geometry_range.h"
#include "render/graphics.h"
#include "render/jianpu_prepare.h"
#include "render/side_widths.h"

namespace {

// User decorations scale with the jianpu font.
float user_decoration_scale() { return current_format.jianpufont.size * 0.05f; }

void set_note_widths(std::vector<SymbolRecord>& symbols, int i, int end, int voice, int ordinal, float d,
                     FontMeasure& fonts)
{
    SymbolRecord& s = symbols[i];
    // Half a digit on either side, because x marks the middle of the digit.
    float wl = d * 0.5f;
    float wr = d * 0.5f;
    // Values the beat split left whole take their dashes' room.
    if (s.length == 96)
        wr += 2 * d;
    else if (s.length == 192)
        wr += 6 * d;
    else if (s.length == 144)
        wr += 4 * d;

    // Every accidental of a chord takes a full digit width, so three of them add 3 * d on the
    // left.
    for (int h = 0; h < used_heads(s); ++h)
        if (s.heads[h].accidental != 0)
            wl += d;

    add_slide_widths(s, wl);

    const GraceNotes& g = s.grace;
    const int graces = std::clamp(g.count, 0, static_cast<int>(g.pitches.size()));
    if (graces > 0) {
        // The accidentals list may be shorter than the pitches; a grace note past its end counts
        // as having none.
        const auto grace_acc = [&](int k) {
            return k < static_cast<int>(g.accidentals.size()) && g.accidentals[k] != 0;
        };
        // With d = 8, two grace notes and an accidental on the second, w is 4 + (4 + 4) = 12, and
        // the final gap makes it 13.
        float w = d * 0.5f + (grace_acc(0) ? 3.5f : 0.0f);
        for (int k = 1; k < graces; ++k)
            w += d * 0.5f + (grace_acc(k) ? 4.0f : 0.0f);
        // A nonzero style puts the grace notes before the digit, zero puts them after it.
        if (g.style)
            wl += w + 1;
        else
            wr += w + 1;
    }

    add_decoration_widths(s, d, user_decoration_scale(), fonts, wl, wr);

    if (s.dots > 0)
        wr += static_cast<float>(s.dots) * d;

    add_chord_text_widths(symbols, i, end, current_format.jianpufont.size, fonts, wl, wr);

    // Rests and continuation pieces are left out: ordinal still names the last script note, and
    // its syllable would be given room a second time.
    if (is_script_note(s))
        add_lyric_widths(voice, ordinal, fonts, wl, wr);

    s.left_width = wl;
    s.right_width = wr;
}

}   // namespace

float jianpu_digit_width()
{
    ps_gsave();
    ps_setfont_spec(current_format.jianpufont);
    float w = 0;
    text_width("0", nullptr, w, nullptr, false, false);
    ps_grestore();
    return w * current_format.jianpufont.size;
}

void set_jianpu_symbol_widths(int first, int end, std::vector<SymbolRecord>& symbols, int voice)
{
    clamp_range(first, end, symbols);
    FontMeasure fonts;
    const float d = jianpu_digit_width();
    // Syllables are indexed by the notes of the script.
    int ordinal = count_script_notes_in_range(symbols, 0, first) - 1;
    // ordinal starts one below the index of the next script note. With five script notes before
    // first it is 4, and the first one met in the range raises it to 5.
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
        // A clef keeps zero width, as jianpu shows none.
        case CLEF:
            break;
        case KEYSIG:
            // Of a key change only the last signature is shown.
            if (!(i + 1 < end && symbols[i + 1].type == KEYSIG))
                wr = current_format.jpkeysigwidth * current_format.jianpufont.size;
            break;
        case BAR:
            set_plain_widths(s, wl, wr);
            add_decoration_widths(s, d, user_decoration_scale(), fonts, wl, wr);
            break;
        case NOTE:
        case REST:
        case JIANPU_CONTINUATION:
            // Raised before the widths are set, since set_note_widths looks up the syllable of
            // this very note.
            if (is_script_note(s))
                ++ordinal;
            set_note_widths(symbols, i, end, voice, ordinal, d, fonts);
            // set_note_widths has written the fields already; reading them back lets the shared
            // store_widths call below serve this case too.
            wl = s.left_width;
            wr = s.right_width;
            break;
        // An unknown type is reported and still stored with zero widths, so no old width stays in
        // the symbol.
        default:
            lorv::console_printf(">>> cannot set width for sym type %d\n", s.type);
            break;
        }
        store_widths(s, wl, wr);
    }
}
