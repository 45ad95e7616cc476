/*
 * Checks the PostScript-like drawing layer: the mapping from user to device points, pens, fonts,
 * texts, fills, and saved states. Its functions share the global graphics state and draw to
 * whatever device graphics.dc points at, here mostly a recorder whose calls and selected objects
 * can be read back. Expected values are device pixels, so user y appears negated unless flip_y is
 * 0. Each test starts from a fresh layer, and objects must be unselected while their device is
 * still attached.
 */
#include "render/graphics.h"

#include "notation/engine_flags.h"
#include "notation/hook_guard.h"
#include "platform/device_context_painter.h"
#include "platform/device_context_recording.h"
#include "render/output.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace lorv;

namespace {

// A fresh layer over a recording context (fake text extents: half the cell
// height per byte).
class Graphics : public ::testing::Test {
protected:
    // ps_init comes first, since the device is attached to the fresh state, and the reset then
    // finds the device in place.
    void SetUp() override
    {
        measure_only = 0;
        output_mode = OutputMode::continuous;
        ps_init();
        graphics.dc = &rec;
        ps_reset_gdi_objects();
    }
    // Unselects while the device is still there and then detaches it, because rec ends with the
    // test while graphics lives on.
    void TearDown() override
    {
        ps_unselect_gdi_objects();
        graphics.dc = nullptr;
        ps_reset_gdi_objects();
        output_mode = OutputMode::measuring;
    }
    RecordingDeviceContext rec;
};

// Maps a user point and returns it as one Point, so that both coordinates are compared at once.
Point device(float x, float y)
{
    Point p;
    ps_user_to_device(x, y, p.x, p.y);
    return p;
}

bool ink(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

}   // namespace

TEST_F(Graphics, MappingTruncatesTowardsZeroAndInverts)
{
    struct Case {
        float zoom, scale_x, scale_y, trans_x, trans_y, off_x, off_y;
        int flip;
        float x, y;
        Point expected;
    };
    // The device value is zoom * (trans + scale * user - offset), with y negated under flip, cut
    // towards zero. In the fifth case x is 4 * (10 + 0.5 * 2 - 3) = 32. In the last, 5.5 - 20 =
    // -14.5 becomes -14; rounding down would give -15.
    const Case cases[] = {
        {1, 1, 1, 0, 0, 0, 0, 1, 10.7f, 20.9f, {10, -20}}, {1, 1, 1, 0, 0, 0, 0, 1, -10.7f, -20.9f, {-10, 20}},
        {1, 1, 1, 0, 0, 0, 0, 0, 10.7f, 20.9f, {10, 20}},  {2, 1, 1, 0, 0, 0, 0, 1, 1.3f, -1.3f, {2, 2}},
        {4, 0.5f, 2, 10, -5, 3, 1, 1, 2, 3, {32, 0}},      {1, 1, 1, 0, 0, 20, 0, 1, 5.5f, 0, {-14, 0}},
    };
    for (const Case& k : cases) {
        graphics.zoom = k.zoom;
        graphics.scale_x = k.scale_x;
        graphics.scale_y = k.scale_y;
        graphics.trans_x = k.trans_x;
        graphics.trans_y = k.trans_y;
        graphics.view_off_x = k.off_x;
        graphics.view_off_y = k.off_y;
        graphics.flip_y = k.flip;
        EXPECT_EQ(device(k.x, k.y), k.expected) << k.x << "," << k.y << " zoom " << k.zoom;
        // Back from the device point lands within one device pixel of the user point.
        float ux = 0, uy = 0;
        const Point d = device(k.x, k.y);
        ps_device_to_user(d.x, d.y, ux, uy);
        // One device pixel is 1 / (zoom * scale) user units, the most that cutting off the
        // fraction can lose; the extra 1e-4 is for float error.
        EXPECT_NEAR(ux, k.x, 1.0f / (k.zoom * std::fabs(k.scale_x)) + 1e-4f);
        EXPECT_NEAR(uy, k.y, 1.0f / (k.zoom * std::fabs(k.scale_y)) + 1e-4f);
    }
}

TEST_F(Graphics, NoValueThatIsNotFiniteReachesAnInt)
{
    ps_scale(0, 2);   // a zero factor leaves its axis alone
    EXPECT_EQ(graphics.scale_x, 1);
    EXPECT_EQ(graphics.scale_y, 2);
    ps_scale(std::numeric_limits<float>::infinity(), std::nanf(""));
    EXPECT_EQ(graphics.scale_x, 1);
    EXPECT_EQ(graphics.scale_y, 2);

    graphics.zoom = 0;
    graphics.scale_x = 0;
    // With zoom and scale at 0 a width or an inverse mapping would divide by zero; the width comes
    // back as 0 and the point stays finite.
    EXPECT_EQ(ps_stringwidth("abc"), 0);
    float ux = 1, uy = 1;
    ps_device_to_user(10, 10, ux, uy);
    EXPECT_TRUE(std::isfinite(ux));
    EXPECT_TRUE(std::isfinite(uy));
    graphics.zoom = std::numeric_limits<float>::infinity();
    graphics.scale_x = 1;
    // An infinite product has no usable integer value and maps to 0, whereas the huge but finite
    // one below is clamped.
    EXPECT_EQ(device(1, 1).x, 0);
    graphics.zoom = 1e30f;
    EXPECT_GT(device(1, 0).x, 1000000);   // clamped, not overflowed
    // These three calls have no expectation of their own; they just have to return when given a
    // size, width or radius that fits no integer.
    ps_setfont(std::nanf(""), "Arial");
    ps_setlinewidth(1e30f);
    ps_fill_circle(std::numeric_limits<float>::infinity());
}

TEST_F(Graphics, PenWidthsAtZoomOneAndFour)
{
    struct Case {
        float zoom, scale, w;
        int pixels;
    };
    // The pen width is zoom * |scale| * w with the fraction cut off: 4 * 1.4 = 5.6 gives 5, and
    // 0.5 at zoom 1 gives 0. A mirrored scale of -2 counts as 2.
    const Case cases[] = {{1, 1, 0.5f, 0}, {4, 1, 0.5f, 2}, {1, 1, 1.4f, 1},
                          {4, 1, 1.4f, 5}, {1, 2, 1.5f, 3}, {1, -2, 1.5f, 3}};
    for (const Case& k : cases) {
        graphics.zoom = k.zoom;
        graphics.scale_x = graphics.scale_y = k.scale;
        ps_setlinewidth(k.w);
        // Stops the test here if no pen is selected, as the next line reads through it.
        ASSERT_TRUE(rec.selected_pen());
        EXPECT_EQ(rec.selected_pen()->width, k.pixels) << k.zoom << " " << k.w;
        // The pen in the device and the one the layer remembers must be the same object, or a
        // later reset would delete the wrong one.
        EXPECT_EQ(rec.selected_pen(), graphics.pen);
    }
}

TEST_F(Graphics, FillCircleIsARoundDiscUnderUnequalScales)
{
    auto bitmap = create_bitmap(60, 60, 32);
    ImageDeviceContext image(bitmap);
    image.fill_rect(Rect{0, 0, 60, 60}, stock_brush(StockObject::WhiteBrush));
    // Pixels are needed here, so the image takes the recorder's place for the length of this test.
    graphics.dc = &image;
    graphics.flip_y = 0;
    ps_setrgbcolor(255, 0, 0);   // the disc uses the black stock brush whatever the colour
    graphics.scale_x = 2;
    // With scale_x at 2 the centre lands on pixel 30, but the disc must stay 6 pixels wide and 6
    // high: the stretched axis does not widen it.
    ps_moveto(15, 30);
    ps_fill_circle(3);
    int left = 60, right = -1, top = 60, bottom = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if (ink(bitmap->image, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_EQ(right - left + 1, 6);
    EXPECT_EQ(bottom - top + 1, 6);
    // For a disc covering columns 27 to 32 this is (27 + 32 + 1) / 2 = 30, the mapped centre.
    EXPECT_EQ((left + right + 1) / 2, 30);
    EXPECT_EQ(bitmap->image.pixel(30, 30), qRgb(0, 0, 0));
    // The image goes out of scope at the end of the test, so the layer's objects leave it first
    // and TearDown finds the recorder attached again.
    ps_unselect_gdi_objects();
    graphics.dc = &rec;
}

TEST_F(Graphics, SaveAndRestore)
{
    ps_moveto(5, 7);
    ps_setlinewidth(2);
    ps_gsave();
    ps_scale(2, 2);
    ps_translate(10, 10);
    ps_setlinewidth(4);
    ps_grestore();
    EXPECT_EQ(graphics.scale_x, 1);
    EXPECT_EQ(graphics.scale_y, 1);
    EXPECT_EQ(graphics.trans_x, 0);
    EXPECT_EQ(graphics.cur_x, 5);
    EXPECT_EQ(graphics.cur_y, 7);
    EXPECT_EQ(graphics.line_width, 2);
    // Restoring the number is not enough: a pen of the old width has to be selected in the device
    // as well.
    EXPECT_EQ(rec.selected_pen()->width, 2);
    EXPECT_EQ(graphics.save_depth, 0);

    // The device pen is not moved back: the next line starts where it stood.
    ps_gsave();
    ps_moveto(20, 30);
    ps_grestore();
    rec.clear();
    ps_lineto(40, 30);
    // No MoveTo is sent, so the device draws from (20, -30), although the restored current point
    // is (5, 7). Callers have to move before drawing after a restore.
    ASSERT_EQ(rec.calls_named("MoveTo").size(), 0u);
    EXPECT_EQ(rec.current_position(), (Point{40, -30}));
    EXPECT_EQ(graphics.cur_x, 40);

    ps_grestore();   // nothing saved: ignored
    EXPECT_EQ(graphics.save_depth, 0);
}

TEST_F(Graphics, SavesBeyondTwentyAreIgnoredWithTheirRestores)
{
    for (int i = 0; i < graphics_save_capacity; ++i) {
        // Scaling before each save gives every stored state a different scale, 2, 4, 8 and so on,
        // so a restore that took the wrong one would show.
        ps_scale(2, 1);
        ps_gsave();
    }
    EXPECT_EQ(graphics.save_depth, 20);
    const float deepest = graphics.scale_x;   // 2^20
    ps_scale(2, 1);
    ps_gsave();   // the 21st: ignored
    EXPECT_EQ(graphics.save_depth, 20);
    ps_scale(3, 1);
    ps_grestore();   // matches the ignored save: the outer states stay on the stack
    EXPECT_EQ(graphics.save_depth, 20);
    // The restore used up the ignored save and changed nothing, so the factors 2 and 3 are still
    // in force. The values are small multiples of powers of two, exact in a float, and can be
    // compared with EXPECT_EQ.
    EXPECT_EQ(graphics.scale_x, deepest * 6);
    ps_grestore();
    EXPECT_EQ(graphics.save_depth, 19);
    EXPECT_EQ(graphics.scale_x, deepest);
    for (int i = 0; i < 19; ++i)
        ps_grestore();
    EXPECT_EQ(graphics.save_depth, 0);
    // The first save was made after the first doubling, so the outermost state has scale 2 and not
    // 1.
    EXPECT_EQ(graphics.scale_x, 2);
    EXPECT_EQ(graphics.ignored_saves, 0);
}

TEST_F(Graphics, FontsTakeTheirHeightFromZoomAndScale)
{
    graphics.zoom = 2;
    graphics.scale_y = 1.5f;
    ps_setfont(10.9f, "Arial");
    ASSERT_TRUE(rec.selected_font());
    EXPECT_EQ(rec.selected_font()->request.height, 32);   // trunc(2 * 1.5 * 10.9)
    EXPECT_EQ(rec.selected_font()->request.weight, 400);
    EXPECT_STREQ(graphics.font_spec.face, "Arial");
    EXPECT_EQ(graphics.font_size, 10.9f);

    ps_setfont_width(10, 3.3f);
    // The width follows the horizontal scale, which is still 1: 2 * 3.3 = 6.6 gives 6.
    EXPECT_EQ(rec.selected_font()->request.width, 6);
    EXPECT_EQ(rec.selected_font()->request.face, "Arial");

    FontSpec spec{};
    std::snprintf(spec.face, sizeof spec.face, "Times New Roman");
    spec.size = 12;
    spec.weight = 700;
    spec.italic = 1;
    spec.underline = 1;
    ps_setfont_spec(spec);
    // 2 * 1.5 * 12 = 36; the size in a FontSpec goes through the same zoom and scale as
    // ps_setfont.
    EXPECT_EQ(rec.selected_font()->request.height, 36);
    EXPECT_EQ(rec.selected_font()->request.weight, 700);
    EXPECT_TRUE(rec.selected_font()->request.italic);
    EXPECT_TRUE(rec.selected_font()->request.underline);

    // While measuring the FontSpec is selected too: texts are measured in the font
    // they will be drawn in, not in whatever font the device holds.
    measure_only = 1;
    spec.size = 30;
    ps_setfont_spec(spec);
    EXPECT_EQ(graphics.font_size, 30);
    EXPECT_EQ(rec.selected_font()->request.height, 90);
    measure_only = 0;
}

TEST_F(Graphics, MergeTakesOnlyTheFieldsThatAreSet)
{
    std::snprintf(graphics.font_spec.face, sizeof graphics.font_spec.face, "Arial");
    graphics.font_spec.size = 10;
    graphics.font_spec.weight = 400;
    graphics.font_spec.italic = 0;
    graphics.font_spec.underline = 0;
    graphics.font_spec.charset = 134;
    // The face is left empty and counts as not set, as do the fields at -1. Italic is the one
    // field here that is taken over.
    FontSpec partial{};
    partial.size = -1;
    partial.italic = 1;
    partial.weight = -1;
    partial.underline = -1;
    partial.charset = 7;
    ps_merge_font_spec(partial);
    EXPECT_STREQ(graphics.font_spec.face, "Arial");
    EXPECT_EQ(graphics.font_spec.size, 10);
    EXPECT_EQ(graphics.font_spec.italic, 1);
    EXPECT_EQ(graphics.font_spec.weight, 400);
    // The charset stays at 134 although the partial spec holds 7: the merge does not carry it.
    EXPECT_EQ(graphics.font_spec.charset, 134);
    std::snprintf(partial.face, sizeof partial.face, "Courier");
    // 0 is a set value; a negative size is what means "leave it".
    partial.size = 0;
    ps_merge_font_spec(partial);
    EXPECT_STREQ(graphics.font_spec.face, "Courier");
    EXPECT_EQ(graphics.font_spec.size, 0);
}

TEST_F(Graphics, TextShowsPlaceTheCellOnTheCurrentPoint)
{
    ps_setfont(20, "Arial");   // fake extent: 10 pixels per byte, cell 20
    struct Case {
        void (*show)(std::string_view);
        int x;
    };
    // The text is 30 pixels wide. ps_cshow centres it on the point, ps_lshow ends it there, and
    // ps_rshow and ps_show start there. The cell's top lies one cell height, 20, above the point.
    const Case cases[] = {{ps_cshow, 100 - 15}, {ps_lshow, 100 - 30}, {ps_rshow, 100}, {ps_show, 100}};
    for (const Case& k : cases) {
        rec.clear();
        ps_moveto(100, 50);
        k.show("abc");
        const auto out = rec.calls_named("TextOut");
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].args, (std::vector<int>{k.x, -50 - 20}));
        EXPECT_EQ(out[0].text, "abc");
    }
    graphics.flip_y = 0;
    rec.clear();
    ps_moveto(100, 50);
    ps_rshow("abc");
    // Without the flip the device y is 50 + 20: the cell height is still added, but y is no longer
    // negated.
    EXPECT_EQ(rec.calls_named("TextOut")[0].args, (std::vector<int>{100, 70}));
}

TEST_F(Graphics, DollarPrefixesChangeTheFontExceptInPageMode)
{
    ps_setfont(10, "Arial");
    rec.clear();
    ps_moveto(100, 50);
    ps_cshow("$S'20'Hi");
    // Keeps the height of the last font selected before the text goes out; fonts selected after it
    // belong to the restore.
    int height_at_text = 0;
    for (const RecordedCall& c : rec.calls()) {
        if (c.name == "SelectFont")
            height_at_text = c.args[1];
        if (c.name == "TextOut")
            break;
    }
    EXPECT_EQ(height_at_text, 20);
    const auto out = rec.calls_named("TextOut");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, "Hi");
    // Measured in the prefix font: two bytes of 10 pixels make 20, so the centred text starts 10
    // to the left, and the cell is 20 high.
    EXPECT_EQ(out[0].args, (std::vector<int>{100 - 10, -50 - 20}));
    // The prefix font lasts for this text only.
    EXPECT_EQ(graphics.font_size, 10);
    EXPECT_EQ(rec.selected_font()->request.height, 10);
    EXPECT_EQ(graphics.save_depth, 0);

