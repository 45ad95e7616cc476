/*
 * Drawing calls take points in user units, map them to clamped integer pixels and hand them to the
 * device context held in the global graphics state. Moves, lines and curves keep the user point
 * and its mapped device point together. Without a context they still advance the point, so a
 * measuring pass can run the same code. Pen and font are built from the scale and zoom in force
 * when ps_setlinewidth or a ps_setfont call runs, so a later change of scale reaches them only
 * with the next such call. ps_gsave and ps_grestore must be paired.
 */
#include "render/graphics.h"

#include "notation/engine_flags.h"
#include "notation/engine_hooks.h"
#include "notation/text_measure.h"
#include "platform/gbk.h"
#include "render/output.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

GraphicsState graphics;

using lorv::DeviceContext;
using lorv::Point;

namespace {

// Device coordinates stay well inside what the painter handles; values that
// are not finite (a zero scale or zoom) become 0 rather than reach an int.
constexpr float device_limit = 67108864.0f;   // 2^26

int to_device(float v)
{
    if (!std::isfinite(v))
        return 0;
    // The cast truncates towards zero, so 7.9 gives 7 and -7.9 gives -7. Clamping first matters
    // because converting a float outside the int range is undefined.
    return static_cast<int>(std::clamp(v, -device_limit, device_limit));
}

float safe_div(float a, float b)
{
    // Division by zero, by an infinity or by NaN gives 0, and so does a quotient that overflows,
    // so callers can divide by a scale or zoom without testing it.
    if (b == 0 || !std::isfinite(b))
        return 0;
    const float q = a / b;
    return std::isfinite(q) ? q : 0;
}

DeviceContext* dc() { return graphics.dc; }

// The text of a fixed-size field, up to its terminating zero.
template <std::size_t N>
std::string_view field_text(const char (&field)[N])
{
    // A field filled to its last byte has no zero; find then returns the end of the array and the
    // view covers all N characters without reading past it.
    return std::string_view(field, static_cast<std::size_t>(std::find(field, field + N, '\0') - field));
}

// The mapping before truncation, nudge included.
float device_x(float x)
{
    // With x = 10, scale 2, translation 5, scroll 1, zoom 2 and no nudge: (20 + 5 - 1) * 2 = 48.
    // The nudge is added after the zoom because it is already in device pixels.
    return (x * graphics.scale_x + graphics.trans_x - graphics.view_off_x) * graphics.zoom + graphics.nudge_x;
}

float device_y(float y)
{
    const float fy = (y * graphics.scale_y + graphics.trans_y - graphics.view_off_y) * graphics.zoom;
    // The sign is turned before the nudge is added, so a positive nudge_y raises the device
    // coordinate whichever way flip_y is set.
    return (graphics.flip_y ? -fy : fy) + graphics.nudge_y;
}

// The pixels a stroke of the current pen centred on device coordinate
// centre covers across its length: whole output pixels, at least one, placed
// as near the exact position as the grid allows. Each stroke is placed on its
// own, so strokes an even distance apart stay within one pixel of it.
struct Span {
    int start = 0, size = 0;
};

Span snapped_span(float centre)
{
    // Callers must have checked that pixel_grid is above 0, as it is the divisor here. With a grid
    // of 4 and a pen of 5 pixels, lround(1.25) gives one cell, so size is 4; a centre of 11 gives
    // (11 - 2) / 4 = 2.25, rounded to 2, and the span covers 8 to 12.
    const int g = graphics.pixel_grid;
    const int cells = std::max(1, static_cast<int>(std::lround(graphics.pen_pixels / static_cast<float>(g))));
    const int size = cells * g;
    const float start = (centre - static_cast<float>(size) * 0.5f) / static_cast<float>(g);
    return Span{to_device(std::round(start)) * g, size};
}

float snap_offset(float centre)
{
    if (graphics.pixel_grid <= 0 || !std::isfinite(centre))
        return 0;
    const Span span = snapped_span(centre);
    // The distance from the exact centre to the middle of the snapped span: for a span of 8 to 12
    // and a centre of 11 it is 10 - 11 = -1.
    return static_cast<float>(span.start) + static_cast<float>(span.size) * 0.5f - centre;
}

// A horizontal or vertical stroke outside a path, drawn as the rectangle of
// whole pixels it covers: across from its snapped span, along from the spans
// that strokes across it at its two ends would cover, so that a bar line meets
// the snapped staff lines exactly. False when the stroke is not one of these.
bool snapped_stroke(DeviceContext& target, float x0, float y0, float x1, float y1)
{
    // Inside a path the stroke has to become part of the outline, which a filled rectangle would
    // not, so it is left to line_to.
    if (graphics.pixel_grid <= 0 || target.in_path())
        return false;
    // The comparison is exact and made in user units. Slanted strokes and those of zero length
    // match neither case and take the ordinary route.
    const bool horizontal = y0 == y1 && x0 != x1;
    const bool vertical = x0 == x1 && y0 != y1;
    if (!horizontal && !vertical)
        return false;
    const lorv::PenRef& pen = target.selected_pen();
    if (!pen || pen->style != lorv::PenStyle::Solid)
        return false;
    const float a0 = horizontal ? device_x(x0) : device_y(y0);
    const float a1 = horizontal ? device_x(x1) : device_y(y1);
    const float across = horizontal ? device_y(y0) : device_x(x0);
    if (!std::isfinite(a0) || !std::isfinite(a1) || !std::isfinite(across))
        return false;
    const Span band = snapped_span(across);
    const Span from = snapped_span(std::min(a0, a1));
    const Span to = snapped_span(std::max(a0, a1));
    const int lo = from.start, hi = std::max(to.start + to.size, lo + graphics.pixel_grid);
    const lorv::Rect box = horizontal ? lorv::Rect{lo, band.start, hi, band.start + band.size}
                                      : lorv::Rect{band.start, lo, band.start + band.size, hi};
    // The shared brush follows graphics.colour at once, while the pen keeps the colour it was made
    // with until the next ps_setlinewidth. The stroke must show the pen's colour, so a brush is
    // made for it when the two differ.
    const lorv::BrushRef brush =
        graphics.brush && graphics.colour == pen->colour ? graphics.brush : lorv::create_solid_brush(pen->colour);
    target.fill_rect(box, brush);
    return true;
}

Point map_point(float x, float y)
{
    Point p;
    ps_user_to_device(x, y, p.x, p.y);
    return p;
}

void set_current(float x, float y)
{
    graphics.cur_x = x;
    graphics.cur_y = y;
    ps_user_to_device(x, y, graphics.dev_x, graphics.dev_y);
}

// The layer's own pen or font is replaced: whatever the context held before
// goes back in, the old object is deleted, the new one is selected and what it
// displaced is remembered.
template <class Ref, class Select>
void replace_object(Ref& own, Ref& previous, Ref fresh, Select select)
{
    DeviceContext* target = dc();
    if (own) {
        // The earlier object goes back in first, so that the context no longer holds the layer's
        // own one when it is deleted.
        if (target && previous)
            (target->*select)(previous);
        lorv::delete_object(own);
    }
    own = std::move(fresh);
    if (target && own) {
        Ref displaced = (target->*select)(own);
        // Selecting an object that is already in place hands back that same object; remembering it
        // as previous would lose what the context held before the layer.
        if (displaced != own)
            previous = std::move(displaced);
    }
}

void replace_pen(lorv::PenRef pen)
{
    replace_object(graphics.pen, graphics.prev_pen, std::move(pen), &DeviceContext::select_pen);
}
void replace_font(lorv::FontRef font)
{
    replace_object(graphics.font, graphics.prev_font, std::move(font), &DeviceContext::select_font);
}

void make_font(int height, int width, int weight, bool italic, bool underline)
{
    // Fonts are made for a target only; the measuring passes have none.
    if (!dc())
        return;
    lorv::FontRequest request;
    request.face = std::string(field_text(graphics.font_spec.face));
    request.height = height;
    request.width = width;
    request.weight = weight;
    request.italic = italic;
    request.underline = underline;
    // Every state restore asks again for the font it holds: an equal font
    // already selected is kept rather than made and selected anew.
    if (graphics.font && graphics.font->request == request && dc()->selected_font() == graphics.font)
        return;
    replace_font(lorv::create_font(request));
}

// Height follows the vertical scale and the zoom: size 16 at scale_y 0.75 and zoom 2 gives 24
// device pixels.
int font_height(float size) { return to_device(graphics.zoom * graphics.scale_y * size); }

// The names tell where the text lies relative to the current point: Centre straddles it, Left ends
// at it, Right and Plain start at it. Plain differs from Right in that it is never boxed.
enum class ShowKind { Centre, Left, Right, Plain };

void show_text(std::string_view text, ShowKind kind)
{
    FontSpec partial{};
    std::string rest;
    bool has_font = false;
    parse_font_prefix(text, &rest, partial, has_font);

    bool saved = false;
    bool save_refused = false;
    const FontSpec outer_spec = graphics.font_spec;
    const float outer_size = graphics.font_size;
    if (output_mode != OutputMode::paged && has_font) {
        // ps_gsave returns nothing, so a refusal at full depth is recognised by the change in
        // ignored_saves.
        const int ignored_before = graphics.ignored_saves;
        ps_gsave();
        save_refused = graphics.ignored_saves != ignored_before;
        // Only what the prefix gives replaces the outer font's values; the merge selects nothing,
        // so ps_setfont_spec has to follow it.
        ps_merge_font_spec(partial);
        ps_setfont_spec(graphics.font_spec);
        saved = true;
    }

    lorv::Size extent;
    if (DeviceContext* target = dc())
        extent = target->text_extent(rest);
    const int cw = extent.cx, ch = extent.cy;

    // Centred texts are not traced on the console: a score has thousands.
    int x = graphics.dev_x;
    if (kind == ShowKind::Centre)
        x -= cw / 2;
    else if (kind == ShowKind::Left)
        x -= cw;
    const int y = graphics.flip_y ? graphics.dev_y - ch : graphics.dev_y + ch;
    if (DeviceContext* target = dc())
        target->text_out(Point{x, y}, rest);

    if (graphics.boxed && kind != ShowKind::Plain) {
        const float keep_x = graphics.cur_x, keep_y = graphics.cur_y;
        // The pixel width is taken back to user units for ps_rmoveto: 80 pixels at scale 2 and
        // zoom 2 are 20 units, so a centred text's box starts 10 left of the point. The move
        // brings the point to the text's left edge, where ps_box expects it.
        const int user_width = to_device(safe_div(safe_div(static_cast<float>(cw), graphics.scale_x), graphics.zoom));
        if (kind == ShowKind::Centre)
            ps_rmoveto(static_cast<float>(-user_width / 2), 0);
        else if (kind == ShowKind::Left)
            ps_rmoveto(static_cast<float>(-user_width), 0);
        ps_box(rest);
        // ps_box leaves the device pen at a corner of the frame and the user point at the text's
        // left edge; this puts both back.
        ps_moveto(keep_x, keep_y);
    }

    if (saved) {
        ps_grestore();
        // A refused save restores nothing; put the outer font back by hand.
        if (save_refused) {
            ps_setfont_spec(outer_spec);
            // This must come after ps_setfont_spec, which overwrites font_size with the size in
            // the spec.
            graphics.font_size = outer_size;
        }
    }
}

}   // namespace

