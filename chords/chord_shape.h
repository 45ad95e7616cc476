#pragma once
// A guitar chord as a fret diagram: name, the fret of the first row and, per
// string, the row pressed and the finger used.
#include <string_view>

constexpr int chord_name_size = 12;   // 11 bytes and the terminating zero
constexpr int chord_string_count = 6;

struct ChordShape {
    ChordShape* next = nullptr;   // dictionary link; meaningless in copies
    char name[chord_name_size] = {};
    int base_fret = 0;   // fret of the first row; 1 next to the nut
    // String 6 (lowest) first: -1 not played, 0 open, 1..4 the row from the base fret.
    int frets[chord_string_count] = {};
    int fingers[chord_string_count] = {};   // 0 none, 1..4 index to little finger
    int is_definition = 0;                  // 0 built-in copy; 1 made from a full definition
    int kind = 0;                           // 0 basic, 1 other, 2 fingers given (used as stored)
};

// No link, empty name, base fret 1, every string not played, no fingers,
// definition flag 1, kind 1.
void InitChordShape(ChordShape& shape);

// The name field as text; never reads past the field.
std::string_view ChordNameView(const ChordShape& shape);

// Stores a name into the 12-byte field, cut on a GBK character boundary.
void SetChordName(ChordShape& shape, std::string_view name);
