/*
 * Arms one-shot events on a timer and checks when, in which order and on which thread their
 * callbacks run. Most tests use a virtual clock that moves only through advance(), so the expected
 * times are exact; the last two use the steady clock and really wait. Callbacks are plain
 * functions that reach their test's data through the user pointer, so that data has to live until
 * the event has fired or been killed.
 */
#include "platform/oneshot_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using lorv::OneShotTimer;
using lorv::VirtualClock;

struct Log {
    std::mutex lock;
    std::vector<std::pair<std::int64_t, int>> fired;   // (time, tag)
    const lorv::TimerClock* clock = nullptr;
    void add(int tag)
    {
        std::lock_guard<std::mutex> g(lock);
        // Runs on the timer's thread, so the time noted is the clock's value at the moment of
        // firing.
        fired.emplace_back(clock->now_ms(), tag);
    }
};

struct Tagged {
    Log* log;
    int tag;
};

void record(unsigned, void* user)
{
    auto* t = static_cast<Tagged*>(user);
    t->log->add(t->tag);
}

TEST(MidiOneShotTimer, FiresAtVirtualTimesInDueThenArmingOrder)
{
    VirtualClock clock;
    OneShotTimer timer(clock);
    Log log;
    log.clock = &clock;
    Tagged a{&log, 1}, b{&log, 2}, c{&log, 3}, d{&log, 4};
    ASSERT_NE(timer.set_event(30, record, &a), 0u);
    ASSERT_NE(timer.set_event(10, record, &b), 0u);
    ASSERT_NE(timer.set_event(30, record, &c), 0u);
    const unsigned killed = timer.set_event(20, record, &d);
    // The killed event would have fired at 20 with tag 4. The second kill fails because the id is
    // no longer pending.
    EXPECT_TRUE(timer.kill_event(killed));
    EXPECT_FALSE(timer.kill_event(killed));

    clock.advance(9);
    EXPECT_TRUE(log.fired.empty());
    // Goes from 9 to 109 in one step, past the due times 10 and 30. The two events due at 30 keep
    // their arming order, tag 1 before tag 3.
    clock.advance(100);
    std::vector<std::pair<std::int64_t, int>> expected = {{10, 2}, {30, 1}, {30, 3}};
    EXPECT_EQ(log.fired, expected);
    EXPECT_EQ(clock.now_ms(), 109);
}

TEST(MidiOneShotTimer, RefusesDelaysThePlatformRefuses)
{
    VirtualClock clock;
    OneShotTimer timer(clock);
    Log log;
    Tagged t{&log, 0};
    EXPECT_EQ(timer.set_event(0, record, &t), 0u);
    EXPECT_EQ(timer.set_event(OneShotTimer::kMaxDelayMs + 1, record, &t), 0u);
    EXPECT_EQ(timer.set_event(5, nullptr, &t), 0u);
    EXPECT_FALSE(timer.kill_event(12345));
}

// A chain that re-arms from inside its callback, as the player does: every
// delay counts from the callback that armed it, and the callbacks run on the
// timer's own thread.
struct Chain {
    OneShotTimer* timer;
    const lorv::TimerClock* clock;
    std::vector<std::int64_t> times;
    std::thread::id thread;
    int left;
};

void chain_step(unsigned, void* user)
{
    auto* c = static_cast<Chain*>(user);
    c->times.push_back(c->clock->now_ms());
    c->thread = std::this_thread::get_id();
    EXPECT_TRUE(c->timer->on_timer_thread());
    // The time was pushed above, so size() is 1, 2, 3 on the first three calls and the delays are
    // 10, 20, 30: from 5 the chain goes to 15, 35 and 65. The fourth call brings left to 0 and
    // arms nothing.
    if (--c->left > 0)
        c->timer->set_event(static_cast<unsigned>(10 * c->times.size()), chain_step, c);
}

TEST(MidiOneShotTimer, CallbacksReArmOnTheTimerThread)
{
    VirtualClock clock;
    OneShotTimer timer(clock);
    Chain chain{&timer, &clock, {}, {}, 4};
    timer.set_event(5, chain_step, &chain);
    clock.advance(1000);   // one step: the clock still stops at every due time
    std::vector<std::int64_t> expected = {5, 15, 35, 65};
    EXPECT_EQ(chain.times, expected);
    EXPECT_NE(chain.thread, std::this_thread::get_id());
    EXPECT_FALSE(timer.on_timer_thread());
}

TEST(MidiOneShotTimer, SteadyClockFiresAfterTheDelay)
{
    lorv::SteadyTimerClock clock;
    OneShotTimer timer(clock);
    // -1 stands for "not fired yet"; atomic because the timer's thread writes it while this one
    // polls.
    std::atomic<std::int64_t> fired_at{-1};
    struct Ctx {
        std::atomic<std::int64_t>* at;
        lorv::SteadyTimerClock* clock;
    } ctx{&fired_at, &clock};
    const std::int64_t armed = clock.now_ms();
    timer.set_event(
        30,
        [](unsigned, void* u) {
            auto* c = static_cast<Ctx*>(u);
            c->at->store(c->clock->now_ms());
        },
        &ctx);
    // Polls for at least 2.5 seconds before giving up, so a timer that never fires fails the test
    // instead of hanging it.
    for (int i = 0; i < 500 && fired_at.load() < 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(fired_at.load(), 0);
    EXPECT_GE(fired_at.load() - armed, 30);
}

TEST(MidiOneShotTimer, WaitNotRunningWaitsForARunningCallback)
{
    lorv::SteadyTimerClock clock;
    OneShotTimer timer(clock);
    struct Ctx {
        std::atomic<bool> entered{false};
        std::atomic<bool> done{false};
    } ctx;
    const unsigned id = timer.set_event(
        1,
        [](unsigned, void* u) {
            auto* c = static_cast<Ctx*>(u);
            c->entered.store(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            c->done.store(true);
        },
        &ctx);
    while (!ctx.entered.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Waiting for entered comes first because an event that had not started yet could still be
    // killed, and the call would return true.
    EXPECT_FALSE(timer.kill_event(id));   // running, no longer pending
    timer.wait_not_running(id);
    // The callback sleeps 50 ms before setting done, so a wait that returned early would find it
    // false.
    EXPECT_TRUE(ctx.done.load());
}

}   // namespace
