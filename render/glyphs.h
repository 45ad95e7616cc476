#pragma once
// Music glyphs: fixed outlines (Bezier paths filled with the non-zero winding
// rule) and strokes drawn through the graphics layer; no music font. User
// units, y upwards. A staff lies from y = 0 (bottom line) to y = 24 (top
// line); clefs, time signatures and volta brackets draw in that frame and take
// only x. Note heads are centred on their point; stems start 3.5 units right
// (up) or left (down) of the centre. The *_at forms place their glyph relative
// to the glyph anchor of the graphics layer (the note head being decorated).
#include <string_view>

// The face of the texts inside music symbols ("宋体"), GBK.
extern const char* const glyph_text_face;

// Note heads, stems, ledger lines.
void draw_head_filled(float x, float y);
void draw_head_open(float x, float y);
void draw_head_whole(float x, float y);
void draw_head_breve(float x, float y);
void draw_stem_up(float x, float y, float length);
void draw_stem_down(float x, float y, float length);
void draw_ledger_line(float x, float y);

// Flags at the end of a stem of the given length from the head at (x, y).
void draw_flag1_up(float x, float y, float length);
void draw_flag1_down(float x, float y, float length);
void draw_flag2_up(float x, float y, float length);
void draw_flag2_down(float x, float y, float length);
void draw_flag_extra_up(float x, float y, float length);
void draw_flag_extra_down(float x, float y, float length);
void draw_flag3_up(float x, float y, float length);
void draw_flag3_down(float x, float y, float length);
void draw_flag4_up(float x, float y, float length);
void draw_flag4_down(float x, float y, float length);
// count 1..4; direction 'u' the up form, anything else the down form.
void draw_flags(int count, char direction, float x, float y, float length);

// Dots.
void draw_dot_at(float dx, float dy);
void draw_dot(float x, float y, float r);

// Rests.
void draw_rest_quarter(float x, float y);
void draw_rest_8th(float x, float y);
void draw_rest_16th(float x, float y);
void draw_rest_32nd(float x, float y);
void draw_rest_64th(float x, float y);
void draw_rest_breve(float x, float y);
void draw_rest_whole(float x, float y);
void draw_rest_half(float x, float y);

// Beams and lines.
void draw_beam(float x, float y, float thickness, float dx, float dy);
void draw_line_with_tick(float x1, float y1, float x2, float y2);
void draw_line(float x1, float y1, float x2, float y2);
// Filled crescent: p0 -> (Bezier c1 c2) p1 -> line p2 -> (Bezier c3 c4) p3 -> back to p0.
void draw_slur(float p0x, float p0y, float c1x, float c1y, float c2x, float c2y, float p1x, float p1y, float p2x,
               float p2y, float c3x, float c3y, float c4x, float c4y, float p3x, float p3y);
void draw_number(float x, float y, int n);

// Bar lines; the _h forms take a height instead of the staff's 24.
void draw_bar_thin(float x, float y);
void draw_bar_thin_h(float x, float y, float h);
void draw_bar_double(float x, float y);
void draw_bar_double_h(float x, float y, float h);
void draw_bar_thick_thin(float x, float y);
void draw_bar_thin_thick(float x, float y);
void draw_bar_thick_thin_h(float x, float y, float h);
void draw_bar_thin_thick_h(float x, float y, float h);
void draw_repeat_dots(float x, float y);
void draw_repeat_dots_h(float x, float y, float h);
void draw_bar_dotted(float x, float y);
void draw_bar_dotted_h(float x, float y, float h);

// Accidentals centred on their point; the _at forms d units before the anchor.
void draw_sharp(float x, float y);
void draw_sharp_at(float d);
void draw_flat(float x, float y);
void draw_flat_at(float d);
void draw_flat_narrow(float x, float y);
void draw_double_flat(float x, float y);
void draw_double_flat_at(float d);
void draw_natural(float x, float y);
void draw_natural_at(float d);
void draw_double_sharp(float x, float y);
void draw_double_sharp_at(float d);
void draw_small_sharp(float x, float y);
void draw_small_flat(float x, float y);
void draw_small_natural(float x, float y);
void draw_small_double_sharp(float x, float y);
void draw_small_double_flat(float x, float y);
// Inside a text, from the current point; the point ends 7 units right of the sign.
void draw_text_sharp();
void draw_text_flat();
void draw_text_natural();

// Grace notes and strokes.
void draw_grace_note(float x, float y, float stem_length);
void draw_grace_note_slashed(float x, float y, float stem_length);
void draw_two_strokes(float x1, float y1, float x2, float y2);
void draw_three_strokes(float x1, float y1, float x2, float y2);
void draw_short_stroke(float x, float y);
void draw_curve(float x, float y, float x1, float y1, float x2, float y2, float x3, float y3);

// Clefs (staff frame). position 'u' / 'd' puts the octave "8" above / below.
void draw_clef_treble(float x);
void draw_clef_treble_small(float x);
void draw_clef_treble_8(float x, char position);
void draw_clef_treble_8_small(float x, char position);
void draw_clef_bass(float x);
void draw_clef_bass_small(float x);
void draw_clef_bass_8(float x, char position);
void draw_clef_bass_8_small(float x, char position);
// line_offset 0 centres the clef on the middle line; each unit is a staff space up.
void draw_clef_c(float x, int line_offset);
void draw_clef_c_default(float x, int line_offset);

// Time signatures (staff frame).
void draw_timesig_common(float x);
void draw_timesig_cut(float x);
void draw_timesig_stacked(float x, std::string_view upper, std::string_view lower);
void draw_timesig_fraction(float x, std::string_view upper, std::string_view lower);
void draw_timesig_three(float x);
// The sign of a meter kind that has one (C, C with a stroke, 3) at x; false,
// drawing nothing, for the kinds shown as numbers.
bool draw_timesig_sign(float x, int meter_kind);

// Decorations at the point where they sit.
void draw_deco_tilde(float x, float y);
void draw_deco_stacc(float x, float y);
void draw_deco_slide(float x, float y, float d);
void draw_deco_embar(float x, float y);
void draw_deco_hold(float x, float y);
void draw_deco_upbow(float x, float y);
void draw_deco_downbow(float x, float y);
void draw_deco_roll_above(float x, float y);
void draw_deco_roll_below(float x, float y);
void draw_deco_trill(float x, float y);
void draw_deco_hat(float x, float y);
void draw_deco_att(float x, float y);
void draw_deco_segno(float x, float y);
void draw_deco_coda(float x, float y);

// Braces, brackets, volta brackets.
void draw_brace(float x, float y, float s);
void draw_brace_half();
void draw_bracket(float x, float y, float length);
void draw_bracket_end();
void draw_ending_start(float x1, float x2, std::string_view text);
void draw_ending_cont(float x1, float x2, std::string_view text);

// The text face at a size, with the boxed flag of the graphics layer.
void select_text_font(float size, int boxed);

// The dotted emblem in the middle of every page.
void draw_page_emblem(float x);
