/*
 * Keeps for each bitmap row one span of columns drawn on since the last whole fill: papered
 * empties the spans, note widens them, and gaps between shapes are included.
 */
#include "platform/device_context_image_paper.h"

#include <algorithm>

namespace lorv {

void PaperRows::papered(const QImage& image, Rgb colour)
{
    valid_ = !image.isNull();
    colour_ = colour;
    width_ = image.width();
    // Left at the width and right at 0 mark a clean row, and let the first min and max take the
    // shape's own bounds.
    left_.assign(static_cast<std::size_t>(std::max(0, image.height())), width_);
    right_.assign(left_.size(), 0);
    first_ = height();
    last_ = -1;
    key_ = image.cacheKey();
}

void PaperRows::note(const QRect& device_rect)
{
    // Clipped by hand: QRect's operators are calls, and shapes are many.
    const int top = std::max(device_rect.top(), 0), bottom = std::min(device_rect.bottom(), height() - 1);
    // QRect's right is inclusive, so columns 2 to 4 become [2, 5).
    const int x0 = std::max(device_rect.left(), 0), x1 = std::min(device_rect.right() + 1, width_);
    if (top > bottom || x0 >= x1)
        return;
    first_ = std::min(first_, top);
    last_ = std::max(last_, bottom);
    int* left = left_.data();
    int* right = right_.data();
    for (int y = top; y <= bottom; ++y) {
        left[y] = std::min(left[y], x0);
        right[y] = std::max(right[y], x1);
    }
}

}   // namespace lorv
