/*
 * Draws a push button entirely by hand, while QPushButton still handles clicks, focus and the
 * pressed state. Setters and the hover and focus events change stored state and ask for a repaint;
 * paintEvent then turns that state into colours, edges, icon and caption, with icon_button_layout
 * supplying the geometry. PreSubclassWindow has to run after setDefault if the button is to keep
 * its black frame once the default moves elsewhere.
 */
#include "ui/icon_button.h"

#include "ui/dialog_icons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "platform/device_pixels.h"
#include <QGuiApplication>
#include <QStyle>
#include <QStyleOption>

// A 75 x 23 item at (0, 0) with a 16 x 16 icon on the left puts the icon at (3, (23 - 16) / 2) =
// (3, 3) and starts the caption at 16 + 3 = 19, so the text is centred in the remaining 56 pixels,
// not in the whole button.
IconButtonLayout icon_button_layout(const QRect& item, QSize icon, bool has_text, int alignment, bool pressed)
{
    IconButtonLayout out;
    out.caption = item;
    // paintEvent passes a default QSize, which is -1 x -1, when there is no icon; the caption then
    // keeps the whole item.
    if (icon.isValid() && !icon.isEmpty()) {
        QPoint at;
        if (alignment == 0) {
            if (has_text) {
                at = QPoint(item.left() + 3, item.top() + (item.height() - icon.height()) / 2);
                out.caption.setLeft(item.left() + icon.width() + 3);
            } else {
                at = QPoint(item.left() + (item.width() - icon.width()) / 2,
                            item.top() + (item.height() - icon.height()) / 2);
            }
        } else {
            at.setX(item.left() + (item.width() - icon.width()) / 2);
            if (has_text) {
                at.setY(item.top());
                out.caption.setTop(item.top() + icon.height());
            } else {
                at.setY(item.top() + (item.height() - icon.height()) / 2);
            }
        }
        out.icon = QRect(at, icon);
    }
    if (pressed) {
        out.icon.translate(1, 1);
        out.caption.translate(1, 1);
    }
    return out;
}

CIconButton::CIconButton(QWidget* parent) : CIconButton(QString(), parent) {}

CIconButton::CIconButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    const QPalette p = palette();
    normal_back_ = active_back_ = p.color(QPalette::Button);
    normal_text_ = active_text_ = p.color(QPalette::ButtonText);
    setAttribute(Qt::WA_Hover);
    PreSubclassWindow();
}

QIcon CIconButton::stock_icon(int icon_id) { return dialog_icon(icon_id); }

void CIconButton::SetIcon(int icon_id, int normal_icon_id)
{
    SetIcon(stock_icon(icon_id), normal_icon_id ? stock_icon(normal_icon_id) : QIcon());
}

void CIconButton::SetIcon(const QIcon& active, const QIcon& normal)
{
    active_icon_ = active;
    normal_icon_ = normal.isNull() ? active : normal;
    // The active icon alone decides the size and has_icon(), so a normal icon without an active
    // one is not drawn. An icon that lists no sizes counts as 16 x 16.
    icon_size_ = active.isNull() ? QSize() : active.availableSizes().value(0, QSize(16, 16));
    update();
}

void CIconButton::SetFlat(bool flat)
{
    flat_ = flat;
    update();
}

void CIconButton::SetAlign(int alignment)
{
    alignment_ = alignment == 1 ? 1 : 0;
    update();
}

void CIconButton::SetColors(QColor normal_back, QColor normal_text, QColor active_back, QColor active_text)
{
    normal_back_ = normal_back;
    normal_text_ = normal_text;
    active_back_ = active_back;
    active_text_ = active_text;
    update();
}

void CIconButton::PreSubclassWindow() { is_default_ = isDefault(); }

void CIconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);   // Qt widgets paint double-buffered
    QRect r = rect();
    const bool pressed = isDown();
    const bool focused = hasFocus();
    const bool disabled = !isEnabled();
    const bool lit = mouse_over_ || pressed;
    const QPalette pal = palette();
    p.fillRect(r, pal.color(QPalette::Window));
    // r shrinks by the frame so that everything after it is laid out inside. drawRect with a
    // one-pixel pen covers one pixel more than the width and height given, hence the -1.
    if (!flat_ && (focused || is_default_ || isDefault())) {
        p.setPen(Qt::black);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    const QRect focus_base = r;
    p.fillRect(r, lit ? active_back_ : normal_back_);
    const QColor light = pal.color(QPalette::Light), shadow = pal.color(QPalette::Mid);
    const QColor dark = pal.color(QPalette::Dark).darker(150), midlight = pal.color(QPalette::Midlight);
    // The bottom and right lines come second, so they own the two corners shared with the top and
    // left lines.
    auto edges = [&](const QRect& e, QColor top_left, QColor bottom_right) {
        p.setPen(top_left);
        p.drawLine(e.topLeft(), e.bottomLeft());
        p.drawLine(e.topLeft(), e.topRight());
        p.setPen(bottom_right);
        p.drawLine(e.bottomLeft(), e.bottomRight());
        p.drawLine(e.topRight(), e.bottomRight());
    };
    // A flat button at rest matches no branch and has no edge; draw_border_ matters to flat
    // buttons alone.
    if (pressed && !flat_) {
        p.setPen(shadow);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    } else if (pressed && flat_ && draw_border_) {
        edges(r, shadow, light);
    } else if (!pressed && !flat_) {
        edges(r, light, dark);
        edges(r.adjusted(1, 1, -1, -1), midlight, shadow);
    } else if (!pressed && flat_ && mouse_over_ && draw_border_) {
        edges(r, light, shadow);
    }
    const QString caption = text();
    const IconButtonLayout layout =
        icon_button_layout(r, has_icon() ? icon_size_ : QSize(), !caption.isEmpty(), alignment_, pressed);
    if (has_icon()) {
        const QIcon& icon = lit ? active_icon_ : normal_icon_;
        icon.paint(&p, layout.icon, Qt::AlignCenter, disabled ? QIcon::Disabled : QIcon::Normal);
    }
    if (!caption.isEmpty()) {
        p.setFont(font());
        p.setPen(disabled ? pal.color(QPalette::Disabled, QPalette::ButtonText) : lit ? active_text_ : normal_text_);
        p.drawText(layout.caption, Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, caption);
    }
    if (focused && (!flat_ || draw_flat_focus_)) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // For a focused raised button of 75 x 23 the frame leaves 73 x 21 at (1, 1), and the focus
        // rectangle becomes 67 x 15 at (4, 4).
        option.rect = focus_base.adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

// Hover highlighting is for flat buttons only.
void CIconButton::enterEvent(QEnterEvent* event)
{
    // Entering with the left button held, as in a drag from elsewhere, does not highlight.
    if (flat_ && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        mouse_over_ = true;
        update();
    }
    QPushButton::enterEvent(event);
}

void CIconButton::leaveEvent(QEvent* event)
{
    // flat_ is not tested here, so the highlight is cleared even if the button was made raised in
    // the meantime.
    if (mouse_over_) {
        mouse_over_ = false;
        update();
    }
    QPushButton::leaveEvent(event);
}

void CIconButton::focusOutEvent(QFocusEvent* event)
{
    // The highlight goes with the focus even while the pointer is still over the button, and
    // returns at the next enter.
    if (flat_ && mouse_over_) {
        mouse_over_ = false;
        update();
    }
    QPushButton::focusOutEvent(event);
}

// Fast repeated clicks each count as a press.
void CIconButton::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }
