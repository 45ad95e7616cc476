#pragma once
// The output drivers: output_tune lays the tune out (per-voice passes, the
// time-position list, line breaks, x positions) and draws it line by line,
// each shown voice by the drawer of its display style; on the way it records
// what the views need afterwards. Continuous mode (output_mode 1, screen
// editing) keeps the laid-out symbols and the origin of every display row;
// paged mode (output_mode 2) keeps per line a snapshot of the voice records,
// the extent of every voice and the line's columns, from which the page view
// paginates. redraw_stored_layout draws again from that record.
//
// Bounds: lines 1..300, voices 0..49, pages 1..100. A tune that needs more
// lines is reported on the console and laid out up to line 300.
#include <array>
#include <functional>
#include <vector>

#include "notation/score.h"

namespace lorv {
class DeviceContext;
}

constexpr int paged_line_capacity = 300;
constexpr int paged_page_capacity = 100;
constexpr int display_row_capacity = 100;
// Width of the voice-name margin at the left of the continuous row.
constexpr float name_margin_width = 141.75f;

// ---- Selection (collect_selected_voices) -------------------------------------
// The voices selected for output in voice order, -1 in the remaining slots; in
// continuous mode entry r is the voice drawn in display row r.
extern int RowVoice[voice_capacity];
extern int selected_voice_count;
extern int first_selected_voice;   // -1 when none

// The first line of a tune gets the indent, full voice names and the meter.
extern int first_line_flag;
extern int first_meter_flag;

// ---- Continuous mode record --------------------------------------------------
struct RowOrigin {
    float origin_x = 0, origin_y = 0;   // translation at which the row's staff was drawn
    float top_y = 0, bottom_y = 0;      // trans_y before the row's step and after its drawing
};
extern RowOrigin VoiceRowOrigins[display_row_capacity];
extern int RowSymbolCount[display_row_capacity];
extern int last_row;
// The row a redraw draws in place: while it is drawn its records stand in
// line_symbols (row_symbols reads them there); -1 at all other times.
extern int lent_row;

// ---- Paged mode record (lines from 1) -----------------------------------------
struct PagedLayoutTables {
    // Vertical distance voice v consumed on line L; 0 for voices not shown.
    std::array<std::array<float, voice_capacity>, paged_line_capacity + 1> voice_extent{};
    // The voice table (voice_count records) at the start of line L.
    std::array<std::vector<VoiceRecord>, paged_line_capacity + 1> voice_snapshot;
    // First column (before the line-start changes are absorbed) and end column
    // (the first column of the next line, 0 for the last) of line L.
    std::array<std::array<int, 2>, paged_line_capacity + 1> line_columns{};
    int line_count = 0;
    // Written by the pagination, read by the redraw and the page frame.
    std::array<float, paged_page_capacity + 1> page_top_offset{};
    std::array<int, paged_page_capacity + 2> page_first_line{};
    int page_count = 0;
    int current_page = 0;
};
extern PagedLayoutTables PagedLayout;

// ---- The screen editor's side -------------------------------------------------
// The score view (editing/) registers these; unset members do nothing (a
// layout without a view: tools, tests). Tests change them inside a
// HookGuard (notation/hook_guard.h).
struct ScoreViewHooks {
    // Runs at the end of ps_init: the reset of the editing state (selection
    // indexes -1, the editing flag 0).
    std::function<void()> graphics_initialised;
    // Reads and clears the view's scroll-reset flag.
    std::function<bool()> take_scroll_reset;
    // SetScrollRange (0, horizontal) and (0, vertical) on the current score view.
    std::function<void(int horizontal, int vertical)> set_scroll_ranges;
    // The screen editor has a selection in voice covering symbol index
    // (EditRow = voice, SelStart <= index <= SelEnd).
    std::function<bool(int voice, int index)> selection_covers;
};
ScoreViewHooks& score_view_hooks();

// ---- Operations ----------------------------------------------------------------
// Lists the selected voices in RowVoice, sets every voice's shown flag to its
// selected flag; returns the count.
int collect_selected_voices();
// Per-voice passes of every shown voice, spacing style, time-position list and
// spacing; bar_number is the counter in force, and receives the last number.
void layout_tune(int& bar_number);
// Full layout and drawing; target is handed to the voice drawers.
void output_tune(lorv::DeviceContext* target);
// Drawing from the stored layout: the continuous line, or the lines of the
// current page.
void redraw_stored_layout(lorv::DeviceContext* target);

// Registers output_tune, the line-start flags and the emptying of the
// time-position list with the engine run, and the graphics layer as the
// notation's text output.
void register_output_hooks();
