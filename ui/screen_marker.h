#pragma once
// The small black triangle that marks, above the sheet-tab bar, where a
// dragged tab would drop. It is drawn straight onto the screen surface over
// the window and puts back the pixels it covered.
#include <QImage>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QWidget>
#include <memory>

// What the marker needs of the tab bar, in the bar's client coordinates.
class TabMarkerHost {
public:
    virtual ~TabMarkerHost() = default;
    virtual QRect GetTabRect(int tab) const = 0;
    virtual QRect GetTabAreaRect() const = 0;
    virtual QPoint ClientToScreen(const QPoint& client) const = 0;
};

// The surface the marker draws on, in screen coordinates.
class MarkerScreen {
public:
    virtual ~MarkerScreen() = default;
    virtual QImage Grab(const QRect& rect) = 0;
    virtual void Put(const QPoint& at, const QImage& pixels) = 0;
    virtual void FillTriangle(const QPolygon& corners) = 0;
};

// A surface held in an image whose top-left pixel is at origin on the screen.
class ImageMarkerScreen : public MarkerScreen {
public:
    ImageMarkerScreen(QImage image, QPoint origin) : image_(std::move(image)), origin_(origin) {}
    QImage Grab(const QRect& rect) override;
    void Put(const QPoint& at, const QImage& pixels) override;
    void FillTriangle(const QPolygon& corners) override;
    const QImage& image() const { return image_; }
    int operations() const { return operations_; }   // Put and FillTriangle calls
protected:
    QImage image_;
    QPoint origin_;
    int operations_ = 0;
};

// A transparent layer over a window that the marker draws on.
class OverlayMarkerScreen : public QWidget, public ImageMarkerScreen {
public:
    explicit OverlayMarkerScreen(QWidget* window);
    void Put(const QPoint& at, const QImage& pixels) override;
    void FillTriangle(const QPolygon& corners) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow_window();
};

class ScreenMarker {
public:
    ScreenMarker();
    // Copies the flag and values, not the saved pixels.
    ScreenMarker(const ScreenMarker& other);
    ScreenMarker& operator=(const ScreenMarker&) = delete;
    virtual ~ScreenMarker();

    void Start(int active, int value);
    void Reset() { Start(0, 0); }
    bool IsActive() const { return active_ != 0; }
    virtual void SetValue(int value) { value_ = value; }
    int GetValue() const { return value_; }
    int GetStartValue() const { return start_; }

    // Value 0 takes the marker away; otherwise it moves above tab value.
    void Draw(const TabMarkerHost& bar, MarkerScreen& screen);
    // The screen rectangle the marker covers; empty when none is shown.
    QRect shown_rect() const { return saved_ ? saved_->rect : QRect(); }

private:
    struct SaveUnder {
        QRect rect;
        QImage pixels;
    };
    void restore(MarkerScreen& screen);

    int active_ = 0;
    int start_ = 0;
    int value_ = 0;
    std::unique_ptr<SaveUnder> saved_;
};
