#pragma once
// The palette choices of screen editing: EditToolState (engine/edit_state.h)
// holds, per palette, the command identifier of the chosen button (0 none).
// The main frame's palettes write it; the score view reads it when a click
// creates or changes a symbol. These are the identifiers it holds.
#include "engine/edit_state.h"

namespace palette_cmd {

// Jianpu palette: do .. si, then the rest.
constexpr int jianpu_note_first = 32781, jianpu_note_last = 32787, jianpu_rest = 32788;
// Editing-tools bar: the three drop-down buttons.
constexpr int bar_button = 32789, accidental_button = 32915, beam_button = 32916;
// Staff palette: whole .. 1/64 notes, whole .. 1/64 rests (the 1/128 of each
// has an identifier but no button).
constexpr int note_first = 32790, note_last = 32797;
constexpr int rest_first = 32798, rest_last = 32805;
constexpr int staff_decoration = 32809, jianpu_decoration = 32833;
// Accidentals (source of a drop-down palette): the five in palette order.
constexpr int accidental_first = 32810, accidental_last = 32814;
// Jianpu values whole, 3/4, 1/2, 1/4, 1/8, 1/16, 1/32.
constexpr int jianpu_value_first = 32815, jianpu_value_last = 32821;
// Octave marks: two up, one up, none, one down, two down.
constexpr int octave_first = 32822, octave_last = 32826;
constexpr int staff_dot_first = 32827, staff_dot_last = 32829;
constexpr int jianpu_dot_first = 32830, jianpu_dot_last = 32832;
// Fret palette: right-hand pluck, then frets 0 .. 24.
constexpr int pluck = 32840, fret_first = 32841, fret_last = 32865;
// Beam and tuplet tools (source of a drop-down palette).
constexpr int beam_first = 32866, beam_last = 32874;
// Bar-line types and the two bar-line options (source of a drop-down palette).
constexpr int bar_option_first = 32762, bar_option_last = 32763;
constexpr int bar_type_first = 32764, bar_type_last = 32770;
// Tempo factors x 0.25 .. x 2.00: the beat unit becomes (id - 32954) / 4.
constexpr int tempo_factor_base = 32954;
constexpr int tempo_factor_first = 32955, tempo_factor_last = 32962;
// The score view's own tools (select, insert, modify, delete, lyrics).
constexpr int tool_select = 32949, tool_lyrics = 32953;

}   // namespace palette_cmd

// EditToolState.symbol_kind values that the palettes write.
constexpr int tool_kind_note = 2;
constexpr int tool_kind_rest = 3;
constexpr int tool_kind_bar = 4;
constexpr int tool_kind_decoration = 11;
