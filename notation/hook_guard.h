#pragma once
// A scope in which a hook struct (EngineHooks, ScoreViewHooks) may be changed:
// the guard keeps a copy and puts it back when the scope ends, so a test that
// replaces a hook never leaves it replaced for the next.
//     HookGuard hooks(engine_hooks());
//     hooks->output_tune = [&](std::FILE*) { ++tunes; };
template <typename Hooks>
class HookGuard {
public:
    explicit HookGuard(Hooks& hooks) : hooks_(hooks), saved_(hooks) {}
    ~HookGuard() { hooks_ = saved_; }
    HookGuard(const HookGuard&) = delete;
    HookGuard& operator=(const HookGuard&) = delete;

    Hooks* operator->() { return &hooks_; }
    Hooks& operator*() { return hooks_; }

private:
    Hooks& hooks_;
    Hooks saved_;
};
