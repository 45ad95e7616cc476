#pragma once
// A push button drawn by us: an icon and centred text, flat or raised, with
// its own colours for the normal and the hovered or pressed state. The
// dialogs' OK, Cancel and action buttons.
#include <QColor>
#include <QIcon>
#include <QPushButton>

// Where the icon and the caption go inside the button's rectangle.
struct IconButtonLayout {
    QRect icon;      // empty without an icon
    QRect caption;   // the rectangle the text is centred in
};
// alignment 0: icon left of the text (3 pixels in), 1: icon above it; with
// no text the icon is centred. A pressed button moves both by (1, 1).
IconButtonLayout icon_button_layout(const QRect& item, QSize icon, bool has_text, int alignment, bool pressed);

class CIconButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int ok_icon = 124;
    static constexpr int cancel_icon = 121;

    explicit CIconButton(QWidget* parent = nullptr);
    CIconButton(const QString& text, QWidget* parent = nullptr);

    // The icon of resource id as the active icon and, with a second id, that
    // one as the normal icon (else the same serves both). An id without an
    // icon draws no icon.
    void SetIcon(int icon_id, int normal_icon_id = 0);
    void SetIcon(const QIcon& active, const QIcon& normal = QIcon());
    void SetFlat(bool flat);
    void SetAlign(int alignment);   // 0 icon left, 1 icon above
    void SetDrawBorder(bool draw)
    {
        draw_border_ = draw;
        update();
    }
    void SetFlatFocus(bool draw)
    {
        draw_flat_focus_ = draw;
        update();
    }
    void SetColors(QColor normal_back, QColor normal_text, QColor active_back, QColor active_text);
    // Remembers whether the button was the default button (drawn with a
    // black frame); the dialogs call it once the button is in place.
    void PreSubclassWindow();

    bool is_flat() const { return flat_; }
    bool mouse_over() const { return mouse_over_; }
    bool has_icon() const { return !active_icon_.isNull(); }
    QSize icon_pixels() const { return icon_size_; }

    // The dialogs' icon of a resource id (124 OK, 121 Cancel, ...); null for an
    // id without a picture.
    static QIcon stock_icon(int icon_id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int alignment_ = 0;
    bool draw_border_ = true;
    bool flat_ = true;
    bool mouse_over_ = false;
    bool draw_flat_focus_ = false;
    QIcon active_icon_, normal_icon_;
    QSize icon_size_;
    bool is_default_ = false;
    QColor normal_back_, normal_text_, active_back_, active_text_;
};
