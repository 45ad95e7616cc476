/*
 * Draws the music glyphs and checks the result in two ways: as pixels in an image, through
 * Rendered, and as a list of device calls, through recorded(). Pixels serve for extents, holes and
 * filled areas; call lists serve to show that two ways of asking for a glyph draw the same thing.
 * Both helpers work on the shared graphics state: they start it afresh, attach their own device,
 * draw, and then unselect their objects before detaching the device again.
 */
#include "render/glyphs.h"

#include "notation/engine_flags.h"
#include "platform/device_context_painter.h"
#include "platform/device_context_recording.h"
#include "render/glyphs_catalogue.h"
#include "render/graphics.h"

#include <gtest/gtest.h>

using namespace lorv;

namespace {

// An extent in user units with y pointing up. It starts inside out, so the first inked pixel
// replaces all four sides, and it stays empty if no pixel does.
struct UserBox {
    float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
    bool empty() const { return right < left; }
    float width() const { return right - left; }
    float height() const { return top - bottom; }
};

// Draws into an image at 10 pixels per unit, the user area x in [-40, 40],
// y in [-40, 40] visible, and gives back the pixels.
class Rendered {
public:
    // Gives an image of 800 by 800 pixels, in which one pixel is 0.1 user units.
    static constexpr float zoom = 10, half = 40;
    explicit Rendered(const std::function<void()>& draw)
        : bitmap_(create_bitmap(static_cast<int>(2 * half * zoom), static_cast<int>(2 * half * zoom), 32)), dc_(bitmap_)
    {
        // Ink is found by darkness, so the background has to be white before anything is drawn.
        dc_.fill_rect(Rect{0, 0, bitmap_->width(), bitmap_->height()}, stock_brush(StockObject::WhiteBrush));
        ps_init();
        // The device and zoom are set after ps_init, which starts the layer afresh.
        graphics.dc = &dc_;
        graphics.zoom = zoom;
        ps_reset_gdi_objects();
        // Puts the user origin in the middle of the image, at pixel (400, 400). The y shift is
        // negative because user y points up and pixel rows run down.
        ps_translate(half, -half);
        ps_setlinewidth(0);
        draw();
        // Objects have to leave the device while it is still attached; after that the reset can
        // delete them.
        ps_unselect_gdi_objects();
        graphics.dc = nullptr;
        ps_reset_gdi_objects();
    }
    // Maps a user point to its pixel, (0, 0) to (400, 400). The point has to lie inside the
    // visible area, as the pixel is read without a range check.
    bool ink_at(float x, float y) const
    {
        const int px = static_cast<int>((x + half) * zoom), py = static_cast<int>((half - y) * zoom);
        return qGray(bitmap_->image.pixel(px, py)) < 128;
    }
    // The inked area in user units (pixel edges).
    UserBox box() const
    {
        UserBox b;
        const QImage& img = bitmap_->image;
        for (int py = 0; py < img.height(); ++py)
            for (int px = 0; px < img.width(); ++px)
                if (qGray(img.pixel(px, py)) < 128) {
                    // A pixel has width: column 400 covers 0 to 0.1, so the left side takes px and
                    // the right side px + 1. Rows run down, so the top takes py and the bottom py
                    // + 1.
                    b.left = std::min(b.left, px / zoom - half);
                    b.right = std::max(b.right, (px + 1) / zoom - half);
                    b.top = std::max(b.top, half - py / zoom);
                    b.bottom = std::min(b.bottom, half - (py + 1) / zoom);
                }
        return b;
    }

private:
    // Declared before dc_ because members are built in this order and dc_ is constructed from the
    // bitmap.
    BitmapRef bitmap_;
    ImageDeviceContext dc_;
};

// Runs a drawing on a recording device and returns its calls as text, so that two drawings can be
// compared with EXPECT_EQ.
std::vector<std::string> recorded(const std::function<void()>& draw)
{
    RecordingDeviceContext rec;
    ps_init();
    graphics.dc = &rec;
    ps_reset_gdi_objects();
    // Drops the calls made by the setup, leaving those of the drawing itself.
    rec.clear();
    draw();
    std::vector<std::string> out;
    // Object ids differ from run to run; the drawing does not.
    for (RecordedCall c : rec.calls()) {
        if (c.name == "SelectPen" || c.name == "SelectFont" || c.name == "SelectBrush")
            continue;
        // The first argument is the fill mode, which is kept; the brush id after it is cut off.
        if (c.name == "FillPath")
            c.args.resize(1);
        out.push_back(c.str());
    }
    ps_unselect_gdi_objects();
    graphics.dc = nullptr;
    ps_reset_gdi_objects();
    return out;
}

// True if a call puts something on the page. Names are matched at the start of the string, and
// moves or object selections do not count.
bool draws(const std::vector<std::string>& calls)
{
    for (const std::string& c : calls)
        for (const char* name : {"LineTo", "PolyBezierTo", "FillPath", "Ellipse", "TextOut"})
            if (c.rfind(name, 0) == 0)
                return true;
    return false;
}

class Glyphs : public ::testing::Test {
protected:
    // Leaves measuring mode so that the glyphs really draw; TearDown goes back to it for the tests
    // that follow.
    void SetUp() override
    {
        measure_only = 0;
        output_mode = OutputMode::continuous;
    }
    void TearDown() override { output_mode = OutputMode::measuring; }
};

}   // namespace