// window_width is the one field left untouched. No pen or font exists afterwards: the first
// ps_setlinewidth makes the pen, and a font is made by the first font call that has a context.
void ps_init()
{
    graphics.zoom = 1;
    graphics.flip_y = 1;
    graphics.view_off_x = graphics.view_off_y = 0;
    graphics.scale_x = graphics.scale_y = 1;
    graphics.trans_x = graphics.trans_y = 0;
    graphics.cur_x = graphics.cur_y = 0;
    graphics.dev_x = graphics.dev_y = 0;
    graphics.line_width = 0.5f;
    graphics.font_size = 16;
    graphics.font_spec = FontSpec{};
    graphics.boxed = 0;
    graphics.glyph_anchor_x = graphics.glyph_anchor_y = 0;
    graphics.save_depth = 0;
    graphics.ignored_saves = 0;
    graphics.pixel_grid = 0;
    graphics.pen_pixels = 0;
    graphics.nudge_x = graphics.nudge_y = 0;
    for (int i = 0; i < graphics_save_capacity; ++i) {
        graphics.state_stack[i] = SavedGraphicsState{};
        graphics.font_stack[i] = FontSpec{};
    }
    ps_reset_gdi_objects();
    graphics.dc = nullptr;
    ps_setrgbcolor(0, 0, 0);
    call_hook(score_view_hooks().graphics_initialised);
}

