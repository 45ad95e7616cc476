#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <cstring>
#include <vector>

#include "editing/text_entry_popup.h"
#include "platform/gbk.h"

namespace {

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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Owner owner;
        CTextEntryPopup popup(owner.handle());
        popup.show();
        std::strcpy(TextEntryBuffer, "untouched");
        popup.edit()->setText(c.text);
        QTest::keyClick(popup.edit(), c.key);
        EXPECT_TRUE(owner.got.empty()) << "posted, not sent";
        QCoreApplication::sendPostedEvents();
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

TEST(TextEntryPopup, OnlyTheGripDragsThePopup)
{
    Owner owner;
    CTextEntryPopup popup(owner.handle());
    popup.move(100, 100);
    popup.show();
    const QRect grip = popup.handle_rect();
    ASSERT_FALSE(grip.isEmpty());
    // Outside the grip: no drag.
    const QPoint outside(grip.right() + 5, grip.center().y());
    QTest::mousePress(&popup, Qt::LeftButton, {}, outside);
    EXPECT_FALSE(popup.dragging());
    QTest::mouseRelease(&popup, Qt::LeftButton, {}, outside);

    const QPoint start = popup.pos();
    QTest::mousePress(&popup, Qt::LeftButton, {}, grip.center());
    EXPECT_TRUE(popup.dragging());
    QTest::mouseMove(&popup, grip.center() + QPoint(30, 20));
    QTest::mouseRelease(&popup, Qt::LeftButton, {}, grip.center() + QPoint(30, 20));
    EXPECT_FALSE(popup.dragging());
    EXPECT_EQ(popup.pos() - start, QPoint(30, 20));
}

}  // namespace
