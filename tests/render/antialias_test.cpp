/*
 * Draws small scenes through the antialiasing renderer and checks the pixels, depths, strides and
 * buffer state that come back. A typical test makes a Target of some depth, gives a TestRenderer
 * its factor, output rectangle and scene before calling Render, then reads the picture through
 * pixel(). At factors 2, 4 and 8 the scene draws into a one-bit mask in coordinates multiplied by
 * the factor, and a pixel's value follows from how many of its factor x factor sub-pixels stay
 * white. Other factors draw straight at output size. The last two tests also depend on state that
 * outlives a render: the global graphics record and the buffers a thread keeps.
 */
#include "render/antialias.h"

#include "platform/device_context_painter.h"
#include "render/graphics.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

using namespace lorv;

namespace {

// A renderer whose scene and overlay are functions; counts the calls.
class TestRenderer : public AntiAliasRenderer {
public:
    // Either function may stay empty: DrawScene and DrawOverlay test before calling, so a test
    // without a scene renders blank paper.
    std::function<void(DeviceContext&)> scene, overlay;
    int scene_calls = 0;
    // Kept for comparing addresses after the render. The context may be gone by then, so read its
    // properties inside DrawScene, as the fields below do.
    DeviceContext* scene_dc = nullptr;
    int scene_bpp = 0;
    Rect scene_clip;
    BkMode scene_bk_mode = BkMode::Opaque;
    // The factor as the scene sees it while drawing, which for unsupported factors differs from
    // what GetFactor returns after the render.
    int scene_factor = 0;

    void DrawScene(DeviceContext& dc) override
    {
        // The state is recorded before the scene function runs, so whatever the scene changes in
        // the context cannot disturb what the tests compare.
        ++scene_calls;
        scene_dc = &dc;
        scene_bpp = dc.bits_per_pixel();
        scene_clip = dc.clip_box();
        scene_bk_mode = dc.bk_mode();
        scene_factor = GetFactor();
        if (scene)
            scene(dc);
    }
    // Rendering must take its ground from the mask or the target's background colour, so a call
    // here fails the running test.
    void DrawBackground(DeviceContext&) override { ADD_FAILURE() << "the renderer never draws the background"; }
    void DrawOverlay(DeviceContext& dc) override
    {
        if (overlay)
            overlay(dc);
    }
};

// Right and bottom are exclusive: Rect{0, 0, 1, 1} inks one pixel. The sub-pixel counts in the
// tests rely on this.
void fill_black(DeviceContext& dc, const Rect& r) { dc.fill_rect(r, stock_brush(StockObject::BlackBrush)); }

// Pixel (x, y) of a picture read through its bits in the platform layout:
// 16 bits as one value, 24 and 32 bits as blue | green << 8 | red << 16.
std::uint32_t pixel(const Bitmap& b, int x, int y)
{
    // The local vector keeps the bytes alive while row points into them. Rows are found by
    // row_bytes(), not width times depth, because they may end in padding.
    const std::vector<std::uint8_t> bits = b.bits();
    const std::uint8_t* row = bits.data() + static_cast<std::size_t>(y) * b.row_bytes();
    switch (b.bits_per_pixel()) {
    case 16:
        return static_cast<std::uint32_t>(row[2 * x] | (row[2 * x + 1] << 8));
    case 24:
        return static_cast<std::uint32_t>(row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16));
    default:
        // The fourth byte of a 32-bit pixel is left out, so comparisons say nothing about it.
        return static_cast<std::uint32_t>(row[4 * x] | (row[4 * x + 1] << 8) | (row[4 * x + 2] << 16));
    }
}

std::uint32_t grey(int level) { return static_cast<std::uint32_t>(level | (level << 8) | (level << 16)); }

