#pragma once
// The output ports of the ALSA sequencer, through RtMidi. No sequencer on the
// machine means no ports.
#include "platform/midi_out.h"

#include <string>

namespace lorv {

unsigned rtmidi_output_port_count();
// The port's name (UTF-8); false when there is no such port.
bool rtmidi_output_port_name(unsigned port, std::string& name);
MidiResult open_rtmidi_output(unsigned port, MidiOutHandle& device);

// The ALSA library prints its own complaints (no sequencer, no sound card)
// on standard error; the results say the same, so they are silenced.
void quiet_alsa_diagnostics();

}   // namespace lorv
