// Decorations, braces, brackets, volta brackets, the text face and the page
// emblem.
#include "render/glyphs.h"
#include "render/glyphs_path.h"

#include <cmath>

using namespace glyph_path;

// A const pointer at namespace scope is private to its file unless an extern declaration comes
// before it, and the clef code uses this one too. The escapes keep the bytes the same whatever
// encoding the source is read in.
const char* const glyph_text_face = "\xcb\xce\xcc\xe5";   // 宋体

void select_text_font(float size, int boxed)
{
    ps_setfont(size, glyph_text_face);
    graphics.boxed = boxed != 0 ? 1 : 0;
}

void draw_deco_tilde(float x, float y)
{
    start(x, y);
    m(-5, -1);
    // The way back uses the same numbers negated, which gives the sign its half-turn symmetry
    // about (x, y) and closes the outline. Change both curves together.
    c(5, 8.5f, 5.5f, -4.5f, 10, 2);
    c(-5, -8.5f, -5.5f, 4.5f, -10, -2);
    fill();
}

void draw_deco_stacc(float x, float y) { draw_dot(x, y, 1.2f); }

void draw_deco_slide(float x, float y, float d)
{
    // d moves the slide to the left, and its upper curve ends exactly at (x - d, y).
    start(x - d, y);
    m(-7.2f, -4.8f);
    c(1.8f, -0.7f, 4.5f, 0.2f, 7.2f, 4.8f);
    c(-2.07f, -5, -5.4f, -6.8f, -7.65f, -6);
    fill();
}

void draw_deco_embar(float x, float y)
{
    ps_gsave();
    ps_setlinewidth(1.4f);
    ps_moveto(x - 3.5f, y);
    ps_lineto(x + 3.5f, y);
    ps_grestore();
}

void draw_deco_hold(float x, float y)
{
    draw_dot(x, y + 1.5f, 1.3f);
    start(x, y);
    m(-7.5f, 0);
    // A cubic with both control points at height h peaks at 0.75 h, so the outer arc reaches 8.6
    // and the inner one 6.75. The band is thus about 1.9 thick at the top and narrows to 0.25 at
    // the feet.
    c(0, 11.5f, 15, 11.5f, 15, 0);
    l(-0.25f, 0);
    c(-1.25f, 9, -13.25f, 9, -14.5f, 0);
    fill();
}

void draw_deco_upbow(float x, float y)
{
    ps_moveto(x - 2.56f, y + 8.8f);
    ps_lineto(x, y);
    ps_lineto(x + 2.56f, y + 8.8f);
}

void draw_deco_downbow(float x, float y)
{
    ps_moveto(x - 3.2f, y);
    ps_rlineto(0, 7.2f);
    ps_rlineto(6.4f, 0);
    ps_rlineto(0, -7.2f);
    // The filled band covers the top third of the open box stroked above, from y + 4.8 to y + 7.2.
    start(x - 3.2f, y + 4.8f);
    l(6.4f, 0);
    l(0, 2.4f);
    l(-6.4f, 0);
    fill();
}

namespace {
void roll(float x, float y, float ky)
{
    start(x, y);
    run({{'m', {-5.85f, 0}},
         {'c', {0.45f, 7.29f, 11.25f, 7.29f, 11.7f, 0}},
         {'c', {-1.35f, 5.99f, -10.35f, 5.99f, -11.7f, 0}}},
        1, ky);
    fill();
}
}   // namespace

void draw_deco_roll_above(float x, float y) { roll(x, y, 1); }
void draw_deco_roll_below(float x, float y) { roll(x, y, -1); }

void draw_deco_trill(float x, float y)
{
    ps_gsave();
    ps_setfont(14, glyph_text_face);
    ps_moveto(x - 4, y);
    ps_show("tr");
    ps_grestore();
}

void draw_deco_hat(float x, float y)
{
    // Both legs are filled: the inner edge comes down from 3 below the apex to
    // 2 inside each foot (a return to the outer edge would leave the left leg
    // without width).
    start(x, y);
    m(-4, -2);
    l(4, 6);
    l(4, -6);
    l(-2, 0);
    l(-2, 3);
    l(-2, -3);
    fill();
}

void draw_deco_att(float x, float y)
{
    ps_moveto(x - 4, y - 3);
    ps_lineto(x + 4, y);
    ps_lineto(x - 4, y + 3);
}

void draw_deco_segno(float x, float y)
{
    ps_gsave();
    start(x, y + 3);
    c(2.8f, -0.54f, 2.89f, 1.18f, 1.39f, 1.63f);
    c(-2.2f, -0.9f, -1.4f, -3.15f, 2.76f, -2.48f);
    c(3.1f, 2.4f, 2.54f, 6.26f, -7.71f, 13.5f);
    c(0.5f, 3.6f, 3.6f, 3.24f, 5.4f, 2.5f);
    // From here the four curves repeat the first four with the signs reversed, which brings the
    // outline back to its start.
    c(-2.8f, 0.54f, -2.89f, -1.18f, -1.39f, -1.63f);
    c(2.2f, 0.9f, 1.4f, 3.15f, -2.76f, 2.48f);
    c(-3.1f, -2.4f, -2.54f, -6.26f, 7.71f, -13.5f);
    c(-0.5f, -3.6f, -3.6f, -3.24f, -5.4f, -2.5f);
    fill();
    // The slanted stroke is placed from whole units, cut towards zero, while the filled body keeps
    // the exact point: x = 10.7 gives sx = 10.
    const float sx = std::trunc(x), sy = std::trunc(y + 3);
    ps_setlinewidth(0.6f);
    ps_moveto(sx - 5.6f, sy + 1.6f);
    ps_rlineto(12.5f, 12.5f);
    draw_dot(sx - 5.6f, y + 7.2f, 1);
    draw_dot(sx + 7, sy + 8.4f, 1);
    ps_grestore();
}

