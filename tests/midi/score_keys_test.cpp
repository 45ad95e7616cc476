// Small scores exported as the views do and read back by the tests' own file
// reader sound the keys their pages show: key changes, accidentals of one
// staff step, chords and ties into chords. Imported again and exported once
// more, they keep every key and onset.
#include "midi_bytes.h"
#include "smf_test_reader.h"

#include "engine/engine_entry.h"
#include "midi/midi_export.h"
#include "midi/midi_to_script.h"
#include "platform/console.h"
#include "platform/device_context_painter.h"
#include "platform/file_replace.h"
#include "tests/engine_state_fixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <array>
#include <string>
#include <vector>

namespace {

using namespace smf_test;

// (start, key, length) in ticks of 48 a quarter.
using Heard = std::array<long long, 3>;

struct KeyCase {
    const char* what;
    std::string body;   // the tune after its "L:1/4" line: K: field and music
    std::vector<Heard> heard;
};

std::vector<KeyCase> key_cases()
{
    return {
        {"D major to G major", "K:D\nc F|\nK:G\nc F|]\n", {{0, 73, 48}, {48, 66, 48}, {96, 72, 48}, {144, 66, 48}}},
        {"D major to C major", "K:D\nc F|\nK:C\nc F|]\n", {{0, 73, 48}, {48, 66, 48}, {96, 72, 48}, {144, 65, 48}}},
        {"A major to D major", "K:A\nG c|\nK:D\nG c|]\n", {{0, 68, 48}, {48, 73, 48}, {96, 67, 48}, {144, 73, 48}}},
        {"B flat major to F major",
         "K:Bb\nB e|\nK:F\nB e|]\n",
         {{0, 70, 48}, {48, 75, 48}, {96, 70, 48}, {144, 76, 48}}},
        {"D major to F major", "K:D\nF B|\nK:F\nF B|]\n", {{0, 66, 48}, {48, 71, 48}, {96, 65, 48}, {144, 70, 48}}},
        {"G major to D major", "K:G\nc F|\nK:D\nc F|]\n", {{0, 72, 48}, {48, 66, 48}, {96, 73, 48}, {144, 66, 48}}},
        {"a key change inside a line",
         "K:D\nc F| [K:G] c F|]\n",
         {{0, 73, 48}, {48, 66, 48}, {96, 72, 48}, {144, 66, 48}}},
        {"accidentals alter their own octave only",
         "K:C\n^F f F =F|^D E e d|f F z2|]\n",
         {{0, 66, 48},
          {48, 77, 48},
          {96, 66, 48},
          {144, 65, 48},
          {192, 63, 48},
          {240, 64, 48},
          {288, 76, 48},
          {336, 74, 48},
          {384, 77, 48},
          {432, 65, 48}}},
        {"a chord with an octave doubling",
         "K:D\n[=Cc] C c [Cc]|]\n",
         {{0, 60, 48}, {0, 73, 48}, {48, 60, 48}, {96, 73, 48}, {144, 60, 48}, {144, 73, 48}}},
        {"a tie into a chord", "K:C\nC-[C-E-][CE]2|]\n", {{0, 60, 192}, {48, 64, 144}}},
        {"a tie out of a chord's brackets", "K:C\n[CE]-C D2|]\n", {{0, 60, 96}, {0, 64, 48}, {96, 62, 96}}},
        {"an arpeggio with held notes",
         "K:C\nC-[C-E-][C-E-G-][CEGc]|]\n",
         {{0, 60, 192}, {48, 64, 144}, {96, 67, 96}, {144, 72, 48}}},
    };
}

std::string script_of(const std::string& body) { return "%LORV2\nX:1\nT:t\nM:4/4\nL:1/4\nQ:1/4=120\n" + body; }

class ScoreKeys : public EngineStateTest {
protected:
    QTemporaryDir dir;

    // The engine over the script and its continuous layout, as the screen
    // editor runs them, then the export; the file's first track.
    bool export_notes(const std::string& script, std::vector<Note>& notes, std::string& bytes)
    {
        std::vector<std::vector<Note>> tracks;
        if (!export_tracks(script, tracks, bytes))
            return false;
        if (tracks.size() != 1) {
            ADD_FAILURE() << tracks.size() << " tracks";
            return false;
        }
        notes = tracks[0];
        return true;
    }

    bool export_tracks(const std::string& script, std::vector<std::vector<Note>>& tracks, std::string& bytes)
    {
        reset_engine_state();
        if (run_script(script, LineBreaking::one_line) != script_run_ok) {
            ADD_FAILURE() << "the engine did not run:\n" << script;
            return false;
        }
        auto bitmap = lorv::create_bitmap(64, 64, 32);
        lorv::ImageDeviceContext dc(bitmap);
        draw_continuous(dc);
        const QString path = dir.filePath("score.mid");
        if (export_midi_file(path) != MidiExportResult::Written || !lorv::read_file_contents(path, bytes)) {
            ADD_FAILURE() << "not exported";
            return false;
        }
        SmfFile file;
        std::string error;
        if (!read_smf(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), file, error)) {
            ADD_FAILURE() << "unreadable: " << error;
            return false;
        }
        tracks.assign(file.tracks.size(), {});
        for (std::size_t t = 0; t < file.tracks.size(); ++t)
            if (!pair_notes(file.tracks[t], tracks[t], error)) {
                ADD_FAILURE() << "track " << t << ": " << error;
                return false;
            }
        return true;
    }
};

