/*
 * Turns palette commands into edit tool state and supplies the widgets that show them.
 * apply_palette_command changes the tool record and the frame state, and palette_command_checked
 * reads the same two back to tell which buttons look pressed, so their command ranges must be kept
 * in step. CToolBarFixed swaps its single line of actions for a grid while floating. CToolbarPopup
 * builds a grid of buttons sized by popup_layout and hands each clicked command to the callback it
 * was given.
 */
#include "app/palettes.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QRegion>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace {

// Both ends are included.
bool in(int command, int first, int last) { return command >= first && command <= last; }

// Choosing the stored command again clears it to 0.
int toggled(int stored, int command) { return stored == command ? 0 : command; }

// While a grace tool is on, picking a note value places a decoration instead of a plain note.
int note_kind(const EditToolStateRecord& tools) { return tools.grace_tool > 0 ? tool_kind_decoration : tool_kind_note; }

}   // namespace

// Finds the command's group in a chain of ranges where the first match wins, stores the choice,
// and returns what the caller has to update: a toolbar icon, an open popup or the beat unit.
PaletteOutcome apply_palette_command(EditToolStateRecord& tools, PaletteFrameState& frame, int command)
{
    using namespace palette_cmd;
    PaletteOutcome out;
    out.handled = true;
    if (in(command, pluck, fret_last)) {
        tools.fret = command;
        tools.symbol_kind = tool_kind_note;
    } else if (in(command, note_first, rest_last)) {
        tools.note_value = command;
        // One range holds notes and then rests, so note_last decides which kind is placed.
        tools.symbol_kind = command <= note_last ? note_kind(tools) : tool_kind_rest;
    } else if (in(command, jianpu_note_first, jianpu_rest)) {
        tools.jianpu_note = command;
        tools.symbol_kind = command <= jianpu_note_last ? note_kind(tools) : tool_kind_rest;
    } else if (in(command, jianpu_value_first, jianpu_value_last)) {
        tools.jianpu_value = command;
    } else if (in(command, octave_first, octave_last)) {
        tools.octave = command;
    } else if (in(command, staff_dot_first, staff_dot_last)) {
        tools.staff_dots = toggled(tools.staff_dots, command);
    } else if (in(command, jianpu_dot_first, jianpu_dot_last)) {
        tools.jianpu_dots = toggled(tools.jianpu_dots, command);
    } else if (command == staff_decoration || command == jianpu_decoration) {
        // Both decoration commands share one field, so choosing one replaces the other. Switching
        // it off leaves symbol_kind as it was.
        tools.grace_tool = toggled(tools.grace_tool, command);
        if (tools.grace_tool != 0)
            tools.symbol_kind = tool_kind_decoration;
    } else if (in(command, bar_type_first, bar_type_last)) {
        tools.bar_type = command;
        // Remembered apart from the tool record, because bar_button sets bar_type to 0 when
        // switched off and needs this value to restore it.
        frame.bar_choice = command;
        tools.symbol_kind = tool_kind_bar;
        // Slots 0, 1 and 2 belong to the bar, accidental and beam choices in this function.
        out.icon_slot = 0;
        out.icon_command = command;
        out.close_popup = true;
    } else if (in(command, bar_option_first, bar_option_last)) {
        tools.bar_option = toggled(tools.bar_option, command);
        out.close_popup = true;
    } else if (in(command, accidental_first, accidental_last)) {
        frame.accidental_choice = command;
        tools.accidental = command;
        out.icon_slot = 1;
        out.icon_command = command;
        out.close_popup = true;
    } else if (in(command, beam_first, beam_last)) {
        tools.beam_tool = command;
        out.icon_slot = 2;
        out.icon_command = command;
        out.close_popup = true;
    } else if (command == bar_button) {
        // Switching on brings back the last chosen bar type; switching off clears the type but
        // leaves symbol_kind alone.
        frame.bar_button = !frame.bar_button;
        if (frame.bar_button) {
            tools.bar_type = frame.bar_choice;
            tools.symbol_kind = tool_kind_bar;
        } else {
            tools.bar_type = 0;
        }
    } else if (command == accidental_button) {
        frame.accidental_button = !frame.accidental_button;
        // Works like the bar button: the remembered accidental returns when on, and 0 is stored
        // when off.
        tools.accidental = frame.accidental_button ? frame.accidental_choice : 0;
    } else if (in(command, tempo_factor_first, tempo_factor_last)) {
        frame.tempo_factor_item = command;
        // The offset from tempo_factor_base is itself the numerator, so these commands must stay
        // consecutive.
        out.beat_unit_numerator = command - tempo_factor_base;
    } else {
        // Undoes the true set at the top, so the caller can tell that the command belongs to no
        // palette group.
        out.handled = false;
    }
    return out;
}

