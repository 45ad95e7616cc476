#pragma once
// A device context for tests: every call is logged with its arguments. With a
// target context the calls are also carried out there (so pixels can be
// checked too) and the target answers the queries; without one, text extents
// are width = half the cell height per byte, the clip box and the bits per
// pixel are what the test set.
#include "platform/device_context.h"

#include <string>
#include <vector>

namespace lorv {

struct RecordedCall {
    std::string name;          // "MoveTo", "LineTo", "SelectPen", ...
    std::vector<int> args;     // coordinates, sizes, ids, modes
    std::string text;          // text of TextOut / GetTextExtent, GBK
    std::string str() const;   // "LineTo 10 -20"
};

class RecordingDeviceContext : public DeviceContext {
public:
    explicit RecordingDeviceContext(DeviceContext* target = nullptr);
    ~RecordingDeviceContext() override;

    const std::vector<RecordedCall>& calls() const { return calls_; }
    // The calls of one name, in order.
    std::vector<RecordedCall> calls_named(const std::string& name) const;
    // One call per line.
    std::string log() const;
    void clear() { calls_.clear(); }

    void set_clip_box(const Rect& logical) { clip_ = logical; }
    void set_bits_per_pixel(int bpp) { bpp_ = bpp; }

    int bits_per_pixel() const override;
    PenRef select_pen(PenRef pen) override;
    BrushRef select_brush(BrushRef brush) override;
    FontRef select_font(FontRef font) override;
    BitmapRef select_bitmap(BitmapRef bitmap) override;
    Point set_viewport_org(Point origin) override;
    BkMode set_bk_mode(BkMode mode) override;
    Rgb set_bk_color(Rgb colour) override;
    Rgb set_text_color(Rgb colour) override;
    FillMode set_poly_fill_mode(FillMode mode) override;
    Point move_to(Point p) override;
    void line_to(Point p) override;
    void poly_bezier_to(const Point* points, int count) override;
    void begin_path() override;
    void end_path() override;
    void fill_path() override;
    void abort_path() override;
    void ellipse(const Rect& box) override;
    void rectangle(const Rect& box) override;
    void fill_rect(const Rect& box, const BrushRef& brush) override;
    void invert_rect(const Rect& box) override;
    void text_out(Point p, std::string_view gbk_text) override;
    Size text_extent(std::string_view gbk_text) override;
    Rect clip_box() const override;
    bool bit_blt(Point dst_point, Size size, DeviceContext* src, Point src_point, RasterOp op) override;
    bool scroll_dc(int dx, int dy, const Rect* scroll, const Rect* clip, Rect* update) override;
    std::unique_ptr<DeviceContext> create_compatible_dc() override;
    BitmapRef create_compatible_bitmap(int width, int height) override;
    QImage* surface_image() override;

protected:
    void paint_line(Point, Point) override {}
    void paint_bezier(Point, const Point*) override {}
    void paint_fill_path(const std::vector<PathElement>&, FillMode) override {}
    void paint_ellipse(const Rect&) override {}
    void paint_rectangle(const Rect&) override {}
    void paint_fill_rect(const Rect&, const Brush&) override {}
    void paint_invert_rect(const Rect&) override {}
    void paint_text(Point, std::string_view) override {}
    Size measure_text(std::string_view gbk_text) override;
    bool paint_blit(Point, Size, DeviceContext&, Point, RasterOp) override { return true; }
    bool paint_scroll(int, int, const Rect&, const Rect*, Rect* update) override;
    std::unique_ptr<DeviceContext> make_compatible_dc() override;
    bool accepts_bitmaps() const override { return true; }

private:
    void record(std::string name, std::vector<int> args, std::string text = {});

    DeviceContext* target_;
    std::vector<RecordedCall> calls_;
    Rect clip_{0, 0, 1000, 1000};
    int bpp_ = 32;
};

}   // namespace lorv
