// The marks of a staff line on a rendered page: present where they belong and
// nowhere else.
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "page_pixels.h"
#include "score_run.h"

namespace {

class StaffMarksPixels : public ScoreRun {
protected:
    QImage page(const std::string& music)
    {
        run("X:1\nT:Marks\nM:4/4\nL:1/8\nK:C\n" + music);
        return first_page_image(zoom);
    }

    // The rows of the first staff's five lines, top to bottom.
    static std::vector<int> staff_rows(const QImage& image) { return line_rows(image, 5); }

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

}   // namespace
