/*
 * Each timer runs its callbacks one at a time on its own thread, which starts with the first event
 * and sleeps until the earliest entry is due. Time comes from a clock: with a steady one the
 * thread sleeps to a real deadline, while a virtual one moves only in advance(), which wakes the
 * attached timers and waits for them to finish. The timer's mutex guards its list and the running
 * id, and is released during a callback.
 */
#include "platform/oneshot_timer.h"

#include <algorithm>

namespace lorv {

SteadyTimerClock::SteadyTimerClock() : epoch_(std::chrono::steady_clock::now()) {}

std::int64_t SteadyTimerClock::now_ms() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - epoch_).count();
}

std::optional<std::chrono::steady_clock::time_point> SteadyTimerClock::real_time_of(std::int64_t ms) const
{
    return epoch_ + std::chrono::milliseconds(ms);
}

std::int64_t VirtualClock::now_ms() const { return now_.load(); }

void VirtualClock::attach(OneShotTimer* timer)
{
    std::lock_guard<std::mutex> lock(lock_);
    timers_.push_back(timer);
}

void VirtualClock::detach(OneShotTimer* timer)
{
    std::lock_guard<std::mutex> lock(lock_);
    timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

std::vector<OneShotTimer*> VirtualClock::timers() const
{
    // Returns a copy, so that lock_ is free while advance() waits for callbacks, which may attach
    // timers of their own. The pointers are raw: no timer may be destroyed while advance() uses
    // them.
    std::lock_guard<std::mutex> lock(lock_);
    return timers_;
}

void VirtualClock::settle_all()
{
    for (OneShotTimer* t : timers()) {
        t->wake();
        t->settle();
    }
}

void VirtualClock::advance(std::int64_t ms)
{
    // Time moves from one due event to the next, so each callback sees its own due time. From 0
    // with events at 10 and 25, advance(20) stops at 10, runs the first and ends at 20; an event
    // of 5 ms set by that callback runs at 15. Do not call this from a callback of an attached
    // timer: settle() would wait for that callback to end.
    const std::int64_t target = now_.load() + std::max<std::int64_t>(ms, 0);
    settle_all();
    for (;;) {
        std::optional<std::int64_t> earliest;
        for (OneShotTimer* t : timers()) {
            auto due = t->next_due();
            if (due && (!earliest || *due < *earliest))
                earliest = due;
        }
        if (!earliest || *earliest > target)
            break;
        now_.store(std::max(now_.load(), *earliest));
        settle_all();
    }
    now_.store(target);
    settle_all();
}

OneShotTimer::OneShotTimer(TimerClock& clock) : clock_(clock) { clock_.attach(this); }

OneShotTimer::~OneShotTimer()
{
    // Detached first, so that the clock no longer hands out this timer while it shuts down.
    clock_.detach(this);
    shutdown();
}

void OneShotTimer::shutdown()
{
    {
        // Pending events are dropped without being called. The lock must be released before the
        // join, because run() needs it to see quit_ and return.
        std::lock_guard<std::mutex> lock(lock_);
        quit_ = true;
        pending_.clear();
    }
    wake_.notify_all();
    done_.notify_all();
    if (thread_.joinable() && std::this_thread::get_id() != thread_.get_id())
        thread_.join();
}

void OneShotTimer::start_thread_locked()
{
    // The caller holds lock_, so the new thread cannot look at the list before set_event() has
    // added its entry.
    if (thread_.joinable())
        return;
    thread_ = std::thread([this] { run(); });
    thread_id_ = thread_.get_id();
}

unsigned OneShotTimer::set_event(unsigned delay_ms, Callback callback, void* user)
{
    if (delay_ms == 0 || delay_ms > kMaxDelayMs || !callback)
        return 0;
    const std::int64_t due = clock_.now_ms() + delay_ms;
    unsigned id;
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (quit_)
            return 0;
        start_thread_locked();
        id = next_id_++;
        // Skipped on wrap-around, since 0 stands for a failed set_event() and for no running
        // callback.
        if (next_id_ == 0)
            next_id_ = 1;
        pending_.push_back(Entry{id, due, next_order_++, callback, user});
    }
    wake_.notify_all();
    return id;
}

bool OneShotTimer::kill_event(unsigned id)
{
    std::lock_guard<std::mutex> lock(lock_);
    auto it = std::find_if(pending_.begin(), pending_.end(), [id](const Entry& e) { return e.id == id; });
    // False also when the callback is already running or done; wait_not_running() then waits for
    // it to end.
    if (it == pending_.end())
        return false;
    pending_.erase(it);
    done_.notify_all();
    return true;
}

void OneShotTimer::wait_not_running(unsigned id)
{
    // A callback waiting for its own id would never return.
    if (id == 0 || on_timer_thread())
        return;
    std::unique_lock<std::mutex> lock(lock_);
    done_.wait(lock, [&] { return running_id_ != id; });
}

bool OneShotTimer::on_timer_thread() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return thread_.joinable() && std::this_thread::get_id() == thread_id_;
}

std::optional<std::int64_t> OneShotTimer::next_due() const
{
    std::lock_guard<std::mutex> lock(lock_);
    std::optional<std::int64_t> due;
    for (const Entry& e : pending_)
        if (!due || e.due < *due)
            due = e.due;
    return due;
}

void OneShotTimer::wake()
{
    {
        // The thread holds this lock from reading the clock until it sleeps. Taking it once means
        // the thread either is asleep and gets the notification, or will read the new time;
        // without it the wake-up could be lost between the two.
        std::lock_guard<std::mutex> lock(lock_);
    }
    wake_.notify_all();
}

void OneShotTimer::settle()
{
    std::unique_lock<std::mutex> lock(lock_);
    done_.wait(lock, [&] {
        if (running_id_ != 0)
            return false;
        const std::int64_t now = clock_.now_ms();
        return std::none_of(pending_.begin(), pending_.end(), [now](const Entry& e) { return e.due <= now; });
    });
}

void OneShotTimer::run()
{
    std::unique_lock<std::mutex> lock(lock_);
    while (!quit_) {
        // Events due at the same time run in the order they were set.
        auto first = std::min_element(pending_.begin(), pending_.end(), [](const Entry& a, const Entry& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (first == pending_.end()) {
            wake_.wait(lock);
            continue;
        }
        if (first->due > clock_.now_ms()) {
            if (auto when = clock_.real_time_of(first->due))
                wake_.wait_until(lock, *when);
            else
                wake_.wait(lock);
            // After any wake-up the choice starts again, as an earlier event may have been added
            // or this one killed.
            continue;
        }
        const Entry entry = *first;
        pending_.erase(first);
        // Set under the same lock as the removal, so settle() and wait_not_running() cannot find
        // the event neither pending nor running.
        running_id_ = entry.id;
        // Unlocked, so the callback may itself set or kill events.
        lock.unlock();
        entry.callback(entry.id, entry.user);
        lock.lock();
        running_id_ = 0;
        done_.notify_all();
    }
}

OneShotTimer& default_oneshot_timer()
{
    // Built before the timer and so destroyed after it, as the timer's destructor still uses the
    // clock.
    static SteadyTimerClock clock;
    static OneShotTimer timer(clock);
    return timer;
}

}   // namespace lorv
