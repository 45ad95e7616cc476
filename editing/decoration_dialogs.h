#pragma once
// The decoration windows of the score view: the character decoration panel
// ("字符装饰", modeless, a 16 x 16 grid of a font's characters), the
// decoration picker ("装饰符号", a tree of the decorations with a preview
// drawn by the engine) and the decoration hotkey dialog ("快捷键"). Built
// from control tables in dialog units; the headless parts are in
// editing/char_decoration.h and editing/decoration_hotkeys.h.
#include <QDialog>
#include <QString>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "editing/char_decoration.h"
#include "editing/decoration_hotkeys.h"
#include "ui/dialog_template.h"

class CNotarionView;
class CHotKeyCtrl;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPainter;
class QPlainTextEdit;
class QTreeWidget;

// The message the panel sends its view to insert its decoration.
constexpr unsigned kCharDecorationInsert = 0x4D3;

// Warning boxes of these dialogs (caption, text, UTF-8); tests replace it.
std::function<void(QWidget* parent, const QString& caption, const QString& text)>& decoration_message_box();

class CDecoHotKeyDlg : public QDialog {
public:
    enum : int {
        IDC_PREVIEW = 1196,
        IDC_HOTKEY = 1198,
        IDC_USED = 1197,
        IDC_ASSIGN = 1200,
        IDC_DELETE = 1199,
        IDOK_CLOSE = 1
    };
    explicit CDecoHotKeyDlg(QWidget* parent = nullptr);

    // The entry to assign (the key text is formed from the control).
    HotkeyEntry entry;

    void OnInitDialog();
    HotkeyAssignResult OnAssign();
    void OnDelete();
    void OnClose();
    void PaintPreview(QPainter& painter, const QRect& frame);
    int DoModal();
    QWidget* control(int id) const;
    CHotKeyCtrl* hotkey_control() const { return hotkey_; }
    QListWidget* used_list() const { return used_; }
    // Whether the table changed while the dialog was open.
    bool changed() const { return changed_; }

private:
    DialogControls controls_;
    CHotKeyCtrl* hotkey_ = nullptr;
    QListWidget* used_ = nullptr;
    bool changed_ = false;
};

class CCharDecorationDlg : public QDialog {
public:
    enum : int {
        IDC_UNDERLINE = 1207,
        IDC_ITALIC = 1206,
        IDC_BOLD = 1205,
        IDC_SPIN_Y = 1202,
        IDC_SPIN_X = 1201,
        IDC_SPIN_SIZE = 1203,
        IDC_POSITION = 991,
        IDC_Y = 1037,
        IDC_X = 1036,
        IDC_SIZE = 1038,
        IDC_TEXT = 1035,
        IDC_PREVIEW = 1196,
        IDC_GRID = 1163,
        IDC_FONT = 1204,
        IDC_INSERT = 1192,
        IDC_HOTKEY = 1193,
        IDOK_CLOSE = 1
    };
    // owner may be null (the panel then keeps its settings to itself).
    explicit CCharDecorationDlg(CNotarionView* owner, QWidget* parent = nullptr);

    CNotarionView* owner() const { return owner_; }
    const CharDecorationPanelState& state() const { return state_; }

    void OnInitDialog();
    // A press at a point of the grid frame (its own coordinates).
    void OnGridPress(QPoint point, bool ctrl);
    void OnInsert();
    void OnHotKey();
    void OnOK();
    void PaintGrid(QPainter& painter, const QRect& frame);
    void PaintPreview(QPainter& painter, const QRect& frame);
    QWidget* control(int id) const;
    // The note square's side in pixels (the jianpu font's size).
    static int preview_square();

    // The hotkey dialog, opened modally by OnHotKey; tests replace it.
    std::function<void(CDecoHotKeyDlg&)> run_hotkey_dialog;

private:
    void field_changed();
    CNotarionView* owner_;
    CharDecorationPanelState state_;
    DialogControls controls_;
};

class CDecorationDlg : public QDialog {
public:
    enum : int {
        IDC_POSITION = 991,
        IDC_TREE = 1015,
        IDC_HEIGHT = 1037,
        IDC_WIDTH = 1034,
        IDC_MARK = 1189,
        IDC_DESCRIPTION = 1020,
        IDC_HOTKEY = 1193,
        IDC_PREVIEW = 1163,
        IDOK_DONE = 1,
        IDCANCEL_BUTTON = 2
    };
    explicit CDecorationDlg(QWidget* parent = nullptr);

    // Filled by the caller before the dialog is shown (see decoration_picker_entries).
    std::vector<UserDecoration> entries;
    // 1-based: 1 = "delete decoration"; preset by the caller, read after OK.
    int selected_index = 0;

    void OnInitDialog();
    void OnSelChangedTree();
    void OnHotKey();
    void PaintPreview(QPainter& painter, const QRect& frame);
    int DoModal();
    QWidget* control(int id) const;
    QTreeWidget* tree() const { return tree_; }
    const SymbolRecord& preview_symbol() const { return preview_; }

    std::function<void(CDecoHotKeyDlg&)> run_hotkey_dialog;

protected:
    void showEvent(QShowEvent* event) override;

private:
    DialogControls controls_;
    QTreeWidget* tree_ = nullptr;
    SymbolRecord preview_;
    bool initialised_ = false;
};

// ---- The score view's side -------------------------------------------------------------
// 33124: the open panel goes, a new one becomes the view's CharDecorationPanel.
CCharDecorationDlg* OpenCharDecorationPanel(CNotarionView& view);
// 0x4D3: the panel's decoration first on the symbol at SelStart; 0 without a
// panel or a symbol there.
int OnCharDecorationInsert(CNotarionView& view);
// The picker for the decoration command: the chosen code, -1 when cancelled.
int RunDecorationPicker(QWidget* parent, int initial_code);
// Plugs the picker and the panel command into the score view's commands;
// nothing when the picker is already plugged in.
void register_decoration_panels();
