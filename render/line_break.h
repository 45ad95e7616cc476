#pragma once
// Line breaking and the symbols that open each output line (clef, key
// signature, time signature, a bar carried over from the line before).
//
// Columns are indexes into xpos_list; 0 is the end of the list. Every routine
// here takes 0 as "no column" and answers 0, so a line loop that starts each
// line at the previous line's end always finishes.
#include <vector>

#include "notation/score.h"

// A key signature or time signature was absorbed at the start of the line.
extern unsigned char key_changed;
extern unsigned char meter_changed;
// 1-based number of the line being set; 0 before the first line of a tune.
extern int output_line_number;

// Every hidden symbol of every voice gets its saved type back.
void restore_hidden_symbols();
// Hides the clef, key and meter changes that stand at column a in every
// voice, applying them to the voice records; returns the first column of the
// line that holds anything else, 0 when nothing else follows.
int absorb_line_start_changes(int a);
bool meter_equals_current(int voice);
bool key_equals_current(int voice);
// Fills the voice's line_start_symbols with their widths and x; returns their
// count and, in width_out, the room they take.
int build_line_start(int voice, float& width_out);
// The column after which the line from first ends: the first column of the
// next line, or stop.
int choose_line_break(int first, int stop, float available_width);
// The column after the first end-of-line mark from c, or with barsperstaff
// the column after every barsperstaff-th bar; 0 at the end of the tune. The
// search stops at column limit (0: the end of the tune) and answers -1 when
// the end lies at limit or beyond it.
int forced_line_end(int c, int limit = 0);

// The steps that open one output line, in the drivers' order: the changes at
// its start absorbed, the line starts of every voice built, the forced line
// end, and with break_by_width (paged layout and measuring runs) the break
// that fits width, the room for the line's columns before the line starts.
// The caller counts output_line_number first. start 0 means the tune ended.
// Without find_end the end is left 0 for a caller that knows it (a redraw).
struct OutputLine {
    int start = 0;           // first column of the line's symbols
    int end = 0;             // first column of the next line, 0 for the last
    float start_width = 0;   // widest line-start room of the voices
};
OutputLine prepare_output_line(int c, float width, bool break_by_width, bool find_end = true);