// Mirrors the groups of apply_palette_command without changing anything. The return value is the
// check mark; handled tells an unchecked command from an unknown one.
bool palette_command_checked(const EditToolStateRecord& tools, const PaletteFrameState& frame, int command,
                             bool& handled)
{
    using namespace palette_cmd;
    handled = true;
    if (in(command, pluck, fret_last))
        return tools.fret == command;
    if (in(command, note_first, rest_last))
        return tools.note_value == command;
    if (in(command, jianpu_note_first, jianpu_rest))
        return tools.jianpu_note == command;
    if (in(command, jianpu_value_first, jianpu_value_last))
        return tools.jianpu_value == command;
    if (in(command, octave_first, octave_last))
        return tools.octave == command;
    if (in(command, staff_dot_first, staff_dot_last))
        return tools.staff_dots == command;
    if (in(command, jianpu_dot_first, jianpu_dot_last))
        return tools.jianpu_dots == command;
    if (command == staff_decoration || command == jianpu_decoration)
        return tools.grace_tool == command;
    if (in(command, bar_type_first, bar_type_last))
        return tools.bar_type == command;
    if (in(command, bar_option_first, bar_option_last))
        return tools.bar_option == command;
    if (in(command, accidental_first, accidental_last) || in(command, beam_first, beam_last))
        return false;   // their popups show no choice checked
    // These two buttons have their own on/off flags in the frame, separate from the bar or
    // accidental chosen.
    if (command == bar_button)
        return frame.bar_button;
    if (command == accidental_button)
        return frame.accidental_button;
    if (in(command, tempo_factor_first, tempo_factor_last))
        return frame.tempo_factor_item == command;
    handled = false;
    return false;
}

PopupLayout popup_layout(int buttons, QSize button)
{
    PopupLayout layout;
    if (buttons <= 0)
        return layout;
    // Rounds up to full rows of three: 7 buttons give 9 / 3 = 3 rows.
    const int rows = (buttons + 2) / 3;
    layout.rows = rows >= 2 ? rows : 1;
    layout.columns = std::min(buttons, 3);
    // The extra column and row are room for the margins. ShowPalette puts half a button on each
    // side, so the two must change together. Seven 20 by 20 buttons need 80 by 80.
    layout.size = QSize((layout.columns + 1) * button.width(), (layout.rows + 1) * button.height());
    return layout;
}

QPoint popup_position(const QRect& toolbar_on_screen, const QRect& button_in_toolbar, QSize popup, const QRect& screen)
{
    int x = toolbar_on_screen.left() + button_in_toolbar.left() + 8;
    // The button's rectangle is relative to the toolbar, hence the sum. QRect::bottom() is the
    // last row inside, so 1 steps past it and 4 is the gap: a toolbar top of 50 and a button
    // bottom of 25 give 80.
    int y = toolbar_on_screen.top() + button_in_toolbar.bottom() + 1 + 4;
    if (x + popup.width() > screen.right() + 1)
        x = screen.right() + 1 - popup.width();
    if (y + popup.height() > screen.bottom() + 1)
        y = screen.bottom() + 1 - popup.height();
    // Applied after the right and bottom limits, so a popup larger than the screen keeps its top
    // left corner in view.
    x = std::max(x, screen.left());
    y = std::max(y, screen.top());
    return {x, y};
}

// ---------------------------------------------------------------------------

CToolBarFixed::CToolBarFixed(const QString& title, int wrap_count, QWidget* parent)
    : QToolBar(title, parent), wrap_count_(std::max(1, wrap_count))
{
    // The signal carries true when the bar starts to float and false when it docks.
    connect(this, &QToolBar::topLevelChanged, this, [this](bool floating) { arrange(floating); });
}

// Returns the indexes after which a new row starts: 7 items wrapped at 3 give 2 and 5. A docked
// bar gets none.
std::vector<int> CToolBarFixed::wrap_positions(int count, int wrap_count, bool floating)
{
    std::vector<int> positions;
    if (!floating || wrap_count <= 0)
        return positions;
    for (int i = 0; i < count; ++i)
        if ((i + 1) % wrap_count == 0)
            positions.push_back(i);
    return positions;
}

// Qt's toolbar lays its buttons out in one line; while floating the palette
// shows a grid of buttons bound to the same actions instead.
void CToolBarFixed::arrange(bool floating)
{
    // grid_ is set exactly while the grid is shown, so a repeated signal for the same state
    // changes nothing.
    if (floating == (grid_ != nullptr))
        return;
    if (floating) {
        const QList<QAction*> items = actions();
        grid_ = new QWidget(this);
        auto* grid = new QGridLayout(grid_);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        const std::vector<int> wraps = wrap_positions(int(items.size()), wrap_count_, true);
        int row = 0, column = 0;
        for (int i = 0; i < int(items.size()); ++i) {
            QAction* action = items[i];
            if (!action->isSeparator()) {
                auto* button = new QToolButton(grid_);
                // Ties the button to the action's icon, check mark and enabled state, and a click
                // triggers the action itself.
                button->setDefaultAction(action);
                button->setAutoRaise(true);
                button->setIconSize(iconSize());
                grid->addWidget(button, row, column);
            }
            // A separator gets no button but still uses a cell, so it counts towards the wrap.
            ++column;
            if (std::find(wraps.begin(), wraps.end(), i) != wraps.end()) {
                ++row;
                column = 0;
            }
        }
        for (QAction* action : items)
            removeAction(action);
        // The returned action is kept because docking removes the grid through it.
        grid_action_ = addWidget(grid_);
        // The toolbar's own list now holds just the grid, so the original actions and their order
        // are saved for docking.
        setProperty("lorv_docked_actions", QVariant::fromValue(items));
    } else {
        const auto items = property("lorv_docked_actions").value<QList<QAction*>>();
        removeAction(grid_action_);
        grid_->deleteLater();
        grid_ = nullptr;
        grid_action_ = nullptr;
        addActions(items);
    }
}

