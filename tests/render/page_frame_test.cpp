// The page frame on the recording device, and whole pages in pixels.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <fstream>
#include <sstream>

#include "drawing_probe.h"
#include "notation/format.h"
#include "platform/device_context_painter.h"
#include "render/output.h"
#include "render/page_frame.h"
#include "render/page_images.h"
#include "render/text_output_bridge.h"
#include "score_run.h"

namespace {

// Calls begin_page and end_page without a score, so the fixture has to set the globals they read:
// the format, the current page and its top offset.
class PageFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_standard_format(current_format);
        register_graphics_text_output();   // the vertical skips move the origin through it
        measure_only = 0;
        // The page number is printed as text and also picks the entry of page_top_offset, so the
        // tests below expect "3" and set entry 3.
        PagedLayout.current_page = 3;
        PagedLayout.page_top_offset.fill(0);
    }
    void TearDown() override
    {
        PagedLayout.current_page = 0;
        // Undoes the registration from SetUp, so no later test draws through it by accident.
        set_text_output(nullptr);
    }
};

TEST_F(PageFrame, BeginPagePlacesTheFirstLine)
{
    DrawingProbe probe;
    begin_page();
    EXPECT_FLOAT_EQ(graphics.trans_x, current_format.leftmargin);
    EXPECT_FLOAT_EQ(graphics.trans_y, -current_format.topmargin);
    // The page is filled white first, over its whole rectangle.
    const auto fills = probe.fills();
    ASSERT_FALSE(fills.empty());
    // The page's top edge is y = 0 and y falls towards the foot, so the low corner is at minus the
    // page height.
    EXPECT_TRUE(near(fills[0].low.x, 0) && near(fills[0].low.y, -current_format.pageheight));
    EXPECT_TRUE(near(fills[0].high.x, current_format.pagewidth) && near(fills[0].high.y, 0));

    // A top offset moves the first line down, by 85.05 at most.
    for (const float offset : {40.0f, 100.0f}) {
        // Sets the origin back before each page, or the move of the previous one would be added
        // in. An offset of 40 counts in full, while 100 is cut to 85.05.
        graphics.trans_x = graphics.trans_y = 0;
        PagedLayout.page_top_offset[3] = offset;
        begin_page();
        EXPECT_FLOAT_EQ(graphics.trans_y, -current_format.topmargin - std::min(offset, 85.05f)) << offset;
    }
}

TEST_F(PageFrame, PageNumberAtTheFoot)
{
    DrawingProbe probe;
    current_format.showpagenumber = 0;
    end_page();
    EXPECT_EQ(probe.count("TextOut"), 0);

    current_format.showpagenumber = 1;
    // An origin shifted to the right, as music might leave it, must not pull the number off the
    // page's centre.
    graphics.trans_x = 30;
    end_page();
    const auto texts = probe.dc.calls_named("TextOut");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "3");
    // Centred on the page, its baseline botmargin less the text font's size
    // above the bottom edge.
    const auto moves = probe.dc.calls_named("MoveTo");
    ASSERT_FALSE(moves.empty());
    const auto at = DrawingProbe::user(moves.back().args[0], moves.back().args[1]);
    EXPECT_TRUE(near(at.x, current_format.pagewidth / 2));
    // Say the height is 842, botmargin 28 and the font size 12: the baseline is at 28 - 842 - 12 =
    // -826, which is 16 above the foot.
    EXPECT_TRUE(near(at.y, current_format.botmargin - current_format.pageheight - current_format.textfont.size));
}

class PagePixels : public ScoreRun {};

// Only the darker half of the grey scale counts, so pale edge pixels and the 150 grey tested for
// below are not ink.
bool is_ink(QRgb c) { return qGray(c) < 128; }

