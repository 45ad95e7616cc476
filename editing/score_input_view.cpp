// The score view's input seams wired to the screen-editing input and
// commands: key presses, the mouse tools, the drag timer, the right-button
// menu and the editing commands of the menus and toolbars.
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include "editing/edit_hotkey_dialog.h"
#include "editing/edit_tool_state.h"
#include "editing/hit_tests.h"
#include "editing/score_commands.h"
#include "editing/score_input.h"
#include "editing/score_input_commands.h"
#include "editing/score_view.h"
#include "editing/score_view_input.h"
#include "engine/edit_state.h"
#include "notation/score.h"
#include "platform/messages.h"

namespace {

// The timer handler compares against this identifier, so the view's other timers pass it by.
constexpr int drag_timer = 1101;
constexpr unsigned show_palette_bars_message = lorv::kWmUser + 301;

// Made on the stack for one event and holding only a reference to the view. What must last between
// events, such as DragSelecting, is therefore kept in the view.
class ViewHost : public ScoreInputHost {
public:
    explicit ViewHost(CNotarionView& view) : view_(view) {}
    void scroll_to_caret() override { view_.ScrollToSymbol(EditState.EditRow, EditState.CaretIndex); }
    void update_caret() override { view_.UpdateCaret(); }
    void update_chord_panel() override
    {
        if (view_.ChordPanel)
            view_.UpdateChordPanel();
    }
    void show_palettes(int style) override
    {
        // The cast gives null when the top-level window takes no such messages, and then nothing
        // is sent.
        if (auto* frame = dynamic_cast<lorv::MessageTarget*>(view_.window()))
            lorv::send_message(frame->handle(), show_palette_bars_message, static_cast<lorv::MessageWParam>(style), 0);
    }
    void palette_changed() override
    {
        if (const auto& changed = score_input_services().palette_changed)
            changed();
    }
    // With the mouse grabbed, moves and the release still arrive from outside the view. The 100 ms
    // timer keeps scrolling while the pointer rests there, and DragSelecting is what lets
    // mouse_move and timer act.
    void begin_drag() override
    {
        view_.grabMouse();
        view_.SetTimer(drag_timer, 100);
        view_.DragSelecting = 1;
    }
    void end_drag() override
    {
        // The flag tells whether the mouse was grabbed, so it is read before it is cleared below.
        if (view_.DragSelecting)
            view_.releaseMouse();
        view_.KillTimer(drag_timer);
        view_.DragSelecting = 0;
    }
    float offset_x() const override { return view_.view_offset_x(); }
    void set_offset_x(float x) override
    {
        view_.set_view_offsets(x, view_.view_offset_y());
        // The scroll bar takes whole numbers: an offset of 120.7 shows as 120, while the view
        // keeps the fraction.
        view_.SetScrollPos(true, static_cast<int>(x));
    }
    float visible_width() const override
    {
        // A window 800 pixels wide at zoom 2 shows 400 user units. A zoom of zero or less counts
        // as 1, which avoids dividing by zero.
        const float z = view_.zoom() > 0 ? view_.zoom() : 1;
        return static_cast<float>(view_.client_size().width()) / z;
    }

private:
    CNotarionView& view_;
};

bool screen_editing(const CNotarionView& view) { return view.role() == CNotarionView::Role::screen_edit; }

// True keeps the key from the view's own handling; false hands it back.
bool key_press(CNotarionView& view, QKeyEvent& event)
{
    if (!screen_editing(view))
        return false;
    // While the keyboard popup is open the keys are its own (the application
    // passes them on); the score does not take them as well.
    if (view.KeyboardPopupOpen)
        return true;
    const VirtualKey key = virtual_key_of(event);
    // Paging keys stay the view's own.
    if (key.code == vk::prior || key.code == vk::next || key.code == vk::f1 + 1 || key.code == vk::f1 + 2)
        return false;
    ViewHost host(view);
    const bool consumed = ScoreKeyDown(key, host);
    if (consumed) {
        // Laid out at once, so that the next key meets the caret in the new layout.
        view.repaint();
        // Must follow the repaint, since it judges the caret by the new layout, and must precede
        // UpdateCaret, since it may move the caret.
        SkipBeatPieces();
        view.UpdateCaret();
    }
    return consumed;
}

bool mouse_press(CNotarionView& view, QMouseEvent& event)
{
    if (!screen_editing(view) || event.button() != Qt::LeftButton)
        return false;
    view.setFocus();
    // The hit test and the conversion below are not told which view they work for, so this view's
    // placement is applied first.
    view.ApplyPlacement();
    const QPoint p = event.position().toPoint();
    const int row = HitTestRow(p.y());
    // A click that meets no row is still consumed: the view has taken the focus, but caret and
    // selection stay as they were.
    if (row < 0)
        return true;
    float ux = 0, uy = 0;
    RowDeviceToUser(row, p.x(), p.y(), ux, uy);
    ViewHost host(view);
    ScoreLButtonDown(row, ux, uy, event.modifiers() & Qt::ShiftModifier, host);
    return true;
}

bool mouse_move(CNotarionView& view, QMouseEvent& event)
{
    if (!screen_editing(view) || !view.DragSelecting || EditState.EditRow < 0)
        return false;
    view.ApplyPlacement();
    const QPoint p = event.position().toPoint();
    float ux = 0, uy = 0;
    // Converts by the caret's row, not the one under the pointer, so a drag that strays over a
    // neighbouring row goes on selecting in its own.
    RowDeviceToUser(EditState.EditRow, p.x(), p.y(), ux, uy);
    ViewHost host(view);
    ScoreMouseMove(ux, host);
    return true;
}

bool mouse_release(CNotarionView& view, QMouseEvent& event)
{
    if (!screen_editing(view) || event.button() != Qt::LeftButton)
        return false;
    ViewHost host(view);
    ScoreLButtonUp(host);
    return true;
}

void timer(CNotarionView& view, int id)
{
    if (id != drag_timer || !view.DragSelecting)
        return;
    view.ApplyPlacement();
    // A timer brings no mouse event, so the pointer is read from the screen. In a view 800 wide, x
    // = -5 gives side -1, 800 still gives 0, and 801 gives 1.
    const QPoint p = view.mapFromGlobal(QCursor::pos());
    const int side = p.x() < 0 ? -1 : p.x() > view.client_size().width() ? 1 : 0;
    ViewHost host(view);
    ScoreAutoScroll(side, host);
}

bool context_menu(CNotarionView& view, QContextMenuEvent& event)
{
    if (!screen_editing(view))
        return false;
    QMenu menu(&view);
    for (const ContextMenuItem& item : score_context_menu_items()) {
        QAction* action = menu.addAction(QString::fromUtf8(item.text));
        // Both start false, so an entry whose state nobody decides is shown greyed.
        bool enabled = false, checked = false;
        ScoreCommandUpdate(item.command, enabled, checked);
        action->setEnabled(enabled);
        const int command = item.command;
        // The identifier is captured by value because the loop's local is gone by the time the
        // entry is chosen. OnCommand sends it down the view's usual command path.
        QObject::connect(action, &QAction::triggered, &view, [&view, command] { view.OnCommand(command); });
    }
    menu.exec(event.globalPos());
    return true;
}

// The popup and the hotkey dialog are handled here because they need the view, which ScoreCommand
// is not given.
bool command(CNotarionView& view, int id)
{
    if (id == 38777) {
        OpenKeyboardPopup(view);
        return true;
    }
    if (id == 33137) {
        CEditHotKeyDlg dialog(&view);
        dialog.DoModal();
        return true;
    }
    const bool handled = ScoreCommand(id);
    // Comes after ScoreCommand, which has by then made the new tool current.
    if (handled && id >= palette_cmd::tool_select && id <= palette_cmd::tool_lyrics)
        view.setCursor(tool_cursor(EditState.EditTool));
    if (handled)
        view.UpdateCaret();
    return handled;
}

bool command_update(CNotarionView& view, int id, bool& enabled, bool& checked)
{
    if (id == 33137 || id == 38777) {
        enabled = true;
        return true;
    }
    const bool decided = ScoreCommandUpdate(id, enabled, checked);
    // The update re-applies the stored tool, so the cursor is set again here to match.
    if (decided && id >= palette_cmd::tool_select && id <= palette_cmd::tool_lyrics)
        view.setCursor(tool_cursor(EditState.EditTool));
    return decided;
}

}   // namespace