// The pixel value the renderer must give for c white sub-pixels, with ink
// shifts 0; pinned to worked values by AntiAlias.PixelValuesAtWorkedCounts.
std::uint32_t expected_value(int factor, int bpp, int c)
{
    // Here v is ink, from 31 for black down to 0 for white, repeated at bits 11, 6 and 0. Bit 5 is
    // never set in the sum, so the complement always has it and black comes out as 0x0020, not 0.
    // Example: factor 8 with c = 33 gives v = 31 - 16 = 15, the sum 0x7BCF and the pixel 0x8430.
    if (bpp == 16) {
        int v;
        if (factor == 8)
            v = c <= 1 ? 31 : 31 - (c - 1) / 2;
        else if (factor == 4)
            v = c <= 1 ? 31 : 31 - (2 * c - 1);
        else
            v = c == 0 ? 31 : 31 - (8 * c - 1);
        return static_cast<std::uint32_t>(~(v * 2048 + v * 64 + v) & 0xFFFF);
    }
    // Zero needs its own case, since the formulas would go negative there. From c = 1 to a full
    // pixel they run 3 to 255 at factor 8, 14 to 254 at factor 4 and 62 to 254 at factor 2, so
    // full white differs between factors.
    int level = 0;
    if (c > 0)
        level = factor == 8 ? (4 * c - 1) & 0xFF : factor == 4 ? 16 * c - 2 : 64 * c - 2;
    return grey(level);
}

// The context being rendered for. Its depth decides the depth of the resulting picture, or whether
// there is a picture at all.
struct Target {
    explicit Target(int bpp, int w = 64, int h = 32) : dc(create_bitmap(w, h, bpp)) {}
    ImageDeviceContext dc;
};

}   // namespace

// The ink edge falls exactly on an output pixel boundary, so no grey may appear: columns 0 to 2
// are fully black and 3 to 5 fully white. At factor 4 the mask is 24 x 12 and the ink ends at
// sub-pixel column 12.
TEST(AntiAlias, WhiteAndBlackCellsPerFactorAndDepth)
{
    struct Case {
        int factor, bpp;
        std::uint32_t white, black;
    };
    // clang-format off
    const Case cases[] = {
        {8, 32, grey(255), 0}, {4, 32, grey(254), 0}, {2, 32, grey(254), 0},
        {8, 24, grey(255), 0}, {4, 24, grey(254), 0}, {2, 24, grey(254), 0},
        {8, 16, 0xFFFF, 0x0020}, {4, 16, 0xFFFF, 0x0020}, {2, 16, 0xFFFF, 0x0020},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor << ", " << c.bpp << " bits");
        Target target(c.bpp);
        TestRenderer r;
        r.SetFactor(c.factor);
        r.SetOutputRect(0, 0, 6, 3);
        // The left half black.
        r.scene = [&](DeviceContext& dc) { fill_black(dc, Rect{0, 0, 3 * c.factor, 3 * c.factor}); };
        BitmapRef result;
        r.Render(target.dc, result, 0);
        ASSERT_TRUE(result);
        EXPECT_EQ(r.scene_calls, 1);
        EXPECT_EQ(r.scene_bpp, 1) << "the scene draws into a mask";
        EXPECT_EQ(r.scene_factor, c.factor);
        EXPECT_EQ(r.scene_bk_mode, BkMode::Transparent);
        EXPECT_EQ(r.scene_clip, (Rect{0, 0, 6 * c.factor, 3 * c.factor}));
        EXPECT_EQ(result->width(), 6);
        EXPECT_EQ(result->height(), 3);
        EXPECT_EQ(result->bits_per_pixel(), c.bpp);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(pixel(*result, x, y), x < 3 ? c.black : c.white) << x << "," << y;
    }
}

