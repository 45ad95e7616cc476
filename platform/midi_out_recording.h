#pragma once
// A list of recording MIDI output devices for tests: every message sent is
// logged with the clock's time and the device's index, and opening can be
// made to fail with a chosen result.
#include "platform/midi_out.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace lorv {

class TimerClock;

struct RecordedMidiMessage {
    std::int64_t time_ms;
    unsigned device;
    std::vector<std::uint8_t> bytes;
};

class RecordingMidiOutSystem : public MidiOutSystem {
public:
    explicit RecordingMidiOutSystem(const TimerClock& clock, unsigned devices = 1);

    unsigned device_count() override { return devices_; }
    MidiResult device_caps(unsigned index, MidiOutCaps& caps) override;
    MidiResult open(unsigned index, MidiOutHandle& device) override;

    // The result that the next opens give instead of a device (kMidiOk: open).
    void set_open_result(MidiResult result);

    std::vector<RecordedMidiMessage> messages() const;
    void clear();
    int opens() const;
    int closes() const;
    int open_devices() const;

private:
    friend class RecordingMidiOutDevice;
    void record(unsigned device, std::uint32_t message);
    void closed();

    const TimerClock& clock_;
    unsigned devices_;
    mutable std::mutex lock_;
    std::vector<RecordedMidiMessage> messages_;
    MidiResult open_result_ = kMidiOk;
    int opens_ = 0;
    int closes_ = 0;
};

// Installs a system for the lifetime of the guard.
class ScopedMidiOutSystem {
public:
    explicit ScopedMidiOutSystem(MidiOutSystem& system) { set_midi_out_system(&system); }
    ~ScopedMidiOutSystem() { set_midi_out_system(nullptr); }
    ScopedMidiOutSystem(const ScopedMidiOutSystem&) = delete;
    ScopedMidiOutSystem& operator=(const ScopedMidiOutSystem&) = delete;
};

}   // namespace lorv