    output_mode = OutputMode::paged;
    rec.clear();
    ps_cshow("$S'20'Hi");
    EXPECT_TRUE(rec.calls_named("SelectFont").empty());
    ASSERT_EQ(rec.calls_named("TextOut").size(), 1u);
    EXPECT_EQ(rec.calls_named("TextOut")[0].text, "Hi");
    // In page mode the prefix is stripped but the font stays at 10, so the text is 10 wide and
    // starts 5 to the left. The current point is still (100, 50), as the earlier text did not move
    // it.
    EXPECT_EQ(rec.calls_named("TextOut")[0].args, (std::vector<int>{100 - 5, -50 - 10}));
}

TEST_F(Graphics, PrefixFontIsUndoneEvenWhenTheStackIsFull)
{
    ps_setfont(10, "Arial");
    // With the stack full, a further save would be ignored and its restore would bring nothing
    // back. The prefix font must be undone all the same, without touching the saved states.
    for (int i = 0; i < graphics_save_capacity; ++i)
        ps_gsave();
    ps_moveto(0, 0);
    ps_show("$S'30'x");
    EXPECT_EQ(graphics.font_size, 10);
    EXPECT_EQ(rec.selected_font()->request.height, 10);
    EXPECT_EQ(graphics.save_depth, 20);
    EXPECT_EQ(graphics.ignored_saves, 0);
    for (int i = 0; i < graphics_save_capacity; ++i)
        ps_grestore();
}

