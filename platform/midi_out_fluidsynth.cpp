#include "platform/midi_out_fluidsynth.h"

#include "platform/app_settings.h"
#include "platform/console.h"
#include "platform/midi_out_rtmidi.h"
#include "platform/oneshot_timer.h"

#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <fluidsynth.h>
#include <memory>
#include <mutex>
#include <thread>

namespace lorv {

namespace {

// Set by an error of the synthesizer or its audio driver (a sound server that
// went away, for one): the synthesizer kept for the next playback is then
// built again.
std::atomic<bool> synth_trouble{false};

void fluid_log_to_console(int, const char* message, void*)
{
    synth_trouble.store(true);
    console_printf("fluidsynth: %s\n", message);
}

void fluid_log_nothing(int, const char*, void*) {}

// FluidSynth's log functions are global to the process, so one call_once serves all devices.
// Panics and errors reach the console; warnings, information and debug output are dropped.
void set_up_fluid_logging()
{
    static std::once_flag once;
    std::call_once(once, [] {
        quiet_alsa_diagnostics();
        fluid_set_log_function(FLUID_PANIC, fluid_log_to_console, nullptr);
        fluid_set_log_function(FLUID_ERR, fluid_log_to_console, nullptr);
        fluid_set_log_function(FLUID_WARN, fluid_log_nothing, nullptr);
        fluid_set_log_function(FLUID_INFO, fluid_log_nothing, nullptr);
        fluid_set_log_function(FLUID_DBG, fluid_log_nothing, nullptr);
    });
}

// The synthesizer's own gain (its default is 0.2, at which a piano tune at
// the default volume peaks near -36 dBFS, too faint to hear well). At 2.5
// such a tune peaks near -16 dBFS; the limiter of the live output keeps
// full-volume chords of many notes from clipping.
constexpr double kSynthGain = 2.5;

// A peak limiter on the live output: the gain drops at once to keep every
// sample within the ceiling and recovers over about a tenth of a second.
class Limiter {
public:
    static constexpr float kCeiling = 0.89f;   // -1 dBFS

    void set_rate(double rate) { recovery_ = static_cast<float>(1.0 - std::exp(-1.0 / (0.1 * rate))); }

    void apply(int frames, int channels, float* out[])
    {
        for (int i = 0; i < frames; ++i) {
            float peak = 0;
            for (int c = 0; c < channels; ++c)
                peak = std::max(peak, std::fabs(out[c][i]));
            const float wanted = peak * gain_ > kCeiling ? kCeiling / peak : 1.0f;
            gain_ = wanted < gain_ ? wanted : gain_ + (1.0f - gain_) * recovery_;
            gain_ = std::min(gain_, wanted);
            for (int c = 0; c < channels; ++c)
                out[c][i] *= gain_;
        }
    }

private:
    float gain_ = 1.0f;
    float recovery_ = 0.0002f;
};

// Release time rendered after the last message, so that the file ends in
// silence rather than in the middle of a sound.
constexpr double kTailSeconds = 0.5;

class FluidSynthDevice : public MidiOutDevice {
public:
    ~FluidSynthDevice() override
    {
        // Tearing down goes from user to used: the renderer or driver draws on the synthesizer,
        // and the synthesizer on the settings, so each goes before what it depends on. The null
        // checks let a device whose setup stopped halfway be destroyed too.
        std::lock_guard<std::mutex> lock(lock_);
        if (renderer_) {
            // The tail is counted in frames from the last block rendered, not from the clock's
            // time at closing. At 44100 Hz it is 22050 frames, which with a period of 64 takes 345
            // blocks.
            const long long tail = static_cast<long long>(kTailSeconds * sample_rate_);
            for (long long done = 0; done < tail; done += period_)
                if (fluid_file_renderer_process_block(renderer_) != FLUID_OK)
                    break;
            delete_fluid_file_renderer(renderer_);
        }
        if (driver_)
            delete_fluid_audio_driver(driver_);
        if (synth_)
            delete_fluid_synth(synth_);
        if (settings_)
            delete_fluid_settings(settings_);
    }

    // Builds the synthesizer and loads the font; the output is added by the caller.
    MidiResult create(const QString& sound_font)
    {
        set_up_fluid_logging();
        if (sound_font.isEmpty() || !QFileInfo(sound_font).isFile())
            return kMidiNoDevice;
        settings_ = new_fluid_settings();
        if (!settings_)
            return kMidiNoMemory;
        fluid_settings_setint(settings_, "synth.threadsafe-api", 1);
        fluid_settings_setnum(settings_, "synth.gain", kSynthGain);
        synth_ = new_fluid_synth(settings_);
        if (!synth_)
            return kMidiNoMemory;
        if (fluid_synth_sfload(synth_, QFile::encodeName(sound_font).constData(), 1) == FLUID_FAILED)
            return kMidiNoDevice;
        return kMidiOk;
    }

