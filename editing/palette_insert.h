#pragma once
// Creating and changing symbols at the screen caret from the palette choices
// (EditToolState): the insert tool (a click, or Enter of the numeric pad)
// puts a bar line, a grace note, a rest or a note before the caret; the
// modify tool changes the symbol at the caret. A staff click chooses the
// pitch by its height, a tablature click the string; numbered notation takes
// the pitch from the palette. Both act on the caret row's voice at column
// CaretIndex - DisplayOffset and write their change back as one undo step;
// the caller moves the caret and redraws.
#include "engine/edit_state.h"

// What the palette values give (0 where nothing is chosen or the identifier
// is outside its palette).
int palette_bar_kind(int bar_type);                      // 1..7
int palette_ending(int bar_option);                      // 1, 2, or 0
int palette_note_length(int note_value);                 // notes 32790.. and rests 32798..: 192 .. 1
int palette_jianpu_length(int jianpu_value);             // 192, 144, 96, 48, 24, 12, 6
int palette_jianpu_pitch(int jianpu_note, int octave);   // do .. si = 16 .. 22 at the normal octave
int palette_accidental(int accidental);                  // 1..5
int palette_fret_code(int fret);                         // pluck 217, fret n 97 + n
// length times the dot factor (1.5, 1.75, 1.875) of a staff or jianpu dot
// choice, truncated; length itself without a dot.
int apply_palette_dots(int length, int dots);
// A new symbol before column of voice as one undo step: a bar line of
// bar_kind and ending, or a note (pitch, accidental, clef_offset) or rest
// of length. 1 written, 0 nothing changed.
struct NewSymbol {
    int type = 0;
    int pitch = 0, length = 0, accidental = 0, clef_offset = 0;
    int bar_kind = 0, ending = 0;
};
int InsertNewSymbol(int voice, int column, const NewSymbol& symbol);

// 1 when a symbol was created or changed, 0 when nothing happened. x, y: the
// click in user units of the caret row (0, 0 from the keyboard).
int InsertAtCaret(float x, float y);
int ModifyAtCaret(float x, float y);
