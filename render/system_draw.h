#pragma once
// A system: one line of the score with all its shown voices. While the last
// shown voice of a line is drawn the output driver calls draw_system_frame,
// which draws what spans several voices: bar lines through the staves of a
// staff group, the system's left line, voice names, braces and brackets.
//
// The line-end bar handling (a ":|" before "|:" becomes "::"; a repeat start,
// an ending, a bar number or a label at the line end moves to the next line's
// start) never writes into the parsed symbols: the changed bars are kept in a
// table beside them for the layout run that made them, so that laying out
// again gives the same result and edits write back what was parsed.
#include "notation/score.h"

// Bar kind 8 as the layout and the drawing read it: a bar without a line.
constexpr int BAR_NO_LINE = 8;

// ---- Bars as the current layout sees them --------------------------------------
struct LayoutBar {
    int kind = 0;
    int ending = 0;
    int number = 0;
    char label[symbol_text_capacity] = {};
};
// Forgets every change: the parsed bars are in force again.
void clear_bar_rewrites();
// The bar fields of symbol index of voice, with the layout's changes applied.
LayoutBar layout_bar(int voice, int index);
// Writes the layout's changes into line_symbols as copy_line_symbols filled it
// for voice from the columns first .. stop (exclusive).
void apply_bar_rewrites(int voice, int first, int stop);

// ---- Voices ------------------------------------------------------------------
// The voices that may be output: every voice; which ones are decides each
// voice's selected flag.
int select_voices();
// 1 when no shown voice before v belongs to a staff group that reaches v.
int first_shown_in_staff_group(int v);
// 1 when no voice 0 .. v - 1 is shown on the line (also for v <= 0).
int no_shown_voice_before(int v);

// ---- Line-end bars -------------------------------------------------------------
// ":|" followed by "|:" between first and end becomes "::" (the second column
// moved 4 units left).
void merge_repeat_bars(int first, int end);
// Carries a repeat start, an ending, a bar number or a label of the line's last
// column (the column before end) to the voice's next line start.
void carry_line_end_bars(int first, int end);

// ---- Drawing -------------------------------------------------------------------
// Frame of the line of columns first .. end (exclusive); x0: x offset of the
// line's symbols; A[v]: y offset of voice v's staff below the system top; T:
// the running offset of the last shown voice; h: the last voice's staff height.
void draw_system_frame(int first, int end, float x0, float T, const float* A, float h);
// Through-bars of one staff group from first_voice to last_voice.
void draw_system_bars(int first, int end, float x0, float y, float height, int first_voice, int last_voice);
// Draws (or, with draw 0, measures) a voice name; "\\" breaks it into lines.
// Returns the widest line's width.
float draw_voice_name(const char* name, float y, float x, float limit, int draw);
