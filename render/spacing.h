#pragma once
// The time-position list that merges all shown voices into columns, the
// horizontal spacing of the columns, their x positions on a line, and the
// copy of a voice's line into line_symbols.
#include <vector>

#include "notation/score.h"

// One column: at most one symbol of each voice, all starting at the same time
// and of the same kind.
struct XposEntry {
    int type = 0;   // symbol type; notes, rests and jianpu continuations are all NOTE
    int next = 0;   // next column, 0 ends the list
    int prev = 0;
    int eol = 0;                     // a script music line of the first voice ended here
    std::vector<int> symbol_index;   // per voice of the voice table, -1 none
    float time = 0;
    float dur = 0;   // time to the next column, 0 for the last
    float wl = 0, wr = 0;
    float space = 0;     // natural distance from the previous column
    float shrink = 0;    // minimum distance
    float stretch = 0;   // stretched distance
    float tfac = 0;      // space factor, below 1 inside beam groups
    float x = 0;         // x within the line, set per line
};

// Entry 0 is the head: its next is the first column and its prev the last.
extern std::vector<XposEntry> xpos_list;
extern int xpos_count;

// Per voice: index in the voice's own vector of the first symbol on the
// current line, -1 when the voice has none from there on.
extern int line_first_symbol[voice_capacity];
// Shrink and stretch factors of the previous line.
extern float prev_shrink_factor;
extern float prev_stretch_factor;

// Builds the list from the first selected voice and merges every other voice
// shown on the line pass. With nothing to merge only the head remains, linked
// to itself.
void build_xpos_list();
// Appends a column linked after the given one; all its voice indexes -1.
int insert_xpos_entry(int after);
// Empties the list (the tables are freed).
void clear_xpos_list();
void set_xpos_widths();
void set_xpos_spacing();
// x of the columns first .. stop (exclusive); returns the line's width.
// first 0 (no column) sets nothing and returns 0.
float set_line_x_positions(int first, int stop, float width);
// Fills line_symbols with the voice's line-start symbols and its symbols of
// the columns first .. stop (x = start_width + column x); returns the count.
int copy_line_symbols(int voice, int first, int stop, float start_width);
void center_measure_rests(int count);
void space_equal_groups(int count);
void space_evenly(int from, int to);
void print_xpos_list();

// Voices selected for output, as the output driver counts them.
int count_selected_voices();
