#pragma once
// The paper of a memory context's bitmap. Pages and views fill the whole
// bitmap with one colour before each drawing, and a page of music inks a part
// of it: after such a fill the columns drawn on in each row are noted, so
// that the next fill of that colour clears only those. Pixels outside them are
// still the paper, so the result is the same as filling everything.
#include "platform/device_context_objects.h"

#include <QImage>
#include <QRect>
#include <cstdint>
#include <vector>

namespace lorv {

class PaperRows {
public:
    // The whole of image now holds colour.
    void papered(const QImage& image, Rgb colour);
    // Pixels inside device_rect may have changed (an invalid one: none).
    void drawn(const QRect& device_rect)
    {
        if (valid_)
            note(device_rect);
    }
    // Any pixel may have changed.
    void forget() { valid_ = false; }

    // Around every drawing call of the context: a change made by anyone else
    // between two calls (a caller writing the bitmap's pixels) shows in the
    // image's key, which our own writes move too.
    void before_drawing(const QImage& image)
    {
        if (valid_ && image.cacheKey() != key_)
            valid_ = false;
    }
    void after_drawing(const QImage& image)
    {
        if (valid_)
            key_ = image.cacheKey();
    }

    // Whether image is still the paper of colour outside the noted columns.
    bool holds(const QImage& image, Rgb colour) const
    {
        return valid_ && colour == colour_ && image.cacheKey() == key_ && image.height() == height();
    }
    // Whether pixels [x0, x1) of row y (inside the image) are known to hold colour.
    bool holds(int y, int x0, int x1, Rgb colour) const
    {
        if (!valid_ || !(colour == colour_))
            return false;
        const std::size_t row = static_cast<std::size_t>(y);
        return left_[row] >= right_[row] || x1 <= left_[row] || x0 >= right_[row];
    }
    // The columns [x0, x1) of row y (inside the image) noted since the last
    // whole fill; x0 >= x1 when none. Meaningful only where holds(image, colour).
    void drawn_columns(int y, int& x0, int& x1) const
    {
        x0 = left_[static_cast<std::size_t>(y)];
        x1 = right_[static_cast<std::size_t>(y)];
    }

    // The noted columns: runs of rows with the same [x0, x1), clean rows
    // left out, handed to clear(QRect).
    template <class Clear>
    void for_each_drawn(Clear&& clear) const
    {
        for (int y = first_; y <= last_;) {
            const std::size_t row = static_cast<std::size_t>(y);
            int end = y + 1;
            while (end <= last_ && left_[static_cast<std::size_t>(end)] == left_[row] &&
                   right_[static_cast<std::size_t>(end)] == right_[row])
                ++end;
            if (left_[row] < right_[row])
                clear(QRect(left_[row], y, right_[row] - left_[row], end - y));
            y = end;
        }
    }

private:
    int height() const { return static_cast<int>(left_.size()); }
    void note(const QRect& device_rect);

    bool valid_ = false;
    qint64 key_ = 0;
    Rgb colour_;
    int width_ = 0;
    int first_ = 0, last_ = -1;   // the rows noted lie in [first_, last_]
    // The columns [left_, right_) of each row, empty when left_ >= right_;
    // two arrays, so that noting a tall shape's rows is vectorised.
    std::vector<int> left_, right_;
};

}   // namespace lorv
