#include "platform/shape_spans.h"

#include "platform/device_context_painter.h"

#include <QPainterPath>
#include <cstring>
#include <gtest/gtest.h>

using namespace lorv;

namespace {

constexpr int image_w = 72, image_h = 56;
const Rgb red{255, 0, 0}, yellow{255, 255, 0}, blue{0, 0, 255};
const std::array<std::uint8_t, 8> pattern_rows{0x77, 0xFF, 0x00, 0x81, 0x5A, 0x0F, 0xF0, 0x3C};

// A shape as the score drawing makes one: a filled path, a line or cubic
// stroked with a wide pen (elements: a move and one line or cubic), or an
// ellipse in box outlined with the pen (width 0: none) and filled unless hollow.
enum Kind { fill, stroke, ellipse };
struct Shape {
    const char* name;
    Kind kind;
    std::vector<PathElement> elements;
    bool winding = true;
    int pen_width = 0;
    bool pattern = false;
    Rect box{};
    bool hollow = false;
};

PathElement move(int x, int y) { return PathElement{PathElement::Move, {{x, y}, {}, {}}}; }
PathElement line(int x, int y) { return PathElement{PathElement::Line, {{x, y}, {}, {}}}; }
PathElement curve(Point a, Point b, Point c) { return PathElement{PathElement::Bezier, {a, b, c}}; }

std::vector<Shape> shapes()
{
    // A tilted note head: four cubics around an oval.
    const std::vector<PathElement> head{move(0, 5), curve({0, 1}, {9, -2}, {13, 2}), curve({16, 5}, {15, 10}, {11, 11}),
                                        curve({6, 13}, {0, 10}, {0, 5})};
    std::vector<PathElement> ring = head;   // the head with a hole
    for (const PathElement& e : std::vector<PathElement>{move(4, 5), line(10, 3), line(10, 8), line(4, 9)})
        ring.push_back(e);
    const std::vector<PathElement> star{move(10, 0), line(16, 18), line(0, 7), line(20, 7), line(4, 18)};
    // clang-format off
    return {
        {"note head", fill, head},
        {"note head, pattern", fill, head, true, 0, true},
        {"head with hole, winding", fill, ring, true},
        {"head with hole, even-odd", fill, ring, false},
        {"star, winding", fill, star, true},
        {"star, even-odd", fill, star, false},
        {"rectangle, four sides", fill, {move(0, 0), line(17, 0), line(17, 11), line(0, 11), line(0, 0)}},
        {"rectangle, three sides, counter-clockwise", fill, {move(3, 2), line(3, 20), line(25, 20), line(25, 2)}, false},
        {"rectangle, pattern", fill, {move(0, 0), line(0, 13), line(30, 13), line(30, 0)}, true, 0, true},
        {"sliver of a rectangle", fill, {move(0, 0), line(1, 0), line(1, 40), line(0, 40)}},
        {"sheared quad", fill, {move(0, 0), line(20, 1), line(20, 11), line(0, 10)}},
        {"wider than the cache takes", fill, {move(0, 0), curve({300, -40}, {600, 40}, {900, 0}), line(900, 12), line(0, 12)}},
        {"stem", stroke, {move(0, 0), line(0, 30)}, true, 3},
        {"stem, wider pen", stroke, {move(0, 0), line(0, 30)}, true, 6},
        {"slanted wide line", stroke, {move(0, 0), line(23, 9)}, true, 5},
        {"wide curve", stroke, {move(0, 10), curve({8, -6}, {20, -6}, {30, 12})}, true, 4},
        {"long wide line", stroke, {move(0, 0), line(1400, 30)}, true, 6},
        {"dot", ellipse, {}, true, 0, false, Rect{0, 0, 5, 5}},
        {"filled and outlined ellipse", ellipse, {}, true, 1, false, Rect{0, 0, 21, 13}},
        {"patterned ellipse, wide pen, box given backwards", ellipse, {}, true, 3, true, Rect{25, 17, 0, 0}},
        {"hollow ellipse", ellipse, {}, true, 2, false, Rect{0, 0, 14, 19}, true},
        {"ellipse larger than the cache takes", ellipse, {}, true, 2, false, Rect{-300, -20, 400, 90}},
        // clang-format on
    };
}

// An image whose pixels are not all the same, so that a span written too
// wide or a bit of a partial byte lost shows.
void paint_ground(QImage& image)
{
    if (image.format() == QImage::Format_Mono) {
        for (int y = 0; y < image.height(); ++y)
            std::memset(image.scanLine(y), y % 2 ? 0x5A : 0xC3, static_cast<std::size_t>(image.bytesPerLine()));
        return;
    }
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (x + y) % 3 ? qRgb(0, 0, 255) : qRgb(0, 128, 0));
}

