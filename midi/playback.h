#pragma once
// The program's one player and the track sources of the play commands and
// the MIDI file export; source h serves voice h.
#include "midi/midi_player.h"
#include "midi/track_source.h"
#include "notation/score.h"
#include "platform/messages.h"

extern MidiPlayer midi_player;
extern TrackSource track_sources[voice_capacity];

// Rows of laid_out_symbols in use while playing or exporting: the voices, then
// one row per pitched copy of a tablature voice.
extern int play_row_count;

// Stores a tablature voice's pitched copy, at the pitches the strings sound,
// in the next free row after the voices and returns that row, or -1 when no
// row is left (with a console message) or the voice is not a tablature voice.
int store_pitched_copy(int voice);

// The voice's volume is its own when it differs from the default the engine
// run gives a voice without one (64).
constexpr int default_voice_volume = 64;

// Sets up a source for a voice as playback and export both do: the jianpu
// flag, program, volume (and whether the voice sets one), note-on velocity,
// channel and a copy of current_key. It does not bind the source.
void configure_source(TrackSource& source, int voice, int channel);

// The score's tempo: whole milliseconds per tick (60000 / ((a x b x 192) / d)
// on integers, at least 1), and microseconds per quarter note, rounded (1 to
// 16777215), which both the file's Set Tempo event and the player use: the
// whole milliseconds would play Q:1/4=120 4 % fast and Q:1/4=480 23 % fast.
int score_milliseconds_per_tick();
long long score_microseconds_per_quarter();

// The play-all command's preparation: stops and clears the player, sets the
// notify window and the tick length (and where the score changes its tempo,
// the later tick lengths), and registers one source per voice
// marked for playing (channels 0, 1, ... in voice order; tablature voices
// through their pitched copies). Returns the number of sources; the caller
// then starts the player.
int prepare_play_all(MidiPlayer& player, TrackSource* sources, lorv::MessageHandle notify_window);
