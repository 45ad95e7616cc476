#pragma once
// The chords the current script defines with "%%gchord" lines, in script
// order. Emptied at every engine run; looked up before the dictionary.
#include "chords/chord_shape.h"

#include <string_view>
#include <vector>

extern std::vector<ChordShape> ScoreChordList;

// 1 and a copy of the first chord of exactly this name, or 0.
int FindScoreChord(const char* name, ChordShape& shape);
void AppendScoreChord(const ChordShape& shape);
void ClearScoreChords();

// A "%%gchord" value: the chord it defines joins the list unless the list
// already holds that name (the first definition wins). 1 when added.
int AddScoreChordDefinition(std::string_view text);

// The score's chord of that name, else the dictionary's; null when neither
// has it. The pointer stays valid until either list changes.
const ChordShape* FindChordForScore(const char* name);
