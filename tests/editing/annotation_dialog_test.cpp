// The annotation dialogs: their captions, the text they open with and give
// back, and "清除" emptying the edit.
#include "editing/annotation_dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

namespace {

// One class serves both dialogs, and the number given to it picks the caption and the edit
// control.
TEST(AnnotationDlg, CaptionTextAndClear)
{
    struct Row {
        int dialog;
        const char* caption;
        int edit;
    } const rows[] = {
        {CAnnotationDlg::above, "Text", CAnnotationDlg::IDC_TEXT_ABOVE},
        {CAnnotationDlg::below, "添加谱线下注解", CAnnotationDlg::IDC_TEXT_BELOW},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dialog);
        CAnnotationDlg dlg(row.dialog, QStringLiteral("慢板 p"));
        EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8(row.caption));
        // The cast gives null when the control is absent or is no line edit, so this checks both.
        ASSERT_NE(qobject_cast<QLineEdit*>(dlg.control(row.edit)), nullptr);
        EXPECT_EQ(dlg.text(), QStringLiteral("慢板 p"));
        EXPECT_TRUE(static_cast<QPushButton*>(dlg.control(CAnnotationDlg::IDOK))->isDefault());
        static_cast<QPushButton*>(dlg.control(CAnnotationDlg::IDC_CLEAR))->click();
        // click() runs the connected slots before it returns, so the edit is already empty here.
        // An empty QString equals a null one.
        EXPECT_EQ(dlg.text(), QString());
    }
}

}   // namespace
