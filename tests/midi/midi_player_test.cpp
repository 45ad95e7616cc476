/*
 * Plays symbol rows through the MIDI player on a clock the test moves by hand, and checks the
 * exact messages and times a recording device receives. A test binds track sources to the global
 * symbol rows, starts the player, advances the clock, and then delivers the posted messages to a
 * recording view. At the rig's usual tempo a tick lasts 10 ms and the first events go out one tick
 * after the start, so a quarter of 48 ticks sounds from 10 to 490 ms. The first test covers the
 * ordering of the event queue alone, and the last plays random voices to check that no note is
 * left sounding.
 */
#include "midi_test_support.h"

#include "platform/console.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

using namespace midi_test;
using Sent = PlayerRig::Sent;

// Scale steps, not keys: the device receives 60, 62 and 64 for them.
constexpr int C = 16, D = 17, E = 18;

// Here delta holds the time counted from now; InsertEvent turns it into the wait after the event
// in front. The key serves just as a tag to recognise the event by.
MidiEvent at(int time, std::uint8_t key)
{
    MidiEvent e;
    e.key = key;
    e.delta = time;
    return e;
}

std::vector<std::pair<int, int>> keys_and_deltas(const MidiEventQueue& q)
{
    std::vector<std::pair<int, int>> out;
    for (const MidiEvent& e : q)
        out.emplace_back(e.key, e.delta);
    return out;
}

TEST(MidiPlayerQueue, InsertKeepsTimeOrderAndEqualTimesFirstInFirstOut)
{
    MidiEventQueue q;
    MidiPlayer::InsertEvent(at(48, 1), q);
    MidiPlayer::InsertEvent(at(0, 2), q);     // in front of the old front, which keeps its 48
    MidiPlayer::InsertEvent(at(48, 3), q);    // equal time: after the earlier one
    MidiPlayer::InsertEvent(at(20, 4), q);    // in front of a later event: it keeps the rest
    MidiPlayer::InsertEvent(at(100, 5), q);   // appended
    MidiPlayer::InsertEvent(at(0, 6), q);     // after the other event at 0
    // The times 0, 0, 20, 48, 48 and 100 are stored as waits: 20 after 0, 28 more to 48, 0 for its
    // equal, and 52 more to 100. Adding the deltas up to an event gives back its time.
    EXPECT_EQ(keys_and_deltas(q),
              (std::vector<std::pair<int, int>>{{2, 0}, {6, 0}, {4, 20}, {1, 28}, {3, 0}, {5, 52}}));

    MidiEventQueue r;
    MidiPlayer::InsertEvent(at(30, 1), r);
    MidiPlayer::InsertEvent(at(10, 2), r);   // front due after t: the old front keeps 20
    EXPECT_EQ(keys_and_deltas(r), (std::vector<std::pair<int, int>>{{2, 10}, {1, 20}}));
}

struct PlayerTest : ::testing::Test {
    PlayerRig rig;
    // Sized once and not grown, because the player is given pointers to the elements and a
    // reallocation would move them.
    std::vector<TrackSource> sources = std::vector<TrackSource>(4);
    // The rows are global, so symbols left by another test would otherwise be visible here.
    void SetUp() override { clear_rows(); }
    void TearDown() override { clear_rows(); }
    // The voice number is also the row and the index into sources, so it must be 0 to 3.
    void add(int voice, std::vector<SymbolRecord> symbols, int channel, int lead_in = 0)
    {
        // Counted first, since the move below leaves symbols without its contents.
        const int n = static_cast<int>(symbols.size());
        set_row(voice, std::move(symbols));
        TrackSource& s = sources[static_cast<std::size_t>(voice)];
        s.channel = static_cast<std::uint8_t>(channel);
        s.Bind(voice, voice, 0, n, lead_in);
        rig.player.AddSource(&s);
    }
};

