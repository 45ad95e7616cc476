/*
 * Keeps the single hook table, created empty on first use, and the call counter.
 */
#include "notation/engine_hooks.h"

unsigned engine_hook_calls = 0;

EngineHooks& engine_hooks()
{
    static EngineHooks hooks;
    return hooks;
}
