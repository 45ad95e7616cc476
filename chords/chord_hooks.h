#pragma once
// Start-up wiring of the chord folder into the engine run: "%%gchord" values
// go to the score chord list, which is emptied whenever the engine's tables
// are reset.

void register_chord_hooks();
