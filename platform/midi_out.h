#pragma once
// MIDI output devices by index, in place of midiOutGetNumDevs,
// midiOutGetDevCapsA, midiOutOpen, midiOutShortMsg and midiOutClose.
// Device 0 is the built-in General MIDI synthesizer (FluidSynth playing
// through the machine's audio output); the ALSA sequencer's output ports
// follow. A missing sequencer or audio device is not an error when listing:
// opening a device that cannot play returns an error result instead.
#include <cstdint>
#include <memory>
#include <string>

namespace lorv {

// The platform's result codes.
enum MidiResult : unsigned {
    kMidiOk = 0,
    kMidiError = 1,
    kMidiBadDeviceId = 2,
    kMidiAllocated = 4,
    kMidiInvalidHandle = 5,
    kMidiNoDriver = 6,
    kMidiNoMemory = 7,
    kMidiInvalidParam = 11,
    kMidiNotReady = 67,
    kMidiNoDevice = 68,
};

struct MidiOutCaps {
    std::string product_name;   // GBK, at most 31 bytes
    bool synthesizer = false;   // the built-in synthesizer rather than a port
};

class MidiOutDevice {
public:
    virtual ~MidiOutDevice() = default;   // closes the device
    // status | data1 << 8 | data2 << 16, already checked by midi_out_short_msg.
    virtual MidiResult short_message(std::uint32_t message) = 0;
};

using MidiOutHandle = std::unique_ptr<MidiOutDevice>;

// The list of devices. The machine's list is used unless a test installs its own.
class MidiOutSystem {
public:
    virtual ~MidiOutSystem() = default;
    virtual unsigned device_count() = 0;
    virtual MidiResult device_caps(unsigned index, MidiOutCaps& caps) = 0;
    virtual MidiResult open(unsigned index, MidiOutHandle& device) = 0;
    // Readies a device for a prompt first open, in the background; nothing by default.
    virtual void prepare(unsigned) {}
};

MidiOutSystem& midi_out_system();
// nullptr restores the machine's list. The caller keeps ownership.
void set_midi_out_system(MidiOutSystem* system);

unsigned midi_out_num_devs();
MidiResult midi_out_get_dev_caps(unsigned index, MidiOutCaps& caps);
MidiResult midi_out_open(MidiOutHandle& handle, unsigned index);
// At the program's start, for the device it will play on: the built-in
// synthesizer is then built (sound font loaded, audio driver connected) while
// the user looks at the score, so that the first play starts at once.
void midi_out_prepare(unsigned index);
// A status byte (0x80..0xEF or a system common byte) and data bytes below
// 128; anything else is refused with kMidiInvalidParam and not sent.
MidiResult midi_out_short_msg(const MidiOutHandle& handle, std::uint32_t message);
// Closing a handle that is not open gives kMidiInvalidHandle and is harmless.
MidiResult midi_out_close(MidiOutHandle& handle);

// Bytes of the short message that begins with status (0 for sysex bytes).
unsigned short_message_length(std::uint8_t status);
constexpr std::uint32_t short_message(std::uint8_t status, std::uint8_t data1 = 0, std::uint8_t data2 = 0)
{
    return static_cast<std::uint32_t>(status) | static_cast<std::uint32_t>(data1) << 8 |
        static_cast<std::uint32_t>(data2) << 16;
}

}   // namespace lorv
