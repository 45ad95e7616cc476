/*
 * Shows a triangle above a tab by saving what lies under it: Draw grabs the pixels of a small box,
 * fills the triangle, and puts the pixels back before the marker moves or goes. Start and SetValue
 * only store numbers, so nothing changes on the surface until Draw is called. Positions are passed
 * in screen coordinates, and ImageMarkerScreen subtracts its origin to reach its own pixels.
 */
#include "ui/screen_marker.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

QImage ImageMarkerScreen::Grab(const QRect& rect) { return image_.copy(rect.translated(-origin_)); }

void ImageMarkerScreen::Put(const QPoint& at, const QImage& pixels)
{
    ++operations_;
    QPainter painter(&image_);
    // Source mode overwrites the alpha too; with normal blending, putting back transparent pixels
    // would leave the triangle visible.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(at - origin_, pixels);
}

void ImageMarkerScreen::FillTriangle(const QPolygon& corners)
{
    ++operations_;
    QPainter painter(&image_);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    painter.drawPolygon(corners.translated(-origin_));
}

OverlayMarkerScreen::OverlayMarkerScreen(QWidget* window) : QWidget(window), ImageMarkerScreen(QImage(), QPoint())
{
    // Lets clicks and drags reach the window beneath the layer.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    window->installEventFilter(this);
    follow_window();
    show();
}

void OverlayMarkerScreen::follow_window()
{
    QWidget* window = parentWidget();
    setGeometry(window->rect());
    raise();
    origin_ = mapToGlobal(QPoint(0, 0));
    // A new blank image is made only when the size differs, so a plain move keeps what is drawn.
    if (image_.size() != size()) {
        image_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        image_.fill(Qt::transparent);
    }
}

bool OverlayMarkerScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        follow_window();
    return QWidget::eventFilter(watched, event);
}

void OverlayMarkerScreen::Put(const QPoint& at, const QImage& pixels)
{
    ImageMarkerScreen::Put(at, pixels);
    update();
}

void OverlayMarkerScreen::FillTriangle(const QPolygon& corners)
{
    ImageMarkerScreen::FillTriangle(corners);
    update();
}

void OverlayMarkerScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

ScreenMarker::ScreenMarker() = default;

// A copy starts with nothing saved, so only the original puts back the pixels it covered.
ScreenMarker::ScreenMarker(const ScreenMarker& other)
    : active_(other.active_), start_(other.start_), value_(other.value_)
{
}

// Puts no pixels back, as no screen is at hand; Draw with value 0 must come first to remove the
// marker.
ScreenMarker::~ScreenMarker() = default;

void ScreenMarker::Start(int active, int value)
{
    active_ = active;
    start_ = value;
    value_ = value;
}

void ScreenMarker::restore(MarkerScreen& screen)
{
    if (saved_ && !saved_->rect.isEmpty())
        screen.Put(saved_->rect.topLeft(), saved_->pixels);
    saved_.reset();
}

void ScreenMarker::Draw(const TabMarkerHost& bar, MarkerScreen& screen)
{
    if (value_ == 0) {
        restore(screen);
        return;
    }
    const QRect tab = bar.GetTabRect(value_);
    const QRect area = bar.GetTabAreaRect();
    int x = tab.left();
    // For a tab partly scrolled off to the left, the marker moves to the visible edge: tab -10..40
    // with area left 20 gives 20.
    if (x < area.left())
        x = std::min(area.left(), tab.right());
    const QPoint at = bar.ClientToScreen(QPoint(x, tab.top()));
    // For at = (100, 50) the box covers x 97..103 and y 43..49, and the tip is at (100, 49), just
    // above the tab.
    const QRect box(at.x() - 3, at.y() - 7, 7, 7);
    if (saved_ && saved_->rect == box)
        return;
    // Must precede Grab: if the old and new boxes overlap, the old triangle would be saved as
    // background.
    restore(screen);
    saved_ = std::make_unique<SaveUnder>(SaveUnder{box, screen.Grab(box)});
    screen.FillTriangle(
        QPolygon({QPoint(at.x() - 3, at.y() - 7), QPoint(at.x() + 3, at.y() - 7), QPoint(at.x(), at.y() - 1)}));
}
