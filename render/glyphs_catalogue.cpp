/*
 * Supplies a fixed list of named drawing samples, from note heads to the page emblem, each with a
 * small function that draws one glyph near x = 0 with set arguments. The list is built on the
 * first request and shared by later ones; building it draws nothing, and a glyph appears only when
 * a caller runs its function. The samples work on the shared state of the graphics layer: several
 * set the anchor, the current point or the font just before drawing and leave it so, while those
 * that move or scale the frame undo it.
 */
#include "render/glyphs_catalogue.h"

#include "render/glyphs.h"
#include "render/graphics.h"

namespace {
// Runs one of the _at forms, which take their place from the graphics layer instead of from
// arguments. The anchor goes to the middle line, where the callers have just drawn a head, so d =
// 9 puts the sign at x = -9. The anchor keeps this value afterwards.
void anchored(void (*glyph)(float), float d)
{
    graphics.glyph_anchor_x = 0;
    graphics.glyph_anchor_y = 12;
    glyph(d);
}

// The signs for texts start from the current point, so one is set here, low and to the left to
// allow for their own offset: the sharp adds (3.5, 4.6) and is centred at (-2.5, 12.6).
void in_text(void (*glyph)())
{
    ps_moveto(-6, 8);
    glyph();
}
}   // namespace

