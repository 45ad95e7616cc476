/*
 * Runs a modal dialog that turns typed or loaded tablature into script text and places the result
 * at the caret. The command takes voice and column from EditState first and hands the default
 * length in through a public field of the dialog. OnOK converts the edit's text and leaves script
 * text and symbol count in two more public fields. The command reads these after the dialog has
 * closed, and only then touches the script.
 */
#include "editing/tab_import_dialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>

#include "editing/tab_import.h"
#include "engine/edit_state.h"
#include "platform/gbk.h"
#include "ui/dialog_template.h"
#include "ui/icon_button.h"

namespace {

using K = ControlKind;
constexpr int dialog_width = 320, dialog_height = 216;
constexpr int edit_id = 1160, unit_id = 1167, open_id = 1161, import_id = 1, cancel_id = 2;
const ControlTemplate template_157[] = {
    {edit_id, K::multiline, 7, 7, 306, 180},
    {static_control, K::label, 7, 195, 40, 10, "单位音长"},
    {unit_id, K::combo, 50, 193, 50, 80},
    {open_id, K::icon_button, 120, 192, 60, 16, "打开", 244},
    {import_id, K::icon_button, 186, 192, 60, 16, "导入", CIconButton::ok_icon, control_default},
    {cancel_id, K::icon_button, 253, 192, 60, 16, "取消", CIconButton::cancel_icon},
};

}   // namespace

CTabImportDlg::CTabImportDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("导入Tab Ascii"));
    const DialogControls controls = build_dialog_controls(*this, template_157);
    setFixedSize(dialog_size(*this, dialog_width, dialog_height));
    edit_ = controls.as<QPlainTextEdit>(edit_id);
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));   // columns line up
    unit_ = controls.as<QComboBox>(unit_id);
    // The order matters: the index of the chosen entry goes to ConvertAsciiTab as it is, so index
    // 2, "1/8", selects a unit length of 24.
    for (const char* entry : {"1/2", "1/4", "1/8", "1/16", "1/32", "1/64"})
        unit_->addItem(QString::fromLatin1(entry));
    unit_->setCurrentIndex(tab_default_unit_entry);
    connect(controls.as<QPushButton>(open_id), &QPushButton::clicked, this, [this] { OnOpenFile(); });
    connect(controls.as<QPushButton>(import_id), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(controls.as<QPushButton>(cancel_id), &QPushButton::clicked, this, &QDialog::reject);
}

void CTabImportDlg::SetText(const QString& text) { edit_->setPlainText(text); }

void CTabImportDlg::SetUnitEntry(int entry) { unit_->setCurrentIndex(entry); }

bool CTabImportDlg::LoadFile(const QString& path)
{
    std::string text;
    if (!read_tab_file(path.toLocal8Bit().toStdString(), text))
        return false;
    // The file's text comes as GBK bytes and the edit holds Unicode; OnOK converts back to GBK
    // before parsing.
    edit_->setPlainText(lorv::gbk_to_qstring(text));
    return true;
}

void CTabImportDlg::OnOpenFile()
{
    QFileDialog dialog(this, QString(), QString(), QStringLiteral("tab 文件(*.tab)"));
    dialog.setDefaultSuffix(QStringLiteral("tab"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        LoadFile(dialog.selectedFiles().first());
}

void CTabImportDlg::OnOK()
{
    const ConvertedTab tab =
        ConvertAsciiTab(lorv::qstring_to_gbk(edit_->toPlainText()), unit_->currentIndex(), DefaultLength);
    // Both results are stored before accept ends the modal run. A conversion without symbols
    // closes with OK as well, and its count of 0 makes OnImportTabAscii return 0.
    ConvertedText = tab.text;
    ConvertedCount = tab.count;
    accept();
}

int OnImportTabAscii(const std::function<int(CTabImportDlg&)>& run_dialog)
{
    const int voice = CaretVoice();
    if (voice < 0)
        return 0;
    // The caret is a display index, the insertion needs a symbol index: caret 5 in a row with
    // offset 2 gives column 3.
    const int column = EditState.CaretIndex - DisplayOffset(EditState.EditRow);
    CTabImportDlg dialog;
    dialog.DefaultLength = tab_import_default_length(voice, column);
    const int result = run_dialog ? run_dialog(dialog) : dialog.exec();
    if (result != QDialog::Accepted || dialog.ConvertedCount <= 0)
        return 0;
    ConvertedTab tab;
    tab.text = dialog.ConvertedText;
    tab.count = dialog.ConvertedCount;
    return insert_converted_tab(voice, column, tab) ? 1 : 0;
}
