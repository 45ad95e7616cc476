#pragma once
// Routines that the output drivers and the staff line pass call before their
// owners exist. Each has a stand-in in staff_seams.cpp; the part that lands
// deletes its block here and there, and the callers include its own header.
#include "notation/score.h"

// ---- Hit-test geometry of the screen editor's rows ---------------------------
// The symbols of row whose x lies inside the device span [x1, x2).
void FindSymbolRangeInX(int row, int x1, int x2, int& first, int& last);
// Widened backwards to the start / forwards to the end of a beam group.
void ExtendToBeamStart(int row, int& index);
void ExtendToBeamEnd(int row, int& index);