TEST_F(Glyphs, EveryGlyphDrawsAndLeavesTheStateAsItFoundIt)
{
    // Guards the loop below, which would pass without checking anything if the catalogue were
    // empty.
    ASSERT_GE(glyph_samples().size(), 100u);
    for (const GlyphSample& sample : glyph_samples()) {
        RecordingDeviceContext rec;
        ps_init();
        graphics.dc = &rec;
        ps_reset_gdi_objects();
        ps_gsave();
        // An unusual origin, unequal scales and an odd line width: a glyph that put back default
        // values instead of the caller's would be noticed.
        ps_translate(50, 20);
        ps_scale(1.5f, 0.75f);
        ps_setlinewidth(0.7f);
        const float sx = graphics.scale_x, sy = graphics.scale_y, tx = graphics.trans_x, ty = graphics.trans_y;
        const float line_width = graphics.line_width;
        rec.clear();
        sample.draw();
        // Depth 1 is the save made above, so the glyph's own saves and restores have to balance.
        EXPECT_EQ(graphics.save_depth, 1) << sample.name;
        EXPECT_EQ(graphics.ignored_saves, 0) << sample.name;
        // Compared exactly. A glyph that undid its scaling by the inverse factor could miss by a
        // rounding error; one that restores the saved state does not.
        EXPECT_EQ(graphics.scale_x, sx) << sample.name;
        EXPECT_EQ(graphics.scale_y, sy) << sample.name;
        EXPECT_EQ(graphics.trans_x, tx) << sample.name;
        EXPECT_EQ(graphics.trans_y, ty) << sample.name;
        EXPECT_EQ(graphics.line_width, line_width) << sample.name;
        // A path left open would take in the strokes of the next glyph.
        EXPECT_FALSE(rec.in_path()) << sample.name;
        std::vector<std::string> calls;
        for (const RecordedCall& c : rec.calls())
            calls.push_back(c.str());
        EXPECT_TRUE(draws(calls)) << sample.name;
        ps_grestore();
        ps_unselect_gdi_objects();
        // The recording device ends with this round of the loop, so the shared state must not keep
        // pointing at it.
        graphics.dc = nullptr;
    }
    ps_reset_gdi_objects();
}

TEST_F(Glyphs, BoundingBoxesFollowThePathData)
{
    struct Case {
        const char* name;
        std::function<void()> draw;
        UserBox expected;
        float tolerance;
    };
    // The filled head is drawn away from the origin to show that its position is added: its box is
    // centred on (10, 12). The beam runs from (0, 0) to (20, 5) and is 3 thick below that line, so
    // its box goes from -3 to 5.
    const Case cases[] = {
        {"filled head at (10, 12)", [] { draw_head_filled(10, 12); }, {6.1f, 8.6f, 13.9f, 15.4f}, 0.2f},
        {"whole head", [] { draw_head_whole(0, 0); }, {-5.96f, -3.52f, 5.96f, 3.52f}, 0.2f},
        {"whole rest", [] { draw_rest_whole(0, 0); }, {-3, 3, 3, 6}, 0.15f},
        {"breve rest", [] { draw_rest_breve(0, 0); }, {-1, -6, 2, 0}, 0.15f},
        {"sharp with its strokes", [] { draw_sharp(0, 0); }, {-2.6f, -8.3f, 2.6f, 8.31f}, 0.2f},
        {"beam", [] { draw_beam(0, 0, 3, 20, 5); }, {0, -3, 20, 5}, 0.15f},
        {"thick-thin bar", [] { draw_bar_thick_thin_h(0, 0, 12); }, {0, 0, 6.1f, 12}, 0.15f},
    };
    for (const Case& k : cases) {
        const UserBox b = Rendered(k.draw).box();
        EXPECT_NEAR(b.left, k.expected.left, k.tolerance) << k.name;
        EXPECT_NEAR(b.right, k.expected.right, k.tolerance) << k.name;
        EXPECT_NEAR(b.bottom, k.expected.bottom, k.tolerance) << k.name;
        EXPECT_NEAR(b.top, k.expected.top, k.tolerance) << k.name;
    }
}

