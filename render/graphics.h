#pragma once
// The PostScript-style graphics layer: one global state (scale, translation,
// current point in user units with y upwards, line width, colour, font, a save
// stack of 20) over a target device context, and immediate drawing operations.
// User point (x, y) maps to device pixels by
//   px = trunc((x * scale_x + trans_x - view_off_x) * zoom)
//   py = trunc((y * scale_y + trans_y - view_off_y) * zoom), negated with flip_y.
#include "notation/format.h"
#include "platform/device_context.h"

#include <string_view>

constexpr int graphics_save_capacity = 20;

struct SavedGraphicsState {
    float scale_x = 1, scale_y = 1;
    float trans_x = 0, trans_y = 0;
    float cur_x = 0, cur_y = 0;
    float line_width = 0.5f;
    float font_size = 16;
};

struct GraphicsState {
    // Not owned: the caller's context for one pass, set and put back by a
    // GraphicsTargetGuard (render/score_layout.h); null between passes.
    lorv::DeviceContext* dc = nullptr;
    float zoom = 1;                         // device pixels per scaled user unit
    int flip_y = 1;                         // 1: device y grows downwards
    float view_off_x = 0, view_off_y = 0;   // scroll offsets in scaled user units
    float scale_x = 1, scale_y = 1;
    float trans_x = 0, trans_y = 0;   // origin in unscaled units
    float cur_x = 0, cur_y = 0;       // current point, user units
    int dev_x = 0, dev_y = 0;         // the current point as last mapped
    float line_width = 0.5f;
    float font_size = 16;
    FontSpec font_spec;
    lorv::Rgb colour;
    int boxed = 0;                                  // cshow / lshow / rshow draw a box round the text
    float glyph_anchor_x = 0, glyph_anchor_y = 0;   // centre of the note head being decorated
    lorv::PenRef pen;
    lorv::BrushRef brush;
    lorv::FontRef font;
    lorv::PenRef prev_pen;   // what the context held before the layer's own
    lorv::FontRef prev_font;
    SavedGraphicsState state_stack[graphics_save_capacity];
    FontSpec font_stack[graphics_save_capacity];
    int save_depth = 0;
    // Saves refused at full depth; their restores are refused too, so that a
    // restore never pops a state that an outer save pushed.
    int ignored_saves = 0;
    // Client width in device pixels, stored by the view for the layout.
    int window_width = 0;
    // Device pixels per output pixel (the supersampling factor, 1 when drawn
    // directly) that horizontal and vertical strokes snap to, so that every
    // staff line, stem and bar line covers whole pixels; 0: no snapping
    // (printing, and the tests of exact calls).
    int pixel_grid = 0;
    float pen_pixels = 0;   // the current pen's width in device pixels, before truncation
    // Device pixels added to every mapped point while a note head is drawn,
    // so that it follows its snapped stem and lines (PixelNudge).
    float nudge_x = 0, nudge_y = 0;
};

extern GraphicsState graphics;

// The whole state to its start values, then score_view_hooks().graphics_initialised.
void ps_init();
void ps_reset_gdi_objects();
void ps_unselect_gdi_objects();

void ps_user_to_device(float x, float y, int& px, int& py);
void ps_device_to_user(int px, int py, float& x, float& y);

void ps_translate(float dx, float dy);
// A factor of 0 or one that is not finite leaves that axis as it is.
void ps_scale(float fx, float fy);
void ps_gsave();
void ps_grestore();
void ps_setlinewidth(float w);
void ps_setrgbcolor(int r, int g, int b);
int ps_stringwidth(std::string_view text);

void ps_setfont(float size, std::string_view face);
void ps_setfont_width(float size, float w);
void ps_setfont_spec(const FontSpec& spec);
void ps_merge_font_spec(const FontSpec& partial);

void ps_moveto(float x, float y);
void ps_rmoveto(float dx, float dy);
void ps_lineto(float x, float y);
void ps_rlineto(float dx, float dy);
void ps_curveto(float x1, float y1, float x2, float y2, float x3, float y3);
void ps_rcurveto(float dx1, float dy1, float dx2, float dy2, float dx3, float dy3);
void ps_fill_circle(float r);
void ps_stroke_circle(float r);
void ps_newpath();
void ps_fill();

void ps_box(std::string_view text);
void ps_cshow(std::string_view text);
void ps_lshow(std::string_view text);
void ps_rshow(std::string_view text);
void ps_show(std::string_view text);
void ps_show_at(float x, float y, std::string_view text);
void ps_hyphen_at(float x, float y);

// How far the snapping moves a horizontal stroke at user y (or a vertical one
// at user x) drawn with the current pen, in device pixels; 0 without a grid.
float ps_snap_offset_y(float y);
float ps_snap_offset_x(float x);

// Moves everything mapped in its scope by (dx, dy) device pixels on top of
// any outer nudge.
class PixelNudge {
public:
    PixelNudge(float dx, float dy);
    ~PixelNudge();
    PixelNudge(const PixelNudge&) = delete;
    PixelNudge& operator=(const PixelNudge&) = delete;

private:
    float keep_x_, keep_y_;
};

// Strokes that belong to a glyph's filled outline (an accidental's stems)
// keep their exact places for the scope: snapped alone they would part from
// their shape and weigh more than it.
class ExactStrokes {
public:
    ExactStrokes();
    ~ExactStrokes();
    ExactStrokes(const ExactStrokes&) = delete;
    ExactStrokes& operator=(const ExactStrokes&) = delete;

private:
    int keep_grid_;
};

void draw_staff_lines(float length);
// lines horizontal lines length long, spacing apart upwards from the current
// point, cut to the device's clip box (to nothing when none of it is seen).
void draw_clipped_lines(float length, float spacing, int lines);
