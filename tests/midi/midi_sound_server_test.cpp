// Playback through a real sound server: a PulseAudio server of the test's own
// on a null sink (no sound card), the editor's player sending to device 0 (the
// built-in synthesizer and its live audio driver), and the sink's monitor
// recorded with parec. The recording is read against the steady clock, so the
// delays from Play to sound and from Stop to silence can be measured.
#include "midi_test_support.h"

#include "midi/play_commands.h"
#include "midi/playback.h"
#include "platform/device_context_painter.h"
#include "platform/midi_out.h"
#include "platform/midi_out_fluidsynth.h"
#include "render/output.h"
#include "tests/engine_state_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_THREAD__)
// The sound server's client library and ALSA synchronise their own threads in
// ways ThreadSanitizer cannot see; races inside them are not ours to check.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libpulse.so\nrace:libpulsecommon\nrace:libasound\n";
}
#endif

namespace {

using namespace midi_test;
using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// A child process with the given environment added; its standard output is a
// pipe when wanted. Ended by its own id.
struct Child {
    pid_t pid = -1;
    int out = -1;

    bool start(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& extra_env, bool pipe_out)
    {
        std::vector<std::string> env_strings = extra_env;
        for (char** e = environ; *e; ++e)
            env_strings.emplace_back(*e);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& e : env_strings)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        int fds[2] = {-1, -1};
        if (pipe_out && pipe(fds) != 0)
            return false;
        const pid_t parent = getpid();
        pid = fork();
        if (pid == 0) {
            // A test that dies (a failed sanitizer check aborts it) takes
            // its server and recorder with it.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(127);
            const int null_fd = open("/dev/null", O_RDWR);
            dup2(null_fd, 0);
            dup2(pipe_out ? fds[1] : null_fd, 1);
            dup2(null_fd, 2);
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        if (pipe_out) {
            close(fds[1]);
            out = fds[0];
        }
        return pid > 0;
    }

    bool running() { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }

    // Ends the process; its pipe then reads to its end but stays open.
    void end()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }

    void stop()
    {
        end();
        if (out >= 0) {
            close(out);
            out = -1;
        }
    }
};

// The sink's monitor as mono 16-bit samples. The time of sample n is
// origin + n / rate, where origin is the earliest arrival time of a read less
// the samples received up to it: the recording's own latency can only make
// sounds look later, never earlier.
class Recorder {
public:
    static constexpr int kRate = 44100;

    bool start(const std::string& parec, const std::string& server)
    {
        if (!child_.start(parec,
                          {"--device=lorv_null.monitor", "--raw", "--format=s16le", "--rate=44100", "--channels=1",
                           "--latency-msec=5"},
                          {"PULSE_SERVER=" + server}, true))
            return false;
        reader_ = std::thread([this] { read_all(); });
        return true;
    }

    void stop()
    {
        child_.end();   // the reader then meets the pipe's end
        if (reader_.joinable())
            reader_.join();
        child_.stop();
    }

    ~Recorder() { stop(); }

