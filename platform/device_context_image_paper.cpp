#include "platform/device_context_image_paper.h"

#include <algorithm>

namespace lorv {

void PaperRows::papered(const QImage& image, Rgb colour)
{
    valid_ = !image.isNull();
    colour_ = colour;
    width_ = image.width();
    rows_.assign(static_cast<std::size_t>(std::max(0, image.height())), Columns{width_, 0});
    first_ = height();
    last_ = -1;
    key_ = image.cacheKey();
}

void PaperRows::note(const QRect& device_rect)
{
    const QRect r = device_rect.normalized() & QRect(0, 0, width_, height());
    if (r.isEmpty())
        return;
    first_ = std::min(first_, r.top());
    last_ = std::max(last_, r.bottom());
    const int x0 = r.left(), x1 = r.right() + 1;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        Columns& c = rows_[static_cast<std::size_t>(y)];
        c.x0 = std::min(c.x0, x0);
        c.x1 = std::max(c.x1, x1);
    }
}

}   // namespace lorv
