#pragma once
// Tablature: one line of a voice of display style 2 drawn from line_symbols,
// exactly as the output driver calls the staff drawer. Six lines s apart
// (s = tabstringsep) lie at y = 0 .. 5s; a fret of string k of "standardtab"
// is written on the line at y = (6 - k) s, so string 1 is the top line. Every
// style draws the lines, the "TAB" sign, bars, time signatures, rests,
// decorations, ties, slurs, tuplets, bar numbers and endings; only
// "standardtab" draws frets, the rhythm under the lines, grace notes, chord
// strokes, strum marks, chord diagrams, chord texts and finger texts. With
// measure_only set nothing is drawn, but gchord_base and the texts' places
// are still stored.
#include <functional>
#include <string>
#include <vector>

#include "notation/score.h"

// ---- The chord diagrams ----------------------------------------------------------
// Draws the diagram of a chord name with its grid's bottom-left corner at
// (x, base) when the score's chord list or the dictionary knows the name, and
// says whether one did. The chord folder registers it at start-up; unset, no
// chord is known and chord names are drawn as texts.
using TabChordDiagram = std::function<bool(const char* name, float x, float base)>;
void set_tab_chord_diagram(TabChordDiagram draw);
bool draw_tab_chord_diagram(const char* name, float x, float base);

// ---- Styles and heads -----------------------------------------------------------
constexpr int TAB_FRENCH = 50;
constexpr int TAB_GUITAR = 51;
constexpr int TAB_ITALIAN7 = 53;
constexpr int TAB_STANDARD = 61;

// The clef type of the current voice (its tablature style).
int tab_style();
// The line (1..8) a string lies on in the current voice's style.
int tab_string_line(int string);
// 0 for "frenchtab" (its letters stand between the lines), else s / 4.
float tab_text_offset();
// Largest string of the heads (at most 7; 0 without heads) and the smallest
// (at most 7; 7 without heads). Only notes have heads here.
int highest_string(const SymbolRecord& s);
int lowest_string(const SymbolRecord& s);
// Index of the head on string k, -1 when none.
int head_on_string(const SymbolRecord& s, int k);
// The next string of the chord above k (styles 50, 51, 61), 0 when none.
int next_string_up(const SymbolRecord& s, int k);
// 1 when a decoration code is a strum mark (212..216).
int has_strum_mark(const SymbolRecord& s);

// Set by the first "diapasons are ignored" warning of the program run: the
// note warning is printed once.
extern int diapason_warned;

// ---- The line pass --------------------------------------------------------------
// below: height kept free under the tablature; staff_length: length of the
// lines. bottom_out receives the lowest y used less below, done_out 0.
void draw_tab_symbols(float below, float staff_length, float& bottom_out, float& done_out);

// ---- Symbols ----------------------------------------------------------------------
// `lines` lines s apart upwards from the current point, only the visible part.
void draw_tab_lines(float length, float s, int lines);
// A piece of string line left out behind a fret number: line `line` (0 the
// bottom one) from x1 to x2.
struct TabLineGap {
    int line;
    float x1, x2;
};
// The pieces of the lines that the fret numbers of draw_first..draw_last
// cover, a unit wider each side; nothing outside "standardtab".
std::vector<TabLineGap> fret_number_gaps();
// draw_tab_lines with each line interrupted at its gaps.
void draw_tab_lines_with_gaps(float length, float s, int lines, const std::vector<TabLineGap>& gaps);
// Room right of the "TAB" sign's x for the sign and a gap before the time
// signature, in points.
float tab_sign_right_room();
// The shown text of a fret code: the number, or "×" for a muted string.
std::string fret_text(int fret_code);
// x of each grace note of a note with `room` before it, the last one nearest;
// empty when they do not fit (too little room) or there are none.
std::vector<float> tab_grace_positions(float x, float room, const SymbolRecord& note);
// The letters T, A, B of the key-signature place.
void draw_tab_clef(float x, int lines);
// The fret number (fret code - 97), or "×" for 217, centred on the string's line.
void draw_fret_text(float x, int string, int fret_code);
void draw_tab_bar(float x, const SymbolRecord& bar);
void draw_tab_timesig(float x, const SymbolRecord& symbol);
// space: distance to the next symbol; room: to the previous one.
void draw_standardtab_note(float x, float space, float room, const SymbolRecord& note, bool frets);
void draw_tab_graces(float x, float space, float room, const SymbolRecord& note);
// Strokes through the strings a chord skips.
void draw_chord_gap_lines(float x, const SymbolRecord& note);
// The stroke from the chord's lowest-sounding string down to the rhythm.
void draw_chord_stem(float x, const SymbolRecord& note);
// Decorations and strum marks; top_out is the highest y they reach.
void draw_tab_decorations(float x, const SymbolRecord& symbol, float& top_out);
void draw_tab_bar_numbers();
void draw_tab_endings();

// The ties (with H, P, S), slurs and tuplets of the line.
void draw_tab_tuplets();
void draw_tab_ties();
void draw_tab_slurs();
void draw_tab_slur_range(int i, int j, int level);
void draw_tab_slur_between(int i, int j, int n, int level);
