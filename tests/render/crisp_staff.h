#pragma once
// Reading the staff lines of a picture the views show: each staff line's ink
// one row (two rows of equal total only where the pen is wider than a pixel),
// all five equally dark, at spacings one pixel apart at most.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace crisp_staff {

// Ink of a pixel, 0 (white, or the 254 of a factor-4 white cell) to 255.
inline int ink_at(const QImage& image, int x, int y) { return std::max(0, 254 - qGray(image.pixel(x, y))); }

struct Run {
    int top = 0, rows = 0, total = 0;
};

inline std::vector<Run> ink_runs(const QImage& image, int x)
{
    std::vector<Run> runs;
    for (int y = 0; y < image.height(); ++y) {
        const int v = ink_at(image, x, y);
        if (v == 0)
            continue;
        if (!runs.empty() && runs.back().top + runs.back().rows == y) {
            ++runs.back().rows;
            runs.back().total += v;
        } else {
            runs.push_back(Run{y, 1, v});
        }
    }
    return runs;
}

inline bool same_runs(const std::vector<Run>& a, const std::vector<Run>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Run& p, const Run& q) {
        return p.top == q.top && p.rows == q.rows && p.total == q.total;
    });
}

// The first five runs of a column that lie about spacing apart, where the two
// columns on each side show the same ink (nothing but horizontal lines cross
// it): a column through the top staff only.
inline std::vector<Run> staff_in_column(const QImage& image, int x, float spacing)
{
    if (x < 2 || x + 2 >= image.width())
        return {};
    const std::vector<Run> runs = ink_runs(image, x);
    for (const int dx : {-2, -1, 1, 2})
        if (!same_runs(runs, ink_runs(image, x + dx)))
            return {};
    for (std::size_t i = 0; i + 5 <= runs.size(); ++i) {
        bool staff = true;
        for (std::size_t k = i; k < i + 5 && staff; ++k) {
            staff = runs[k].rows <= 4;
            if (k > i)
                staff = staff && std::fabs(static_cast<float>(runs[k].top - runs[k - 1].top) - spacing) <= 1.5f;
        }
        if (staff)
            return std::vector<Run>(runs.begin() + static_cast<long>(i), runs.begin() + static_cast<long>(i) + 5);
    }
    return {};
}

// Every column through the top staff alone: each line one row (or two where
// the pen is wider than a pixel), all five of one total, spacings within a pixel.
// scale: of the layout (the format's on pages, 1 on the continuous line).
inline void expect_crisp_staff(const QImage& image, float zoom, float scale)
{
    ASSERT_FALSE(image.isNull());
    const float spacing = 6 * scale * zoom;
    const float pen = 0.8f * scale * zoom;
    int columns = 0;
    for (int x = 0; x < image.width(); ++x) {
        const std::vector<Run> staff = staff_in_column(image, x, spacing);
        if (staff.empty())
            continue;
        ++columns;
        int widest = 0, narrowest = 1 << 20;
        for (std::size_t k = 0; k < staff.size(); ++k) {
            SCOPED_TRACE("column " + std::to_string(x) + ", line " + std::to_string(k));
            EXPECT_LE(staff[k].rows, pen > 1.0f ? 2 : 1) << "rows from " << staff[k].top;
            EXPECT_EQ(staff[k].total, staff[0].total);
            if (k > 0) {
                widest = std::max(widest, staff[k].top - staff[k - 1].top);
                narrowest = std::min(narrowest, staff[k].top - staff[k - 1].top);
            }
        }
        EXPECT_LE(widest - narrowest, 1) << "column " << x;
        if (::testing::Test::HasFailure())
            return;
    }
    // The staff was found: a stretch of it shows only the lines.
    EXPECT_GE(columns, 10);
}

}   // namespace crisp_staff
