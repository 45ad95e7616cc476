// The display-parameters dialog: its pages shown by the tree, the standard
// format in the controls, Default/Load/Save on current_format, and the values
// the pages hand back.
#include "app/dialogs/display_param_dlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdlib>

#include "app/app_prompts.h"
#include "notation/format.h"
#include "notation/format_writer.h"
#include "notation/output_channel.h"
#include "platform/console.h"

namespace {

// Opens the dialog on the standard format for every test, with the messages it would show
// collected in a list instead. Tests type into controls by id and then look at the page values, at
// current_format, or at both.
class DisplayParamDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The dialog works on the global current_format, so the earlier one is put back in
        // TearDown.
        saved = current_format;
        set_standard_format(current_format);
        output_header_written = true;
        // The style values and the render quality are set before OnInitDialog, so the controls
        // start from them. Quality 2 also lets CloseTakesRenderChoice see a change to 3.
        dlg.style_page()->values = style_values_from_format(current_format);
        dlg.render_page()->m_quality = 2;
        dlg.OnInitDialog();
    }
    void TearDown() override { current_format = saved; }
    QString edit_text(QWidget* page, int id)
    {
        auto* e = qobject_cast<QLineEdit*>(static_cast<CDisplayPage*>(page)->control(id));
        return e ? e->text() : QStringLiteral("<none>");
    }
    // Changes the control alone; the page's values follow when the controls are read, as by
    // UpdateData(true), PagesToFormat, SaveTo or OK. A failed ASSERT_NE leaves this helper, not
    // the test that called it.
    void type(QWidget* page, int id, const char* text)
    {
        auto* e = qobject_cast<QLineEdit*>(static_cast<CDisplayPage*>(page)->control(id));
        ASSERT_NE(e, nullptr) << id;
        e->setText(QString::fromUtf8(text));
    }
    static AppPrompts capturing(std::vector<QString>& into)
    {
        // Starts from the prompts in force and replaces just the message one. The lambda keeps a
        // reference to the list, which must therefore outlive the prompts.
        AppPrompts p = app_prompts();
        p.message = [&into](const QString& text, MessageKind) { into.push_back(text); };
        return p;
    }
    FormatParams saved;
    lorv::ConsoleCapture console;
    // The order of these members matters: the list exists before the prompts that write to it, and
    // the prompts are in place before the dialog is built. Destruction runs the other way, the
    // dialog first.
    std::vector<QString> messages;
    ScopedAppPrompts prompts{capturing(messages)};
    CDisplayParamDlg dlg;
};

TEST_F(DisplayParamDlgTest, CaptionsAndTree)
{
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("显示参数设定"));
    // clang-format off
    const std::pair<int, const char*> buttons[] = {
        {CDisplayParamDlg::IDC_SAVE, "保存设置"}, {CDisplayParamDlg::IDC_DEFAULT, "缺省设置"},
        {CDisplayParamDlg::IDC_LOAD, "读取设置"}, {CDisplayParamDlg::IDOK, "确定"},
        {CDisplayParamDlg::IDCANCEL, "取消"}};
    // clang-format on
    for (const auto& [id, text] : buttons) {
        SCOPED_TRACE(id);
        auto* b = qobject_cast<QPushButton*>(dlg.control(id));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), QString::fromUtf8(text));
    }
    auto* tree = qobject_cast<QTreeWidget*>(dlg.control(CDisplayParamDlg::IDC_TREE));
    ASSERT_NE(tree, nullptr);
    const char* names[] = {"页面设置", "字体设置", "样式设置", "渲染设置"};
    // In the order of the tree's entries, so the same index serves the tree, the page and
    // select_page.
    QWidget* pages[] = {dlg.page_page(), dlg.font_page(), dlg.style_page(), dlg.render_page()};
    ASSERT_EQ(tree->topLevelItemCount(), 4);
    // All four pages share this one area inside the group box, with more room left at the top for
    // its caption: a box of 300x200 would give pages of 290x183.
    const QRect area = dlg.control(CDisplayParamDlg::IDC_PARAMS)->geometry().adjusted(5, 12, -5, -5);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(tree->topLevelItem(i)->text(0), QString::fromUtf8(names[i]));
        EXPECT_EQ(pages[i]->geometry(), area);
        dlg.select_page(i);
        // The dialog is not shown in this test, so isVisible would be false for every page;
        // isVisibleTo asks whether a page would show if the dialog did.
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(pages[j]->isVisibleTo(&dlg), i == j) << j;
    }
}

