#include "engine/engine_startup.h"

#include "chords/chord_hooks.h"
#include "chords/dictionary.h"
#include "chords/tab_chord_hooks.h"
#include "engine/engine_entry.h"
#include "engine/score_view_hooks.h"
#include "render/output.h"

namespace {
bool started = false;
}

void start_engine()
{
    // Registering again only sets the same routines; it also puts back a hook
    // that a test replaced.
    register_output_hooks();
    register_chord_hooks();
    register_tab_chord_hooks();
    register_score_view_hooks();
    // The dictionary is built once: a second fill would only rebuild the same list.
    if (!ChordDictionary)
        FillChordDictionary();
    load_engine_data_files();
    started = true;
}

bool engine_started() { return started; }