TEST_F(Glyphs, PixelSmoke)
{
    const Rendered filled([] { draw_head_filled(0, 0); });
    EXPECT_TRUE(filled.ink_at(0, 0));
    const Rendered open([] { draw_head_open(0, 0); });
    EXPECT_FALSE(open.ink_at(0, 0));   // the hole
    // A point on the rim, up and to the right of the hole, shows that the open head is not simply
    // missing.
    EXPECT_TRUE(open.ink_at(3.3f, 1.8f));
    const Rendered whole([] { draw_head_whole(0, 0); });
    EXPECT_FALSE(whole.ink_at(0, 0));
    EXPECT_TRUE(whole.ink_at(5.5f, 0));

    // The treble clef curls round the G line (y = 6) and reaches above the staff and below it.
    const Rendered treble([] { draw_clef_treble(0); });
    const UserBox t = treble.box();
    EXPECT_GT(t.top, 30);
    EXPECT_LT(t.bottom, -5);
    EXPECT_GT(t.width(), 10);
    EXPECT_LT(t.width(), 20);
    EXPECT_FALSE(treble.ink_at(0.6f, 7.5f));   // inside the curl
}

TEST_F(Glyphs, FlagCountsAndDirections)
{
    // Counts from 1 to 4 have a drawing; 0 and 5 must draw nothing at all.
    EXPECT_TRUE(recorded([] { draw_flags(0, 'u', 0, 0, 20); }).empty());
    EXPECT_TRUE(recorded([] { draw_flags(5, 'u', 0, 0, 20); }).empty());
    // A direction other than 'u' is drawn as down.
    EXPECT_EQ(recorded([] { draw_flags(1, 'x', 0, 0, 20); }), recorded([] { draw_flag1_down(0, 0, 20); }));
    EXPECT_EQ(recorded([] { draw_flags(3, 'd', 0, 0, 20); }), recorded([] { draw_flag3_down(0, 0, 20); }));
    EXPECT_EQ(recorded([] { draw_flags(4, 'u', 0, 0, 20); }), recorded([] { draw_flag4_up(0, 0, 20); }));
    EXPECT_NE(recorded([] { draw_flags(2, 'u', 0, 0, 20); }), recorded([] { draw_flags(2, 'd', 0, 0, 20); }));

    // Up flags hang from the top of the stem to its right; down flags rise from
    // its bottom and go right too.
    const UserBox up = Rendered([] { draw_flag1_up(0, 0, 20); }).box();
    // The stem stands 3.5 right of the head's centre when it goes up and 3.5 left when it goes
    // down, and the flag starts at its end, 20 or -20.
    EXPECT_NEAR(up.left, 3.5f, 0.15f);
    EXPECT_NEAR(up.top, 20, 0.15f);
    EXPECT_LT(up.bottom, 10);
    const UserBox down = Rendered([] { draw_flag1_down(0, 0, 20); }).box();
    EXPECT_NEAR(down.left, -3.5f, 0.15f);
    EXPECT_NEAR(down.bottom, -20, 0.15f);
    EXPECT_NEAR(down.width(), up.width() * 1.2f, 0.3f);
}

TEST_F(Glyphs, OctaveFigureOnlyForUpOrDown)
{
    // Keeps the text calls alone, since the clef's outline is recorded in the same list.
    auto texts = [](char position) {
        std::vector<std::string> out;
        for (const std::string& c : recorded([position] { draw_clef_treble_8(0, position); }))
            if (c.rfind("TextOut", 0) == 0)
                out.push_back(c);
        return out;
    };
    EXPECT_TRUE(texts('x').empty());
    ASSERT_EQ(texts('u').size(), 1u);
    EXPECT_NE(texts('u')[0].find("\"8\""), std::string::npos);
    EXPECT_EQ(texts('d').size(), 1u);
    // An unknown position falls back to the plain clef, call for call, rather than to no clef.
    EXPECT_EQ(recorded([] { draw_clef_treble_8(0, 'x'); }), recorded([] { draw_clef_treble(0); }));
}

TEST_F(Glyphs, DottedBarOfStaffHeightMatchesTheFixedForm)
{
    // 24 is the staff height, four spaces of 6, so the form with a height has to give exactly the
    // calls of the fixed one.
    EXPECT_EQ(recorded([] { draw_bar_dotted_h(3, 0, 24); }), recorded([] { draw_bar_dotted(3, 0); }));
    EXPECT_EQ(recorded([] { draw_bar_thin_h(3, 0, 24); }), recorded([] { draw_bar_thin(3, 0); }));
    // A height that is not a number draws nothing and does not loop.
    EXPECT_TRUE(recorded([] { draw_bar_dotted_h(0, 0, std::nanf("")); }).empty());
}

