/*
 * Decides what a change of view mode entails and supplies the small rules that go with it.
 * plan_view_switch only fills in a plan from the old mode, the new mode and continueall; the
 * caller has to carry it out. Of the functions here, only reset_caret_for_screen_edit changes
 * shared state, the global EditState. The others compute their result from their arguments alone.
 */
#include "app/view_modes.h"

#include <algorithm>
#include <charconv>

#include "engine/edit_state.h"
#include "notation/score.h"

bool is_palette_style(int style) { return style == STYLE_STAFF || style == STYLE_JIANPU || style == STYLE_TAB; }

std::vector<int> palette_bars_for_style(int style)
{
    using namespace toolbar_id;
    switch (style) {
    case STYLE_STAFF:
        return {staff_palette};
    case STYLE_JIANPU:
        return {jianpu_palette};
    case STYLE_TAB:
        return {staff_palette, fret_palette, chord_bar, guitar_bar};
    default:
        return {};
    }
}

ViewModePlan plan_view_switch(int old_mode, int new_mode, bool continueall)
{
    // The defaults describe a switch that does nothing, so each case sets just what differs and an
    // equal pair of modes returns them untouched.
    ViewModePlan plan;
    if (new_mode == old_mode)
        return plan;
    plan.changes = true;
    plan.stop_playback = old_mode == view_mode_screen_edit;
    switch (new_mode) {
    case view_mode_script:
        plan.menu = script_menu_id;
        plan.active_view = view_mode_script;
        plan.toolbars = {toolbar_id::script_main};
        plan.script_caret_from_screen = old_mode == view_mode_screen_edit;
        break;
    case view_mode_screen_edit:
        plan.menu = screen_edit_menu_id;
        plan.active_view = view_mode_screen_edit;
        plan.tempo_to_edit = true;
        // Coming from view_mode_none matches neither branch, so the engine work stays none.
        if (old_mode == view_mode_script)
            plan.engine = ViewEngineWork::run_one_line;
        else if (old_mode == view_mode_page)
            plan.engine = ViewEngineWork::restore_tables;
        plan.reset_edit_state = true;
        plan.caret_from_script_pending = old_mode == view_mode_script;
        plan.append_staff_ends = true;
        plan.toolbars = {toolbar_id::screen_main, toolbar_id::edit_tools};
        plan.palettes_from_first_voice = true;
        plan.output_mode = OutputMode::continuous;
        plan.request_redraw = true;
        break;
    case view_mode_page:
        plan.menu = page_view_menu_id;
        plan.active_view = view_mode_page;
        plan.reset_page_view = true;
        plan.toolbars = {toolbar_id::page_view};
        // continueall matters only when coming from screen edit; from the script the engine runs
        // in either case.
        if (old_mode == view_mode_script)
            plan.engine = ViewEngineWork::run_as_formatted;
        else if (old_mode == view_mode_screen_edit)
            plan.engine = continueall ? ViewEngineWork::remove_staff_ends : ViewEngineWork::run_as_formatted;
        plan.output_mode = OutputMode::paged;
        plan.request_redraw = true;
        plan.backup_tables = true;
        break;
    // Any other mode, view_mode_none included, shows the script's menu and toolbar but leaves
    // engine work and output mode alone.
    default:
        plan.menu = script_menu_id;
        plan.active_view = view_mode_script;
        plan.toolbars = {toolbar_id::script_main};
        break;
    }
    // Keeps the ascending order promised for toolbars: screen edit's {128, 125} becomes {125,
    // 128}.
    std::sort(plan.toolbars.begin(), plan.toolbars.end());
    return plan;
}

void reset_caret_for_screen_edit(int voice_count, int first_voice_style, bool caret_from_script)
{
    EditStateRecord& s = EditState;
    const int start = voice_count > 0 ? 0 : -1;
    s.EditRow = s.CaretIndex = s.CaretAnchor = s.SelAnchor = s.SelActive = s.SelStart = s.SelEnd = start;
    s.CaretHead = -1;
    s.CaretInputKind = 0;
    if (voice_count > 0) {
        switch (first_voice_style) {
        case STYLE_STAFF:
            s.CaretInputKind = 1;
            break;
        case STYLE_JIANPU:
            s.CaretInputKind = 2;
            break;
        case STYLE_TAB:
            s.CaretInputKind = 3;
            break;
        default:
            break;
        }
        // Set only when there are voices; otherwise the field keeps its earlier value.
        if (caret_from_script)
            s.CaretFromScriptPending = 1;
    }
}

int tempo_from_text(std::string_view text, int current)
{
    // The cut comes before blanks are skipped, so leading blanks count towards the 10 characters.
    text = text.substr(0, std::min<std::size_t>(text.size(), 10));
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // std::from_chars accepts a minus sign but no plus sign or leading blanks, hence the
    // stripping.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    // Parsing stops at the first non-digit, so "120abc" gives 120 and "12.5" gives 12; ten nines
    // overflow int and return current.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data())
        return current;
    if (value < 1 || value > 999)
        return current;
    return value;
}

int tempo_factor_item_for(int unit_numerator)
{
    // A numerator of 3 gives 32957.
    if (unit_numerator >= 1 && unit_numerator <= 8)
        return 32954 + unit_numerator;
    return 0;
}
