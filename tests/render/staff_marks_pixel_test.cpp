// The marks of a staff line on a rendered page: present where they belong and
// nowhere else.
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "render/page_images.h"
#include "score_run.h"

namespace {

class StaffMarksPixels : public ScoreRun {
protected:
    QImage page(const std::string& music)
    {
        run("X:1\nT:Marks\nM:4/4\nL:1/8\nK:C\n" + music);
        const std::vector<QImage> pages = render_page_images(zoom);
        EXPECT_FALSE(pages.empty());
        return pages.empty() ? QImage() : pages[0].convertToFormat(QImage::Format_RGB32);
    }

    static bool ink(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

    // The rows of the first staff's five lines, top to bottom: the first five
    // long rows at equal distances (a bracket line above is long too).
    static std::vector<int> staff_rows(const QImage& image)
    {
        std::vector<int> rows;
        for (int y = 0; y < image.height(); ++y) {
            int dark = 0;
            for (int x = 0; x < image.width(); ++x)
                dark += ink(image, x, y);
            if (dark > image.width() * 2 / 5 && (rows.empty() || y > rows.back() + 1))
                rows.push_back(y);
        }
        for (std::size_t i = 0; i + 4 < rows.size(); ++i) {
            const int gap = rows[i + 1] - rows[i];
            bool equal = gap > 2;
            for (std::size_t k = i + 1; k < i + 4; ++k)
                equal = equal && std::abs(rows[k + 1] - rows[k] - gap) <= 1;
            if (equal)
                return std::vector<int>(rows.begin() + i, rows.begin() + i + 5);
        }
        return {};
    }

    static int longest_run(const QImage& image, int y)
    {
        int best = 0, run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = ink(image, x, y) ? run + 1 : 0;
            best = std::max(best, run);
        }
        return best;
    }

    const float zoom = 4;
};

TEST_F(StaffMarksPixels, SlursAndHairpinsInkOnlyAboveTheirNotes)
{
    const QImage plain = page("c2 e2 g2 c'2 | c'2 g2 e2 c2 | d'8 |]\n");
    const QImage marked = page("(c2 e2 g2 c'2) | (< c'2 g2 e2 c2 <) | (>d'8>) |]\n");
    ASSERT_EQ(plain.size(), marked.size());
    const std::vector<int> rows = staff_rows(plain);
    ASSERT_EQ(rows.size(), 5u);
    const float unit = (rows[4] - rows[0]) / 24.0f;
    EXPECT_NEAR(unit, zoom * current_format.scale, 0.5f);

    int changed = 0, lowest = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != marked.pixel(x, y)) {
                ++changed;
                lowest = std::max(lowest, y);
            }
    // A slur and two wedges of real length, and all of them over the middle line.
    EXPECT_GT(changed, 300);
    EXPECT_LT(lowest, rows[2]);
}

TEST_F(StaffMarksPixels, EndingBracketBeamsAndLyricsShow)
{
    const QImage image = page("|1 cccc gggg :|2 cccc gggg |]\nw:la la la la la la la la la la la la la la la la\n");
    const std::vector<int> rows = staff_rows(image);
    ASSERT_EQ(rows.size(), 5u);
    const float unit = (rows[4] - rows[0]) / 24.0f;
    const int bottom = rows[4];

    // The bracket's top line at 45: a long straight run.
    int bracket = 0;
    for (int y = bottom - static_cast<int>(47 * unit); y <= bottom - static_cast<int>(43 * unit); ++y)
        bracket = std::max(bracket, longest_run(image, y));
    EXPECT_GT(bracket, 60 * unit);

    // The flat beams of the c groups hang under the staff (from -5 to -7.6).
    int beam = 0;
    for (int y = bottom + static_cast<int>(2 * unit); y <= bottom + static_cast<int>(12 * unit); ++y)
        beam = std::max(beam, longest_run(image, y));
    EXPECT_GT(beam, 25 * unit);

    // Lyrics under the staff.
    int words = 0;
    for (int y = bottom + static_cast<int>(15 * unit); y < bottom + static_cast<int>(40 * unit); ++y)
        for (int x = 0; x < image.width(); ++x)
            words += ink(image, x, y);
    EXPECT_GT(words, 200);
}

}  // namespace
