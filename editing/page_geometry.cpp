/*
 * Lays pages out as cells in the window and converts between page numbers, view offsets, device
 * rectangles and clicks. ArrangePages or ArrangeMultiPage has to fill the PageGrid first, since
 * the other mappings read its truncated pixel fields. From there GetPageOrigin gives a pixel
 * offset, PageViewOffsets turns it into view offsets through the graphics layer, and
 * TranslateToPage, GetPageRect and HitTestPage build on that result. They share the global
 * graphics state: its zoom and offsets feed the results, and TranslateToPage leaves new offsets in
 * it. The scroll and zoom steps at the end are plain arithmetic.
 */
#include "editing/page_geometry.h"

#include <algorithm>

#include "render/graphics.h"

namespace {

int trunc_int(float v) { return static_cast<int>(v); }

// Copies the layer's view offsets when constructed and puts them back when destroyed, so a
// function can change them for a calculation and leave no trace on return.
struct OffsetsKept {
    float x = graphics.view_off_x, y = graphics.view_off_y;
    ~OffsetsKept()
    {
        graphics.view_off_x = x;
        graphics.view_off_y = y;
    }
};

}   // namespace

// The pointer leads into the static table, so it stays valid and the caller must not free it.
const MultiPageChoice* multi_page_choice(int command)
{
    for (const MultiPageChoice& c : multi_page_choices)
        if (c.command == command)
            return &c;
    return nullptr;
}

void ArrangePages(PageGrid& g, int cw, int ch, float pw, float ph, float scale)
{
    const float cell_w = pw * scale * 1.04f, cell_h = ph * scale * 1.04f;
    // A cell is the scaled page plus 4 percent. A 600 point page at scale 1 in a 1000 pixel client
    // gives a 624 pixel cell, one column, a gap of 12 and a grid offset of 188. A page too wide
    // gives 0 columns, which GetPageOrigin handles by stacking.
    g.PagesPerRow = cell_w > 0 ? trunc_int(static_cast<float>(cw) / cell_w) : 0;
    g.PageRows = cell_h > 0 ? trunc_int(static_cast<float>(ch) / cell_h) : 0;
    g.PageGapX = trunc_int(pw * scale * 0.02f);
    g.PageGapY = trunc_int(ph * scale * 0.02f);
    g.GridOffsetX = trunc_int((static_cast<float>(cw) - scale * pw * static_cast<float>(g.PagesPerRow) * 1.04f) * 0.5f);
    g.GridOffsetY = trunc_int((static_cast<float>(ch) - scale * ph * static_cast<float>(g.PageRows) * 1.04f) * 0.5f);
    g.PageScale = scale;
    g.CellWidth = trunc_int(cell_w);
    g.CellHeight = trunc_int(cell_h);
    g.PageWidth = trunc_int(pw);
    g.PageHeight = trunc_int(ph);
}

void ArrangeMultiPage(PageGrid& g, int cw, int ch, float pw, float ph)
{
    const float columns = static_cast<float>(std::max(g.PagesPerRow, 1));
    const float rows = static_cast<float>(std::max(g.PageRows, 1));
    float t = 0;
    if (cw > 0 && pw > 0 && ph > 0) {
        // The tighter side sets the scale. Two 600 by 800 pages side by side in a 1000 by 800
        // client compare 0.8 with 0.67, so the width decides: 1000 / 1248, about 0.8.
        if (static_cast<float>(ch) / static_cast<float>(cw) >= (rows * ph) / (columns * pw))
            t = static_cast<float>(cw) / (columns * pw * 1.04f);
        else
            t = static_cast<float>(ch) / (rows * ph * 1.04f);
    }
    g.PageGapX = trunc_int(pw * t * 0.04f * 0.5f);
    g.PageGapY = trunc_int(ph * t * 0.04f * 0.5f);
    g.GridOffsetX = trunc_int((static_cast<float>(cw) - pw * columns * t * 1.04f) * 0.5f);
    g.GridOffsetY = trunc_int((static_cast<float>(ch) - ph * rows * t * 1.04f) * 0.5f);
    g.PageScale = t;
    g.CellWidth = trunc_int(pw * t * 1.04f);
    g.CellHeight = trunc_int(ph * t * 1.04f);
    g.PageWidth = trunc_int(pw);
    g.PageHeight = trunc_int(ph);
}

PagePoint GetPageOrigin(const PageGrid& g, int page)
{
    const int d = page - 1;
    const int columns = g.PagesPerRow;
    if (g.PageLayoutMode == page_layout_multi) {
        // The row wraps at the screen's row count, so pages of different screens share positions:
        // with 2 columns and 1 row, page 3 lands where page 1 does.
        const int c = std::max(columns, 1), r = std::max(g.PageRows, 1);
        return PagePoint{-g.PageGapX - (d % c) * g.CellWidth - g.GridOffsetX,
                         -g.PageGapY - g.GridOffsetY - ((d / c) % r) * g.CellHeight};
    }
    if (columns >= 1)
        return PagePoint{-g.PageGapX - (d % columns) * g.CellWidth - g.GridOffsetX,
                         -g.PageGapY - (d / columns) * g.CellHeight};
    // A page wider than the window: pages stack at x 0.
    return PagePoint{0, -(d * g.CellHeight)};
}