    MidiResult start_audio()
    {
        double rate = 44100.0;
        fluid_settings_getnum(settings_, "synth.sample-rate", &rate);
        limiter_.set_rate(rate);
        driver_ = new_fluid_audio_driver2(settings_, &FluidSynthDevice::render_live, this);
        if (driver_)
            return kMidiOk;
        // The configured driver may not be the one this machine runs.
        for (const char* name : {"pipewire", "pulseaudio", "alsa"}) {
            if (fluid_settings_setstr(settings_, "audio.driver", name) != FLUID_OK)
                continue;
            driver_ = new_fluid_audio_driver2(settings_, &FluidSynthDevice::render_live, this);
            if (driver_)
                return kMidiOk;
        }
        return kMidiNoDevice;
    }

    // Silence now, the tails of reverb and chorus included, with programs
    // and controllers back at their defaults. (A reset after the sounds are
    // off would let them fade out through their release again.)
    void quiet()
    {
        std::lock_guard<std::mutex> lock(lock_);
        quiet_locked();
    }

    // Needs a successful create(). Only the address of the clock is kept, so the clock must
    // outlive the device. The moment of this call becomes frame 0 of the file.
    MidiResult start_file(const QString& path, const TimerClock& clock)
    {
        // The renderer reads the audio.file settings when it is created, so they must be set
        // before new_fluid_file_renderer().
        fluid_settings_setstr(settings_, "audio.file.name", QFile::encodeName(path).constData());
        fluid_settings_setstr(settings_, "audio.file.type", "wav");
        fluid_settings_setstr(settings_, "audio.file.format", "s16");
        fluid_settings_getnum(settings_, "synth.sample-rate", &sample_rate_);
        fluid_settings_getint(settings_, "audio.period-size", &period_);
        // Both values are used as step or factor later: with a period of zero the loops that add
        // period_ would never reach their end.
        if (period_ <= 0 || sample_rate_ <= 0)
            return kMidiError;
        renderer_ = new_fluid_file_renderer(synth_);
        if (!renderer_)
            return kMidiError;
        clock_ = &clock;
        start_ms_ = clock.now_ms();
        return kMidiOk;
    }

    MidiResult short_message(std::uint32_t message) override
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (renderer_)
            render_until_now();
        const int status = message & 0xFF;
        const int d1 = (message >> 8) & 0x7F;
        const int d2 = (message >> 16) & 0x7F;
        const int channel = status & 0x0F;
        switch (status & 0xF0) {
        case 0x80:
            fluid_synth_noteoff(synth_, channel, d1);
            break;
        case 0x90:
            if (d2 == 0)
                fluid_synth_noteoff(synth_, channel, d1);
            else
                fluid_synth_noteon(synth_, channel, d1, d2);
            break;
        case 0xA0:
            fluid_synth_key_pressure(synth_, channel, d1, d2);
            break;
        case 0xB0:
            // All sound off silences the effects' tails as well; the player
            // sends it only when it stops.
            if (d1 == 120)
                quiet_locked();
            else
                fluid_synth_cc(synth_, channel, d1, d2);
            break;
        case 0xC0:
            fluid_synth_program_change(synth_, channel, d1);
            break;
        case 0xD0:
            fluid_synth_channel_pressure(synth_, channel, d1);
            break;
        case 0xE0:
            fluid_synth_pitch_bend(synth_, channel, d1 | d2 << 7);
            break;
        default:
            if (status == 0xFF)
                fluid_synth_system_reset(synth_);
            break;
        }
        // The synthesizer refuses only what a port would ignore (a note-off
        // of a key that is not sounding, for one), so nothing is reported.
        return kMidiOk;
    }

private:
    void quiet_locked()
    {
        fluid_synth_system_reset(synth_);
        fluid_synth_all_sounds_off(synth_, -1);
    }

    // The audio driver's thread.
    static int render_live(void* data, int frames, int nfx, float* fx[], int nout, float* out[])
    {
        auto* self = static_cast<FluidSynthDevice*>(data);
        int r;
        if (nfx == 0 && nout >= 2) {
            // Reverb and chorus into the dry buffers.
            float* effects[4] = {out[0], out[1], out[0], out[1]};
            r = fluid_synth_process(self->synth_, frames, 4, effects, nout, out);
        } else {
            r = fluid_synth_process(self->synth_, frames, nfx, fx, nout, out);
        }
        self->limiter_.apply(frames, nout, out);
        return r;
    }

    // Renders whole blocks until the frame count reaches the clock's time; the caller holds lock_.
    // At 44100 Hz with a period of 64, a message at 10 ms wants 441 frames and gets 7 blocks, 448
    // frames. Another at 11 ms wants 485, so one more block brings the count to 512. Messages that
    // fall within the frames already rendered add no audio between them.
    void render_until_now()
    {
        const long long ms = clock_->now_ms() - start_ms_;
        const long long wanted = ms * static_cast<long long>(sample_rate_) / 1000;
        while (frames_done_ < wanted) {
            // A failed block is not counted, so the next message tries again from the same
            // position.
            if (fluid_file_renderer_process_block(renderer_) != FLUID_OK)
                break;
            frames_done_ += period_;
        }
    }

