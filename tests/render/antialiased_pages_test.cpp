// Pages and the continuous line drawn through the supersampling renderer: the
// same pictures as the direct drawing, the ink in the same places, only with
// grey levels at its edges.
#include <gtest/gtest.h>

#include <QColor>
#include <QRect>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "render/page_images.h"
#include "score_run.h"

namespace {

struct Ink {
    QRect box;          // pixels darker than mid grey
    int edges = 0;      // pixels neither near white nor near black
    bool grey = true;   // every pixel has equal channels
};

Ink ink_of(const QImage& image, const QRect& area)
{
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c))
                ink.grey = false;
            const int level = qGray(c);
            if (level < 128)
                ink.box |= QRect(x, y, 1, 1);
            if (level > 24 && level < 230)
                ++ink.edges;
        }
    return ink;
}

void expect_near(const QRect& a, const QRect& b, int slack)
{
    EXPECT_LE(std::abs(a.left() - b.left()), slack) << a.left() << " " << b.left();
    EXPECT_LE(std::abs(a.top() - b.top()), slack) << a.top() << " " << b.top();
    EXPECT_LE(std::abs(a.right() - b.right()), slack) << a.right() << " " << b.right();
    EXPECT_LE(std::abs(a.bottom() - b.bottom()), slack) << a.bottom() << " " << b.bottom();
}

class AntialiasedPages : public ScoreRun {
protected:
    void SetUp() override
    {
        ScoreRun::SetUp();
        std::ifstream in(LORV_TEST_DATA "/render/two_voices.abc", std::ios::binary);
        ASSERT_TRUE(in);
        std::stringstream text;
        text << in.rdbuf();
        run(text.str());
    }
};

TEST_F(AntialiasedPages, PagesKeepTheirInkAndGainGreyEdges)
{
    const float zoom = 1.5f;
    const std::vector<QImage> direct = render_page_images(zoom);
    ASSERT_EQ(direct.size(), 1u);
    // The systems and the heading, above the emblem in the middle of the page.
    const QRect top(0, 0, direct[0].width(), direct[0].height() / 3);
    const Ink plain = ink_of(direct[0], top);
    ASSERT_FALSE(plain.box.isEmpty());
    EXPECT_EQ(plain.edges, 0);   // the direct drawing is not smoothed

    for (const int factor : {2, 4, 8}) {
        const std::vector<QImage> smooth = render_page_images(zoom, factor);
        ASSERT_EQ(smooth.size(), 1u) << factor;
        ASSERT_EQ(smooth[0].size(), direct[0].size()) << factor;
        const Ink ink = ink_of(smooth[0], top);
        EXPECT_TRUE(ink.grey) << factor;
        // Heads, clefs, curves and texts gain grey edges; the staff lines,
        // stems and bar lines stay on whole pixels and add none.
        EXPECT_GT(ink.edges, 1500) << factor;
        expect_near(ink.box, plain.box, 2);
    }
}

TEST_F(AntialiasedPages, TheContinuousLineToo)
{
    const QImage direct = render_continuous_image(1.5f);
    const QImage smooth = render_continuous_image(1.5f, 30000, 4);
    ASSERT_EQ(smooth.size(), direct.size());
    const Ink plain = ink_of(direct, direct.rect());
    const Ink ink = ink_of(smooth, smooth.rect());
    ASSERT_FALSE(plain.box.isEmpty());
    EXPECT_EQ(plain.edges, 0);
    EXPECT_TRUE(ink.grey);
    EXPECT_GT(ink.edges, 2000);
    expect_near(ink.box, plain.box, 2);

    // Laying out again after the supersampled picture gives the direct one.
    EXPECT_EQ(render_continuous_image(1.5f), direct);
}

}   // namespace