std::vector<Heard> heard_of(const std::vector<Note>& notes)
{
    std::vector<Heard> out;
    for (const Note& n : notes)
        out.push_back({n.start, n.key, n.length});
    std::sort(out.begin(), out.end());
    return out;
}

std::string listed(const std::vector<Heard>& heard)
{
    std::string out;
    for (const Heard& h : heard)
        out += "(" + std::to_string(h[0]) + " " + std::to_string(h[1]) + " " + std::to_string(h[2]) + ") ";
    return out;
}

TEST_F(ScoreKeys, ExportedFilesSoundWhatThePageShows)
{
    for (const KeyCase& c : key_cases()) {
        SCOPED_TRACE(c.what);
        std::vector<Note> notes;
        std::string bytes;
        if (!export_notes(script_of(c.body), notes, bytes))
            continue;
        std::vector<Heard> want = c.heard;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(heard_of(notes), want) << listed(heard_of(notes));
    }
}

MidiToScriptOptions tempo_fixed()
{
    MidiToScriptOptions options;
    options.keep_short_notes = true;
    options.tempo = 120;
    return options;
}

// The import as a user runs it who fixes only the tempo (the key is guessed),
// and the converted script exported again: the page's notes come back.
TEST_F(ScoreKeys, ImportedAndExportedAgainKeepEveryKeyAndOnset)
{
    for (const KeyCase& c : key_cases()) {
        SCOPED_TRACE(c.what);
        lorv::ConsoleCapture console;
        std::vector<Note> first;
        std::string bytes;
        if (!export_notes(script_of(c.body), first, bytes))
            continue;
        const MidiToScriptResult r = convert_midi_to_script(bytes, "score.mid", tempo_fixed());
        ASSERT_TRUE(r.ok) << r.message;
        std::vector<Note> second;
        std::string again;
        if (!export_notes(r.script, second, again))
            continue;
        std::vector<Heard> want = c.heard;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(heard_of(second), want) << r.script << "\n" << listed(heard_of(second));
    }
}

// Files of other programs (480 ticks a quarter): what the converter writes
// plays the file's notes.
TEST_F(ScoreKeys, ImportedFilesPlayTheirNotes)
{
    using namespace midi_bytes;
    // An arpeggio whose notes overlap: each sounds on to the end of the bar.
    std::string arpeggio;
    for (int i = 0; i < 4; ++i)
        arpeggio += ev(i == 0 ? 0 : 480, {0x90, 60 + 4 * i - (i == 3 ? 1 : 0), 64});
    for (int i = 0; i < 4; ++i)
        arpeggio += ev(i == 0 ? 480 : 0, {0x80, 60 + 4 * i - (i == 3 ? 1 : 0), 0});
    struct Case {
        const char* what;
        std::string file;
        std::vector<Heard> heard;   // at 48 ticks a quarter
    } cases[] = {
        {"C, the F sharp below it, then the F an octave and a half above",
         single_track(melody({{60, 480}, {54, 480}, {77, 960}})),
         {{0, 60, 48}, {48, 54, 48}, {96, 77, 96}}},
        {"an arpeggio held to the end of its bar",
         single_track(arpeggio),
         {{0, 60, 192}, {48, 64, 144}, {96, 68, 96}, {144, 71, 48}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lorv::ConsoleCapture console;
        MidiToScriptOptions options = tempo_fixed();
        options.key_given = true;   // C major
        const MidiToScriptResult r = convert_midi_to_script(c.file, "other.mid", options);
        ASSERT_TRUE(r.ok) << r.message;
        std::vector<Note> notes;
        std::string bytes;
        if (!export_notes(r.script, notes, bytes))
            continue;
        EXPECT_EQ(heard_of(notes), c.heard) << r.script << "\n" << listed(heard_of(notes));
    }
}

// The shipped sample writes one tune as a staff melody and in numbered
// notation: both voices sound the same keys at the same times.
TEST_F(ScoreKeys, SampleVoicesPlayOneTune)
{
    std::string script, bytes;
    ASSERT_TRUE(lorv::read_file_contents(QString(LORV_TEST_DATA "/../../resources/data/sample.vqx"), script));
    std::vector<std::vector<Note>> tracks;
    ASSERT_TRUE(export_tracks(script, tracks, bytes));
    ASSERT_EQ(tracks.size(), 3u);
    const std::vector<Heard> melody = heard_of(tracks[0]);
    ASSERT_GE(melody.size(), 4u);
    // G B d B under K:G, as the page shows it.
    EXPECT_EQ(melody[0][1], 67);
    EXPECT_EQ(melody[1][1], 71);
    EXPECT_EQ(melody[2][1], 74);
    EXPECT_EQ(heard_of(tracks[1]), melody) << listed(heard_of(tracks[1]));
}

}   // namespace
