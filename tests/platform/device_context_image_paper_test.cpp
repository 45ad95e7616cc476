/*
 * Checks that filling a whole bitmap with the paper colour leaves only paper, although the context
 * may clear just what was drawn since the last such fill. The tests draw by many routes, fill
 * again and search the image for a pixel of another colour. PaperRows, which notes the drawn
 * columns of each row, is also tested by itself at the end. The order is the same throughout: a
 * first fill makes the paper known, something is drawn, and the next fill must remove it.
 */
#include "platform/device_context_image_paper.h"

#include "platform/device_context_painter.h"
#include "platform/fonts.h"

#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

using namespace lorv;

namespace {

const Rgb paper{255, 255, 255};

// The first pixel (x, y) of image that is not colour, or (-1, -1).
QPoint first_stain(const QImage& image, Rgb colour)
{
    const QImage probe = image.convertToFormat(QImage::Format_RGB32);
    // A mono bitmap holds only black and white, so the wanted colour is first reduced to one of
    // them: a grey of 150 is at least 128 and counts as white. The format is asked of image, since
    // probe is already RGB32.
    const QRgb want = image.format() == QImage::Format_Mono
        ? (qGray(colour.r, colour.g, colour.b) >= 128 ? 0xFFFFFFFF : 0xFF000000)
        : qRgb(colour.r, colour.g, colour.b);
    for (int y = 0; y < probe.height(); ++y)
        for (int x = 0; x < probe.width(); ++x)
            if (probe.pixel(x, y) != want)
                return QPoint(x, y);
    return QPoint(-1, -1);
}

void fill_all(ImageDeviceContext& dc, const QImage& image, Rgb colour)
{
    // The rectangle is in logical coordinates, so the origin is taken off to land on the bitmap's
    // own pixels. For a bitmap of 160 by 100 and the origin -17, 9 it is 17, -9, 177, 91. Without
    // this the fill would miss an edge and not count as a whole one.
    dc.fill_rect(Rect{-dc.viewport_org().x, -dc.viewport_org().y, image.width() - dc.viewport_org().x,
                      image.height() - dc.viewport_org().y},
                 create_solid_brush(colour));
}

// The points are the corners in order, without the first repeated at the end; the fill closes the
// shape.
void fill_path(DeviceContext& dc, std::initializer_list<Point> points, const BrushRef& brush)
{
    dc.begin_path();
    bool first = true;
    for (Point p : points) {
        if (first)
            dc.move_to(p);
        else
            dc.line_to(p);
        first = false;
    }
    dc.end_path();
    dc.select_brush(brush);
    dc.fill_path();
}

FontRef text_font()
{
    FontRequest request;
    request.face = "\xba\xda\xcc\xe5";   // 黑体
    request.height = 24;
    return create_font(request);
}

// A named piece of drawing; the name appears in the trace of a failing case.
struct Drawing {
    const char* name;
    std::function<void(ImageDeviceContext&)> draw;
};

std::vector<Drawing> drawings()
{
    // The lambdas run after this function has returned, so they capture the brush by value.
    const BrushRef black = create_solid_brush(rgb_black);
    return {
        {"a note-head-like path",
         [=](ImageDeviceContext& dc) {
             fill_path(dc, {{10, 10}, {30, 5}, {35, 20}, {12, 24}}, black);
         }},
        {"a path wider than the shape cache",
         [=](ImageDeviceContext& dc) {
             // Runs from -400 to 900 on a bitmap 160 wide, so what is noted as drawn has to be cut
             // to the bitmap.
             fill_path(dc, {{-400, 40}, {900, 42}, {900, 60}, {-400, 50}}, black);
         }},
        {"an axis-aligned rectangle path",
         [=](ImageDeviceContext& dc) {
             fill_path(dc, {{5, 70}, {90, 70}, {90, 74}, {5, 74}}, black);
         }},
        {"a patterned path",
         [=](ImageDeviceContext& dc) {
             fill_path(dc, {{20, 20}, {120, 20}, {120, 90}, {20, 90}},
                       create_pattern_brush({0x77, 0xFF, 0xFF, 0xFF, 0x77, 0xFF, 0xFF, 0xFF}));
         }},
        {"thin and wide lines and a curve",
         [](ImageDeviceContext& dc) {
             dc.select_pen(create_pen(PenStyle::Solid, 1, rgb_black));
             dc.move_to(Point{3, 3});
             dc.line_to(Point{150, 97});
             dc.select_pen(create_pen(PenStyle::Solid, 5, rgb_black));
             dc.move_to(Point{140, 10});
             dc.line_to(Point{60, 80});
             // The control points at -10 and 120 lie above and below the bitmap.
             const Point curve[3] = {{40, -10}, {90, 120}, {158, 30}};
             dc.move_to(Point{2, 50});
             dc.poly_bezier_to(curve, 3);
         }},
        {"a dotted line through the painter",
         [](ImageDeviceContext& dc) {
             dc.select_pen(create_pen(PenStyle::Dot, 1, rgb_black));
             dc.move_to(Point{0, 90});
             dc.line_to(Point{159, 2});
         }},
        {"ellipses and rectangles",
         [=](ImageDeviceContext& dc) {
             dc.select_pen(create_pen(PenStyle::Solid, 2, rgb_black));
             dc.select_brush(black);
             dc.ellipse(Rect{30, 30, 70, 55});
             // Reaches far over the edges: all four corners of the bitmap lie inside this ellipse,
             // so it inks every pixel.
             dc.ellipse(Rect{-300, -20, 500, 300});
             dc.rectangle(Rect{100, 60, 130, 95});
             dc.fill_rect(Rect{140, 0, 150, 100}, black);
         }},
        {"texts, the first through the painter and then from their ink",
         [](ImageDeviceContext& dc) {
             dc.select_font(text_font());
             dc.set_bk_mode(BkMode::Transparent);
             // The same text is drawn three times because later drawings may take another way than
             // the first, and both have to be noted.
             for (int k = 0; k < 3; ++k)
                 dc.text_out(Point{10 + 20 * k, 30 + 15 * k}, "Hg");
             dc.set_bk_mode(BkMode::Opaque);
             // An opaque background colours the box around the letters, so more than the ink must
             // be cleared. The mode is set back afterwards, as the context lives on through the
             // rounds.
             dc.set_bk_color(Rgb{200, 0, 0});
             dc.text_out(Point{90, 60}, "ly");
             dc.set_bk_mode(BkMode::Transparent);
         }},
        {"an inverted rectangle and a blit",
         [](ImageDeviceContext& dc) {
             dc.invert_rect(Rect{10, 10, 40, 40});
             // The source is a context of its own; its black pixels reach the target only through
             // the blit.
             ImageDeviceContext source(create_bitmap(20, 20, 32));
             source.fill_rect(Rect{0, 0, 20, 20}, create_solid_brush(rgb_black));
             dc.bit_blt(Point{100, 50}, Size{20, 20}, &source, Point{0, 0}, RasterOp::SrcCopy);
         }},
    };
}

}   // namespace

