#pragma once
// Staff notation: one line of one voice drawn from line_symbols (x positions,
// widths and stems already set by the layout). The output driver makes the
// voice current and translates the origin to the staff's bottom line; the
// lines lie at y = 0, 6, 12, 18, 24. With measure_only set nothing is drawn,
// but every position is computed and stored (gchord_base, decorations extent,
// the voice's clef and key signature), so the measuring and the drawing pass
// see the same values.
#include <vector>

#include "notation/score.h"

// ---- Line-pass state, shared with the ties, texts and jianpu drawing ---------
// The index range of line_symbols that this pass draws.
extern int draw_first;
extern int draw_last;
// The smallest (ymin - 5) over the drawn notes, starting at 0.
extern float min_note_y;
// Lyric lines to draw under this line.
extern int lyric_lines;

// The notes of the current voice before the drawn range, minus 1: the lyric
// note counter's start (laid-out row in continuous mode, parsed symbols else).
// count counts the notes of a range (jianpu lines count the script's notes).
using NoteCount = int (*)(const std::vector<SymbolRecord>& symbols, int start, int end);
// In paged mode the count goes on from the voice's last line; every layout
// and redraw starts by forgetting the carried counts.
int lyric_note_counter_start(NoteCount count = count_notes_in_range);
void forget_carried_note_counts();
// Raises lyric_lines for the symbol: in continuous mode every line the voice
// has, in paged mode the lines with a syllable for this note.
void note_lyric_lines(const SymbolRecord& s, int note_counter);
// Draws the lyric_lines lyrics under the line (notes reach down to lowest)
// and returns the line's bottom: below the staff by below, at lowest or
// lower, and under the lyrics.
float draw_line_lyrics(float below, float lowest);
// draw_first and draw_last: the visible symbols of the row and whole beam
// groups in continuous drawing, else the whole line of count symbols.
void set_draw_range(int count);

// ---- The line pass -------------------------------------------------------------
// below: height kept free under the staff; staff_length: length of the staff
// lines. bottom_out receives the lowest y used (negative), done_out 0.
void draw_staff_symbols(float below, float staff_length, float& bottom_out, float& done_out);

// ---- Symbols ------------------------------------------------------------------
// need: room the note needs on its left (its left width plus the previous
// symbol's right width); room: distance to the previous symbol. Returns the
// decorations extent.
float draw_note(float x, float need, float room, SymbolRecord& symbol, int flags_allowed, float& gchord_base_out);
void draw_note_head(float x, float need, float room, SymbolRecord& symbol, int head);
void draw_rest(float x, float y, SymbolRecord& symbol, float& gchord_base_out);
void draw_bar(float x, SymbolRecord& symbol);
// The same bar table in a jianpu voice, jpbarlength high from jpbaryshift.
void draw_jianpu_bar(float x, SymbolRecord& symbol);
void draw_clef(float x, const SymbolRecord& symbol);
void draw_timesig(float x, const SymbolRecord& symbol);
// Returns the signed count of sharps (+) or flats (-) drawn.
int draw_keysig(float x, const SymbolRecord& symbol);
// Two filled bars h high from y, 3 wide, ending at x - 6 and x.
void draw_staff_end_mark(float x, float y, float h);
