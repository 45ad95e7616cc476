#pragma once
// The engine's start-up: the folders above notation register their routines
// with the engine run (output drivers, graphics text output, time-position
// list, score chords, tablature chord lookups), the chord dictionary is
// filled and the decoration files of the program's folder ("default.dec",
// "default.acc") are read. The application calls this once; run_script
// (engine/engine_entry.h) calls it when nothing has yet. Calling it again
// registers the same routines and reads the files again.

void start_engine();
// Whether start_engine has run since the program started or since
// reset_engine_state.
bool engine_started();