// Whatever was drawn since the last fill of the whole bitmap, the next one
// leaves nothing of it, in colour bitmaps and masks, with and without a
// viewport origin, and again over a second drawing on the cleared paper.
TEST(ImagePaper, AFillOfTheWholeBitmapLeavesOnlyPaper)
{
    for (int bpp : {32, 1})
        for (Point origin : {Point{0, 0}, Point{-17, 9}})
            for (const Drawing& d : drawings()) {
                SCOPED_TRACE(testing::Message()
                             << d.name << ", " << bpp << " bits, origin " << origin.x << "," << origin.y);
                const BitmapRef bitmap = create_bitmap(160, 100, bpp);
                ImageDeviceContext dc(bitmap);
                dc.set_viewport_org(origin);
                // Clearing once is not enough to show: the second and third rounds draw on paper
                // that was itself only cleared, where a wrong note left from an earlier round
                // would show.
                for (int round = 0; round < 3; ++round) {
                    fill_all(dc, bitmap->image, paper);
                    EXPECT_EQ(first_stain(bitmap->image, paper), QPoint(-1, -1)) << "round " << round;
                    d.draw(dc);
                    for (const Drawing& other : drawings())
                        if (round == 2 && &other != &d)
                            other.draw(dc);
                }
                // Guards the test itself: if the drawings left no mark, the last check would pass
                // without proving anything.
                EXPECT_NE(first_stain(bitmap->image, paper), QPoint(-1, -1)) << "nothing was drawn";
                fill_all(dc, bitmap->image, paper);
                EXPECT_EQ(first_stain(bitmap->image, paper), QPoint(-1, -1));
            }
}

// A pattern's rows of white are skipped on paper known to be white only:
// over ink drawn before, every pixel of the pattern is written.
TEST(ImagePaper, APatternOverInkCoversIt)
{
    // A set bit is white and a clear one black. 0x77 is 01110111, so columns 0 and 4 of each eight
    // are black; the row 0x00 is all black, and the rows 0xFF are all white and have to cover the
    // ink.
    const std::array<std::uint8_t, 8> rows{0x77, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF};
    for (int bpp : {32, 1}) {
        SCOPED_TRACE(testing::Message() << bpp << " bits");
        const BitmapRef bitmap = create_bitmap(160, 100, bpp);
        ImageDeviceContext dc(bitmap);
        // This fill makes the paper known, so the ink drawn next is what must stop the white rows
        // from being skipped.
        fill_all(dc, bitmap->image, paper);
        // Ink under the pattern, from shapes and from text.
        dc.fill_rect(Rect{20, 10, 60, 50}, create_solid_brush(rgb_black));
        dc.select_font(text_font());
        dc.set_bk_mode(BkMode::Transparent);
        for (int k = 0; k < 3; ++k)
            dc.text_out(Point{70, 20 + 20 * k}, "Hg");
        // Five corners: the shape cache's way, not the plain rectangle's.
        fill_path(dc, {{0, 0}, {160, 0}, {160, 100}, {0, 100}, {0, 1}}, create_pattern_brush(rows));
        // The fifth corner, 0, 1, lies on the left edge, so the path still covers the whole bitmap
        // and each of its pixels can be checked.
        const QImage pixels = bitmap->image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 160; ++x) {
                // The pattern repeats every eight pixels from the bitmap's top left corner; 0x80
                // is the leftmost pixel of a row, so x = 9 tests the bit 0x40.
                const bool white = rows[static_cast<std::size_t>(y % 8)] & (0x80 >> (x % 8));
                ASSERT_EQ(pixels.pixel(x, y), white ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
            }
    }
}