void draw(DeviceContext& dc, const Shape& s)
{
    if (s.kind == ellipse) {
        dc.select_pen(s.pen_width > 0 ? create_pen(PenStyle::Solid, s.pen_width, red)
                                      : stock_pen(StockObject::NullPen));
        dc.select_brush(s.hollow ? stock_brush(StockObject::HollowBrush)
                                 : (s.pattern ? create_pattern_brush(pattern_rows) : create_solid_brush(blue)));
        dc.ellipse(s.box);
        return;
    }
    if (s.kind == stroke) {
        dc.select_pen(create_pen(PenStyle::Solid, s.pen_width, blue));
        dc.move_to(s.elements[0].p[0]);
        const PathElement& e = s.elements[1];
        if (e.type == PathElement::Line)
            dc.line_to(e.p[0]);
        else
            dc.poly_bezier_to(e.p, 3);
        return;
    }
    dc.select_brush(s.pattern ? create_pattern_brush(pattern_rows) : create_solid_brush(blue));
    dc.set_poly_fill_mode(s.winding ? FillMode::Winding : FillMode::Alternate);
    dc.begin_path();
    for (const PathElement& e : s.elements) {
        if (e.type == PathElement::Move)
            dc.move_to(e.p[0]);
        else if (e.type == PathElement::Line)
            dc.line_to(e.p[0]);
        else
            dc.poly_bezier_to(e.p, 3);
    }
    dc.end_path();
    dc.fill_path();
}

// The shape drawn straight through the rasterizer in device coordinates,
// as image contexts drew every shape before spans were cached.
void draw_reference(QImage& image, const QRect& clip, const Shape& s, Point origin)
{
    if (s.kind == ellipse) {
        const QRectF outer =
            QRectF(s.box.left + origin.x, s.box.top + origin.y, s.box.width(), s.box.height()).normalized();
        if (!s.hollow) {
            QPainterPath inside;
            inside.addEllipse(outer);
            raster::fill_path(image, clip, inside, true,
                              s.pattern ? raster::patterned(*create_pattern_brush(pattern_rows), red, yellow)
                                        : raster::solid(blue));
        }
        if (s.pen_width > 0) {
            QPainterPath outline;
            outline.addEllipse(outer);
            const QRectF inner = outer.adjusted(s.pen_width, s.pen_width, -s.pen_width, -s.pen_width);
            if (inner.width() > 0 && inner.height() > 0)
                outline.addEllipse(inner);
            raster::fill_path(image, clip, outline, false, raster::solid(red));
        }
        return;
    }
    auto at = [&](Point p) { return QPointF(p.x + origin.x, p.y + origin.y); };
    QPainterPath path;
    for (const PathElement& e : s.elements) {
        if (e.type == PathElement::Move) {
            path.closeSubpath();
            path.moveTo(at(e.p[0]));
        } else if (e.type == PathElement::Line) {
            path.lineTo(at(e.p[0]));
        } else {
            path.cubicTo(at(e.p[0]), at(e.p[1]), at(e.p[2]));
        }
    }
    if (s.kind == stroke) {
        raster::wide_stroke(image, clip, path, s.pen_width, raster::solid(blue));
        return;
    }
    path.closeSubpath();
    const raster::Ink ink =
        s.pattern ? raster::patterned(*create_pattern_brush(pattern_rows), red, yellow) : raster::solid(blue);
    raster::fill_path(image, clip, path, s.winding, ink);
}

struct Surface {
    Surface(int bpp, const Rect& clip) : bitmap(create_bitmap(image_w, image_h, bpp)), dc(bitmap)
    {
        paint_ground(bitmap->image);
        dc.set_device_clip(clip);
        dc.set_text_color(red);
        dc.set_bk_color(yellow);
    }
    BitmapRef bitmap;
    ImageDeviceContext dc;
};

QImage drawn(int bpp, const Rect& clip, const Shape& s, Point origin)
{
    Surface surface(bpp, clip);
    surface.dc.set_viewport_org(origin);
    draw(surface.dc, s);
    return surface.dc.surface_image()->copy();
}

// Where two images of one format differ, "" when they do not.
std::string first_difference(const QImage& got, const QImage& want)
{
    if (got == want)
        return "";
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            if (got.pixel(x, y) != want.pixel(x, y))
                return std::to_string(x) + "," + std::to_string(y);
    return "";
}

}   // namespace

