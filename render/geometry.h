#pragma once
// Per-voice layout passes run before the voices are merged for spacing:
// vertical positions, beam groups, stems and chord-head placement, symbol
// times and bar numbers, and the left/right widths of every symbol.
//
// Units: points above the bottom staff line (lines at 0, 6, 12, 18, 24);
// durations in 1/192 of a whole note. Every pass works in place on a range
// [first, end) of a symbol vector; ranges are cut to the vector.
#include <vector>

#include "notation/score.h"

// The bar number in force; the tune start and the view set it to the format's
// barnumberfirst before a layout.
extern int bar_number_counter;

// Space factor of a duration, 1.0 at a quarter note (natural spacing).
float note_width_curve(float duration);
// The same with the stretch parameters.
float note_stretch_curve(float duration);

// Length of a measure in 1/192 units, num * 192 / den. 0 when the meter
// cannot give one (a denominator or numerator of 0 or below, as "M:4/0"
// leaves it): every bar then closes a measure.
int measure_length(int numerator, int denominator);

// First NOTE or REST after index and below count, -1 if none.
int next_note_or_rest(int index, int count, const std::vector<SymbolRecord>& symbols);
// Nearest NOTE or REST before index, -1 if none.
int prev_note_or_rest(int index, const std::vector<SymbolRecord>& symbols);
// Walking back from index - 1 over hidden and staff-end symbols: the NOTE or
// REST found, -1 as soon as anything else or the start is met.
int adjacent_prev_note(int index, const std::vector<SymbolRecord>& symbols);
void swap_ints(int& a, int& b);

// y, ymin, ymax, yavg of every NOTE and REST.
void set_symbol_y(int first, int end, std::vector<SymbolRecord>& symbols);
// Beam-group marks; style 0 staff, 1 jianpu, 2 tablature.
void set_beam_groups(int first, int end, std::vector<SymbolRecord>& symbols, int style);
// Stem direction and stem end of every NOTE; places the heads of chords.
void set_stems(int first, int end, std::vector<SymbolRecord>& symbols);
// Head order, head displacements (seconds) and accidental shifts of a note.
void place_chord_heads(SymbolRecord& symbol);
// q of a tuplet (p notes in the time of q) written without one, in a meter
// of the given numerator.
int default_tuplet_q(int p, int numerator);
// Time of every symbol (tuplets applied) and the numbers of the bars that
// close full measures; returns the last bar number (0 for an empty range).
int compute_symbol_times(int first, int end, std::vector<SymbolRecord>& symbols, MeterRecord meter);
// Widths of every symbol of a staff or tablature voice.
void set_staff_symbol_widths(int first, int end, std::vector<SymbolRecord>& symbols, int voice);

// Vertical extent of the voice's staff: 24 for staff and jianpu voices; for
// tablature the strings, plus the rhythm flags when with_rhythm is 1.
float staff_height(int voice, int with_rhythm);
// The staff-end symbol that the screen editor keeps at the end of every voice.
void append_staff_end(int voice);
void remove_staff_end(int voice);

// Trace dump of the symbols, written when log_level is above 10.
void print_symbol_list(int first, int end, const std::vector<SymbolRecord>& symbols);
