/*
 * Points two engine hooks at the score chord list through captureless lambdas; registering twice
 * changes nothing.
 */
#include "chords/chord_hooks.h"

#include "chords/score_chords.h"
#include "notation/engine_hooks.h"

void register_chord_hooks()
{
    EngineHooks& hooks = engine_hooks();
    hooks.define_score_chord = [](std::string_view definition) { AddScoreChordDefinition(definition); };
    hooks.clear_score_chords = [] { ClearScoreChords(); };
}
