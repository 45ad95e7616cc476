#pragma once
// Counts shared by the tablature drawing and the layout of tablature voices.

// Every tablature style draws six lines, whatever its number of courses.
inline constexpr int tab_line_count = 6;

// Rhythm flags of a tablature note by length (192 = whole): -2 whole and
// longer, -1 half, 0 quarter, 1..4 eighth to 64th, 0 below a 64th.
int tab_flag_count(int length);
