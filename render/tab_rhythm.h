#pragma once
// The rhythm of a "standardtab" voice under its lines: stems from y = -s down
// tabstemheight, beams and stubs joining the notes of one beat, flags of lone
// notes and their dots. A rhythm group is a beam group of line_symbols; it is
// split into sub-groups of one beat each.
#include "render/beams.h"

// The group that opens at start (its end the first beam_end at or after
// start), and the stem x of its symbols set to their x; 0 when no symbol up to
// the line's end ends a beam.
int open_rhythm_group(int start, BeamGeometry& group_out);
// Draws the group's rhythm; beat is 72 in 3/8 and 6/8, else 48.
void draw_rhythm_group(const BeamGeometry& group, int beat);
// The beat of a meter: 72 for 3/8 and 6/8, else 48.
int rhythm_beat(int numerator, int denominator);
// The q of a tuplet p written without one, in the current voice's first meter.
int default_tuplet_q(int p);

void draw_rhythm_stem(float x, float y);
// Filled band from (x1, y1) to (x2, y2), t thick below that line.
void draw_rhythm_beam(float x1, float y1, float x2, float y2, float t);
// n dots, the first tabrhythmdotspace right (left) of x.
void draw_rhythm_dots(float x, float y, int n);
void draw_rhythm_dots_left(float x, float y, int n);