// Nothing is selected back into the context here, and the references needed for that are dropped.
// ps_unselect_gdi_objects must therefore run first, while dc is still set. The brush is kept.
void ps_reset_gdi_objects()
{
    graphics.prev_pen.reset();
    graphics.prev_font.reset();
    if (graphics.pen)
        lorv::delete_object(graphics.pen);
    if (graphics.font)
        lorv::delete_object(graphics.font);
    graphics.pen.reset();
    graphics.font.reset();
}

// The layer still owns its pen and font after this. The next ps_setlinewidth or font call sees
// that they are no longer selected and selects new ones instead of taking the early return.
void ps_unselect_gdi_objects()
{
    DeviceContext* target = dc();
    if (!target)
        return;
    if (graphics.prev_pen)
        target->select_pen(graphics.prev_pen);
    if (graphics.prev_font)
        target->select_font(graphics.prev_font);
}

void ps_user_to_device(float x, float y, int& px, int& py)
{
    px = to_device(device_x(x));
    py = to_device(device_y(y));
}

void ps_device_to_user(int px, int py, float& x, float& y)
{
    // Undoes device_x step by step, without the nudge: pixel 48 at zoom 2, scroll 1, translation 5
    // and scale 2 gives 24 + 1 - 5 = 20, then 20 / 2 = 10. The fraction lost to truncation does
    // not come back.
    x = safe_div(safe_div(static_cast<float>(px), graphics.zoom) + graphics.view_off_x - graphics.trans_x,
                 graphics.scale_x);
    float f = safe_div(static_cast<float>(py), graphics.zoom);
    // With flip_y the pixel is the negated distance from the scroll offset, so it is subtracted
    // from the offset rather than added.
    f = graphics.flip_y ? graphics.view_off_y - f : f + graphics.view_off_y;
    y = safe_div(f - graphics.trans_y, graphics.scale_y);
}

