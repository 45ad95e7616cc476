#pragma once
// A dialog's controls from a table, as a dialog template lists them: kind,
// id, place in dialog units and text. Every dialog builds through here, so
// they agree on which button is the default, on the tab order (the table's
// order), on group boxes staying behind the controls they frame and on how
// far a drop-down list opens.
#include <QRect>
#include <QString>
#include <functional>
#include <map>
#include <span>

class QButtonGroup;
class QWidget;

enum class ControlKind {
    label,         // QLabel, wrapped to its rectangle
    group,         // QGroupBox, kept behind the other controls
    edit,          // QLineEdit
    multiline,     // QPlainTextEdit
    combo,         // QComboBox; the template's height is that of the open list
    check,         // QCheckBox
    radio_first,   // QRadioButton that starts a new exclusive group
    radio,         // QRadioButton in the group begun last
    slider,        // horizontal QSlider
    scroll,        // vertical QScrollBar
    tree,          // QTreeWidget, no header, no root decoration
    list,          // QListWidget
    push_button,   // QPushButton in the style's own look
    icon_button,   // CIconButton, raised, with the table's icon
    own,           // made by the dialog's callback
};

// Options of one control.
enum ControlFlag : unsigned {
    control_default = 1u,   // the dialog's default push button (Enter presses it)
};

struct ControlTemplate {
    int id;   // static_control for texts nobody addresses
    ControlKind kind;
    int x, y, w, h;          // dialog units
    const char* text = "";   // UTF-8
    int icon = 0;            // icon resource of an icon button, 0 none
    unsigned flags = 0;      // ControlFlag bits
};

constexpr int static_control = -1;

// The controls built, by id.
class DialogControls {
public:
    QWidget* control(int id) const;
    template <typename T>
    T* as(int id) const
    {
        return static_cast<T*>(control(id));
    }
    // The exclusive group that the radio button id belongs to, else null.
    QButtonGroup* radio_group(int id) const;

    std::map<int, QWidget*> by_id;
    std::map<int, QButtonGroup*> groups;   // by the id of any member radio
};

// Makes the dialog's own control for an `own` row, parented to the owner.
using OwnControlMaker = std::function<QWidget*(const ControlTemplate& row, QWidget& owner)>;

// Builds the rows on owner in table order, measured in the owner's font.
DialogControls build_dialog_controls(QWidget& owner, std::span<const ControlTemplate> rows,
                                     const OwnControlMaker& make_own = {});

// A dialog's size in pixels from its template size in dialog units.
QSize dialog_size(const QWidget& dialog, int width, int height);
