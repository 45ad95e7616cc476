#pragma once
// The dialog that binds the 23 screen-editing keys ("设置屏幕编辑快捷键"):
// one hotkey control per action, built from edit_hotkey_controls; its close
// button stores the bindings in EditHotKeys and writes "key.def". Closing the
// window otherwise keeps the table as it was.
#include <QDialog>
#include <QLineEdit>
#include <array>
#include <string>

#include "editing/edit_hotkeys.h"

// A hotkey control: takes the next key press (with its modifiers) as its
// value; Backspace or Delete alone clear it. A plain-key control takes only
// keys pressed alone, as the bare virtual-key code the screen editor matches.
class CHotKeyCtrl : public QLineEdit {
public:
    explicit CHotKeyCtrl(QWidget* parent = nullptr);
    void SetHotKey(int value);
    int GetHotKey() const { return value_; }
    void set_plain_keys_only(bool plain) { plain_only_ = plain; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    int value_ = 0;
    bool plain_only_ = false;
};

class CEditHotKeyDlg : public QDialog {
public:
    // file: the "key.def" to write (the program folder's when empty).
    explicit CEditHotKeyDlg(QWidget* parent = nullptr, std::string gbk_file = {});
    void OnInitDialog();
    void OnOK();
    int DoModal() { return exec(); }
    CHotKeyCtrl* control(int control_id) const;

private:
    std::string file_;
    std::array<CHotKeyCtrl*, edit_hotkey_count> controls_{};
};
