#pragma once
// Pieces of the left/right widths that staff, tablature and jianpu symbols
// share: texts measured in their fonts, bar lines by kind, the room of
// decorations, chord texts and lyric syllables.
#include <cstring>
#include <string_view>
#include <vector>

#include "notation/format.h"
#include "notation/score.h"

// Texts are measured in the font they are drawn in. The pass saves the state
// before it selects its first font, restores it at the end, and selects a font
// only when the next text needs another one.
class FontMeasure {
public:
    FontMeasure();
    ~FontMeasure();
    FontMeasure(const FontMeasure&) = delete;
    FontMeasure& operator=(const FontMeasure&) = delete;

    // Width of text (its "$" codes not applied) in units of the font size.
    float units(const FontSpec& spec, std::string_view text);
    // The same in points.
    float width(const FontSpec& spec, std::string_view text) { return units(spec, text) * spec.size; }
    // Widest of the pieces of text split at the two characters "\n", each
    // the sum of its characters' widths, in units of the font size.
    float split_units(const FontSpec& spec, std::string_view text);
    // Makes spec the font of the measures that follow outside this class.
    void select(const FontSpec& spec) { use(spec); }

private:
    void use(const FontSpec& spec);
    FontSpec current_;
    bool selected_ = false;
    bool saved_ = false;
};

// The text field, never read past its capacity.
inline std::string_view text_of(const SymbolRecord& s) { return {s.text, strnlen(s.text, sizeof s.text)}; }
inline bool has_text(const SymbolRecord& s) { return s.text[0] != '\0'; }

// wl and wr of the symbols whose room is the same in every style: hidden
// spacers, staff ends, meters, and bar lines by kind (before their labels
// and decorations). Other types are left as they are.
void set_plain_widths(const SymbolRecord& s, float& wl, float& wr);
// Stores the widths in the symbol, its pl/xl and pr/xr as well.
void store_widths(SymbolRecord& s, float wl, float wr);

// Room that each slide decoration takes before a note, added to wl.
void add_slide_widths(const SymbolRecord& s, float& wl);
// Widths that the decorations of a note, rest or bar add at its sides:
// placed annotations, parentheses (paren_width each) and user decorations
// (their width times user_scale).
void add_decoration_widths(const SymbolRecord& s, float paren_width, float user_scale, FontMeasure& fonts, float& wl,
                           float& wr);
// Room of the chord text of symbol i when its neighbours have texts too; the
// text's width in units of the chord font is taken at size points.
void add_chord_text_widths(const std::vector<SymbolRecord>& symbols, int i, int end, float size, FontMeasure& fonts,
                           float& wl, float& wr);
// Half the width of each syllable that the voice's verses give the note.
void add_lyric_widths(int voice, int note_ordinal, FontMeasure& fonts, float& wl, float& wr);