    std::mutex lock_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_audio_driver_t* driver_ = nullptr;
    fluid_file_renderer_t* renderer_ = nullptr;
    Limiter limiter_;
    const TimerClock* clock_ = nullptr;
    std::int64_t start_ms_ = 0;
    long long frames_done_ = 0;
    double sample_rate_ = 44100.0;
    int period_ = 64;
};

}   // namespace

QString find_sound_font()
{
    // The settings of the MIDI port, wherever LORV_SETTINGS puts them.
    const QString chosen = profile_text("MIDISECTION", "SOUNDFONT");
    if (!chosen.isEmpty() && QFileInfo(chosen).isFile())
        return chosen;
    for (const char* path : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
                             "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/soundfonts/default.sf2"}) {
        if (QFileInfo(path).isFile())
            return QString::fromLatin1(path);
    }
    return QString();
}

namespace {

// The live synthesizer is built once (the sound font takes tens of
// milliseconds to load, the audio driver to connect) and kept, with its audio
// driver running, from one playback to the next. The lock outlives every
// static object, and an open handle keeps its synthesizer alive, so a
// playback ended during the program's exit still finds both.
std::mutex& live_lock = *new std::mutex;
std::condition_variable& live_built = *new std::condition_variable;
std::shared_ptr<FluidSynthDevice> live_synth;
bool live_synth_open = false;
bool live_synth_building = false;

// The thread of prepare_built_in_synthesizer; joined before live_synth goes.
struct Builder {
    std::thread thread;
    ~Builder() { join(); }
    void join()
    {
        if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
            thread.join();
    }
} builder;

class KeptSynthHandle : public MidiOutDevice {
public:
    explicit KeptSynthHandle(std::shared_ptr<FluidSynthDevice> synth) : synth_(std::move(synth)) {}
    // The last notes keep their release; the next open cuts what is left.
    ~KeptSynthHandle() override
    {
        std::lock_guard<std::mutex> lock(live_lock);
        live_synth_open = false;
    }
    MidiResult short_message(std::uint32_t message) override { return synth_->short_message(message); }

private:
    std::shared_ptr<FluidSynthDevice> synth_;
};

MidiResult new_live_synth(std::unique_ptr<FluidSynthDevice>& synth)
{
    synth = std::make_unique<FluidSynthDevice>();
    MidiResult r = synth->create(find_sound_font());
    if (r == kMidiOk)
        r = synth->start_audio();
    if (r != kMidiOk)
        synth.reset();
    return r;
}

}   // namespace

MidiResult open_fluidsynth_audio(MidiOutHandle& device)
{
    std::shared_ptr<FluidSynthDevice> gone;   // dropped after the lock
    std::unique_lock<std::mutex> lock(live_lock);
    live_built.wait(lock, [] { return !live_synth_building; });
    std::unique_ptr<FluidSynthDevice> built;
    if (live_synth_open) {
        // Opened twice: a synthesizer of its own for the second.
        const MidiResult r = new_live_synth(built);
        if (r == kMidiOk)
            device = std::move(built);
        return r;
    }
    if (live_synth && synth_trouble.exchange(false))
        gone = std::move(live_synth);
    if (!live_synth) {
        const MidiResult r = new_live_synth(built);
        if (r != kMidiOk)
            return r;
        synth_trouble.store(false);   // a driver tried before the one that works
        live_synth = std::move(built);
    }
    live_synth->quiet();
    live_synth_open = true;
    device = std::make_unique<KeptSynthHandle>(live_synth);
    return kMidiOk;
}

void prepare_built_in_synthesizer()
{
    std::lock_guard<std::mutex> lock(live_lock);
    if (live_synth || live_synth_building)
        return;
    live_synth_building = true;
    builder.join();   // an earlier build, past its last use of the lock
    builder.thread = std::thread([] {
        std::unique_ptr<FluidSynthDevice> built;
        const MidiResult r = new_live_synth(built);
        {
            std::lock_guard<std::mutex> done(live_lock);
            if (r == kMidiOk && !live_synth) {
                synth_trouble.store(false);   // a driver tried before the one that works
                live_synth = std::move(built);
            }
            live_synth_building = false;
        }
        live_built.notify_all();
    });
}

bool built_in_synthesizer_ready()
{
    std::lock_guard<std::mutex> lock(live_lock);
    return live_synth && !live_synth_building;
}

void close_built_in_synthesizer()
{
    std::shared_ptr<FluidSynthDevice> gone;
    std::unique_lock<std::mutex> lock(live_lock);
    live_built.wait(lock, [] { return !live_synth_building; });
    if (!live_synth_open)
        gone = std::move(live_synth);
    builder.join();
    lock.unlock();
}

MidiResult open_fluidsynth_file(const QString& wav_path, const QString& sound_font, const TimerClock& clock,
                                MidiOutHandle& device)
{
    auto synth = std::make_unique<FluidSynthDevice>();
    MidiResult r = synth->create(sound_font);
    if (r == kMidiOk)
        r = synth->start_file(wav_path, clock);
    if (r != kMidiOk)
        return r;
    device = std::move(synth);
    return kMidiOk;
}

}   // namespace lorv
