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

MidiResult open_fluidsynth_audio(MidiOutHandle& device);
// Each message is applied after the audio up to the clock's present time has
// been rendered; closing renders a short tail and completes the file.
MidiResult open_fluidsynth_file(const QString& wav_path, const QString& sound_font, const TimerClock& clock,
                                MidiOutHandle& device);

}  // namespace lorv
