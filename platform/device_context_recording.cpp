/*
 * Appends each drawing or selection call to calls_ and passes it on to target_ when there is one.
 * State and path calls then also run the base class's version, which keeps this object's own pen,
 * brush, font and modes current, and it is the base's answer that is returned. Bitmap selection,
 * blits, scrolls and object creation go to either the target or the base, and the answer comes
 * from the one that ran. The plain queries for bit depth, clip box and surface leave no entry in
 * the log.
 */
#include "platform/device_context_recording.h"

namespace lorv {

namespace {
// A null object is logged as 0, the same number the select calls write when nothing is passed.
int object_id(const GdiRef& object) { return object ? object->id() : 0; }
// Packs a colour into one argument, red highest: (255, 128, 0) becomes 16711680 + 32768 =
// 16744448.
int rgb_value(Rgb c) { return (c.r << 16) | (c.g << 8) | c.b; }
}   // namespace

// Text is put in quotes as it stands, without escaping, and left out when empty: a TextOut of no
// characters at (3, 4) reads "TextOut 3 4".
std::string RecordedCall::str() const
{
    std::string out = name;
    for (int a : args)
        out += ' ' + std::to_string(a);
    if (!text.empty())
        out += " \"" + text + '"';
    return out;
}

// The target is borrowed: the destructor does not delete it, so it has to outlive this object.
RecordingDeviceContext::RecordingDeviceContext(DeviceContext* target) : target_(target) {}
RecordingDeviceContext::~RecordingDeviceContext() = default;

void RecordingDeviceContext::record(std::string name, std::vector<int> args, std::string text)
{
    calls_.push_back(RecordedCall{std::move(name), std::move(args), std::move(text)});
}

// Returns copies, which stay valid after clear() or further recording, unlike references into
// calls(). The name must match exactly, including case.
std::vector<RecordedCall> RecordingDeviceContext::calls_named(const std::string& name) const
{
    std::vector<RecordedCall> out;
    for (const RecordedCall& c : calls_)
        if (c.name == name)
            out.push_back(c);
    return out;
}

// The last call also ends in a newline; with nothing recorded the result is empty.
std::string RecordingDeviceContext::log() const
{
    std::string out;
    for (const RecordedCall& c : calls_)
        out += c.str() + '\n';
    return out;
}

// The value from set_bits_per_pixel counts only without a target.
int RecordingDeviceContext::bits_per_pixel() const { return target_ ? target_->bits_per_pixel() : bpp_; }

// The target gets a copy and the base class the moved reference, so the base call must stay last:
// the pen is empty afterwards. The target's return value is dropped.
PenRef RecordingDeviceContext::select_pen(PenRef pen)
{
    // A pen gives four arguments and no pen gives one, so check the count before reading beyond
    // the first.
    if (pen)
        record("SelectPen", {pen->id(), static_cast<int>(pen->style), pen->width, rgb_value(pen->colour)});
    else
        record("SelectPen", {0});
    if (target_)
        target_->select_pen(pen);
    return DeviceContext::select_pen(std::move(pen));
}

BrushRef RecordingDeviceContext::select_brush(BrushRef brush)
{
    if (brush)
        record("SelectBrush", {brush->id(), static_cast<int>(brush->style), rgb_value(brush->colour)});
    else
        record("SelectBrush", {0});
    if (target_)
        target_->select_brush(brush);
    return DeviceContext::select_brush(std::move(brush));
}

FontRef RecordingDeviceContext::select_font(FontRef font)
{
    // The face name travels as the call's text, so log() shows it in quotes after the numbers.
    if (font)
        record("SelectFont",
               {font->id(), font->request.height, font->request.width, font->request.weight,
                font->request.italic ? 1 : 0, font->request.underline ? 1 : 0},
               font->request.face);
    else
        record("SelectFont", {0});
    if (target_)
        target_->select_font(font);
    return DeviceContext::select_font(std::move(font));
}

BitmapRef RecordingDeviceContext::select_bitmap(BitmapRef bitmap)
{
    // Only one side receives the bitmap, which is why it can be moved in either branch. With a
    // target the base class is not told of the selection.
    record("SelectBitmap", {object_id(bitmap)});
    if (target_)
        return target_->select_bitmap(std::move(bitmap));
    return DeviceContext::select_bitmap(std::move(bitmap));
}

Point RecordingDeviceContext::set_viewport_org(Point origin)
{
    // The origin is only logged here; later calls record their coordinates as passed in, without
    // adding it.
    record("SetViewportOrg", {origin.x, origin.y});
    if (target_)
        target_->set_viewport_org(origin);
    return DeviceContext::set_viewport_org(origin);
}

BkMode RecordingDeviceContext::set_bk_mode(BkMode mode)
{
    record("SetBkMode", {static_cast<int>(mode)});
    if (target_)
        target_->set_bk_mode(mode);
    return DeviceContext::set_bk_mode(mode);
}

Rgb RecordingDeviceContext::set_bk_color(Rgb colour)
{
    record("SetBkColor", {rgb_value(colour)});
    if (target_)
        target_->set_bk_color(colour);
    return DeviceContext::set_bk_color(colour);
}

Rgb RecordingDeviceContext::set_text_color(Rgb colour)
{
    record("SetTextColor", {rgb_value(colour)});
    if (target_)
        target_->set_text_color(colour);
    return DeviceContext::set_text_color(colour);
}

FillMode RecordingDeviceContext::set_poly_fill_mode(FillMode mode)
{
    record("SetPolyFillMode", {static_cast<int>(mode)});
    if (target_)
        target_->set_poly_fill_mode(mode);
    return DeviceContext::set_poly_fill_mode(mode);
}

Point RecordingDeviceContext::move_to(Point p)
{
    record("MoveTo", {p.x, p.y});
    if (target_)
        target_->move_to(p);
    return DeviceContext::move_to(p);
}

void RecordingDeviceContext::line_to(Point p)
{
    record("LineTo", {p.x, p.y});
    if (target_)
        target_->line_to(p);
    DeviceContext::line_to(p);
}

void RecordingDeviceContext::poly_bezier_to(const Point* points, int count)
{
    std::vector<int> args;
    // Three points give six arguments, x before y. A null array or a count of zero or less gives
    // an entry without arguments, and the call is still forwarded.
    for (int i = 0; points && i < count; ++i) {
        args.push_back(points[i].x);
        args.push_back(points[i].y);
    }
    record("PolyBezierTo", std::move(args));
    if (target_)
        target_->poly_bezier_to(points, count);
    DeviceContext::poly_bezier_to(points, count);
}

void RecordingDeviceContext::begin_path()
{
    record("BeginPath", {});
    if (target_)
        target_->begin_path();
    DeviceContext::begin_path();
}

void RecordingDeviceContext::end_path()
{
    record("EndPath", {});
    if (target_)
        target_->end_path();
    DeviceContext::end_path();
}

void RecordingDeviceContext::fill_path()
{
    // Mode and brush come from the base class's state, which the select and set overrides keep up
    // to date even with a target. They show what the fill was asked to use.
    record("FillPath", {static_cast<int>(poly_fill_mode()), object_id(selected_brush())});
    if (target_)
        target_->fill_path();
    DeviceContext::fill_path();
}

void RecordingDeviceContext::abort_path()
{
    record("AbortPath", {});
    if (target_)
        target_->abort_path();
    DeviceContext::abort_path();
}

// The shape and text calls from here on do not run the base class's version: without a target the
// log entry is their whole effect.
void RecordingDeviceContext::ellipse(const Rect& box)
{
    record("Ellipse", {box.left, box.top, box.right, box.bottom});
    if (target_)
        target_->ellipse(box);
}

void RecordingDeviceContext::rectangle(const Rect& box)
{
    record("Rectangle", {box.left, box.top, box.right, box.bottom});
    if (target_)
        target_->rectangle(box);
}

void RecordingDeviceContext::fill_rect(const Rect& box, const BrushRef& brush)
{
    // Logs the brush passed in, which is independent of the selected one.
    record("FillRect", {box.left, box.top, box.right, box.bottom, object_id(brush)});
    if (target_)
        target_->fill_rect(box, brush);
}

void RecordingDeviceContext::invert_rect(const Rect& box)
{
    record("InvertRect", {box.left, box.top, box.right, box.bottom});
    if (target_)
        target_->invert_rect(box);
}

void RecordingDeviceContext::text_out(Point p, std::string_view gbk_text)
{
    // The view is copied into a string because the entry can outlive the caller's buffer.
    record("TextOut", {p.x, p.y}, std::string(gbk_text));
    if (target_)
        target_->text_out(p, gbk_text);
}

Size RecordingDeviceContext::text_extent(std::string_view gbk_text)
{
    // Measured before recording, since the logged numbers are the resulting width and height, not
    // inputs.
    const Size s = target_ ? target_->text_extent(gbk_text) : measure_text(gbk_text);
    record("GetTextExtent", {s.cx, s.cy}, std::string(gbk_text));
    return s;
}

Size RecordingDeviceContext::measure_text(std::string_view gbk_text)
{
    // The sign of the height is ignored and halving rounds down: height -15 with 4 bytes gives 4 x
    // 7 = 28 wide and 15 high. Without a font both are 0.
    const int height = selected_font() ? std::abs(selected_font()->request.height) : 0;
    return Size{static_cast<int>(gbk_text.size()) * (height / 2), height};
}

Rect RecordingDeviceContext::clip_box() const { return target_ ? target_->clip_box() : clip_; }

bool RecordingDeviceContext::bit_blt(Point dst_point, Size size, DeviceContext* src, Point src_point, RasterOp op)
{
    // The operation appears twice, as the last number and by name in the text. The source context
    // itself is not identified in the entry.
    record("BitBlt", {dst_point.x, dst_point.y, size.cx, size.cy, src_point.x, src_point.y, static_cast<int>(op)},
           raster_op_name(op));
    if (target_)
        return target_->bit_blt(dst_point, size, src, src_point, op);
    return DeviceContext::bit_blt(dst_point, size, src, src_point, op);
}

bool RecordingDeviceContext::scroll_dc(int dx, int dy, const Rect* scroll, const Rect* clip, Rect* update)
{
    // A null scroll rectangle is logged as the clip box, but the call below still passes on the
    // null.
    const Rect s = scroll ? *scroll : clip_box();
    record("ScrollDC", {dx, dy, s.left, s.top, s.right, s.bottom});
    if (target_)
        return target_->scroll_dc(dx, dy, scroll, clip, update);
    return DeviceContext::scroll_dc(dx, dy, scroll, clip, update);
}

// No pixels move: the whole scrolled rectangle is reported as the update area, whatever the
// distance. update may be null.
bool RecordingDeviceContext::paint_scroll(int, int, const Rect& scroll, const Rect*, Rect* update)
{
    if (update)
        *update = scroll;
    return true;
}

std::unique_ptr<DeviceContext> RecordingDeviceContext::create_compatible_dc()
{
    // With a target the new context is the target's own and is not wrapped, so calls made on it do
    // not reach this log.
    record("CreateCompatibleDC", {});
    if (target_)
        return target_->create_compatible_dc();
    return make_compatible_dc();
}

std::unique_ptr<DeviceContext> RecordingDeviceContext::make_compatible_dc()
{
    // The new recorder has its own empty log, no target, and the default clip box and bit depth
    // rather than this one's.
    return std::make_unique<RecordingDeviceContext>();
}

BitmapRef RecordingDeviceContext::create_compatible_bitmap(int width, int height)
{
    record("CreateCompatibleBitmap", {width, height});
    if (target_)
        return target_->create_compatible_bitmap(width, height);
    return DeviceContext::create_compatible_bitmap(width, height);
}

// Without a target there are no pixels, so callers must expect null.
QImage* RecordingDeviceContext::surface_image() { return target_ ? target_->surface_image() : nullptr; }

}   // namespace lorv
