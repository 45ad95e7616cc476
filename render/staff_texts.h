#pragma once
// Texts around a staff line: bar labels and bar numbers, guitar-chord texts
// (several lines, small accidentals inside) and the lyric lines below.
#include <string_view>

struct SymbolRecord;

// The bytes that stand for small accidentals inside a guitar-chord text.
constexpr unsigned char gchord_sharp_byte = 129;
constexpr unsigned char gchord_flat_byte = 130;
constexpr unsigned char gchord_natural_byte = 131;
constexpr int gchord_line_capacity = 8;

// Bar labels and numbers of draw_first..draw_last (the system's top voice).
void draw_bar_numbers();
// The same at height y; the number of a bar before the line's first note or
// rest (when numbers are not counted) right-aligned at the line start, at
// height start_y.
void draw_bar_numbers_at(float y, float start_y);
// The guitar-chord texts of notes and rests of draw_first..draw_last.
void draw_gchord_texts();
// The box that the guitar-chord text of s takes once drawn at its
// gchord_base, in points of the staff; false when s shows none above.
bool gchord_text_box(const SymbolRecord& s, float& left, float& right, float& bottom, float& top);
// An annotation placed by its first byte, as the screen editor writes it in
// staff and numbered voices: "^" above the staff, "_" below. Gives true for
// "_" and takes the sign off text; every other text stays as it is.
bool annotation_below(std::string_view& text);
// The annotations "_..." of notes and rests of draw_first..draw_last, each on
// one line under note_bottom; note_bottom is lowered under them, so lyrics
// and the line's extent keep clear. Nothing changes without such a text.
void draw_below_annotations(float& note_bottom);
// text from (x, y), each byte 129/130/131 drawn as a small sharp/flat/natural.
void draw_text_with_accidentals(std::string_view text, float x, float y);
// Lays out (and, unless measuring, draws) up to verse_y_count lyric lines of
// the current voice under the line; stores each line's y in verse_y and gives
// the lowest y used, less `below`, in bottom_out.
void draw_lyrics(int line_count, float note_bottom, float below, float& bottom_out);
// True when the first length bytes of text end inside a double-byte character.
bool ends_in_half_char(std::string_view text, int length);

// The room, in points, that draw_lyrics gives a syllable left and right of
// its note's x in the current font of size points: the text is centred on its
// core, so leading and trailing punctuation make the sides differ. A syllable
// that a hyphen follows keeps the hyphen's width on the right; "_", "^" and a
// blank show no text and take no room. Neighbours on one lyric line keep
// lyric_gap (size) between them, half on each facing side that ends in a
// single-byte character (a double-byte character carries its own room).
void lyric_syllable_room(std::string_view syllable, float size, float& left, float& right);
inline float lyric_gap(float size) { return 0.25f * size; }
// The lowest y that the notes of the drawn range and what hangs under them
// reach (down stems, tuplet numbers under a down beam); 0 when nothing goes
// below the staff. Lyric lines are kept under it.
float lowest_under_notes();

#include <string>
#include <vector>

// The lines of a guitar-chord text split at each "\n" (backslash, n), at most
// gchord_line_capacity; the last line keeps any further separators. Neither a
// marker nor a separator is ever read from the second byte of a GBK character.
std::vector<std::string> split_gchord_lines(std::string_view text);