// ---------------------------------------------------------------------------

CToolbarPopup::CToolbarPopup(std::function<void(int)> forward, QWidget* parent)
    : QFrame(parent, Qt::Popup), forward_(std::move(forward))
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    // Lets the popup take keyboard focus, which the Escape handling below depends on.
    setFocusPolicy(Qt::StrongFocus);
}

// Builds the buttons afresh on each call. Returns false, showing nothing new, when the popup is
// already open or the list is empty.
bool CToolbarPopup::ShowPalette(const std::vector<Button>& buttons, QPoint top_left, QSize button)
{
    if (visible_ && isVisible())
        return false;
    // Deleting the old palette takes its buttons with it. This comes before the empty check, so an
    // empty list leaves no stale buttons behind.
    delete palette_;
    palette_ = nullptr;
    if (buttons.empty())
        return false;
    const PopupLayout layout = popup_layout(int(buttons.size()), button);
    palette_ = new QWidget(this);
    palette_->setObjectName(QStringLiteral("palette_59552"));
    auto* grid = new QGridLayout(palette_);
    grid->setContentsMargins(button.width() / 2, button.height() / 2, button.width() / 2, button.height() / 2);
    grid->setSpacing(0);
    for (int i = 0; i < int(buttons.size()); ++i) {
        const Button& b = buttons[size_t(i)];
        auto* tool = new QToolButton(palette_);
        tool->setIcon(b.icon);
        tool->setToolTip(b.tip);
        tool->setCheckable(true);
        tool->setChecked(b.checked);
        tool->setAutoRaise(true);
        tool->setFixedSize(button);
        tool->setProperty("lorv_command", b.command);
        // Copied so that the queued handler holds its own number and not a reference into the
        // caller's list.
        const int command = b.command;
        // The owner may destroy this popup in answer; the click returns first.
        connect(
            tool, &QToolButton::clicked, this,
            [this, command] {
                if (forward_)
                    forward_(command);
            },
            Qt::QueuedConnection);
        // Fills row by row: with 3 columns, index 4 lands in row 1, column 1.
        grid->addWidget(tool, i / layout.columns, i % layout.columns);
    }
    palette_->setFixedSize(layout.size);
    setFixedSize(layout.size);
    move(top_left);
    palette_->show();
    show();
    // Set after show() and cleared in hideEvent, which pairs the flag with the actual showing.
    visible_ = true;
    if (QApplication::isEffectEnabled(Qt::UI_AnimateMenu))
        unroll();
    return true;
}

// The popup grows from its top in steps of 5 pixels, 3 milliseconds apart.
void CToolbarPopup::unroll()
{
    unrolled_ = 0;
    setMask(QRegion(0, 0, width(), 0));
    // Owned by the popup, so destroying it in the middle of the animation also ends the timer.
    auto* timer = new QTimer(this);
    timer->setInterval(3);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        // The last step is cut to the height: a popup 62 pixels high takes 13 steps, the last of 2
        // pixels.
        unrolled_ = std::min(height(), unrolled_ + 5);
        if (unrolled_ >= height()) {
            clearMask();
            // Deletion is deferred because this code runs inside the timer's own signal.
            timer->deleteLater();
            return;
        }
        setMask(QRegion(0, 0, width(), unrolled_));
    });
    timer->start();
}

// Empty when there is no palette. The pointers hold only until the next ShowPalette replaces the
// buttons.
std::vector<QToolButton*> CToolbarPopup::buttons() const
{
    std::vector<QToolButton*> out;
    if (palette_)
        for (QToolButton* b : palette_->findChildren<QToolButton*>())
            out.push_back(b);
    return out;
}

void CToolbarPopup::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Goes through hideEvent, so visible_ is cleared as well.
        hide();
        return;
    }
    QFrame::keyPressEvent(event);
}

void CToolbarPopup::hideEvent(QHideEvent* event)
{
    // Done here so that every way of hiding counts, including Qt closing the popup on a click
    // outside. The palette itself stays until the next ShowPalette.
    visible_ = false;
    QFrame::hideEvent(event);
}
