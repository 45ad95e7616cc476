#include "notation/engine_hooks.h"

EngineHooks& engine_hooks()
{
    static EngineHooks hooks;
    return hooks;
}
