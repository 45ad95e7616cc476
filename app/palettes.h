#pragma once
// The screen-edit palettes: what each palette command stores in
// EditToolState, which buttons show checked, and the drop-down palette popup
// that the bar-line, accidental and beam buttons open.
#include <QFrame>
#include <QPointer>
#include <QToolBar>
#include <functional>
#include <vector>

#include "editing/edit_tool_state.h"

class QGridLayout;
class QToolButton;

// The frame's own part of the palette state.
struct PaletteFrameState {
    int accidental_choice = palette_cmd::accidental_first;     // last accidental chosen in the popup
    int bar_choice = palette_cmd::bar_type_first;              // last bar-line type chosen in the popup
    bool accidental_button = false;                            // accidental drop-down button checked
    bool bar_button = false;                                   // bar-line drop-down button checked
    int tempo_factor_item = palette_cmd::tempo_factor_first;   // checked tempo-factor menu item
};

// What the frame has to do after a palette command.
struct PaletteOutcome {
    bool handled = false;
    int icon_slot = -1;   // drop-down button whose image becomes icon_command's: 0 bar line, 1 accidental, 2 beam
    int icon_command = 0;
    bool close_popup = false;      // a choice from the popup: it goes away (later, not inside its own click)
    int beat_unit_numerator = 0;   // a tempo factor was chosen: the beat unit becomes this / 4
};

// The palette command's effect on the two states; handled is false for a
// command that is not a palette's.
PaletteOutcome apply_palette_command(EditToolStateRecord& tools, PaletteFrameState& frame, int command);
// Whether the palette button shows checked; handled is false for a command
// that is not a palette's (its button then keeps whatever it shows).
bool palette_command_checked(const EditToolStateRecord& tools, const PaletteFrameState& frame, int command,
                             bool& handled);

// Three buttons per row, one row for up to three.
struct PopupLayout {
    int rows = 0;
    int columns = 0;
    QSize size;   // the rows of buttons plus one button size in each direction
};
PopupLayout popup_layout(int buttons, QSize button);
// Top-left corner of the popup: below the pressed button, 8 pixels in and 4
// pixels down, moved left or up so that it stays on the screen.
QPoint popup_position(const QRect& toolbar_on_screen, const QRect& button_in_toolbar, QSize popup, const QRect& screen);

// A toolbar whose buttons wrap after every wrap_count of them while it floats
// (two columns for the jianpu, staff and fret palettes); docked it is one row.
class CToolBarFixed : public QToolBar {
    Q_OBJECT
public:
    CToolBarFixed(const QString& title, int wrap_count, QWidget* parent = nullptr);
    int wrap_count() const { return wrap_count_; }
    // Button indexes (separators counted) that end a row: (i + 1) a multiple
    // of the wrap count while floating, none while docked.
    static std::vector<int> wrap_positions(int count, int wrap_count, bool floating);
    bool shows_grid() const { return grid_ != nullptr; }

private:
    void arrange(bool floating);

    int wrap_count_;
    QWidget* grid_ = nullptr;
    QAction* grid_action_ = nullptr;
};

// The drop-down palette. Its buttons send their command to the owner; Escape
// or losing the focus hides it; the owner deletes it after a choice.
class CToolbarPopup : public QFrame {
    Q_OBJECT
public:
    struct Button {
        int command = 0;
        QIcon icon;
        QString tip;
        bool checked = false;
    };
    explicit CToolbarPopup(std::function<void(int command)> forward, QWidget* parent = nullptr);
    // Fills the palette (popup_layout of the buttons) and shows it with its
    // top-left corner there; false (nothing shown) when it is already visible
    // or there is no button.
    bool ShowPalette(const std::vector<Button>& buttons, QPoint top_left, QSize button);
    bool palette_visible() const { return visible_; }
    std::vector<QToolButton*> buttons() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void unroll();

    std::function<void(int)> forward_;
    QWidget* palette_ = nullptr;   // control 59552
    bool visible_ = false;
    int unrolled_ = 0;   // pixels shown while unrolling
};
