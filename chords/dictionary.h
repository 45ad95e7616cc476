#pragma once
// The built-in chord dictionary: a singly linked list kept in chord-name order.
#include "chords/chord_shape.h"

extern ChordShape* ChordDictionary;   // list head, null when empty

// Negative when a sorts before b: root letters ignore case, then per position
// flats before plain characters before minors before sharps.
int CompareChordNames(const char* a, const char* b);

// Empties the list and adds every built-in chord.
void FillChordDictionary();
// Inserts in front of the first entry the new name does not follow, so among
// equal names the one added last comes first.
void AddBuiltInChord(const char* name, int s6, int s5, int s4, int s3, int s2, int s1, int base_fret, int is_definition,
                     int kind);
// The first entry of exactly this name (case-sensitive), or null.
ChordShape* FindDictionaryChord(const char* name);
void FreeChordDictionary();
// Number of entries (walks the list).
int ChordDictionarySize();