void draw_deco_coda(float x, float y)
{
    ps_gsave();
    ps_setlinewidth(1.2f);
    ps_moveto(x, y);
    ps_rlineto(0, 20);
    ps_moveto(x - 10, y + 10);
    ps_rlineto(20, 0);
    ps_moveto(x, y + 10);
    ps_stroke_circle(6);
    ps_grestore();
}

// ---- braces and brackets

void draw_brace_half()
{
    // The outline is relative and sets no point of its own, so the caller must first move to the
    // brace's middle.
    ps_newpath();
    m(6.48f, 60);
    c(-12.78f, -21, 8.82f, -43, -7.38f, -60);
    l(-0.36f, 0);
    c(12.96f, 13, -8.64f, 39, 7.56f, 60);
    fill();
}

void draw_brace(float x, float y, float s)
{
    // y is the middle of the brace, and the negative factor draws the lower half as a mirror
    // image. The half is 60 units high, so s is the full height divided by 120; the width does not
    // change with s.
    for (float ky : {s, -s}) {
        ps_gsave();
        ps_translate(x, y);
        ps_scale(1, ky);
        ps_moveto(0, 0);
        draw_brace_half();
        ps_grestore();
    }
}

void draw_bracket_end()
{
    ps_newpath();
    m(-3, 0);
    c(5, 0, 7, 1, 8.5f, 5);
    l(0.4f, -0.3f);
    c(-1.2f, -3.5f, -2.7f, -5.1f, -6.9f, -5.9f);
    fill();
}

void draw_bracket(float x, float y, float length)
{
    // The upper hook starts from this point and the lower one is the same outline mirrored at (x,
    // y). The bar, filled last, joins them along x - 3 to x.
    ps_moveto(x, y + length);
    draw_bracket_end();
    ps_gsave();
    ps_translate(x, y);
    ps_scale(1, -1);
    ps_moveto(0, 0);
    draw_bracket_end();
    ps_grestore();
    start(x - 3, y);
    l(3, 0);
    l(0, length);
    l(-3, 0);
    fill();
}

namespace {
void ending_text(float x1, std::string_view text)
{
    ps_gsave();
    ps_moveto(x1 + 4, 35);
    ps_scale(1.2f, 0.95f);
    ps_setfont(10, glyph_text_face);
    ps_show(text);
    ps_grestore();
}
}   // namespace

void draw_ending_start(float x1, float x2, std::string_view text)
{
    ps_moveto(x2, 39);
    ps_lineto(x2, 45);
    ps_lineto(x1, 45);
    ps_lineto(x1, 39);
    ending_text(x1, text);
}

void draw_ending_cont(float x1, float x2, std::string_view text)
{
    // Unlike draw_ending_start, this leaves out the hook at x2, so the right end stays open.
    ps_moveto(x2, 45);
    ps_lineto(x1, 45);
    ps_lineto(x1, 39);
    ending_text(x1, text);
}

// ---- page emblem

void draw_page_emblem(float x)
{
    ps_gsave();
    ps_translate(x, 0);
    // A cartouche of about 41 x 33 units round the point: rounded corners,
    // sides drawn in slightly at their middles.
    ps_moveto(-14.5f, -16.5f);
    ps_newpath();
    ps_rcurveto(9, 1.5f, 20, 1.5f, 29, 0);
    ps_rcurveto(3.3f, 0, 6, 2.7f, 6, 6);
    ps_rcurveto(-1, 6, -1, 15, 0, 21);
    ps_rcurveto(0, 3.3f, -2.7f, 6, -6, 6);
    ps_rcurveto(-9, -1.5f, -20, -1.5f, -29, 0);
    ps_rcurveto(-3.3f, 0, -6, -2.7f, -6, -6);
    ps_rcurveto(1, -6, 1, -15, 0, -21);
    ps_rcurveto(0, -3.3f, 2.7f, -6, 6, -6);
    if (lorv::DeviceContext* dc = graphics.dc) {
        // White with a black pixel every fourth row and column, on pixels (the
        // views and pictures). A printer and its preview scale a pattern with
        // the page into a coarse black grid over the music: there the emblem
        // is a solid grey as light as the dots look (one pixel in sixteen).
        const bool on_pixels = graphics.pixel_grid > 0 || dc->surface_image() != nullptr;
        const std::array<std::uint8_t, 8> rows{0x77, 0xFF, 0xFF, 0xFF, 0x77, 0xFF, 0xFF, 0xFF};
        constexpr std::uint8_t light = 255 - 255 / 16;
        const lorv::BrushRef fill =
            on_pixels ? lorv::create_pattern_brush(rows) : lorv::create_solid_brush(lorv::Rgb{light, light, light});
        dc->end_path();
        const lorv::BrushRef previous = dc->select_brush(fill);
        dc->set_poly_fill_mode(lorv::FillMode::Winding);
        dc->fill_path();
        if (previous)
            dc->select_brush(previous);
        dc->set_poly_fill_mode(lorv::FillMode::Alternate);
        lorv::delete_object(fill);
    }
    ps_grestore();
}
