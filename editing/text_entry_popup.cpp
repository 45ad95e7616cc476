#include "editing/text_entry_popup.h"

#include "editing/score_input_commands.h"
#include "platform/gbk.h"

#include <QCoreApplication>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "platform/device_pixels.h"

char TextEntryBuffer[text_entry_capacity] = {};

namespace {

// Dialog units of the template: the grip, then the edit.
constexpr int popup_width = 160, popup_height = 16;
constexpr int handle_width = 10;

QPixmap grip_picture(QSize size, qreal pixel_ratio)
{
    QPixmap p = lorv::device_pixmap(size, pixel_ratio);
    p.fill(QColor(212, 208, 200));
    QPainter painter(&p);
    for (int y = 3; y + 2 < size.height(); y += 3) {
        painter.setPen(Qt::white);
        painter.drawLine(2, y, size.width() - 3, y);
        painter.setPen(QColor(128, 128, 128));
        painter.drawLine(2, y + 1, size.width() - 3, y + 1);
    }
    return p;
}

}   // namespace

CTextEntryPopup::CTextEntryPopup(lorv::MessageHandle owner, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), owner_(owner)
{
    const QFontMetrics m(font());
    const double bx = m.averageCharWidth() / 4.0, by = m.height() / 8.0;
    const int w = qRound(popup_width * bx), h = qRound(popup_height * by), hw = qRound(handle_width * bx);
    resize(w + 2, h + 2);
    handle_ = new QLabel(this);
    handle_->setGeometry(1, 1, hw, h);
    handle_->setPixmap(grip_picture(handle_->size(), handle_->devicePixelRatioF()));
    // Mouse presses on the grip reach the popup, which drags.
    handle_->setAttribute(Qt::WA_TransparentForMouseEvents);
    edit_ = new QLineEdit(this);
    edit_->setGeometry(1 + hw, 1, w - hw, h);
    edit_->installEventFilter(this);
    handle_rect_ = handle_->geometry();
    setCursor(Qt::ArrowCursor);
    // Moves over the grip without a button show the move cursor.
    setMouseTracking(true);
}

QWidget* CTextEntryPopup::control(int id) const
{
    switch (id) {
    case IDC_TEXT:
        return edit_;
    case IDC_HANDLE:
        return handle_;
    default:
        return nullptr;
    }
}

bool CTextEntryPopup::OnKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The buffer is filled before the message is posted, so the owner finds the text there
        // when it arrives.
        lorv::gbk_copy(TextEntryBuffer, sizeof TextEntryBuffer, lorv::qstring_to_gbk(edit_->text()));
        lorv::post_message(owner_, kTextEntryMessage, 1, 0);
        return true;
    }
    if (key == Qt::Key_Escape) {
        lorv::post_message(owner_, kTextEntryMessage, 0, 0);
        return true;
    }
    return false;
}

void CTextEntryPopup::keyPressEvent(QKeyEvent* event)
{
    // Whatever happens below, the key ends here: one the edit did not take
    // comes back up to its parent, and sending it on again would loop.
    event->accept();
    if (OnKeyDown(event->key()) || delivering_)
        return;
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->nativeScanCode(), event->nativeVirtualKey(),
                   event->nativeModifiers(), event->text(), event->isAutoRepeat(),
                   static_cast<quint16>(event->count()));
    QCoreApplication::sendEvent(edit_, &copy);
}

void CTextEntryPopup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The caret after the first character (the key that opened the popup).
    edit_->setCursorPosition(std::min<int>(1, static_cast<int>(edit_->text().size())));
    edit_->setFocus();
}

void CTextEntryPopup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QColor(64, 64, 64));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    handle_rect_ = handle_->geometry();
}

void CTextEntryPopup::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && handle_rect_.contains(at) && !QWidget::mouseGrabber()) {
        // The grab keeps the moves coming when the pointer leaves this small window.
        grabMouse(Qt::SizeAllCursor);
        drag_origin_ = at;
    }
    QWidget::mousePressEvent(event);
}

void CTextEntryPopup::mouseMoveEvent(QMouseEvent* event)
{
    if (drag_origin_) {
        const QPoint at = event->position().toPoint();
        // Positions are relative to the window, which follows the pointer, so the origin stays
        // fixed. With origin (4,6) and the pointer at (9,6) the window moves 5 right, which puts
        // the pointer at (4,6) again.
        move(pos() + (at - *drag_origin_));
        update();
    } else {
        setCursor(handle_rect_.contains(event->position().toPoint()) ? Qt::SizeAllCursor : Qt::ArrowCursor);
    }
    QWidget::mouseMoveEvent(event);
}

void CTextEntryPopup::mouseReleaseEvent(QMouseEvent* event)
{
    if (drag_origin_) {
        drag_origin_.reset();
        releaseMouse();
    }
    QWidget::mouseReleaseEvent(event);
}

bool CTextEntryPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != edit_ || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter and Escape go to the owner; the edit gets every other key once,
    // here, and a key it leaves is dropped instead of climbing to the popup.
    if (!OnKeyDown(key->key())) {
        delivering_ = true;
        static_cast<QObject*>(edit_)->event(event);
        delivering_ = false;
    }
    key->accept();
    return true;
}

void register_text_entry_popup()
{
    score_input_services().keyboard_popup = [](QWidget* owner) -> QWidget* {
        auto* target = dynamic_cast<lorv::MessageTarget*>(owner);
        // The answer is posted to a message handle, so an owner without one gets no popup.
        return target ? new CTextEntryPopup(target->handle(), owner) : nullptr;
    };
}
