#pragma once
// The screen editor's row hit tests under the names its callers use; they
// read the stored layout through render/layout_geometry.h.
#include "notation/score.h"

// The symbols of row whose x lies inside the device span [x1, x2).
void FindSymbolRangeInX(int row, int x1, int x2, int& first, int& last);
// Widened backwards to the start / forwards to the end of a beam group.
void ExtendToBeamStart(int row, int& index);
void ExtendToBeamEnd(int row, int& index);
