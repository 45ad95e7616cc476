#include "platform/device_pixels.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace lorv {

qreal device_pixel_ratio(const QPaintDevice* device)
{
    const qreal ratio = device ? device->devicePixelRatioF() : 1.0;
    return ratio > 0 && std::isfinite(ratio) ? ratio : 1.0;
}

qreal painter_pixel_ratio(const QPainter& painter) { return device_pixel_ratio(painter.device()); }

int device_pixels(int logical, qreal ratio)
{
    if (logical <= 0)
        return 0;
    // A hair below the whole pixel counts as it (1.5 x 3 is 4.5000001 in floats).
    return static_cast<int>(std::ceil(static_cast<double>(logical) * ratio - 1e-6));
}

QSize device_pixels(QSize logical, qreal ratio)
{
    return QSize(device_pixels(logical.width(), ratio), device_pixels(logical.height(), ratio));
}

QImage device_image(QSize logical, qreal ratio, QImage::Format format, Qt::GlobalColor fill)
{
    QImage image(device_pixels(logical, ratio).expandedTo(QSize(1, 1)), format);
    image.setDevicePixelRatio(ratio);
    image.fill(fill);
    return image;
}

QPixmap device_pixmap(QSize logical, qreal ratio, Qt::GlobalColor fill)
{
    QPixmap pixmap(device_pixels(logical, ratio).expandedTo(QSize(1, 1)));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(fill);
    return pixmap;
}

QImage drawn_image(QSize logical, qreal ratio, const LogicalPainting& draw)
{
    QImage image = device_image(logical, ratio);
    if (draw) {
        QPainter painter(&image);
        draw(painter);
    }
    return image;
}

QIcon drawn_icon(QSize logical, const LogicalPainting& draw)
{
    QIcon icon;
    for (const qreal ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0})
        icon.addPixmap(QPixmap::fromImage(drawn_image(logical, ratio, draw)));
    return icon;
}

DevicePixelPainting::DevicePixelPainting(QPainter& painter)
    : painter_(painter), saved_(painter.worldTransform()), ratio_(1)
{
    // world x rest = device; the new world makes device = a whole-pixel shift.
    const QTransform device = painter.deviceTransform();
    bool invertible = false;
    const QTransform world_inverse = saved_.inverted(&invertible);
    if (!invertible)
        return;
    const QTransform rest = world_inverse * device;
    // The ratio the painter really draws at: a widget rendered into a picture
    // of another ratio paints through a painter that reports the widget.
    if (!(rest.m11() > 0) || !std::isfinite(rest.m11()))
        return;
    ratio_ = rest.m11();
    const QTransform rest_inverse = rest.inverted(&invertible);
    if (!invertible)
        return;
    const QTransform target = QTransform::fromTranslate(std::round(device.dx()), std::round(device.dy()));
    painter.setWorldTransform(target * rest_inverse);
}

DevicePixelPainting::~DevicePixelPainting() { painter_.setWorldTransform(saved_); }

}   // namespace lorv
