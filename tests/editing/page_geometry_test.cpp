// The page view's grid, page positions, hit tests and scroll steps, and the
// split of laid-out lines into pages.
#include <gtest/gtest.h>

#include <cmath>

#include "editing/page_geometry.h"
#include "notation/format.h"
#include "platform/console.h"
#include "render/graphics.h"
#include "render/output.h"
#include "render/output_pages.h"
#include "tests/engine_state_fixture.h"

namespace {

class PageGeometry : public EngineStateTest {
protected:
    // The base fixture is set up first, then the shared graphics transform is made neutral: no
    // scroll, no translation, scale 1. The geometry functions and ps_user_to_device read this
    // global state, so expected pixel values hold only from this start. The zoom is not set here;
    // the hit test sets it for each case.
    void SetUp() override
    {
        EngineStateTest::SetUp();
        graphics.view_off_x = graphics.view_off_y = 0;
        graphics.trans_x = graphics.trans_y = 0;
        graphics.scale_x = graphics.scale_y = 1;
    }
};

TEST_F(PageGeometry, GridCellsAtAZoom)
{
    PageGrid g;
    // Here the zoom is given and the counts follow from it. Three cells of 309 take 927 of the
    // 1000 pixels and a fourth would not fit; two rows of 437 would need 874 of the 800.
    ArrangePages(g, 1000, 800, 595, 842, 0.5f);
    EXPECT_EQ(g.PagesPerRow, 3);
    EXPECT_EQ(g.PageRows, 1);
    EXPECT_EQ(g.CellWidth, 309);
    EXPECT_EQ(g.CellHeight, 437);
    EXPECT_EQ(g.PageGapX, 5);
    EXPECT_EQ(g.PageGapY, 8);
    EXPECT_EQ(g.GridOffsetX, 35);
    EXPECT_EQ(g.GridOffsetY, 181);
    EXPECT_EQ(g.PageWidth, 595);
    EXPECT_EQ(g.PageHeight, 842);
    // Left to right, then downwards.
    const struct {
        // Origins are negated positions. Page 1 has x -(35 + 5), the grid offset plus the gap.
        // Page 5 is in the second column of the second row: x -40 - 309 = -349, y -8 - 437 = -445.
        int page, x, y;
    } origins[] = {{1, -40, -8}, {3, -658, -8}, {5, -349, -445}};
    for (const auto& o : origins) {
        SCOPED_TRACE(o.page);
        const PagePoint p = GetPageOrigin(g, o.page);
        EXPECT_EQ(p.x, o.x);
        EXPECT_EQ(p.y, o.y);
    }
    // A page wider than the window: no column, pages stacked at x 0.
    ArrangePages(g, 300, 800, 595, 842, 1.0f);
    // Zero is a valid result here, so code that divides by PagesPerRow must handle it first.
    EXPECT_EQ(g.PagesPerRow, 0);
    const PagePoint third = GetPageOrigin(g, 3);
    EXPECT_EQ(third.x, 0);
    EXPECT_EQ(third.y, -2 * g.CellHeight);
}

TEST_F(PageGeometry, EveryMultiPageScreenFitsAndCentresItsGrid)
{
    const struct {
        int w, h;
    } clients[] = {{1200, 800}, {800, 1200}, {1920, 1080}, {640, 300}};
    for (const MultiPageChoice& choice : multi_page_choices) {
        for (const auto& c : clients) {
            SCOPED_TRACE(testing::Message() << choice.command << " in " << c.w << "x" << c.h);
            PageGrid g;
            // In this mode the counts and the layout mode are inputs and must be set before
            // ArrangeMultiPage, which works out the scale from them.
            g.PagesPerScreen = choice.pages;
            g.PageRows = choice.rows;
            g.PagesPerRow = choice.columns;
            g.PageLayoutMode = page_layout_multi;
            ArrangeMultiPage(g, c.w, c.h, 595, 842);
            ASSERT_GT(g.PageScale, 0);
            EXPECT_LE(choice.columns * g.CellWidth, c.w);
            EXPECT_LE(choice.rows * g.CellHeight, c.h);
            // One side is filled (within the rounding), the other centred.
            const int spare_x = c.w - choice.columns * g.CellWidth, spare_y = c.h - choice.rows * g.CellHeight;
            // The tighter side decides the scale, so only one of the two has to be used up. Cell
            // sizes are whole pixels, and each column or row may lose a fraction of one, hence a
            // tolerance that grows with their number.
            EXPECT_TRUE(spare_x <= choice.columns + 1 || spare_y <= choice.rows + 1);
            EXPECT_NEAR(2 * g.GridOffsetX, spare_x, choice.columns + 2);
            EXPECT_NEAR(2 * g.GridOffsetY, spare_y, choice.rows + 2);
            // The next screen's pages take the same cells.
            for (int p = 1; p <= choice.pages; ++p) {
                const PagePoint a = GetPageOrigin(g, p), b = GetPageOrigin(g, p + choice.pages);
                EXPECT_EQ(a.x, b.x);
                EXPECT_EQ(a.y, b.y);
            }
        }
    }
    // A command outside the table gives null, which a caller has to check before using the choice.
    EXPECT_EQ(multi_page_choice(32929), nullptr);
    EXPECT_EQ(multi_page_choice(32925), nullptr);
}

TEST_F(PageGeometry, PagesAreHitWhereTheyAreDrawnAndMissedBetween)
{
    const struct {
        const char* name;
        int layout;
        // Not used by the multi-page case, which takes its scale from ArrangeMultiPage.
        float zoom;
        float scroll_y;
    } cases[] = {
        {"grid at 50 %", page_layout_grid, 0.5f, 0},
        {"grid at 20 %, scrolled", page_layout_grid, 0.2f, -150},
        {"grid at 100 %, one column", page_layout_grid, 1.0f, -400},
        {"multi-page", page_layout_multi, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageGrid g;
        if (c.layout == page_layout_multi) {
            g.PagesPerScreen = 4;
            g.PageRows = 1;
            g.PagesPerRow = 4;
            g.PageLayoutMode = page_layout_multi;
            ArrangeMultiPage(g, 1600, 700, 595, 842);
            // The scale is held both in the grid and in the shared graphics state; the two must
            // agree.
            graphics.zoom = g.PageScale;
        } else {
            ArrangePages(g, 1300, 900, 595, 842, c.zoom);
            graphics.zoom = c.zoom;
        }
        graphics.view_off_x = 0;
        graphics.view_off_y = c.scroll_y;
        const int pages = 4;
        // GetPageRect cuts the page to this clip, so it is made large enough to leave each
        // rectangle whole.
        const PageRect everywhere{-100000, -100000, 100000, 100000};
        for (int p = 1; p <= pages; ++p) {
            SCOPED_TRACE(p);
            const PageRect r = GetPageRect(g, p, everywhere);
            ASSERT_FALSE(r.empty());
            EXPECT_EQ(r.right - r.left, static_cast<int>(g.PageWidth * g.PageScale));
            const PageHit centre = HitTestPage(g, pages, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
            EXPECT_EQ(centre.page, p);
            // A hit is given in page units from the top left corner, with y negative downwards:
            // the middle of an 842 high page is -421. Three pixels of tolerance are 15 units at 20
            // %.
            EXPECT_NEAR(centre.x, g.PageWidth / 2.0f, 3 / graphics.zoom);
            EXPECT_NEAR(centre.y, -g.PageHeight / 2.0f, 3 / graphics.zoom);
            // Just outside the page's left and top edges.
            EXPECT_NE(HitTestPage(g, pages, r.left - 1, r.top + 5).page, p);
            EXPECT_NE(HitTestPage(g, pages, r.left + 5, r.top - 1).page, p);
            // The offsets a page is drawn with put its corner at its rectangle.
            const float ox = graphics.view_off_x, oy = graphics.view_off_y;
            // TranslateToPage puts the page's own offsets in place of the scroll, so the saved
            // scroll is added back before the corner is mapped.
            TranslateToPage(g, p);
            int x = 0, y = 0;
            graphics.view_off_x += ox;
            graphics.view_off_y += oy;
            ps_user_to_device(0, 0, x, y);
            EXPECT_NEAR(x, r.left, 1);
            EXPECT_NEAR(y, r.top, 1);
            // The scroll must be restored, because the next page's rectangle and hit test read the
            // same fields.
            graphics.view_off_x = ox;
            graphics.view_off_y = oy;
        }
        // Far outside every page.
        const PageHit miss = HitTestPage(g, pages, -50, -50);
        // Page -1 means that no page was hit.
        EXPECT_EQ(miss.page, -1);
        // A clip that misses the page gives an empty rectangle.
        EXPECT_TRUE(GetPageRect(g, 1, PageRect{-500, -500, -400, -400}).empty());
    }
}

TEST_F(PageGeometry, ScrollStepsStayInTheRange)
{
    const struct {
        // Codes 0 and 1 step by 10, codes 2 and 3 by 50, and the result is held within 0 to 100:
        // 95 + 10 gives 100, 30 - 50 gives 0. Code 8 leaves the position alone.
        int code, position, expected;
    } grid_steps[] = {{0, 5, 0},    {0, 50, 40}, {1, 95, 100}, {1, 20, 30}, {2, 30, 0},
                      {3, 80, 100}, {3, 20, 70}, {4, 77, 77},  {5, 33, 20}, {8, 20, 20}};
    for (const auto& c : grid_steps) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " at " << c.position);
        const int thumb = c.code == 4 ? 77 : 33;
        EXPECT_EQ(page_grid_scroll_position(c.code, c.position, 0, 100, thumb), c.code == 5 ? c.position : c.expected);
    }
    // Multi-page, 4 pages a screen, 1..20.
    const struct {
        // Codes 2 and 3 move by a screen of four pages, 9 to 5 and 5 to 9. Backward steps stop at
        // 1, forward ones at 16, which is 20 less one screen.
        int code, position, expected;
    } screens[] = {{0, 3, 1}, {0, 9, 8}, {1, 15, 16}, {1, 16, 16}, {2, 9, 5}, {2, 4, 1}, {3, 5, 9}, {3, 16, 16}};
    for (const auto& c : screens) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " at " << c.position);
        const int next = multi_page_scroll_position(c.code, c.position, 1, 20, 4, 0);
        EXPECT_EQ(next, c.expected);
        // The screen starts at 1 + a multiple of the pages per screen.
        EXPECT_EQ((first_page_at(next, 4) - 1) % 4, 0);
        // A position may lie inside a screen: 8 belongs to the screen that starts at page 5.
        EXPECT_LE(first_page_at(next, 4), next);
    }
    // The magnifier stops at 500 % and at 10 %.
    EXPECT_EQ(magnifier_zoom_index(0, true), 0);
    // Zooming in lowers the index, so 0 is the largest zoom and 7 the smallest.
    EXPECT_EQ(magnifier_zoom_index(3, true), 2);
    EXPECT_EQ(magnifier_zoom_index(7, false), 7);
    EXPECT_EQ(magnifier_zoom_index(6, false), 7);
}