TEST_F(Graphics, BoxedTextsGetARectangle)
{
    ps_setfont(20, "Arial");
    graphics.boxed = 1;
    ps_moveto(100, 50);
    rec.clear();
    ps_cshow("abc");   // 30 pixels wide
    const auto lines = rec.calls_named("LineTo");
    ASSERT_EQ(lines.size(), 4u);
    // From (100 - 15 - 2, 50 - 2) round a rectangle 34 wide and 24 high.
    const auto moves = rec.calls_named("MoveTo");
    // The first move places the text, the second goes to the box's lower left corner, and the
    // third returns the device pen to the current point.
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[0].args, (std::vector<int>{85, -50}));
    EXPECT_EQ(moves[1].args, (std::vector<int>{83, -48}));
    EXPECT_EQ(moves[2].args, (std::vector<int>{100, -50}));
    EXPECT_EQ(lines[0].args, (std::vector<int>{83, -72}));
    EXPECT_EQ(lines[1].args, (std::vector<int>{117, -72}));
    EXPECT_EQ(lines[2].args, (std::vector<int>{117, -48}));
    EXPECT_EQ(lines[3].args, (std::vector<int>{83, -48}));
    EXPECT_EQ(graphics.cur_x, 100);
    EXPECT_EQ(graphics.cur_y, 50);
    rec.clear();
    ps_show("abc");   // never boxed
    EXPECT_TRUE(rec.calls_named("LineTo").empty());
}

