#pragma once
// The tempo through the score, for the MIDI file: the tempo the score starts
// with and a change at every "Q:" line of the tune body, placed at the time
// of the first symbol written after the line.
#include <vector>

struct TempoChange {
    long long tick;                       // 1/192 of a whole note from the start
    long long microseconds_per_quarter;   // 1 to 16777215
};

// Read from the script line model and the laid-out voices of the last engine
// run and layout. The first entry is at tick 0; ticks do not decrease, and a
// change to the tempo already in force is left out. The engine's tempo values
// (which the frame's tempo controls set) give the tempo after the last change;
// when they differ from the score's, every tempo of the map is scaled alike.
// They are as they were afterwards.
//
// The time of a change is read from the first voice marked for playing that
// is written on a staff or in tablature. A score of jianpu voices only places
// it at the first note written after the line (a rest there is not counted),
// since the beat split has rewritten those voices.
std::vector<TempoChange> score_tempo_map();
