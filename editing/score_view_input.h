#pragma once
// Where keyboard and mouse input and the editing commands plug into the score
// view: the view handles its own page-view input (magnifier, paging keys,
// zoom and page commands) and passes everything else here. Members left
// empty do nothing. Tests change them inside a HookGuard.
#include <functional>

class CNotarionView;
class QKeyEvent;
class QMouseEvent;
class QContextMenuEvent;

struct ScoreViewInput {
    // true: handled, the view does nothing more with the event.
    std::function<bool(CNotarionView&, QKeyEvent&)> key_press;
    std::function<bool(CNotarionView&, QMouseEvent&)> mouse_press, mouse_move, mouse_release, double_click;
    std::function<bool(CNotarionView&, QContextMenuEvent&)> context_menu;
    // Commands the view does not handle itself (edit tools, play, edits...).
    std::function<bool(CNotarionView&, int command)> command;
    std::function<bool(CNotarionView&, int command, bool& enabled, bool& checked)> command_update;
    // Timers of the view other than its own (the drag auto-scroll, 1101).
    std::function<void(CNotarionView&, int timer_id)> timer;
};
ScoreViewInput& score_view_input();
