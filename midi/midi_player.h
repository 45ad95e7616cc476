#pragma once
// The player: a time-ordered queue of note events filled a few at a time by
// the track sources, sent through a MIDI output device on a chain of one-shot
// timers. It reports the note just started (0x800) and the end (0x801) to its
// notify window by posted messages.
//
// Threads: the UI thread configures, starts and stops; the timer thread runs
// the callbacks. Both take the player's lock, so Stop returns only when no
// callback is running and none can run any more, and a callback never re-arms
// after Stop has begun.
#include "midi/midi_event.h"
#include "platform/messages.h"
#include "platform/midi_out.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace lorv {
class MidiFileWriter;
class OneShotTimer;
}   // namespace lorv
class TrackSource;

class MidiPlayer {
public:
    explicit MidiPlayer(lorv::OneShotTimer* timer = nullptr);   // null: the program's timer
    ~MidiPlayer();
    MidiPlayer(const MidiPlayer&) = delete;
    MidiPlayer& operator=(const MidiPlayer&) = delete;

    void SetDeviceIndex(unsigned index);
    unsigned DeviceIndex() const;
    // The tick length in whole milliseconds (below 1 ms taken as 1 ms). It
    // holds from the start of the playback; any tempo changes set before are
    // dropped.
    void SetNotifyAndTempo(lorv::MessageHandle window, int milliseconds_per_tick);
    // The exact tempo, in microseconds per quarter note (48 ticks; 1 to
    // 2880000000). The player keeps to it over the whole playback: each due
    // time is counted from the start, so neither a tick's fraction of a
    // millisecond nor the time a callback takes adds up.
    void SetNotifyAndQuarterTempo(lorv::MessageHandle window, long long microseconds_per_quarter);
    // Tempi from later ticks on (counted from the start of the playback, in
    // rising order), where the score changes its tempo.
    struct TempoChange {
        long long tick;
        long long microseconds_per_quarter;
    };
    void SetTempoChanges(std::vector<TempoChange> changes);
    void Clear();
    void AddSource(TrackSource* source);
    // Inserts by time (the event's delta holds its time relative to the
    // queue's reference); equal times keep their insertion order.
    static void InsertEvent(MidiEvent event, MidiEventQueue& queue);
    // Used by Start and the finish; not while a playback runs.
    lorv::MidiResult OpenDevice();
    // True once for a device that Start could not open, with its result, so
    // that the user is told once; a later open that works, or another device
    // index, makes the next failure count again.
    bool TakeOpenFailure(lorv::MidiResult& result);
    void CloseDevice();
    // Returns the timer id; a timer that cannot be armed finishes at once.
    unsigned Start();
    // Ends a playback at once: notes sounding are silenced, the device is
    // closed and the player is idle and finished; no 0x801 is posted.
    void Stop();
    // Drains the first registered source into the writer; no device, timer or message.
    void RenderToFile(lorv::MidiFileWriter* writer);

    // The view's stop command: what sounds is silenced at once, the device
    // is closed and 0x801 is posted as at the end of the music. Waits for a
    // callback that is running; nothing when no playback runs.
    void RequestStop();
    bool IsIdle() const { return idle.load(); }
    bool IsFinished() const { return finished.load(); }
    // Each Start begins a new playback with a new tag, which the end message
    // carries as its wParam: an end posted by an earlier playback can still
    // be waiting in the queue when the next one has started.
    unsigned PlaybackTag() const { return playback_tag_.load(); }

    std::atomic<bool> stop_request{false};
    // Set by Stop before it waits for the lock: a callback that fired meanwhile
    // does nothing more, so nothing is sent or posted after Stop.
    std::atomic<bool> stopping{false};
    std::atomic<bool> idle{true};
    std::atomic<bool> finished{true};

    // The tick length truncated to whole milliseconds, and exactly.
    int MillisecondsPerTick() const;
    long long MicrosecondsPerQuarter() const;

private:
    static void TimerCallback(unsigned id, void* user);
    void SendCurrentEvent();
    void ProcessDueEvents();
    // Arms the next timer for ticks from the current event's tick on.
    bool Arm(int ticks);
    // Milliseconds from the start of the playback to the due time of tick
    // (the first events are due one tick after the start).
    long long DueTimeOf(long long tick) const;
    void Finish();
    void Silence(bool all_channels);
    void Send(std::uint32_t message);

    lorv::OneShotTimer& timer_;
    mutable std::mutex lock_;
    std::atomic<unsigned> playback_tag_{0};
    unsigned device_index_ = 0;
    lorv::MidiResult last_open_ = lorv::kMidiOk;
    bool open_failure_told_ = false;
    unsigned timer_id_ = 0;
    unsigned last_timer_id_ = 0;
    lorv::MidiOutHandle device_;
    lorv::MessageHandle notify_window_ = 0;
    int pending_delta_ = 0;
    MidiEvent current_event_;
    long long microseconds_per_quarter_ = 480000;   // 10 ms a tick
    std::vector<TempoChange> tempo_changes_;
    long long now_tick_ = 0;      // tick of the current event, from the start
    std::int64_t start_ms_ = 0;   // the timer clock's time at Start
    std::vector<TrackSource*> sources_;
    std::vector<int> countdowns_;
    MidiEventQueue queue_;
    // Notes sent on and not yet off, per channel and key, so that stopping
    // can silence them.
    std::uint8_t sounding_[16][128] = {};
};