TEST_F(PlayerTest, NoSourceEndsOneTickAfterStart)
{
    rig.player.Start();
    EXPECT_FALSE(rig.player.IsIdle());
    // The end comes with the first tick, so nothing has finished at 9 ms and everything has at 10.
    rig.clock.advance(9);
    EXPECT_FALSE(rig.player.IsFinished());
    rig.clock.advance(1);
    EXPECT_TRUE(rig.player.IsFinished());
    EXPECT_TRUE(rig.player.IsIdle());
    rig.deliver();
    ASSERT_EQ(rig.view.got.size(), 1u);
    EXPECT_EQ(rig.view.got[0].msg, lorv::kPlayEndedMessage);
    EXPECT_TRUE(rig.device.messages().empty());
    EXPECT_EQ(rig.device.open_devices(), 0);
}

TEST_F(PlayerTest, PlaysOneVoiceOnTimeAndReportsEachNote)
{
    add(0, {note(C), rest(), note(D)}, 0);
    sources[0].program = 40;
    sources[0].volume = 90;
    rig.player.Start();
    rig.run_to_end();
    const auto all = rig.device.messages();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0].bytes, (std::vector<std::uint8_t>{0xC0, 40}));
    // C sounds from 10 to 490 ms, the rest takes 480 ms more up to 970, and D ends at 1450. The
    // volume serves as the velocity.
    EXPECT_EQ(rig.notes(),
              (std::vector<Sent>{{10, 0x90, 60, 90}, {490, 0x90, 60, 0}, {970, 0x90, 62, 90}, {1450, 0x90, 62, 0}}));
    // The rest reports no position, so the two messages carry the symbol indexes 0 and 2.
    ASSERT_EQ(rig.view.count(lorv::kPlayPositionMessage), 2);
    EXPECT_EQ(rig.view.got[0].l, 0);
    EXPECT_EQ(rig.view.got[1].l, 2);
    EXPECT_EQ(rig.view.got.back().msg, lorv::kPlayEndedMessage);
    EXPECT_EQ(rig.view.count(lorv::kPlayEndedMessage), 1);
    EXPECT_EQ(rig.device.open_devices(), 0);
}

TEST_F(PlayerTest, SameTickNotesGoInOneCallbackAndTheLaterIsReported)
{
    add(0, {note(C)}, 0);
    add(2, {note(E)}, 1);
    rig.player.Start();
    rig.clock.advance(10);
    EXPECT_EQ(rig.notes(), (std::vector<Sent>{{10, 0x90, 60, 64}, {10, 0x91, 64, 64}}));
    rig.deliver();
    // Two notes start, but one position message is posted for the tick.
    ASSERT_EQ(rig.view.got.size(), 1u);
    EXPECT_EQ(rig.view.got[0].msg, lorv::kPlayPositionMessage);
    EXPECT_EQ(rig.view.got[0].w, 2u);   // voice number of the second source
    rig.run_to_end();
}

// Both notes have the same key, so if the order at 490 ms were turned round, the note-off would
// cut the second note as soon as it began.
TEST_F(PlayerTest, NoteOffGoesBeforeTheNoteOnOfTheSameTick)
{
    add(0, {note(C), note(C)}, 0);
    rig.player.Start();
    rig.run_to_end();
    EXPECT_EQ(rig.notes(),
              (std::vector<Sent>{{10, 0x90, 60, 64}, {490, 0x90, 60, 0}, {490, 0x90, 60, 64}, {970, 0x90, 60, 0}}));
}

// A note-on that is the first event of its tick is sent by the timer
// callback before the pass and is not the subject of a position message.
struct LateNoteSource : TrackSource {
    bool done = false;
    // Queues both events on the first call and gives 0 from then on, so the source plays once.
    int GenerateEvents(MidiEventQueue& queue) override
    {
        if (done)
            return 0;
        done = true;
        MidiEvent on;
        on.voice = 1;
        on.symbol_index = 5;
        on.key = 70;
        on.velocity = 64;
        on.delta = 24;
        on.source = slot;
        MidiPlayer::InsertEvent(on, queue);
        MidiEvent off = on;
        off.velocity = 0;
        off.delta = 48;
        MidiPlayer::InsertEvent(off, queue);
        return 2;
    }
};