ViewOffsets PageViewOffsets(const PageGrid& g, int page, int factor)
{
    // The offsets must be zero during the conversion, or the current scroll position would enter
    // the result; kept restores them on return.
    const OffsetsKept kept;
    graphics.view_off_x = graphics.view_off_y = 0;
    const PagePoint o = GetPageOrigin(g, page);
    const int f = std::max(factor, 1);
    ViewOffsets v;
    ps_device_to_user(f * o.x, f * o.y, v.x, v.y);
    // The user position at zero translation is the offset in scaled units.
    v.x = v.x * graphics.scale_x + graphics.trans_x;
    v.y = v.y * graphics.scale_y + graphics.trans_y;
    return v;
}

void TranslateToPage(const PageGrid& g, int page, int factor)
{
    // The helper has already restored the old offsets when it returns, so the two assignments
    // below last.
    const ViewOffsets v = PageViewOffsets(g, page, factor);
    graphics.view_off_x = v.x;
    graphics.view_off_y = v.y;
}

PageRect GetPageRect(const PageGrid& g, int page, const PageRect& clip, float pixel_ratio)
{
    const ViewOffsets v = PageViewOffsets(g, page, 1);
    // The page's corner is where the scroll offsets put the page's own offsets.
    const float ratio = pixel_ratio > 0 ? pixel_ratio : 1;
    const float z = graphics.zoom * ratio;
    const int left = trunc_int((-v.x - graphics.view_off_x) * z);
    const int top = trunc_int((v.y + graphics.view_off_y) * z) * graphics.flip_y;
    const float scale = g.PageScale * ratio;
    PageRect r{left, top, left + trunc_int(static_cast<float>(g.PageWidth) * scale),
               top + trunc_int(static_cast<float>(g.PageHeight) * scale)};
    r.left = std::max(r.left, clip.left);
    r.top = std::max(r.top, clip.top);
    r.right = std::min(r.right, clip.right);
    r.bottom = std::min(r.bottom, clip.bottom);
    // Whatever lies wholly outside clip becomes the all-zero rectangle, not one with crossed
    // edges.
    if (r.empty())
        return PageRect{};
    return r;
}

PageHit HitTestPage(const PageGrid& g, int page_count, int dx, int dy)
{
    PageHit hit;
    const float z = graphics.zoom;
    if (!(z > 0))
        return hit;
    // A clip this wide keeps the page's real corner, from which the click is measured; a cut
    // corner would shift the result.
    constexpr int far = 1 << 28;
    const PageRect everywhere{-far, -far, far, far};
    for (int p = 1; p <= page_count; ++p) {
        const PageRect r = GetPageRect(g, p, everywhere);
        const float px = static_cast<float>(dx - r.left) / z;
        const float py = -static_cast<float>(dy - r.top) / z;
        // The comparisons are strict, so a point exactly on a page's edge misses it. The first
        // match ends the search, so the lowest page number wins.
        if (px > 0 && -py > 0 && px < static_cast<float>(g.PageWidth) && -py < static_cast<float>(g.PageHeight)) {
            hit.page = p;
            hit.x = px;
            hit.y = py;
            return hit;
        }
    }
    return hit;
}

int multi_page_scroll_position(int code, int p, int min, int max, int a, int thumb)
{
    switch (code) {
    case 0:
        return min + a < p ? p - 1 : min;
    case 1:
        return p < max - a ? p + 1 : p;
    case 2:
        // With min 1 and a 4, position 6 goes back to 2, while 5 goes to min. Forward, with max
        // 10, 5 moves to 9 but 6 stays.
        return min + a < p ? p - a : min;
    case 3:
        return p < max - a ? p + a : p;
    case 4:
        return thumb;
    default:
        return p;
    }
}

int page_grid_scroll_position(int code, int p, int min, int max, int thumb)
{
    switch (code) {
    case 0:
        return std::max(p - 10, min);
    case 1:
        return std::min(p + 10, max);
    case 2:
        return std::max(p - 50, min);
    case 3:
        return std::min(p + 50, max);
    case 4:
        return thumb;
    default:
        return p;
    }
}

int first_page_at(int position, int a)
{
    a = std::max(a, 1);
    // With 4 pages per screen, position 6 gives 4 * (5 / 4) + 1 = 5. Positions below 1 count as 1.
    return a * ((std::max(position, 1) - 1) / a) + 1;
}

int magnifier_zoom_index(int index, bool zoom_in)
{
    // zoom_table falls with the index, so zooming in lowers it: from 3 (1.0) to 2 (1.5).
    if (zoom_in)
        return index >= 1 ? index - 1 : index;
    return index <= 6 ? index + 1 : index;
}
