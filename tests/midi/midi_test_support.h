/*
 * Builds symbols, plays them without real time or hardware, and collects the outcome for
 * comparison. The builders return SymbolRecords by value, and set_row stores them in the global
 * laid_out_symbols, from which a TrackSource takes its music. From there a test either drains the
 * source directly into TimedEvents, or lets a PlayerRig play it into a recording device while the
 * rig's clock is advanced. Rows outlive a test, so clear_rows is needed wherever old rows could be
 * mistaken for new ones.
 */
#pragma once
// Small builders of laid-out symbols, a drain of one source with the queue
// arithmetic of the player, and a rig with a virtual clock and a recording
// MIDI device around a player of its own.
#include "midi/midi_player.h"
#include "midi/track_source.h"
#include "notation/score.h"
#include "platform/messages.h"
#include "platform/midi_out_recording.h"
#include "platform/oneshot_timer.h"

#include <QCoreApplication>
#include <vector>

namespace midi_test {

// The step counts staff steps, not semitones: C, E and G are 16, 18 and 20. The length is stored
// in both the symbol and its head, which have to agree.
inline SymbolRecord note(int step, int length = 48, int accidental = 0)
{
    SymbolRecord s;
    s.type = NOTE;
    s.length = length;
    NoteHead h;
    h.pitch = step;
    h.length = length;
    h.accidental = accidental;
    s.heads.push_back(h);
    s.head_count = 1;
    return s;
}

inline SymbolRecord rest(int length = 48)
{
    // Made from a note, so a rest still carries one head, at pitch 0; only the type tells the two
    // apart.
    SymbolRecord s = note(0, length);
    s.type = REST;
    return s;
}

inline SymbolRecord bar()
{
    SymbolRecord s;
    s.type = BAR;
    s.value_a = BAR_SINGLE;
    return s;
}

inline SymbolRecord keysig(int count, int kind)
{
    SymbolRecord s;
    s.type = KEYSIG;
    s.value_a = 1;
    s.value_b = count;
    s.value_d = kind;
    return s;
}

struct Head {
    int step;
    int tie = 0;
    int tied_from = 0;
    int accidental = 0;
};

// All heads share the one length. An empty list gives a NOTE without heads and a head_count of 0.
inline SymbolRecord chord(std::vector<Head> heads, int length = 48)
{
    SymbolRecord s;
    s.type = NOTE;
    s.length = length;
    for (const Head& in : heads) {
        NoteHead h;
        h.pitch = in.step;
        h.length = length;
        h.accidental = in.accidental;
        h.tie = in.tie;
        h.tied_from = in.tied_from;
        s.heads.push_back(h);
    }
    s.head_count = static_cast<int>(heads.size());
    return s;
}

// Takes and returns a copy, so wrappers nest: tuplet(slurred(note(16), 1, 0), 3).
inline SymbolRecord slurred(SymbolRecord s, int starts, int ends)
{
    s.slur_starts = starts;
    s.slur_ends = ends;
    return s;
}

inline SymbolRecord tuplet(SymbolRecord s, int p, int q = 0, int r = 0)
{
    s.tuplet_p = p;
    s.tuplet_q = q;
    s.tuplet_r = r;
    return s;
}

// Puts symbols into a row of laid_out_symbols; the tables are global.
inline void set_row(int row, std::vector<SymbolRecord> symbols)
{
    // Growing to voice_capacity first makes every row below it valid to index; the row itself is
    // not checked.
    if (laid_out_symbols.size() < static_cast<std::size_t>(voice_capacity))
        laid_out_symbols.resize(voice_capacity);
    laid_out_symbols[static_cast<std::size_t>(row)] = std::move(symbols);
}

inline void clear_rows() { laid_out_symbols.assign(voice_capacity, {}); }

struct TimedEvent {
    long long time;
    int key;
    int velocity;
    int symbol_index;
    bool operator==(const TimedEvent&) const = default;
};

// Every event of a source at its absolute tick, markers included.
inline std::vector<TimedEvent> drain(TrackSource& source, int limit = 100000)
{
    MidiEventQueue queue;
    std::vector<TimedEvent> out;
    // The return value says after how many events the next batch is due, which may be before the
    // queue is empty. A return of 0 makes the countdown go negative, so no further batch is
    // requested and the queue simply runs out.
    int countdown = source.GenerateEvents(queue);
    long long t = 0;
    while (!queue.empty() && limit-- > 0) {
        const MidiEvent e = queue.front();
        queue.pop_front();
        // Deltas count from the event before: 0, 48, 0 become the times 0, 48, 48.
        t += e.delta;
        out.push_back({t, e.key, e.velocity, e.symbol_index == 0xFFFF ? -1 : e.symbol_index});
        if (--countdown == 0)
            countdown += source.GenerateEvents(queue);
    }
    return out;
}

inline std::vector<TimedEvent> notes_only(const std::vector<TimedEvent>& events)
{
    std::vector<TimedEvent> out;
    for (const TimedEvent& e : events)
        if (e.key != 0)
            out.push_back(e);
    return out;
}

// Keys of the note-ons, in order.
inline std::vector<int> struck_keys(const std::vector<TimedEvent>& events)
{
    std::vector<int> keys;
    for (const TimedEvent& e : events)
        if (e.key != 0 && e.velocity != 0)
            keys.push_back(e.key);
    return keys;
}

struct Receiver : lorv::MessageTarget {
    struct Got {
        unsigned msg;
        lorv::MessageWParam w;
        lorv::MessageLParam l;
    };
    std::vector<Got> got;
    void OnMessage(unsigned msg, lorv::MessageWParam w, lorv::MessageLParam l) override { got.push_back({msg, w, l}); }
    int count(unsigned msg) const
    {
        int n = 0;
        for (const Got& g : got)
            n += g.msg == msg;
        return n;
    }
};

// Member order matters: the clock comes before what is built on it, and the recording device is
// installed before the player is constructed. Destruction runs the other way, player first.
struct PlayerRig {
    lorv::VirtualClock clock;
    lorv::OneShotTimer timer{clock};
    lorv::RecordingMidiOutSystem device{clock};
    lorv::ScopedMidiOutSystem installed{device};
    MidiPlayer player{&timer};
    Receiver view;

    // At this tempo one unit of length lasts 10 ms, so a note of 48 takes 480 ms.
    PlayerRig() { player.SetNotifyAndTempo(view.handle(), 10); }

    // Runs the clock in steps until the player has finished (or limit ms).
    void run_to_end(long long limit_ms = 600000)
    {
        // Reaching the limit is not reported as a failure; a test that cares must ask
        // player.IsIdle() itself.
        for (long long t = 0; t < limit_ms && !player.IsIdle(); t += 50)
            clock.advance(50);
        QCoreApplication::sendPostedEvents();
    }
    void deliver() { QCoreApplication::sendPostedEvents(); }

    // Note messages (status 0x8n / 0x9n) as (time, status, key, velocity).
    struct Sent {
        long long time;
        int status;
        int key;
        int velocity;
        bool operator==(const Sent&) const = default;
    };
    std::vector<Sent> notes() const
    {
        std::vector<Sent> out;
        for (const auto& m : device.messages())
            if (m.bytes.size() == 3 && (m.bytes[0] & 0xE0) == 0x80)
                out.push_back({m.time_ms, m.bytes[0], m.bytes[1], m.bytes[2]});
        return out;
    }
};

}   // namespace midi_test
