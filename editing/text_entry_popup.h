#pragma once
// The small movable one-line entry the score view opens for typing notes or
// lyrics from the keyboard. Enter copies the text into TextEntryBuffer and
// posts WM_USER+52 with wParam 1 to the owner; Escape posts it with 0.
// Closing the popup is the owner's business. The grip at the left edge
// (control 1038) drags it.
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <optional>

#include "platform/messages.h"

class QLineEdit;
class QLabel;

// The popup's answer to its owner: wParam 1 accepted (text in
// TextEntryBuffer), 0 cancelled; lParam 0.
constexpr unsigned kTextEntryMessage = lorv::kWmUser + 52;
constexpr int text_entry_capacity = 1024;
// GBK bytes of the accepted text, at most 1023 and the terminating zero.
extern char TextEntryBuffer[text_entry_capacity];

class CTextEntryPopup : public QWidget {
public:
    enum : int { IDC_TEXT = 1001, IDC_HANDLE = 1038 };

    CTextEntryPopup(lorv::MessageHandle owner, QWidget* parent = nullptr);

    QLineEdit* edit() const { return edit_; }
    QWidget* control(int id) const;
    // The grip's rectangle in the popup's client coordinates.
    QRect handle_rect() const { return handle_rect_; }
    bool dragging() const { return drag_origin_.has_value(); }

    // Enter and Escape (the view's key filter sends them here too); false
    // for any other key, which keeps its default handling.
    bool OnKeyDown(int key);

protected:
    // Keys the application's filter passes on while the popup is open:
    // Enter and Escape answer, others go to the edit; each key reaches the
    // edit at most once and one it does not take is dropped.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    lorv::MessageHandle owner_;
    QLineEdit* edit_ = nullptr;
    QLabel* handle_ = nullptr;
    QRect handle_rect_;
    std::optional<QPoint> drag_origin_;
    bool delivering_ = false;   // the edit is handling a key
};

// The score views' keyboard popup (command 38777) is this one, owned by the
// view that opens it, which takes its answer on kTextEntryMessage.
void register_text_entry_popup();
