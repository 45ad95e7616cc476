/*
 * Counting and naming ports each create a client and drop it on return, while opening hands its
 * client to a device object that keeps the port until it is destroyed. RtMidiError exceptions are
 * caught here and do not reach the caller.
 */
#include "platform/midi_out_rtmidi.h"

#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <rtmidi/RtMidi.h>
#include <unistd.h>

namespace lorv {

namespace {

constexpr const char* kClientName = "Lorv";

// With an error callback installed, RtMidi calls it instead of printing or throwing.
void ignore_rtmidi_error(RtMidiError::Type, const std::string&, void*) {}

// Both read and write access are needed, so a user without rights to the device node is treated
// like a machine with no sequencer.
bool sequencer_present() { return ::access("/dev/snd/seq", R_OK | W_OK) == 0; }

// A client for listing; none when the sequencer cannot be reached.
std::unique_ptr<RtMidiOut> make_client()
{
    // Must come before the client is created, since that is when ALSA would start to print.
    quiet_alsa_diagnostics();
    if (!sequencer_present())
        return nullptr;
    try {
        auto out = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, kClientName);
        out->setErrorCallback(ignore_rtmidi_error, nullptr);
        return out;
    } catch (const RtMidiError&) {
        return nullptr;
    }
}

class RtMidiDevice : public MidiOutDevice {
public:
    explicit RtMidiDevice(std::unique_ptr<RtMidiOut> out) : out_(std::move(out)) {}
    ~RtMidiDevice() override
    {
        // An exception leaving a destructor would end the program.
        try {
            out_->closePort();
        } catch (const RtMidiError&) {
        }
    }
    MidiResult short_message(std::uint32_t message) override
    {
        // The status byte is the lowest one, and its value decides how many of the three bytes are
        // sent.
        unsigned char bytes[3] = {static_cast<unsigned char>(message & 0xFF),
                                  static_cast<unsigned char>((message >> 8) & 0xFF),
                                  static_cast<unsigned char>((message >> 16) & 0xFF)};
        try {
            out_->sendMessage(bytes, short_message_length(bytes[0]));
        } catch (const RtMidiError&) {
            return kMidiNotReady;
        }
        return kMidiOk;
    }

private:
    std::unique_ptr<RtMidiOut> out_;
};

void no_alsa_message(const char*, int, const char*, int, const char*, ...) {}

}   // namespace

void quiet_alsa_diagnostics()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Looked up at run time: the ALSA library comes in with RtMidi and
        // FluidSynth, and linking it directly would add nothing else.
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        // The lookup gives null when no loaded library has the symbol, and then nothing is
        // changed.
        if (void* f = ::dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler"))
            reinterpret_cast<SetHandler>(f)(no_alsa_message);
    });
}

unsigned rtmidi_output_port_count()
{
    auto client = make_client();
    if (!client)
        return 0;
    try {
        return client->getPortCount();
    } catch (const RtMidiError&) {
        return 0;
    }
}

bool rtmidi_output_port_name(unsigned port, std::string& name)
{
    auto client = make_client();
    if (!client)
        return false;
    try {
        // Ports can come and go between calls, so the number is checked against this client's own
        // count rather than an earlier one.
        if (port >= client->getPortCount())
            return false;
        name = client->getPortName(port);
        return true;
    } catch (const RtMidiError&) {
        return false;
    }
}

MidiResult open_rtmidi_output(unsigned port, MidiOutHandle& device)
{
    auto client = make_client();
    if (!client)
        return kMidiNoDriver;
    try {
        if (port >= client->getPortCount())
            return kMidiBadDeviceId;
        client->openPort(port, kClientName);
        // A refused port may only have reached the error callback without throwing, so the state
        // of the port is asked for as well.
        if (!client->isPortOpen())
            return kMidiAllocated;
    } catch (const RtMidiError&) {
        return kMidiAllocated;
    }
    // The caller's handle is set only here; on the failures above it keeps what it held.
    device = std::make_unique<RtMidiDevice>(std::move(client));
    return kMidiOk;
}

}   // namespace lorv
