#pragma once
// The main frame's three view modes (1 script, 2 screen edit, 3 page view):
// what a switch from one to another does, worked out as a plan that the
// frame carries out, so the rules can be checked without windows.
#include <optional>
#include <string_view>
#include <vector>

#include "notation/engine_flags.h"

enum ViewMode : int { view_mode_none = 0, view_mode_script = 1, view_mode_screen_edit = 2, view_mode_page = 3 };

// Toolbar resource numbers.
namespace toolbar_id {
constexpr int script_main = 120, screen_main = 128, page_view = 156, edit_tools = 125;
constexpr int staff_palette = 118, jianpu_palette = 127, fret_palette = 141;
constexpr int chord_bar = 143, guitar_bar = 154;
constexpr int bar_images = 112, accidental_images = 122, beam_images = 129;
}   // namespace toolbar_id

// Menu resource numbers of the three modes.
constexpr int script_menu_id = 167, screen_edit_menu_id = 168, page_view_menu_id = 169;

// The engine work of a switch.
enum class ViewEngineWork {
    none,
    run_one_line,        // engine run over the script laid out as one line
    run_as_formatted,    // engine run with the script's own line breaks
    restore_tables,      // back to the symbol tables kept when the page view was entered
    remove_staff_ends,   // the continuous layout serves the page view as it is
};

struct ViewModePlan {
    bool changes = false;         // false: the mode is the current one, nothing happens
    bool stop_playback = false;   // leaving screen edit: stop and wait for the player
    int menu = 0;
    int active_view = 0;                      // 1 script, 2 screen edit, 3 page view
    std::vector<int> toolbars;                // shown afterwards, ascending; every other toolbar is hidden
    bool palettes_from_first_voice = false;   // also the palettes of the first voice's style, after the engine work
    ViewEngineWork engine = ViewEngineWork::none;
    bool script_caret_from_screen = false;   // script caret onto the screen-edit caret's symbol
    bool tempo_to_edit = false;              // the tempo edit shows the score's tempo
    bool reset_edit_state = false;           // caret and selection back to the start (reset_caret_for_screen_edit)
    bool caret_from_script_pending =
        false;   // with voices: the screen view takes the script caret at its first drawing
    bool append_staff_ends = false;
    bool reset_page_view = false;   // zoom 100 %, single page, tempo-factor item from the beat unit
    bool backup_tables = false;
    std::optional<OutputMode> output_mode;   // none: unchanged
    bool request_redraw = false;             // a new layout, scroll positions reset at the next drawing
};

// continueall: the user's format value (saved_format).
ViewModePlan plan_view_switch(int old_mode, int new_mode, bool continueall);

// Palette toolbars shown for a voice style (the others of 118, 127, 141, 143,
// 154 are hidden); empty for a style that is none of the three.
std::vector<int> palette_bars_for_style(int style);
bool is_palette_style(int style);

// The caret and selection start of screen editing: with voices seven indexes
// 0 and the head -1, the input kind from the first voice's style; without
// voices every index -1 and no input kind.
void reset_caret_for_screen_edit(int voice_count, int first_voice_style, bool caret_from_script);

// The tempo typed into the tempo edit, in beats per minute: at most the
// first 10 characters, read as a decimal integer. Text that gives no number
// in 1..999 (empty, "-", letters, 0, negative, too large) leaves current.
int tempo_from_text(std::string_view text, int current);
// The tempo-factor item checked for the score's beat unit: 32954 plus its
// numerator (1..8); 0, no item, for any other numerator.
int tempo_factor_item_for(int unit_numerator);
