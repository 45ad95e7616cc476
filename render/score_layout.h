#pragma once
// Laying out and drawing the score that the last engine run left, as the page
// view, printing and the screen editor do. Every call here is a function of
// that run's result: paginating twice, or after a continuous layout, gives the
// same pages, and a redraw draws what the layout drew. Each call points the
// graphics layer at its target for the call only (GraphicsTargetGuard) and
// puts the engine's mode words back as it found them.
//
// The engine is run by run_script (engine/engine_entry.h); these only lay
// out and draw.
#include "render/graphics.h"

namespace lorv {
class DeviceContext;
}

// Where a view puts the score on its device: device pixels per point, the
// scroll offsets in scaled user units (0 for a picture of the whole score)
// and the client width in device pixels (0: not a window).
struct ViewPlacement {
    float zoom = 1;
    float offset_x = 0, offset_y = 0;
    int window_width = 0;
    // Device pixels per pixel of the picture shown (GraphicsState::pixel_grid):
    // 1 for a screen or an image, the factor inside a supersampled scene, 0
    // for a printer.
    int pixel_grid = 0;
};

// The placement the graphics layer holds now (inside a supersampled scene:
// the zoom multiplied by the factor).
ViewPlacement current_placement();

// Points graphics.dc at a target for one scope and puts back the previous
// context, zoom, flip, offsets, window width, pixel grid and translation when the scope
// ends: the graphics layer never keeps a context that a paint event owns.
// The caller owns target; it must outlive the guard.
class GraphicsTargetGuard {
public:
    GraphicsTargetGuard(lorv::DeviceContext* target, const ViewPlacement& placement);
    ~GraphicsTargetGuard();
    GraphicsTargetGuard(const GraphicsTargetGuard&) = delete;
    GraphicsTargetGuard& operator=(const GraphicsTargetGuard&) = delete;

private:
    lorv::DeviceContext* dc_;
    float zoom_;
    int flip_y_;
    float view_off_x_, view_off_y_;
    int window_width_;
    int pixel_grid_;
    float scale_x_, scale_y_, trans_x_, trans_y_;
};

// The page view's measuring run (paged mode, nothing drawn; target measures
// the texts) and the split into pages. Returns the page count, 1..100.
int paginate(lorv::DeviceContext& target, const ViewPlacement& placement = {});
// Page page (1..page count of the last paginate) with its frame and, on page
// 1, the tune heading; the page's top-left corner at device (0, 0) less the
// offsets. A page outside the count draws nothing. When the last layout was
// not a pagination (a continuous one came between), it paginates first.
void draw_page(int page, lorv::DeviceContext& target, const ViewPlacement& placement = {});

enum class ContinuousDraw {
    new_layout,   // after an engine run or an edit: lay out and draw
    stored,       // scrolling, zooming: draw again from the stored rows (a new
                  // layout when the last one was a pagination)
};
// The screen editor's continuous line, every selected voice in its display
// row, each voice ending in its staff-end symbol. Returns the device y (at the
// placement's zoom, offsets not counted) below the last row and its separation.
int draw_continuous(lorv::DeviceContext& target, const ViewPlacement& placement = {},
                    ContinuousDraw mode = ContinuousDraw::new_layout);

// The state every layout starts from: run_script keeps it after the run (and
// the jianpu split); each call above returns the format, the spacing style and
// what a layout changes in the voice records to it first. Without a kept
// state the first layout keeps the one it finds. forget_layout_start is part
// of resetting the engine.
void keep_layout_start();
void forget_layout_start();

// What the last layout had to leave out: the paged tables hold 300 lines and
// 100 pages, and a longer score is laid out only as far as they reach. Reset
// by every paginate and new continuous layout; the application tells the
// user from it, the engine only writes a console line.
struct LayoutCut {
    bool lines = false;   // lines after the 300th were not set
    bool pages = false;   // pages after the 100th were not made
    bool any() const { return lines || pages; }
};
LayoutCut last_layout_cut();
// Called where the layout stops at a table's end.
void note_layout_cut_lines();
void note_layout_cut_pages();