// The shift is given in user units of the current scale: 10 at scale 0.5 moves the origin by 5.
// The current point does not keep its place but goes to the new origin.
void ps_translate(float dx, float dy)
{
    graphics.trans_x += graphics.scale_x * dx;
    graphics.trans_y += graphics.scale_y * dy;
    ps_moveto(0, 0);
}

void ps_scale(float fx, float fy)
{
    // Dividing the current point by the factor keeps it on the same spot: 12 scaled by 2 becomes
    // 6, and 6 at twice the scale maps as before. That is why the device point needs no update
    // here.
    if (fx != 0 && std::isfinite(fx)) {
        graphics.scale_x *= fx;
        graphics.cur_x /= fx;
    }
    if (fy != 0 && std::isfinite(fy)) {
        graphics.scale_y *= fy;
        graphics.cur_y /= fy;
    }
}

// Colour, brush, the boxed flag, zoom and scroll offsets are not saved, so a change to them
// between save and restore stays in force.
void ps_gsave()
{
    if (graphics.save_depth >= graphics_save_capacity) {
        ++graphics.ignored_saves;
        return;
    }
    SavedGraphicsState& s = graphics.state_stack[graphics.save_depth];
    s.scale_x = graphics.scale_x;
    s.scale_y = graphics.scale_y;
    s.trans_x = graphics.trans_x;
    s.trans_y = graphics.trans_y;
    s.cur_x = graphics.cur_x;
    s.cur_y = graphics.cur_y;
    s.line_width = graphics.line_width;
    s.font_size = graphics.font_size;
    graphics.font_stack[graphics.save_depth] = graphics.font_spec;
    ++graphics.save_depth;
}

