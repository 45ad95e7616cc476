#pragma once
// The built-in General MIDI synthesizer (FluidSynth), device 0 of the MIDI
// output list. It plays through the machine's audio output, or renders into
// a WAV file at the times of a TimerClock, which needs no sound card.
#include "platform/midi_out.h"

#include <QString>

namespace lorv {

class TimerClock;

// The sound font: the setting SOUNDFONT of section MIDISECTION when it names
// a file, else the General MIDI font of the standard folders. Empty when none.
QString find_sound_font();

// The live synthesizer is built at the first open and kept with its audio
// driver running, so that later playbacks start at once; each open starts
// from silence with programs and controllers at their defaults.
MidiResult open_fluidsynth_audio(MidiOutHandle& device);
// Builds the kept synthesizer on a thread of its own; an open meanwhile
// waits for it. Nothing when it is built or being built.
void prepare_built_in_synthesizer();
// True when the kept synthesizer is built and no build is under way.
bool built_in_synthesizer_ready();
// Drops the kept synthesizer unless it is open (tests that start and end a
// sound server of their own; an error of the audio driver drops it as well).
void close_built_in_synthesizer();
// Each message is applied after the audio up to the clock's present time has
// been rendered; closing renders a short tail and completes the file.
MidiResult open_fluidsynth_file(const QString& wav_path, const QString& sound_font, const TimerClock& clock,
                                MidiOutHandle& device);

}   // namespace lorv
