#pragma once
// The program's one player and the track sources of the play commands and
// the MIDI file export; source h serves voice h.
#include "midi/midi_player.h"
#include "midi/track_source.h"
#include "notation/score.h"

extern MidiPlayer midi_player;
extern TrackSource track_sources[voice_capacity];

// Rows of laid_out_symbols in use while playing or exporting: the voices, then
// one row per pitched copy of a tablature voice.
extern int play_row_count;

// Stores a tablature voice's pitched copy in the next free row after the
// voices and returns that row, or -1 when no row is left (with a console
// message) or the voice is not a tablature voice.
int store_pitched_copy(int voice);