// Random masks (with white runs long enough for the fast paths, single dark
// sub-pixels in them, and widths that leave tails) against counting each bit.
TEST(AntiAlias, GreyLevelsFollowTheWhiteSubPixelCount)
{
    // The fixed seed gives the same masks on each run, so a failing count can be reproduced.
    std::mt19937 random(13);
    for (int factor : {2, 4, 8}) {
        for (int bpp : {16, 24, 32}) {
            for (int w : {1, 37, 70}) {
                SCOPED_TRACE(testing::Message() << "factor " << factor << ", " << bpp << " bits, width " << w);
                const int h = 5;
                QImage mask;
                TestRenderer r;
                r.SetFactor(factor);
                r.SetOutputRect(0, 0, w, h);
                // The scene writes mask bytes directly rather than drawing, to reach bit patterns
                // that shapes would not give. A failed assertion in here leaves only this
                // function; mask then stays null and the width check after the render ends the
                // test.
                r.scene = [&](DeviceContext& dc) {
                    QImage* image = dc.surface_image();
                    ASSERT_TRUE(image);
                    ASSERT_EQ(image->format(), QImage::Format_Mono);
                    int kind = 0;   // per band of output rows: white, black, dense, sparse, mixed
                    for (int y = 0; y < image->height(); ++y) {
                        uchar* line = image->scanLine(y);
                        // A band is factor mask rows high, which is one output row, so a white or
                        // black band gives whole runs of equal output pixels. Kind 4 picks again
                        // for each mask row and mixes the patterns inside one output pixel.
                        if (y % factor == 0)
                            kind = static_cast<int>(random() % 5);
                        const int row_kind = kind == 4 ? static_cast<int>(random() % 4) : kind;
                        for (int b = 0; b < image->bytesPerLine(); ++b) {
                            const unsigned v = random();
                            // Combining two random bytes sets a bit three times in four with OR
                            // (dense) and one time in four with AND (sparse).
                            line[b] = static_cast<uchar>(row_kind == 0       ? 0xFF
                                                             : row_kind == 1 ? 0x00
                                                             : row_kind == 2 ? (v | (v >> 8))
                                                                             : (v & (v >> 8)));
                        }
                        // One dark sub-pixel in a white band: its pixel alone turns grey.
                        if (row_kind == 0 && random() % 3 == 0) {
                            const int bit = static_cast<int>(random() % static_cast<unsigned>(image->width()));
                            // Format_Mono stores the leftmost pixel in the highest bit: bit 10 is
                            // mask 0x20 of byte 1.
                            line[bit / 8] = static_cast<uchar>(line[bit / 8] & ~(0x80 >> (bit % 8)));
                        }
                        // Puts a white run of up to 16 bytes inside patterned rows, cut at the end
                        // of the row. It may wipe out the dark sub-pixel set above, which does no
                        // harm because the expected counts are read from the finished mask.
                        if (y % 7 == 3 && image->bytesPerLine() > 8)
                            std::fill(line + 8, line + std::min<int>(image->bytesPerLine(), 24), 0xFF);
                    }
                    // A deep copy, taken before the renderer can free or reuse the mask's memory.
                    mask = image->copy();
                };
                Target target(bpp);
                BitmapRef result;
                r.Render(target.dc, result, 0);
                ASSERT_TRUE(result);
                ASSERT_EQ(mask.width(), w * factor);
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < w; ++x) {
                        int c = 0;
                        // Counts the block belonging to output pixel (x, y). qGray goes through
                        // the image's colour table, so the count does not assume which bit value
                        // means white.
                        for (int j = 0; j < factor; ++j)
                            for (int i = 0; i < factor; ++i)
                                c += qGray(mask.pixel(x * factor + i, y * factor + j)) > 128;
                        ASSERT_EQ(pixel(*result, x, y), expected_value(factor, bpp, c))
                            << x << "," << y << " count " << c;
                    }
                }
            }
        }
    }
}

// Counts worked out by hand: no white sub-pixel is black, a full pixel is
// white (255 at 8x, 254 at 4x and 2x; 16-bit ink 0), and the steps between.
TEST(AntiAlias, PixelValuesAtWorkedCounts)
{
    struct Case {
        int factor, bpp, white_count;
        std::uint32_t value;
    };
    // clang-format off
    const Case cases[] = {
        {8, 32, 0, grey(0)},     {8, 32, 1, grey(3)},     {8, 32, 32, grey(127)}, {8, 32, 63, grey(251)},
        {8, 32, 64, grey(255)},  {4, 32, 0, grey(0)},     {4, 32, 1, grey(14)},   {4, 32, 8, grey(126)},
        {4, 32, 16, grey(254)},  {2, 32, 0, grey(0)},     {2, 32, 1, grey(62)},   {2, 32, 2, grey(126)},
        {2, 32, 4, grey(254)},   {8, 24, 64, grey(255)},  {4, 24, 16, grey(254)}, {2, 24, 4, grey(254)},
        {8, 16, 0, 0x0020},      {8, 16, 1, 0x0020},      {8, 16, 33, 0x8430},    {8, 16, 64, 0xFFFF},
        {4, 16, 8, 0x7BEF},      {4, 16, 16, 0xFFFF},     {2, 16, 0, 0x0020},     {2, 16, 2, 0x7BEF},
        {2, 16, 4, 0xFFFF},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor << ", " << c.bpp << " bits, " << c.white_count
                                        << " white");
        // Anchors expected_value to the table before the renderer is tried, so the function and
        // the renderer cannot be wrong in the same way unnoticed.
        EXPECT_EQ(expected_value(c.factor, c.bpp, c.white_count), c.value);
        Target target(c.bpp);
        TestRenderer r;
        r.SetFactor(c.factor);
        r.SetOutputRect(0, 0, 4, 1);
        // The black sub-pixels are laid out as full rows from the top and then a partial row.
        // Factor 8 with 1 white has 63 black: 7 full rows and 7 more in row 7, leaving (7, 7)
        // white.
        const int black = c.factor * c.factor - c.white_count;
        r.scene = [&](DeviceContext& dc) {
            if (black / c.factor > 0)
                fill_black(dc, Rect{0, 0, c.factor, black / c.factor});
            if (black % c.factor > 0)
                fill_black(dc, Rect{0, black / c.factor, black % c.factor, black / c.factor + 1});
        };
        BitmapRef result;
        r.Render(target.dc, result, 0);
        ASSERT_TRUE(result);
        EXPECT_EQ(pixel(*result, 0, 0), c.value);
    }
}

TEST(AntiAlias, LeftColumnSubPixelDarkensTheLeftOutputPixel)
{
    for (int factor : {2, 4, 8}) {
        SCOPED_TRACE(testing::Message() << "factor " << factor);
        Target target(32);
        TestRenderer r;
        r.SetFactor(factor);
        r.SetOutputRect(0, 0, 4, 1);
        // Top left sub-pixel of output pixel 1.
        r.scene = [&](DeviceContext& dc) { fill_black(dc, Rect{factor, 0, factor + 1, 1}); };
        BitmapRef result;
        r.Render(target.dc, result, 0);
        ASSERT_TRUE(result);
        // One dark sub-pixel lowers the count by one, at factor 8 from 64 to 63 and so from 255 to
        // 251. Both neighbours must stay full, which catches a mask read one bit off to either
        // side.
        const int full = factor * factor;
        EXPECT_EQ(pixel(*result, 0, 0), expected_value(factor, 32, full));
        EXPECT_EQ(pixel(*result, 1, 0), expected_value(factor, 32, full - 1));
        EXPECT_EQ(pixel(*result, 2, 0), expected_value(factor, 32, full));
        EXPECT_NE(pixel(*result, 1, 0), pixel(*result, 0, 0));
    }
}

TEST(AntiAlias, OutputRectangleSelectsThePartOfTheScene)
{
    for (int factor : {1, 3, 4, 8}) {
        SCOPED_TRACE(testing::Message() << "factor " << factor);
        Target target(32, 100, 100);
        TestRenderer r;
        r.SetFactor(factor);
        r.SetOutputRect(10, 20, 30, 40);
        // Scene pixel (12, 25) in target coordinates.
        const int f = factor == 3 ? 1 : factor;
        r.scene = [&](DeviceContext& dc) { fill_black(dc, Rect{12 * f, 25 * f, 13 * f, 26 * f}); };
        BitmapRef result;
        r.Render(target.dc, result, 0);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->width(), 20);
        EXPECT_EQ(result->height(), 20);
        // The scene keeps target coordinates, multiplied by the factor; the output rectangle moves
        // the clip, not the scene.
        EXPECT_EQ(r.scene_clip, (Rect{10 * f, 20 * f, 30 * f, 40 * f}));
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                // Target pixel (12, 25) less the rectangle's corner (10, 20) is picture pixel (2,
                // 5).
                const bool ink = x == 2 && y == 5;
                if (ink)
                    EXPECT_EQ(pixel(*result, x, y), 0u);
                else
                    EXPECT_GE(pixel(*result, x, y) & 0xFF, 254u) << x << "," << y;
            }
    }
}

