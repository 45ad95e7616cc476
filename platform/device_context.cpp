/*
 * Keeps a device context's state and the counts on the objects selected into it, and leaves pixels
 * to the backend's paint hooks. Drawing calls drop work that would show nothing, then add to the
 * open path or call a hook. Selections pass through swap_selection, whose counts delete_object and
 * select_bitmap test. A filled path runs begin_path, outline calls, fill_path, with end_path
 * optional in between.
 */
#include "platform/device_context.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace lorv {

namespace {
// Atomic, so objects created on different threads still get distinct ids.
std::atomic<int> next_object_id{1};
}

Rect intersect(const Rect& a, const Rect& b)
{
    // Boxes that do not overlap come out reversed: columns [0, 10) and [20, 30) give left 20,
    // right 10. Such a result is replaced by the all-zero Rect, so empty intersections compare
    // equal.
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.empty())
        return Rect{};
    return r;
}

GdiObject::GdiObject(ObjectKind kind) : kind_(kind), id_(next_object_id++) {}

void mark_stock(GdiObject& object) { object.stock_ = true; }

bool delete_object(const GdiRef& object)
{
    if (!object || object->stock_ || object->deleted_ || object->selections_ > 0)
        return false;
    // Only a mark: the memory lives until the last shared_ptr goes, but swap_selection refuses the
    // object from now on.
    object->deleted_ = true;
    return true;
}

// ---- objects

Bitmap::Bitmap(int width, int height, int bits_per_pixel) : GdiObject(ObjectKind::Bitmap), bpp_(bits_per_pixel)
{
    // A zero width or height gives a null QImage, which reports 0 for both, so bits() returns
    // nothing and set_bits() does nothing.
    width = std::max(width, 0);
    height = std::max(height, 0);
    switch (bpp_) {
    case 1:
        image = QImage(width, height, QImage::Format_Mono);
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        image.fill(0);
        break;
    case 16:
        image = QImage(width, height, QImage::Format_RGB16);
        image.fill(Qt::black);
        break;
    case 24:
        image = QImage(width, height, QImage::Format_BGR888);
        image.fill(Qt::black);
        break;
    default:
        // The stored depth is corrected as well, because row_bytes(), bits() and set_bits()
        // calculate with it.
        bpp_ = 32;
        image = QImage(width, height, QImage::Format_RGB32);
        image.fill(Qt::black);
        break;
    }
}

std::vector<std::uint8_t> Bitmap::bits() const
{
    const int rb = row_bytes();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(rb) * static_cast<std::size_t>(height()), 0);
    // QImage pads rows to 32 bits and this layout to 16, so rows are copied one by one. A 24-bit
    // row of 3 pixels uses 9 bytes and takes 10 here, against 12 in the image; the padding byte
    // stays 0.
    const int used = (width() * bpp_ + 7) / 8;
    for (int y = 0; y < height(); ++y)
        std::memcpy(out.data() + static_cast<std::size_t>(y) * rb, image.constScanLine(y),
                    static_cast<std::size_t>(std::min(used, rb)));
    return out;
}

void Bitmap::set_bits(const std::uint8_t* data, std::size_t size)
{
    const std::size_t rb = static_cast<std::size_t>(row_bytes());
    const std::size_t used = static_cast<std::size_t>((width() * bpp_ + 7) / 8);
    if (rb == 0)
        return;
    for (int y = 0; y < height(); ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * rb;
        if (at >= size)
            break;
        // The last row may be partial: with 2-byte rows and 5 bytes of data, rows 0 and 1 are
        // filled, row 2 gets one byte and later rows keep their pixels.
        const std::size_t n = std::min(used, size - at);
        uchar* line = image.scanLine(y);
        std::memcpy(line, data + at, n);
        // The fourth byte is unused in the incoming layout, but Format_RGB32 expects 0xFF there,
        // so it is restored across the row after the copy.
        if (bpp_ == 32)
            for (int x = 0; x < width(); ++x)
                line[x * 4 + 3] = 0xFF;
    }
}

PenRef create_pen(PenStyle style, int width, Rgb colour)
{
    return std::make_shared<Pen>(style, std::max(width, 0), colour);
}

