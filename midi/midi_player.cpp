/*
 * Plays queued note events in real time, or drains the same kind of queue into a file. Track
 * sources fill the queue; Start primes it and arms a one-shot timer, and each callback sends the
 * event that was waiting, takes whatever else is due and arms the next timer, until the queue is
 * empty. lock_ guards this state, and a non-zero timer_id_ marks a live chain. Clear, AddSource
 * and the tempo calls come before Start, the changes after the starting tempo.
 */
#include "midi/midi_player.h"

#include "midi/track_source.h"
#include "platform/console.h"
#include "platform/oneshot_timer.h"
#include "platform/smf_writer.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint8_t data_byte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 127)); }

}   // namespace

MidiPlayer::MidiPlayer(lorv::OneShotTimer* timer) : timer_(timer ? *timer : lorv::default_oneshot_timer()) {}

MidiPlayer::~MidiPlayer()
{
    Stop();
    // Stop does not wait when timer_id_ is already 0, yet the last callback may still be on its
    // way out and using this object's lock.
    timer_.wait_not_running(last_timer_id_);
}

void MidiPlayer::SetDeviceIndex(unsigned index)
{
    std::lock_guard<std::mutex> lock(lock_);
    // Choosing the same device again keeps the flag, so a failure already told is not told twice.
    if (index != device_index_)
        open_failure_told_ = false;
    device_index_ = index;
}

bool MidiPlayer::TakeOpenFailure(lorv::MidiResult& result)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (last_open_ == lorv::kMidiOk || open_failure_told_)
        return false;
    open_failure_told_ = true;
    result = last_open_;
    return true;
}

unsigned MidiPlayer::DeviceIndex() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return device_index_;
}

namespace {

constexpr long long max_microseconds_per_quarter = 60000LL * 48000;   // a minute a tick

long long bounded_quarter(long long microseconds_per_quarter)
{
    return std::clamp<long long>(microseconds_per_quarter, 1, max_microseconds_per_quarter);
}

}   // namespace

void MidiPlayer::SetNotifyAndTempo(lorv::MessageHandle window, int milliseconds_per_tick)
{
    // 48 ticks a quarter and 1000 microseconds a millisecond: 10 ms a tick becomes 480000.
    SetNotifyAndQuarterTempo(window, std::max(milliseconds_per_tick, 1) * 48000LL);
}

void MidiPlayer::SetNotifyAndQuarterTempo(lorv::MessageHandle window, long long microseconds_per_quarter)
{
    std::lock_guard<std::mutex> lock(lock_);
    notify_window_ = window;
    microseconds_per_quarter_ = bounded_quarter(microseconds_per_quarter);
    tempo_changes_.clear();
}

void MidiPlayer::SetTempoChanges(std::vector<TempoChange> changes)
{
    std::lock_guard<std::mutex> lock(lock_);
    tempo_changes_.clear();
    for (TempoChange c : changes) {
        c.microseconds_per_quarter = bounded_quarter(c.microseconds_per_quarter);
        // A change at tick 0 is dropped too, since the starting tempo covers it. Of changes at 96,
        // 48 and 144 the second is dropped and the others stay, which gives DueTimeOf the rising
        // order it relies on.
        if (c.tick <= 0 || (!tempo_changes_.empty() && c.tick <= tempo_changes_.back().tick))
            continue;   // out of order: the earlier one holds
        tempo_changes_.push_back(c);
    }
}

long long MidiPlayer::DueTimeOf(long long tick) const
{
    // In 1/48 microseconds (a tick at q microseconds a quarter lasts q of
    // them), so no fraction is lost before the end; the lead tick is at the
    // starting tempo.
    long long sum = microseconds_per_quarter_;
    long long at = 0;
    long long q = microseconds_per_quarter_;
    // Each pass adds the stretch before a change at the tempo that held there. With 480000 at the
    // start and 960000 from tick 48, tick 50 is due at 10 + 480 + 40 = 530 ms: the lead tick, 48
    // ticks of 10 ms and 2 of 20 ms.
    for (const TempoChange& c : tempo_changes_) {
        if (c.tick >= tick)
            break;
        sum += (c.tick - at) * q;
        at = c.tick;
        q = c.microseconds_per_quarter;
    }
    sum += (std::max(tick, at) - at) * q;
    return (sum + 24000) / 48000;   // to the nearest millisecond
}

