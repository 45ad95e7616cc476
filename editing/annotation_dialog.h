#pragma once
// The one-line annotation dialogs: 150 ("Text", the text above the staff)
// and 152 ("添加谱线下注解", below it), with OK, Cancel and "清除", which
// empties the edit.
#include <QDialog>
#include <QString>

#include "ui/dialog_template.h"

class QLineEdit;

class CAnnotationDlg : public QDialog {
public:
    enum : int { IDOK = 1, IDCANCEL = 2, IDC_CLEAR = 1158, IDC_TEXT_ABOVE = 8605, IDC_TEXT_BELOW = 1201 };
    static constexpr int above = 150, below = 152;

    // dialog: above or below; text: the edit's first text.
    CAnnotationDlg(int dialog, const QString& text, QWidget* parent = nullptr);

    QString text() const;
    QWidget* control(int id) const { return controls_.control(id); }

private:
    DialogControls controls_;
    QLineEdit* edit_ = nullptr;
};