TEST_F(DisplayParamDlgTest, StandardFormatInTheControls)
{
    EXPECT_EQ(edit_text(dlg.page_page(), 1043), QStringLiteral("1.8"));   // left margin
    // The opening exchange writes page lengths without trailing zeros, while the scale below has
    // two decimals. SaveLoadAndDefault sees "29.70" for the same height after Default.
    EXPECT_EQ(edit_text(dlg.page_page(), 1034), QStringLiteral("21"));
    EXPECT_EQ(edit_text(dlg.page_page(), 1037), QStringLiteral("29.7"));
    EXPECT_EQ(edit_text(dlg.style_page(), 1188), QStringLiteral("0.70"));
    EXPECT_EQ(static_cast<QSlider*>(dlg.style_page()->control(1157))->value(), 80);
    auto* numbers = static_cast<QComboBox*>(dlg.style_page()->control(1184));
    // The standard format's bar number style of -1 has to appear as this entry.
    EXPECT_EQ(numbers->currentText(), QStringLiteral("不显示小节号"));
    EXPECT_EQ(numbers->count(), 12);
    EXPECT_TRUE(static_cast<QCheckBox*>(dlg.style_page()->control(1078))->isChecked());
    EXPECT_EQ(dlg.font_page()->rows[row_vocal].height, 12);
}

TEST_F(DisplayParamDlgTest, PagesToFormatTakesTypedValues)
{
    type(dlg.page_page(), 1047, "3");   // right margin
    // 40 on the slider becomes 0.4 in both strictness fields.
    static_cast<QSlider*>(dlg.style_page()->control(1157))->setValue(40);
    // Index 2 comes out as bar number style 1, since the list begins at -1: -1, 0, 1.
    static_cast<QComboBox*>(dlg.style_page()->control(1184))->setCurrentIndex(2);
    dlg.PagesToFormat();
    EXPECT_NEAR(current_format.staffwidth, (21.0f - 1.8f - 3.0f) * 28.35f, 1e-2);
    EXPECT_NEAR(current_format.pagewidth, 21.0f * 28.35f, 1e-3);
    EXPECT_FLOAT_EQ(current_format.scale, 0.7f);
    // Not touched by this test, so the way through the controls and back must leave it as it was.
    EXPECT_FLOAT_EQ(current_format.gchordspace, 9.0f);
    EXPECT_FLOAT_EQ(current_format.strictness1, 0.4f);
    EXPECT_FLOAT_EQ(current_format.strictness2, 0.4f);
    EXPECT_EQ(current_format.barnumbers, 1);
    EXPECT_NEAR(current_format.vocalfont.size, 12 / 0.7f, 1e-4);
    EXPECT_TRUE(messages.empty());
}

