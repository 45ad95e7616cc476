#pragma once
// Pictures drawn by the program at the screen's device pixel ratio. A widget
// is laid out in logical pixels; on a high-density screen (ratio 1.25, 1.5,
// 2) each logical pixel covers several device pixels, and a picture made at
// the logical size is enlarged by Qt, blocky. The helpers make pictures in
// device pixels that Qt draws one to one.
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QTransform>
#include <functional>

class QPainter;
class QPaintDevice;

namespace lorv {

// The ratio of the device a painter draws on (1 when none or not positive).
qreal painter_pixel_ratio(const QPainter& painter);
qreal device_pixel_ratio(const QPaintDevice* device);

// Device pixels that cover a logical length or size (rounded up, so that the
// last logical pixel is covered on fractional ratios; at least 0).
int device_pixels(int logical, qreal ratio);
QSize device_pixels(QSize logical, qreal ratio);

// A picture of logical size at ratio: device-sized pixels, marked with the
// ratio so that painters on it and drawing it work in logical pixels.
// Filled with fill (transparent by default).
QImage device_image(QSize logical, qreal ratio, QImage::Format format = QImage::Format_ARGB32_Premultiplied,
                    Qt::GlobalColor fill = Qt::transparent);
QPixmap device_pixmap(QSize logical, qreal ratio, Qt::GlobalColor fill = Qt::transparent);

// A picture drawn in logical pixels by draw onto a painter of a device image
// (transparent ground), so that lines, curves and text get the screen's
// resolution.
using LogicalPainting = std::function<void(QPainter& painter)>;
QImage drawn_image(QSize logical, qreal ratio, const LogicalPainting& draw);
// An icon of logical size drawn at the usual screen ratios (1 to 3, in
// quarter steps up to 2), so that Qt picks the device picture of the screen
// instead of enlarging the logical one.
QIcon drawn_icon(QSize logical, const LogicalPainting& draw);

// While it lives, the painter draws in whole device pixels: one unit is one
// device pixel and the origin (the painter's logical 0, 0) is moved to the
// nearest device pixel, so that pictures made in device pixels are copied one
// to one and what is drawn over them lands on the same pixels. The painter's
// world transform is put back afterwards.
class DevicePixelPainting {
public:
    explicit DevicePixelPainting(QPainter& painter);
    ~DevicePixelPainting();
    DevicePixelPainting(const DevicePixelPainting&) = delete;
    DevicePixelPainting& operator=(const DevicePixelPainting&) = delete;
    // Device pixels per logical pixel of the painter (1 when it cannot tell).
    qreal ratio() const { return ratio_; }

private:
    QPainter& painter_;
    QTransform saved_;
    qreal ratio_;
};

}   // namespace lorv
