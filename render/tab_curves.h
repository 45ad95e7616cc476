#pragma once
// Small figures shared by the tablature and the chord diagrams: strokes,
// arrows (strums, barres), wavy arrows (arpeggios) and the cross of a muted
// string. Nothing is drawn while measuring.

// Saved state, line width 0.7, a stroke from (x, y1) to (x, y2).
void draw_vertical_stroke(float x, float y1, float y2);
// A line to the second point with an arrowhead there: two strokes 6 units
// back along the line and 2.5 to each side.
void draw_arrow(float x1, float y1, float x2, float y2);
// Only for x = x2: a zigzag from (x, y2) towards y1 of pieces 3 long, 1.5 to
// the right and left of x in turn.
void draw_wavy_line(float x, float y1, float x2, float y2);
// Only for x = x2: an arrowhead at (x, y2) and a wavy line from y1 to it.
void draw_wavy_arrow(float x, float y1, float x2, float y2);
// An X of the given size centred at (x, y): two filled diagonal strokes of the
// given thickness with rounded ends.
void draw_cross_mark(float x, float y, float size, float thickness);
