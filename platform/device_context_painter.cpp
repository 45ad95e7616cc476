/*
 * Draws lines, curves, shapes, text and pixel transfers for device contexts, either through a
 * QPainter or by writing straight into the pixels of a bitmap. The general class opens its painter
 * when first needed, keeps it between calls and reapplies clip and origin only when marked stale.
 * The memory context overrides most drawing with its own raster code, falls back to the painter
 * where that cannot serve, and records which parts of a plain background have been drawn over.
 * Painter and direct writes share one image, so the painter is closed before pixels are handed out
 * or the bitmap changes. Coordinates arrive logical and become device pixels by adding the
 * viewport origin.
 */
#include "platform/device_context_painter.h"

#include "platform/fonts.h"

#include "platform/device_context_raster.h"
#include "platform/gbk.h"
#include "platform/shape_spans.h"
#include "platform/text_runs.h"

#include <QFontMetrics>
#include <QPainterPath>
#include <QPrinter>
#include <algorithm>
#include <climits>
#include <cstring>

namespace lorv {

namespace {

QColor qcolour(Rgb c) { return QColor(c.r, c.g, c.b); }
QRgb qrgb_of(Rgb c) { return qRgb(c.r, c.g, c.b); }

QRect qrect(const Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

bool is_mono(const QImage& image) { return image.format() == QImage::Format_Mono; }

// Mono pixels are packed eight to a byte with the leftmost pixel in the highest bit: x = 10 is
// byte 1, shifted right by 5.
int bit_at(const uchar* line, int x) { return (line[x >> 3] >> (7 - (x & 7))) & 1; }

void set_bit(uchar* line, int x, int bit)
{
    const uchar mask = static_cast<uchar>(0x80 >> (x & 7));
    if (bit)
        line[x >> 3] = static_cast<uchar>(line[x >> 3] | mask);
    else
        line[x >> 3] = static_cast<uchar>(line[x >> 3] & ~mask);
}

// Works on 32 bits at once, so callers mask the result to what they store: one bit for a mono
// pixel, 24 bits for a colour. Complements set the unused high bits as well; for example, ~1 is
// 0xFFFFFFFE, of which a mono caller keeps the 0.
std::uint32_t apply_rop(std::uint32_t s, std::uint32_t d, RasterOp op)
{
    switch (op) {
    case RasterOp::SrcCopy:
        return s;
    case RasterOp::SrcAnd:
        return s & d;
    case RasterOp::SrcPaint:
        return s | d;
    case RasterOp::SrcInvert:
        return s ^ d;
    case RasterOp::NotSrcCopy:
        return ~s;
    case RasterOp::DstInvert:
        return ~d;
    case RasterOp::Blackness:
        return 0;
    case RasterOp::Whiteness:
        return ~0u;
    }
    return s;
}

// A mask's pixels as colours: 0 the text colour, 1 the background colour.
QImage mono_to_rgb32(const QImage& mono, Rgb text, Rgb background)
{
    // The result depends on the two colours at the time of the call, so it has to be made again
    // when they change.
    QImage out(mono.size(), QImage::Format_RGB32);
    const QRgb c0 = qrgb_of(text), c1 = qrgb_of(background);
    for (int y = 0; y < mono.height(); ++y) {
        const uchar* in = mono.constScanLine(y);
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < mono.width(); ++x)
            o[x] = bit_at(in, x) ? c1 : c0;
    }
    return out;
}

// Same-format copy of a rectangle (already clipped to both images).
void copy_pixels(QImage& dst, QPoint to, const QImage& src, const QRect& from)
{
    // Source and target may start at different bit positions within a byte, so mono rows go pixel
    // by pixel instead of as bytes.
    if (is_mono(dst)) {
        for (int y = 0; y < from.height(); ++y) {
            const uchar* in = src.constScanLine(from.top() + y);
            uchar* out = dst.scanLine(to.y() + y);
            for (int x = 0; x < from.width(); ++x)
                set_bit(out, to.x() + x, bit_at(in, from.left() + x));
        }
        return;
    }
    // Other formats are copied as raw bytes, which needs pixels of whole bytes and the same format
    // on both sides; with 16 bits per pixel, x = 5 starts at byte 10.
    const int bytes = dst.depth() / 8;
    for (int y = 0; y < from.height(); ++y)
        std::memmove(dst.scanLine(to.y() + y) + to.x() * bytes, src.constScanLine(from.top() + y) + from.left() * bytes,
                     static_cast<std::size_t>(from.width() * bytes));
}

// Trims both rectangles of a transfer together so that every remaining target pixel still pairs
// with its own source pixel. They must start with equal sizes. False means nothing is left to
// move, in which case the rectangles may already have been changed.
bool clip_transfer(QRect& dst, QRect& src, const QRect& dst_bounds, const QRect& src_bounds)
{
    const QRect d = dst & dst_bounds;
    if (d.isEmpty())
        return false;
    // Each edge of the source moves by as much as the target's edge did. A 10 wide target at x =
    // -3 clipped to start at 0 moves its left edge by 3, so the source also loses its first 3
    // columns and both are 7 wide.
    src.adjust(d.left() - dst.left(), d.top() - dst.top(), d.right() - dst.right(), d.bottom() - dst.bottom());
    dst = d;
    const QRect s = src & src_bounds;
    if (s.isEmpty())
        return false;
    // The second cut runs the other way: what the source lacks is taken off the target, which can
    // only shrink further inside its bounds.
    dst.adjust(s.left() - src.left(), s.top() - src.top(), s.right() - src.right(), s.bottom() - src.bottom());
    src = s;
    return !dst.isEmpty();
}

// Blackness and Whiteness have no mode here and would come out as a plain copy; paint_blit handles
// them, and DstInvert, before it asks for a mode.
QPainter::CompositionMode composition_for(RasterOp op)
{
    switch (op) {
    case RasterOp::SrcAnd:
        return QPainter::RasterOp_SourceAndDestination;
    case RasterOp::SrcPaint:
        return QPainter::RasterOp_SourceOrDestination;
    case RasterOp::SrcInvert:
        return QPainter::RasterOp_SourceXorDestination;
    case RasterOp::NotSrcCopy:
        return QPainter::RasterOp_NotSource;
    case RasterOp::DstInvert:
        return QPainter::RasterOp_NotDestination;
    default:
        return QPainter::CompositionMode_Source;
    }
}

}   // namespace

// ---- painter-backed drawing

PainterDeviceContext::~PainterDeviceContext() { end_painting(); }

// Switches drawing to a painter that the caller owns and has already begun. The save here is
// undone by release_external_painter, so the caller gets its painter back with the old state. A
// null painter returns the context to opening its own.
void PainterDeviceContext::use_external_painter(QPainter* painter)
{
    end_painting();
    external_ = painter;
    if (external_) {
        external_->save();
        // The caller's transform, a scale for instance, is kept as the base onto which painter()
        // puts the viewport origin.
        base_transform_ = external_->worldTransform();
    }
    dirty_ = true;
}

void PainterDeviceContext::release_external_painter()
{
    if (external_)
        external_->restore();
    external_ = nullptr;
}

// Gives the painter ready for drawing in logical coordinates, or null if there is no device or it
// cannot be painted on. Every drawing method has to fetch it here instead of keeping the pointer,
// as end_painting destroys the context's own painter.
QPainter* PainterDeviceContext::painter()
{
    QPainter* p = external_;
    if (!p) {
        if (!painter_) {
            QPaintDevice* device = paint_device();
            if (!device)
                return nullptr;
            painter_ = std::make_unique<QPainter>();
            if (!painter_->begin(device)) {
                // A painter that failed to begin is dropped, so the next call tries again instead
                // of using an inactive one.
                painter_.reset();
                return nullptr;
            }
            base_transform_ = QTransform();
            // A new painter starts with default state, so the block below must set it up even if
            // nothing changed in the context.
            dirty_ = true;
        }
        p = painter_.get();
    }
    if (dirty_) {
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setRenderHint(QPainter::TextAntialiasing, false);
        p->setRenderHint(QPainter::SmoothPixmapTransform, false);
        // The clip is in device pixels, so it is set under the base transform alone, before the
        // viewport origin is added. An empty rectangle means that no clip is set.
        p->setWorldTransform(base_transform_);
        const QRect clip = device_clip_rect();
        if (!clip.isEmpty())
            p->setClipRect(clip);
        // Qt applies the left factor first: a point is moved by the viewport origin and then goes
        // through the base transform. With an origin of -100, logical x = 130 is 30 before the
        // base transform.
        p->setWorldTransform(QTransform::fromTranslate(viewport_org().x, viewport_org().y) * base_transform_);
        dirty_ = false;
    }
    return p;
}

// Closes only the context's own painter; a caller's painter stays in use and is merely marked for
// fresh setup. It can be called at any time, as the next painter() opens a new one.
void PainterDeviceContext::end_painting()
{
    if (painter_) {
        painter_->end();
        painter_.reset();
    }
    dirty_ = true;
}

// Marks the painter's clip and origin as stale; the work waits until the next drawing, so a run of
// changes costs one setup.
void PainterDeviceContext::state_changed() { dirty_ = true; }

QBrush PainterDeviceContext::qbrush(const Brush& brush) const
{
    switch (brush.style) {
    case BrushStyle::Hollow:
        return Qt::NoBrush;
    case BrushStyle::Solid:
        return QBrush(qcolour(brush.colour));
    case BrushStyle::Pattern:
        break;
    }
    // A pattern becomes an 8 x 8 tile, one byte per row with the high bit leftmost. Set bits take
    // the background colour and clear bits the text colour: a row of 0x80 gives one background
    // pixel and seven text pixels. The tile is built on each call because those colours can change
    // while the brush stays selected.
    QImage tile(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            tile.setPixel(x, y,
                          (brush.pattern[static_cast<std::size_t>(y)] & (0x80 >> x)) ? qrgb_of(bk_color())
                                                                                     : qrgb_of(text_color()));
    return QBrush(tile);
}

// Sets the pen and brush afresh before a shape, since text and earlier shapes leave their own on
// the painter. Lines and curves pass with_brush false, or an open curve would have its inside
// filled.
void PainterDeviceContext::apply_pen_and_brush(QPainter& p, bool with_brush)
{
    const Pen* pen = selected_pen().get();
    if (!pen || pen->style == PenStyle::Null) {
        p.setPen(Qt::NoPen);
    } else {
        QPen q(qcolour(pen->colour));
        if (pen->width <= 1) {
            // One device pixel; the end point is left out, as the platform's lines do.
            q.setWidth(0);
            q.setCapStyle(Qt::FlatCap);
            q.setJoinStyle(Qt::MiterJoin);
            if (pen->style == PenStyle::Dot)
                q.setStyle(Qt::DotLine);
            else if (pen->style == PenStyle::Dash)
                q.setStyle(Qt::DashLine);
        } else {
            // Wide pens are drawn solid with round ends whatever their style; dots and dashes
            // exist only for widths up to 1.
            q.setWidth(pen->width);
            q.setCapStyle(Qt::RoundCap);
            q.setJoinStyle(Qt::RoundJoin);
        }
        p.setPen(q);
    }
    if (with_brush && selected_brush()) {
        p.setBrush(qbrush(*selected_brush()));
        // Patterns line up with device pixels whatever the viewport origin.
        p.setBrushOrigin(-viewport_org().x, -viewport_org().y);
    } else {
        p.setBrush(Qt::NoBrush);
    }
}

void PainterDeviceContext::paint_line(Point from, Point to)
{
    QPainter* p = painter();
    if (!p)
        return;
    apply_pen_and_brush(*p, false);
    p->drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
}

void PainterDeviceContext::paint_bezier(Point from, const Point* points)
{
    QPainter* p = painter();
    if (!p)
        return;
    apply_pen_and_brush(*p, false);
    // The curve starts at from, and points must hold three entries: two control points and the end
    // point.
    QPainterPath path(QPointF(from.x, from.y));
    path.cubicTo(QPointF(points[0].x, points[0].y), QPointF(points[1].x, points[1].y),
                 QPointF(points[2].x, points[2].y));
    p->drawPath(path);
}

// Fills without an outline: fillPath ignores the painter's pen and brush, so only the brush origin
// has to be set beforehand.
void PainterDeviceContext::paint_fill_path(const std::vector<PathElement>& elements, FillMode mode)
{
    QPainter* p = painter();
    if (!p || !selected_brush())
        return;
    QPainterPath path = raster::element_path(elements, QPointF(0, 0));
    path.setFillRule(mode == FillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
    p->setBrushOrigin(-viewport_org().x, -viewport_org().y);
    p->fillPath(path, qbrush(*selected_brush()));
}

void PainterDeviceContext::paint_ellipse(const Rect& box)
{
    QPainter* p = painter();
    if (!p)
        return;
    // The pen adds a pixel beyond the right and bottom of the QRect it is given, hence the 1 taken
    // off below: a box from 0 to 10 gives a width of 9 and touches pixels 0 to 9. Taking the
    // minimum and the absolute size lets a box with swapped corners draw the same shape.
    apply_pen_and_brush(*p, true);
    // The shape stays inside the box, right and bottom edges excluded.
    p->drawEllipse(QRect(std::min(box.left, box.right), std::min(box.top, box.bottom), std::abs(box.width()) - 1,
                         std::abs(box.height()) - 1));
}

void PainterDeviceContext::paint_rectangle(const Rect& box)
{
    QPainter* p = painter();
    if (!p)
        return;
    apply_pen_and_brush(*p, true);
    p->drawRect(QRect(std::min(box.left, box.right), std::min(box.top, box.bottom), std::abs(box.width()) - 1,
                      std::abs(box.height()) - 1));
}

void PainterDeviceContext::paint_fill_rect(const Rect& box, const Brush& brush)
{
    QPainter* p = painter();
    if (!p)
        return;
    p->setBrushOrigin(-viewport_org().x, -viewport_org().y);
    p->fillRect(qrect(box), qbrush(brush));
}

// Does nothing on devices without raster operations, which is why paint_blit returns
// supports_raster_ops() after calling it.
void PainterDeviceContext::paint_invert_rect(const Rect& box)
{
    QPainter* p = painter();
    if (!p || !supports_raster_ops())
        return;
    p->setCompositionMode(QPainter::RasterOp_NotDestination);
    p->fillRect(qrect(box), Qt::black);
    // The painter stays open between calls, so the mode has to be put back or the next shape would
    // invert as well.
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Finds the text data for the selected font, which must not be null, among a few recently used
// ones. Matching goes by the font's request and not by its address, so an equal font made anew
// still hits.
FontTexts& PainterDeviceContext::selected_font_texts()
{
    const Font& font = *selected_font();
    for (const RecentFont& recent : recent_fonts_)
        if (recent.texts && recent.request == font.request)
            return *recent.texts;
    RecentFont& slot = recent_fonts_[next_recent_font_];
    // Slots are replaced in turn and not by last use: the one filled longest ago is overwritten,
    // even if it was read a moment before.
    next_recent_font_ = (next_recent_font_ + 1) % recent_fonts_.size();
    slot.texts = font_texts(font);
    slot.request = font.request;
    return *slot.texts;
}

void PainterDeviceContext::paint_text(Point at, std::string_view gbk_text)
{
    if (!selected_font())
        return;
    FontTexts& texts = selected_font_texts();
    FontTexts::Text& text = texts.text(gbk_text);
    // Most texts of a long line lie outside the window being drawn. Our own
    // painter draws in device pixels offset by the viewport origin only, so
    // there the text's pixels can also be written without it.
    QImage* image = nullptr;
    QRect visible;
    // The direct writers below take device pixels, while the painter calls keep using the logical
    // point and add the origin themselves.
    const QPoint device_at(at.x + viewport_org().x, at.y + viewport_org().y);
    // With a caller's painter the base transform may scale or move the text, so neither the
    // visibility test nor the direct writing can be used.
    if (!external_) {
        if (QPaintDevice* device = paint_device()) {
            visible = QRect(0, 0, device->width(), device->height());
            if (const QRect clip = device_clip_rect(); !clip.isEmpty())
                visible &= clip;
            if (!texts.ink_bounds(device_at, text).intersects(visible))
                return;
            if (device->devType() == QInternal::Image)
                image = static_cast<QImage*>(device);
        }
    }
    QPainter* p = painter();
    if (!p)
        return;
    // The background goes down first, as wide as the text and as high as the font's cell, so that
    // the glyphs written afterwards lie on top of it.
    const bool opaque = bk_mode() == BkMode::Opaque;
    if (opaque)
        p->fillRect(QRect(at.x, at.y, text.width, texts.cell()), qcolour(bk_color()));
    // The same background box in device pixels, joined to the inked area when the drawing is
    // reported; it is empty in transparent mode and then adds nothing.
    const QRect cell = opaque ? QRect(device_at, QSize(text.width, texts.cell())) : QRect();
    if (image) {
        // Writing to a shared image detaches it from the painter's copy.
        if (!image->isDetached())
            end_painting();
        // Two direct ways are tried in order, and draw_mono runs only if blit declines. If both
        // decline, the painter draws the text below.
        if (QRect inked; texts.blit(*image, visible, device_at, gbk_text, text, text_color(), &inked) ||
            texts.draw_mono(*image, visible, device_at, gbk_text, text, text_color(), &inked)) {
            text_drawn(inked | cell);
            return;
        }
        // end_painting may have destroyed the painter that p pointed to, so it is fetched again.
        p = painter();
        if (!p)
            return;
    }
    // The pen is kept between texts and rebuilt only when the text colour changes, so a run of
    // texts in one colour makes a single QPen.
    if (!text_pen_made_ || !(text_pen_colour_ == text_color())) {
        text_pen_ = QPen(qcolour(text_color()));
        text_pen_colour_ = text_color();
        text_pen_made_ = true;
    }
    // Shapes set pens of their own in between, so the painter's current pen is compared as well as
    // the cached colour.
    if (!(p->pen() == text_pen_))
        p->setPen(text_pen_);
    // A caller's painter may be a printer's: it gets the characters.
    texts.draw(*p, QPoint(at.x, at.y), gbk_text, text, external_ != nullptr);
    text_drawn(texts.ink_bounds(device_at, text) | cell);
}

// The height is the font's cell and does not depend on the characters. Without a selected font the
// size is zero.
Size PainterDeviceContext::measure_text(std::string_view gbk_text)
{
    if (!selected_font())
        return Size{};
    FontTexts& texts = selected_font_texts();
    return Size{texts.width(gbk_text), texts.cell()};
}

// Draws through the painter, first dealing with the three operations that need no source. False
// means nothing was drawn: no painter, no source image, or an inversion on a device that cannot do
// it.
bool PainterDeviceContext::paint_blit(Point dst, Size size, DeviceContext& src, Point src_point, RasterOp op)
{
    QPainter* p = painter();
    if (!p)
        return false;
    const QRect target(dst.x, dst.y, size.cx, size.cy);
    if (op == RasterOp::DstInvert || op == RasterOp::Blackness || op == RasterOp::Whiteness) {
        if (op == RasterOp::DstInvert) {
            paint_invert_rect(Rect{dst.x, dst.y, dst.x + size.cx, dst.y + size.cy});
            return supports_raster_ops();
        }
        p->fillRect(target, op == RasterOp::Blackness ? Qt::black : Qt::white);
        return true;
    }
    QImage* image = src.surface_image();
    if (!image)
        return false;
    // The source point is logical in the source context, so that context's own viewport origin
    // applies, not this one's.
    const QRect from(src_point.x + src.viewport_org().x, src_point.y + src.viewport_org().y, size.cx, size.cy);
    QImage part = image->copy(from);
    if (is_mono(part))
        part = mono_to_rgb32(part, text_color(), bk_color());
    // Without raster operations the target's pixels cannot be combined with the source. Inverting
    // needs only the source, so it is done on the copied part; the other operations are drawn as a
    // plain copy.
    if (!supports_raster_ops()) {
        if (op == RasterOp::NotSrcCopy)
            part.invertPixels();
        p->drawImage(target.topLeft(), part);
        return true;
    }
    p->setCompositionMode(composition_for(op));
    p->drawImage(target.topLeft(), part);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return true;
}

// The general context cannot move pixels that are already drawn: it reports an empty update area
// and returns false.
bool PainterDeviceContext::paint_scroll(int, int, const Rect&, const Rect*, Rect* update)
{
    if (update)
        *update = Rect{};
    return false;
}

// The new context draws on a placeholder bitmap until the caller selects one of its own.
std::unique_ptr<DeviceContext> PainterDeviceContext::make_compatible_dc()
{
    return std::make_unique<ImageDeviceContext>();
}

// ---- memory contexts

ImageDeviceContext::ImageDeviceContext() : ImageDeviceContext(create_bitmap(1, 1, 1)) {}

ImageDeviceContext::ImageDeviceContext(BitmapRef bitmap)
{
    set_painted(true);
    // A null bitmap is replaced by a placeholder, so a new context has something selected. The
    // base method is enough, as there is no open painter or paper record to drop yet.
    DeviceContext::select_bitmap(bitmap ? bitmap : create_bitmap(1, 1, 1));
}

// Closes the painter while this class's members still exist; the base destructor would get to it
// only after they are gone.
ImageDeviceContext::~ImageDeviceContext() { end_painting(); }

int ImageDeviceContext::bits_per_pixel() const { return selected_bitmap() ? selected_bitmap()->bits_per_pixel() : 1; }

BitmapRef ImageDeviceContext::select_bitmap(BitmapRef bitmap)
{
    // With a null bitmap or the one already selected, the painter stays open and the paper record
    // is kept.
    if (!bitmap || bitmap == selected_bitmap())
        return DeviceContext::select_bitmap(bitmap);
    // The open painter points into the old bitmap's image, and the paper record describes that
    // image's pixels, so both go before the bitmap is replaced.
    end_painting();
    paper_.forget();
    return DeviceContext::select_bitmap(std::move(bitmap));
}

// Hands the paper record to the caller and leaves an empty one behind. The assignment after the
// move puts the member into a known state, which a moved-from object need not have.
PaperRows ImageDeviceContext::take_paper()
{
    end_painting();
    PaperRows paper = std::move(paper_);
    paper_ = PaperRows();
    return paper;
}

QPaintDevice* ImageDeviceContext::paint_device()
{
    const BitmapRef& bitmap = selected_bitmap();
    if (!bitmap || bitmap->image.isNull())
        return nullptr;
    // The painter keeps this address while it is open, so it must be closed before the bitmap is
    // replaced.
    return &bitmap->image;
}

QRect ImageDeviceContext::device_clip_rect() const { return qrect(device_clip_); }

// Gives direct access to the pixels and closes the painter first, so that the two never work on
// the image at once. Later drawing through the painter has to open it again.
QImage* ImageDeviceContext::surface_image()
{
    end_painting();
    const BitmapRef& bitmap = selected_bitmap();
    return bitmap ? &bitmap->image : nullptr;
}

void ImageDeviceContext::set_device_clip(const Rect& device_rect)
{
    device_clip_ = device_rect;
    // painter() sets no clip for an empty rectangle, so an open painter would keep its old one.
    // Closing it lets the next painter start without a clip.
    end_painting();
}

// Answers in logical coordinates, so the origin is subtracted. A clip of 0 to 50 with an origin of
// -100 is reported as 100 to 150. An empty device clip stands for the whole bitmap.
Rect ImageDeviceContext::clip_box() const
{
    const BitmapRef& bitmap = selected_bitmap();
    Rect device{0, 0, bitmap ? bitmap->width() : 0, bitmap ? bitmap->height() : 0};
    if (!device_clip_.empty())
        device = intersect(device, device_clip_);
    const Point o = viewport_org();
    return Rect{device.left - o.x, device.top - o.y, device.right - o.x, device.bottom - o.y};
}

namespace {
QRect device_bounds(const QImage& image, const Rect& clip)
{
    QRect bounds = image.rect();
    if (!clip.empty())
        bounds &= qrect(clip);
    return bounds;
}

// The bounds of a shape's integer device points, inclusive; wide enough that
// no point overflows. A shape lies inside its points' hull (a cubic inside
// its control points), so whatever misses the bounds grown by the pen sets
// no pixel.
struct Extent {
    // The limits start inside out, so the first point sets all four, and bounds without a point
    // have left > right.
    long long left = LLONG_MAX, top = LLONG_MAX, right = LLONG_MIN, bottom = LLONG_MIN;
    void add(Point p, Point origin)
    {
        // Widened before the addition, as a point near the end of the int range plus the origin
        // would overflow.
        const long long x = static_cast<long long>(p.x) + origin.x, y = static_cast<long long>(p.y) + origin.y;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    // Whether the bounds grown by margin pixels on every side meet clip.
    bool reaches(const QRect& clip, long long margin) const
    {
        // The first test rejects bounds to which no point was added. Clip edges are inclusive like
        // the bounds, so sharing a single column or row already counts as meeting.
        return left <= right && right + margin >= clip.left() && left - margin <= clip.right() &&
            bottom + margin >= clip.top() && top - margin <= clip.bottom();
    }
    // The bounds grown by margin on every side, inside clip; maybe empty.
    QRect grown(long long margin, const QRect& clip) const
    {
        // Clamping to the clip happens in 64 bits, which is what makes the casts to int below
        // lossless. A line from (10, 10) to (60, 10) with margin 4 gives x from 6 to 64 and y from
        // 6 to 14, as far as the clip allows.
        const long long l = std::max<long long>(left - margin, clip.left()),
                        r = std::min<long long>(right + margin, clip.right());
        const long long t = std::max<long long>(top - margin, clip.top()),
                        b = std::min<long long>(bottom + margin, clip.bottom());
        if (l > r || t > b)
            return QRect();
        return QRect(QPoint(static_cast<int>(l), static_cast<int>(t)),
                     QPoint(static_cast<int>(r), static_cast<int>(b)));
    }
    // Whether the bounds grown by margin on every side fit in side x side.
    bool fits(long long side, long long margin) const
    {
        // The margin counts twice because the pen sticks out on both sides. At least one point
        // must have been added, or the subtraction would overflow.
        return right - left + 2 * margin <= side && bottom - top + 2 * margin <= side;
    }
};

int point_count(const PathElement& e) { return e.type == PathElement::Bezier ? 3 : 1; }

// A path of one move and lines around an axis-aligned rectangle covers the
// pixels [left, right) x [top, bottom) of its corners under either rule, as
// scanning it would: those inside clip in covered (maybe empty). False for
// any other path.
bool axis_rect(const QRect& clip, const std::vector<PathElement>& elements, Point origin, QRect& covered)
{
    // A rectangle needs four corners; the upper limit keeps the points within the array below.
    if (elements.size() < 4 || elements.size() > 8)
        return false;
    // The corners, repeated points dropped (they add no edge).
    Point v[8];
    int n = 0;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const PathElement& e = elements[i];
        if (e.type != (i == 0 ? PathElement::Move : PathElement::Line))
            return false;
        if (n == 0 || !(e.p[0] == v[n - 1]))
            v[n++] = e.p[0];
    }
    // An outline may return to its first corner explicitly. (0,0), (10,0), (10,5), (0,5), (0,0)
    // has five points and is cut to four here.
    if (n == 5 && v[4] == v[0])
        n = 4;
    if (n != 4)
        return false;
    // Sides alternate between horizontal and vertical.
    const bool first_horizontal = v[0].y == v[1].y;
    for (int i = 0; i < 4; ++i) {
        const Point a = v[i], b = v[(i + 1) % 4];
        // If the first side is horizontal, sides 0 and 2 need equal y and sides 1 and 3 equal x;
        // if not, the roles swap. Slanted sides and paths that double back on one line both fail
        // the test.
        if ((i % 2 == 0) == first_horizontal ? a.y != b.y : a.x != b.x)
            return false;
    }
    // Corners 0 and 2 are opposite each other, so their smaller and larger values give the edges
    // in whichever direction the path runs.
    const long long x0 = static_cast<long long>(std::min(v[0].x, v[2].x)) + origin.x,
                    x1 = static_cast<long long>(std::max(v[0].x, v[2].x)) + origin.x;
    const long long y0 = static_cast<long long>(std::min(v[0].y, v[2].y)) + origin.y,
                    y1 = static_cast<long long>(std::max(v[0].y, v[2].y)) + origin.y;
    // The right and bottom edges are excluded while QRect's are inclusive, hence the 1 subtracted:
    // corners at 0 and 10 cover pixels 0 to 9.
    const long long left = std::max<long long>(x0, clip.left()), right = std::min<long long>(x1 - 1, clip.right());
    const long long top = std::max<long long>(y0, clip.top()), bottom = std::min<long long>(y1 - 1, clip.bottom());
    covered = left <= right && top <= bottom ? QRect(QPoint(static_cast<int>(left), static_cast<int>(top)),
                                                     QPoint(static_cast<int>(right), static_cast<int>(bottom)))
                                             : QRect();
    return true;
}
}   // namespace

// Gives the image for direct drawing and sets clip to the drawable device pixels. On null, which
// means the image is missing or in a format the raster code does not take, clip is left untouched
// and callers use the painter version instead.
QImage* ImageDeviceContext::raster_target(QRect& clip)
{
    const BitmapRef& bitmap = selected_bitmap();
    if (!bitmap || bitmap->image.isNull() || !raster::supports(bitmap->image))
        return nullptr;
    // Writing to a shared image detaches it; a painter on it would go on
    // drawing into the old copy.
    if (!bitmap->image.isDetached())
        end_painting();
    clip = device_bounds(bitmap->image, device_clip_);
    return &bitmap->image;
}

// Brackets one drawing call for the paper record: before_drawing on construction and after_drawing
// on destruction, so the closing step also runs on the early returns. It has to be the first local
// of a method, before anything can change the image.
class ImageDeviceContext::PaperWatch {
public:
    explicit PaperWatch(ImageDeviceContext& dc) : dc_(dc)
    {
        if (const BitmapRef& bitmap = dc_.selected_bitmap())
            dc_.paper_.before_drawing(bitmap->image);
    }
    ~PaperWatch()
    {
        if (const BitmapRef& bitmap = dc_.selected_bitmap())
            dc_.paper_.after_drawing(bitmap->image);
    }
    PaperWatch(const PaperWatch&) = delete;
    PaperWatch& operator=(const PaperWatch&) = delete;

private:
    ImageDeviceContext& dc_;
};

// Fills a rectangle and keeps the paper record in step. A solid fill of the whole image makes it
// plain paper; any other fill counts as drawing on the paper.
void ImageDeviceContext::fill_device_rect(QImage& image, const QRect& clip, const QRect& r, const raster::Ink& ink)
{
    // r may have negative sizes or reach past the image, so it is normalised and clipped before it
    // is compared with the whole image.
    const QRect area = r.normalized() & clip;
    if (ink.pattern || area != image.rect()) {
        raster::fill_rect(image, clip, r, ink);
        paper_.drawn(area);
        return;
    }
    // If the image already is paper of this colour, only the parts drawn since need filling. With
    // one line drawn on a white page, the next white fill repaints just the areas noted for that
    // line.
    if (paper_.holds(image, ink.colour))
        paper_.for_each_drawn([&](const QRect& run) { raster::fill_rect(image, clip, run, ink); });
    else
        raster::fill_rect(image, clip, r, ink);
    // Noted after the filling, since the loop above still needs the list of drawn areas.
    paper_.papered(image, ink.colour);
}

QPointF ImageDeviceContext::device_point(Point p) const
{
    // Adds the viewport origin by hand, because the raster functions do not go through a painter's
    // transform.
    return QPointF(p.x + viewport_org().x, p.y + viewport_org().y);
}

// The path must already be in device coordinates and a pen must be selected. Widths of 0 and 1
// both give the thin line.
void ImageDeviceContext::stroke(const QPainterPath& device_path, QImage& image, const QRect& clip)
{
    const Pen& pen = *selected_pen();
    const raster::Ink ink = raster::solid(pen.colour);
    if (pen.width <= 1)
        raster::thin_stroke(image, clip, device_path, ink);
    else
        raster::wide_stroke(image, clip, device_path, pen.width, ink);
}

void ImageDeviceContext::paint_line(Point from, Point to)
{
    const PaperWatch watch(*this);
    QRect clip;
    QImage* image = raster_target(clip);
    const Pen* pen = selected_pen().get();
    // Thin pens that are not solid go to the painter. Such drawing is not tracked, so the paper
    // record is dropped and the next full fill writes every pixel.
    if (!image || !pen || (pen->width <= 1 && pen->style != PenStyle::Solid)) {
        paper_.forget();
        PainterDeviceContext::paint_line(from, to);
        return;
    }
    const Point o = viewport_org();
    Extent extent;
    extent.add(from, o);
    extent.add(to, o);
    if (pen->width <= 1) {
        raster::thin_line(*image, clip, QPoint(from.x + o.x, from.y + o.y), QPoint(to.x + o.x, to.y + o.y),
                          raster::solid(pen->colour));
        paper_.drawn(extent.grown(1, clip));
        return;
    }
    // Lines that cannot touch the clip end here, before any path is built. The margin is the full
    // pen width plus 1, more than the half width by which a pen sticks out.
    if (!extent.reaches(clip, pen->width + 1))
        return;
    // Noting a larger area than the line really touches only costs some extra filling later; a
    // pixel missed here would survive the next fill.
    paper_.drawn(extent.grown(pen->width + 1, clip));
    // Short lines use the raster code's route for small shapes; longer ones are stroked as a path.
    if (extent.fits(raster::shape_cache_side, pen->width)) {
        const QPoint points[2] = {QPoint(from.x + o.x, from.y + o.y), QPoint(to.x + o.x, to.y + o.y)};
        raster::stroke_small(*image, clip, points, pen->width, raster::solid(pen->colour));
        return;
    }
    QPainterPath path(device_point(from));
    path.lineTo(device_point(to));
    stroke(path, *image, clip);
}

void ImageDeviceContext::paint_bezier(Point from, const Point* points)
{
    const PaperWatch watch(*this);
    QRect clip;
    QImage* image = raster_target(clip);
    const Pen* pen = selected_pen().get();
    if (!image || !pen || (pen->width <= 1 && pen->style != PenStyle::Solid)) {
        paper_.forget();
        PainterDeviceContext::paint_bezier(from, points);
        return;
    }
    const Point o = viewport_org();
    Extent extent;
    extent.add(from, o);
    // Control points belong in the bounds too: the curve may not reach them, but it cannot leave
    // their hull.
    for (int k = 0; k < 3; ++k)
        extent.add(points[k], o);
    // A width of 0 still draws one pixel, so the margins are worked out with at least 1.
    const int width = std::max(pen->width, 1);
    if (!extent.reaches(clip, width + 1))
        return;
    paper_.drawn(extent.grown(width + 1, clip));
    // Unlike a line, a thin curve has no function of its own and goes through the path to
    // thin_stroke.
    if (pen->width > 1 && extent.fits(raster::shape_cache_side, width)) {
        const QPoint device[4] = {QPoint(from.x + o.x, from.y + o.y), QPoint(points[0].x + o.x, points[0].y + o.y),
                                  QPoint(points[1].x + o.x, points[1].y + o.y),
                                  QPoint(points[2].x + o.x, points[2].y + o.y)};
        raster::stroke_small(*image, clip, device, width, raster::solid(pen->colour));
        return;
    }
    QPainterPath path(device_point(from));
    path.cubicTo(device_point(points[0]), device_point(points[1]), device_point(points[2]));
    stroke(path, *image, clip);
}

void ImageDeviceContext::paint_fill_path(const std::vector<PathElement>& elements, FillMode mode)
{
    const PaperWatch watch(*this);
    QRect clip;
    QImage* image = raster_target(clip);
    if (!image) {
        paper_.forget();
        PainterDeviceContext::paint_fill_path(elements, mode);
        return;
    }
    const Brush& brush = *selected_brush();
    raster::Ink ink = brush.style == BrushStyle::Pattern ? raster::patterned(brush, text_color(), bk_color())
                                                         : raster::solid(brush.colour);
    // A pattern's rows note themselves, as they are written or skipped.
    if (ink.pattern)
        ink.paper = &paper_;
    const bool winding = mode == FillMode::Winding;
    // A path that does not start with a move starts at the device origin (so
    // the toolkit's paths do) and is drawn the plain way.
    if (!elements.empty() && elements.front().type == PathElement::Move) {
        const Point o = viewport_org();
        Extent extent;
        for (const PathElement& e : elements)
            for (int k = 0; k < point_count(e); ++k)
                extent.add(e.p[k], o);
        // Nothing is noted for a path outside the clip, as no pixel changes. A margin of 1 is
        // enough because a fill has no pen width.
        if (!extent.reaches(clip, 1))
            return;
        // Rectangles are recognised first because fill_device_rect can turn a full solid one into
        // paper, which a path fill never does.
        if (QRect covered; axis_rect(clip, elements, o, covered)) {
            if (!covered.isEmpty())
                fill_device_rect(*image, clip, covered, ink);
            return;
        }
        // A solid fill notes its whole bounding box before drawing, for the small route as well as
        // for the path fill below.
        if (!ink.pattern)
            paper_.drawn(extent.grown(1, clip));
        if (extent.fits(raster::shape_cache_side, 0)) {
            raster::fill_small_path(*image, clip, elements, o, winding, ink);
            return;
        }
    } else {
        // No bounds were worked out for such a path, so there is no area to note and the whole
        // record is dropped.
        paper_.forget();
    }
    raster::fill_path(*image, clip, raster::element_path(elements, QPointF(viewport_org().x, viewport_org().y)),
                      winding, ink);
}

namespace {
// The outline of a shape of the given box: the box less the box moved in by
// the pen width on every side, filled even-odd.
template <class AddShape>
QPainterPath ring(const QRectF& outer, int pen_width, AddShape add)
{
    QPainterPath path;
    add(path, outer);
    // For a 20 x 10 box and a pen of 3 the hole is 14 x 4, starting at (3, 3). With a pen of 6 its
    // height would be -2, so no hole is added and the shape is filled completely.
    const QRectF inner = outer.adjusted(pen_width, pen_width, -pen_width, -pen_width);
    if (inner.width() > 0 && inner.height() > 0)
        add(path, inner);
    return path;
}
}   // namespace

void ImageDeviceContext::paint_ellipse(const Rect& box)
{
    const PaperWatch watch(*this);
    QRect clip;
    QImage* image = raster_target(clip);
    if (!image) {
        paper_.forget();
        PainterDeviceContext::paint_ellipse(box);
        return;
    }
    const Point o = viewport_org();
    Extent extent;
    extent.add(Point{box.left, box.top}, o);
    extent.add(Point{box.right, box.bottom}, o);
    // The outline grows inwards from the box, so one pixel of margin is enough however wide the
    // pen is.
    if (!extent.reaches(clip, 1))
        return;
    paper_.drawn(extent.grown(1, clip));
    // A box with swapped corners is put right here, so that the ring's inset moves the edges
    // inwards.
    const QRectF outer = QRectF(box.left + o.x, box.top + o.y, box.width(), box.height()).normalized();
    const Brush* brush = selected_brush().get();
    const Pen* pen = selected_pen().get();
    if (extent.fits(raster::shape_cache_side, 0)) {
        // The coordinates came from integers, so the conversion back loses nothing. The inside is
        // drawn with width 0 and then the outline with the pen width, so that the outline ends up
        // on top.
        const QRect device = outer.toRect();
        if (brush && brush->style != BrushStyle::Hollow)
            raster::ellipse_small(*image, clip, device, 0,
                                  brush->style == BrushStyle::Pattern
                                      ? raster::patterned(*brush, text_color(), bk_color())
                                      : raster::solid(brush->colour));
        if (pen && pen->style != PenStyle::Null)
            raster::ellipse_small(*image, clip, device, std::max(1, pen->width), raster::solid(pen->colour));
        return;
    }
    auto add = [](QPainterPath& p, const QRectF& r) { p.addEllipse(r); };
    if (brush && brush->style != BrushStyle::Hollow) {
        QPainterPath inside;
        inside.addEllipse(outer);
        const raster::Ink ink = brush->style == BrushStyle::Pattern
            ? raster::patterned(*brush, text_color(), bk_color())
            : raster::solid(brush->colour);
        raster::fill_path(*image, clip, inside, true, ink);
    }
    // Even-odd filling is what leaves the hole open, as both ellipses run in the same direction;
    // the inside above has one outline, so either rule would do.
    if (pen && pen->style != PenStyle::Null)
        raster::fill_path(*image, clip, ring(outer, std::max(1, pen->width), add), false, raster::solid(pen->colour));
}

void ImageDeviceContext::paint_rectangle(const Rect& box)
{
    const PaperWatch watch(*this);
    QRect clip;
    QImage* image = raster_target(clip);
    if (!image) {
        paper_.forget();
        PainterDeviceContext::paint_rectangle(box);
        return;
    }
    const Point o = viewport_org();
    Extent extent;
    extent.add(Point{box.left, box.top}, o);
    extent.add(Point{box.right, box.bottom}, o);
    if (!extent.reaches(clip, 1))
        return;
    const QRectF outer = QRectF(box.left + o.x, box.top + o.y, box.width(), box.height()).normalized();
    auto add = [](QPainterPath& p, const QRectF& r) { p.addRect(r); };
    const Brush* brush = selected_brush().get();
    if (brush && brush->style != BrushStyle::Hollow) {
        const raster::Ink ink = brush->style == BrushStyle::Pattern
            ? raster::patterned(*brush, text_color(), bk_color())
            : raster::solid(brush->colour);
        // Goes through fill_device_rect instead of a path, so that a solid rectangle over the
        // whole image is recorded as paper.
        fill_device_rect(*image, clip, outer.toRect(), ink);
    }
    const Pen* pen = selected_pen().get();
    if (pen && pen->style != PenStyle::Null) {
        // Noted after the inside is filled, because that fill may have just declared the whole
        // image plain paper and the outline is already drawing on it.
        paper_.drawn(extent.grown(1, clip));
        raster::fill_path(*image, clip, ring(outer, std::max(1, pen->width), add), false, raster::solid(pen->colour));
    }
}

void ImageDeviceContext::paint_fill_rect(const Rect& box, const Brush& brush)
{
    const PaperWatch watch(*this);
    QRect clip;
    QImage* image = raster_target(clip);
    if (!image) {
        paper_.forget();
        PainterDeviceContext::paint_fill_rect(box, brush);
        return;
    }
    const Point o = viewport_org();
    const raster::Ink ink = brush.style == BrushStyle::Pattern ? raster::patterned(brush, text_color(), bk_color())
                                                               : raster::solid(brush.colour);
    // The box may have swapped edges; fill_device_rect normalises it.
    fill_device_rect(*image, clip, QRect(box.left + o.x, box.top + o.y, box.width(), box.height()), ink);
}

void ImageDeviceContext::paint_invert_rect(const Rect& box)
{
    // Rare (selections on screen caches): the next fill is whole.
    paper_.forget();
    QImage* image = surface_image();
    if (!image)
        return;
    // The loops below index the rows directly, so the rectangle has to lie within the image first;
    // if nothing is left, they do not run.
    const QRect r = QRect(box.left + viewport_org().x, box.top + viewport_org().y, box.width(), box.height()) &
        device_bounds(*image, device_clip_);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        uchar* line = image->scanLine(y);
        for (int x = r.left(); x <= r.right(); ++x) {
            switch (image->format()) {
            case QImage::Format_Mono:
                // Inverting twice restores the pixels in each of these formats, as every branch
                // flips whole channels or bits. The 32-bit branch leaves the top byte alone.
                set_bit(line, x, !bit_at(line, x));
                break;
            case QImage::Format_RGB16:
                reinterpret_cast<quint16*>(line)[x] ^= 0xFFFF;
                break;
            case QImage::Format_BGR888:
                for (int k = 0; k < 3; ++k)
                    line[x * 3 + k] ^= 0xFF;
                break;
            default:
                reinterpret_cast<QRgb*>(line)[x] ^= 0x00FFFFFF;
                break;
            }
        }
    }
}

void ImageDeviceContext::paint_text(Point at, std::string_view gbk_text)
{
    // The text itself goes through the general version, which may write pixels directly or use the
    // painter; the watch covers both.
    const PaperWatch watch(*this);
    PainterDeviceContext::paint_text(at, gbk_text);
}

// Combines pixels itself instead of using a painter. A transfer that is clipped away entirely
// counts as success; false means that the target or a needed source has no image.
bool ImageDeviceContext::paint_blit(Point dst, Size size, DeviceContext& src, Point src_point, RasterOp op)
{
    paper_.forget();
    QImage* image = surface_image();
    if (!image)
        return false;
    // These three operations depend on the target alone, so src may have no image when they are
    // used.
    const bool needs_source = op != RasterOp::DstInvert && op != RasterOp::Blackness && op != RasterOp::Whiteness;
    QRect to(dst.x + viewport_org().x, dst.y + viewport_org().y, size.cx, size.cy);
    QRect from = to;
    QImage source;
    if (needs_source) {
        // If a context copies within itself, the image already fetched is used again.
        QImage* s = (&src == this) ? image : src.surface_image();
        if (!s)
            return false;
        from = QRect(src_point.x + src.viewport_org().x, src_point.y + src.viewport_org().y, size.cx, size.cy);
        if (!clip_transfer(to, from, device_bounds(*image, device_clip_), s->rect()))
            return true;
        // Work on a copy so that overlapping transfers inside one bitmap read the old pixels.
        source = s->copy(from);
        // From here on the source starts at (0, 0) and is exactly as large as the clipped target,
        // so both are walked with the same x and y.
        from = source.rect();
    } else {
        to &= device_bounds(*image, device_clip_);
        if (to.isEmpty())
            return true;
    }

    // With equal formats a copy needs no conversion. For two mono images this moves the bits as
    // they are, and no text or background colour plays a part.
    if (op == RasterOp::SrcCopy && source.format() == image->format()) {
        copy_pixels(*image, to.topLeft(), source, from);
        return true;
    }

    if (is_mono(*image)) {
        // Going from colour to mono, pixels equal to the source's background colour become 1 and
        // all others 0. With a white background, black writing on white becomes 0 bits on 1 bits.
        // The top byte is masked off on both sides, so alpha does not affect the comparison.
        const Rgb key = src.bk_color();
        const QRgb key_rgb = qrgb_of(key) & 0xFFFFFF;
        QImage colour_source;
        if (needs_source && !is_mono(source))
            colour_source = source.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < to.height(); ++y) {
            uchar* out = image->scanLine(to.top() + y);
            for (int x = 0; x < to.width(); ++x) {
                std::uint32_t s = 0;
                if (needs_source) {
                    if (is_mono(source))
                        s = static_cast<std::uint32_t>(bit_at(source.constScanLine(y), x));
                    else
                        s = ((reinterpret_cast<const QRgb*>(colour_source.constScanLine(y))[x] & 0xFFFFFF) == key_rgb)
                            ? 1u
                            : 0u;
                }
                const std::uint32_t d = static_cast<std::uint32_t>(bit_at(out, to.left() + x));
                // Only the lowest bit counts: NotSrcCopy turns 1 into 0xFFFFFFFE and stores 0.
                set_bit(out, to.left() + x, static_cast<int>(apply_rop(s, d, op) & 1u));
            }
        }
        return true;
    }

    QImage s32;
    if (needs_source)
        s32 = is_mono(source) ? mono_to_rgb32(source, text_color(), bk_color())
                              : source.convertToFormat(QImage::Format_RGB32);
    // Colour targets are combined as 32-bit pixels whatever their format, then converted back, so
    // one loop serves them all. Only the clipped part is converted.
    QImage d32 = image->copy(to).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < to.height(); ++y) {
        auto* d = reinterpret_cast<QRgb*>(d32.scanLine(y));
        const QRgb* s = needs_source ? reinterpret_cast<const QRgb*>(s32.constScanLine(y)) : nullptr;
        for (int x = 0; x < to.width(); ++x)
            d[x] = 0xFF000000u | (apply_rop(s ? s[x] : 0u, d[x], op) & 0xFFFFFFu);
    }
    const QImage back = d32.convertToFormat(image->format());
    copy_pixels(*image, to.topLeft(), back, back.rect());
    return true;
}

// Moves pixels within the bitmap and reports in update, in logical coordinates, the area left to
// be redrawn. The clip rectangle, or the scrolled one if there is none, limits where pixels may
// land; source pixels may come from anywhere in the image.
bool ImageDeviceContext::paint_scroll(int dx, int dy, const Rect& scroll, const Rect* clip, Rect* update)
{
    paper_.forget();
    QImage* image = surface_image();
    if (update)
        *update = Rect{};
    if (!image)
        return false;
    const Point o = viewport_org();
    const Rect area = clip ? *clip : scroll;
    QRect from(scroll.left + o.x, scroll.top + o.y, scroll.width(), scroll.height());
    QRect to = from.translated(dx, dy);
    const QRect limit =
        QRect(area.left + o.x, area.top + o.y, area.width(), area.height()) & device_bounds(*image, device_clip_);
    QRect covered;
    if (clip_transfer(to, from, limit, image->rect())) {
        // Source and target usually overlap, and copying rows in place could read rows already
        // overwritten, so a copy is moved instead.
        const QImage snapshot = image->copy(from);
        copy_pixels(*image, to.topLeft(), snapshot, snapshot.rect());
        covered = to;
    }
    if (update) {
        // The bounding box of what the move left uncovered.
        QRect u = limit;
        if (covered.isEmpty()) {
            u = limit;
        } else if (dy == 0 && covered.top() <= u.top() && covered.bottom() >= u.bottom()) {
            u = dx > 0 ? QRect(QPoint(u.left(), u.top()), QPoint(covered.left() - 1, u.bottom()))
                       : QRect(QPoint(covered.right() + 1, u.top()), QPoint(u.right(), u.bottom()));
        } else if (dx == 0 && covered.left() <= u.left() && covered.right() >= u.right()) {
            u = dy > 0 ? QRect(QPoint(u.left(), u.top()), QPoint(u.right(), covered.top() - 1))
                       : QRect(QPoint(u.left(), covered.bottom() + 1), QPoint(u.right(), u.bottom()));
        }
        // After a move by zero the strip has no width, and update stays empty. The 1 added turns
        // QRect's inclusive edges into excluded ones.
        if (u.isValid() && !u.isEmpty())
            *update = Rect{u.left() - o.x, u.top() - o.y, u.right() + 1 - o.x, u.bottom() + 1 - o.y};
    }
    return true;
}

// ---- contexts over a caller's painter

PaintDeviceContext::PaintDeviceContext(QPainter* painter, const Rect& device_clip, int bits_per_pixel,
                                       Scroller scroller)
    : device_clip_(device_clip), bpp_(bits_per_pixel), scroller_(std::move(scroller))
{
    set_painted(true);
    use_external_painter(painter);
}

// Restores the caller's painter, which must therefore outlive this context.
PaintDeviceContext::~PaintDeviceContext() { release_external_painter(); }

Rect PaintDeviceContext::clip_box() const
{
    const Point o = viewport_org();
    // The clip is held in device pixels and given back in logical ones. Unlike in a memory
    // context, it is not cut to the size of a surface.
    return Rect{device_clip_.left - o.x, device_clip_.top - o.y, device_clip_.right - o.x, device_clip_.bottom - o.y};
}

// The context does not move pixels itself but hands the shift and the area, in device pixels, to
// the scroller it was given. Without one it returns false and leaves update empty.
bool PaintDeviceContext::paint_scroll(int dx, int dy, const Rect& scroll, const Rect* clip, Rect* update)
{
    if (update)
        *update = Rect{};
    if (!scroller_)
        return false;
    const Point o = viewport_org();
    // Unlike the memory context, which takes the clip alone as its limit, this uses the part of
    // the scrolled rectangle inside the clip.
    const Rect area = clip ? intersect(*clip, scroll) : scroll;
    const Rect device{area.left + o.x, area.top + o.y, area.right + o.x, area.bottom + o.y};
    scroller_(dx, dy, device);
    if (update)
        *update = area;   // the toolkit repaints what became uncovered; the caller may redraw the whole area
    return true;
}

namespace {
int screen_bits(QPainter* painter)
{
    // Without a painter or an active device the depth is taken as 32.
    const int depth = painter && painter->device() ? painter->device()->depth() : 32;
    // Depths of 24 and more are reported as 32, while lower ones such as 16 pass through.
    return depth >= 24 ? 32 : depth;
}
}   // namespace

WidgetDeviceContext::WidgetDeviceContext(QPainter* painter, const Rect& update_rect, Scroller scroller)
    : PaintDeviceContext(painter, update_rect, screen_bits(painter), std::move(scroller))
{
}

// The clip is the printer's whole width and height; without a printer it is an empty rectangle.
PrinterDeviceContext::PrinterDeviceContext(QPainter* painter, QPrinter* printer)
    : PaintDeviceContext(painter, printer ? Rect{0, 0, printer->width(), printer->height()} : Rect{}, 24)
{
    set_painted(false);
}

}   // namespace lorv
