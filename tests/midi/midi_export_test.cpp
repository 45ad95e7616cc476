/*
 * Exports scores set up straight in the engine's global voice table and symbol rows, then compares
 * the written MIDI file byte for byte with one spelled out by hand. The fixture resets that shared
 * state before and after each test, so a test fills in just the voices it needs and calls the
 * export. The later tests cover a write that fails half way, the extra rows that tablature takes,
 * and an export begun while the player is sounding a note.
 */
#include "midi_test_support.h"

#include "midi/midi_export.h"
#include "midi/playback.h"
#include "notation/engine.h"
#include "platform/console.h"
#include "render/output.h"
#include "tests/engine_state_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <thread>

namespace {

using namespace midi_test;

// Scale steps, not semitones: 16, 17 and 18 come out as MIDI keys 60, 62 and 64.
constexpr int C = 16, D = 17, E = 18;

// A file that cannot be opened reads as empty, so a comparison with expected bytes fails instead
// of crashing.
std::vector<std::uint8_t> read_all(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    return std::vector<std::uint8_t>(b.begin(), b.end());
}

// Format 1 with 48 ticks to the quarter, which is why a plain note lasts 0x30 in the expected
// tracks. The track count fills the low byte only, so it must stay below 256.
const std::vector<std::uint8_t> header_bytes(int tracks)
{
    return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, static_cast<std::uint8_t>(tracks), 0, 48};
}

// The length is written in one byte, so the events must stay below 256 bytes.
std::vector<std::uint8_t> track_chunk(const std::vector<std::uint8_t>& events)
{
    std::vector<std::uint8_t> out = {'M', 'T', 'r', 'k', 0, 0, 0, static_cast<std::uint8_t>(events.size())};
    for (const std::uint8_t b : events)   // insert() of a range trips a false GCC 12 bounds warning
        out.push_back(b);
    return out;
}

struct ExportTest : EngineStateTest {
    QTemporaryDir dir;
    void SetUp() override
    {
        EngineStateTest::SetUp();
        clear_rows();
        voice_count = 0;
        current_key = KeyRecord{};
        tempo_bpm = 120;
        tempo_unit_num = 1;
        tempo_unit_den = 4;
        for (VoiceRecord& v : voice_table)
            v = VoiceRecord{};
    }
    void TearDown() override
    {
        clear_rows();
        voice_count = 0;
        EngineStateTest::TearDown();
    }
    // Voices below index that were not set still count towards voice_count, but keep the empty
    // record from SetUp. Volume 64 is the value for which the export sends no controller 7.
    void voice(int index, std::vector<SymbolRecord> symbols, int style = STYLE_STAFF, int play = 1)
    {
        VoiceRecord& v = voice_table[index];
        v.play = play;
        v.volume = 64;
        v.instrument = 0;
        v.style = style;
        set_row(index, std::move(symbols));
        voice_count = std::max(voice_count, index + 1);
        // Every voice shown, in its own row.
        RowVoice[index] = index;
        last_row = std::max(last_row, index);
    }
};

TEST_F(ExportTest, GoldenOfOneVoice)
{
    voice(0, {note(C), rest(), note(D)});
    const QString path = dir.filePath("one.mid");
    ASSERT_EQ(export_midi_file(path), MidiExportResult::Written);
    // C (0x3C) starts at 0 and ends 0x30 ticks later; the rest adds another 0x30 before D (0x3E).
    // A note ends as a note-on of velocity 0, so the status byte 0x90 stands once and running
    // status covers the others.
    std::vector<std::uint8_t> expected = header_bytes(1);
    // The tempo (500000 microseconds a quarter) and the program come first.
    const std::vector<std::uint8_t> track =
        track_chunk({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xC0, 0x00, 0x00, 0x90, 0x3C, 0x40,
                     0x30, 0x3C, 0x00, 0x30, 0x3E, 0x40, 0x30, 0x3E, 0x00, 0x00, 0xFF, 0x2F, 0x00});
    expected.insert(expected.end(), track.begin(), track.end());
    EXPECT_EQ(read_all(path), expected);
}

TEST_F(ExportTest, PlayedVoicesOnlyOnTheirOwnChannels)
{
    voice(0, {note(C)});
    voice(1, {note(D)}, STYLE_STAFF, 0);
    voice(2, {note(E, 96)});
    voice_table[2].volume = 100;
    const QString path = dir.filePath("two.mid");
    ASSERT_EQ(export_midi_file(path), MidiExportResult::Written);
    // Voice 1 has play 0 and gets no track, yet voice 2 stays on channel 2 (0xC2, 0xB2, 0x92): the
    // channel follows the voice index, not the track's position in the file.
    std::vector<std::uint8_t> expected = header_bytes(2);
    // Only the voice that sets its own volume sends it (controller 7).
    for (const auto& t : {track_chunk({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xC0, 0x00, 0x00,
                                       0x90, 60,   64,   0x30, 60,   0x00, 0x00, 0xFF, 0x2F, 0x00}),
                          track_chunk({0x00, 0xC2, 0x00, 0x00, 0xB2, 0x07, 100, 0x00, 0x92, 64, 100, 0x60, 64, 0x00,
                                       0x00, 0xFF, 0x2F, 0x00})})
        expected.insert(expected.end(), t.begin(), t.end());
    EXPECT_EQ(read_all(path), expected);
}

