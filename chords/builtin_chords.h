#pragma once
// The table the dictionary is filled from.

struct BuiltInChord {
    const char* name;
    int frets[6];    // string 6 first; -1 not played
    int base_fret;   // 0 is stored as 1
    int kind;        // 0 basic chord, 1 other
};

extern const BuiltInChord built_in_chords[];
extern const int built_in_chord_count;
