/*
 * Each device opened here passes its short messages back to the system that made it, which splits
 * them into bytes, stamps them and appends them to one shared log. Opening and destroying a device
 * raise separate counters, and their difference is the number still open. One mutex covers the
 * log, the counters and the preset open result, so a test can read them while other threads send.
 */
#include "platform/midi_out_recording.h"

#include "platform/oneshot_timer.h"

#include <string>

namespace lorv {

class RecordingMidiOutDevice : public MidiOutDevice {
public:
    RecordingMidiOutDevice(RecordingMidiOutSystem& system, unsigned index) : system_(system), index_(index) {}
    // Reports back on destruction, so the system must outlive the devices it hands out.
    ~RecordingMidiOutDevice() override { system_.closed(); }
    MidiResult short_message(std::uint32_t message) override
    {
        system_.record(index_, message);
        return kMidiOk;
    }

private:
    RecordingMidiOutSystem& system_;
    unsigned index_;
};

RecordingMidiOutSystem::RecordingMidiOutSystem(const TimerClock& clock, unsigned devices)
    : clock_(clock), devices_(devices)
{
}

MidiResult RecordingMidiOutSystem::device_caps(unsigned index, MidiOutCaps& caps)
{
    if (index >= devices_)
        return kMidiBadDeviceId;
    caps.product_name = "Recorder " + std::to_string(index);
    caps.synthesizer = false;
    return kMidiOk;
}

MidiResult RecordingMidiOutSystem::open(unsigned index, MidiOutHandle& device)
{
    // Checked before the preset result: a bad index gives kMidiBadDeviceId even while failures are
    // forced. Neither failure counts as an open.
    if (index >= devices_)
        return kMidiBadDeviceId;
    std::lock_guard<std::mutex> lock(lock_);
    if (open_result_ != kMidiOk)
        return open_result_;
    ++opens_;
    device = std::make_unique<RecordingMidiOutDevice>(*this, index);
    return kMidiOk;
}

void RecordingMidiOutSystem::set_open_result(MidiResult result)
{
    std::lock_guard<std::mutex> lock(lock_);
    open_result_ = result;
}

void RecordingMidiOutSystem::record(unsigned device, std::uint32_t message)
{
    std::vector<std::uint8_t> bytes;
    const unsigned length = short_message_length(message & 0xFF);
    // The lowest byte goes first: 0x403C90 with a length of 3 is logged as 90 3C 40.
    for (unsigned i = 0; i < length; ++i)
        bytes.push_back(static_cast<std::uint8_t>(message >> (8 * i)));
    const std::int64_t now = clock_.now_ms();
    std::lock_guard<std::mutex> lock(lock_);
    messages_.push_back(RecordedMidiMessage{now, device, std::move(bytes)});
}

void RecordingMidiOutSystem::closed()
{
    std::lock_guard<std::mutex> lock(lock_);
    ++closes_;
}

std::vector<RecordedMidiMessage> RecordingMidiOutSystem::messages() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return messages_;
}

void RecordingMidiOutSystem::clear()
{
    // Call this with no device open: a later close would be counted without its open, and
    // open_devices() would give -1.
    std::lock_guard<std::mutex> lock(lock_);
    messages_.clear();
    opens_ = 0;
    closes_ = 0;
}

int RecordingMidiOutSystem::opens() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return opens_;
}

int RecordingMidiOutSystem::closes() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return closes_;
}

int RecordingMidiOutSystem::open_devices() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return opens_ - closes_;
}

}   // namespace lorv