int MidiPlayer::MillisecondsPerTick() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return static_cast<int>(microseconds_per_quarter_ / 48000);
}

long long MidiPlayer::MicrosecondsPerQuarter() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return microseconds_per_quarter_;
}

void MidiPlayer::Clear()
{
    std::lock_guard<std::mutex> lock(lock_);
    sources_.clear();
    countdowns_.clear();
    queue_.clear();
}

void MidiPlayer::AddSource(TrackSource* source)
{
    if (!source)
        return;
    std::lock_guard<std::mutex> lock(lock_);
    // The slot is the source's index in both sources_ and countdowns_, which must grow together.
    // Only the pointer is kept: the caller owns the source and must keep it alive while it is
    // registered.
    source->slot = static_cast<std::uint8_t>(sources_.size());
    sources_.push_back(source);
    countdowns_.push_back(0);
}

void MidiPlayer::InsertEvent(MidiEvent event, MidiEventQueue& queue)
{
    const long long t = std::max<long long>(event.delta, 0);
    long long before = 0;
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        const long long at = before + it->delta;
        // Deltas are relative to the event before, so the new event splits the gap it falls into.
        // Deltas 10 and 20 stand for times 10 and 30; inserting at 15 gives 10, 5, 15. The strict
        // comparison puts an event behind those of equal time.
        if (at > t) {
            event.delta = static_cast<std::int32_t>(t - before);
            it->delta = static_cast<std::int32_t>(at - t);
            queue.insert(it, event);
            return;
        }
        before = at;
    }
    event.delta = static_cast<std::int32_t>(t - before);
    queue.push_back(event);
}

lorv::MidiResult MidiPlayer::OpenDevice() { return lorv::midi_out_open(device_, device_index_); }

void MidiPlayer::CloseDevice() { lorv::midi_out_close(device_); }

void MidiPlayer::Send(std::uint32_t message) { lorv::midi_out_short_msg(device_, message); }

unsigned MidiPlayer::Start()
{
    std::unique_lock<std::mutex> lock(lock_);
    if (timer_id_ != 0) {
        // Started again without a Stop: the old chain ends here.
        timer_.kill_event(timer_id_);
        timer_id_ = 0;
    }
    // Raised before anything can end the playback, so that even the Finish below, when no timer
    // can be armed, posts the new tag.
    playback_tag_.fetch_add(1);
    stop_request.store(false);
    stopping.store(false);
    idle.store(false);
    finished.store(false);
    CloseDevice();
    std::memset(sounding_, 0, sizeof sounding_);
    const lorv::MidiResult opened = OpenDevice();
    last_open_ = opened;
    if (opened == lorv::kMidiOk)
        open_failure_told_ = false;
    else
        lorv::console_printf("midi: cannot open output device %u (error %u)\n", device_index_, opened);
    // This runs even when the device did not open: the timer chain then still goes through the
    // score, and TakeOpenFailure hands the error to the caller.
    for (std::size_t i = 0; i < sources_.size(); ++i) {
        TrackSource* s = sources_[i];
        Send(lorv::short_message(static_cast<std::uint8_t>(0xC0 | (s->channel & 0x0F)), data_byte(s->program)));
        if (s->sends_volume)
            Send(lorv::short_message(static_cast<std::uint8_t>(0xB0 | (s->channel & 0x0F)), 7, data_byte(s->volume)));
        // A note-on of velocity 0 is a note-off.
        s->note_on_velocity = static_cast<std::uint8_t>(std::clamp<int>(s->volume, 1, 127));
        // The result is used as the number of this source's events to take from the queue before
        // it is asked for more.
        countdowns_[i] = s->GenerateEvents(queue_);
    }
    // A blank event has key 0, so the first callback sends nothing for it and goes straight on to
    // the queue.
    current_event_ = MidiEvent{};
    pending_delta_ = 0;
    now_tick_ = 0;
    start_ms_ = timer_.clock().now_ms();
    if (!Arm(0))
        Finish();
    return timer_id_;
}

