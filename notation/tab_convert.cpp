// Texts of string-fret pairs and tie kinds, and the pitched copy of a
// tablature voice.
#include "notation/tab_convert.h"

#include <algorithm>

#include "notation/tab_parser.h"

namespace {

struct OpenString {
    int pitch;      // staff pitch of the open string
    int semitone;   // within the octave, C = 0
};

// Standard tuning, string 1 first; the seventh string is a fourth below the
// sixth, as on a seven-string guitar.
constexpr OpenString tuning[tab_string_limit] = {
    {32, 4}, {29, 11}, {27, 7}, {24, 2}, {21, 9}, {18, 4}, {15, 11},
};

struct ChromaticStep {
    int step;   // diatonic step from C
    int sharp;
};
constexpr ChromaticStep chromatic[12] = {
    {0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {3, 0}, {3, 1}, {4, 0}, {4, 1}, {5, 0}, {5, 1}, {6, 0},
};

}   // namespace

void fret_text(int string, int fret_code, std::string& out)
{
    out.clear();
    if (string >= 1 && string <= tab_string_limit)
        out += static_cast<char>('a' + string - 1);
    if (fret_code == fret_code_muted)
        out += 'x';
    else
        out += std::to_string(fret_code - fret_code_base);
}

void tie_kind_text(int kind, std::string& out)
{
    switch (kind) {
    case TIE_PLAIN:
        out = "-";
        break;
    case TIE_HAMMER_ON:
        out = "-H-";
        break;
    case TIE_PULL_OFF:
        out = "-P-";
        break;
    case TIE_SLIDE:
        out = "-S-";
        break;
    default:
        out.clear();
        break;
    }
}

void chord_fret_list(const TabChordFrets* chord, int out[6])
{
    for (int k = 1; k <= 6; ++k) {
        if (!chord) {
            out[k - 1] = 0;
            continue;
        }
        const int row = chord->frets[6 - k];
        // An open string sounds at fret 0 whatever the diagram's first row.
        if (row > 0)
            out[k - 1] = row + chord->base_fret - 1;
        else if (row == 0)
            out[k - 1] = 0;
        else
            out[k - 1] = chord->base_fret - 1;
    }
}

TabPitch tab_to_pitch(int string, int fret)
{
    // Strings outside the table (only edits can make them) sound as the
    // nearest string; frets below 0 as the open string.
    const OpenString& open = tuning[std::clamp(string, 1, tab_string_limit) - 1];
    fret = std::max(fret, 0);
    const int k = (open.semitone + fret) % 12;
    const ChromaticStep& base = chromatic[open.semitone];
    const ChromaticStep& played = chromatic[k];
    TabPitch result;
    result.pitch = (played.step - base.step + 7) % 7 + open.pitch + 7 * (fret / 12);
    result.sharp = (played.sharp - base.sharp + 2) % 2;
    return result;
}

void tab_symbols_to_pitches(std::vector<SymbolRecord>& symbols, int shift)
{
    int chord_frets[6] = {};
    for (SymbolRecord& s : symbols) {
        if ((s.text_kind == 1 || s.text_kind == 2) && s.text[0] != '\0') {
            TabChordFrets chord;
            if (find_tab_chord(s.text, chord))
                chord_fret_list(&chord, chord_frets);
        }
        if (s.type != NOTE)
            continue;
        for (NoteHead& h : s.heads) {
            const int string = h.pitch;
            int fret = h.accidental - fret_code_base;
            if (h.accidental == fret_code_muted)
                // The chord has six strings; a seventh string plays open.
                fret = string >= 1 && string <= 6 ? chord_frets[string - 1] : 0;
            const TabPitch p = tab_to_pitch(string, fret);
            h.pitch = p.pitch - shift;
            h.accidental = p.sharp ? ACC_SHARP : ACC_NONE;
        }
    }
}

int tab_voice_to_pitches(int voice, std::vector<SymbolRecord>& out)
{
    out.clear();
    if (!is_tab_voice(voice))
        return 0;
    if (static_cast<std::size_t>(voice) < laid_out_symbols.size())
        out = laid_out_symbols[static_cast<std::size_t>(voice)];
    tab_symbols_to_pitches(out, 0);
    return 1;
}
