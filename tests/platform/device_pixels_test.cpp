// Pictures at a screen's device pixel ratio: device sizes that cover the
// logical ones, and painting in device pixels through a logical painter.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "platform/device_pixels.h"

namespace {

TEST(DevicePixels, SizesCoverTheLogicalPixels)
{
    const struct {
        int logical;
        qreal ratio;
        int device;
    } cases[] = {{10, 1, 10},  {10, 2, 20},   {3, 1.5, 5}, {4, 1.5, 6},
                 {5, 1.25, 7}, {8, 1.25, 10}, {0, 2, 0},   {-3, 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.logical << " at " << c.ratio);
        EXPECT_EQ(lorv::device_pixels(c.logical, c.ratio), c.device);
    }
    const QImage image = lorv::device_image(QSize(16, 15), 1.5);
    EXPECT_EQ(image.size(), QSize(24, 23));
    EXPECT_EQ(image.devicePixelRatio(), 1.5);
    EXPECT_EQ(qAlpha(image.pixel(3, 3)), 0);
}

// A logical offset of 1 at ratio 1.5 puts the origin at device 1.5: while
// painting in device pixels one unit is one device pixel from the whole pixel
// nearest to it, and pictures are copied one to one; afterwards the painter
// is back in logical pixels.
TEST(DevicePixels, PaintingInWholeDevicePixels)
{
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        // Three device pixels of three colours, copied one to one.
        QImage picture(3, 1, QImage::Format_RGB32);
        picture.setPixel(0, 0, qRgb(255, 0, 0));
        picture.setPixel(1, 0, qRgb(0, 255, 0));
        picture.setPixel(2, 0, qRgb(0, 0, 255));
        QImage image(40, 40, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(1, 1);
        {
            const lorv::DevicePixelPainting device(painter);
            EXPECT_EQ(device.ratio(), ratio);
            painter.fillRect(QRect(0, 0, 1, 1), Qt::black);
            painter.drawImage(QPoint(4, 0), picture);
        }
        // Back in logical pixels afterwards.
        painter.fillRect(QRect(10, 10, 2, 2), Qt::black);
        painter.end();
        image.setDevicePixelRatio(1);
        const int at = static_cast<int>(std::round(ratio));
        int black = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                black += image.pixel(x, y) == qRgb(0, 0, 0);
        EXPECT_EQ(black, 1);
        EXPECT_EQ(image.pixel(at, at), qRgb(0, 0, 0));
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.pixel(at + 4 + x, at), picture.pixel(x, 0)) << x;
        EXPECT_EQ(image.pixel(at + 3, at), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(at + 7, at), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(at + 4, at + 1), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(static_cast<int>(12 * ratio), static_cast<int>(12 * ratio)), qRgb(0, 0, 0));
    }
}

}   // namespace
