#pragma once
// Read access to the stored layout for hit tests and views: the display rows
// of the continuous line (screen editing) and the pages of the paged layout.
// Rows and lines are read from the output drivers' record (render/output.h);
// indexes outside the record give empty answers, never a read out of bounds.
#include <span>

#include "notation/score.h"

struct RowOrigin;

// ---- Continuous line ---------------------------------------------------------
// Display rows laid out by the last continuous layout (0 when none).
int row_count();
// The voice shown in display row row, -1 outside.
int row_voice(int row);
// The laid-out symbols of row (x relative to the row's origin), empty outside.
std::span<const SymbolRecord> row_symbols(int row);
// Origin and vertical extent of row; all zero outside.
RowOrigin row_origin(int row);
// Width and depth of the whole line in points: right end of the furthest
// symbol (origin included) and the distance below the top to the last row's
// bottom.
struct LineExtent {
    float width = 0, depth = 0;
};
LineExtent continuous_extent();

// Symbols of row whose x lies inside the device span [x1, x2) at the graphics
// layer's zoom and offsets: first..last, first > last when none.
struct SymbolRange {
    int first = 0, last = -1;
};
SymbolRange symbols_in_device_span(int row, int x1, int x2);
// index widened backwards to the start / forwards to the end of its beam
// group; clamped to the row.
int beam_group_start(int row, int index);
int beam_group_end(int row, int index);

// A jianpu chord stacks its digits from the lowest pitch up, whatever order
// the stems left its heads in: the head drawn at level (0 the bottom digit),
// and the level head is drawn at. Out of range: -1.
int jianpu_head_at_level(const SymbolRecord& symbol, int level);
int jianpu_level_of_head(const SymbolRecord& symbol, int head);

// ---- Paged layout -------------------------------------------------------------
// Pages of the last pagination (0 before one).
int page_count();
// Lines first..last (from 1) of page page; first > last outside.
struct LineRange {
    int first = 1, last = 0;
};
LineRange page_lines(int page);
// Height of line line in points: the extents of its shown voices.
float paged_line_height(int line);
