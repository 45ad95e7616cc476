#pragma once
// The chord diagram in the score, through the graphics layer: a grid of at
// least three rows, dots or finger numbers, open and muted marks, the base
// fret and the name, as the chord settings of the current format ask.
#include "chords/chord_shape.h"

// (x, y) is the bottom-left corner of the grid in user units (y upwards).
// Draws nothing while measuring or without a target context.
void DrawChordDiagram(float x, float y, const ChordShape& shape);
