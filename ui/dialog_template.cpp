/*
 * Turns a table of control rows into child widgets of one dialog. Each row is converted from
 * dialog units to pixels, made into a widget according to its kind, placed and recorded by id.
 * Stacking and tab order are settled in two later passes, since they need the whole set. The
 * returned maps only point at the controls, which Qt deletes with the dialog.
 */
#include "ui/dialog_template.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTreeWidget>
#include <algorithm>
#include <vector>

#include "ui/dialog_units.h"
#include "ui/icon_button.h"

// An id that no row carried gives null. as() casts this result unchecked, so its caller must name
// the class that the row's kind creates.
QWidget* DialogControls::control(int id) const
{
    const auto it = by_id.find(id);
    return it == by_id.end() ? nullptr : it->second;
}

QButtonGroup* DialogControls::radio_group(int id) const
{
    const auto it = groups.find(id);
    return it == groups.end() ? nullptr : it->second;
}

namespace {

// The closed combo takes its own height; the rest of the template's height
// is the open list, in whole items.
QComboBox* make_combo(QWidget& owner, QRect& r)
{
    auto* combo = new QComboBox(&owner);
    const int closed = combo->sizeHint().height();
    const int item = QFontMetrics(combo->font()).height() + 4;
    // With 120 pixels of template height, 24 for the closed box and 19 per item, (120 - 24) / 19
    // gives 5 items; a template shorter than the closed box still gets one.
    combo->setMaxVisibleItems(std::max(1, (r.height() - closed) / item));
    r.setHeight(closed);
    return combo;
}

QPushButton* make_button(QWidget& owner, const ControlTemplate& row, const QString& text)
{
    QPushButton* b = nullptr;
    if (row.kind == ControlKind::icon_button) {
        auto* icon_button = new CIconButton(text, &owner);
        if (row.icon)
            icon_button->SetIcon(row.icon);
        icon_button->SetFlat(false);
        b = icon_button;
    } else {
        b = new QPushButton(text, &owner);
    }
    // One default button per dialog, not whichever has the focus.
    b->setAutoDefault(false);
    b->setDefault((row.flags & control_default) != 0);
    // CIconButton's constructor has already noted the default state, at a time when the button was
    // not the default, so it is noted again after setDefault.
    if (auto* icon_button = qobject_cast<CIconButton*>(b))
        icon_button->PreSubclassWindow();
    return b;
}

}   // namespace

DialogControls build_dialog_controls(QWidget& owner, std::span<const ControlTemplate> rows,
                                     const OwnControlMaker& make_own)
{
    DialogControls out;
    // The font is read once here, so the owner needs its final font before this call; a later
    // change would not move the controls.
    const QFontMetrics metrics(owner.font());
    QButtonGroup* radios = nullptr;
    std::vector<QWidget*> groups, focus_chain;
    for (const ControlTemplate& row : rows) {
        const QString text = QString::fromUtf8(row.text);
        QRect r = dialog_rect(metrics, row.x, row.y, row.w, row.h);
        QWidget* w = nullptr;
        switch (row.kind) {
        case ControlKind::label: {
            auto* l = new QLabel(text, &owner);
            l->setWordWrap(true);
            l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            w = l;
            break;
        }
        case ControlKind::group:
            w = new QGroupBox(text, &owner);
            groups.push_back(w);
            break;
        case ControlKind::edit:
            w = new QLineEdit(&owner);
            break;
        case ControlKind::multiline:
            w = new QPlainTextEdit(&owner);
            break;
        case ControlKind::combo:
            w = make_combo(owner, r);
            break;
        case ControlKind::check:
            w = new QCheckBox(text, &owner);
            break;
        case ControlKind::radio_first:
            radios = new QButtonGroup(&owner);
            [[fallthrough]];
        case ControlKind::radio: {
            auto* b = new QRadioButton(text, &owner);
            if (radios) {
                // The id within the group is the row's id, so the group's checkedId() can be
                // compared with table ids.
                radios->addButton(b, row.id);
                if (row.id != static_control)
                    out.groups[row.id] = radios;
            }
            w = b;
            break;
        }
        case ControlKind::slider:
            w = new QSlider(Qt::Horizontal, &owner);
            break;
        case ControlKind::scroll:
            w = new QScrollBar(Qt::Vertical, &owner);
            break;
        case ControlKind::tree: {
            auto* t = new QTreeWidget(&owner);
            t->setHeaderHidden(true);
            t->setRootIsDecorated(false);
            w = t;
            break;
        }
        case ControlKind::list:
            w = new QListWidget(&owner);
            break;
        case ControlKind::push_button:
        case ControlKind::icon_button:
            w = make_button(owner, row, text);
            break;
        case ControlKind::own:
            w = make_own ? make_own(row, owner) : nullptr;
            // Without a callback, or when it returns null, the row leaves no id and no tab stop.
            if (!w)
                continue;
            break;
        }
        w->setGeometry(r);
        if (row.id != static_control) {
            w->setObjectName(QString::number(row.id));
            out.by_id[row.id] = w;
        }
        if (w->focusPolicy() != Qt::NoFocus)
            focus_chain.push_back(w);
    }
    // Widgets made later lie on top, so a box listed after its controls would cover them. Each
    // lower() goes to the very back, so of several boxes the last listed ends up lowest.
    for (QWidget* g : groups)
        g->lower();
    // Linking neighbours pairwise, a to b and then b to c, yields the table's order; widgets that
    // take no focus were left out of the chain.
    for (std::size_t i = 1; i < focus_chain.size(); ++i)
        QWidget::setTabOrder(focus_chain[i - 1], focus_chain[i]);
    return out;
}

QSize dialog_size(const QWidget& dialog, int width, int height)
{
    return dialog_rect(QFontMetrics(dialog.font()), 0, 0, width, height).size();
}
