// Scores exported from their script through the engine run and the screen
// editor's layout, as the views do, and read back by a Standard MIDI File
// reader of the test's own; the same scores played through the recording
// device give the same notes at the same times.
#include "midi_test_support.h"
#include "smf_test_reader.h"

#include "engine/engine_entry.h"
#include "midi/midi_export.h"
#include "midi/playback.h"
#include "notation/engine.h"
#include "platform/device_context_painter.h"
#include "tests/engine_state_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace midi_test;
using namespace smf_test;

std::vector<std::uint8_t> read_bytes(const QString& path)
{
    QFile f(path);
    // An unreadable file gives no bytes, which read_smf then reports as a file that ends at byte
    // 0.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    return std::vector<std::uint8_t>(b.begin(), b.end());
}

// A file that cannot be opened gives an empty string and no failure here, so a wrong name shows up
// only in the checks on the exported score.
std::string read_data(const std::string& name)
{
    std::ifstream in(std::string(LORV_TEST_DATA) + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct TrackWant {
    int channel;
    int program;
    int volume;                // controller 7, -1 none
    std::vector<Note> notes;   // velocity is the voice's volume
};

struct ScoreCase {
    const char* what;
    std::string script;
    long long microseconds_per_quarter;
    long long length;   // ticks of the score
    std::vector<TrackWant> tracks;
};

// A test calls reset_engine_state() between scores, then lay_out(), then export_and_read(),
// because the export works from the state the layout leaves. The cases of one test share a single
// score.mid in the temporary directory, so each is read back before the next is exported.
class ScoreExport : public EngineStateTest {
protected:
    QTemporaryDir dir;

    // The engine over the script as the screen editor runs it, then its
    // continuous layout, which fills the rows that playback reads.
    void lay_out(const std::string& script)
    {
        // A fatal assertion in a helper leaves only the helper, and the test that called it
        // carries on. That is why the tests check the track list again before they index it.
        ASSERT_EQ(run_script(script, LineBreaking::one_line), script_run_ok);
        // The layout needs a device context to draw on, but no test looks at the pixels, so a
        // small bitmap is enough.
        auto bitmap = lorv::create_bitmap(64, 64, 32);
        lorv::ImageDeviceContext dc(bitmap);
        draw_continuous(dc);
    }

    void export_and_read(SmfFile& file)
    {
        const QString path = dir.filePath("score.mid");
        ASSERT_EQ(export_midi_file(path), MidiExportResult::Written);
        std::string error;
        ASSERT_TRUE(read_smf(read_bytes(path), file, error)) << error;
    }
};

// Notes of one track: (start, key, length) with the voice's velocity.
std::vector<Note> notes_of(int channel, int velocity, std::vector<std::array<long long, 3>> list)
{
    std::vector<Note> out;
    for (const auto& n : list)
        out.push_back({n[0], channel, static_cast<int>(n[1]), velocity, n[2]});
    return out;
}

std::vector<ScoreCase> score_cases()
{
    return {
        {"staff voices in two keys, with their instruments",
         "X:1\nT:Keys\nM:4/4\nL:1/4\nQ:1/4=96\nK:D\n"
         "V:1 instrument=40 volumn=100\nV:2 clef=bass instrument=32\n"
         "[V:1] F C =C c|B4|]\n"
         "[V:2] [K:F] B,, E,, z B,,|F,,2 B,,,2|]\n",
         625000,
         384,
         {{0, 40, 100, notes_of(0, 100, {{0, 66, 48}, {48, 61, 48}, {96, 60, 48}, {144, 73, 48}, {192, 71, 192}})},
          {1, 32, -1, notes_of(1, 64, {{0, 46, 48}, {48, 40, 48}, {144, 46, 48}, {192, 41, 96}, {288, 34, 96}})}}},
        {"a jianpu voice with long notes held through their dashes",
         "X:1\nT:Dashes\nM:4/4\nL:1/4\nK:G\nV:1 style=jianpu\n"
         "[V:1] C4|D2 E2|F3 G|A2 z2|]\n",
         500000,
         768,
         {{0, 0, -1,
           notes_of(0, 64,
                    {{0, 67, 192}, {192, 69, 96}, {288, 71, 96}, {384, 72, 144}, {528, 74, 48}, {576, 76, 96}})}}},
        {"a jianpu voice: the beat unit of the tempo is a dotted quarter",
         "X:1\nT:Six\nM:6/8\nL:1/8\nQ:3/8=60\nK:C\nV:1 style=jianpu\n"
         "[V:1] C6|D3 E3|]\n",
         666667,
         288,
         {{0, 0, -1, notes_of(0, 64, {{0, 60, 144}, {144, 62, 72}, {216, 64, 72}})}}},
        {"tablature strings at the keys a guitar sounds, the key signature not applied",
         "X:1\nT:Strings\nM:4/4\nL:1/8\nK:D\nV:1 style=tab instrument=25\n"
         "[V:1] b1*2 a0*2 f0*2 a2 a1|[a0b1c0d2e3*8]|]\n",
         500000,
         384,
         {{0, 25, -1,
           notes_of(0, 64,
                    {{0, 60, 48},
                     {48, 64, 48},
                     {96, 40, 48},
                     {144, 66, 24},
                     {168, 65, 24},
                     {192, 64, 192},
                     {192, 60, 192},
                     {192, 55, 192},
                     {192, 52, 192},
                     {192, 48, 192}})}}},
    };
}

// Takes copies so that it can sort them. Ordering by start and key makes the comparison
// independent of the order in which the notes of a chord were written.
bool sorted_equal(std::vector<Note> a, std::vector<Note> b)
{
    auto order = [](const Note& x, const Note& y) { return std::tie(x.start, x.key) < std::tie(y.start, y.key); };
    std::sort(a.begin(), a.end(), order);
    std::sort(b.begin(), b.end(), order);
    return a == b;
}

std::string listed(const std::vector<Note>& notes)
{
    std::string out;
    for (const Note& n : notes)
        out += "(" + std::to_string(n.start) + " ch" + std::to_string(n.channel) + " k" + std::to_string(n.key) + " v" +
            std::to_string(n.velocity) + " l" + std::to_string(n.length) + ") ";
    return out;
}

TEST_F(ScoreExport, FilesHoldTheScore)
{
    for (const ScoreCase& c : score_cases()) {
        SCOPED_TRACE(c.what);
        reset_engine_state();
        lay_out(c.script);
        SmfFile file;
        export_and_read(file);
        EXPECT_EQ(file.format, 1);
        EXPECT_EQ(file.division, 48);
        ASSERT_EQ(file.tracks.size(), c.tracks.size());
        EXPECT_EQ(file.declared_tracks, static_cast<int>(c.tracks.size()));
        long long length = 0;
        for (std::size_t t = 0; t < c.tracks.size(); ++t) {
            SCOPED_TRACE("track " + std::to_string(t));
            const Track& track = file.tracks[t];
            const TrackWant& want = c.tracks[t];
            // Before the first note: the tempo in the first track only, the
            // program, the volume where the voice sets one; all at tick 0.
            std::vector<std::string> opening;
            // Follows the running status as read_smf does: a meta event resets it to 0, since the
            // next channel event must then write its status out.
            std::uint8_t previous = 0;
            for (const FileEvent& e : track.events) {
                // A channel event repeating the status before it leaves it out.
                if (e.status != 0xFF && previous == e.status) {
                    EXPECT_TRUE(e.running) << "status " << int(e.status) << " at " << e.tick;
                }
                previous = e.status == 0xFF ? 0 : e.status;
                // Leaves before the tick check below, because the first note may come later than
                // tick 0 when the voice opens with a rest.
                if ((e.status & 0xF0) == 0x90)
                    break;
                EXPECT_EQ(e.tick, 0);
                if (e.status == 0xFF && e.meta_type == 0x51) {
                    ASSERT_EQ(e.data.size(), 3u);
                    // The three bytes form one number, highest first: 09 89 68 is 625000.
                    opening.push_back("tempo " + std::to_string(e.data[0] << 16 | e.data[1] << 8 | e.data[2]));
                } else if ((e.status & 0xF0) == 0xC0) {
                    opening.push_back("program " + std::to_string(e.data[0]) + " ch" + std::to_string(e.status & 0x0F));
                } else if ((e.status & 0xF0) == 0xB0) {
                    opening.push_back("controller " + std::to_string(e.data[0]) + "=" + std::to_string(e.data[1]));
                } else {
                    // Records anything unforeseen as an entry of its own, so that a stray event
                    // makes the comparison with expected fail instead of passing unnoticed.
                    opening.push_back("other " + std::to_string(e.status));
                }
            }
            std::vector<std::string> expected;
            if (t == 0)
                expected.push_back("tempo " + std::to_string(c.microseconds_per_quarter));
            expected.push_back("program " + std::to_string(want.program) + " ch" + std::to_string(want.channel));
            if (want.volume >= 0)
                expected.push_back("controller 7=" + std::to_string(want.volume));
            EXPECT_EQ(opening, expected);

            std::vector<Note> notes;
            std::string error;
            ASSERT_TRUE(pair_notes(track, notes, error)) << error;
            EXPECT_TRUE(sorted_equal(notes, want.notes)) << listed(notes);
            // The track ends where the score does, after a closing rest too.
            ASSERT_FALSE(track.events.empty());
            // The last event is the end of track, as read_smf has made sure. A note may end with
            // the track but not after it.
            EXPECT_LE(end_of_music(notes), track.events.back().tick);
            length = std::max(length, track.events.back().tick);
        }
        EXPECT_EQ(length, c.length);
    }
}

// Every "Q:" line of the tune body changes the tempo where the music after
// it begins; the changes go with the first track only.
TEST_F(ScoreExport, TempoChangesWhereTheScoreChangesIt)
{
    // The ticks follow from the bars before the change: one 3/4 bar is 144, two 2/4 bars are 192.
    // "Q:3/8=40" is 40 beats of one and a half quarters, so 60 quarters a minute and 1000000
    // microseconds. A score without an opening Q: line starts at 500000, which is 120 quarters a
    // minute.
    struct Case {
        const char* what;
        std::string script;
        std::vector<std::pair<long long, long long>> tempi;   // tick, microseconds a quarter
    } cases[] = {
        {"a Q: line between two bars",
         "X:1\nT:t\nM:4/4\nL:1/4\nQ:1/4=60\nK:C\nC D E F|\nQ:1/4=120\nG A B c|]\n",
         {{0, 1000000}, {192, 500000}}},
        {"two voices; the change after a line of each",
         "X:1\nT:t\nM:3/4\nL:1/8\nQ:1/4=100\nK:C\nV:1\nV:2\n[V:1] C2 D2 E2|\n[V:2] z6|\n"
         "Q:3/8=40\n[V:1] F6|]\n[V:2] A,6|]\n",
         {{0, 600000}, {144, 1000000}}},
        {"voices switched inside one line",
         "X:1\nT:t\nM:3/4\nL:1/8\nK:C\nV:1\nV:2\n[V:1] C2 D2 E2| [V:2] z6|\nQ:1/4=60\n[V:1] F6| [V:2] A,6|]\n",
         {{0, 500000}, {144, 1000000}}},
        {"the same tempo again is no change; a later one is",
         "X:1\nT:t\nM:2/4\nL:1/8\nK:C\nCDEF|\nQ:1/4=120\nGABc|\nQ:1/4=90\nc4|]\n",
         {{0, 500000}, {192, 666667}}},
        {"jianpu only: the change falls on the next note",
         "X:1\nT:t\nM:4/4\nL:1/4\nQ:1/4=80\nK:C\nV:1 style=jianpu\n[V:1] C4|\nQ:1/4=160\n[V:1] D2 E2|]\n",
         {{0, 750000}, {192, 375000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_engine_state();
        lay_out(c.script);
        SmfFile file;
        export_and_read(file);
        ASSERT_FALSE(file.tracks.empty());
        for (std::size_t t = 0; t < file.tracks.size(); ++t) {
            std::vector<std::pair<long long, long long>> tempi;
            for (const FileEvent& e : file.tracks[t].events)
                if (e.status == 0xFF && e.meta_type == 0x51) {
                    ASSERT_EQ(e.data.size(), 3u);
                    tempi.push_back({e.tick, e.data[0] << 16 | e.data[1] << 8 | e.data[2]});
                }
            // Tracks after the first must hold no tempo event at all, so they are compared with an
            // empty list.
            EXPECT_EQ(tempi, t == 0 ? c.tempi : decltype(tempi){}) << "track " << t;
        }
        std::vector<Note> notes;
        std::string error;
        EXPECT_TRUE(pair_notes(file.tracks[0], notes, error)) << error;
    }
}

// The frame's tempo edit sets the tempo after the run: the score's changes
// keep their proportions around it.
TEST_F(ScoreExport, TempoSetAfterTheRunScalesTheChanges)
{
    lay_out("X:1\nT:t\nM:4/4\nL:1/4\nQ:1/4=60\nK:C\nC D E F|\nQ:1/4=120\nG A B c|]\n");
    tempo_bpm = 240;
    SmfFile file;
    export_and_read(file);
    ASSERT_FALSE(file.tracks.empty());
    std::vector<std::pair<long long, long long>> tempi;
    for (const FileEvent& e : file.tracks[0].events)
        if (e.status == 0xFF && e.meta_type == 0x51)
            tempi.push_back({e.tick, e.data[0] << 16 | e.data[1] << 8 | e.data[2]});
    // The score goes from 60 to 120 and the edit sets 240. The second tempo lands on 240, or
    // 250000 microseconds, and the first stays at half of it, 120 or 500000. The export must leave
    // tempo_bpm itself as it was set.
    EXPECT_EQ(tempi, (std::vector<std::pair<long long, long long>>{{0, 500000}, {192, 250000}}));
    EXPECT_EQ(tempo_bpm, 240);
}

// The fixtures of the drawing tests, exported whole: every track is well
// formed, its notes pair up and it lasts as long as the score's bars.
TEST_F(ScoreExport, FixturesLastAsLongAsTheirBars)
{
    struct Case {
        const char* file;
        std::size_t tracks;
        long long length;   // bars x measure
        long long microseconds_per_quarter;
    } cases[] = {
        {"render/two_voices.abc", 2, 8 * 144, 625000},
        {"tab/standard.abc", 1, 11 * 192, 500000},
        {"jianpu/jasmine.abc", 1, 12 * 192, 909091},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        reset_engine_state();
        lay_out(read_data(c.file));
        SmfFile file;
        export_and_read(file);
        ASSERT_EQ(file.tracks.size(), c.tracks);
        for (std::size_t t = 0; t < file.tracks.size(); ++t) {
            SCOPED_TRACE("track " + std::to_string(t));
            const Track& track = file.tracks[t];
            std::vector<Note> notes;
            std::string error;
            ASSERT_TRUE(pair_notes(track, notes, error)) << error;
            // Here each track must reach the full length, where FilesHoldTheScore asks it only of
            // the longest. Reading the last event needs no emptiness check, since read_smf refuses
            // a track without an end.
            EXPECT_EQ(track.events.back().tick, c.length);
            EXPECT_FALSE(notes.empty());
            if (t == 0) {
                ASSERT_EQ(track.events[0].meta_type, 0x51);
                const std::vector<std::uint8_t>& d = track.events[0].data;
                EXPECT_EQ(d[0] << 16 | d[1] << 8 | d[2], c.microseconds_per_quarter);
            }
        }
    }
}

// The jasmine tune in numbered notation (F major) is 96 eighths long; its
// long notes and their dashes keep every later note on time.
TEST_F(ScoreExport, JianpuTuneKeepsItsLength)
{
    lay_out(read_data("jianpu/jasmine.abc"));
    SmfFile file;
    export_and_read(file);
    ASSERT_EQ(file.tracks.size(), 1u);
    std::vector<Note> notes;
    std::string error;
    ASSERT_TRUE(pair_notes(file.tracks[0], notes, error)) << error;
    // An eighth is 24 ticks, so 96 of them are 2304, the same as the twelve bars of 192 in the
    // test above.
    EXPECT_EQ(end_of_music(notes), 96 * 24);
    // Q:1/4=66
    ASSERT_FALSE(file.tracks[0].events.empty());
    const FileEvent& tempo = file.tracks[0].events[0];
    EXPECT_EQ(tempo.meta_type, 0x51);
    EXPECT_EQ(tempo.data, (std::vector<std::uint8_t>{0x0D, 0xDF, 0x23}));   // 909091 microseconds
    // The last note, G, (the fifth of F a step below its tonic: middle C)
    // holds a whole bar.
    ASSERT_FALSE(notes.empty());
    // pair_notes adds notes in the order of their note-ons, so the last entry is the last note
    // struck. It starts at 2112 and its 192 ticks bring it to 2304, the end of the tune.
    EXPECT_EQ(notes.back().key, 60);
    EXPECT_EQ(notes.back().start, 88 * 24);
    EXPECT_EQ(notes.back().length, 192);
}

// What the recording device receives while the score plays: the programs,
// volumes and notes of the file, each note one tick after the start plus the
// time of its tick at the file's tempo (in whole milliseconds a tick).
TEST_F(ScoreExport, PlaybackSendsWhatTheFileHolds)
{
    std::vector<std::pair<std::string, std::string>> scores;
    for (const ScoreCase& c : score_cases())
        scores.push_back({c.what, c.script});
    scores.push_back({"a score that changes its tempo twice",
                      "X:1\nT:t\nM:4/4\nL:1/4\nQ:1/4=60\nK:C\nV:1\nV:2\n[V:1] C D E F|\n[V:2] C,4|\n"
                      "Q:1/4=120\n[V:1] G A B c|\n[V:2] z4|\nQ:1/8=150\n[V:1] c4|]\n[V:2] C,2 z2|]\n"});
    for (const auto& [what, script] : scores) {
        SCOPED_TRACE(what);
        reset_engine_state();
        lay_out(script);
        SmfFile file;
        export_and_read(file);
        ASSERT_FALSE(file.tracks.empty());

        PlayerRig rig;
        std::vector<TrackSource> sources(voice_capacity);
        ASSERT_EQ(prepare_play_all(rig.player, sources.data(), rig.view.handle()),
                  static_cast<int>(file.tracks.size()));
        rig.player.Start();
        rig.run_to_end();
        ASSERT_TRUE(rig.player.IsIdle());

        // The file's tempo from tick 0 on, in microseconds per quarter.
        std::vector<std::pair<long long, long long>> tempi;
        for (const FileEvent& e : file.tracks[0].events)
            if (e.status == 0xFF && e.meta_type == 0x51)
                tempi.push_back({e.tick, e.data[0] << 16 | e.data[1] << 8 | e.data[2]});
        ASSERT_FALSE(tempi.empty());
        ASSERT_EQ(tempi[0].first, 0);
        EXPECT_EQ(rig.player.MicrosecondsPerQuarter(), tempi[0].second);
        // Milliseconds to the nearest, from the start: one tick at the first
        // tempo, then every tick at the tempo in force there.
        auto time_of = [&](long long tick) {
            double us = tempi[0].second / 48.0;
            for (long long t = 0; t < tick; ++t) {
                long long q = tempi[0].second;
                for (const auto& [from, tempo] : tempi)
                    if (from <= t)
                        q = tempo;
                us += q / 48.0;
            }
            return std::llround(us / 1000);
        };

        // Everything played, as (time, message bytes), note-offs as note-ons
        // of velocity 0 the way the player sends them.
        using Sent = std::pair<long long, std::vector<std::uint8_t>>;
        std::vector<Sent> played;
        for (const auto& m : rig.device.messages())
            played.push_back({m.time_ms, m.bytes});
        std::vector<Sent> from_file;
        for (const Track& t : file.tracks)
            for (const FileEvent& e : t.events) {
                if (e.status == 0xFF)
                    continue;
                std::vector<std::uint8_t> bytes{e.status};
                bytes.insert(bytes.end(), e.data.begin(), e.data.end());
                if ((e.status & 0xF0) == 0x80)
                    bytes = {static_cast<std::uint8_t>(0x90 | (e.status & 0x0F)), e.data[0], 0};
                // Programs and volumes go out at the start, the notes when due.
                const bool note = (e.status & 0xF0) == 0x80 || (e.status & 0xF0) == 0x90;
                from_file.push_back({note ? time_of(e.tick) : 0, bytes});
            }
        auto order = [](const Sent& a, const Sent& b) { return a < b; };
        std::stable_sort(played.begin(), played.end(), order);
        std::stable_sort(from_file.begin(), from_file.end(), order);
        EXPECT_EQ(played, from_file);
    }
}

// TrackSource: the continuation symbols of a jianpu note.
TEST(HeldJianpuNotes, ContinuationsLengthenTheNoteBeforeThem)
{
    // Works on a copy and changes only the type, so a dash keeps the heads and the duration of the
    // note it prolongs.
    auto continuation = [](SymbolRecord s) {
        s.type = JIANPU_CONTINUATION;
        return s;
    };
    const SymbolRecord c = note(16), chord_c = chord({{16}, {18}});
    SymbolRecord tied_piece = continuation(chord({{16, 1}, {18}}));
    // The expected events are time, key, velocity and the index of the symbol in the row. Three
    // pieces of 48 ticks make one note that ends at 144. In the chord case only key 60 is tied on,
    // so it sounds until 192 while 64 is released and struck again at 144. In the triplet 24 ticks
    // become 16, so the note and its dash last 32.
    struct Case {
        const char* what;
        std::vector<SymbolRecord> row;
        int start;
        std::vector<TimedEvent> notes;
    } cases[] = {
        {"a note and two beats more",
         {c, continuation(c), continuation(c), note(17)},
         0,
         {{0, 60, 64, 0}, {144, 60, 0, 0}, {144, 62, 64, 3}, {192, 62, 0, 3}}},
        {"a range starting on a dash strikes what is left",
         {c, continuation(c), continuation(c), note(17)},
         1,
         {{0, 60, 64, 1}, {96, 60, 0, 1}, {96, 62, 64, 3}, {144, 62, 0, 3}}},
        {"a chord tied on from its last dash",
         {chord_c, continuation(chord_c), tied_piece, chord({{16, 0, 1}, {18}})},
         0,
         {{0, 60, 64, 0}, {0, 64, 64, 0}, {144, 64, 0, 0}, {144, 64, 64, 3}, {192, 60, 0, 3}, {192, 64, 0, 3}}},
        {"dashes in a triplet are shortened like its notes",
         {tuplet(note(16, 24), 3), continuation(note(16, 24)), note(17, 24), note(18)},
         0,
         {{0, 60, 64, 0}, {32, 60, 0, 0}, {32, 62, 64, 2}, {48, 62, 0, 2}, {48, 64, 64, 3}, {96, 64, 0, 3}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The rows are shared by all tests, and this one has no fixture to clear them. Each case
        // starts from empty rows, and the last call after the loop leaves none behind for the
        // tests that follow.
        clear_rows();
        set_row(0, k.row);
        TrackSource s;
        s.Bind(0, 0, k.start, static_cast<int>(k.row.size()), 0);
        EXPECT_EQ(notes_only(drain(s)), k.notes);
    }
    clear_rows();
}

}   // namespace
