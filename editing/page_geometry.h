#pragma once
// The page view's page grid: cells of the zoomed pages (as many columns and
// rows as fit the window) or a fixed multi-page screen, the mapping between
// page numbers and positions, and the scroll steps of both layouts. Sizes in
// pixels are truncated towards zero. The functions that map through the
// graphics layer use its zoom and view offsets as they are.
#include <array>

// Zoom combo entries 0..7; entry 8 fits the page width, 9 the page height.
constexpr std::array<float, 8> zoom_table{5.0f, 2.0f, 1.5f, 1.0f, 0.75f, 0.5f, 0.2f, 0.1f};
constexpr int zoom_fit_width_entry = 8;
constexpr int zoom_fit_height_entry = 9;

// Multi-page commands: pages per screen, page rows, pages per row.
struct MultiPageChoice {
    int command, pages, rows, columns;
};
constexpr std::array<MultiPageChoice, 5> multi_page_choices{
    {{32926, 2, 1, 2}, {32927, 3, 1, 3}, {32928, 4, 1, 4}, {32930, 6, 2, 3}, {32931, 8, 2, 4}}};
// The choice of command, null for any other (32929 is none).
const MultiPageChoice* multi_page_choice(int command);

enum PageLayoutModes : int { page_layout_grid = 0, page_layout_multi = 2 };

struct PageGrid {
    int PagesPerScreen = 1, PagesPerRow = 0, PageRows = 0;
    int PageWidth = 0, PageHeight = 0;      // points
    int GridOffsetX = 0, GridOffsetY = 0;   // centring of the grid, pixels
    int CellWidth = 0, CellHeight = 0;      // pixels
    int PageGapX = 0, PageGapY = 0;         // gap before a page in its cell, pixels
    float PageScale = 1;                    // pixels per point
    int PageLayoutMode = page_layout_grid;
    int PageScrollLock = 0;   // 3 in multi-page mode
    int FirstPageShown = 1;
};

// Cells of the page size at scale, as many columns and rows as the client holds.
void ArrangePages(PageGrid& grid, int client_width, int client_height, float page_width, float page_height,
                  float scale);
// The multi-page screen of grid's rows and columns fitted into the client.
void ArrangeMultiPage(PageGrid& grid, int client_width, int client_height, float page_width, float page_height);
// Device offset of page n's origin (from 1) in its cell, negated: the view
// offsets in pixels that put page n there.
struct PagePoint {
    int x = 0, y = 0;
};
PagePoint GetPageOrigin(const PageGrid& grid, int page);

// Through the graphics layer (its zoom; factor the renderer's supersampling
// factor): the view offsets that put page n at its cell...
struct ViewOffsets {
    float x = 0, y = 0;
};
ViewOffsets PageViewOffsets(const PageGrid& grid, int page, int factor = 1);
// ...set on the layer.
void TranslateToPage(const PageGrid& grid, int page, int factor = 1);
// Device rectangle of page n (at the layer's offsets, taken as scroll
// offsets) cut to clip; left, top, right, bottom with right and bottom out.
// pixel_ratio > 1 gives it in device pixels of a high-density screen, the
// grid and the layer's zoom being in logical pixels.
struct PageRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    friend bool operator==(const PageRect&, const PageRect&) = default;
};
PageRect GetPageRect(const PageGrid& grid, int page, const PageRect& clip, float pixel_ratio = 1);
// The page under a device point and the point in page units (x right, y up
// from the page's top-left corner, so inside a page y is negative); page -1
// outside every page.
struct PageHit {
    int page = -1;
    float x = 0, y = 0;
};
PageHit HitTestPage(const PageGrid& grid, int page_count, int device_x, int device_y);

// Scroll steps of the vertical bar: new position for code (scroll codes 0..8,
// 4 thumb position with thumb), or position unchanged for the others.
int multi_page_scroll_position(int code, int position, int min, int max, int pages_per_screen, int thumb);
int page_grid_scroll_position(int code, int position, int min, int max, int thumb);
// The first page of the multi-page screen at scroll position.
int first_page_at(int position, int pages_per_screen);
// The magnifier's next zoom index: in (towards 5.0) stops at 0, out at 7.
int magnifier_zoom_index(int index, bool zoom_in);
