// The play menu of the score view on the program's player and timer: the
// cursor follows the playback and never moves back, a selection reaching
// the row's end plays that range, stop ends at once, the export asks for a
// file and reports what fails, and the built-in synthesizer, rendering into
// a file, sounds the score while the cursor moves.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QStatusBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>

#include "editing/play_view_commands.h"
#include "editing/score_view.h"
#include "engine/edit_state.h"
#include "midi/playback.h"
#include "notation/engine_flags.h"
#include "notation/score.h"
#include "platform/app_settings.h"
#include "platform/console.h"
#include "platform/midi_out_fluidsynth.h"
#include "platform/midi_out_recording.h"
#include "platform/oneshot_timer.h"
#include "render/output.h"
#include "tests/editing/score_view_fixture.h"
#include "tests/engine_state_fixture.h"

namespace {

// Two bars at 2 ms a tick: about 0.8 s.
const char* const tune = "X:1\r\nT:Play\r\nM:4/4\r\nL:1/4\r\nQ:1/4=600\r\nK:C\r\nC D E F|G A B c|\r\n";

class PlayView : public ScoreViewTest {
protected:
    void SetUp() override
    {
        ScoreViewTest::SetUp();
        midi_player.SetDeviceIndex(0);
    }
    void TearDown() override
    {
        midi_player.Stop();
        midi_player.Clear();
        view_.reset();
        installed_.reset();
        ScoreViewTest::TearDown();
    }
    CNotarionView& screen(const char* script)
    {
        EXPECT_EQ(run_script(script, LineBreaking::one_line), script_run_ok);
        view_ = std::make_unique<CNotarionView>(CNotarionView::Role::screen_edit, CNotarionView::Services{});
        view_->resize(700, 260);
        output_mode = OutputMode::continuous;
        view_->OnViewModeEntered();
        view_->grab();   // lays the row out
        return *view_;
    }
    void install(lorv::MidiOutSystem& system) { installed_ = std::make_unique<lorv::ScopedMidiOutSystem>(system); }
    // Runs the event loop until the player is idle and its messages are
    // in, noting every cursor position seen.
    std::vector<float> run_playback(int limit_ms = 10000)
    {
        std::vector<float> seen;
        QElapsedTimer t;
        t.start();
        while (!midi_player.IsIdle() && t.elapsed() < limit_ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (view_->PlayCursorX > 0 && (seen.empty() || seen.back() != view_->PlayCursorX))
                seen.push_back(view_->PlayCursorX);
        }
        // The end message is posted just after the player turns idle.
        for (QElapsedTimer tail; !tail.isValid() || tail.elapsed() < 50;) {
            if (!tail.isValid())
                tail.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return seen;
    }
    // Display index of the first note at or after a time, in row 0.
    static int first_note_from(float time)
    {
        const auto& row = laid_out_symbols[0];
        for (std::size_t i = 0; i < row.size(); ++i)
            if (row[i].type == NOTE && row[i].time >= time)
                return static_cast<int>(i);
        return -1;
    }

    std::unique_ptr<lorv::ScopedMidiOutSystem> installed_;
    std::unique_ptr<CNotarionView> view_;
};

std::set<int> struck_keys(const lorv::RecordingMidiOutSystem& device)
{
    // A note-on has status 0x9n, with the channel in the low four bits: 0x93 & 0xF0 gives 0x90.
    // Velocity 0 is a note-off in MIDI and is left out. The set drops order and repeats, so it
    // tells which keys sounded, not when or how often.
    std::set<int> keys;
    for (const auto& m : device.messages())
        if (m.bytes.size() == 3 && (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0)
            keys.insert(m.bytes[1]);
    return keys;
}

TEST_F(PlayView, PlayAllMovesTheCursorForwardToTheEnd)
{
    lorv::RecordingMidiOutSystem device(lorv::default_oneshot_timer().clock());
    install(device);
    CNotarionView& v = screen(tune);
    ASSERT_TRUE(v.OnCommand(play_cmd::play_all));
    const std::vector<float> seen = run_playback();
    // With fewer than two positions the loop below would compare nothing and pass.
    ASSERT_GE(seen.size(), 2u) << "the cursor moved during the playback";
    // Strictly greater is right because run_playback has already dropped equal neighbours.
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_GT(seen[i], seen[i - 1]) << "step " << i;
    EXPECT_EQ(v.PlayCursorX, -1) << "the end takes the cursor away";
    // The scale from C to c in C major, middle C being key 60.
    EXPECT_EQ(struck_keys(device), (std::set<int>{60, 62, 64, 65, 67, 69, 71, 72}));
}

// The picture on the screen loses the cursor when the playback ends, not
// only at the next repaint for another reason.
TEST_F(PlayView, TheEndOfPlayingWipesTheCursorOffTheScreen)
{
    lorv::RecordingMidiOutSystem device(lorv::default_oneshot_timer().clock());
    install(device);
    CNotarionView& v = screen(tune);
    v.show();
    struct Paints : QObject {
        CNotarionView* view = nullptr;
        std::vector<float> cursor_at_paint;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                cursor_at_paint.push_back(view->PlayCursorX);
            return false;
        }
    } paints;
    paints.view = &v;
    v.installEventFilter(&paints);
    ASSERT_TRUE(v.OnCommand(play_cmd::play_all));
    run_playback();
    v.removeEventFilter(&paints);
    ASSERT_FALSE(paints.cursor_at_paint.empty());
    EXPECT_TRUE(std::any_of(paints.cursor_at_paint.begin(), paints.cursor_at_paint.end(), [](float x) {
        return x > 0;
    })) << "the cursor was never shown";
    EXPECT_EQ(paints.cursor_at_paint.back(), -1) << "the last picture shows the cursor";
}

TEST_F(PlayView, ASelectionReachingTheRowEndPlaysThatRange)
{
    lorv::RecordingMidiOutSystem device(lorv::default_oneshot_timer().clock());
    install(device);
    CNotarionView& v = screen(tune);
    // A 4/4 bar lasts 192 ticks, four quarters of 48, so the second bar starts at 192 with G.
    const int g = first_note_from(192);
    ASSERT_GT(g, 0);
    EditState.EditRow = 0;
    EditState.SelStart = g;
    // SelEnd is exclusive. The row's size is one past its last symbol, the furthest a selection
    // can reach.
    EditState.SelEnd = static_cast<int>(laid_out_symbols[0].size());
    ASSERT_TRUE(v.OnCommand(play_cmd::play_selection));
    run_playback();
    EXPECT_EQ(v.PlayRangeLeft, 192);
    EXPECT_EQ(struck_keys(device), (std::set<int>{67, 69, 71, 72}));

    // Without a range the caret's symbol is the range; from the caret plays on to the end.
    device.clear();
    EditState.SelStart = EditState.SelEnd = -1;
    // Tick 96 is two quarters in, so the caret stands at E and keys 64 to 72 are expected, without
    // C and D.
    EditState.CaretIndex = first_note_from(96);
    ASSERT_TRUE(v.OnCommand(play_cmd::play_from_caret));
    run_playback();
    EXPECT_EQ(struck_keys(device), (std::set<int>{64, 65, 67, 69, 71, 72}));
}

TEST_F(PlayView, StopEndsThePlaybackAtOnce)
{
    lorv::RecordingMidiOutSystem device(lorv::default_oneshot_timer().clock());
    install(device);
    CNotarionView& v = screen(tune);
    ASSERT_TRUE(v.OnCommand(play_cmd::play_all));
    // No event is processed between play and stop, so the cursor must be gone when the command
    // returns and not by a message handled later.
    ASSERT_TRUE(v.OnCommand(play_cmd::stop));
    EXPECT_EQ(v.PlayCursorX, -1);
    QElapsedTimer t;
    t.start();
    run_playback(2000);
    EXPECT_TRUE(midi_player.IsIdle());
    // The measured time includes the 50 ms tail of run_playback, and 400 ms is half the tune.
    EXPECT_LT(t.elapsed(), 400) << "the playback would run 800 ms";
    // Early notes may have sounded before the stop. Key 72 is the last note and shows whether the
    // tune ran on.
    EXPECT_FALSE(struck_keys(device).count(72));
}

TEST_F(PlayView, ADeviceThatDoesNotOpenIsToldOnceAndTheEditorGoesOn)
{
    lorv::RecordingMidiOutSystem device(lorv::default_oneshot_timer().clock());
    device.set_open_result(lorv::kMidiNoDevice);
    install(device);
    std::vector<QString> told;
    PlayPrompts& prompts = play_prompts();
    const PlayPrompts saved = prompts;
    prompts.device_failed = [&](CNotarionView&, const QString& text) { told.push_back(text); };
    CNotarionView& v = screen(tune);
    lorv::ConsoleCapture console;
    ASSERT_TRUE(v.OnCommand(play_cmd::play_all));
    EXPECT_NE(console.text().find("cannot open output device 0"), std::string::npos) << console.text();
    run_playback();
    EXPECT_TRUE(midi_player.IsIdle());
    EXPECT_TRUE(device.messages().empty());
    EXPECT_EQ(v.PlayCursorX, -1);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], QStringLiteral("无法打开MIDI输出设备 0（错误 68），演奏没有声音。"));