TEST_F(PlayerTest, NoteDueThroughATimerIsNotReported)
{
    LateNoteSource late;
    late.channel = 0;
    rig.player.AddSource(&late);
    rig.player.Start();
    rig.run_to_end();
    // The first tick is at 10 ms, and 24 and 48 ticks later make 250 and 490.
    EXPECT_EQ(rig.notes(), (std::vector<Sent>{{250, 0x90, 70, 64}, {490, 0x90, 70, 0}}));
    EXPECT_EQ(rig.view.count(lorv::kPlayPositionMessage), 0);
    EXPECT_EQ(rig.view.count(lorv::kPlayEndedMessage), 1);
}

TEST_F(PlayerTest, StopCommandSilencesAtOnceAndEndsThePlayback)
{
    add(0, {note(C, 192), note(D)}, 3);
    rig.player.Start();
    rig.clock.advance(500);
    rig.player.RequestStop();
    // Not at the whole note's end (1930 ms): now.
    EXPECT_TRUE(rig.player.IsIdle());
    EXPECT_TRUE(rig.player.IsFinished());
    EXPECT_EQ(rig.device.open_devices(), 0);
    // The sounding C gets its own note-off at the stop, and D never starts.
    EXPECT_EQ(rig.notes(), (std::vector<Sent>{{10, 0x93, 60, 64}, {500, 0x93, 60, 0}}));
    const auto all = rig.device.messages();
    ASSERT_GE(all.size(), 2u);
    // All notes off and all sound off on the channel used, at the stop.
    EXPECT_EQ(all[all.size() - 2].bytes, (std::vector<std::uint8_t>{0xB3, 123, 0}));
    EXPECT_EQ(all.back().bytes, (std::vector<std::uint8_t>{0xB3, 120, 0}));
    EXPECT_EQ(all.back().time_ms, 500);
    rig.deliver();
    EXPECT_EQ(rig.view.count(lorv::kPlayEndedMessage), 1);

    // The timer chain is gone; stopping again sends nothing.
    rig.clock.advance(5000);
    rig.player.RequestStop();
    rig.player.Stop();
    rig.deliver();
    EXPECT_EQ(rig.device.messages().size(), all.size());
    EXPECT_EQ(rig.view.count(lorv::kPlayEndedMessage), 1);
}

// Unlike RequestStop, Stop posts no message that playback has ended; otherwise it silences the
// notes and closes the device in the same way.
TEST_F(PlayerTest, StopSilencesAtOnceAndLeavesThePlayerIdle)
{
    add(0, {chord({{C}, {E}}, 192)}, 0);
    rig.player.Start();
    rig.clock.advance(100);
    rig.player.Stop();
    EXPECT_TRUE(rig.player.IsIdle());
    EXPECT_TRUE(rig.player.IsFinished());
    EXPECT_EQ(rig.device.open_devices(), 0);
    // Each key of the chord gets its own note-off at the time of the stop.
    EXPECT_EQ(rig.notes(),
              (std::vector<Sent>{{10, 0x90, 60, 64}, {10, 0x90, 64, 64}, {100, 0x90, 60, 0}, {100, 0x90, 64, 0}}));
    const std::size_t sent = rig.device.messages().size();
    rig.clock.advance(5000);
    EXPECT_EQ(rig.device.messages().size(), sent);   // the timer chain is gone
    rig.deliver();
    EXPECT_EQ(rig.view.count(lorv::kPlayEndedMessage), 0);
    rig.player.Stop();   // again: nothing
    EXPECT_EQ(rig.device.messages().size(), sent);
}

TEST_F(PlayerTest, StartsAgainAfterStop)
{
    add(0, {note(C, 192)}, 0);
    rig.player.Start();
    rig.clock.advance(50);
    rig.player.Stop();
    // Empties the player's list before add() registers the same source again.
    rig.player.Clear();
    add(0, {note(D)}, 0);
    rig.player.Start();
    rig.run_to_end();
    // The clock runs on from the first playback, so the new times count from 50 ms.
    EXPECT_EQ(rig.notes().back(), (Sent{50 + 490, 0x90, 62, 0}));
    EXPECT_EQ(rig.device.opens(), 2);
    EXPECT_EQ(rig.device.open_devices(), 0);
}