TEST_F(Graphics, StringWidthIsInUserUnits)
{
    // The font is made before scale and zoom change, so its cell stays 20 pixels high and each
    // byte 10 wide.
    ps_setfont(20, "Arial");
    graphics.scale_x = 2;
    graphics.zoom = 1.5f;
    // 40 / 2 / 1.5 is 13.33, and the fraction is cut off.
    EXPECT_EQ(ps_stringwidth("abcd"), 13);   // 40 pixels / 2 / 1.5
}

TEST_F(Graphics, StaffLinesAreClippedToTheVisiblePart)
{
    rec.set_clip_box(Rect{100, -200, 300, 200});
    ps_moveto(0, 10);
    rec.clear();
    draw_staff_lines(1000);
    const auto lines = rec.calls_named("LineTo");
    const auto moves = rec.calls_named("MoveTo");
    ASSERT_EQ(lines.size(), 5u);
    ASSERT_EQ(moves.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        // The line would run from 0 to 1000, but both ends are pulled in to the clip box, 100 and
        // 300. The five lines stand 6 apart, upwards from the current point.
        EXPECT_EQ(moves[static_cast<std::size_t>(i)].args, (std::vector<int>{100, -(10 + 6 * i)}));
        EXPECT_EQ(lines[static_cast<std::size_t>(i)].args, (std::vector<int>{300, -(10 + 6 * i)}));
    }

    // Wholly outside the clip: nothing of any length.
    ps_moveto(400, 10);
    rec.clear();
    draw_staff_lines(50);
    // Any line that is still sent must end where it starts, at 400; sending none passes too.
    for (const RecordedCall& c : rec.calls_named("LineTo"))
        EXPECT_EQ(c.args[0], 400);
}