TEST(AntiAlias, OtherFactorsDrawDirectlyAtOutputSize)
{
    for (int factor : {1, 3, 0, 16}) {
        SCOPED_TRACE(testing::Message() << "factor " << factor);
        Target target(24);
        target.dc.set_bk_color(Rgb{200, 210, 220});
        TestRenderer r;
        r.SetFactor(factor);
        r.SetOutputRect(0, 0, 5, 4);
        r.scene = [&](DeviceContext& dc) { fill_black(dc, Rect{1, 1, 2, 2}); };
        BitmapRef result;
        r.Render(target.dc, result, 0);
        ASSERT_TRUE(result);
        EXPECT_EQ(r.scene_bpp, 24);
        EXPECT_EQ(r.scene_clip, (Rect{0, 0, 5, 4}));
        // The scene is drawn at output size, so it must not scale itself up.
        EXPECT_EQ(r.scene_factor, 1);
        // The scene saw a factor of 1, yet the caller's setting must be back after the render.
        EXPECT_EQ(r.GetFactor(), factor);
        EXPECT_EQ(r.scene_bk_mode, BkMode::Transparent);
        EXPECT_EQ(pixel(*result, 1, 1), 0u);
        // The ground is the target's background colour, not a supersampled white.
        EXPECT_EQ(pixel(*result, 0, 0), static_cast<std::uint32_t>(220 | (210 << 8) | (200 << 16)));
    }
}

TEST(AntiAlias, RowsArePaddedToAnEvenByteCount)
{
    for (int w : {100, 101}) {
        for (int factor : {1, 2, 4, 8}) {
            SCOPED_TRACE(testing::Message() << "width " << w << ", factor " << factor);
            Target target(24, 128, 8);
            TestRenderer r;
            r.SetFactor(factor);
            r.SetOutputRect(0, 0, w, 3);
            // The last column black.
            r.scene = [&](DeviceContext& dc) { fill_black(dc, Rect{(w - 1) * factor, 0, w * factor, 3 * factor}); };
            BitmapRef result;
            r.Render(target.dc, result, 0);
            ASSERT_TRUE(result);
            // Three bytes a pixel make 303 bytes for width 101, padded to 304, and 300 for width
            // 100, which needs no padding.
            const int stride = w == 101 ? 304 : 300;
            EXPECT_EQ(result->row_bytes(), stride);
            const std::vector<std::uint8_t> bits = result->bits();
            ASSERT_EQ(bits.size(), static_cast<std::size_t>(stride) * 3);
            for (int y = 0; y < 3; ++y) {
                const std::uint8_t* row = bits.data() + y * stride;
                // The OR is 0 only if all three channels are. Ink in the last column, next to the
                // padding, would land elsewhere from the second row on if rows were packed at the
                // wrong stride.
                EXPECT_EQ(row[3 * (w - 1)] | row[3 * (w - 1) + 1] | row[3 * (w - 1) + 2], 0) << "row " << y;
                EXPECT_GE(row[3 * (w - 2)], 254) << "row " << y;
            }
        }
    }
}

TEST(AntiAlias, MaskRowBytesAreEvenAndReleased)
{
    struct Case {
        int factor, width, bytes;
    };
    // Mask rows hold width x factor bits, rounded up to whole bytes and then to an even number: 4
    // x 101 = 404 bits take 51 bytes, so 52, and 2 x 1 = 2 bits still take 2 bytes.
    const Case cases[] = {{2, 101, 26}, {4, 101, 52}, {8, 101, 102}, {8, 100, 100}, {2, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor << ", width " << c.width);
        Target target(32);
        TestRenderer r;
        r.SetFactor(c.factor);
        r.SetOutputRect(0, 0, c.width, 2);
        // RenderMask is called on its own because a complete Render frees the mask and would leave
        // no row size to look at.
        ASSERT_TRUE(r.RenderMask(target.dc));
        EXPECT_EQ(r.MaskRowBytes(), c.bytes);
        r.FreeBuffers();
        EXPECT_EQ(r.MaskRowBytes(), 0);
        // Freeing twice in a row must be harmless.
        r.FreeBuffers();
        // A pass without a mask produces nothing to hand over.
        r.Render8x(32);
        EXPECT_FALSE(r.BuildResultBitmap(target.dc));
    }
}