bool MidiPlayer::Arm(int ticks)
{
    now_tick_ += std::max(ticks, 0);
    // From the clock's present time: a callback that ran late makes the next
    // delay shorter. Due times that round to the same millisecond still get
    // the shortest delay the timer takes.
    const long long delay = start_ms_ + DueTimeOf(now_tick_) - timer_.clock().now_ms();
    const unsigned ms = static_cast<unsigned>(std::clamp<long long>(delay, 1, lorv::OneShotTimer::kMaxDelayMs));
    timer_id_ = timer_.set_event(ms, &MidiPlayer::TimerCallback, this);
    // Kept after timer_id_ goes back to 0, because the destructor still needs an id to wait for.
    if (timer_id_ != 0)
        last_timer_id_ = timer_id_;
    return timer_id_ != 0;
}

void MidiPlayer::Stop()
{
    stopping.store(true);
    unsigned id;
    {
        // The lock is held for this block only. A callback takes it as well, so waiting for one
        // while holding it would never end.
        std::lock_guard<std::mutex> lock(lock_);
        id = timer_id_;
        if (id == 0)
            return;
        stop_request.store(true);
        timer_.kill_event(id);
        timer_id_ = 0;
        Silence(true);
        CloseDevice();
        finished.store(true);
        idle.store(true);
    }
    // A callback that fired just before the kill finds itself cancelled.
    timer_.wait_not_running(id);
}

void MidiPlayer::RequestStop()
{
    std::lock_guard<std::mutex> lock(lock_);
    // Set before Finish, which reads it to decide whether the channels get the all-off messages
    // too.
    stop_request.store(true);
    if (timer_id_ == 0)
        return;   // not playing, stopped, or finished by the callback that held the lock
    // A callback that fired just before the kill finds its id gone and returns.
    timer_.kill_event(timer_id_);
    timer_id_ = 0;
    Finish();
}

void MidiPlayer::TimerCallback(unsigned id, void* user)
{
    auto* player = static_cast<MidiPlayer*>(user);
    std::lock_guard<std::mutex> lock(player->lock_);
    if (id != player->timer_id_ || player->stopping.load())
        return;   // stopped (and perhaps started again) since this timer was armed
    // This timer has fired and cannot be killed any more; 0 stands until Arm sets a new id or
    // Finish ends the playback.
    player->timer_id_ = 0;
    player->SendCurrentEvent();
    player->ProcessDueEvents();
}

void MidiPlayer::SendCurrentEvent()
{
    const MidiEvent& e = current_event_;
    if (e.key == 0)
        return;
    const int channel = e.channel & 0x0F;
    const std::uint8_t key = data_byte(e.key);
    const std::uint8_t velocity = data_byte(e.velocity);
    Send(lorv::short_message(static_cast<std::uint8_t>(0x90 | channel), key, velocity));
    // A count rather than a flag, since two voices may hold the same key on one channel; Silence
    // then sends as many note-offs. It stops at 255 instead of wrapping to 0.
    std::uint8_t& n = sounding_[channel][key];
    if (velocity != 0) {
        if (n < 255)
            ++n;
    } else if (n > 0) {
        --n;
    }
}