void ps_grestore()
{
    // Refused saves are the innermost ones, so their restores come first and must be used up
    // before any stored state is popped.
    if (graphics.ignored_saves > 0) {
        --graphics.ignored_saves;
        return;
    }
    if (graphics.save_depth <= 0)
        return;
    --graphics.save_depth;
    const SavedGraphicsState& s = graphics.state_stack[graphics.save_depth];
    graphics.scale_x = s.scale_x;
    graphics.scale_y = s.scale_y;
    graphics.trans_x = s.trans_x;
    graphics.trans_y = s.trans_y;
    // The device pen stays where it is; only the user point is restored.
    graphics.cur_x = s.cur_x;
    graphics.cur_y = s.cur_y;
    // Pen width and font height are computed from the scale, so both calls have to come after the
    // scale is restored.
    ps_setlinewidth(s.line_width);
    graphics.font_size = s.font_size;
    ps_setfont_spec(graphics.font_stack[graphics.save_depth]);
}

void ps_setlinewidth(float w)
{
    graphics.line_width = w;
    // The width uses the mean of the two absolute scales: line width 1 at scales of 0.75 and zoom
    // 2 gives 1.5. The pen is made 1 wide, while pen_pixels keeps the 1.5 for the snapping.
    const float pixels = (std::fabs(graphics.scale_x) + std::fabs(graphics.scale_y)) * graphics.zoom * w * 0.5f;
    graphics.pen_pixels = std::isfinite(pixels) ? std::max(pixels, 0.0f) : 0;
    const int width = std::max(0, to_device(pixels));
    // As with fonts: an equal pen, where it is selected, stays.
    const lorv::PenRef& pen = graphics.pen;
    if (pen && pen->style == lorv::PenStyle::Solid && pen->width == width && pen->colour == graphics.colour &&
        (!dc() || dc()->selected_pen() == pen))
        return;
    replace_pen(lorv::create_pen(lorv::PenStyle::Solid, width, graphics.colour));
}

void ps_setrgbcolor(int r, int g, int b)
{
    // Components outside 0 to 255 are clamped, not wrapped: 300 becomes 255 and -5 becomes 0.
    auto byte = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
    graphics.colour = lorv::Rgb{byte(r), byte(g), byte(b)};
    // Only the brush is renewed with the colour. Strokes keep the old colour until ps_setlinewidth
    // makes a new pen.
    if (graphics.brush && graphics.brush->style == lorv::BrushStyle::Solid && graphics.brush->colour == graphics.colour)
        return;
    if (graphics.brush)
        lorv::delete_object(graphics.brush);
    graphics.brush = lorv::create_solid_brush(graphics.colour);
}

// Measures with the font selected in the context and does not interpret a font prefix, so callers
// strip that first. The result is cut to whole user units and is 0 without a context.
int ps_stringwidth(std::string_view text)
{
    DeviceContext* target = dc();
    if (!target)
        return 0;
    const lorv::Size extent = target->text_extent(text);
    return to_device(safe_div(safe_div(static_cast<float>(extent.cx), graphics.scale_x), graphics.zoom));
}

void ps_setfont(float size, std::string_view face)
{
    // The face has to be in font_spec before make_font runs, because that is where make_font reads
    // it.
    lorv::gbk_copy(graphics.font_spec.face, sizeof graphics.font_spec.face, face);
    graphics.font_size = size;
    graphics.font_spec.size = size;
    make_font(font_height(size), 0, 400, false, false);
}

// Keeps the current face and sets the character width separately: it scales with scale_x, the
// height with scale_y.
void ps_setfont_width(float size, float w)
{
    graphics.font_size = size;
    graphics.font_spec.size = size;
    make_font(font_height(size), to_device(w * graphics.zoom * graphics.scale_x), 400, false, false);
}

// The argument may be graphics.font_spec itself, as after a merge in show_text; the assignment
// then changes nothing and the font is still made.
void ps_setfont_spec(const FontSpec& spec)
{
    // The measuring passes select fonts too: their text widths must be those
    // of the font the text is drawn in, not of whatever font the device holds.
    graphics.font_spec = spec;
    graphics.font_size = spec.size;
    make_font(font_height(spec.size), 0, spec.weight, spec.italic != 0, spec.underline != 0);
}