TEST(AntiAlias, ShallowTargetGetsTheSceneAndNoPicture)
{
    Target target(1);
    // White first, so that the black pixel checked at the end can only come from the scene.
    target.dc.fill_rect(Rect{0, 0, 64, 32}, stock_brush(StockObject::WhiteBrush));
    TestRenderer r;
    r.SetFactor(4);
    r.SetOutputRect(0, 0, 10, 10);
    r.scene = [&](DeviceContext& dc) { fill_black(dc, Rect{0, 0, 1, 1}); };
    BitmapRef result = create_bitmap(2, 2, 32);   // the caller's previous picture
    r.Render(target.dc, result, 0);
    // The old picture must be dropped, or the caller would take it for the new one.
    EXPECT_FALSE(result);
    EXPECT_EQ(r.scene_calls, 1);
    EXPECT_EQ(r.scene_dc, &target.dc);
    // The scene ran directly on the target, so its ink is there although no picture was made.
    EXPECT_EQ(qGray(target.dc.surface_image()->pixel(0, 0)), 0);
}

TEST(AntiAlias, EmptyOutputRectangleGivesNoPicture)
{
    Target target(32);
    TestRenderer r;
    r.SetFactor(8);
    // Left equals right, so the width is 0 although the height is 4. The scene must not run and
    // the old picture must be cleared.
    r.SetOutputRect(5, 5, 5, 9);
    BitmapRef result = create_bitmap(2, 2, 32);
    r.Render(target.dc, result, 0);
    EXPECT_FALSE(result);
    EXPECT_EQ(r.scene_calls, 0);
}

// The renderer can be used again and again and destroyed half-way through a
// render's steps without releasing anything twice.
TEST(AntiAlias, RepeatedRendersAndInterruptedSteps)
{
    Target target(16);
    TestRenderer r;
    r.SetOutputRect(0, 0, 9, 9);
    r.scene = [&](DeviceContext& dc) { fill_black(dc, Rect{0, 0, 4, 4}); };
    // Switches between the mask path (8, 4, 2) and the direct path (1, 3) on one renderer, which
    // must not carry buffers from one render into the next. The output rectangle is set once and
    // has to survive the changes of factor.
    for (int factor : {8, 4, 2, 1, 8, 3, 8}) {
        r.SetFactor(factor);
        BitmapRef result;
        r.Render(target.dc, result, 0);
        ASSERT_TRUE(result);
        EXPECT_EQ(r.MaskRowBytes(), 0);
    }
    EXPECT_EQ(r.scene_calls, 7);
    auto partial = std::make_unique<TestRenderer>();
    partial->SetFactor(8);
    partial->SetOutputRect(0, 0, 9, 9);
    ASSERT_TRUE(partial->RenderMask(target.dc));
    partial->Render8x(16);
    // Destroyed with the mask made and the grey pass run, but before BuildResultBitmap: the
    // destructor has to release what these steps left.
    partial.reset();
}

TEST(AntiAlias, OverlayDrawsOverThePictureAtOutputResolution)
{
    Target target(32, 100, 100);
    TestRenderer r;
    r.SetFactor(4);
    r.SetOutputRect(10, 10, 20, 20);
    // The overlay works in target coordinates without the factor: (11, 12) less the corner (10,
    // 10) is picture pixel (1, 2), fully black rather than a sixteenth of a pixel grey.
    r.overlay = [&](DeviceContext& dc) {
        EXPECT_EQ(dc.bits_per_pixel(), 32);
        fill_black(dc, Rect{11, 12, 12, 13});
    };
    BitmapRef result;
    r.Render(target.dc, result, 0);
    ASSERT_TRUE(result);
    EXPECT_EQ(pixel(*result, 1, 2), 0u);
    EXPECT_EQ(pixel(*result, 0, 0), grey(254));
    // The picture is free to be selected into the caller's own context.
    ImageDeviceContext caller;
    EXPECT_TRUE(caller.select_bitmap(result));
}