TEST_F(Glyphs, SmallDoubleFlatIsFlatterThanTheOtherSmallSigns)
{
    const float flat = Rendered([] { draw_flat(0, 0); }).box().height();
    const float small_flat = Rendered([] { draw_small_flat(0, 0); }).box().height();
    const float double_flat = Rendered([] { draw_double_flat(0, 0); }).box().height();
    const float small_double_flat = Rendered([] { draw_small_double_flat(0, 0); }).box().height();
    // Ratios of rendered heights. Each height is good to about one pixel of 0.1 units, hence the
    // tolerance.
    EXPECT_NEAR(small_flat / flat, 0.7f, 0.03f);
    EXPECT_NEAR(small_double_flat / double_flat, 0.6f, 0.03f);
}

TEST_F(Glyphs, AccidentalsAtTheAnchorAndInTexts)
{
    auto placed = [](float ax, float ay) {
        return recorded([ax, ay] {
            // The anchor is set inside the drawn function because recorded() runs ps_init first.
            // With the anchor at 20 and a distance of 7, the natural lands at 13.
            graphics.glyph_anchor_x = ax;
            graphics.glyph_anchor_y = ay;
            draw_natural_at(7);
        });
    };
    EXPECT_EQ(placed(20, 12), recorded([] { draw_natural(13, 12); }));

    ps_init();
    ps_moveto(10, 20);
    // Runs with no device attached. The sign must still advance the current point, to (20.7,
    // 23.1), and leave no save behind.
    draw_text_flat();
    EXPECT_FLOAT_EQ(graphics.cur_x, 10 + 3.7f + 7);
    EXPECT_FLOAT_EQ(graphics.cur_y, 20 + 3.1f);
    EXPECT_EQ(graphics.save_depth, 0);
}

TEST_F(Glyphs, CClefMovesAStaffSpacePerLine)
{
    const UserBox middle = Rendered([] { draw_clef_c(0, 0); }).box();
    const UserBox up = Rendered([] { draw_clef_c(0, 1); }).box();
    EXPECT_NEAR(middle.bottom, 0, 0.15f);
    EXPECT_NEAR(middle.top, 24, 0.15f);
    // One line up is 6 units, or 60 pixels here; the tolerance allows a difference of one pixel.
    EXPECT_NEAR(up.bottom, middle.bottom + 6, 0.11f);
    EXPECT_NEAR(up.top, middle.top + 6, 0.11f);
    EXPECT_NEAR(middle.left, -6.5f, 0.15f);
}

TEST_F(Glyphs, HatHasTwoFilledLegs)
{
    const Rendered hat([] { draw_deco_hat(0, 0); });
    EXPECT_TRUE(hat.ink_at(-1.3f, 0.5f));
    EXPECT_TRUE(hat.ink_at(1.3f, 0.5f));
    // The gap between the legs is blank, so the hat is not one filled block.
    EXPECT_FALSE(hat.ink_at(0, -1));
}

TEST_F(Glyphs, PageEmblemIsDottedInsideItsOutline)
{
    auto bitmap = create_bitmap(120, 100, 32);
    ImageDeviceContext dc(bitmap);
    dc.fill_rect(Rect{0, 0, 120, 100}, stock_brush(StockObject::WhiteBrush));
    ps_init();
    graphics.dc = &dc;
    ps_reset_gdi_objects();
    // At zoom 1 a user unit is a pixel, and the origin comes to the middle of the 120 by 100
    // image.
    ps_translate(60, -50);
    draw_page_emblem(0);
    ps_unselect_gdi_objects();
    graphics.dc = nullptr;
    // The brush and fill mode used for the dots must not stay behind in the device.
    EXPECT_EQ(dc.selected_brush(), stock_brush(StockObject::WhiteBrush));
    EXPECT_EQ(dc.poly_fill_mode(), FillMode::Alternate);
    int dots = 0, left = 120, right = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 120; ++x)
            if (qGray(bitmap->image.pixel(x, y)) < 128) {
                ++dots;
                // Dots may stand solely where both coordinates are multiples of 4; any other dark
                // pixel would be an outline stroke or a solid fill.
                EXPECT_TRUE(x % 4 == 0 && y % 4 == 0) << x << "," << y;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GT(dots, 60);
    // Both ends lie on the grid of 4, so the span can be just 36 or 40, a little less than the
    // outline itself.
    EXPECT_GE(right - left, 36);   // about 41 units across
    EXPECT_LE(right - left, 41);
}