// An entry the pages refuse says why, in the toolkit's words, and the field
// keeps what it held; the bounds themselves are taken.
TEST_F(DisplayParamDlgTest, RefusedEntriesSayWhyAndKeepTheValue)
{
    // These ranges and the ones the pages enforce have to change together; the rows below try
    // values at the bounds and beyond them.
    const QString range = QStringLiteral("请输入一个介于 0.1 和 2 之间的数。");
    const QString number = QStringLiteral("请输入一个数。");
    const QString page = QStringLiteral("请输入一个介于 2.54 和 119.92 之间的数。");
    // 1e300 is beyond what a float can hold, about 3.4e38, yet it must get the same range message
    // as 1e30 and not slip through as some other number. Text that is no number, the empty entry
    // included, gets the other message.
    struct Row {
        const char* what;
        bool style;   // else the page page
        int id;
        const char* text;
        QString message;   // empty: taken
        float expected;    // the field afterwards
    } const rows[] = {
        {"scale above", true, 1188, "2.5", range, 0.7f},
        {"scale below", true, 1188, "0.05", range, 0.7f},
        {"scale top", true, 1188, "2.0", {}, 2.0f},
        {"scale bottom", true, 1188, "0.1", {}, 0.1f},
        {"chord space text", true, 1173, "abc", number, 9.0f},
        {"chord space empty", true, 1173, "", number, 9.0f},
        {"margin text", false, 1043, "abc", number, 1.8f},
        {"margin number", false, 1043, "2.5", {}, 2.5f},
        {"page width zero", false, 1034, "0", page, 21.0f},
        {"page width negative", false, 1034, "-21", page, 21.0f},
        {"page width absurd", false, 1034, "1e30", page, 21.0f},
        {"page width overflowing a float", false, 1034, "1e300", page, 21.0f},
        {"page width text", false, 1034, "abc", number, 21.0f},
        {"page width bottom", false, 1034, "2.54", {}, 2.54f},
        {"page height below", false, 1037, "2.5", page, 29.7f},
        {"page height above", false, 1037, "120", page, 29.7f},
        {"page height top", false, 1037, "119.92", {}, 119.92f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        messages.clear();
        // Refills the controls from current_format, so that a value taken in one row, such as the
        // scale 2.0, is not still there in the next.
        dlg.FormatToPages();
        CDisplayPage* page = row.style ? static_cast<CDisplayPage*>(dlg.style_page()) : dlg.page_page();
        type(page, row.id, row.text);
        // Reads the page's controls into its values and returns false when an entry is refused.
        const bool taken = row.style ? dlg.style_page()->UpdateData(true) : dlg.page_page()->UpdateData(true);
        EXPECT_EQ(taken, row.message.isEmpty());
        if (row.message.isEmpty()) {
            EXPECT_TRUE(messages.empty());
        } else {
            // An assertion, since the next line indexes the list; exactly one message also shows
            // that a refusal is not reported twice.
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], row.message);
        }
        // Picks the field the row's id belongs to; 1043, the left margin, falls through to the
        // last branch. A row for another id needs a branch here.
        const float value = row.id == 1188 ? dlg.style_page()->values.scale
            : row.id == 1173               ? dlg.style_page()->values.gchordspace
            : row.id == 1034               ? dlg.page_page()->values.pagewidth
            : row.id == 1037               ? dlg.page_page()->values.pageheight
                                           : dlg.page_page()->values.leftmargin;
        EXPECT_FLOAT_EQ(value, row.expected);
    }
}

TEST_F(DisplayParamDlgTest, OkWithARefusedEntryStaysOpenOnItsPage)
{
    dlg.show();
    // The style page is in front while the bad entry sits on the page page, so OK has to bring
    // that page forward itself.
    dlg.select_page(2);
    type(dlg.page_page(), 1043, "abc");
    type(dlg.page_page(), 1040, "2.5");
    auto* ok = static_cast<QPushButton*>(dlg.control(CDisplayParamDlg::IDOK));
    ok->click();
    EXPECT_TRUE(dlg.isVisible());
    // Rejected is also the result QDialog starts with, so this says that accept has not run, not
    // that the dialog was closed.
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("请输入一个数。")});
    EXPECT_TRUE(dlg.page_page()->isVisible()) << "the refused entry's page is shown";

    messages.clear();
    // Only the refused entry is mended. The 2.5 typed into 1040 before the first OK must still be
    // there, which the last check confirms.
    type(dlg.page_page(), 1043, "2");
    ok->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.empty());
    EXPECT_FLOAT_EQ(dlg.page_page()->values.leftmargin, 2.0f);
    EXPECT_FLOAT_EQ(dlg.page_page()->values.topmargin, 2.5f);
}

// A zero page width would leave the page view an empty page: OK stays on it
// with the width selected, and the format keeps its page until it is mended.
TEST_F(DisplayParamDlgTest, OkWithAZeroPageWidthStaysOpenAndKeepsThePage)
{
    dlg.show();
    dlg.select_page(0);
    // Refills the controls, so the width typed next is the one entry that differs from the format.
    dlg.FormatToPages();
    type(dlg.page_page(), 1034, "0");
    auto* ok = static_cast<QPushButton*>(dlg.control(CDisplayParamDlg::IDOK));
    ok->click();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("请输入一个介于 2.54 和 119.92 之间的数。")});
    EXPECT_TRUE(dlg.page_page()->isVisible());
    auto* width = qobject_cast<QLineEdit*>(dlg.page_page()->control(1034));
    ASSERT_NE(width, nullptr);
    // The refused text is left selected, so that typing replaces it.
    EXPECT_EQ(width->selectedText(), QStringLiteral("0"));
    // 21 cm times 28.35: the refused width has not reached the format.
    EXPECT_NEAR(current_format.pagewidth, 595.35f, 1e-3);

    messages.clear();
    type(dlg.page_page(), 1034, "25");
    ok->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.empty());
    EXPECT_FLOAT_EQ(dlg.page_page()->values.pagewidth, 25.0f);
    // Carries the accepted page values into current_format: 25 cm becomes 708.75.
    dlg.PagesToFormat();
    EXPECT_NEAR(current_format.pagewidth, 25 * 28.35f, 1e-2);
}

