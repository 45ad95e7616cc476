// The screen-editing key dialog.
#include "editing/edit_hotkey_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <map>

// Builds a window of read-only key fields and carries their values to and from EditHotKeys. The
// constructor creates a field for each table entry and then loads the stored values. A key press
// passes through event and keyPressEvent, which turn it into one packed number kept in the field.
// Nothing shared changes until OnOK copies the fields back and writes the file.
CHotKeyCtrl::CHotKeyCtrl(QWidget* parent) : QLineEdit(parent) { setReadOnly(true); }

void CHotKeyCtrl::SetHotKey(int value)
{
    value_ = value > 0 ? value : 0;
    setText(QString::fromStdString(hotkey_value_text(value_)));
}

bool CHotKeyCtrl::event(QEvent* e)
{
    // Tab binds like any other key.
    if (e->type() == QEvent::KeyPress) {
        // Returning here keeps QLineEdit::event from turning Tab into a focus change. The event
        // also stays accepted, so Escape is bound rather than passed up to QDialog, which would
        // close the window.
        keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
    return QLineEdit::event(e);
}

void CHotKeyCtrl::keyPressEvent(QKeyEvent* e)
{
    const VirtualKey key = virtual_key_of(*e);
    if (key.code == 0)
        return;
    if ((key.code == vk::back || key.code == vk::del) && !key.shift && !key.ctrl && !key.alt) {
        SetHotKey(0);
        return;
    }
    if (plain_only_) {
        // A combination would be stored but never match a key press.
        if (!key.shift && !key.ctrl && !key.alt)
            SetHotKey(key.code & 0xFF);
        return;
    }
    SetHotKey(hotkey_value_of(key));
}

CEditHotKeyDlg::CEditHotKeyDlg(QWidget* parent, std::string gbk_file) : QDialog(parent), file_(std::move(gbk_file))
{
    setWindowTitle(QStringLiteral("设置屏幕编辑快捷键"));
    auto* outer = new QVBoxLayout(this);
    std::map<std::string, QGridLayout*> groups;
    std::map<std::string, int> rows;
    auto* boxes = new QHBoxLayout;
    outer->addLayout(boxes);
    for (const EditHotKeyControl& c : edit_hotkey_controls) {
        QGridLayout*& grid = groups[c.group];
        if (!grid) {
            auto* box = new QGroupBox(QString::fromUtf8(c.group), this);
            grid = new QGridLayout(box);
            boxes->addWidget(box, 0, Qt::AlignTop);
        }
        const int row = rows[c.group]++;
        grid->addWidget(new QLabel(QString::fromUtf8(c.label), this), row, 0);
        auto* control = new CHotKeyCtrl(this);
        control->set_plain_keys_only(true);
        control->setObjectName(QString::number(c.control_id));
        grid->addWidget(control, row, 1);
        controls_[static_cast<std::size_t>(c.index)] = control;
    }
    outer->addWidget(new QLabel(QStringLiteral("说明：不支持组合键"), this));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setAutoDefault(false);
    outer->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, [this] { OnOK(); });
    OnInitDialog();
}

void CEditHotKeyDlg::OnInitDialog()
{
    for (int i = 0; i < edit_hotkey_count; ++i)
        controls_[static_cast<std::size_t>(i)]->SetHotKey(EditHotKeys[static_cast<std::size_t>(i)]);
}

void CEditHotKeyDlg::OnOK()
{
    for (int i = 0; i < edit_hotkey_count; ++i)
        EditHotKeys[static_cast<std::size_t>(i)] = controls_[static_cast<std::size_t>(i)]->GetHotKey();
    // A file that cannot be written leaves the keys for this run.
    write_edit_hotkeys(file_.empty() ? edit_hotkey_file_path() : file_, EditHotKeys);
    accept();
}

CHotKeyCtrl* CEditHotKeyDlg::control(int control_id) const
{
    for (const EditHotKeyControl& c : edit_hotkey_controls)
        if (c.control_id == control_id)
            return controls_[static_cast<std::size_t>(c.index)];
    return nullptr;
}
