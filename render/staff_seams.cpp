// The row hit tests over the stored layout (render/layout_geometry.h).
#include "render/staff_seams.h"

#include "render/layout_geometry.h"

// Both outputs are overwritten on every call, whatever range symbols_in_device_span returns.
void FindSymbolRangeInX(int row, int x1, int x2, int& first, int& last)
{
    const SymbolRange range = symbols_in_device_span(row, x1, x2);
    first = range.first;
    last = range.last;
}

void ExtendToBeamStart(int row, int& index)
{
    // An empty row leaves index unchanged, as it has no symbol for beam_group_start to look at.
    if (!row_symbols(row).empty())
        index = beam_group_start(row, index);
}

void ExtendToBeamEnd(int row, int& index)
{
    if (!row_symbols(row).empty())
        index = beam_group_end(row, index);
}
