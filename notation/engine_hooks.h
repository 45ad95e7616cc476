#pragma once
// Calls from the engine run into the folders above notation (layout, the
// graphics layer, the chord list, the screen editor). Those folders register
// their routines in start_engine (engine/engine_startup.h); until they do,
// each hook does nothing. Tests change hooks inside a HookGuard
// (notation/hook_guard.h), never by assigning the struct.
#include <cstdio>
#include <functional>
#include <string_view>
#include <utility>

struct EngineHooks {
    // render/ (register_output_hooks): lays out the music of the tune read so far.
    std::function<void(std::FILE* stream)> output_tune;
    // render/, output driver: the line-start flags (a title inside the tune body) and
    // the line counters with them (the K: line that ends a tune header).
    std::function<void()> set_line_start_flags;
    std::function<void()> reset_output_lines;
    // render/: spacing mode of the time-position list; its list emptied with the tables.
    std::function<void(int mode)> set_spacing_mode;
    std::function<void()> clear_xpos_list;
    // editing/, score view: caret and selection indexes to -1.
    std::function<void()> reset_edit_state;
    // chords/ (register_chord_hooks): a "%%gchord" value into the score chord
    // list, and emptying it with the tables.
    std::function<void(std::string_view definition)> define_score_chord;
    std::function<void()> clear_score_chords;
};

// The registered hooks; members left empty are skipped by the engine.
EngineHooks& engine_hooks();

// Hook calls so far (set or not): a hook may change any table, so what was
// worked out from the tables before a call is worked out again after it.
extern unsigned engine_hook_calls;

// Calls a hook when it is set.
template <typename F, typename... Args>
void call_hook(const F& hook, Args&&... args)
{
    ++engine_hook_calls;
    if (hook)
        hook(std::forward<Args>(args)...);
}