const std::vector<GlyphSample>& glyph_samples()
{
    // A function-local static is built once, even when threads race for the first call, and lives
    // until the program ends, so the returned reference stays valid. The lambdas capture nothing
    // and hold their numbers themselves. A name with a space also gives the arguments that tell
    // variants apart, as "flags 2 u" for draw_flags(2, 'u', ...).
    static const std::vector<GlyphSample> samples = {
        {"head_filled", true, [] { draw_head_filled(0, 12); }},
        {"head_open", true, [] { draw_head_open(0, 12); }},
        {"head_whole", true, [] { draw_head_whole(0, 12); }},
        {"head_breve", true, [] { draw_head_breve(0, 12); }},
        {"stem_up", true,
         [] {
             // Head and stem share one point and the stem is 21 long, so it ends at 27. The down
             // form mirrors this about the middle line: from 18 to -3.
             draw_head_filled(0, 6);
             draw_stem_up(0, 6, 21);
         }},
        {"stem_down", true,
         [] {
             draw_head_filled(0, 18);
             draw_stem_down(0, 18, 21);
         }},
        {"ledger_line", true,
         [] {
             // The first ledger position below the staff, one line space of 6 under the bottom
             // line.
             draw_head_filled(0, -6);
             draw_ledger_line(0, -6);
         }},
        {"flag1_up", true,
         [] {
             // The flag gets the same point and length as the stem because it finds the stem's end
             // from them; with other values it would hang loose.
             draw_stem_up(0, 6, 21);
             draw_flag1_up(0, 6, 21);
         }},
        {"flag1_down", true,
         [] {
             draw_stem_down(0, 18, 21);
             draw_flag1_down(0, 18, 21);
         }},
        {"flag2_up", true,
         [] {
             draw_stem_up(0, 6, 21);
             draw_flag2_up(0, 6, 21);
         }},
        {"flag2_down", true,
         [] {
             draw_stem_down(0, 18, 21);
             draw_flag2_down(0, 18, 21);
         }},
        {"flag_extra_up", true,
         [] {
             draw_stem_up(0, 6, 21);
             draw_flag_extra_up(0, 6, 21);
         }},
        {"flag_extra_down", true,
         [] {
             draw_stem_down(0, 18, 21);
             draw_flag_extra_down(0, 18, 21);
         }},
        {"flag3_up", true,
         [] {
             // Three flags get a longer stem, 27 instead of 21. Its start drops from 6 to 0, so
             // the end stays at 27.
             draw_stem_up(0, 0, 27);
             draw_flag3_up(0, 0, 27);
         }},
        {"flag3_down", true,
         [] {
             draw_stem_down(0, 24, 27);
             draw_flag3_down(0, 24, 27);
         }},
        {"flag4_up", true,
         [] {
             // With four flags the stem is 33 long and runs from -3 to 30; the down form mirrors
             // it, from 27 to -6.
             draw_stem_up(0, -3, 33);
             draw_flag4_up(0, -3, 33);
         }},
        {"flag4_down", true,
         [] {
             draw_stem_down(0, 27, 33);
             draw_flag4_down(0, 27, 33);
         }},
        {"flags 2 u", true, [] { draw_flags(2, 'u', 0, 6, 21); }},
        {"flags 2 d", true, [] { draw_flags(2, 'd', 0, 18, 21); }},
        {"dot_at", true,
         [] {
             // The dot's 8 and 3 are offsets from the anchor, so the anchor has to match the head
             // drawn at (0, 12).
             graphics.glyph_anchor_x = 0;
             graphics.glyph_anchor_y = 12;
             draw_head_filled(0, 12);
             draw_dot_at(8, 3);
         }},
        {"dot", false, [] { draw_dot(0, 12, 2); }},
        {"rest_quarter", true, [] { draw_rest_quarter(0, 6); }},
        {"rest_8th", true, [] { draw_rest_8th(0, 6); }},
        {"rest_16th", true, [] { draw_rest_16th(0, 6); }},
        {"rest_32nd", true, [] { draw_rest_32nd(0, 6); }},
        {"rest_64th", true, [] { draw_rest_64th(0, 6); }},
        {"rest_breve", true, [] { draw_rest_breve(0, 18); }},
        {"rest_whole", true, [] { draw_rest_whole(0, 12); }},
        {"rest_half", true, [] { draw_rest_half(0, 12); }},
        {"beam", true, [] { draw_beam(-10, 22, 3, 20, 4); }},
        {"line_with_tick", false, [] { draw_line_with_tick(-12, 20, 12, 20); }},
        {"line", false, [] { draw_line(-12, 4, 12, 4); }},
        {"slur", false, [] { draw_slur(-14, 8, -8, 18, 8, 18, 14, 8, 14, 8, 8, 16, -8, 16, -14, 8); }},
        {"number", false,
         [] {
             // draw_number takes no size, so the font is selected first.
             select_text_font(12, 0);
             draw_number(0, 8, 3);
         }},
        {"bar_thin", true, [] { draw_bar_thin(0, 0); }},
        {"bar_thin_h", true, [] { draw_bar_thin_h(0, 0, 12); }},
        {"bar_double", true, [] { draw_bar_double(0, 0); }},
        {"bar_double_h", true, [] { draw_bar_double_h(0, 0, 12); }},
        {"bar_thick_thin", true, [] { draw_bar_thick_thin(-3, 0); }},
        {"bar_thin_thick", true, [] { draw_bar_thin_thick(3, 0); }},
        {"bar_thick_thin_h", true, [] { draw_bar_thick_thin_h(-3, 0, 12); }},
        {"bar_thin_thick_h", true, [] { draw_bar_thin_thick_h(3, 0, 12); }},
        {"repeat_dots", true,
         [] {
             // A thick-thin bar with the dots to its right, as at the start of a repeated passage;
             // the dots' x is 10 right of the bar's.
             draw_bar_thick_thin(-8, 0);
             draw_repeat_dots(2, 0);
         }},
        {"repeat_dots_h", true, [] { draw_repeat_dots_h(0, 0, 12); }},
        {"bar_dotted", true, [] { draw_bar_dotted(0, 0); }},
        {"bar_dotted_h", true, [] { draw_bar_dotted_h(0, 0, 16); }},
        {"sharp", true, [] { draw_sharp(0, 12); }},
        {"sharp_at", true,
         [] {
             // The head stands at the point that anchored uses as the anchor, so the sample shows
             // the real distance between sign and note.
             draw_head_filled(0, 12);
             anchored(draw_sharp_at, 9);
         }},
        {"flat", true, [] { draw_flat(0, 12); }},
        {"flat_at", true,
         [] {
             draw_head_filled(0, 12);
             anchored(draw_flat_at, 9);
         }},
        {"flat_narrow", true, [] { draw_flat_narrow(0, 12); }},
        {"double_flat", true, [] { draw_double_flat(0, 12); }},
        {"double_flat_at", true,
         [] {
             draw_head_filled(0, 12);
             anchored(draw_double_flat_at, 9);
         }},
        {"natural", true, [] { draw_natural(0, 12); }},
        {"natural_at", true,
         [] {
             draw_head_filled(0, 12);
             anchored(draw_natural_at, 9);
         }},
        {"double_sharp", true, [] { draw_double_sharp(0, 12); }},
        {"double_sharp_at", true,
         [] {
             // The sign reaches 3.45 to each side, here from -12.45 to -5.55, and so stays left of
             // the head.
             draw_head_filled(0, 12);
             anchored(draw_double_sharp_at, 9);
         }},
        {"small_sharp", true, [] { draw_small_sharp(0, 12); }},
        {"small_flat", true, [] { draw_small_flat(0, 12); }},
        {"small_natural", true, [] { draw_small_natural(0, 12); }},
        {"small_double_sharp", true, [] { draw_small_double_sharp(0, 12); }},
        {"small_double_flat", true, [] { draw_small_double_flat(0, 12); }},
        {"text_sharp", false, [] { in_text(draw_text_sharp); }},
        {"text_flat", false, [] { in_text(draw_text_flat); }},
        {"text_natural", false, [] { in_text(draw_text_natural); }},
        {"grace_note", true, [] { draw_grace_note(0, 12, 10); }},
        {"grace_note_slashed", true, [] { draw_grace_note_slashed(0, 12, 10); }},
        {"two_strokes", false, [] { draw_two_strokes(-10, 16, 10, 18); }},
        {"three_strokes", false, [] { draw_three_strokes(-10, 16, 10, 18); }},
        {"short_stroke", false, [] { draw_short_stroke(0, 12); }},
        {"curve", false, [] { draw_curve(-12, 6, -6, 18, 6, 18, 12, 6); }},
        {"clef_treble", true, [] { draw_clef_treble(0); }},
        {"clef_treble_small", true, [] { draw_clef_treble_small(0); }},
        {"clef_treble_8 u", true, [] { draw_clef_treble_8(0, 'u'); }},
        {"clef_treble_8 d", true, [] { draw_clef_treble_8(0, 'd'); }},
        {"clef_treble_8_small d", true, [] { draw_clef_treble_8_small(0, 'd'); }},
        {"clef_bass", true, [] { draw_clef_bass(0); }},
        {"clef_bass_small", true, [] { draw_clef_bass_small(0); }},
        {"clef_bass_8 u", true, [] { draw_clef_bass_8(0, 'u'); }},
        {"clef_bass_8 d", true, [] { draw_clef_bass_8(0, 'd'); }},
        {"clef_bass_8_small u", true, [] { draw_clef_bass_8_small(0, 'u'); }},
        {"clef_c 0", true, [] { draw_clef_c(4, 0); }},
        {"clef_c 1", true, [] { draw_clef_c(4, 1); }},
        {"clef_c_default -1", true, [] { draw_clef_c_default(4, -1); }},
        {"timesig_common", true, [] { draw_timesig_common(0); }},
        {"timesig_cut", true, [] { draw_timesig_cut(0); }},
        {"timesig_stacked", true,
         [] {
             // The call has no size argument, so 18 is selected just before it; the fraction form
             // below gets 12.
             select_text_font(18, 0);
             draw_timesig_stacked(0, "3", "4");
         }},
        {"timesig_fraction", true,
         [] {
             select_text_font(12, 0);
             draw_timesig_fraction(0, "6", "8");
         }},
        {"timesig_three", true, [] { draw_timesig_three(0); }},
        {"deco_tilde", false, [] { draw_deco_tilde(0, 12); }},
        {"deco_stacc", false, [] { draw_deco_stacc(0, 12); }},
        {"deco_slide", true,
         [] {
             // The last argument is the reach to the left of the note. draw_note_decorations takes
             // it from slide_width, which gives at least 5; the sample uses 4.
             draw_head_filled(0, 12);
             draw_deco_slide(0, 12, 4);
         }},
        {"deco_embar", false, [] { draw_deco_embar(0, 12); }},
        {"deco_hold", false, [] { draw_deco_hold(0, 12); }},
        {"deco_upbow", false, [] { draw_deco_upbow(0, 8); }},
        {"deco_downbow", false, [] { draw_deco_downbow(0, 8); }},
        {"deco_roll_above", false, [] { draw_deco_roll_above(0, 12); }},
        {"deco_roll_below", false, [] { draw_deco_roll_below(0, 12); }},
        {"deco_trill", false, [] { draw_deco_trill(0, 8); }},
        {"deco_hat", false, [] { draw_deco_hat(0, 10); }},
        {"deco_att", false, [] { draw_deco_att(0, 12); }},
        {"deco_segno", false, [] { draw_deco_segno(0, 2); }},
        {"deco_coda", false, [] { draw_deco_coda(0, 2); }},
        {"brace", false, [] { draw_brace(0, 12, 0.2f); }},
        {"brace_half", false,
         [] {
             // The half brace takes no arguments and starts from the current point. At (0, 0) that
             // point is unaffected by the scaling, which flattens only the height, to 0.4.
             ps_moveto(0, 0);
             ps_gsave();
             ps_scale(1, 0.4f);
             draw_brace_half();
             ps_grestore();
         }},
        {"bracket", true, [] { draw_bracket(0, 0, 24); }},
        {"bracket_end", false,
         [] {
             // This too draws from the current point, here on the middle line.
             ps_moveto(0, 12);
             draw_bracket_end();
         }},
        {"ending_start", true,
         [] {
             // Volta brackets take only x and set their own height in the staff frame, so the
             // frame itself is lowered by 24. The opposite move afterwards must match, or later
             // drawing would be shifted.
             ps_translate(0, -24);
             draw_ending_start(-14, 14, "1.");
             ps_translate(0, 24);
         }},
        {"ending_cont", true,
         [] {
             ps_translate(0, -24);
             draw_ending_cont(-14, 14, "2.");
             ps_translate(0, 24);
         }},
        {"page_emblem", false,
         [] {
             ps_gsave();
             // The emblem takes no y, so the frame is moved to the middle line. The move comes
             // before the scaling; after it, 12 would count as only 7.2.
             ps_translate(0, 12);
             ps_scale(0.6f, 0.6f);
             draw_page_emblem(0);
             ps_grestore();
         }},
    };
    return samples;
}