    // Waits until the recording has reached the time t (plus its latency).
    bool wait_until_recorded(Clock::time_point t, double timeout_ms = 5000)
    {
        const auto give_up = Clock::now() + std::chrono::milliseconds(static_cast<int>(timeout_ms));
        while (Clock::now() < give_up) {
            {
                std::lock_guard<std::mutex> lock(lock_);
                if (started_ && time_of_locked(samples_.size()) > t + std::chrono::milliseconds(20))
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // The first time from t on where the sound exceeds the threshold; nothing
    // when it stays quiet until the end of the recording.
    std::optional<Clock::time_point> first_sound_after(Clock::time_point t, int threshold) const
    {
        std::lock_guard<std::mutex> lock(lock_);
        for (std::size_t n = index_of_locked(t); n < samples_.size(); ++n)
            if (std::abs(samples_[n]) > threshold)
                return time_of_locked(n);
        return std::nullopt;
    }

    // The time after which the sound stays at or below the threshold, looking
    // from `from` to `to`.
    Clock::time_point last_sound_before(Clock::time_point from, Clock::time_point to, int threshold) const
    {
        std::lock_guard<std::mutex> lock(lock_);
        const std::size_t a = index_of_locked(from), b = std::min(index_of_locked(to), samples_.size());
        for (std::size_t n = b; n > a; --n)
            if (std::abs(samples_[n - 1]) > threshold)
                return time_of_locked(n);
        return time_of_locked(a);
    }

    int peak(Clock::time_point from, Clock::time_point to) const
    {
        std::lock_guard<std::mutex> lock(lock_);
        int p = 0;
        const std::size_t b = std::min(index_of_locked(to), samples_.size());
        for (std::size_t n = index_of_locked(from); n < b; ++n)
            p = std::max(p, std::abs(static_cast<int>(samples_[n])));
        return p;
    }

private:
    void read_all()
    {
        std::vector<char> buffer(4096);
        std::size_t carry = 0;   // a byte of a sample split between reads
        char odd = 0;
        for (;;) {
            const ssize_t got = read(child_.out, buffer.data() + carry, buffer.size() - carry);
            if (got <= 0)
                return;
            const Clock::time_point now = Clock::now();
            if (carry)
                buffer[0] = odd;
            const std::size_t bytes = carry + static_cast<std::size_t>(got);
            std::lock_guard<std::mutex> lock(lock_);
            for (std::size_t i = 0; i + 1 < bytes; i += 2)
                samples_.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(buffer[i]) |
                                                             static_cast<std::uint8_t>(buffer[i + 1]) << 8));
            carry = bytes & 1;
            if (carry)
                odd = buffer[bytes - 1];
            const auto origin = now -
                std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(static_cast<double>(samples_.size()) / kRate));
            if (!started_ || origin < origin_)
                origin_ = origin;
            started_ = true;
        }
    }

    Clock::time_point time_of_locked(std::size_t n) const
    {
        return origin_ +
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(static_cast<double>(n) / kRate));
    }
    std::size_t index_of_locked(Clock::time_point t) const
    {
        if (!started_ || t <= origin_)
            return 0;
        return static_cast<std::size_t>(std::chrono::duration<double>(t - origin_).count() * kRate);
    }

    Child child_;
    std::thread reader_;
    mutable std::mutex lock_;
    std::vector<std::int16_t> samples_;
    bool started_ = false;
    Clock::time_point origin_;
};

constexpr int kSoundThreshold = 100;   // of 32767: about -50 dBFS

