#pragma once
// The engine's calls into the screen editor: the caret reset of every engine
// run, the editing state's start at the graphics layer's initialisation, the
// selection test of the beam drawing, and the scroll ranges that the
// continuous layout sets on the current score view. start_engine registers
// them; a score view that is not there leaves the scroll calls unanswered.
#include <functional>

// Sets the engine hooks (engine_hooks().reset_edit_state and the
// ScoreViewHooks); registering again sets the same routines.
void register_score_view_hooks();

// What the continuous layout asks of the score view that drew last.
struct ScoreViewScrollTarget {
    std::function<bool()> take_scroll_reset;
    std::function<void(int horizontal, int vertical)> set_scroll_ranges;
};
ScoreViewScrollTarget& score_view_scroll_target();

// The engine run's reset: EditRow, CaretIndex, CaretAnchor, SelAnchor,
// SelActive, SelStart, SelEnd and CaretHead to -1.
void reset_edit_indexes();
// The graphics layer's initialisation: EditRow, SelStart, SelEnd and
// CaretHead to -1.
void reset_edit_start();
