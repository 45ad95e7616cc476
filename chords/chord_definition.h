#pragma once
// One-line chord definitions: "Cadd9=1;X,3,2,0,3,0", with fingers
// "F=1;1(1),3(3),3(4),2(2),1(1),1(1)", or a bare name standing for the
// built-in chord of that name.
#include "chords/chord_shape.h"

#include <cstdio>
#include <string>
#include <string_view>

// 0 invalid, 1 full definition, 2 bare name (only the name is set).
int ParseChordDefinition(std::string_view text, char (&name)[chord_name_size], int& base_fret,
                         int (&frets)[chord_string_count], int (&fingers)[chord_string_count], int& fingers_given);
// The value of the digit run at the start of text and its length; -1 and 0
// when text does not start with a digit. Runs too long for an int give INT_MAX.
int ParseChordNumber(std::string_view text, int& digit_count);
// One string entry: "X"/"x" (fret -1), or a fret 0..4, a fret 1..4 optionally
// followed at once by "(finger)". 1 when valid; used = the bytes it took.
int ParseStringEntry(std::string_view text, int& fret, int& finger, int& used);

// A full definition gives a fresh shape (kind 2 when it gives fingers); a bare
// name copies the dictionary entry. 1, or 0 (shape untouched) when the text is
// invalid or no dictionary entry has the bare name.
int ChordShapeFromDefinition(std::string_view text, ChordShape& shape);

// Appends the written form, always in full, without line end.
void AppendChordDefinition(std::string& text, const ChordShape& shape);
// One library line without its line end: the written form for a definition,
// the bare name for a copy of a built-in chord.
std::string ChordLibraryLine(const ChordShape& shape);
// The library line and "\n".
void WriteChordDefinition(std::FILE* file, const ChordShape& shape);