void MidiPlayer::ProcessDueEvents()
{
    pending_delta_ = 0;
    if (stop_request.load()) {
        Finish();
        return;
    }
    bool report = false;
    MidiEvent reported;
    bool taken = false;
    // Takes all events of the present tick and one beyond it. With deltas 0, 0, 12 the first two
    // are sent now; the third is popped, stays in current_event_ and is sent by the callback armed
    // 12 ticks ahead.
    while (!queue_.empty() && pending_delta_ == 0) {
        current_event_ = queue_.front();
        pending_delta_ = current_event_.delta;
        if (pending_delta_ == 0) {
            SendCurrentEvent();
            // A later note-on replaces an earlier one, so a chord posts one position message per
            // callback, not one per note.
            if (current_event_.velocity != 0 && current_event_.key != 0) {
                report = true;
                reported = current_event_;
            }
        }
        // Popped before the source is asked for more: the remaining deltas now count from the
        // event just taken.
        queue_.pop_front();
        const std::size_t src = current_event_.source;
        if (src < sources_.size() && --countdowns_[src] <= 0) {
            // A source that returned 0 can leave the count at -1 after a further event. Without
            // the lift to 0, a next batch of 3 would count as 2.
            countdowns_[src] = std::max(countdowns_[src], 0);
            countdowns_[src] += sources_[src]->GenerateEvents(queue_);
        }
        taken = true;
        if (stop_request.load())
            break;
    }
    if (report)
        lorv::post_message(notify_window_, lorv::kPlayPositionMessage, reported.voice, reported.symbol_index);
    // The last event still gets its timer although the queue is empty by then; the callback after
    // it finds nothing to take and falls through to Finish.
    if (taken && pending_delta_ != 0) {
        if (Arm(pending_delta_))
            return;
    }
    Finish();
}

void MidiPlayer::Silence(bool all_channels)
{
    for (int channel = 0; channel < 16; ++channel) {
        for (int key = 0; key < 128; ++key) {
            for (; sounding_[channel][key] > 0; --sounding_[channel][key])
                Send(lorv::short_message(static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(key), 0));
        }
    }
    if (!all_channels)
        return;
    // All notes off, for a device that still holds something of its own.
    bool used[16] = {};
    for (TrackSource* s : sources_)
        used[s->channel & 0x0F] = true;
    // All sound off as well: a note-off lets a sound fade out through its
    // release, which a synthesizer may draw out for seconds.
    for (int channel = 0; channel < 16; ++channel) {
        if (!used[channel])
            continue;
        Send(lorv::short_message(static_cast<std::uint8_t>(0xB0 | channel), 123, 0));
        Send(lorv::short_message(static_cast<std::uint8_t>(0xB0 | channel), 120, 0));
    }
}

// The caller holds the lock. Silence has to come before CloseDevice, while the note-offs can still
// go out, and the end message is posted last, when the state already reads finished.
void MidiPlayer::Finish()
{
    // A playback that ran to its end has nothing sounding; a stopped one may.
    Silence(stop_request.load());
    finished.store(true);
    CloseDevice();
    timer_id_ = 0;
    idle.store(true);
    lorv::post_message(notify_window_, lorv::kPlayEndedMessage, playback_tag_.load(), 0);
}

void MidiPlayer::RenderToFile(lorv::MidiFileWriter* writer)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (!writer || sources_.empty())
        return;
    // Only the first source is drained, so a caller writes one track at a time: Clear, AddSource,
    // then this call. Times go out as ticks; the player's tempo plays no part.
    TrackSource* first = sources_[0];
    countdowns_[0] = first->GenerateEvents(queue_);
    while (!queue_.empty()) {
        current_event_ = queue_.front();
        pending_delta_ = current_event_.delta;
        // Written for events with key 0 as well; they give no note, but without their time the
        // following notes would come too early.
        if (pending_delta_ != 0)
            writer->elapsed_time(pending_delta_);
        if (current_event_.key != 0) {
            const int channel = current_event_.channel & 0x0F;
            if (current_event_.velocity != 0)
                writer->note_on(channel, data_byte(current_event_.key), data_byte(current_event_.velocity));
            else
                writer->note_off(channel, data_byte(current_event_.key), 0);
        }
        queue_.pop_front();
        if (--countdowns_[0] <= 0) {
            countdowns_[0] = std::max(countdowns_[0], 0);
            countdowns_[0] += first->GenerateEvents(queue_);
        }
    }
}