    // Not again at every play; again once the device has worked in between.
    ASSERT_TRUE(v.OnCommand(play_cmd::play_all));
    run_playback();
    EXPECT_EQ(told.size(), 1u);
    device.set_open_result(lorv::kMidiOk);
    ASSERT_TRUE(v.OnCommand(play_cmd::play_all));
    run_playback();
    device.set_open_result(lorv::kMidiAllocated);
    ASSERT_TRUE(v.OnCommand(play_cmd::play_all));
    run_playback();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_TRUE(told[1].contains(QStringLiteral("错误 4"))) << told[1].toStdString();
    prompts = saved;

    // Without the test's prompt: the status bar of the view's frame.
    device.set_open_result(lorv::kMidiOk);
    ASSERT_TRUE(v.OnCommand(play_cmd::play_all));
    run_playback();
    QMainWindow frame;
    v.setParent(&frame);
    device.set_open_result(lorv::kMidiNoDevice);
    ASSERT_TRUE(v.OnCommand(play_cmd::play_all));
    run_playback();
    EXPECT_EQ(frame.statusBar()->currentMessage(), told[0]);
    v.setParent(nullptr);
}

TEST_F(PlayView, ExportAsksForTheFileAndReportsWhatFails)
{
    CNotarionView& v = screen(tune);
    QTemporaryDir dir;
    std::vector<QString> messages;
    QString answer;
    // The prompts are shared by the program. They are put back at the end because the replacements
    // refer to local variables of this test.
    ExportMidiPrompts saved = export_midi_prompts();
    // The first function answers with the path to write, an empty one meaning cancelled. The
    // second receives the error text that a user would see.
    export_midi_prompts() = {[&] { return answer; }, [&](const QString& m) { messages.push_back(m); }};
    struct Case {
        const char* what;
        QString path;
        bool written;
        std::vector<QString> messages;
    } cases[] = {
        {"cancelled", QString(), false, {}},
        {"written", dir.filePath("tune.mid"), true, {}},
        {"no such folder", dir.filePath("none/tune.mid"), false, {QStringLiteral("Can't open the file!")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        answer = c.path;
        // The command returns true in all three cases, so success shows only in the messages and
        // the file.
        ASSERT_TRUE(v.OnCommand(play_cmd::export_midi));
        EXPECT_EQ(messages, c.messages);
        QFile f(c.path);
        // Opening fails for the empty path and for the missing folder, which gives false. A
        // written file must begin with MThd, the header chunk of a standard MIDI file.
        EXPECT_EQ(f.open(QIODevice::ReadOnly) && f.read(4) == "MThd", c.written);
    }
    export_midi_prompts() = saved;
}

// Device 0: the built-in synthesizer writing its sound into a file.
class FileSynthSystem : public lorv::MidiOutSystem {
public:
    FileSynthSystem(QString wav, QString font) : wav_(std::move(wav)), font_(std::move(font)) {}
    unsigned device_count() override { return 1; }
    lorv::MidiResult device_caps(unsigned, lorv::MidiOutCaps& caps) override
    {
        caps.product_name = "file synthesizer";
        caps.synthesizer = true;
        return lorv::kMidiOk;
    }
    lorv::MidiResult open(unsigned, lorv::MidiOutHandle& device) override
    {
        // The synthesizer gets the clock of the same timer that the recording devices use in the
        // other tests.
        return lorv::open_fluidsynth_file(wav_, font_, lorv::default_oneshot_timer().clock(), device);
    }

private:
    QString wav_, font_;
};

// Root mean square of the 16-bit samples of a PCM WAV file's data chunk.
double wav_rms(const QString& path)
{
    QFile f(path);
    // Failures give -1, which is below the test's threshold and so fails it too.
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray b = f.readAll();
    const qsizetype at = b.indexOf("data");
    if (at < 0 || at + 8 > b.size())
        return -1;
    // The 8 bytes skipped are the chunk's id and its 32-bit size. Samples are counted up to the
    // end of the file, and the division drops an odd last byte. Samples 3 and -4 would give
    // sqrt(25 / 2), about 3.54.
    const qsizetype count = (b.size() - at - 8) / 2;
    double sum = 0;
    for (qsizetype i = 0; i < count; ++i) {
        std::int16_t s;
        // Copied bytewise because the sample's address in the array need not be aligned.
        std::memcpy(&s, b.constData() + at + 8 + 2 * i, 2);
        sum += static_cast<double>(s) * s;
    }
    return count > 0 ? std::sqrt(sum / static_cast<double>(count)) : -1;
}

TEST_F(PlayView, TheBuiltInSynthesizerSoundsTheScoreWhileTheCursorMoves)
{
    const QString font = lorv::find_sound_font();
    // A machine without a sound font fails the test instead of skipping it.
    ASSERT_FALSE(font.isEmpty()) << "no General MIDI sound font installed";
    QTemporaryDir dir;
    const QString wav = dir.filePath("play.wav");
    FileSynthSystem synth(wav, font);
    install(synth);
    CNotarionView& v = screen(tune);
    ASSERT_TRUE(v.OnCommand(play_cmd::play_all));
    const std::vector<float> seen = run_playback();
    EXPECT_GE(seen.size(), 2u);
    EXPECT_TRUE(midi_player.IsIdle());
    // Silence dithers to about 1; the notes at velocity 64 come out near 100.
    EXPECT_GT(wav_rms(wav), 20.0);
}

}   // namespace
