/*
 * Draws small shapes, text and blits through the device contexts and checks the resulting pixels,
 * mostly as the bounding box of dark pixels on a white bitmap. Most tests follow one path: a
 * Canvas pairs a bitmap with an image context and whitens it, the test selects brushes, pens or
 * fonts and draws, and ink or ink_box reads the context's image back. The recording, painter,
 * widget and printer contexts are built over a target or a QPainter and compared through their
 * logs, the painted surface or the output file. Rectangles exclude their right and bottom edges
 * throughout, so expected values must be worked out that way.
 */
#include "platform/device_context_painter.h"
#include "platform/device_context_recording.h"
#include "platform/fonts.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lorv;

namespace {

// The threshold is on brightness, not on black: qGray weighs red by 11/32, so pure red gives 87
// and counts as ink. The helper therefore suits black drawing on white, and coloured results are
// compared by exact pixel value instead. The point must lie inside the image.
bool ink(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

// The bounding box of the dark pixels, right and bottom exclusive.
Rect ink_box(const QImage& image)
{
    // The box starts inside out so that the first dark pixel sets all four sides. An image without
    // ink returns it unchanged: a blank 40 by 40 image gives {40, 40, 0, 0}, not {0, 0, 0, 0}.
    Rect box{image.width(), image.height(), 0, 0};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (ink(image, x, y)) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

// The bitmap member must stay declared before the context, because members are built in
// declaration order and the context is constructed from the bitmap.
struct Canvas {
    explicit Canvas(int w = 40, int h = 40, int bpp = 32) : bitmap(create_bitmap(w, h, bpp)), dc(bitmap)
    {
        // New bitmaps start out black, as the short-buffer check on a 32-bit bitmap shows, so
        // without this fill the whole canvas would count as ink.
        dc.fill_rect(Rect{0, 0, w, h}, stock_brush(StockObject::WhiteBrush));
    }
    const QImage& image() { return *dc.surface_image(); }
    BitmapRef bitmap;
    ImageDeviceContext dc;
};

}   // namespace

TEST(DeviceContext, MaskBitmapDrawsAndGivesPlatformBits)
{
    Canvas c(20, 3, 1);
    EXPECT_EQ(c.dc.bits_per_pixel(), 1);
    c.dc.move_to(Point{2, 1});
    // The line runs along y = 1 from x = 2 to x = 9, using the pen a new context already has.
    c.dc.line_to(Point{10, 1});   // the end point is left out
    const std::vector<std::uint8_t> bits = c.bitmap->bits();
    ASSERT_EQ(c.bitmap->row_bytes(), 4);   // 20 bits in 3 bytes, padded to an even count
    ASSERT_EQ(bits.size(), 12u);
    EXPECT_EQ(bits[0], 0xFF);   // row 0 all white: set bits
    // Row 1 starts at byte 4 because rows are 4 bytes apart. The leftmost pixel is in the highest
    // bit, so 0xC0, binary 11000000, is two white pixels followed by six inked ones.
    EXPECT_EQ(bits[4], 0xC0);   // row 1: x 0..1 white, 2..7 ink
    EXPECT_EQ(bits[5], 0x3F);   // x 8..9 ink, 10.. white
    EXPECT_EQ(bits[8], 0xFF);
}

TEST(DeviceContext, BitmapBitsRoundTripAndRowPadding)
{
    // 101 pixels of 3 bytes make 303, rounded up to the even 304.
    EXPECT_EQ(create_bitmap(101, 1, 24)->row_bytes(), 304);
    EXPECT_EQ(create_bitmap(100, 1, 24)->row_bytes(), 300);
    // This case tells padding to 2 bytes from padding to 4: 3 pixels of 2 bytes make 6, which
    // stays 6, where a multiple of 4 would be 8.
    EXPECT_EQ(create_bitmap(3, 1, 16)->row_bytes(), 6);
    EXPECT_EQ(create_bitmap(3, 1, 32)->row_bytes(), 12);

    auto b24 = create_bitmap(2, 2, 24);
    const std::uint8_t pixels[] = {0x10, 0x20, 0x30, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6};   // rows of 6 bytes
    b24->set_bits(pixels, sizeof pixels);
    EXPECT_EQ(b24->image.pixel(0, 0), qRgb(0x30, 0x20, 0x10));   // blue, green, red in memory
    EXPECT_EQ(b24->image.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(b24->bits(), std::vector<std::uint8_t>(pixels, pixels + sizeof pixels));

    auto b16 = create_bitmap(1, 1, 16);
    const std::uint8_t white[] = {0xFF, 0xFF};
    b16->set_bits(white, 2);
    // Full 16-bit channels must widen to 255, not to a value just short of it such as 248, or
    // white would turn grey.
    EXPECT_EQ(b16->image.pixel(0, 0), qRgb(255, 255, 255));
    // A short buffer fills what it holds and no more.
    auto b32 = create_bitmap(2, 2, 32);
    // Eight bytes are exactly one row of two 4-byte pixels, so row 1 gets no data and keeps its
    // initial black. The fourth byte of each pixel is 0, yet the comparison with qRgb, whose alpha
    // is 255, still holds: that byte is not read as transparency.
    const std::uint8_t one_row[] = {0, 0, 255, 0, 0, 255, 0, 0};
    b32->set_bits(one_row, sizeof one_row);
    EXPECT_EQ(b32->image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(b32->image.pixel(0, 1), qRgb(0, 0, 0));
}

TEST(DeviceContext, PathsFillByWindingOrAlternateWithoutOutline)
{
    // Both squares run the same way, so a point in the inner one has winding number 2. That is
    // non-zero and fills under Winding, but even and so a hole under Alternate.
    for (FillMode mode : {FillMode::Winding, FillMode::Alternate}) {
        Canvas c;
        c.dc.select_brush(stock_brush(StockObject::BlackBrush));
        c.dc.set_poly_fill_mode(mode);
        c.dc.begin_path();
        // Two squares drawn the same way round, one inside the other.
        for (int inset : {0, 10}) {
            // Moving inside an open path starts a new figure. Three lines follow and the fourth
            // side is left to the fill, which closes each figure.
            c.dc.move_to(Point{5 + inset, 5 + inset});
            c.dc.line_to(Point{35 - inset, 5 + inset});
            c.dc.line_to(Point{35 - inset, 35 - inset});
            c.dc.line_to(Point{5 + inset, 35 - inset});
        }
        c.dc.end_path();
        c.dc.fill_path();
        // x = 7 lies between the outer edge at 5 and the inner edge at 15, so it is inked in both
        // modes, while (20, 20) lies inside both squares.
        EXPECT_TRUE(ink(c.image(), 7, 20));
        EXPECT_EQ(ink(c.image(), 20, 20), mode == FillMode::Winding);
        // An outline drawn with the pen would also ink row and column 35 and push the box out to
        // 36.
        EXPECT_EQ(ink_box(c.image()), (Rect{5, 5, 35, 35}));
        // Filling uses up the path, so a second fill would need a new begin_path and end_path.
        EXPECT_TRUE(c.dc.path().empty());
    }
}

TEST(DeviceContext, BezierInsidePathStartsAtCurrentPosition)
{
    Canvas c;
    c.dc.select_brush(stock_brush(StockObject::BlackBrush));
    // The position is set before the path opens, and the curve must still pick it up as its first
    // point. That gives two path elements, the start and one curve.
    c.dc.move_to(Point{5, 30});
    c.dc.begin_path();
    const Point curve[3] = {{5, 0}, {35, 0}, {35, 30}};
    c.dc.poly_bezier_to(curve, 3);
    c.dc.end_path();
    ASSERT_EQ(c.dc.path().size(), 2u);
    EXPECT_EQ(c.dc.path()[0].p[0], (Point{5, 30}));
    c.dc.fill_path();
    // Halfway along, the curve is at x = (5 + 15 + 105 + 35) / 8 = 20 and y = (30 + 0 + 0 + 30) /
    // 8 = 7.5. So (20, 20) is under the arch, and (20, 33) is below the closing edge at y = 30.
    EXPECT_TRUE(ink(c.image(), 20, 20));
    EXPECT_FALSE(ink(c.image(), 20, 33));
    EXPECT_EQ(c.dc.current_position(), (Point{35, 30}));
}

TEST(DeviceContext, PenWidths)
{
    Canvas thin;
    thin.dc.move_to(Point{5, 20});
    thin.dc.line_to(Point{30, 20});
    // The right side is 30, so the last inked pixel is x = 29 and the end point stays blank.
    EXPECT_EQ(ink_box(thin.image()), (Rect{5, 20, 30, 21}));

    Canvas wide;
    auto pen = create_pen(PenStyle::Solid, 6, rgb_black);
    wide.dc.select_pen(pen);
    wide.dc.move_to(Point{10, 20});
    wide.dc.line_to(Point{30, 20});
    const Rect box = ink_box(wide.image());
    EXPECT_NEAR(box.height(), 6, 1);
    // Round caps reach past the ends but leave the corners of a square cap empty.
    EXPECT_LT(box.left, 10);
    // With a width of 6 a cap reaches about 3 pixels past the end at x = 30, so the ink must go
    // beyond 31.
    EXPECT_GT(box.right, 31);
    EXPECT_FALSE(ink(wide.image(), box.left, box.top));
}

TEST(DeviceContext, EllipseStaysInsideItsBox)
{
    Canvas c;
    c.dc.select_brush(stock_brush(StockObject::BlackBrush));
    c.dc.ellipse(Rect{4, 6, 10, 12});
    // The ellipse has to touch all four sides without crossing them, pen outline included: its
    // last column is 9 and its last row 11.
    EXPECT_EQ(ink_box(c.image()), (Rect{4, 6, 10, 12}));
    c.dc.ellipse(Rect{20, 20, 20, 30});   // empty: nothing
    EXPECT_EQ(ink_box(c.image()), (Rect{4, 6, 10, 12}));
}

TEST(DeviceContext, HollowBrushOutlinesOnly)
{
    Canvas c;
    c.dc.select_brush(stock_brush(StockObject::HollowBrush));
    c.dc.ellipse(Rect{4, 4, 30, 30});
    EXPECT_FALSE(ink(c.image(), 17, 17));
    EXPECT_EQ(ink_box(c.image()), (Rect{4, 4, 30, 30}));
}

TEST(DeviceContext, ViewportOriginShiftsDrawingAndClipBox)
{
    Canvas c(40, 30);
    EXPECT_EQ(c.dc.clip_box(), (Rect{0, 0, 40, 30}));
    c.dc.set_viewport_org(Point{-100, -50});
    // A device position is the logical one plus the origin, so the clip box comes back with the
    // origin subtracted: 0 + 100 = 100 and 40 + 100 = 140 across, 50 and 80 down. The fill at
    // logical 110, 60 lands on device 10, 10 in the same way.
    EXPECT_EQ(c.dc.clip_box(), (Rect{100, 50, 140, 80}));
    c.dc.select_brush(stock_brush(StockObject::BlackBrush));
    c.dc.fill_rect(Rect{110, 60, 112, 62}, stock_brush(StockObject::BlackBrush));
    EXPECT_EQ(ink_box(c.image()), (Rect{10, 10, 12, 12}));
    // This clip is given in device pixels, so the viewport origin does not move it. It shows up
    // only when the box is read back in logical units.
    c.dc.set_device_clip(Rect{0, 0, 20, 20});
    EXPECT_EQ(c.dc.clip_box(), (Rect{100, 50, 120, 70}));
}

TEST(DeviceContext, PatternBrushIsAlignedToDevicePixels)
{
    // A 0 bit is ink here: 0x77 is 01110111, which darkens x = 0 and x = 4, and only rows 0 and 4
    // hold it. That gives one dot in each 4 by 4 block.
    const std::array<std::uint8_t, 8> rows{0x77, 0xFF, 0xFF, 0xFF, 0x77, 0xFF, 0xFF, 0xFF};
    // An origin of -3 is no multiple of 4, so a pattern anchored to logical coordinates would
    // shift its dots and fail the same check.
    for (int origin : {0, -3}) {
        Canvas c(16, 16);
        c.dc.set_viewport_org(Point{origin, origin});
        const Rect all = c.dc.clip_box();
        c.dc.fill_rect(all, create_pattern_brush(rows));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                EXPECT_EQ(ink(c.image(), x, y), x % 4 == 0 && y % 4 == 0) << x << "," << y << " origin " << origin;
    }
}

TEST(DeviceContext, TextIsDrawnFromTheTopLeftOfItsCell)
{
    Canvas c(200, 60);
    FontRequest request;
    request.face = "\xba\xda\xcc\xe5";   // 黑体
    request.height = 30;
    c.dc.select_font(create_font(request));
    c.dc.set_bk_mode(BkMode::Transparent);
    const Size extent = c.dc.text_extent("Hg");
    EXPECT_LE(extent.cy, 30);
    // The font is fitted to a cell of at most 30, so it may come out slightly smaller but not
    // taller.
    EXPECT_GE(extent.cy, 27);
    c.dc.text_out(Point{20, 15}, "Hg");
    const Rect box = ink_box(c.image());
    EXPECT_GE(box.top, 15);
    EXPECT_LE(box.bottom, 15 + extent.cy);
    EXPECT_GE(box.left, 20);
    EXPECT_LE(box.right, 20 + extent.cx + 1);

    // Opaque mode paints the cell with the background colour.
    Canvas o(200, 60);
    o.dc.select_font(create_font(request));
    o.dc.set_bk_color(rgb_black);
    // No background mode is set on this context, so it also shows that a new context starts
    // opaque. With a black background the ink box is the whole text cell, whatever the glyphs look
    // like.
    o.dc.text_out(Point{20, 15}, "Hg");
    EXPECT_EQ(ink_box(o.image()), (Rect{20, 15, 20 + extent.cx, 15 + extent.cy}));
}

TEST(Fonts, CellHeightIsTheRequestedHeight)
{
    for (int h : {8, 12, 17, 24, 40, 96}) {
        FontRequest request;
        request.face = "Arial";
        request.height = h;
        const QFont font = make_qfont(request);
        const int cell = font_cell_height(font);
        EXPECT_LE(cell, h) << h;
        EXPECT_GE(cell, h - 2) << h;
    }
    FontRequest em;
    // A negative height bypasses the cell fitting: its absolute value becomes the font's pixel
    // size, so -20 gives 20 pixels.
    em.height = -20;
    EXPECT_EQ(make_qfont(em).pixelSize(), 20);
}

TEST(Fonts, WidthWeightItalicUnderline)
{
    FontRequest request;
    request.height = 20;
    // The width is still unset here, so this is the font's own advance for ten digits, the
    // yardstick for the narrowed one.
    const int natural = QFontMetrics(make_qfont(request)).horizontalAdvance("0000000000");
    request.width = 4;
    const int narrow = QFontMetrics(make_qfont(request)).horizontalAdvance("0000000000");
    EXPECT_LT(narrow, natural * 3 / 4);
    // The request is changed step by step, so the font built below carries the width of 4 along
    // with the weight and both styles.
    request.weight = 700;
    request.italic = true;
    request.underline = true;
    const QFont font = make_qfont(request);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_TRUE(font.italic());
    EXPECT_TRUE(font.underline());
}

TEST(Fonts, ChineseFacesMapToAnInstalledFamily)
{
    const QString family = resolve_font_family("\xcb\xce\xcc\xe5");   // 宋体
    EXPECT_TRUE(QFontDatabase::hasFamily(family)) << family.toStdString();
    // A face without a mapping must come back unchanged rather than be swapped for a default
    // family.
    EXPECT_EQ(resolve_font_family("Lucida"), QString("Lucida"));   // left to fontconfig
    EXPECT_FALSE(installed_font_families().empty());
}

TEST(DeviceContext, ObjectsCannotBeDeletedWhileSelected)
{
    Canvas c;
    auto pen = create_pen(PenStyle::Solid, 2, rgb_black);
    // Selecting hands back the pen that was in use. Putting that one back is what releases the new
    // pen, and only then does delete_object succeed.
    PenRef old = c.dc.select_pen(pen);
    EXPECT_FALSE(delete_object(pen));
    EXPECT_FALSE(pen->deleted());
    c.dc.select_pen(old);
    EXPECT_TRUE(delete_object(pen));
    // The reference still keeps the object in memory after deletion, so its deleted flag can be
    // read and a later select can refuse it with null.
    EXPECT_TRUE(pen->deleted());
    EXPECT_EQ(c.dc.select_pen(pen), nullptr);   // a deleted object cannot be selected
    // Stock objects are shared and refuse deletion even when no context here has them selected.
    EXPECT_FALSE(delete_object(stock_brush(StockObject::BlackBrush)));
}

TEST(DeviceContext, BitBltRasterOperations)
{
    // The destination has a different value in each channel, so swapped channels would show.
    // Taking red, 0x33 and 0x0F give 0x03 with AND, 0x3F with OR and 0x3C with XOR. DstInvert
    // ignores the source: 0xFF - 0x33 = 0xCC.
    struct Case {
        RasterOp op;
        QRgb expected;
    };
    // Source 0x0F0F0F onto destination 0x3355AA.
    // clang-format off
    const Case cases[] = {
        {RasterOp::SrcCopy, qRgb(0x0F, 0x0F, 0x0F)},   {RasterOp::SrcAnd, qRgb(0x03, 0x05, 0x0A)},
        {RasterOp::SrcPaint, qRgb(0x3F, 0x5F, 0xAF)},  {RasterOp::SrcInvert, qRgb(0x3C, 0x5A, 0xA5)},
        {RasterOp::NotSrcCopy, qRgb(0xF0, 0xF0, 0xF0)}, {RasterOp::DstInvert, qRgb(0xCC, 0xAA, 0x55)},
        // clang-format on
    };
    // Sixteen bits cannot hold three full 8-bit channels, so these exact results suit 24 and 32
    // bits.
    for (int bpp : {32, 24}) {
        for (const Case& k : cases) {
            auto src_bitmap = create_bitmap(4, 4, bpp);
            ImageDeviceContext src(src_bitmap);
            src.fill_rect(Rect{0, 0, 4, 4}, create_solid_brush(Rgb{0x0F, 0x0F, 0x0F}));
            auto dst_bitmap = create_bitmap(8, 8, bpp);
            ImageDeviceContext dst(dst_bitmap);
            dst.fill_rect(Rect{0, 0, 8, 8}, create_solid_brush(Rgb{0x33, 0x55, 0xAA}));
            EXPECT_TRUE(dst.bit_blt(Point{2, 2}, Size{2, 2}, &src, Point{1, 1}, k.op));
            EXPECT_EQ(dst_bitmap->image.pixel(2, 2), k.expected) << raster_op_name(k.op) << " bpp " << bpp;
            // A 2 by 2 copy at (2, 2) ends with pixel (3, 3), so (4, 4) is the first one on the
            // diagonal that must keep the old colour.
            EXPECT_EQ(dst_bitmap->image.pixel(3, 3), k.expected) << raster_op_name(k.op);
            EXPECT_EQ(dst_bitmap->image.pixel(4, 4), qRgb(0x33, 0x55, 0xAA)) << raster_op_name(k.op);
        }
    }
}

TEST(DeviceContext, BitBltBetweenMasksAndColours)
{
    // Colour to mask: the source's background colour becomes white, the rest black.
    auto colour = create_bitmap(4, 1, 32);
    ImageDeviceContext csrc(colour);
    csrc.fill_rect(Rect{0, 0, 4, 1}, create_solid_brush(Rgb{10, 200, 10}));
    csrc.fill_rect(Rect{2, 0, 4, 1}, create_solid_brush(Rgb{1, 2, 3}));
    // Going to a mask, the background colour is taken from the source context, so it must be set
    // here and not on the mask's context.
    csrc.set_bk_color(Rgb{10, 200, 10});
    auto mask = create_bitmap(4, 1, 1);
    ImageDeviceContext mdc(mask);
    ASSERT_TRUE(mdc.bit_blt(Point{0, 0}, Size{4, 1}, &csrc, Point{0, 0}, RasterOp::SrcCopy));
    // Pixels 0 and 1 match the background and become 1 bits, 2 and 3 become 0, giving 1100. Only
    // the high four bits belong to the 4-pixel row, so the rest are masked off.
    EXPECT_EQ(mask->bits()[0] & 0xF0, 0xC0);

    // Mask to colour: 0 bits take the text colour, 1 bits the background colour.
    auto target = create_bitmap(4, 1, 32);
    ImageDeviceContext tdc(target);
    // Going from a mask to colour, the two colours come from the destination context.
    tdc.set_text_color(Rgb{255, 0, 0});
    tdc.set_bk_color(Rgb{0, 0, 255});
    ASSERT_TRUE(tdc.bit_blt(Point{0, 0}, Size{4, 1}, &mdc, Point{0, 0}, RasterOp::SrcCopy));
    EXPECT_EQ(target->image.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(target->image.pixel(3, 0), qRgb(255, 0, 0));

    // A transparent copy through a mask: AND the mask, then OR the picture.
    auto scene = create_bitmap(4, 1, 32);
    ImageDeviceContext sdc(scene);
    sdc.fill_rect(Rect{0, 0, 4, 1}, create_solid_brush(Rgb{50, 60, 70}));
    // With black text and a white background the mask expands to 0x000000 and 0xFFFFFF. AND then
    // clears the pixels under 0 bits and leaves those under 1 bits, so pixel 3 turns black and
    // pixel 0 stays blue.
    tdc.set_text_color(rgb_black);
    tdc.set_bk_color(rgb_white);
    mdc.set_bk_color(rgb_white);
    ASSERT_TRUE(tdc.bit_blt(Point{0, 0}, Size{4, 1}, &mdc, Point{0, 0}, RasterOp::SrcAnd));
    EXPECT_EQ(target->image.pixel(3, 0), qRgb(0, 0, 0));
    EXPECT_EQ(target->image.pixel(0, 0), qRgb(0, 0, 255));
}

TEST(DeviceContext, BitBltClipsAtBothEdges)
{
    Canvas src(4, 4);
    src.dc.fill_rect(Rect{0, 0, 4, 4}, stock_brush(StockObject::BlackBrush));
    Canvas dst(6, 6);
    EXPECT_TRUE(dst.dc.bit_blt(Point{4, -2}, Size{10, 10}, &src.dc, Point{-1, 0}, RasterOp::SrcCopy));
    // Source column -1 does not exist; dest columns 5.. get source columns 0..; rows -2.. clip.
    EXPECT_EQ(ink_box(dst.image()), (Rect{5, 0, 6, 2}));
}

TEST(DeviceContext, ScrollMovesPixelsAndReportsTheUncoveredStrip)
{
    Canvas c(20, 10);
    c.dc.fill_rect(Rect{2, 2, 4, 4}, stock_brush(StockObject::BlackBrush));
    Rect update;
    // Null rectangles mean the whole surface. The square at x = 2..3 is copied to 7..8, and the 5
    // columns on the left have nothing to move into them, so they are reported for repainting.
    ASSERT_TRUE(c.dc.scroll_dc(5, 0, nullptr, nullptr, &update));
    EXPECT_EQ(ink_box(c.image()), (Rect{2, 2, 9, 4}));   // the old pixels stay where nothing covered them
    EXPECT_EQ(update, (Rect{0, 0, 5, 10}));
    ASSERT_TRUE(c.dc.scroll_dc(0, -3, nullptr, nullptr, &update));
    // The rectangle is replaced on each call, not joined to the earlier one: moving up by 3
    // uncovers rows 7 to 9 and the strip on the left is gone from it.
    EXPECT_EQ(update, (Rect{0, 7, 20, 10}));
}

TEST(DeviceContext, CompatibleContextsStartWithAMaskBitmap)
{
    Canvas c;
    auto memory = c.dc.create_compatible_dc();
    EXPECT_EQ(memory->bits_per_pixel(), 1);
    // The bitmap takes its depth from the context that is asked, here the 32-bit canvas, not from
    // the new memory context that still holds its mask.
    auto bitmap = c.dc.create_compatible_bitmap(5, 5);
    EXPECT_EQ(bitmap->bits_per_pixel(), 32);
    // Success returns the bitmap that was selected before, even the initial mask, which leaves
    // null free to mean refusal, as in the second context below.
    EXPECT_NE(memory->select_bitmap(bitmap), nullptr);
    EXPECT_EQ(memory->bits_per_pixel(), 32);
    // A bitmap is selected into one memory context at a time.
    auto other = c.dc.create_compatible_dc();
    EXPECT_EQ(other->select_bitmap(bitmap), nullptr);
}

TEST(RecordingDeviceContext, LogsCallsAndDrawsIntoItsTarget)
{
    Canvas c;
    RecordingDeviceContext rec(&c.dc);
    rec.move_to(Point{5, 5});
    rec.line_to(Point{20, 5});
    rec.begin_path();
    rec.line_to(Point{20, 20});
    rec.end_path();
    rec.fill_path();
    rec.text_out(Point{1, 2}, "ab");
    // Lines are logged both outside and inside a path, hence two, and each call is also passed on
    // to the canvas, where the first line leaves its ink at (10, 5).
    EXPECT_EQ(rec.calls_named("LineTo").size(), 2u);
    EXPECT_EQ(rec.calls().front().str(), "MoveTo 5 5");
    EXPECT_EQ(rec.calls_named("TextOut")[0].str(), "TextOut 1 2 \"ab\"");
    EXPECT_TRUE(ink(c.image(), 10, 5));
    EXPECT_EQ(rec.clip_box(), c.dc.clip_box());

    // Without a target there is nothing to ask, so the clip box is whatever was set, and text is
    // measured by a fixed rule: at height 10 each of the three characters counts 5, giving 15.
    RecordingDeviceContext alone;
    alone.set_clip_box(Rect{1, 2, 3, 4});
    EXPECT_EQ(alone.clip_box(), (Rect{1, 2, 3, 4}));
    FontRequest request;
    request.height = 10;
    alone.select_font(create_font(request));
    EXPECT_EQ(alone.text_extent("abc"), (Size{15, 10}));
}

TEST(PaintDeviceContext, DrawsThroughTheCallersPainterAndRestoresIt)
{
    QImage surface(40, 40, QImage::Format_RGB32);
    surface.fill(Qt::white);
    QPainter painter(&surface);
    painter.translate(5, 5);
    int scrolled_dx = 0;
    Rect scrolled;
    {
        // The context lives in its own block because the painter's transform is checked after its
        // destruction. The callback's captured variables are declared outside, so they outlive it.
        PaintDeviceContext dc(&painter, Rect{0, 0, 40, 40}, 16, [&](int dx, int, const Rect& r) {
            scrolled_dx = dx;
            scrolled = r;
        });
        // The depth is the one passed in, not that of the 32-bit surface.
        EXPECT_EQ(dc.bits_per_pixel(), 16);
        dc.set_viewport_org(Point{10, 0});
        EXPECT_EQ(dc.clip_box(), (Rect{-10, 0, 30, 40}));
        dc.fill_rect(Rect{0, 0, 2, 2}, stock_brush(StockObject::BlackBrush));
        Rect update;
        // Scrolling is handed to the callback, which here only records it, so the square filled
        // above stays where it is. The callback gets the area in the units of the constructor's
        // rectangle, without the viewport shift.
        EXPECT_TRUE(dc.scroll_dc(4, 0, nullptr, nullptr, &update));
        EXPECT_EQ(scrolled_dx, 4);
        EXPECT_EQ(scrolled, (Rect{0, 0, 40, 40}));
        // A bitmap can be copied onto it; a mask through the text and background colours.
        Canvas src(4, 4, 1);
        src.dc.fill_rect(Rect{0, 0, 4, 4}, stock_brush(StockObject::BlackBrush));
        // The black fill made the mask's bits 0, so they take the text colour, which must be dark
        // by default for the check at (25, 15): 10 from the call, 10 from the viewport across, and
        // 5 from the painter.
        EXPECT_TRUE(dc.bit_blt(Point{10, 10}, Size{4, 4}, &src.dc, Point{0, 0}, RasterOp::SrcCopy));
    }
    EXPECT_EQ(painter.worldTransform(), QTransform::fromTranslate(5, 5));
    painter.end();
    EXPECT_TRUE(ink(surface, 15, 5));    // viewport 10 + painter 5
    EXPECT_TRUE(ink(surface, 25, 15));   // the blit
    EXPECT_FALSE(ink(surface, 5, 5));
}

TEST(WidgetDeviceContext, TakesItsBitsPerPixelFromTheScreen)
{
    QImage surface(8, 8, QImage::Format_RGB32);
    QPainter painter(&surface);
    WidgetDeviceContext dc(&painter, Rect{0, 0, 8, 8});
    EXPECT_EQ(dc.bits_per_pixel(), 32);
    QImage shallow(8, 8, QImage::Format_RGB16);
    QPainter p16(&shallow);
    // The depth follows the device the painter is drawing on, so two surfaces of different formats
    // give different answers.
    EXPECT_EQ(WidgetDeviceContext(&p16, Rect{0, 0, 8, 8}).bits_per_pixel(), 16);
}

TEST(PrinterDeviceContext, PrintsToPdf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("page.pdf");
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    QPainter painter;
    ASSERT_TRUE(painter.begin(&printer));
    {
        PrinterDeviceContext dc(&painter, &printer);
        EXPECT_EQ(dc.bits_per_pixel(), 24);
        EXPECT_EQ(dc.clip_box(), (Rect{0, 0, printer.width(), printer.height()}));
        dc.move_to(Point{10, 10});
        dc.line_to(Point{100, 100});
        FontRequest request;
        request.height = 20;
        dc.select_font(create_font(request));
        dc.text_out(Point{10, 120}, "Lorv");
        Canvas src(4, 4);
        EXPECT_TRUE(dc.bit_blt(Point{0, 0}, Size{4, 4}, &src.dc, Point{0, 0}, RasterOp::SrcAnd));
    }
    // The painter must end after the context is gone and before the size is read, since the PDF is
    // completed when painting ends.
    painter.end();
    EXPECT_GT(QFileInfo(file).size(), 200);
}

// Layout trusts its shared text measures and skips off-clip work only on the
// contexts that say they are painted.
TEST(DeviceContext, OnlyOurScreenAndImageBackendsArePainted)
{
    ImageDeviceContext image;
    EXPECT_TRUE(image.painted());
    EXPECT_TRUE(image.create_compatible_dc()->painted());
    QImage surface(8, 8, QImage::Format_RGB32);
    QPainter painter(&surface);
    EXPECT_TRUE(PaintDeviceContext(&painter, Rect{0, 0, 8, 8}).painted());
    EXPECT_TRUE(WidgetDeviceContext(&painter, Rect{0, 0, 8, 8}).painted());
    painter.end();
    EXPECT_FALSE(RecordingDeviceContext().painted());
    // Wrapping a painted context does not make the recorder painted, so by the rule above layout
    // takes no shortcuts while its calls are being logged.
    EXPECT_FALSE(RecordingDeviceContext(&image).painted());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("page.pdf"));
    QPainter page;
    ASSERT_TRUE(page.begin(&printer));
    EXPECT_FALSE(PrinterDeviceContext(&page, &printer).painted());
    page.end();
}

TEST(DeviceContext, EveryBitmapFormatDrawsTheSamePixels)
{
    // Taking the base class lets one scene run unchanged at each depth. It uses just black on
    // white, so the brightness test in ink can be compared across formats that store colour
    // differently.
    auto scene = [](DeviceContext& dc) {
        dc.set_viewport_org(Point{3, -2});
        dc.select_brush(stock_brush(StockObject::BlackBrush));
        dc.set_poly_fill_mode(FillMode::Winding);
        dc.move_to(Point{4, 30});
        dc.begin_path();
        const Point curve[3] = {{4, 8}, {30, 8}, {30, 30}};
        dc.poly_bezier_to(curve, 3);
        dc.line_to(Point{20, 34});
        dc.end_path();
        dc.fill_path();
        dc.select_pen(create_pen(PenStyle::Solid, 4, rgb_black));
        dc.move_to(Point{2, 40});
        dc.line_to(Point{50, 46});
        // Width 0 stands for the thinnest line, so both a wide pen and a thin one are covered.
        dc.select_pen(create_pen(PenStyle::Solid, 0, rgb_black));
        const Point wave[3] = {{5, 50}, {25, 60}, {45, 50}};
        dc.move_to(Point{5, 55});
        dc.poly_bezier_to(wave, 3);
        dc.line_to(Point{5, 58});
        dc.ellipse(Rect{35, 5, 50, 16});
        dc.select_brush(stock_brush(StockObject::HollowBrush));
        dc.rectangle(Rect{36, 20, 52, 30});
    };
    Canvas reference(60, 64, 32);
    scene(reference.dc);
    int inked = 0;
    for (int bpp : {1, 16, 24}) {
        Canvas c(60, 64, bpp);
        scene(c.dc);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 60; ++x) {
                EXPECT_EQ(ink(c.image(), x, y), ink(reference.image(), x, y))
                    << x << "," << y << " at " << bpp << " bits";
                inked += ink(reference.image(), x, y) ? 1 : 0;
            }
    }
    // The count comes from the reference and is added once for each of the three depths, so this
    // asks for more than 400 dark pixels in the scene. Without it, blank images would agree with
    // each other and pass.
    EXPECT_GT(inked, 3 * 400);
}

TEST(DeviceContext, LinesFarOutsideTheBitmapCostNothing)
{
    Canvas c(40, 40);
    // 1 << 26 is 67,108,864, so each line spans 134,217,728 columns and must be cut to the bitmap
    // before it is stepped through. Products of two such spans reach 2^54 and do not fit in 32
    // bits.
    constexpr int far = 1 << 26;
    c.dc.move_to(Point{-far, 10});
    c.dc.line_to(Point{far, 10});
    c.dc.move_to(Point{-far, -far + 20});
    // The line follows y = x + 20, so inside the bitmap it runs from (0, 20) to (19, 39). Together
    // with row 10, that gives the box {0, 10, 40, 40}.
    c.dc.line_to(Point{far, far + 20});   // crosses the bitmap on the diagonal
    c.dc.move_to(Point{-far, far});
    c.dc.line_to(Point{far, far - 7});   // never comes near
    EXPECT_EQ(ink_box(c.image()), (Rect{0, 10, 40, 40}));
    EXPECT_TRUE(ink(c.image(), 25, 10));
    EXPECT_TRUE(ink(c.image(), 5, 25));
    EXPECT_FALSE(ink(c.image(), 25, 5));
}