BrushRef create_solid_brush(Rgb colour) { return std::make_shared<Brush>(BrushStyle::Solid, colour); }

BrushRef create_pattern_brush(const std::array<std::uint8_t, 8>& rows)
{
    auto brush = std::make_shared<Brush>(BrushStyle::Pattern, rgb_black);
    brush->pattern = rows;
    return brush;
}

// Pixels beyond a mask smaller than 8 x 8 count as white: an all-black mask 4 wide and 8 high
// gives 0x0F in each row. The grey threshold of 128 lets deeper bitmaps serve as masks too.
BrushRef create_pattern_brush(const Bitmap& mask)
{
    std::array<std::uint8_t, 8> rows{};
    for (int y = 0; y < 8; ++y) {
        std::uint8_t row = 0;
        for (int x = 0; x < 8; ++x) {
            bool white = true;
            if (x < mask.width() && y < mask.height())
                white = qGray(mask.image.pixel(x, y)) >= 128;
            if (white)
                row = static_cast<std::uint8_t>(row | (0x80 >> x));
        }
        rows[static_cast<std::size_t>(y)] = row;
    }
    return create_pattern_brush(rows);
}

BitmapRef create_bitmap(int width, int height, int bits_per_pixel)
{
    return std::make_shared<Bitmap>(width, height, bits_per_pixel);
}

GdiRef stock_object(StockObject which)
{
    auto make = [](GdiRef object) {
        mark_stock(*object);
        return object;
    };
    // Built once, on the first call, and shared by all callers, so the selection count of a stock
    // object adds up over the contexts using it.
    static const GdiRef black_brush = make(std::make_shared<Brush>(BrushStyle::Solid, rgb_black));
    static const GdiRef white_brush = make(std::make_shared<Brush>(BrushStyle::Solid, rgb_white));
    static const GdiRef hollow_brush = make(std::make_shared<Brush>(BrushStyle::Hollow, rgb_black));
    static const GdiRef black_pen = make(std::make_shared<Pen>(PenStyle::Solid, 0, rgb_black));
    static const GdiRef white_pen = make(std::make_shared<Pen>(PenStyle::Solid, 0, rgb_white));
    static const GdiRef null_pen = make(std::make_shared<Pen>(PenStyle::Null, 0, rgb_black));
    switch (which) {
    case StockObject::BlackBrush:
        return black_brush;
    case StockObject::WhiteBrush:
        return white_brush;
    case StockObject::HollowBrush:
        return hollow_brush;
    case StockObject::BlackPen:
        return black_pen;
    case StockObject::WhitePen:
        return white_pen;
    case StockObject::NullPen:
        return null_pen;
    case StockObject::SystemFont:
        break;
    }
    // Kept apart from the statics above, so that asking for a pen or brush does not create a font.
    static const GdiRef system_font = [&] {
        FontRef font = create_font(FontRequest{"", 16, 0, 700, false, false});
        return make(font);
    }();
    return system_font;
}

// The cast yields null when the kind does not match, as in stock_brush(StockObject::BlackPen).
BrushRef stock_brush(StockObject which) { return std::dynamic_pointer_cast<Brush>(stock_object(which)); }
PenRef stock_pen(StockObject which) { return std::dynamic_pointer_cast<Pen>(stock_object(which)); }
FontRef stock_font() { return std::dynamic_pointer_cast<Font>(stock_object(StockObject::SystemFont)); }

const char* raster_op_name(RasterOp op)
{
    switch (op) {
    case RasterOp::SrcCopy:
        return "SRCCOPY";
    case RasterOp::SrcAnd:
        return "SRCAND";
    case RasterOp::SrcPaint:
        return "SRCPAINT";
    case RasterOp::SrcInvert:
        return "SRCINVERT";
    case RasterOp::NotSrcCopy:
        return "NOTSRCCOPY";
    case RasterOp::DstInvert:
        return "DSTINVERT";
    case RasterOp::Blackness:
        return "BLACKNESS";
    case RasterOp::Whiteness:
        return "WHITENESS";
    }
    return "?";
}

