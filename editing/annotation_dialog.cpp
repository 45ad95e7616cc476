/*
 * Builds one small modal form in two variants, which differ in title, label and edit identifier.
 * The constructor creates the controls from a table and wires the buttons; the caller runs the
 * dialog and reads text() afterwards.
 */
#include "editing/annotation_dialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "ui/icon_button.h"

namespace {

using K = ControlKind;
constexpr int dialog_width = 200, dialog_height = 60;

}   // namespace

CAnnotationDlg::CAnnotationDlg(int dialog, const QString& text, QWidget* parent) : QDialog(parent)
{
    // Any number other than above selects the below variant.
    const bool is_above = dialog == above;
    setWindowTitle(is_above ? QStringLiteral("Text") : QStringLiteral("添加谱线下注解"));
    const int edit_id = is_above ? IDC_TEXT_ABOVE : IDC_TEXT_BELOW;
    const ControlTemplate table[] = {
        {static_control, K::label, 7, 9, 30, 10, is_above ? "Text" : "text"},
        {edit_id, K::edit, 40, 7, 153, 13},
        {IDOK, K::icon_button, 30, 36, 50, 16, "确定", CIconButton::ok_icon, control_default},
        {IDCANCEL, K::icon_button, 86, 36, 50, 16, "取消", CIconButton::cancel_icon},
        {IDC_CLEAR, K::icon_button, 143, 36, 50, 16, "清除", 177},
    };
    // Must run before the as<> lookups, which read from controls_.
    controls_ = build_dialog_controls(*this, table);
    setFixedSize(dialog_size(*this, dialog_width, dialog_height));
    edit_ = controls_.as<QLineEdit>(edit_id);
    edit_->setText(text);
    connect(controls_.as<QPushButton>(IDOK), &QPushButton::clicked, this, &QDialog::accept);
    connect(controls_.as<QPushButton>(IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
    // Clearing leaves the dialog open, so the user still has to choose OK or Cancel.
    connect(controls_.as<QPushButton>(IDC_CLEAR), &QPushButton::clicked, edit_, &QLineEdit::clear);
}

QString CAnnotationDlg::text() const { return edit_->text(); }
