#include "editing/tab_import_dialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

#include "editing/edit_state.h"
#include "editing/tab_import.h"
#include "platform/gbk.h"
#include "ui/icon_button.h"

CTabImportDlg::CTabImportDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("导入Tab Ascii"));
    auto* layout = new QVBoxLayout(this);
    edit_ = new QPlainTextEdit;
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));   // columns line up
    layout->addWidget(edit_);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("单位音长")));
    unit_ = new QComboBox;
    for (const char* entry : {"1/2", "1/4", "1/8", "1/16", "1/32", "1/64"})
        unit_->addItem(QString::fromLatin1(entry));
    unit_->setCurrentIndex(tab_default_unit_entry);
    row->addWidget(unit_);
    auto* open = new CIconButton(QStringLiteral("打开"));
    auto* import = new CIconButton(QStringLiteral("导入"));
    auto* cancel = new CIconButton(QStringLiteral("取消"));
    for (const auto& [button, icon] : {std::pair{open, 244}, std::pair{import, CIconButton::ok_icon},
                                       std::pair{cancel, CIconButton::cancel_icon}}) {
        button->SetIcon(icon);
        button->SetFlat(false);
    }
    import->setDefault(true);
    row->addWidget(open);
    row->addWidget(import);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(open, &QPushButton::clicked, this, [this] { OnOpenFile(); });
    connect(import, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CTabImportDlg::SetText(const QString& text) { edit_->setPlainText(text); }

void CTabImportDlg::SetUnitEntry(int entry) { unit_->setCurrentIndex(entry); }

bool CTabImportDlg::LoadFile(const QString& path)
{
    std::string text;
    if (!read_tab_file(path.toLocal8Bit().toStdString(), text))
        return false;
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
    ConvertedText = tab.text;
    ConvertedCount = tab.count;
    accept();
}

int OnImportTabAscii(const std::function<int(CTabImportDlg&)>& run_dialog)
{
    const int voice = CaretVoice();
    if (voice < 0)
        return 0;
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