TEST_F(ExportTest, ChannelsAndValuesStayInRange)
{
    voice(17, {note(C), note(placeholder_pitch)});
    voice_table[17].volume = 300;
    const QString path = dir.filePath("range.mid");
    ASSERT_EQ(export_midi_file(path), MidiExportResult::Written);
    std::vector<std::uint8_t> expected = header_bytes(1);
    // Voice 17 lands on channel 1 (17 - 16), and volume 300 is held to 127 both as controller
    // value and as velocity. The placeholder pitch sends no note, but its 0x30 ticks still stand
    // before the end of the track.
    const auto t = track_chunk({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xC1, 0x00, 0x00, 0xB1, 0x07,
                                127,  0x00, 0x91, 60,   127,  0x30, 60,   0x00, 0x30, 0xFF, 0x2F, 0x00});
    expected.insert(expected.end(), t.begin(), t.end());
    EXPECT_EQ(read_all(path), expected);
}

TEST_F(ExportTest, NoPlayedVoiceGivesAHeaderOnly)
{
    voice(0, {note(C)}, STYLE_STAFF, 0);
    const QString path = dir.filePath("none.mid");
    ASSERT_EQ(export_midi_file(path), MidiExportResult::Written);
    EXPECT_EQ(read_all(path), header_bytes(0));
}

TEST_F(ExportTest, FailuresAreReportedAndKeepTheOldFile)
{
    voice(0, {note(C)});
    lorv::ConsoleCapture console;
    EXPECT_EQ(export_midi_file(dir.filePath("missing/folder/x.mid")), MidiExportResult::CannotOpen);

    const QString path = dir.filePath("old.mid");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // Files may not grow beyond 20 bytes while the export writes (EFBIG).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // The header alone takes 14 bytes, so a file with a track cannot fit in 20. Just the soft
    // limit is lowered, which lets the process raise it again.
    small.rlim_cur = 20;
    setrlimit(RLIMIT_FSIZE, &small);
    const MidiExportResult r = export_midi_file(path);
    // Restored before the checks, because the limit holds for the whole process and would hit the
    // test's own output too.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(r, MidiExportResult::WriteFailed);
    EXPECT_EQ(read_all(path), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    // Hidden files are counted as well, so a temporary file left by the failed export would show
    // here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_NE(console.text().find("midi write error: "), std::string::npos);
}

TEST_F(ExportTest, TablatureCopiesTakeTheRowsAfterTheVoices)
{
    voice(0, {note(C)});
    voice(1, {note(3)}, STYLE_TAB);
    voice(2, {note(4)}, STYLE_TAB);
    // The second round shows that a repeated export replaces the copies instead of adding more:
    // three voices and two tablature copies make 5 rows each time.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(export_midi_file(dir.filePath("tab.mid")), MidiExportResult::Written);
        EXPECT_EQ(play_row_count, 5);
        EXPECT_EQ(laid_out_symbols[3].size(), 1u);
        EXPECT_EQ(laid_out_symbols[4].size(), 1u);
        EXPECT_TRUE(laid_out_symbols[5].empty());
    }
    // Byte 11 is the low byte of the header's track count.
    EXPECT_EQ(read_all(dir.filePath("tab.mid"))[11], 3);   // one track per played voice
}

TEST_F(ExportTest, ExportDuringPlaybackLeavesThePlayerIdle)
{
    lorv::VirtualClock clock;
    lorv::RecordingMidiOutSystem device(clock);
    lorv::ScopedMidiOutSystem installed(device);
    // At 10 ms a tick this note lasts 1920 ms, so it is still sounding when the export begins.
    voice(0, {note(C, 192)});
    midi_player.Clear();
    TrackSource& s = track_sources[0];
    s.channel = 0;
    s.Bind(0, 0, 0, 1, 0);
    midi_player.AddSource(&s);
    midi_player.SetNotifyAndTempo(0, 10);
    midi_player.Start();
    // Waits at most 2 seconds for two messages, the second of which is the note-on checked below.
    for (int i = 0; i < 400 && device.messages().size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));   // the program's timer runs on real time
    ASSERT_EQ(export_midi_file(dir.filePath("during.mid")), MidiExportResult::Written);
    EXPECT_TRUE(midi_player.IsIdle());
    EXPECT_TRUE(midi_player.IsFinished());
    EXPECT_EQ(device.open_devices(), 0);
    const auto sent = device.messages();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[1].bytes, (std::vector<std::uint8_t>{0x90, 60, 64}));
    // The note-off comes from the export stopping the player, long before the note's own end.
    EXPECT_EQ(sent[2].bytes, (std::vector<std::uint8_t>{0x90, 60, 0}));
}

}   // namespace
