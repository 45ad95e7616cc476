#include "platform/device_context_raster.h"

#include <QImage>
#include <cstring>
#include <gtest/gtest.h>

using namespace lorv;

namespace {

QImage blank(QImage::Format format)
{
    QImage image(37, 9, format);
    if (format == QImage::Format_Mono) {
        image.setColor(0, qRgb(0, 0, 0));
        image.setColor(1, qRgb(255, 255, 255));
        // Mixed bits, so a span that writes a byte whole where it should
        // keep some of its bits shows.
        for (int y = 0; y < image.height(); ++y)
            std::memset(image.scanLine(y), y % 2 ? 0x5A : 0xC3, static_cast<std::size_t>(image.bytesPerLine()));
    } else {
        image.fill(qRgb(0, 0, 255));
    }
    return image;
}

bool same(QImage::Format format, QRgb a, QRgb b)
{
    if (format == QImage::Format_Mono)
        return (qGray(a) >= 128) == (qGray(b) >= 128);
    return (a & 0xFFFFFF) == (b & 0xFFFFFF);
}

}   // namespace

// A patterned span takes the background colour where the pattern's bit for
// its device column is set and the text colour where it is clear, in every
// format, and leaves the pixels beside it alone.
TEST(Raster, PatternedSpansFollowThePatternInEveryFormat)
{
    const Rgb red{255, 0, 0}, yellow{255, 255, 0};
    const std::array<std::uint8_t, 8> rows{0x77, 0xFF, 0x00, 0x81, 0x5A, 0x0F, 0xF0, 0x3C};
    struct Case {
        int y, x0, x1;
        Rgb text, background;
    };
    const Case cases[] = {
        {0, 0, 37, red, yellow},      // whole row, partial last byte
        {1, 3, 5, red, yellow},       // inside one byte
        {2, 5, 30, red, yellow},      // partial, whole and partial bytes
        {3, 8, 16, red, yellow},      // exactly one byte
        {4, -4, 12, yellow, red},     // clipped on the left, colours swapped
        {5, 30, 60, red, red},        // clipped on the right, one colour
        {6, 1, 36, yellow, yellow},   // both colours light
        {7, 9, 9, red, yellow},       // empty
    };
    for (QImage::Format format :
         {QImage::Format_Mono, QImage::Format_RGB16, QImage::Format_BGR888, QImage::Format_RGB32}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "format " << format << " row " << c.y << " [" << c.x0 << ", " << c.x1 << ")");
            QImage image = blank(format);
            const QImage before = image.copy();
            const raster::Ink ink = raster::patterned(*create_pattern_brush(rows), c.text, c.background);
            raster::fill_span(image, image.rect(), c.y, c.x0, c.x1, ink);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    QRgb want = before.pixel(x, y);
                    if (y == c.y && x >= c.x0 && x < c.x1) {
                        const Rgb colour =
                            (rows[static_cast<std::size_t>(y & 7)] & (0x80 >> (x & 7))) ? c.background : c.text;
                        want = qRgb(colour.r, colour.g, colour.b);
                    }
                    EXPECT_TRUE(same(format, image.pixel(x, y), want)) << x << "," << y;
                }
        }
    }
}

// Colour spans of a pattern are copied from its rows laid out once: spans of
// every phase, one wider than any before (the rows are laid out again), one
// that fits the rows only without its phase, one wider than they are ever
// kept, and a change of pattern or colour in between all follow the pattern.
TEST(Raster, PatternedSpansOfManyWidthsFollowThePattern)
{
    const Rgb red{255, 0, 0}, yellow{255, 255, 0}, white{255, 255, 255};
    const std::array<std::uint8_t, 8> emblem{0x77, 0xFF, 0xFF, 0xFF, 0x77, 0xFF, 0xFF, 0xFF};
    const std::array<std::uint8_t, 8> other{0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
    struct Case {
        int y, x0, x1;
        const std::array<std::uint8_t, 8>* rows;
        Rgb text, background;
    };
    const Case cases[] = {
        {0, 0, 40, &emblem, red, white},   {1, 7, 300, &emblem, red, white},   {2, 3, 301, &emblem, red, white},
        {3, 5, 2000, &emblem, red, white}, {4, 1, 9000, &emblem, red, white},  {5, 6, 310, &other, red, yellow},
        {6, 2, 330, &other, yellow, red},  {10, 7, 2012, &other, yellow, red}, {7, 9, 4100, &other, yellow, red},
        {9, 11, 12, &emblem, red, white},  {12, 4, 4104, &emblem, red, white}, {13, 0, 8999, &emblem, red, white},
    };
    QImage image(9001, 14, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 255));
    QImage want = image.copy();
    for (const Case& c : cases) {
        raster::fill_span(image, image.rect(), c.y, c.x0, c.x1,
                          raster::patterned(*create_pattern_brush(*c.rows), c.text, c.background));
        for (int x = c.x0; x < c.x1; ++x) {
            const Rgb colour =
                ((*c.rows)[static_cast<std::size_t>(c.y & 7)] & (0x80 >> (x & 7))) ? c.background : c.text;
            want.setPixel(x, c.y, qRgb(colour.r, colour.g, colour.b));
        }
        SCOPED_TRACE(testing::Message() << "row " << c.y << " [" << c.x0 << ", " << c.x1 << ")");
        ASSERT_EQ(image, want);
    }
}

// A thin line sets, at step i along its major axis, the pixel whose minor
// coordinate is i * minor / steps rounded half up, end point excluded; in
// every direction and slope (vertical ones included), and when the clip cuts
// off its start, so that the stepping begins part way along.
TEST(Raster, ThinLinesStepToTheRoundedExactPosition)
{
    const QPoint ends[] = {{30, 4},   {2, 8},   {36, 0}, {5, 1},   {19, 8},   {-40, 3}, {60, 7},
                           {21, -30}, {17, 40}, {8, 4},  {18, 30}, {18, -25}, {18, 7}};
    const QRect clips[] = {QRect(0, 0, 37, 9), QRect(6, 2, 20, 5)};
    const QPoint start(18, 4);
    for (const QRect& clip : clips) {
        for (QPoint end : ends) {
            for (bool reversed : {false, true}) {
                const QPoint a = reversed ? end : start, b = reversed ? start : end;
                SCOPED_TRACE(testing::Message()
                             << "(" << a.x() << "," << a.y() << ") to (" << b.x() << "," << b.y() << ") clip "
                             << clip.x() << "," << clip.y() << " " << clip.width() << "x" << clip.height());
                QImage image = blank(QImage::Format_RGB32);
                QImage want = image.copy();
                raster::thin_line(image, clip, a, b, raster::solid(Rgb{255, 0, 0}));
                const long long dx = std::llabs(static_cast<long long>(b.x()) - a.x()),
                                dy = std::llabs(static_cast<long long>(b.y()) - a.y());
                const bool x_major = dx >= dy;
                const long long steps = x_major ? dx : dy, minor = x_major ? dy : dx;
                const int sx = b.x() > a.x() ? 1 : -1, sy = b.y() > a.y() ? 1 : -1;
                for (long long i = 0; i < steps; ++i) {
                    const long long m = (2 * i * minor + steps) / (2 * steps);
                    const int x = static_cast<int>(a.x() + (x_major ? sx * i : sx * m));
                    const int y = static_cast<int>(a.y() + (x_major ? sy * m : sy * i));
                    if (clip.contains(x, y))
                        want.setPixel(x, y, qRgb(255, 0, 0));
                }
                EXPECT_EQ(image, want);
            }
        }
    }
}
