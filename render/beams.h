#pragma once
// Beam groups of a staff line: the beam line fitted through a group, the stem
// ends written into the notes of line_symbols so that stems meet the beam, and
// the drawing of the main beam, the secondary beams and tuplet numbers on it.
// Also used for tablature rhythm groups.

// One beam group of line_symbols; the beam's y at x is slope * x + intercept.
struct BeamGeometry {
    int start = 0;   // index of the group's first note
    int end = 0;     // index of its last note (the first beam_end at or after start)
    float slope = 0;
    float intercept = 0;
    float thickness = 0;   // direction * beam_thickness, as draw_beam takes it
    int direction = 1;     // 1 stems up, -1 stems down
};

constexpr float beam_thickness = 2.6f;
constexpr float beam_spacing = 5.3f;   // from one beam to the next

// Fits the group that opens at start; 0 (and nothing written) when no symbol up
// to the line's end carries the beam-end mark, so the notes keep their flags.
int compute_beam(int start, BeamGeometry& beam_out);
// Main and secondary beams and the tuplet numbers that fit on the group (their
// tuplet_p is set to 0 in line_symbols so the bracket pass skips them).
void draw_beams(const BeamGeometry& beam);
// y of a rest of the given head kind inside the group, clear of the beams.
float rest_y_in_beam(float x, int head_kind, const BeamGeometry& beam);
// One beam from x1 to x2, offset units off the main beam towards the heads.
void draw_beam_segment(float x1, float x2, float offset, const BeamGeometry& beam);
void draw_beam_tuplet_number(const BeamGeometry& beam, int p, float x);
// The base of a tuplet number on a beam at beam_y (direction -1: the number
// hangs under a down beam), kept clear of the staff lines.
float beam_tuplet_number_y(int direction, float beam_y);
// A tuplet number centred at (x, y) in the text face at size 12, whatever
// font the line pass left current (used by the tuplet brackets too).
void show_tuplet_number(float x, float y, int p);
// The offset that moves y to a staff-line height between 2 below and 4 above.
float staff_line_snap(float y);
// The intercept b of a flat beam with `flags` beams, moved so that the beams
// sit between staff lines (unchanged when they lie wholly outside the staff).
float snap_flat_beam(int direction, int flags, float b);
