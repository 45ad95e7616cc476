#pragma once
// One-shot millisecond timers served by one timer thread, in place of the
// multimedia timer's timeSetEvent / timeKillEvent. The thread reads time from
// a TimerClock: the steady clock in the program, a VirtualClock in tests, which
// then run every callback on the timer thread at exactly the virtual times.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace lorv {

class OneShotTimer;

class TimerClock {
public:
    virtual ~TimerClock() = default;
    virtual std::int64_t now_ms() const = 0;
    // The real time at which now_ms() reaches ms; nothing for a clock that is
    // moved by hand (the timer then sleeps until the clock wakes it).
    virtual std::optional<std::chrono::steady_clock::time_point> real_time_of(std::int64_t ms) const = 0;
    virtual void attach(OneShotTimer*) {}
    virtual void detach(OneShotTimer*) {}
};

class SteadyTimerClock : public TimerClock {
public:
    SteadyTimerClock();
    std::int64_t now_ms() const override;
    std::optional<std::chrono::steady_clock::time_point> real_time_of(std::int64_t ms) const override;

private:
    std::chrono::steady_clock::time_point epoch_;
};

// Time stands still until advance(). advance() steps from one due time to the
// next and returns only when every callback due up to the new time has run,
// including the timers those callbacks armed.
class VirtualClock : public TimerClock {
public:
    std::int64_t now_ms() const override;
    std::optional<std::chrono::steady_clock::time_point> real_time_of(std::int64_t) const override
    {
        return std::nullopt;
    }
    void attach(OneShotTimer* timer) override;
    void detach(OneShotTimer* timer) override;
    void advance(std::int64_t ms);

private:
    void settle_all();
    std::vector<OneShotTimer*> timers() const;
    mutable std::mutex lock_;   // guards timers_; never held while calling a timer
    std::vector<OneShotTimer*> timers_;
    std::atomic<std::int64_t> now_{0};
};

class OneShotTimer {
public:
    using Callback = void (*)(unsigned id, void* user);
    // Longest delay accepted, as the platform's timer caps it.
    static constexpr unsigned kMaxDelayMs = 1000000;

    explicit OneShotTimer(TimerClock& clock);
    ~OneShotTimer();
    OneShotTimer(const OneShotTimer&) = delete;
    OneShotTimer& operator=(const OneShotTimer&) = delete;

    // Calls callback(id, user) once, delay_ms from now, on the timer thread.
    // Returns the timer id, or 0 for a delay outside 1..kMaxDelayMs.
    unsigned set_event(unsigned delay_ms, Callback callback, void* user);
    // Cancels a pending timer; false when it is not pending (already fired,
    // running, killed or unknown). Never waits.
    bool kill_event(unsigned id);
    // Returns once the callback of id is not running. On the timer thread
    // itself it returns at once.
    void wait_not_running(unsigned id);
    bool on_timer_thread() const;
    // Drops every pending timer, ends the thread and refuses timers from now
    // on (set_event returns 0). Waits for a running callback unless called
    // from one.
    void shutdown();

    TimerClock& clock() const { return clock_; }
    // For VirtualClock: the earliest due time pending, and a wait until nothing
    // due by now is pending or running.
    std::optional<std::int64_t> next_due() const;
    void settle();
    void wake();

private:
    struct Entry {
        unsigned id;
        std::int64_t due;
        std::uint64_t order;   // equal due times fire in the order armed
        Callback callback;
        void* user;
    };
    void run();
    void start_thread_locked();

    TimerClock& clock_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<Entry> pending_;
    unsigned next_id_ = 1;
    std::uint64_t next_order_ = 0;
    unsigned running_id_ = 0;
    bool quit_ = false;
    std::thread thread_;
    std::thread::id thread_id_;
};

// The program's timer, on the steady clock; its thread starts with the first
// timer armed.
OneShotTimer& default_oneshot_timer();

}   // namespace lorv