TEST_F(DisplayParamDlgTest, FontChoice)
{
    // A copy of the row, so the changes to height and face reach the page through ChooseFont
    // alone.
    LogFont chosen = dlg.font_page()->rows[row_vocal];
    chosen.height = 15;
    // An empty face is treated as no choice at all: the new height of 15 is ignored along with it,
    // and the row stays at 12.
    chosen.face[0] = '\0';
    dlg.font_page()->ChooseFont(row_vocal, chosen);   // no face: unchanged
    EXPECT_EQ(dlg.font_page()->rows[row_vocal].height, 12);
    std::strcpy(chosen.face, "Serif");
    dlg.font_page()->ChooseFont(row_vocal, chosen);
    EXPECT_EQ(dlg.font_page()->rows[row_vocal].height, 15);
    dlg.PagesToFormat();
    // The chosen height is divided by the scale on its way into the format: 15 / 0.7 is about
    // 21.43.
    EXPECT_NEAR(current_format.vocalfont.size, 15 / 0.7f, 1e-4);
    EXPECT_STREQ(current_format.vocalfont.face, "Serif");
}

TEST_F(DisplayParamDlgTest, SaveLoadAndDefault)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mine.fmt"));
    type(dlg.page_page(), 1040, "2");   // top margin
    // Saving takes the pages into current_format first, which is why the typed 2 cm shows up there
    // as 56.7.
    ASSERT_TRUE(dlg.SaveTo(path));
    const FormatParams written = current_format;
    EXPECT_NEAR(written.topmargin, 56.7f, 1e-3);

    // Moves both the format and the controls away from the saved margin, so that the load below
    // has something to bring back.
    dlg.OnDefaultSettings();   // written as "%.2f", unlike the opening exchange
    EXPECT_EQ(edit_text(dlg.page_page(), 1040), QStringLiteral("1.00"));
    EXPECT_EQ(edit_text(dlg.page_page(), 1037), QStringLiteral("29.70"));
    EXPECT_FLOAT_EQ(current_format.topmargin, 28.35f);

    dlg.LoadFrom(path);
    // A wider tolerance than before the save, as the value has been through the file.
    EXPECT_NEAR(current_format.topmargin, 56.7f, 1e-2);
    EXPECT_EQ(edit_text(dlg.page_page(), 1040), QStringLiteral("2.00"));

    const FormatParams before = current_format;
    // A file that cannot be read must leave the loaded margin in force and not fall back to the
    // standard one.
    dlg.LoadFrom(dir.filePath(QStringLiteral("missing.fmt")));
    EXPECT_FLOAT_EQ(current_format.topmargin, before.topmargin);
}

TEST_F(DisplayParamDlgTest, CloseTakesRenderChoice)
{
    dlg.select_page(3);
    // Selects the choice that stands for quality 3; SetUp started from 2.
    static_cast<QAbstractButton*>(dlg.render_page()->control(1181))->setChecked(true);
    // Closing without OK still takes the render choice from the controls, so reject is more than a
    // plain discard on this page.
    dlg.reject();
    EXPECT_EQ(dlg.render_page()->m_quality, 3);
}

// Every control lies inside its page and every page inside the dialog, on
// every page the tree shows; LORV_DIALOG_PICTURES=<folder> keeps the pictures.
TEST_F(DisplayParamDlgTest, ControlsFitTheirPages)
{
    const char* folder = std::getenv("LORV_DIALOG_PICTURES");
    QWidget* pages[] = {dlg.page_page(), dlg.font_page(), dlg.style_page(), dlg.render_page()};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        dlg.select_page(i);
        EXPECT_TRUE(dlg.rect().contains(pages[i]->geometry()));
        // Direct children only: a deeper widget's geometry is relative to its own parent and could
        // not be compared with the page's rectangle.
        for (QWidget* child : pages[i]->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(pages[i]->rect().contains(child->geometry()))
                << child->metaObject()->className() << " " << child->geometry().x() << "," << child->geometry().y()
                << " " << child->geometry().width() << "x" << child->geometry().height() << " in " << pages[i]->width()
                << "x" << pages[i]->height();
        // display_0.png to display_3.png, names the dialog look test does not use, so both can
        // write to the same folder.
        if (folder)
            dlg.grab().save(QDir(folder).filePath(QStringLiteral("display_%1.png").arg(i)));
    }
}

}   // namespace