TEST_F(PlayerTest, AFailedTimerFinishesAtOnce)
{
    add(0, {note(C)}, 0);
    // Without a timer the first tick can never come, so Start itself has to finish the playback,
    // close the device and still post the end message; no clock time passes here.
    rig.timer.shutdown();
    rig.player.Start();
    EXPECT_TRUE(rig.player.IsIdle());
    EXPECT_TRUE(rig.player.IsFinished());
    EXPECT_EQ(rig.device.open_devices(), 0);
    rig.deliver();
    EXPECT_EQ(rig.view.count(lorv::kPlayEndedMessage), 1);
}

TEST_F(PlayerTest, ADeviceThatCannotOpenStillRunsToItsEnd)
{
    add(0, {note(C), note(D)}, 0);
    // Playback then runs on the timer alone: nothing reaches the device, but positions and the end
    // are still reported.
    rig.device.set_open_result(lorv::kMidiAllocated);
    lorv::ConsoleCapture console;
    rig.player.Start();
    EXPECT_NE(console.text().find("cannot open output device"), std::string::npos);
    rig.run_to_end();
    EXPECT_TRUE(rig.player.IsIdle());
    EXPECT_TRUE(rig.device.messages().empty());
    EXPECT_EQ(rig.view.count(lorv::kPlayPositionMessage), 2);   // the cursor still moves
    EXPECT_EQ(rig.view.count(lorv::kPlayEndedMessage), 1);
}

TEST_F(PlayerTest, OutOfRangeValuesNeverReachTheDevice)
{
    add(0, {note(C), note(placeholder_pitch)}, 17);
    sources[0].program = 200;
    sources[0].volume = 0;                                // a note-on of velocity 0 would be a note-off
    rig.player.SetNotifyAndTempo(rig.view.handle(), 0);   // 0 ms per tick: 1
    EXPECT_EQ(rig.player.MillisecondsPerTick(), 1);
    rig.player.Start();
    rig.run_to_end();
    for (const auto& m : rig.device.messages())
        for (std::size_t i = 1; i < m.bytes.size(); ++i)
            EXPECT_LT(m.bytes[i], 128);
    // Channel 17 becomes 1 and program 200 is held to 127.
    EXPECT_EQ(rig.device.messages()[0].bytes, (std::vector<std::uint8_t>{0xC1, 127}));
    // With 1 ms to a tick the note runs from 1 to 49 ms, and volume 0 is raised to velocity 1. The
    // placeholder pitch sends nothing.
    EXPECT_EQ(rig.notes(), (std::vector<Sent>{{1, 0x91, 60, 1}, {49, 0x91, 60, 0}}));
}

// Random voices of notes, rests, chords, ties, slurs, tuplets, bars and key
// changes: every note-on is matched by a note-off of its channel and key,
// both in the source's own events (what a MIDI file gets) and at the device
// when the voices play together; no data byte reaches 128.
std::vector<SymbolRecord> random_voice(std::mt19937& random)
{
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    std::vector<SymbolRecord> symbols;
    const int n = pick(1, 40);
    for (int i = 0; i < n; ++i) {
        // Length 0 is included, so a note may have to start and end on the same tick.
        const int lengths[] = {0, 12, 24, 48, 96};
        const int len = lengths[pick(0, 4)];
        SymbolRecord s;
        switch (pick(0, 7)) {
        case 0:
            s = rest(len);
            break;
        case 1:
            s = bar();
            break;
        case 2:
            s = keysig(pick(0, 7), pick(0, 1) ? 1 : 3);
            break;
        case 3: {
            std::vector<Head> heads;
            for (int h = pick(2, 4); h > 0; --h)
                heads.push_back({pick(10, 30), pick(0, 1), pick(0, 1), pick(0, 5)});
            s = chord(heads, len);
            break;
        }
        default:
            s = note(pick(0, 3) == 0 ? placeholder_pitch : pick(0, 40), len, pick(0, 5));
            // The next symbol is drawn without regard to this tie, so some ties have no note to
            // lead to and must still end.
            if (pick(0, 3) == 0)
                s.heads[0].tied_from = 1;
            break;
        }
        if (s.type == NOTE || s.type == REST) {
            // Starts and ends are drawn independently, so slurs that never close, or close without
            // having begun, occur as well.
            s.slur_starts = pick(0, 2) == 0 ? pick(1, 2) : 0;
            s.slur_ends = pick(0, 2) == 0 ? pick(1, 2) : 0;
            if (pick(0, 6) == 0)
                s = tuplet(s, pick(1, 11), pick(0, 1) ? pick(1, 4) : 0, pick(0, 5));
        }
        symbols.push_back(s);
    }
    return symbols;
}

