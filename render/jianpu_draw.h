#pragma once
// Drawing of one line of a jianpu (numbered-notation) voice from line_symbols:
// digits 1..7 with octave dots, underlines for short values, dashes for long
// ones, stacked chords, grace notes, beam lines, decorations above, key and
// meter texts, chord texts and lyrics, then the curve passes.
//
// Metrics: S = jianpufont size, H = S / 2 (the cell of underlines and dashes).
// Head k of a chord stands at level k, k * 4S/3 above the note's baseline.
#include <vector>

#include "notation/score.h"

struct BeamGeometry;
namespace lorv {
class DeviceContext;
}

// Degree 1..7 of a pitch (C = 1).
int jianpu_digit(int pitch);
// Octave of a pitch: 0 for pitches 16..22, +1 for each 7 steps higher.
int jianpu_octave(int pitch);
// The digit shown for a head: "1".."7", "0" for a rest, "X" above pitch 500.
const char* jianpu_head_text(const SymbolRecord& symbol, int head);
// Length class of a length (3, 6, 12, 24, 48, 96, 144, ..., 384).
int jianpu_length_class(int length);
// Underlines and dashes of a length class.
int jianpu_underline_count(int length_class);
int jianpu_dash_count(int length_class);
// Vertical scale of a chord of n heads: 1, 0.75 for two, 2/n for more; 1 in
// output_mode 1.
float jianpu_chord_scale(int head_count);

// The line pass. below: height kept free under the line (positive);
// bottom_out: the lowest y used; done_out: 0. target and group_flag are not used.
void draw_jianpu_voice(lorv::DeviceContext* target, float below, float& bottom_out, int group_flag, float& done_out);
// One NOTE, REST or continuation symbol; writes no field. Returns 1.
// gchord_base_out: S (2S for a chord; n S in output_mode 1), raised to the
// top of decorations that stand above that.
int draw_jianpu_note(float x, float need, float room, const SymbolRecord& symbol, int flags_allowed,
                     float& gchord_base_out);
// One digit with its marks at the given chord level.
void draw_jianpu_head(float x, float need, float room, const SymbolRecord& symbol, int head, int level);
void draw_jianpu_graces(float x, float need, float room, const SymbolRecord& symbol);
// The continuous underlines of a beam group of line_symbols.
void draw_jianpu_beam_lines(const BeamGeometry& beam);

// Height one head takes (its digit, octave dots, underlines).
float jianpu_head_height(const SymbolRecord& symbol, int head);
// Top of a symbol's digits (where slurs go).
float jianpu_symbol_top(const SymbolRecord& symbol);
// Width of a digit with its dashes and dots.
float jianpu_note_width(const SymbolRecord& symbol);

// Decorations stacked above a symbol (jianpu notes, staff and jianpu bars,
// the decoration picker); top_out receives the top reached. Returns 1.
int draw_decorations_above(float x, SymbolRecord& symbol, float& top_out);
// Where the decorations above a symbol start: its digits' height, at least
// S + 2 jpoctavedotspace.
float jianpu_decorations_floor(const SymbolRecord& symbol);

// The key text "1=" with the tonic letter in the caller's font; width_out in
// units of the font size (also while measuring). Returns 0.
int draw_jianpu_key(float x, float y, const SymbolRecord& key, float& width_out);
// A meter in numbered notation in the caller's font (left narrowed).
void draw_jianpu_timesig(float x, const SymbolRecord& symbol);

// Every NOTE and REST with index start..end (inclusive) stands alone in its
// beam group; nothing when end < start. Indexes are cut to the vector.
void clear_beams_in_range(int start, int end, std::vector<SymbolRecord>& symbols);
