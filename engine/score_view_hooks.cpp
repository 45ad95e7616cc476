/*
 * Connects the engine's run and its drawing to the editing state and to the score view.
 * Registration stores routines that read EditState and the shared scroll target at the time of the
 * call, so a view can set its callbacks later without registering again.
 */
#include "engine/score_view_hooks.h"

#include "engine/edit_state.h"
#include "notation/engine_hooks.h"
#include "render/output.h"

ScoreViewScrollTarget& score_view_scroll_target()
{
    static ScoreViewScrollTarget target;
    return target;
}

void reset_edit_indexes()
{
    EditStateRecord& e = EditState;
    e.EditRow = e.CaretIndex = e.CaretAnchor = e.SelAnchor = e.SelActive = e.SelStart = e.SelEnd = e.CaretHead = -1;
}

void reset_edit_start()
{
    EditStateRecord& e = EditState;
    e.EditRow = e.SelStart = e.SelEnd = e.CaretHead = -1;
}

void register_score_view_hooks()
{
    engine_hooks().reset_edit_state = reset_edit_indexes;
    ScoreViewHooks& hooks = score_view_hooks();
    hooks.graphics_initialised = reset_edit_start;
    hooks.selection_covers = [](int voice, int index) {
        const EditStateRecord& e = EditState;
        // EditRow is tested first, so EditRowVoice is not asked about -1; SelStart 3 and SelEnd 5
        // cover 3, 4 and 5.
        return e.EditRow >= 0 && EditRowVoice(e.EditRow) == voice && e.SelStart >= 0 && e.SelStart <= index &&
            index <= e.SelEnd;
    };
    hooks.take_scroll_reset = [] {
        const auto& take = score_view_scroll_target().take_scroll_reset;
        return take ? take() : false;
    };
    hooks.set_scroll_ranges = [](int horizontal, int vertical) {
        if (const auto& set = score_view_scroll_target().set_scroll_ranges)
            set(horizontal, vertical);
    };
}
