// The player on the real timer thread: stopping while a callback runs. This
// file is what the ThreadSanitizer build of the suite is for.
#include "midi_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace {

using namespace midi_test;
using namespace std::chrono_literals;

// A source whose second request (made by a timer callback) takes a while.
struct SlowSource : TrackSource {
    std::atomic<bool> entered{false};
    std::atomic<bool> left{false};
    // A plain int is enough because only GenerateEvents touches it, while the two flags are also
    // read by the test's own thread.
    int calls = 0;
    int GenerateEvents(MidiEventQueue& queue) override
    {
        // The first request passes straight through. The second raises entered, sleeps 60 ms and
        // raises left, so a Stop made on seeing entered falls inside the callback.
        if (++calls == 2) {
            entered.store(true);
            std::this_thread::sleep_for(60ms);
            left.store(true);
        }
        return TrackSource::GenerateEvents(queue);
    }
};

struct ThreadsTest : ::testing::Test {
    // The clock comes first because the timer and the device are built on it. Destruction runs in
    // reverse, so installed goes before the device it was given.
    lorv::SteadyTimerClock clock;
    lorv::OneShotTimer timer{clock};
    lorv::RecordingMidiOutSystem device{clock};
    lorv::ScopedMidiOutSystem installed{device};
    void SetUp() override { clear_rows(); }
    void TearDown() override { clear_rows(); }
};

TEST_F(ThreadsTest, StopDuringACallbackWaitsForItAndNothingRunsAfter)
{
    set_row(0, {note(16, 12), note(17, 12), note(18, 12), note(19, 12)});
    MidiPlayer player(&timer);
    Receiver view;
    player.SetNotifyAndTempo(view.handle(), 1);
    SlowSource source;
    source.channel = 0;
    source.Bind(0, 0, 0, 4, 0);
    player.AddSource(&source);
    player.Start();
    while (!source.entered.load())
        std::this_thread::sleep_for(1ms);
    player.Stop();
    EXPECT_TRUE(source.left.load());   // Stop returned only after the callback
    EXPECT_TRUE(player.IsIdle());
    EXPECT_EQ(device.open_devices(), 0);
    // Counted once Stop has returned: a callback running later would add messages during the 100
    // ms wait and break the equality.
    const std::size_t sent = device.messages().size();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(device.messages().size(), sent);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(view.count(lorv::kPlayEndedMessage), 0);
}

TEST_F(ThreadsTest, StartAndStopOverAndOver)
{
    std::vector<SymbolRecord> symbols;
    for (int i = 0; i < 30; ++i)
        symbols.push_back(i % 3 == 2 ? chord({{16 + i % 7}, {20 + i % 5}}, 6) : note(16 + i % 9, 3));
    set_row(0, symbols);
    set_row(1, symbols);
    MidiPlayer player(&timer);
    Receiver view;
    TrackSource a, b;
    for (int round = 0; round < 40; ++round) {
        // Stop and Clear come before the sources are bound again, since a and b are reused and the
        // timer thread could still be reading them from the last round.
        player.Stop();
        player.Clear();
        player.SetNotifyAndTempo(view.handle(), 1);
        a.channel = 0;
        b.channel = 1;
        a.Bind(0, 0, 0, 30, 0);
        b.Bind(1, 1, round % 5, 30, round % 4);
        player.AddSource(&a);
        player.AddSource(&b);
        player.Start();
        // Pauses of 0 to 1800 microseconds make the stop land at differing points of the playback.
        std::this_thread::sleep_for(std::chrono::microseconds(300 * (round % 7)));
        // Rounds 0, 3, 6 and so on ask for a stop and wait until idle; the others run on into the
        // Stop at the top of the next round.
        if (round % 3 == 0)
            player.RequestStop();   // the view's stop command: the timer thread finishes
        while (round % 3 == 0 && !player.IsIdle())
            std::this_thread::sleep_for(1ms);
    }
    player.Stop();
    EXPECT_TRUE(player.IsIdle());
    EXPECT_EQ(device.open_devices(), 0);
    // Balance per channel and key: a 0x90 message with a velocity adds one, with velocity 0 takes
    // one away. Zero at the end means no note was left sounding.
    std::map<std::pair<int, int>, int> on;
    for (const auto& m : device.messages())
        if ((m.bytes[0] & 0xF0) == 0x90)
            on[{m.bytes[0] & 0x0F, m.bytes[1]}] += m.bytes[2] ? 1 : -1;
    for (const auto& [channel_key, count] : on)
        EXPECT_EQ(count, 0) << "channel " << channel_key.first << " key " << channel_key.second;
    QCoreApplication::sendPostedEvents();
}

}   // namespace