TEST_F(Graphics, FillUsesWindingRuleAndRestoresBrushAndMode)
{
    ps_setrgbcolor(10, 20, 30);
    const BrushRef before = rec.selected_brush();
    ps_moveto(0, 0);
    // Two sides of a triangle; filling closes it back to the start.
    ps_newpath();
    ps_rlineto(10, 0);
    ps_rlineto(0, 10);
    ps_fill();
    const auto fill = rec.calls_named("FillPath");
    ASSERT_EQ(fill.size(), 1u);
    EXPECT_EQ(fill[0].args[0], static_cast<int>(FillMode::Winding));
    // The fill uses the layer's own colour brush, yet afterwards the device must hold the brush it
    // had before.
    EXPECT_EQ(fill[0].args[1], graphics.brush->id());
    EXPECT_EQ(rec.selected_brush(), before);
    EXPECT_EQ(rec.poly_fill_mode(), FillMode::Alternate);
}

TEST_F(Graphics, NoDeletedObjectIsLeftSelectedAfterAPass)
{
    const PenRef original_pen = rec.selected_pen();
    const FontRef original_font = rec.selected_font();
    // Several passes are needed because each one deletes the objects left by the pass before; a
    // leftover selection would show in the second round.
    for (int pass = 0; pass < 3; ++pass) {
        ps_reset_gdi_objects();
        ps_setlinewidth(1);
        ps_setfont(12, "Arial");
        ps_gsave();
        ps_setlinewidth(3);
        ps_setfont(14, "Arial");
        // The restore goes back to the pen and font made before the save, which therefore must not
        // have been deleted when the inner ones replaced them.
        ps_grestore();
        ps_setrgbcolor(0, 0, 255);
        ps_setlinewidth(2);
        EXPECT_FALSE(rec.selected_pen()->deleted());
        EXPECT_FALSE(rec.selected_font()->deleted());
        ps_unselect_gdi_objects();
        EXPECT_EQ(rec.selected_pen(), original_pen);
        EXPECT_EQ(rec.selected_font(), original_font);
        // The layer's own objects are free to be deleted at the next reset.
        EXPECT_EQ(graphics.pen->selections(), 0);
        EXPECT_EQ(graphics.font->selections(), 0);
    }
    // The next pass deletes what the last one left.
    const PenRef last_pen = graphics.pen;
    const FontRef last_font = graphics.font;
    ps_reset_gdi_objects();
    EXPECT_TRUE(last_pen->deleted());
    EXPECT_TRUE(last_font->deleted());
    EXPECT_FALSE(rec.selected_pen()->deleted());
}

