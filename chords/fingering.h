#pragma once
// Automatic fingering of a chord shape and the fingers the diagrams show.
#include "chords/chord_shape.h"

// 1 when the largest fret, taken as at least 3, is below 5.
int ChordFitsFourFrets(const ChordShape& shape);

// 1 when fingers were assigned, 0 when the rules give none. The output is
// always defined: all 0 when the shape does not fit four frets; on the other
// failures the lowest pressed string holds finger 1 and the rest 0.
int ComputeChordFingers(const ChordShape& shape, int (&fingers)[chord_string_count]);

// The fingers the drawers show: the stored ones for kind 2, else computed.
void ChordDisplayFingers(const ChordShape& shape, int (&fingers)[chord_string_count]);

struct ChordBarre {
    bool present = false;   // more than one string has finger 1
    int string = 0;         // lowest string index (string 6 = 0) with finger 1
    int fret = 0;           // its fret row
};
ChordBarre FindChordBarre(const ChordShape& shape, const int (&fingers)[chord_string_count]);