TEST(AntiAlias, InkShiftsTintTheInk)
{
    struct Case {
        int bpp, red, green, blue;
        std::uint32_t black;
    };
    // 24 and 32 bits: channel = 255 - (ink >> shift); 16 bits: complement of the shifted 5-bit inks.
    const Case cases[] = {
        {32, 0, 8, 8, 0x00FFFF},
        {24, 1, 0, 2, static_cast<std::uint32_t>((255 - 63) | (0 << 8) | ((255 - 127) << 16))},
        {16, 0, 5, 5, 0x07FF},
        {16, 1, 2, 3, static_cast<std::uint32_t>(~(15 * 2048 + 7 * 64 + 3) & 0xFFFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bits, shifts " << c.red << " " << c.green << " " << c.blue);
        Target target(c.bpp);
        TestRenderer r;
        r.SetFactor(8);
        // Despite its name the setting applies to the 24 and 32-bit cases too.
        r.Set16BitShifts(c.red, c.green, c.blue);
        r.SetOutputRect(0, 0, 2, 1);
        r.scene = [&](DeviceContext& dc) { fill_black(dc, Rect{0, 0, 8, 8}); };
        BitmapRef result;
        r.Render(target.dc, result, 0);
        ASSERT_TRUE(result);
        EXPECT_EQ(pixel(*result, 0, 0), c.black);
        // A pixel without ink stays white whatever the shifts are.
        EXPECT_EQ(pixel(*result, 1, 0), c.bpp == 16 ? 0xFFFFu : grey(255));
    }
}

// The same graphics-layer drawing at factors 1 and 4 covers the same output
// pixels: the layer's zoom follows the factor and is restored afterwards.
TEST(AntiAlias, GraphicsLayerSceneScalesTheZoom)
{
    ps_init();
    // Known starting values for the global record, so the checks after the renders can tell that
    // dc, zoom and window_width were put back.
    graphics.dc = nullptr;
    graphics.zoom = 2;
    graphics.window_width = 300;
    float zoom_seen = 0;
    int width_seen = 0;
    const AntiAliasScene scene = graphics_layer_scene([&](DeviceContext& dc) {
        EXPECT_EQ(graphics.dc, &dc);
        zoom_seen = graphics.zoom;
        width_seen = graphics.window_width;
        ps_setrgbcolor(0, 0, 0);
        ps_newpath();
        // The path lies at negative y and is flipped on drawing: at zoom 2 it covers x 2 to 8 and
        // y 2 to 6. At factor 4 the zoom is 8, giving mask columns 8 to 32 and rows 8 to 24, which
        // reduce to the same output pixels.
        ps_moveto(1, -1);
        ps_lineto(4, -1);
        ps_lineto(4, -3);
        ps_lineto(1, -3);
        ps_fill();
    });
    Target target(32, 20, 20);
    BitmapRef plain = render_antialiased(target.dc, Rect{0, 0, 12, 10}, 1, scene);
    EXPECT_EQ(zoom_seen, 2);
    BitmapRef direct = render_antialiased(target.dc, Rect{0, 0, 12, 10}, 3, scene);
    EXPECT_EQ(zoom_seen, 2) << "factor 3 draws at output size";
    BitmapRef smooth = render_antialiased(target.dc, Rect{0, 0, 12, 10}, 4, scene);
    EXPECT_EQ(zoom_seen, 8);
    EXPECT_EQ(width_seen, 1200);
    EXPECT_EQ(graphics.zoom, 2);
    EXPECT_EQ(graphics.window_width, 300);
    EXPECT_EQ(graphics.dc, nullptr);
    ASSERT_TRUE(plain && direct && smooth);
    // Factor 3 must match factor 1 byte for byte, padding included.
    EXPECT_EQ(direct->bits(), plain->bits());
    int inked = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool in = x >= 2 && x < 8 && y >= 2 && y < 6;
            inked += in;
            EXPECT_EQ(pixel(*plain, x, y), in ? 0u : grey(255)) << x << "," << y;
            EXPECT_EQ(pixel(*smooth, x, y), in ? 0u : grey(254)) << x << "," << y;
        }
    // 6 x 4 pixels; guards the inside test used for the expected values.
    EXPECT_EQ(inked, 24);
    // The graphics record is global, so it is reset for whatever runs next in this process.
    ps_init();
    graphics.window_width = 0;
}

// Frames of one size follow each other: the thread keeps the last mask and
// picture, so each frame must still equal the same scene rendered afresh (on
// a thread of its own, which has kept nothing), whatever the frames before it
// drew, whether the caller still held or wrote into the picture before it let
// go, and whether the scene drew through the painter (a dotted pen), whose
// extent is not noted.
TEST(AntiAlias, EachFrameEqualsAFreshRender)
{
    // Static, so the lambdas below can use the sizes without capturing them.
    static constexpr int w = 200, h = 40;
    std::mt19937 random(42);
    auto frame_scene = [&](int frame) {
        std::vector<Rect> boxes;
        // Blank frames must not show ink left from the frame before. Frame 7 has no boxes but
        // still gets the dotted line, since 7 % 5 is 2.
        const int n = frame % 4 == 3 ? 0 : 1 + static_cast<int>(random() % 6);   // every fourth frame blank
        for (int i = 0; i < n; ++i) {
            // Boxes are placed in mask coordinates, four times the output size, and may run past
            // the right and bottom edges, so clipped ink is covered too.
            const int x = static_cast<int>(random() % (4 * w)), y = static_cast<int>(random() % (4 * h));
            const int width = 1 + static_cast<int>(random() % 90), height = 1 + static_cast<int>(random() % 40);
            boxes.push_back(Rect{x, y, x + width, y + height});
        }
        const bool dotted = frame % 5 == 2;
        // The boxes are captured by value, so the same scene can be drawn twice, on two threads,
        // with equal results.
        return [boxes, dotted](DeviceContext& dc) {
            for (const Rect& b : boxes) {
                fill_black(dc, b);
                dc.ellipse(Rect{b.left + 3, b.top, b.right + 9, b.bottom + 5});
            }
            if (dotted) {
                const PenRef previous = dc.select_pen(create_pen(PenStyle::Dot, 1, rgb_black));
                dc.move_to(Point{5, 7});
                dc.line_to(Point{4 * w - 9, 4 * h - 3});
                // The previous pen goes back because the context may serve later frames.
                dc.select_pen(previous);
            }
        };
    };
    using Draw = std::function<void(DeviceContext&)>;
    // Target and renderer are new on each call, so anything carried from frame to frame comes from
    // what the thread itself keeps.
    auto render = [](const Draw& scene, const Draw& overlay) {
        Target target(32, w, h);
        TestRenderer r;
        r.SetFactor(4);
        r.SetOutputRect(0, 0, w, h);
        r.scene = scene;
        r.overlay = overlay;
        BitmapRef result;
        r.Render(target.dc, result, 0);
        return result;
    };
    BitmapRef held;
    for (int frame = 0; frame < 24; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        const auto scene = frame_scene(frame);
        Draw overlay;
        // The following frame has no overlay and must show no trace of this one.
        if (frame % 6 == 1)
            overlay = [](DeviceContext& dc) { fill_black(dc, Rect{w - 30, 2, w - 1, 9}); };
        BitmapRef fresh;
        // Joined at once, so the two renders never overlap; the picture outlives the thread
        // through fresh.
        std::thread([&] { fresh = render(scene, overlay); }).join();
        // Taken before the render, to detect a new frame drawn into memory the caller still owns.
        const std::vector<std::uint8_t> before = held ? held->bits() : std::vector<std::uint8_t>();
        BitmapRef result = render(scene, overlay);
        ASSERT_TRUE(result && fresh);
        EXPECT_EQ(result->bits(), fresh->bits());
        if (held) {
            EXPECT_EQ(held->bits(), before) << "a picture the caller holds was changed";
        }
        // Let go only after the comparison; from here on the picture may be reused. Frame 4's
        // picture, for example, is held while frame 5 renders and released here.
        held.reset();
        if (frame % 7 == 4)
            held = result;   // held across the next frame
        else if (frame % 7 == 5)
            result->image.setPixel(w / 2, h / 2, 0xFF000000u);   // written, then let go
    }
}