TEST_F(Graphics, CirclesAndCurves)
{
    ps_moveto(10, 10);
    ps_stroke_circle(5);
    const auto ellipse = rec.calls_named("Ellipse");
    ASSERT_EQ(ellipse.size(), 1u);
    // The bounding box of a circle of radius 5 round (10, -10) in device coordinates.
    EXPECT_EQ(ellipse[0].args, (std::vector<int>{5, -15, 15, -5}));
    EXPECT_EQ(rec.selected_brush()->style, BrushStyle::Solid);   // the hollow brush is put back

    rec.clear();
    ps_moveto(0, 0);
    ps_rcurveto(1, 1, 2, 2, 3, 0);
    ps_rcurveto(1, 0, 2, 0, 3, 3);
    const auto curves = rec.calls_named("PolyBezierTo");
    ASSERT_EQ(curves.size(), 2u);
    // All three points are relative to where the curve starts, not to each other. The first curve
    // ends at (3, 0), so the second has its points at (4, 0), (5, 0) and (6, 3), with y negated.
    EXPECT_EQ(curves[1].args, (std::vector<int>{4, 0, 5, 0, 6, -3}));
    EXPECT_EQ(graphics.cur_x, 6);
    EXPECT_EQ(graphics.dev_y, -3);
}

TEST_F(Graphics, InitHookAndTranslate)
{
    int calls = 0;
    {
        // The guard puts the old hooks back at the end of the block, so the second ps_init no
        // longer reaches the counter.
        HookGuard hooks(score_view_hooks());
        hooks->graphics_initialised = [&] { ++calls; };
        ps_init();
    }
    EXPECT_EQ(calls, 1);
    ps_init();
    EXPECT_EQ(calls, 1);
    graphics.dc = &rec;
    ps_scale(2, 3);
    ps_translate(5, 5);
    // The shift is given in scaled units: 5 * 2 = 10 and 5 * 3 = 15. The current point stays at
    // user (0, 0), and the device pen moves to the new origin.
    EXPECT_EQ(graphics.trans_x, 10);
    EXPECT_EQ(graphics.trans_y, 15);
    EXPECT_EQ(graphics.cur_x, 0);
    EXPECT_EQ(rec.current_position(), (Point{10, -15}));
}