// Pixels written past the context, and a fill of another colour or of part
// of the bitmap, make the next fill a whole one.
TEST(ImagePaper, WritesPastTheContextAndOtherFillsAreNotMissed)
{
    const BitmapRef bitmap = create_bitmap(64, 48, 32);
    ImageDeviceContext dc(bitmap);
    const Rgb grey{150, 150, 150};

    fill_all(dc, bitmap->image, paper);
    // Writes into the image's memory without any call to the context, which therefore cannot note
    // the pixel as drawn. The cast fits because a bitmap of 32 bits has one QRgb for each pixel.
    reinterpret_cast<QRgb*>(bitmap->image.scanLine(40))[50] = qRgb(0, 0, 0);
    fill_all(dc, bitmap->image, paper);
    EXPECT_EQ(first_stain(bitmap->image, paper), QPoint(-1, -1)) << "a pixel set through the image";

    fill_all(dc, bitmap->image, paper);
    {
        // The inner block ends the painter before the next fill touches the same image.
        QPainter painter(&bitmap->image);
        painter.fillRect(QRect(5, 5, 3, 3), Qt::black);
    }
    fill_all(dc, bitmap->image, paper);
    EXPECT_EQ(first_stain(bitmap->image, paper), QPoint(-1, -1)) << "a caller's painter";

    fill_all(dc, bitmap->image, paper);
    // Nothing has been drawn since the paper fill, yet all pixels must change, because what is
    // known holds for one colour only.
    fill_all(dc, bitmap->image, grey);
    EXPECT_EQ(first_stain(bitmap->image, grey), QPoint(-1, -1)) << "another colour";

    fill_all(dc, bitmap->image, paper);
    // Covers 47 of the 48 rows, so it must count as a drawing on the paper and not as a new whole
    // fill.
    dc.fill_rect(Rect{0, 0, 64, 47}, create_solid_brush(grey));
    fill_all(dc, bitmap->image, paper);
    EXPECT_EQ(first_stain(bitmap->image, paper), QPoint(-1, -1)) << "all but one row in another colour";

    fill_all(dc, bitmap->image, paper);
    const BitmapRef other = create_bitmap(64, 48, 32);
    // Blackened directly, so paper knowledge carried over from the first bitmap would leave this
    // one black.
    other->image.fill(Qt::black);
    dc.select_bitmap(other);
    fill_all(dc, other->image, paper);
    EXPECT_EQ(first_stain(other->image, paper), QPoint(-1, -1)) << "another bitmap of the same size";
}

// The rows cleared are the columns noted in each, runs of equal rows as one.
TEST(ImagePaper, ClearsTheColumnsNotedInEachRow)
{
    // The image is not filled at all: PaperRows goes by what it is told through papered and drawn
    // and does not look at the pixels.
    QImage image(20, 10, QImage::Format_RGB32);
    PaperRows rows;
    EXPECT_FALSE(rows.holds(image, paper));
    rows.papered(image, paper);
    EXPECT_TRUE(rows.holds(image, paper));
    EXPECT_FALSE(rows.holds(image, Rgb{0, 0, 0}));
    rows.drawn(QRect(2, 1, 3, 2));
    rows.drawn(QRect(4, 2, 4, 1));
    rows.drawn(QRect(-5, 8, 6, 30));   // clipped to the image
    std::vector<QRect> cleared;
    rows.for_each_drawn([&](const QRect& r) { cleared.push_back(r); });
    // Row 1 has columns 2 to 4. Row 2 has 2 to 4 and 4 to 7, joined to 2 to 7, a width of 6. The
    // third rectangle keeps only column 0 of its columns -5 to 0 and rows 8 and 9 of its 30, and
    // these two equal rows come out as one rectangle.
    EXPECT_EQ(cleared, (std::vector<QRect>{QRect(2, 1, 3, 1), QRect(2, 2, 6, 1), QRect(0, 8, 1, 2)}));
    rows.forget();
    EXPECT_FALSE(rows.holds(image, paper));
}
