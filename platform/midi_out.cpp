/*
 * Offers MIDI outputs by index and checks messages before a device gets them. Calls go to the
 * installed device list, or to the machine's own when there is none; in the latter, index 0 is the
 * synthesizer and port n is index n + 1. Opening yields a handle that owns its device, messages
 * pass through it, and resetting it closes the device.
 */
#include "platform/midi_out.h"

#include "platform/gbk.h"
#include "platform/midi_out_fluidsynth.h"
#include "platform/midi_out_rtmidi.h"

#include <atomic>

namespace lorv {

namespace {

// Device 0 is always the synthesizer, so that a stored device index keeps
// naming the same device whether or not ports come and go.
class MachineMidiOutSystem : public MidiOutSystem {
public:
    unsigned device_count() override { return 1 + rtmidi_output_port_count(); }

    MidiResult device_caps(unsigned index, MidiOutCaps& caps) override
    {
        if (index == 0) {
            caps.product_name = "Lorv GM Synthesizer";
            caps.synthesizer = true;
            return kMidiOk;
        }
        std::string name;
        // Looked up afresh, so a port that went away after the devices were counted can still be
        // refused.
        if (!rtmidi_output_port_name(index - 1, name))
            return kMidiBadDeviceId;
        // Converted before the cut, since the limit counts GBK bytes.
        caps.product_name = gbk_cut(utf8_to_gbk(name), 31);
        caps.synthesizer = false;
        return kMidiOk;
    }

    MidiResult open(unsigned index, MidiOutHandle& device) override
    {
        if (index == 0)
            return open_fluidsynth_audio(device);
        return open_rtmidi_output(index - 1, device);
    }

    void prepare(unsigned index) override
    {
        if (index == 0)
            prepare_built_in_synthesizer();
    }
};

MachineMidiOutSystem machine_system;
std::atomic<MidiOutSystem*> installed_system{nullptr};

}   // namespace

MidiOutSystem& midi_out_system()
{
    // Loaded once, so the test and the use see the same pointer.
    MidiOutSystem* s = installed_system.load();
    return s ? *s : machine_system;
}

void set_midi_out_system(MidiOutSystem* system) { installed_system.store(system); }

unsigned midi_out_num_devs() { return midi_out_system().device_count(); }

MidiResult midi_out_get_dev_caps(unsigned index, MidiOutCaps& caps)
{
    if (index >= midi_out_num_devs())
        return kMidiBadDeviceId;
    return midi_out_system().device_caps(index, caps);
}

MidiResult midi_out_open(MidiOutHandle& handle, unsigned index)
{
    // The old device is closed first, so it is gone even when the new one cannot be opened.
    handle.reset();
    if (index >= midi_out_num_devs())
        return kMidiBadDeviceId;
    MidiResult r = midi_out_system().open(index, handle);
    // Success without a device is turned into kMidiError, so kMidiOk promises a handle that is not
    // empty.
    if (r != kMidiOk)
        handle.reset();
    else if (!handle)
        r = kMidiError;
    return r;
}

void midi_out_prepare(unsigned index)
{
    if (index < midi_out_num_devs())
        midi_out_system().prepare(index);
}

unsigned short_message_length(std::uint8_t status)
{
    if (status < 0x80)
        return 0;
    // The low four bits are the channel: 0x95 has kind 0x90 and three bytes, 0xC3 has kind 0xC0
    // and two.
    if (status < 0xF0) {
        const std::uint8_t kind = status & 0xF0;
        return (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
    }
    switch (status) {
    case 0xF0:
    case 0xF7:
        return 0;
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    default:
        return 1;
    }
}

MidiResult midi_out_short_msg(const MidiOutHandle& handle, std::uint32_t message)
{
    if (!handle)
        return kMidiInvalidHandle;
    const std::uint8_t status = message & 0xFF;
    const unsigned length = short_message_length(status);
    if (length == 0)
        return kMidiInvalidParam;
    // Bytes beyond the length are not checked: 0x00FF05C0 is two bytes long, so 0xFF is ignored
    // and 0x05C0 is sent.
    for (unsigned i = 1; i < length; ++i)
        if ((message >> (8 * i)) & 0x80)
            return kMidiInvalidParam;
    // Bytes past the message's length are not part of it.
    const std::uint32_t mask = length == 3 ? 0xFFFFFF : length == 2 ? 0xFFFF : 0xFF;
    return handle->short_message(message & mask);
}

MidiResult midi_out_close(MidiOutHandle& handle)
{
    if (!handle)
        return kMidiInvalidHandle;
    handle.reset();
    return kMidiOk;
}

}   // namespace lorv