// ---- the context's own state

DeviceContext::DeviceContext()
{
    // state_changed() called from here runs the empty base version, since the derived part does
    // not exist yet; a backend must pick up these defaults itself. No bitmap is selected at this
    // point.
    swap_selection(pen_, stock_pen(StockObject::BlackPen));
    swap_selection(brush_, stock_brush(StockObject::WhiteBrush));
    swap_selection(font_, stock_font());
}

DeviceContext::~DeviceContext()
{
    // Gives back the counts while the references are still held; otherwise the objects could never
    // be deleted, nor the bitmap selected into another context.
    for (GdiObject* object : {static_cast<GdiObject*>(pen_.get()), static_cast<GdiObject*>(brush_.get()),
                              static_cast<GdiObject*>(font_.get()), static_cast<GdiObject*>(bitmap_.get())})
        if (object)
            --object->selections_;
}

// Puts object in slot and returns the one displaced. Null means that object was null or deleted,
// or that the slot was empty, as for a context's first bitmap, so null alone does not prove a
// refusal.
template <class T>
std::shared_ptr<T> DeviceContext::swap_selection(std::shared_ptr<T>& slot, std::shared_ptr<T> object)
{
    if (!object || object->deleted())
        return nullptr;
    // Reselecting the current object leaves its count alone and does not notify the backend.
    if (object == slot)
        return slot;
    std::shared_ptr<T> previous = slot;
    ++object->selections_;
    if (previous)
        --previous->selections_;
    slot = std::move(object);
    state_changed();
    return previous;
}

PenRef DeviceContext::select_pen(PenRef pen) { return swap_selection(pen_, std::move(pen)); }
BrushRef DeviceContext::select_brush(BrushRef brush) { return swap_selection(brush_, std::move(brush)); }
FontRef DeviceContext::select_font(FontRef font) { return swap_selection(font_, std::move(font)); }

// The bitmap already held here has a count of 1 from this very context, so it is exempt from the
// test and simply returned.
BitmapRef DeviceContext::select_bitmap(BitmapRef bitmap)
{
    if (!accepts_bitmaps() || !bitmap)
        return nullptr;
    // A bitmap is selected into one memory context at a time.
    if (bitmap != bitmap_ && bitmap->selections() > 0)
        return nullptr;
    return swap_selection(bitmap_, std::move(bitmap));
}

Point DeviceContext::set_viewport_org(Point origin)
{
    const Point previous = viewport_;
    viewport_ = origin;
    // The setters below only store their value, so a hook that depends on them has to read them
    // when it draws.
    state_changed();
    return previous;
}

BkMode DeviceContext::set_bk_mode(BkMode mode)
{
    const BkMode previous = bk_mode_;
    bk_mode_ = mode;
    return previous;
}

Rgb DeviceContext::set_bk_color(Rgb colour)
{
    const Rgb previous = bk_colour_;
    bk_colour_ = colour;
    return previous;
}

Rgb DeviceContext::set_text_color(Rgb colour)
{
    const Rgb previous = text_colour_;
    text_colour_ = colour;
    return previous;
}

FillMode DeviceContext::set_poly_fill_mode(FillMode mode)
{
    const FillMode previous = fill_mode_;
    fill_mode_ = mode;
    return previous;
}

Point DeviceContext::move_to(Point p)
{
    const Point previous = position_;
    if (in_path_)
        path_.push_back(PathElement{PathElement::Move, {p, {}, {}}});
    position_ = p;
    return previous;
}

void DeviceContext::line_to(Point p)
{
    // An outline that begins without move_to gets a Move at the current position first: from (2,
    // 3), line_to (10, 3) records Move (2, 3), Line (10, 3).
    if (in_path_) {
        if (path_.empty())
            path_.push_back(PathElement{PathElement::Move, {position_, {}, {}}});
        path_.push_back(PathElement{PathElement::Line, {p, {}, {}}});
    } else if (pen_ && pen_->style != PenStyle::Null) {
        paint_line(position_, p);
    }
    // The position advances even when a null pen drew nothing, so later segments still join up.
    position_ = p;
}

