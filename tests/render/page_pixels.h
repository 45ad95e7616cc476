#pragma once
// Reading the pages that the page view draws: which pixels are ink, and the
// rows of a staff's evenly spaced lines.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <vector>

#include "render/page_images.h"

inline bool ink(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

// The first page of what the last engine run left, at zoom pixels per point,
// in 32-bit colour; a null image (and a failure) when there is none.
inline QImage first_page_image(float zoom)
{
    const std::vector<QImage> pages = render_page_images(zoom);
    EXPECT_FALSE(pages.empty());
    return pages.empty() ? QImage() : pages[0].convertToFormat(QImage::Format_RGB32);
}

// The rows of the first system's lines, top to bottom: the first count long
// rows at equal distances (a bracket line above is long too). Empty when no
// such rows are found.
inline std::vector<int> line_rows(const QImage& image, int count)
{
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        int dark = 0;
        for (int x = 0; x < image.width(); ++x)
            dark += ink(image, x, y);
        if (dark > image.width() * 2 / 5 && (rows.empty() || y > rows.back() + 1))
            rows.push_back(y);
    }
    const std::size_t last = static_cast<std::size_t>(count - 1);
    for (std::size_t i = 0; i + last < rows.size(); ++i) {
        const int gap = rows[i + 1] - rows[i];
        bool equal = gap > 2;
        for (std::size_t k = i + 1; k < i + last; ++k)
            equal = equal && std::abs(rows[k + 1] - rows[k] - gap) <= 1;
        if (equal)
            return std::vector<int>(rows.begin() + i, rows.begin() + i + count);
    }
    return {};
}