// An empty face or a negative number means "not given" and leaves the current value. Zero counts
// as given, so italic 0 switches italics off.
void ps_merge_font_spec(const FontSpec& partial)
{
    if (partial.face[0] != '\0')
        lorv::gbk_copy(graphics.font_spec.face, sizeof graphics.font_spec.face, field_text(partial.face));
    if (partial.size >= 0)
        graphics.font_spec.size = partial.size;
    if (partial.italic >= 0)
        graphics.font_spec.italic = partial.italic;
    if (partial.weight >= 0)
        graphics.font_spec.weight = partial.weight;
    if (partial.underline >= 0)
        graphics.font_spec.underline = partial.underline;
}

void ps_moveto(float x, float y)
{
    set_current(x, y);
    if (DeviceContext* target = dc())
        target->move_to(Point{graphics.dev_x, graphics.dev_y});
}

void ps_rmoveto(float dx, float dy) { ps_moveto(graphics.cur_x + dx, graphics.cur_y + dy); }

void ps_lineto(float x, float y)
{
    // set_current overwrites the point, so the start of the stroke is kept for snapped_stroke.
    const float from_x = graphics.cur_x, from_y = graphics.cur_y;
    set_current(x, y);
    DeviceContext* target = dc();
    if (!target)
        return;
    // A snapped stroke is a filled rectangle and does not move the context's pen, so move_to does
    // it; otherwise the next line_to would start from the old place.
    if (snapped_stroke(*target, from_x, from_y, x, y))
        target->move_to(Point{graphics.dev_x, graphics.dev_y});
    else
        target->line_to(Point{graphics.dev_x, graphics.dev_y});
}

void ps_rlineto(float dx, float dy) { ps_lineto(graphics.cur_x + dx, graphics.cur_y + dy); }

void ps_curveto(float x1, float y1, float x2, float y2, float x3, float y3)
{
    const Point points[3] = {map_point(x1, y1), map_point(x2, y2), map_point(x3, y3)};
    // The end point is mapped once: it becomes the current point as mapped.
    graphics.cur_x = x3;
    graphics.cur_y = y3;
    graphics.dev_x = points[2].x;
    graphics.dev_y = points[2].y;
    if (DeviceContext* target = dc())
        target->poly_bezier_to(points, 3);
}

void ps_rcurveto(float dx1, float dy1, float dx2, float dy2, float dx3, float dy3)
{
    // All three offset pairs count from the starting point, not from one another.
    const float x = graphics.cur_x, y = graphics.cur_y;
    ps_curveto(x + dx1, y + dy1, x + dx2, y + dy2, x + dx3, y + dy3);
}

void ps_fill_circle(float r)
{
    DeviceContext* target = dc();
    if (!target)
        return;
    const Point a = map_point(graphics.cur_x + r, graphics.cur_y + r);
    const Point b = map_point(graphics.cur_x - r, graphics.cur_y - r);
    // The disc is filled black whatever graphics.colour is; the brush found in the context is put
    // back at the end.
    const lorv::BrushRef previous = target->select_brush(lorv::stock_brush(lorv::StockObject::BlackBrush));
    const int left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const int top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    const int w = right - left, h = bottom - top;
    // A round disc whose diameter is the smaller extent, whatever the two scales.
    lorv::Rect box;
    // For an area 20 wide and 30 high, t is top + 5 and the disc is 20 by 20 in the middle. The
    // corners were sorted beforehand because flip_y or a negative scale swaps them.
    if (h >= w) {
        const int t = top + (h - w) / 2;
        box = lorv::Rect{left, t, right, t + w};
    } else {
        const int l = left + (w - h) / 2;
        box = lorv::Rect{l, top, l + h, bottom};
    }
    target->ellipse(box);
    if (previous)
        target->select_brush(previous);
}

