/*
 * Answers questions about the stored layout: which voice and symbols a display row holds, which
 * symbols a device span covers, and which lines a page takes. Row queries check the row index
 * first and get their symbols through row_symbols, so their loops run over a span that may simply
 * be empty. Page queries read PagedLayout, where pages and lines count from 1. The one piece of
 * shared state touched is the graphics translation, which symbols_in_device_span borrows and puts
 * back.
 */
#include "render/layout_geometry.h"

#include <algorithm>

#include "render/geometry_range.h"
#include "render/graphics.h"
#include "render/output.h"

namespace {

bool is_row(int row) { return row >= 0 && row < display_row_capacity && row <= last_row; }

}   // namespace

// last_row is an index, so -1 gives a count of 0.
int row_count() { return std::clamp(last_row + 1, 0, display_row_capacity); }

int row_voice(int row)
{
    if (!is_row(row) || row >= voice_capacity)
        return -1;
    return RowVoice[row];
}

// The span points into the live vector and must not be kept across a new layout or a change of
// that vector's size.
std::span<const SymbolRecord> row_symbols(int row)
{
    if (!is_row(row) || static_cast<std::size_t>(row) >= laid_out_symbols.size())
        return {};
    // While a row is lent, its symbols are in line_symbols and not in its own slot.
    const std::vector<SymbolRecord>& symbols = row == lent_row ? line_symbols : laid_out_symbols[row];
    const int n = std::clamp(RowSymbolCount[row], 0, static_cast<int>(symbols.size()));
    return std::span<const SymbolRecord>(symbols.data(), static_cast<std::size_t>(n));
}

RowOrigin row_origin(int row) { return is_row(row) ? VoiceRowOrigins[row] : RowOrigin{}; }

LineExtent continuous_extent()
{
    LineExtent e;
    for (int r = 0; r < row_count(); ++r) {
        const std::span<const SymbolRecord> symbols = row_symbols(r);
        if (!symbols.empty())
            e.width = std::max(e.width, symbols.back().x + VoiceRowOrigins[r].origin_x);
    }
    // y grows upwards: a first top of 700 and a last bottom of 450 give a depth of 250.
    if (row_count() > 0)
        e.depth = std::max(0.0f, VoiceRowOrigins[0].top_y - VoiceRowOrigins[row_count() - 1].bottom_y);
    return e;
}

SymbolRange symbols_in_device_span(int row, int x1, int x2)
{
    const std::span<const SymbolRecord> symbols = row_symbols(row);
    const int n = static_cast<int>(symbols.size());
    // Starts out as an empty range, with first one past last, for a row without symbols.
    SymbolRange range{n, n - 1};
    if (n == 0)
        return range;
    // The row's symbols are in user units from the row's origin.
    const float saved_x = graphics.trans_x, saved_y = graphics.trans_y;
    // ps_device_to_user works with the current translation, so the row's origin stands in for it
    // during the two conversions. Leaving it there would shift whatever is drawn next.
    graphics.trans_x = VoiceRowOrigins[row].origin_x;
    graphics.trans_y = VoiceRowOrigins[row].origin_y;
    float ux1 = 0, ux2 = 0, uy = 0;
    ps_device_to_user(x1, 0, ux1, uy);
    ps_device_to_user(x2, 0, ux2, uy);
    graphics.trans_x = saved_x;
    graphics.trans_y = saved_y;

    // Both scans rely on x rising along the row. For x of 10, 20, 30, a span from 15 to 30 gives
    // 1..1, and a span from 12 to 18 gives first 1 and last 0, which is empty.
    for (int i = 0; i < n; ++i) {
        if (symbols[i].x >= ux1) {
            range.first = i;
            break;
        }
    }
    if (symbols[0].x >= ux2) {
        range.last = 0;
        return range;
    }
    for (int i = n - 1; i >= 0; --i) {
        if (symbols[i].x < ux2) {
            range.last = i;
            break;
        }
    }
    return range;
}

int beam_group_start(int row, int index)
{
    const std::span<const SymbolRecord> symbols = row_symbols(row);
    const int n = static_cast<int>(symbols.size());
    index = std::clamp(index, 0, std::max(n - 1, 0));
    // A symbol that is not a NOTE stops the walk as well, so a rest or bar gives back its own
    // index.
    while (index > 0 && index < n && symbols[index].type == NOTE && !symbols[index].beam_start)
        --index;
    return index;
}

int beam_group_end(int row, int index)
{
    const std::span<const SymbolRecord> symbols = row_symbols(row);
    const int n = static_cast<int>(symbols.size());
    index = std::clamp(index, 0, std::max(n - 1, 0));
    // A row without its staff-end symbol ends the scan at its last symbol.
    while (index < n - 1 && symbols[index].type == NOTE && !symbols[index].beam_end)
        ++index;
    return index;
}

int page_count() { return std::clamp(PagedLayout.page_count, 0, paged_page_capacity); }

LineRange page_lines(int page)
{
    if (page < 1 || page > page_count())
        return {};
    const int lines = std::clamp(PagedLayout.line_count, 0, paged_line_capacity);
    const int first = std::max(PagedLayout.page_first_line[page], 1);
    int last = page < page_count() ? PagedLayout.page_first_line[page + 1] - 1 : lines;
    // A pagination cut at the last page leaves the lines after it unshown.
    if (page == paged_page_capacity && PagedLayout.page_first_line[page + 1] > first)
        last = PagedLayout.page_first_line[page + 1] - 1;
    return LineRange{first, std::min(last, lines)};
}

float paged_line_height(int line)
{
    if (line < 1 || line > std::clamp(PagedLayout.line_count, 0, paged_line_capacity))
        return 0;
    float h = 0;
    for (float e : PagedLayout.voice_extent[line])
        h += e;
    return h;
}

int jianpu_head_at_level(const SymbolRecord& symbol, int level)
{
    const int n = used_heads(symbol);
    if (level < 0 || level >= n)
        return -1;
    // The first two heads tell the order of the whole chord, which must therefore be sorted one
    // way or the other. With three heads stored from high to low, level 0 is head 2.
    const bool falling = n > 1 && symbol.heads[0].pitch > symbol.heads[1].pitch;
    return falling ? n - 1 - level : level;
}

// The mapping is its own inverse.
int jianpu_level_of_head(const SymbolRecord& symbol, int head) { return jianpu_head_at_level(symbol, head); }