void OpenKeyboardPopup(CNotarionView& view)
{
    const auto& make = score_input_services().keyboard_popup;
    if (!screen_editing(view) || view.KeyboardPopupOpen || !make)
        return;
    QWidget* popup = make(&view);
    if (!popup)
        return;
    // setParent also resets the window flags, turning a separate window into a plain child. That
    // is why isWindow is asked only afterwards, to choose between screen and view coordinates.
    if (popup->parentWidget() != &view)
        popup->setParent(&view);
    // Under the caret; a popup window is placed in screen coordinates.
    const QPoint at(view.CaretX, view.CaretY + 30);
    popup->move(popup->isWindow() ? view.mapToGlobal(at) : at);
    popup->show();
    popup->setFocus();
    view.KeyboardPopup = popup;
    // From here on key_press swallows the score's keys. Both fields are set before the callback,
    // so it finds the popup already recorded as open.
    view.KeyboardPopupOpen = 1;
    if (const auto& changed = score_input_services().popup_changed)
        changed(popup);
}

void CloseKeyboardPopup(CNotarionView& view, bool enter, std::string_view gbk_text)
{
    // Esc arrives with enter false, and its text is dropped.
    if (enter)
        ApplyTextEntry(gbk_text);
    view.KeyboardPopupOpen = 0;
    if (view.KeyboardPopup) {
        view.KeyboardPopup->hide();
        // Deletion waits for the event loop, so the popup may be closed from its own key handler;
        // hiding it first takes it off the screen at once.
        view.KeyboardPopup->deleteLater();
        view.KeyboardPopup = nullptr;
    }
    if (const auto& changed = score_input_services().popup_changed)
        changed(nullptr);
    view.setFocus();
}

// Each handler is given its view as an argument, so this one set serves any number of views, and
// the handlers check the view's role themselves.
void register_score_input()
{
    ScoreViewInput& input = score_view_input();
    input.key_press = key_press;
    input.mouse_press = mouse_press;
    input.mouse_move = mouse_move;
    input.mouse_release = mouse_release;
    input.context_menu = context_menu;
    input.command = command;
    input.command_update = command_update;
    input.timer = timer;
}