class SoundServerPlayback : public EngineStateTest {
protected:
    void SetUp() override
    {
        EngineStateTest::SetUp();
        const QString pulseaudio = QStandardPaths::findExecutable("pulseaudio");
        if (pulseaudio.isEmpty())
            GTEST_SKIP() << "no sound server: pulseaudio is not installed (./setup installs it)";
        parec_ = QStandardPaths::findExecutable("parec").toStdString();
        ASSERT_FALSE(parec_.empty()) << "parec is not installed (./setup installs pulseaudio-utils)";
        ASSERT_TRUE(dir_.isValid());
        const QString run = dir_.filePath("run"), home = dir_.filePath("home");
        QDir().mkpath(run);
        QDir().mkpath(home);
        const std::string socket = dir_.filePath("run/native").toStdString();
        // As root the server wants --system unless told otherwise; it runs
        // here as the user, in the test's folder, with no hardware modules.
        const bool started =
            server_.start(pulseaudio.toStdString(),
                          {"-n", "--daemonize=no", "--system=false", "--exit-idle-time=-1",
                           "--disallow-module-loading=false", "--use-pid-file=false", "--log-target=stderr", "-L",
                           "module-native-protocol-unix auth-anonymous=1 socket=" + socket, "-L",
                           "module-null-sink sink_name=lorv_null rate=44100"},
                          {"XDG_RUNTIME_DIR=" + run.toStdString(), "HOME=" + home.toStdString(),
                           "PULSE_RUNTIME_PATH=" + run.toStdString()},
                          false);
        for (int i = 0; i < 200 && started && !QFileInfo::exists(QString::fromStdString(socket)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        if (!started || !server_.running() || !QFileInfo::exists(QString::fromStdString(socket))) {
            server_.stop();
            GTEST_SKIP() << "no sound server could start (pulseaudio on a null sink)";
        }
        server_address_ = "unix:" + socket;
        old_server_ = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", QByteArray::fromStdString(server_address_));
        lorv::close_built_in_synthesizer();   // none left connected to another server
        ASSERT_TRUE(recorder_.start(parec_, server_address_));
        ASSERT_TRUE(recorder_.wait_until_recorded(Clock::now())) << "parec records nothing from the null sink";
        clear_rows();
    }

    void TearDown() override
    {
        if (server_.pid > 0) {
            player_.Stop();
            lorv::close_built_in_synthesizer();
            recorder_.stop();
            server_.stop();
            if (old_server_.isNull())
                qunsetenv("PULSE_SERVER");
            else
                qputenv("PULSE_SERVER", old_server_);
        }
        clear_rows();
        EngineStateTest::TearDown();
    }

    void lay_out(const std::string& script)
    {
        ASSERT_EQ(run_script(script, LineBreaking::one_line), script_run_ok);
        auto bitmap = lorv::create_bitmap(64, 64, 32);
        lorv::ImageDeviceContext dc(bitmap);
        draw_continuous(dc);
    }

    // Starts the score laid out now as the play-all command does; the time of Play.
    Clock::time_point play()
    {
        const Clock::time_point at = Clock::now();
        start_playback(player_, sources_.data(), view_.handle(), PlayKind::whole, {});
        return at;
    }

    void wait_idle(double timeout_ms)
    {
        const auto give_up = Clock::now() + std::chrono::milliseconds(static_cast<int>(timeout_ms));
        while (!player_.IsIdle() && Clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        QCoreApplication::sendPostedEvents();
    }

    std::string parec_;
    std::string server_address_;
    QByteArray old_server_;
    QTemporaryDir dir_;
    Child server_;
    Recorder recorder_;
    MidiPlayer player_;
    std::vector<TrackSource> sources_ = std::vector<TrackSource>(voice_capacity);
    Receiver view_;
};

// Organ notes hold their level and end on their note-off, so the length of the
// sound is the length of the music.
const char* const four_quarters = "X:1\nT:a\nM:4/4\nL:1/4\nQ:1/4=120\nK:C\nV:1 instrument=19\n[V:1] C E G c|]\n";
const char* const other_tune = "X:1\nT:b\nM:4/4\nL:1/8\nQ:1/4=120\nK:G\nV:1 instrument=0\n[V:1] d2 B2 G2 B2|]\n";

TEST_F(SoundServerPlayback, SoundStartsPromptlyLastsTheScoreAndASecondScoreSoundsToo)
{
    struct Case {
        const char* what;
        const char* script;
        double seconds;    // the music's length
        bool sustained;    // the instrument holds to the note-off
        bool prepared;     // the synthesizer built before Play
        double bound_ms;   // from Play to the first sound
    } cases[] = {
        // Building the synthesizer at Play loads its sound font, which a busy
        // machine (or a sanitizer) slows several times over; the program
        // builds it at its start, so the plays a user makes are the next two.
        {"organ, four quarters at 120, the synthesizer built at Play", four_quarters, 2.0, true, false, 1000},
        // One tick of lead-in (10.4 ms at 120) comes before the first note.
        {"piano, the next score in turn", other_tune, 2.0, false, false, 200 + 10.4},
        {"organ again, the synthesizer built at the program's start", four_quarters, 2.0, true, true, 200 + 10.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lay_out(c.script);
        if (c.prepared) {
            // As the program does at its start, a while before the user plays.
            lorv::close_built_in_synthesizer();
            lorv::midi_out_prepare(0);
            for (int i = 0; i < 1000 && !lorv::built_in_synthesizer_ready(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_TRUE(lorv::built_in_synthesizer_ready());
        }
        const Clock::time_point played = play();
        wait_idle(10000);
        ASSERT_TRUE(player_.IsIdle());
        const Clock::time_point ended = Clock::now();
        ASSERT_TRUE(recorder_.wait_until_recorded(ended + std::chrono::milliseconds(600)));
        const auto onset = recorder_.first_sound_after(played, kSoundThreshold);
        ASSERT_TRUE(onset) << "no sound after Play";
        const double delay = ms_between(played, *onset);
        std::printf("[ sound    ] %s: first sound %.1f ms after Play\n", c.what, delay);
        EXPECT_LT(delay, c.bound_ms);
        if (c.sustained) {
            // The end is where the last note has faded to a quarter of the
            // loudest: the release and the reverb are not the music's length.
            const Clock::time_point until = ended + std::chrono::milliseconds(600);
            const int quarter = recorder_.peak(*onset, until) / 4;
            const Clock::time_point faded = recorder_.last_sound_before(*onset, until, quarter);
            const double length = ms_between(*onset, faded) / 1000;
            std::printf("[ sound    ] %s: sounds %.3f s for %.3f s of music\n", c.what, length, c.seconds);
            EXPECT_NEAR(length, c.seconds, c.seconds * 0.1);
        }
    }
}

TEST_F(SoundServerPlayback, StopSilencesAtOnce)
{
    // A whole note at 60 a minute: four seconds of sound.
    lay_out("X:1\nT:w\nM:4/4\nL:1/1\nQ:1/4=60\nK:C\nV:1 instrument=19\n[V:1] [CEG]|]\n");
    const Clock::time_point played = play();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const Clock::time_point stopped = Clock::now();
    player_.RequestStop();   // what the view's stop command does
    EXPECT_TRUE(player_.IsIdle());
    ASSERT_TRUE(recorder_.wait_until_recorded(stopped + std::chrono::milliseconds(1500)));
    const auto onset = recorder_.first_sound_after(played, kSoundThreshold);
    ASSERT_TRUE(onset) << "no sound after Play";
    ASSERT_LT(*onset, stopped) << "nothing sounded before Stop";
    const Clock::time_point silent = recorder_.last_sound_before(
        stopped - std::chrono::milliseconds(200), stopped + std::chrono::milliseconds(1500), kSoundThreshold);
    const double after_stop = ms_between(stopped, silent);

    std::printf("[ sound    ] silent %.1f ms after Stop\n", after_stop);
    EXPECT_LT(after_stop, 100);
    EXPECT_GT(after_stop, -200) << "the sound ended long before Stop";
}

TEST_F(SoundServerPlayback, DefaultLoudnessIsHeardAndChordsDoNotClip)
{
    struct Case {
        const char* what;
        const char* script;
        double low_dbfs, high_dbfs;
    } cases[] = {
        {"a piano tune at the default volume",
         "X:1\nT:p\nM:4/4\nL:1/8\nQ:1/4=160\nK:C\nV:1\n[V:1] c2 G2 E2 G2|c4 z4|]\n", -20, -3},
        {"ten-note chords of two voices at full volume",
         "X:1\nT:c\nM:4/4\nL:1/4\nQ:1/4=160\nK:C\nV:1 volumn=127\nV:2 clef=bass volumn=127\n"
         "[V:1] [cegc'e'] [cegc'e']|]\n[V:2] [C,,E,,G,,C,E,] [C,,E,,G,,C,E,]|]\n",
         -20, -0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lay_out(c.script);
        const Clock::time_point played = play();
        wait_idle(10000);
        ASSERT_TRUE(player_.IsIdle());
        const Clock::time_point ended = Clock::now() + std::chrono::milliseconds(800);
        ASSERT_TRUE(recorder_.wait_until_recorded(ended));
        const int peak = recorder_.peak(played, ended);
        const double dbfs = 20 * std::log10(std::max(peak, 1) / 32767.0);
        std::printf("[ sound    ] %s: peak %d (%.1f dBFS)\n", c.what, peak, dbfs);
        EXPECT_GE(dbfs, c.low_dbfs);
        EXPECT_LE(dbfs, c.high_dbfs);
    }
}

}   // namespace
