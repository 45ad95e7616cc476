#pragma once
// Command identifiers of the frame's menus and toolbars, with their menu
// texts and tooltips.
#include <QKeySequence>
#include <QList>
#include <QString>
#include <vector>

namespace cmd {
constexpr int file_new = 57600, file_open = 57601, file_save = 57603, file_save_as = 57604;
constexpr int file_print_setup = 57606, file_print = 57607, file_print_direct = 57608, file_print_preview = 57609;
constexpr int file_mru_first = 57616, app_about = 57664, app_exit = 57665, help = 57670;
constexpr int edit_copy = 57634, edit_cut = 57635, edit_find = 57636, edit_paste = 57637;
constexpr int edit_repeat = 57640, edit_replace = 57641, edit_select_all = 57642;
constexpr int edit_undo = 57643, edit_redo = 57644;
constexpr int edit_find_previous = 37222;
// The script bar's own four: select all, overwrite mode, delete, read-only.
constexpr int script_select_all = 37223, script_overwrite = 37224, script_delete = 37225, script_read_only = 37226;
constexpr int view_toolbar = 59392, view_status_bar = 59393;
constexpr int read_only = 38771, score_parameters = 38773, track_settings = 38774, display_parameters = 32905;
constexpr int midi_device = 32965, studio_info = 32934, midi_import = 32936;
constexpr int tempo_edit = 32954, tempo_spin = 32964, tempo_factor = 32963;
constexpr int zoom_combo = 32893, multi_page = 32890, single_page = 32889, magnifier = 32888, page_help = 32892;
constexpr int ring_tone = 32887;
constexpr int tool_select = 32949, tool_insert = 32950, tool_modify = 32951, tool_delete = 32952, tool_lyrics = 32953;
constexpr int previous_pane = 57681, keyboard_input = 38777;
}   // namespace cmd

// The keys of the accelerator table (resource 110), each bound in every view
// mode; the first key of a command is the hint its menu item shows.
struct Accelerator {
    int command;
    QList<QKeySequence> keys;
};
const std::vector<Accelerator>& accelerator_table();

// The menu text of a command (with its "&" key), empty when it has none.
QString command_text(int command);
// The tooltip: the menu text without "&", its key and any trailing "...".
QString command_tip(int command);

// A menu of the frame: items in order; command 0 is a separator, a negative
// command opens the submenu of that index in submenus.
struct MenuItem {
    int command = 0;
    QString text;   // empty: command_text
};
struct MenuSpec {
    QString title;
    std::vector<MenuItem> items;
};
// Menus 167 (script), 168 (screen edit), 169 (page view); empty for others.
std::vector<MenuSpec> frame_menu(int menu_id);
// The drop-down menus: 164 (multi-page layouts), 171 (tempo factors).
MenuSpec popup_menu(int menu_id);
// Toolbar buttons in order; 0 is a separator.
std::vector<int> toolbar_buttons(int toolbar_id);
QString toolbar_title(int toolbar_id);
