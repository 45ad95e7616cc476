// Stand-ins for routines whose owners have not landed (see staff_seams.h).
#include "render/staff_seams.h"

#include <algorithm>

#include "render/graphics.h"
#include "render/output.h"

// ---- Row hit-test geometry: replaced by the screen editor's hit tests ---------
// These follow the hit tests' rules over the row tables of the output driver.
namespace {

const std::vector<SymbolRecord>* row_symbols(int row, int& count)
{
    count = 0;
    if (row < 0 || row >= display_row_capacity || static_cast<std::size_t>(row) >= laid_out_symbols.size())
        return nullptr;
    const std::vector<SymbolRecord>& symbols = laid_out_symbols[row];
    count = std::clamp(RowSymbolCount[row], 0, static_cast<int>(symbols.size()));
    return &symbols;
}

}  // namespace

void FindSymbolRangeInX(int row, int x1, int x2, int& first, int& last)
{
    int n = 0;
    const std::vector<SymbolRecord>* symbols = row_symbols(row, n);
    first = n;
    last = n - 1;
    if (!symbols || n == 0)
        return;
    const float saved_x = graphics.trans_x, saved_y = graphics.trans_y;
    graphics.trans_x = VoiceRowOrigins[row].origin_x;
    graphics.trans_y = VoiceRowOrigins[row].origin_y;
    float ux1 = 0, ux2 = 0, uy = 0;
    ps_device_to_user(x1, 0, ux1, uy);
    ps_device_to_user(x2, 0, ux2, uy);
    graphics.trans_x = saved_x;
    graphics.trans_y = saved_y;

    for (int i = 0; i < n; ++i) {
        if ((*symbols)[i].x >= ux1) {
            first = i;
            break;
        }
    }
    if ((*symbols)[0].x >= ux2) {
        last = 0;
        return;
    }
    for (int i = n - 1; i >= 0; --i) {
        if ((*symbols)[i].x < ux2) {
            last = i;
            break;
        }
    }
}

void ExtendToBeamStart(int row, int& index)
{
    int n = 0;
    const std::vector<SymbolRecord>* symbols = row_symbols(row, n);
    if (!symbols)
        return;
    index = std::clamp(index, 0, std::max(n - 1, 0));
    while (index > 0 && index < n && (*symbols)[index].type == NOTE && !(*symbols)[index].beam_start)
        --index;
}

void ExtendToBeamEnd(int row, int& index)
{
    int n = 0;
    const std::vector<SymbolRecord>* symbols = row_symbols(row, n);
    if (!symbols)
        return;
    index = std::clamp(index, 0, std::max(n - 1, 0));
    // A row without its staff-end symbol ends the scan at its last symbol.
    while (index < n - 1 && (*symbols)[index].type == NOTE && !(*symbols)[index].beam_end)
        ++index;
}
