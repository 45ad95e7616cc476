// The toolkit's standard buttons speak Chinese once its translations are
// loaded, and English again when they are removed.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>

#include "ui/toolkit_translation.h"

namespace {

// The inner block matters: the translation is removed when its object is destroyed at the closing
// brace, and the box built afterwards must be in English again.
TEST(ToolkitTranslation, StandardButtonsInChinese)
{
    {
        const ToolkitTranslation chinese;
        ASSERT_TRUE(chinese.loaded()) << "qtbase_zh_CN.qm is missing from Qt's translations folder";
        QMessageBox box(QMessageBox::Question, QStringLiteral("Lorv"), QStringLiteral("保存对新文件的更改吗?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok);
        const std::pair<QMessageBox::StandardButton, const char*> buttons[] = {{QMessageBox::Yes, "是"},
                                                                               {QMessageBox::No, "否"},
                                                                               {QMessageBox::Cancel, "取消"},
                                                                               {QMessageBox::Ok, "确定"}};
        for (const auto& [which, word] : buttons) {
            SCOPED_TRACE(word);
            // button returns null for a button the box does not have; the assertion stops the test
            // before that pointer is used.
            ASSERT_NE(box.button(which), nullptr);
            // Contains rather than equals, because a label may carry a shortcut letter beside the
            // word.
            EXPECT_TRUE(box.button(which)->text().contains(QString::fromUtf8(word)))
                << box.button(which)->text().toStdString();
        }
    }
    // A new box is used here, so its label is looked up with the translation already gone.
    QMessageBox after(QMessageBox::Question, QString(), QString(), QMessageBox::Yes);
    EXPECT_FALSE(after.button(QMessageBox::Yes)->text().contains(QStringLiteral("是")));
}

TEST(ToolkitTranslation, UnknownLanguageLoadsNothing)
{
    // A language without a translation must leave the labels as they are, not just report that
    // nothing was loaded.
    const ToolkitTranslation none(QStringLiteral("xx_XX"));
    EXPECT_FALSE(none.loaded());
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes);
    EXPECT_FALSE(box.button(QMessageBox::Yes)->text().contains(QStringLiteral("是")));
}

}   // namespace
