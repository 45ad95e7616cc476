#pragma once
// The engine's start-up: the folders above notation register their routines
// with the engine run (output drivers, graphics text output, time-position
// list, score chords, tablature chord lookups) and the chord dictionary is
// filled. Everything that runs the engine calls this first: the application,
// the tools, the tests. Calling it again does no harm.

void start_engine();