void DeviceContext::poly_bezier_to(const Point* points, int count)
{
    if (!points || count < 3)
        return;
    // Points left over after the last full three are ignored: a count of 7 draws two segments.
    // Each segment starts at the end of the one before, through position_.
    for (int i = 0; i + 2 < count; i += 3) {
        if (in_path_) {
            if (path_.empty())
                path_.push_back(PathElement{PathElement::Move, {position_, {}, {}}});
            path_.push_back(PathElement{PathElement::Bezier, {points[i], points[i + 1], points[i + 2]}});
        } else if (pen_ && pen_->style != PenStyle::Null) {
            paint_bezier(position_, points + i);
        }
        position_ = points[i + 2];
    }
}

// Drops any earlier path, but keeps the current position.
void DeviceContext::begin_path()
{
    path_.clear();
    in_path_ = true;
    path_closed_ = false;
}

void DeviceContext::end_path()
{
    if (!in_path_)
        return;
    in_path_ = false;
    // Marks the path as ready to fill. It is kept until fill_path, abort_path or the next
    // begin_path, while new lines are painted directly again.
    path_closed_ = true;
}

void DeviceContext::fill_path()
{
    // A path still open is ended here rather than lost.
    if (in_path_)
        end_path();
    if (path_closed_ && !path_.empty() && brush_ && brush_->style != BrushStyle::Hollow)
        paint_fill_path(path_, fill_mode_);
    // The path goes even when a hollow brush painted nothing, so a second fill_path has no effect.
    path_.clear();
    path_closed_ = false;
}

void DeviceContext::abort_path()
{
    path_.clear();
    in_path_ = false;
    path_closed_ = false;
}

void DeviceContext::ellipse(const Rect& box)
{
    // Only a zero width or height is dropped here. A reversed box such as {10, 0, 5, 8} still
    // reaches the hook, whereas fill_rect and invert_rect reject it through empty().
    if (box.left != box.right && box.top != box.bottom)
        paint_ellipse(box);
}

void DeviceContext::rectangle(const Rect& box)
{
    if (box.left != box.right && box.top != box.bottom)
        paint_rectangle(box);
}

// Paints with the brush passed in; the selected one is neither used nor changed.
void DeviceContext::fill_rect(const Rect& box, const BrushRef& brush)
{
    if (brush && brush->style != BrushStyle::Hollow && !box.empty())
        paint_fill_rect(box, *brush);
}

void DeviceContext::invert_rect(const Rect& box)
{
    if (!box.empty())
        paint_invert_rect(box);
}

void DeviceContext::text_out(Point p, std::string_view gbk_text)
{
    if (!gbk_text.empty())
        paint_text(p, gbk_text);
}

// Unlike in text_out, empty text is passed on, so measure_text decides its size.
Size DeviceContext::text_extent(std::string_view gbk_text) { return measure_text(gbk_text); }

bool DeviceContext::bit_blt(Point dst_point, Size size, DeviceContext* src, Point src_point, RasterOp op)
{
    // Nothing to copy counts as success, even when a needed source is null.
    if (size.cx <= 0 || size.cy <= 0)
        return true;
    const bool needs_source = op != RasterOp::DstInvert && op != RasterOp::Blackness && op != RasterOp::Whiteness;
    if (needs_source && !src)
        return false;
    // The hook takes a reference, so for operations that need no source this context stands in for
    // a null src.
    return paint_blit(dst_point, size, src ? *src : *this, src_point, op);
}

bool DeviceContext::scroll_dc(int dx, int dy, const Rect* scroll, const Rect* clip, Rect* update)
{
    // A null scroll is resolved here, but clip and update are handed on as they are, so
    // paint_scroll must accept null for both.
    const Rect area = scroll ? *scroll : clip_box();
    return paint_scroll(dx, dy, area, clip, update);
}

std::unique_ptr<DeviceContext> DeviceContext::create_compatible_dc() { return make_compatible_dc(); }

BitmapRef DeviceContext::create_compatible_bitmap(int width, int height)
{
    return create_bitmap(width, height, bits_per_pixel());
}

}   // namespace lorv