class Pagination : public EngineStateTest {
protected:
    // Lines of the given heights on pages with 100 points of room.
    int split(const std::vector<float>& heights)
    {
        current_format.pageheight = 140;
        current_format.topmargin = 20;
        current_format.botmargin = 20;
        // Lines count from 1 in the layout. The first voice carries the whole height and the
        // others are cleared, as the layout is shared state and old extents would add to the line.
        PagedLayout.line_count = static_cast<int>(heights.size());
        for (std::size_t i = 0; i < heights.size(); ++i) {
            PagedLayout.voice_extent[i + 1].fill(0);
            PagedLayout.voice_extent[i + 1][0] = heights[i];
        }
        return paginate_paged_layout(0);
    }
    std::vector<int> first_lines()
    {
        std::vector<int> firsts;
        for (int p = 1; p <= PagedLayout.page_count; ++p)
            firsts.push_back(PagedLayout.page_first_line[p]);
        return firsts;
    }
};

TEST_F(Pagination, OverTallLinesGetAPageEachAndNoPageStaysEmpty)
{
    // Page 1 has 100 - 28.35 points under the heading.
    const struct {
        const char* name;
        std::vector<float> heights;
        std::vector<int> firsts;
    } cases[] = {
        {"fits", {30, 30}, {1}},
        {"over-tall in the middle", {30, 150, 30, 30}, {1, 2, 3}},
        {"over-tall first line", {150, 30}, {1, 2}},
        {"two over-tall lines", {150, 150}, {1, 2}},
        {"each line on its own page", {60, 60, 60}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(split(c.heights), static_cast<int>(c.firsts.size()));
        EXPECT_EQ(first_lines(), c.firsts);
    }
}

TEST_F(Pagination, AScoreOfMoreThanAHundredPagesKeepsTheFirstHundred)
{
    lorv::ConsoleCapture console;
    // Two lines of 90 exceed the 100 points, so each of the 150 lines needs its own page.
    const std::vector<float> heights(150, 90);
    EXPECT_EQ(split(heights), paged_page_capacity);
    EXPECT_EQ(PagedLayout.page_first_line[paged_page_capacity], 100);
    // The stop after the last page: the lines after it are not shown.
    EXPECT_EQ(PagedLayout.page_first_line[paged_page_capacity + 1], 101);
    // The cut must not be silent: the console tells the user that pages are left out.
    EXPECT_NE(console.text().find("only the first 100"), std::string::npos);
}

}   // namespace
