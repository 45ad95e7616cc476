/*
 * Drives the text entry popup with synthetic key and mouse events and checks what comes out of it.
 * An answer leaves by two ways: the text goes into the shared TextEntryBuffer, and a message is
 * posted to the target whose handle the popup was given. Because the message is posted, the tests
 * look once before and once after sendPostedEvents(). The last test replaces the stand-alone
 * target with a real view, which opens the popup through the registered services and drops it when
 * the answer arrives.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <cstring>
#include <vector>

#include "editing/score_input.h"
#include "editing/score_input_commands.h"
#include "editing/score_view.h"
#include "editing/text_entry_popup.h"
#include "notation/hook_guard.h"
#include "platform/gbk.h"

namespace {

// Stands in for the window that owns the popup and keeps each message with its first parameter, in
// order of arrival. The second parameter is expected to be 0 in every message.
struct Owner : lorv::MessageTarget {
    std::vector<std::pair<unsigned, lorv::MessageWParam>> got;
    void OnMessage(unsigned msg, lorv::MessageWParam w, lorv::MessageLParam l) override
    {
        EXPECT_EQ(l, 0);
        got.emplace_back(msg, w);
    }
};

TEST(TextEntryPopup, EnterAndEscapePostTheirAnswer)
{
    const struct {
        const char* what;
        QString text;
        Qt::Key key;
        lorv::MessageWParam answer;
        std::string buffer;
    } cases[] = {
        {"enter", QStringLiteral("c2 d"), Qt::Key_Return, 1, "c2 d"},
        {"keypad enter", QStringLiteral("la"), Qt::Key_Enter, 1, "la"},
        {"empty", QString(), Qt::Key_Return, 1, ""},
        {"lyrics in GBK", QStringLiteral("小河"), Qt::Key_Return, 1, lorv::utf8_to_gbk("小河")},
        {"escape", QStringLiteral("c2"), Qt::Key_Escape, 0, "untouched"},
        {"cut to the buffer", QString(1500, QLatin1Char('a')), Qt::Key_Return, 1, std::string(1023, 'a')},
    };
    // Owner and popup are new in each round, so the count of messages starts at zero for each row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Owner owner;
        CTextEntryPopup popup(owner.handle());
        popup.show();
        // The buffer is global and would still hold the text of the previous row. With a known
        // content in it, the escape row can show that cancelling writes nothing.
        std::strcpy(TextEntryBuffer, "untouched");
        popup.edit()->setText(c.text);
        QTest::keyClick(popup.edit(), c.key);
        EXPECT_TRUE(owner.got.empty()) << "posted, not sent";
        QCoreApplication::sendPostedEvents();
        // An ASSERT, because the next lines index got[0]. After 1500 typed characters the buffer
        // must hold 1023.
        ASSERT_EQ(owner.got.size(), 1u);
        EXPECT_EQ(owner.got[0].first, 0x434u);
        EXPECT_EQ(owner.got[0].second, c.answer);
        EXPECT_EQ(std::string(TextEntryBuffer), c.buffer);
        EXPECT_TRUE(popup.isVisible()) << "closing is the owner's business";
    }
}

TEST(TextEntryPopup, OtherKeysTypeIntoTheEdit)
{
    Owner owner;
    CTextEntryPopup popup(owner.handle());
    popup.show();
    QTest::keyClicks(popup.edit(), "ab");
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(owner.got.empty());
    EXPECT_EQ(popup.edit()->text(), QStringLiteral("ab"));
}

// Counts the key presses delivered to a widget; a second delivery of one
// key is swallowed, so that a key sent round in a loop fails the test
// instead of overflowing the stack.
class KeyDeliveries : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        // The first press makes count 1 and returns false, so the edit handles it. A second press
        // makes it 2 and is stopped here, yet stays counted, so the test's comparison with 1
        // fails.
        return ++count > 1;
    }
};

// Qt hands a key press that a widget ignores to its parent. If the popup passes keys to its edit
// and the edit ignores one, such as F5, the key could come back to the popup and go round again.
TEST(TextEntryPopup, EachKeyReachesTheEditAtMostOnce)
{
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        QString typed;
    } keys[] = {
        {"letter", Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), QStringLiteral("a")},
        {"shift alone", Qt::Key_Shift, Qt::ShiftModifier, QString(), QString()},
        {"function key", Qt::Key_F5, Qt::NoModifier, QString(), QString()},
        {"up arrow", Qt::Key_Up, Qt::NoModifier, QString(), QString()},
    };
    for (const bool edit_has_focus : {false, true}) {
        for (const auto& k : keys) {
            SCOPED_TRACE(testing::Message() << k.what << (edit_has_focus ? ", to the edit" : ", to the popup"));
            Owner owner;
            CTextEntryPopup popup(owner.handle());
            popup.show();
            KeyDeliveries deliveries;
            popup.edit()->installEventFilter(&deliveries);
            QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.text);
            QObject* receiver = edit_has_focus ? static_cast<QObject*>(popup.edit()) : &popup;
            if (!edit_has_focus)
                popup.edit()->clearFocus();
            QCoreApplication::sendEvent(receiver, &press);
            EXPECT_EQ(deliveries.count, 1);
            EXPECT_EQ(popup.edit()->text(), k.typed);
            // Delivers what is still queued while the owner and the popup of this round exist.
            QCoreApplication::sendPostedEvents();
        }
    }
}

TEST(TextEntryPopup, OnlyTheGripDragsThePopup)
{
    Owner owner;
    CTextEntryPopup popup(owner.handle());
    popup.move(100, 100);
    popup.show();
    const QRect grip = popup.handle_rect();
    ASSERT_FALSE(grip.isEmpty());
    // Passing over the grip without a button shows the move cursor (from
    // the edit, so that the pointer really moves whatever ran before).
    QTest::mouseMove(popup.edit(), popup.edit()->rect().center());
    QTest::mouseMove(&popup, grip.center());
    EXPECT_EQ(popup.cursor().shape(), Qt::SizeAllCursor);
    // Outside the grip: no drag.
    const QPoint outside(grip.right() + 5, grip.center().y());
    QTest::mousePress(&popup, Qt::LeftButton, {}, outside);
    EXPECT_FALSE(popup.dragging());
    QTest::mouseRelease(&popup, Qt::LeftButton, {}, outside);

    // Taken after the press outside the grip, so the difference below measures the real drag
    // alone.
    const QPoint start = popup.pos();
    QTest::mousePress(&popup, Qt::LeftButton, {}, grip.center());
    EXPECT_TRUE(popup.dragging());
    QTest::mouseMove(&popup, grip.center() + QPoint(30, 20));
    QTest::mouseRelease(&popup, Qt::LeftButton, {}, grip.center() + QPoint(30, 20));
    EXPECT_FALSE(popup.dragging());
    EXPECT_EQ(popup.pos() - start, QPoint(30, 20));
}

TEST(TextEntryPopup, TheViewOpensItAndTakesItsAnswer)
{
    HookGuard guard(score_input_services());
    register_text_entry_popup();
    QWidget* recorded = nullptr;
    // The lambda refers to a local of this test, so the service must not be called after the test
    // returns. The guard is built on the same services before they are changed.
    score_input_services().popup_changed = [&recorded](QWidget* p) { recorded = p; };
    CNotarionView view(CNotarionView::Role::screen_edit, CNotarionView::Services{});
    OpenKeyboardPopup(view);
    auto* popup = dynamic_cast<CTextEntryPopup*>(view.KeyboardPopup);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(recorded, popup);
    EXPECT_EQ(view.KeyboardPopupOpen, 1);

    // Keys the application passes to the popup while the focus is elsewhere.
    popup->edit()->clearFocus();
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(popup, &a);
    EXPECT_EQ(popup->edit()->text(), QStringLiteral("a"));

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(popup, &escape);
    EXPECT_EQ(view.KeyboardPopupOpen, 1) << "the answer is posted";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(view.KeyboardPopupOpen, 0);
    EXPECT_EQ(view.KeyboardPopup, nullptr);
    EXPECT_EQ(recorded, nullptr);
    // Without a running event loop, deletions queued by deleteLater() are carried out only when
    // asked for by type. The popup pointer must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}   // namespace