TEST_F(PagePixels, TwoVoicesInkOnlyInsideTheMargins)
{
    std::ifstream in(std::string(LORV_TEST_DATA) + "/render/two_voices.abc", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    run(text.str());
    ASSERT_EQ(voice_count, 2);

    constexpr float zoom = 2;
    const std::vector<QImage> pages = render_page_images(zoom);
    ASSERT_EQ(pages.size(), 1u);
    const QImage& page = pages[0];
    const FormatParams& f = current_format;
    EXPECT_EQ(page.width(), static_cast<int>(f.pagewidth * zoom));
    EXPECT_EQ(page.height(), static_cast<int>(f.pageheight * zoom));

    const int left = static_cast<int>(f.leftmargin * zoom);
    // Allows two pixels beyond the staff's right end.
    const int right = static_cast<int>((f.leftmargin + f.staffwidth) * zoom) + 2;
    const int top = static_cast<int>(f.topmargin * zoom);
    const int bottom = static_cast<int>((f.pageheight - f.botmargin) * zoom);
    const int centre = page.width() / 2;
    int inside = 0, outside = 0, ground = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb c = page.pixel(x, y);
            // Grey left showing would mean the white page fill missed a spot.
            if (c == qRgb(150, 150, 150))
                ++ground;
            if (!is_ink(c))
                continue;
            const bool in_margins = x >= left && x < right && y >= top && y < bottom;
            // The header line and the page number live in the top and bottom
            // margins, centred.
            const bool frame_text = std::abs(x - centre) < 30 * zoom && (y < top || y >= bottom);
            // Text of the page frame, within 60 pixels of the centre at this zoom, goes into
            // neither count.
            if (in_margins)
                ++inside;
            else if (!frame_text)
                ++outside;
        }
    EXPECT_EQ(ground, 0) << "the page background covers the whole page";
    // Keeps a blank page from passing, since it would have no ink outside either.
    EXPECT_GT(inside, 5000);
    EXPECT_EQ(outside, 0);

    // Both staves of the system are there, all across.
    int long_rows = 0;
    for (int y = top; y < bottom; ++y) {
        int run = 0, best = 0;
        for (int x = left; x < right; ++x) {
            // Length of the unbroken ink up to this pixel; a gap starts it again from 0.
            run = is_ink(page.pixel(x, y)) ? run + 1 : 0;
            best = std::max(best, run);
        }
        // Only a staff line is inked without a break over 80 percent of the width. One line may
        // cover more than one pixel row, so the count below is a minimum.
        if (best > (right - left) * 0.8)
            ++long_rows;
    }
    EXPECT_GE(long_rows, 2 * 5) << "two staves of five lines";
}

// A page printed at 300 dpi, drawn through a painter as a printer is: at the
// printer's resolution, and at 72 dpi scaled up to it as a preview scales
// its pages. The emblem in the middle of the page stays a light tint: no
// coarse black grid over the music.
TEST_F(PagePixels, PrintedPageKeepsTheEmblemLight)
{
    run("X:1\nT:Emblem\nK:C\nCDEF GABc|]\n");
    const FormatParams& f = current_format;
    constexpr float dpi = 300;
    const int w = static_cast<int>(f.pagewidth * dpi / 72), h = static_cast<int>(f.pageheight * dpi / 72);
    struct Print {
        const char* name;
        float zoom;            // device pixels per point that the drawing uses
        float painter_scale;   // what the painter scales that by
    };
    for (const Print& print : {Print{"printer", dpi / 72, 1}, Print{"preview", 1, dpi / 72}}) {
        SCOPED_TRACE(print.name);
        QImage page(w, h, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            painter.scale(print.painter_scale, print.painter_scale);
            lorv::PaintDeviceContext dc(
                &painter,
                lorv::Rect{0, 0, static_cast<int>(w / print.painter_scale), static_cast<int>(h / print.painter_scale)});
            ASSERT_EQ(draw_all_pages(dc, print.zoom, nullptr, nullptr), 1);
        }
        // Round the emblem's centre, well inside its outline; nothing else is drawn there.
        const int cx = static_cast<int>((f.pagewidth / 2 - 28.35f) * dpi / 72);
        const int cy = static_cast<int>((f.pageheight / 2 + 56.7f) * dpi / 72);
        const int half = static_cast<int>(60 * dpi / 72);
        // Light: every 8 x 8 block as light as the dots of one pixel in
        // sixteen look, whether the tint is dots at device pixels or grey.
        int darkest_block = 255 * 64, tinted = 0;
        for (int by = cy - half; by < cy + half; by += 8)
            for (int bx = cx - half; bx < cx + half; bx += 8) {
                int sum = 0;
                for (int y = by; y < by + 8; ++y)
                    for (int x = bx; x < bx + 8; ++x) {
                        const int grey = qGray(page.pixel(x, y));
                        sum += grey;
                        tinted += grey < 250;
                    }
                darkest_block = std::min(darkest_block, sum);
            }
        EXPECT_GE(darkest_block / 64, 225);
        EXPECT_GT(tinted, 100) << "the emblem is drawn";
    }
}

}   // namespace