void ps_stroke_circle(float r)
{
    DeviceContext* target = dc();
    if (!target)
        return;
    const Point a = map_point(graphics.cur_x - r, graphics.cur_y - r);
    const Point b = map_point(graphics.cur_x + r, graphics.cur_y + r);
    // The hollow brush leaves what lies inside the ring visible. Unlike ps_fill_circle, the shape
    // follows both extents and becomes an ellipse when the scales differ.
    const lorv::BrushRef previous = target->select_brush(lorv::stock_brush(lorv::StockObject::HollowBrush));
    target->ellipse(lorv::Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
    if (previous)
        target->select_brush(previous);
}

// Opens a path that ps_fill closes. Lines drawn in between form its outline and are not snapped.
void ps_newpath()
{
    if (DeviceContext* target = dc())
        target->begin_path();
}

void ps_fill()
{
    DeviceContext* target = dc();
    if (!target)
        return;
    target->end_path();
    const lorv::BrushRef previous = target->select_brush(graphics.brush);
    // Winding fills parts where an outline overlaps itself in the same direction; Alternate would
    // leave them as holes. The mode is set to Alternate afterwards, not to whatever it was before.
    target->set_poly_fill_mode(lorv::FillMode::Winding);
    target->fill_path();
    if (previous)
        target->select_brush(previous);
    target->set_poly_fill_mode(lorv::FillMode::Alternate);
}

// Expects the current point at the text's lower left. With a text width of 20 and font size 16 the
// frame starts 2 left and 2 below and measures 24 by 20.
void ps_box(std::string_view text)
{
    ps_gsave();
    ps_setlinewidth(0.5f);
    const int w = ps_stringwidth(text);
    const float h = static_cast<float>(to_device(graphics.font_size + 4));
    ps_rmoveto(-2, -2);
    ps_rlineto(0, h);
    ps_rlineto(static_cast<float>(w + 4), 0);
    ps_rlineto(0, -h);
    ps_rlineto(static_cast<float>(-(w + 4)), 0);
    ps_grestore();
}

void ps_cshow(std::string_view text) { show_text(text, ShowKind::Centre); }
void ps_lshow(std::string_view text) { show_text(text, ShowKind::Left); }
void ps_rshow(std::string_view text) { show_text(text, ShowKind::Right); }
void ps_show(std::string_view text) { show_text(text, ShowKind::Plain); }

void ps_show_at(float x, float y, std::string_view text)
{
    ps_moveto(x, y);
    ps_show(text);
}

void ps_hyphen_at(float x, float y)
{
    ps_moveto(x, y);
    ps_show("-");
}

float ps_snap_offset_y(float y) { return snap_offset(device_y(y)); }
float ps_snap_offset_x(float x) { return snap_offset(device_x(x)); }

// Nudges add up, and the destructor puts back the stored values, so nested objects must end in
// reverse order, as scopes do. The current device point is not mapped again; the nudge shows from
// the next mapped point on. A shift that is not finite counts as 0.
PixelNudge::PixelNudge(float dx, float dy) : keep_x_(graphics.nudge_x), keep_y_(graphics.nudge_y)
{
    graphics.nudge_x += std::isfinite(dx) ? dx : 0;
    graphics.nudge_y += std::isfinite(dy) ? dy : 0;
}

PixelNudge::~PixelNudge()
{
    graphics.nudge_x = keep_x_;
    graphics.nudge_y = keep_y_;
}

// A grid of 0 makes snapped_stroke decline and both snap offsets return 0.
ExactStrokes::ExactStrokes() : keep_grid_(graphics.pixel_grid) { graphics.pixel_grid = 0; }
ExactStrokes::~ExactStrokes() { graphics.pixel_grid = keep_grid_; }

void draw_staff_lines(float length) { draw_clipped_lines(length, 6, 5); }

void draw_clipped_lines(float length, float spacing, int lines)
{
    float start = graphics.cur_x;
    float end = graphics.cur_x + length;
    if (DeviceContext* target = dc()) {
        const lorv::Rect clip = target->clip_box();
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        ps_device_to_user(clip.left, clip.top, x1, y1);
        ps_device_to_user(clip.right, clip.bottom, x2, y2);
        // The clip corners are sorted by min and max since a negative scale swaps them. A staff
        // from 0 to 500 with 100 to 300 visible is drawn from 100 with a run of 200.
        start = std::max(start, std::min(x1, x2));
        end = std::min(end, std::max(x1, x2));
    }
    // Nothing of the staff is visible: the lines shrink to nothing.
    const float run = std::max(end - start, 0.0f);
    ps_moveto(start, graphics.cur_y);
    for (int line = 0; line < lines; ++line) {
        // Each further line starts by going back over the run just drawn and up by the spacing, so
        // the current point ends at the right end of the top line as cut, not of the full length.
        if (line > 0)
            ps_rmoveto(-run, spacing);
        ps_rlineto(run, 0);
    }
}