TEST_F(PlayerTest, EveryNoteOnIsPairedOverRandomVoices)
{
    // A fixed seed repeats the same voices on each run, so a failing round can be found again by
    // its number.
    std::mt19937 random(1234);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int round = 0; round < 40; ++round) {
        rig.player.Clear();
        rig.device.clear();
        const int voices = pick(1, 4);
        for (int v = 0; v < voices; ++v) {
            std::vector<SymbolRecord> symbols = random_voice(random);
            const int n = static_cast<int>(symbols.size());
            set_row(v, std::move(symbols));
            TrackSource& src = sources[static_cast<std::size_t>(v)];
            src.key = KeyRecord{};
            src.key.signature = pick(-7, 7);
            src.numbered_notation = static_cast<std::uint8_t>(pick(0, 1));
            src.channel = static_cast<std::uint8_t>(v);
            // Both ends can fall on the same symbol, even past the last one, so empty ranges are
            // played too.
            const int start = pick(0, n), end = pick(start, n), lead_in = pick(0, 1) ? 0 : pick(1, 100);

            src.Bind(v, v, start, end, lead_in);
            std::map<int, int> on;
            for (const TimedEvent& e : drain(src)) {
                // Events of key 0 are left out of the pairing.
                if (e.key == 0)
                    continue;
                ASSERT_LT(e.key, 128);
                // A new key starts at 0. Two overlapping notes of one key count 1, 2, 1, 0; a
                // count below 0 shows a note-off that came too early, and a rest above 0 at the
                // end shows a note left on.
                int& count = on[e.key];
                count += e.velocity != 0 ? 1 : -1;
                EXPECT_GE(count, 0) << "note-off without a note-on, round " << round << " voice " << v;
            }
            for (const auto& [key, count] : on)
                EXPECT_EQ(count, 0) << "key " << key << " left on, round " << round << " voice " << v;

            // drain() has used up the source, so it is bound again to the same range before the
            // player gets it.
            src.Bind(v, v, start, end, lead_in);
            rig.player.AddSource(&src);
        }
        rig.player.Start();
        rig.run_to_end(10000000);
        // If playback has not ended, notes may rightly still be on, and the counts below would
        // mean nothing.
        ASSERT_TRUE(rig.player.IsIdle()) << "round " << round;
        std::map<std::pair<int, int>, int> on;
        for (const auto& m : rig.device.messages()) {
            for (std::size_t i = 1; i < m.bytes.size(); ++i)
                ASSERT_LT(m.bytes[i], 128);
            // Note-offs are sent as 0x90 with velocity 0, so this one status covers both; program
            // changes and controllers are passed over.
            if ((m.bytes[0] & 0xF0) != 0x90)
                continue;
            // Counted by channel and key together, because voices on different channels may hold
            // the same key at once.
            int& count = on[{m.bytes[0] & 0x0F, m.bytes[1]}];
            count += m.bytes[2] != 0 ? 1 : -1;
            EXPECT_GE(count, 0) << "note-off without a note-on, round " << round;
        }
        for (const auto& [channel_key, count] : on)
            EXPECT_EQ(count, 0) << "channel " << channel_key.first << " key " << channel_key.second
                                << " left on, round " << round;
    }
}

}   // namespace
