#pragma once
// The editing commands of the score view's menus, toolbars and right-button
// menu by identifier, with their update (enabled, checked), and the places
// where dialogs and panels of other parts of the editor plug in.
#include <QCursor>
#include <QWidget>
#include <functional>
#include <vector>

struct ScoreInputServices {
    // The decoration dialog: the chosen code (1 delete, 2.. a decoration) from
    // an initial choice, -1 when cancelled. Unset: the command does nothing.
    std::function<int(int initial_code)> decoration_dialog;
    // The keyboard-input popup for a view (its owner), and where the
    // application records the open popup (null: closed).
    std::function<QWidget*(QWidget* owner)> keyboard_popup;
    std::function<void(QWidget* popup)> popup_changed;
    // EditToolState changed by a key (the frame's palette buttons follow).
    std::function<void()> palette_changed;
    // Further command handlers tried after these (clipboard, lyrics, panels...):
    // true when handled / decided.
    std::vector<std::function<bool(int command)>> commands;
    std::vector<std::function<bool(int command, bool& enabled, bool& checked)>> updates;
};
ScoreInputServices& score_input_services();

// True when the command is one of screen editing's (then it was carried out,
// or did nothing because it could not apply).
bool ScoreCommand(int command);
bool ScoreCommandUpdate(int command, bool& enabled, bool& checked);

struct ContextMenuItem {
    int command;
    const char* text;   // UTF-8
};
// The right-button menu of screen editing, in order.
const std::vector<ContextMenuItem>& score_context_menu_items();

// The mouse cursor of an edit tool (0 select .. 4 lyrics).
QCursor tool_cursor(int tool);
