#pragma once
// Device contexts without antialiasing: a memory context over a bitmap
// (screen caches, one-bit masks; shapes through our own rasterizer, text
// through QPainter), and contexts over a caller's QPainter (the widget during
// its paint event, the printer).
#include "platform/device_context.h"
#include "platform/device_context_image_paper.h"

#include <QPainter>
#include <QTransform>
#include <array>
#include <functional>
#include <memory>

class QPaintDevice;
class QPrinter;

namespace lorv {

class FontTexts;
namespace raster {
struct Ink;
}

class PainterDeviceContext : public DeviceContext {
public:
    ~PainterDeviceContext() override;

protected:
    PainterDeviceContext() = default;

    // The device drawn on when the context owns its painter; null when there
    // is none (a memory context without a usable bitmap).
    virtual QPaintDevice* paint_device() { return nullptr; }
    // A painter begun by the caller, used and never ended here; its state is
    // saved now and restored by release_external_painter.
    void use_external_painter(QPainter* painter);
    void release_external_painter();
    // Drawing limit in device pixels (empty: none).
    virtual QRect device_clip_rect() const { return QRect(); }
    // Whether the device does the platform's raster operations.
    virtual bool supports_raster_ops() const { return true; }

    // An active painter on the device with the viewport applied, or null.
    QPainter* painter();
    // After paint_text set pixels: the device rectangle they lie in.
    virtual void text_drawn(const QRect&) {}
    // Ends drawing, so that the device's pixels can be read or written.
    void end_painting();

    void paint_line(Point from, Point to) override;
    void paint_bezier(Point from, const Point* points) override;
    void paint_fill_path(const std::vector<PathElement>& path, FillMode mode) override;
    void paint_ellipse(const Rect& box) override;
    void paint_rectangle(const Rect& box) override;
    void paint_fill_rect(const Rect& box, const Brush& brush) override;
    void paint_invert_rect(const Rect& box) override;
    void paint_text(Point p, std::string_view gbk_text) override;
    Size measure_text(std::string_view gbk_text) override;
    bool paint_blit(Point dst, Size size, DeviceContext& src, Point src_point, RasterOp op) override;
    bool paint_scroll(int dx, int dy, const Rect& scroll, const Rect* clip, Rect* update) override;
    std::unique_ptr<DeviceContext> make_compatible_dc() override;
    void state_changed() override;

private:
    QBrush qbrush(const Brush& brush) const;
    void apply_pen_and_brush(QPainter& p, bool with_brush);
    // The measured and shaped texts of the selected font (which must exist).
    FontTexts& selected_font_texts();

    std::unique_ptr<QPainter> painter_;
    QPainter* external_ = nullptr;
    QTransform base_transform_;
    bool dirty_ = true;
    // The texts of the fonts last drawn or measured with, by request: font
    // objects are made anew at every state restore, their requests repeat
    // (layout switches between a few: lyrics, chords, numbers).
    struct RecentFont {
        FontRequest request;
        std::shared_ptr<FontTexts> texts;
    };
    std::array<RecentFont, 4> recent_fonts_;
    std::size_t next_recent_font_ = 0;
    // The pen texts are drawn with, kept so that an unchanged colour finds
    // the painter's pen shared with it instead of building a new one.
    QPen text_pen_;
    Rgb text_pen_colour_;
    bool text_pen_made_ = false;
};

// A memory context: draws into its selected bitmap. It starts with a 1 x 1
// mask bitmap, as the platform's memory contexts do.
class ImageDeviceContext : public PainterDeviceContext {
public:
    ImageDeviceContext();
    explicit ImageDeviceContext(BitmapRef bitmap);
    ~ImageDeviceContext() override;

    int bits_per_pixel() const override;
    BitmapRef select_bitmap(BitmapRef bitmap) override;
    Rect clip_box() const override;
    QImage* surface_image() override;

    // Restricts drawing to a rectangle in device pixels (the whole bitmap
    // when empty).
    void set_device_clip(const Rect& device_rect);

    // What is known of the selected bitmap's paper, once pending drawing has
    // finished: for reading which parts were drawn on, or for a later context
    // on the same bitmap to adopt (after selecting it), so that its next whole
    // fill clears only those. This context forgets it.
    PaperRows take_paper();
    void adopt_paper(PaperRows paper) { paper_ = std::move(paper); }

protected:
    QPaintDevice* paint_device() override;
    QRect device_clip_rect() const override;
    bool accepts_bitmaps() const override { return true; }
    // Shapes go through our own rasterizer; text (and dotted pens) through the painter.
    void paint_line(Point from, Point to) override;
    void paint_bezier(Point from, const Point* points) override;
    void paint_fill_path(const std::vector<PathElement>& path, FillMode mode) override;
    void paint_ellipse(const Rect& box) override;
    void paint_rectangle(const Rect& box) override;
    void paint_fill_rect(const Rect& box, const Brush& brush) override;
    void paint_invert_rect(const Rect& box) override;
    void paint_text(Point p, std::string_view gbk_text) override;
    bool paint_blit(Point dst, Size size, DeviceContext& src, Point src_point, RasterOp op) override;
    bool paint_scroll(int dx, int dy, const Rect& scroll, const Rect* clip, Rect* update) override;
    void text_drawn(const QRect& device_rect) override { paper_.drawn(device_rect); }

private:
    // Keeps paper_ true across one drawing call.
    class PaperWatch;
    // The pixels when our rasterizer can write them, else null; clip in device pixels.
    QImage* raster_target(QRect& clip);
    void stroke(const QPainterPath& device_path, QImage& image, const QRect& clip);
    // raster::fill_rect, a fill of the whole bitmap with one colour clearing
    // only what was drawn since the last one.
    void fill_device_rect(QImage& image, const QRect& clip, const QRect& r, const raster::Ink& ink);
    QPointF device_point(Point p) const;

    Rect device_clip_;
    PaperRows paper_;
};

// A context over a painter that the caller has begun and still owns: on the
// widget inside its paint event (clip = the rectangle being painted), or on a
// printer. The painter's state is restored when the context goes. Scrolling
// the device's pixels is left to a callback (the widget's own scroll).
class PaintDeviceContext : public PainterDeviceContext {
public:
    using Scroller = std::function<void(int dx, int dy, const Rect& device_rect)>;
    PaintDeviceContext(QPainter* painter, const Rect& device_clip, int bits_per_pixel = 32, Scroller scroller = {});
    ~PaintDeviceContext() override;

    int bits_per_pixel() const override { return bpp_; }
    Rect clip_box() const override;

protected:
    bool paint_scroll(int dx, int dy, const Rect& scroll, const Rect* clip, Rect* update) override;

private:
    Rect device_clip_;
    int bpp_;
    Scroller scroller_;
};

// The window's context inside its paint event: clip = the rectangle being
// painted, bits per pixel from the screen's depth (24-bit screens count as
// 32, as the platform reported them). The owner passes its widget's scroll.
class WidgetDeviceContext : public PaintDeviceContext {
public:
    WidgetDeviceContext(QPainter* painter, const Rect& update_rect, Scroller scroller = {});
};

// A printer page: 24 bits per pixel, clip = the printable page in device
// pixels; raster operations fall back to plain copies.
class PrinterDeviceContext : public PaintDeviceContext {
public:
    PrinterDeviceContext(QPainter* painter, QPrinter* printer);

protected:
    bool supports_raster_ops() const override { return false; }
};

}   // namespace lorv
