#pragma once
// A device context with the semantics the score drawing was written against:
// integer logical coordinates shifted by a viewport origin, its own current
// position, one selected pen, brush, font and (memory contexts) bitmap, paths
// filled by a winding or alternate rule without an outline, text drawn from the
// top left of its cell, bit block transfers with raster operations, and no
// antialiasing. Backends: QPainter over an image, a widget or a printer
// (device_context_painter.h), and a recording context for tests
// (device_context_recording.h).
#include "platform/device_context_objects.h"

#include <QImage>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lorv {

enum class BkMode { Transparent = 1, Opaque = 2 };
enum class FillMode { Alternate = 1, Winding = 2 };
enum class RasterOp { SrcCopy, SrcAnd, SrcPaint, SrcInvert, NotSrcCopy, DstInvert, Blackness, Whiteness };

const char* raster_op_name(RasterOp op);

struct PathElement {
    enum Type { Move, Line, Bezier } type = Move;
    Point p[3];   // Move and Line use p[0]; Bezier p[0], p[1] (controls) and p[2] (end)
};

class DeviceContext {
public:
    DeviceContext();
    virtual ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // Capabilities.
    virtual int bits_per_pixel() const = 0;
    // One of our painted backends: pixels drawn with our fonts into an image
    // or through a caller's screen painter, so layout may take text measures
    // from its shared cache and skip what lies beside the clip. Not the
    // recording context of the tests, which measures its own way, nor the
    // printer, whose fonts are measured at its own resolution.
    bool painted() const { return painted_; }

    // Selection returns the object displaced. A null argument changes nothing
    // and returns null.
    virtual PenRef select_pen(PenRef pen);
    virtual BrushRef select_brush(BrushRef brush);
    virtual FontRef select_font(FontRef font);
    // Memory contexts only (others return null and select nothing); a bitmap
    // already selected into another context is refused.
    virtual BitmapRef select_bitmap(BitmapRef bitmap);
    const PenRef& selected_pen() const { return pen_; }
    const BrushRef& selected_brush() const { return brush_; }
    const FontRef& selected_font() const { return font_; }
    const BitmapRef& selected_bitmap() const { return bitmap_; }

    // Attributes; each setter returns the previous value.
    virtual Point set_viewport_org(Point origin);
    Point viewport_org() const { return viewport_; }
    virtual BkMode set_bk_mode(BkMode mode);
    BkMode bk_mode() const { return bk_mode_; }
    virtual Rgb set_bk_color(Rgb colour);
    Rgb bk_color() const { return bk_colour_; }
    virtual Rgb set_text_color(Rgb colour);
    Rgb text_color() const { return text_colour_; }
    virtual FillMode set_poly_fill_mode(FillMode mode);
    FillMode poly_fill_mode() const { return fill_mode_; }

    // Lines and curves from the current position. Inside a path they only
    // build the outline.
    virtual Point move_to(Point p);
    Point current_position() const { return position_; }
    virtual void line_to(Point p);
    // count is a multiple of 3: control, control, end for each segment.
    virtual void poly_bezier_to(const Point* points, int count);

    // Paths.
    virtual void begin_path();
    virtual void end_path();
    // Closes every figure and fills with the selected brush and the fill mode;
    // no outline. The path is discarded.
    virtual void fill_path();
    virtual void abort_path();
    bool in_path() const { return in_path_; }
    const std::vector<PathElement>& path() const { return path_; }

    // Shapes inside a bounding rectangle (right and bottom excluded), outlined
    // with the pen and filled with the brush.
    virtual void ellipse(const Rect& box);
    virtual void rectangle(const Rect& box);
    virtual void fill_rect(const Rect& box, const BrushRef& brush);
    virtual void invert_rect(const Rect& box);

    // GBK text; (x, y) is the top left of the text cell. Opaque background mode
    // fills the cell with the background colour first.
    virtual void text_out(Point p, std::string_view gbk_text);
    // Width and cell height of the text in the selected font, device pixels.
    virtual Size text_extent(std::string_view gbk_text);

    // The drawable area in logical coordinates.
    virtual Rect clip_box() const = 0;

    // Copies w x h pixels from src (logical src_point) to dst_point. Colours
    // become mask bits by the source's background colour (that colour is
    // white, every other black); mask bits become the destination's text
    // colour (0) and background colour (1). False when either side cannot do it.
    virtual bool bit_blt(Point dst_point, Size size, DeviceContext* src, Point src_point, RasterOp op);
    // Moves the pixels of scroll (logical; the whole clip box when null) by
    // (dx, dy), inside clip when given; the uncovered part goes to *update.
    virtual bool scroll_dc(int dx, int dy, const Rect* scroll, const Rect* clip, Rect* update);

    // A memory context of this context's kind, holding a 1 x 1 mask bitmap
    // until another is selected.
    virtual std::unique_ptr<DeviceContext> create_compatible_dc();
    // A bitmap with this context's bits per pixel.
    virtual BitmapRef create_compatible_bitmap(int width, int height);

    // The pixels of an image-backed context (for blits from it), else null.
    virtual QImage* surface_image() { return nullptr; }

protected:
    // Backend drawing hooks, all in logical coordinates.
    virtual void paint_line(Point from, Point to) = 0;
    virtual void paint_bezier(Point from, const Point* points) = 0;   // three points
    virtual void paint_fill_path(const std::vector<PathElement>& path, FillMode mode) = 0;
    virtual void paint_ellipse(const Rect& box) = 0;
    virtual void paint_rectangle(const Rect& box) = 0;
    virtual void paint_fill_rect(const Rect& box, const Brush& brush) = 0;
    virtual void paint_invert_rect(const Rect& box) = 0;
    virtual void paint_text(Point p, std::string_view gbk_text) = 0;
    virtual Size measure_text(std::string_view gbk_text) = 0;
    virtual bool paint_blit(Point dst, Size size, DeviceContext& src, Point src_point, RasterOp op) = 0;
    virtual bool paint_scroll(int dx, int dy, const Rect& scroll, const Rect* clip, Rect* update) = 0;
    virtual std::unique_ptr<DeviceContext> make_compatible_dc() = 0;
    // Memory contexts accept bitmaps.
    virtual bool accepts_bitmaps() const { return false; }
    // Called after the selected objects or attributes changed.
    virtual void state_changed() {}
    void set_painted(bool painted) { painted_ = painted; }

private:
    template <class T>
    std::shared_ptr<T> swap_selection(std::shared_ptr<T>& slot, std::shared_ptr<T> object);

    PenRef pen_;
    BrushRef brush_;
    FontRef font_;
    BitmapRef bitmap_;
    Point viewport_;
    BkMode bk_mode_ = BkMode::Opaque;
    Rgb bk_colour_ = rgb_white;
    Rgb text_colour_ = rgb_black;
    FillMode fill_mode_ = FillMode::Alternate;
    Point position_;
    bool painted_ = false;
    bool in_path_ = false;
    bool path_closed_ = false;
    std::vector<PathElement> path_;
};

}   // namespace lorv
