// The step-by-step dialog's buttons and pages, and the new-score wizard's
// answers turned into the script's first lines.
#include "app/dialogs/new_score_wizard.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdlib>

#include "app/lorv_doc.h"
#include "platform/gbk.h"

namespace {

QString text_of(QWidget* w) { return static_cast<QPushButton*>(w)->text(); }

// A page whose save can be made to fail on demand. Loading, with save false, still succeeds while
// refuse is set, so the page can be shown normally.
class RefusingPage : public CWizardPage {
public:
    bool refuse = false;
    bool UpdateData(bool save) override { return !(save && refuse); }
};

// A two-page wizard, ready at its first page. It keeps the page pointers so tests can reach their
// controls, but does not delete them itself. The pages are added before OnInitDialog, which sets
// up the buttons and the first page from them.
struct Wizard {
    CWizardDlg dlg;
    CScoreHeaderPage* header = new CScoreHeaderPage;
    CFirstTrackPage* track = new CFirstTrackPage;
    Wizard()
    {
        dlg.caption = QStringLiteral("曲谱向导");
        dlg.AddPage(QStringLiteral("曲谱基本信息"), header, 165);
        dlg.AddPage(QStringLiteral("添加一个音轨"), track, 193);
        dlg.OnInitDialog();
    }
    void type(int id, const char* utf8)
    {
        static_cast<QLineEdit*>(header->control(id))->setText(QString::fromUtf8(utf8));
    }
};

TEST(WizardDlg, NextAndBackRelabelTheButtons)
{
    Wizard w;
    QWidget* ok = w.dlg.control(CWizardDlg::IDOK);
    QWidget* back = w.dlg.control(CWizardDlg::IDC_BACK);
    EXPECT_EQ(w.dlg.windowTitle(), QStringLiteral("曲谱向导"));
    EXPECT_EQ(text_of(ok), QStringLiteral("下一步 >>"));
    EXPECT_EQ(text_of(back), QStringLiteral("<< 后退"));
    EXPECT_EQ(text_of(w.dlg.control(CWizardDlg::IDCANCEL)), QStringLiteral("取消"));
    EXPECT_EQ(text_of(w.dlg.control(CWizardDlg::IDC_TITLE)), QStringLiteral("曲谱基本信息"));
    EXPECT_FALSE(back->isEnabled());
    // The dialog is never shown here, so isVisible would be false for both pages; isVisibleTo asks
    // whether the page would appear if the dialog did.
    EXPECT_TRUE(w.header->isVisibleTo(&w.dlg));

    // OnOK serves as both next and finish: on the first of two pages it moves on, and on the last
    // it accepts the dialog.
    w.dlg.OnOK();
    EXPECT_EQ(w.dlg.current_page(), 1);
    EXPECT_EQ(text_of(ok), QStringLiteral("结束"));
    EXPECT_TRUE(back->isEnabled());
    EXPECT_FALSE(w.header->isVisibleTo(&w.dlg));
    EXPECT_TRUE(w.track->isVisibleTo(&w.dlg));
    EXPECT_EQ(text_of(w.dlg.control(CWizardDlg::IDC_TITLE)), QStringLiteral("添加一个音轨"));

    w.dlg.OnBack();
    EXPECT_EQ(w.dlg.current_page(), 0);
    EXPECT_EQ(text_of(ok), QStringLiteral("下一步 >>"));
    EXPECT_FALSE(back->isEnabled());
    // There are only pages 0 and 1, so 5 is out of range; the call has to return 0 while page 0 is
    // current.
    EXPECT_EQ(w.dlg.ShowPage(5), 0);
}

TEST(WizardDlg, OnePageFinishesAtOnceAndARefusingPageHolds)
{
    CWizardDlg dlg;
    auto* page = new RefusingPage;
    dlg.AddPage(QStringLiteral("one"), page, 1);
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Wizard"));
    // A lone page is first and last at once, so the button already reads as finish and there is
    // nothing to go back to.
    EXPECT_EQ(text_of(dlg.control(CWizardDlg::IDOK)), QStringLiteral("结束"));
    EXPECT_FALSE(dlg.control(CWizardDlg::IDC_BACK)->isEnabled());
    page->refuse = true;
    // The page's UpdateData returns false on saving, which must stop OnOK before it accepts.
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), 0);   // still open
    page->refuse = false;
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(NewScoreWizard, ScriptLines)
{
    {
        SCOPED_TRACE("defaults");
        Wizard w;
        w.dlg.OnOK();
        w.dlg.OnOK();
        ASSERT_EQ(w.dlg.result(), QDialog::Accepted);
        EXPECT_EQ(new_score_script(new_score_fields(*w.header, *w.track)),
                  (std::vector<std::string>{"%LORV2", "T: Title", "M: 4/4", "L: 1/4", "K: C", "V: 1 style=jianpu",
                                            "[V: 1]"}));
        // Pictures are written only when the variable names a folder. The result has already been
        // checked, so going back to page 0 and forward again for the two grabs cannot affect it.
        if (const char* folder = std::getenv("LORV_DIALOG_PICTURES")) {
            w.dlg.OnBack();
            w.dlg.grab().save(QDir(folder).filePath(QStringLiteral("wizard_0.png")));
            w.dlg.OnOK();
            w.dlg.grab().save(QDir(folder).filePath(QStringLiteral("wizard_1.png")));
        }
    }
    {
        SCOPED_TRACE("every field, tablature");
        Wizard w;
        // Empty fields are not treated alike: an empty title becomes "T: Title", an empty unit
        // drops the L line, and an empty key still writes "K: ". The trailing space in "C " is
        // kept.
        w.type(CScoreHeaderPage::IDC_TITLE, "");
        w.type(CScoreHeaderPage::IDC_SUBTITLE, "副");
        w.type(CScoreHeaderPage::IDC_ARRANGER, "A");
        w.type(CScoreHeaderPage::IDC_LYRICIST, "B");
        w.type(CScoreHeaderPage::IDC_OTHER, "C ");
        w.type(CScoreHeaderPage::IDC_SOURCE, "S");
        w.type(CScoreHeaderPage::IDC_METER, "6/8");
        w.type(CScoreHeaderPage::IDC_UNIT, "");
        w.type(CScoreHeaderPage::IDC_KEY, "");
        w.dlg.OnOK();
        static_cast<QRadioButton*>(w.track->control(CFirstTrackPage::IDC_TAB))->setChecked(true);
        w.dlg.OnOK();
        ASSERT_EQ(w.dlg.result(), QDialog::Accepted);
        // The fields are typed as UTF-8 but the script lines hold GBK bytes, so the expected
        // subtitle is converted before comparing. Arranger, lyricist and other each give a C line,
        // in that order.
        EXPECT_EQ(new_score_script(new_score_fields(*w.header, *w.track)),
                  (std::vector<std::string>{"%LORV2", "T: Title", "T: " + lorv::utf8_to_gbk("副"), "C: A", "C: B",
                                            "C: C ", "S: S", "M: 6/8", "K: ", "V: 1 style=tab", "[V: 1]"}));
    }
}

TEST(WizardDlg, PagesFitTheArea)
{
    Wizard w;
    const QRect area = w.dlg.control(CWizardDlg::IDC_PAGE_AREA)->geometry();
    // The casts give both pointers the common base type, which the braced list needs to deduce its
    // element type.
    for (CWizardPage* page : {static_cast<CWizardPage*>(w.header), static_cast<CWizardPage*>(w.track)}) {
        // Both pages must fill the same area, including the one not currently shown, so that
        // switching pages moves nothing.
        EXPECT_EQ(page->geometry(), area);
        for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(page->rect().contains(child->geometry())) << child->metaObject()->className();
    }
    for (QWidget* child : w.dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(w.dlg.rect().contains(child->geometry())) << child->metaObject()->className();
}

}   // namespace