// Every shape at many integer offsets (inside, across each edge, far
// outside) and clips, in a mask and in colour: drawn with the cache cold,
// warm and off, it sets exactly the pixels the rasterizer sets when the
// shape is filled in device coordinates.
TEST(ShapeSpans, CachedShapesSetTheSamePixelsAsTheirPaths)
{
    const Rect clips[] = {Rect{}, Rect{9, 7, 50, 41}, Rect{30, 0, 33, image_h}};
    const int xs[] = {-1500, -905, -20, -7, 0, 5, 31, 60, 69, 71, 72, 400};
    const int ys[] = {-60, -9, 0, 3, 22, 45, 52, 55, 56, 3000};
    // Kept across shapes: one that differs from another only in its rule or
    // pen must not be taken for it.
    raster::clear_shape_cache();
    for (int bpp : {1, 32}) {
        for (const Shape& s : shapes()) {
            int inked = 0;
            for (const Rect& clip : clips) {
                for (int x : xs) {
                    for (int y : ys) {
                        const Point origin{x, y};
                        SCOPED_TRACE(testing::Message()
                                     << s.name << ", " << bpp << " bits, at " << x << "," << y << ", clip " << clip.left
                                     << "," << clip.top << "," << clip.right << "," << clip.bottom);
                        Surface reference(bpp, clip);
                        QImage& want = reference.bitmap->image;
                        const QImage ground = want.copy();
                        QRect device = want.rect();
                        if (!clip.empty())
                            device &= QRect(clip.left, clip.top, clip.width(), clip.height());
                        draw_reference(want, device, s, origin);
                        inked += want != ground;

                        const raster::ShapeCacheUse before = raster::shape_cache_use();
                        EXPECT_EQ(first_difference(drawn(bpp, clip, s, origin), want), "") << "first drawing";
                        EXPECT_EQ(first_difference(drawn(bpp, clip, s, origin), want), "") << "drawn again";
                        const raster::ShapeCacheUse after = raster::shape_cache_use();
                        {
                            const raster::ShapeCacheOff off;
                            EXPECT_EQ(first_difference(drawn(bpp, clip, s, origin), want), "") << "cache off";
                        }
                        // The second drawing of a small shape that can touch the image comes from the cache.
                        if (after.misses + after.hits > before.misses + before.hits) {
                            EXPECT_GT(after.hits, before.hits);
                        }
                    }
                }
            }
            SCOPED_TRACE(s.name);
            EXPECT_GT(inked, 20);   // the offsets and clips put most shapes in view
        }
    }
    // The note head, drawn at many offsets, was scanned once.
    raster::clear_shape_cache();
    const Shape head = shapes()[0];
    for (int x = -5; x < 60; x += 7)
        drawn(32, Rect{}, head, Point{x, x / 2});
    EXPECT_EQ(raster::shape_cache_use().entries, 1u);
}

// Distinct shapes beyond the cache's bound start it again rather than grow
// it, and what is drawn after that is still right.
TEST(ShapeSpans, CacheStaysWithinItsBound)
{
    raster::clear_shape_cache();
    Surface surface(32, Rect{});
    std::size_t most = 0;
    const int count = static_cast<int>(raster::shape_cache_entries) * 2 + 50;
    for (int i = 0; i < count; ++i) {
        // Triangles of distinct sizes, each with a tall hundred-row body.
        Shape s{"triangle", fill, {move(0, 0), line(1 + i % 300, 0), line(0, 100 + i / 300)}};
        draw(surface.dc, s);
        const raster::ShapeCacheUse use = raster::shape_cache_use();
        ASSERT_LE(use.entries, raster::shape_cache_entries);
        ASSERT_LE(use.spans, raster::shape_cache_spans);
        most = std::max(most, use.entries);
    }
    EXPECT_GT(most, raster::shape_cache_entries / 2);
    const Shape head = shapes()[0];
    const QImage want = drawn(32, Rect{}, head, Point{20, 20});
    const std::size_t held = raster::shape_cache_use().entries;
    {
        const raster::ShapeCacheOff off;
        EXPECT_EQ(first_difference(drawn(32, Rect{}, head, Point{20, 20}), want), "");
        drawn(32, Rect{}, shapes()[4], Point{20, 20});
    }
    EXPECT_EQ(raster::shape_cache_use().entries, held);
}

// A shape whose points lie too far apart for the cache's key is drawn the
// same way but not kept.
TEST(ShapeSpans, ShapesTooWideForTheKeyAreDrawnButNotKept)
{
    raster::clear_shape_cache();
    const std::vector<PathElement> sliver{move(-20000, 10), line(20000, 10), line(20000, 30), line(-20000, 31)};
    QImage got(image_w, image_h, QImage::Format_RGB32);
    paint_ground(got);
    QImage want = got.copy();
    const QImage ground = got.copy();
    raster::fill_small_path(got, got.rect(), sliver, Point{3, 2}, true, raster::solid(blue));
    EXPECT_EQ(raster::shape_cache_use().entries, 0u);
    Shape s{"sliver", fill, sliver};
    draw_reference(want, want.rect(), s, Point{3, 2});
    EXPECT_NE(want, ground);
    EXPECT_EQ(first_difference(got, want), "");
}
