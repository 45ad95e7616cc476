// The import command's order of steps and what it leaves on disk, with the
// windows replaced by the test.
#include "midi_bytes.h"

#include "midi/midi_import.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string>

namespace {

using namespace midi_bytes;

// Each chosen option adds its flag and value after the fixed part, in the order key, meter, tempo.
// The key value is 6 minus the list entry: entry 9 gives -3, entry 0 gives 6.
TEST(MidiImport, ConverterArguments)
{
    struct Case {
        const char* name;
        // Filled by position: key entry, meter denominator, meter numerator, tempo, then the three
        // switches for key, meter and tempo. So {6, 8, 6, 120, 0, 1, 0} is the meter 6/8, with key
        // and tempo present but not passed on.
        MidiImportOptions options;
        std::vector<std::string> tail;   // after "-s"
    } cases[] = {
        {"no box checked: six arguments", {}, {}},
        {"key entry 9 is three flats", {9, 4, 4, 120, 1, 0, 0}, {"-k", "-3"}},
        {"key entry C", {6, 4, 4, 120, 1, 0, 0}, {"-k", "0"}},
        {"key entry 0 is six sharps", {0, 4, 4, 120, 1, 0, 0}, {"-k", "6"}},
        {"meter 6/8", {6, 8, 6, 120, 0, 1, 0}, {"-m", "6/8"}},
        {"tempo 0 is passed on", {6, 4, 4, 0, 0, 0, 1}, {"-Q", "0"}},
        {"all three in their order", {12, 2, 3, 96, 1, 1, 1}, {"-k", "-6", "-m", "3/2", "-Q", "96"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> want = {"midi2vqx", "-f", "a.mid", "-o", "a.vqx", "-s"};
        want.insert(want.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(midi_import_arguments("a.mid", "a.vqx", c.options), want);
    }
}

// Just the last dot of the file name starts an extension. A dot in a folder name (john.doe,
// music.d) is no extension, nor is the one that begins .hidden, and tune.v1.MID keeps its .v1.
TEST(MidiImport, OutputPathChangesOnlyTheExtension)
{
    struct Case {
        QString midi, script;
    } cases[] = {
        {"/home/john.doe/x.mid", "/home/john.doe/x.vqx"}, {"songs/tune.mid", "songs/tune.vqx"},
        {"songs/tune.v1.MID", "songs/tune.v1.vqx"},       {"/music/tune", "/music/tune.vqx"},
        {"/music.d/.hidden", "/music.d/.hidden.vqx"},     {"曲子/歌.mid", "曲子/歌.vqx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.midi.toStdString());
        EXPECT_EQ(midi_import_output_path(c.midi), c.script);
    }
}

// Stands in for the windows: each step adds its name to trail and gives the answer the test has
// set, so comparing one string checks which steps ran, in what order and with which file. By
// default every question is answered with yes.
class MidiImportRun : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString midi, script;
    std::string trail;          // the steps in the order they ran
    MidiImportOptions chosen;   // what the options dialog answers
    bool answer_options = true, answer_save = true, answer_replace = true;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        midi = dir.filePath("tune.mid");
        script = dir.filePath("tune.vqx");
    }
    static void write(const QString& path, const std::string& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    static std::string read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<none>");
    }
    MidiImportOutcome run(const QString& chosen_file)
    {
        MidiImportSteps s;
        s.choose_midi_file = [this, chosen_file] {
            trail += "choose ";
            return chosen_file;
        };
        s.options = [this](MidiImportOptions& o) {
            trail += "options ";
            // The import must hand the dialog its defaults, so they are checked before chosen
            // overwrites them.
            EXPECT_EQ(o.key_index, 6);
            EXPECT_EQ(o.tempo, 120);
            o = chosen;
            return answer_options;
        };
        s.save_modified = [this] {
            trail += "save ";
            return answer_save;
        };
        s.confirm_replace = [this](const QString& path) {
            trail += "replace(" + QFileInfo(path).fileName().toStdString() + ") ";
            return answer_replace;
        };
        // Opening succeeds each time, so a run that gets this far counts as opened.
        s.open_script = [this](const QString& path) {
            trail += "open(" + QFileInfo(path).fileName().toStdString() + ") ";
            return true;
        };
        s.report_failure = [this](const QString& message) { trail += "failed(" + message.toStdString() + ") "; };
        return run_midi_import(s);
    }
};

TEST_F(MidiImportRun, WritesTheScriptBesideTheFileAndOpensIt)
{
    write(midi, single_track(melody({{60, 480}, {62, 480}, {64, 480}, {65, 480}})));
    chosen.use_tempo = 1;
    EXPECT_EQ(run(midi), MidiImportOutcome::opened);
    // There is no replace step, because no script of that name existed yet.
    EXPECT_EQ(trail, "choose options save open(tune.vqx) ");
    const std::string text = read(script);
    EXPECT_EQ(text.rfind("%LORV2\n", 0), 0u);
    // Each quarter of 480 ticks is written with length 2, and four of them fill the bar.
    EXPECT_NE(text.find("[V:1]\nC2 D2 E2 F2|\n"), std::string::npos) << text;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).join(' '), "tune.mid tune.vqx");
}

TEST_F(MidiImportRun, CancelsAndFailuresLeaveTheDiskAlone)
{
    const std::string good = single_track(melody({{60, 480}}));
    // One note held across 28 empty text events, each with the largest delta time that four bytes
    // can hold. That makes 28 * 268435455 = 7516192740 ticks, more than 32 bits hold and over 3.9
    // million bars of 4/4, far beyond the 16000 a voice may have.
    std::string held = ev(0, {0x90, 48, 64});
    for (int i = 0; i < 28; ++i)
        held += ev(0x0FFFFFFF, {0xFF, 0x01, 0});
    held += ev(0, {0x80, 48, 0}) + end_of_track();
    // The short first track converts by itself, so the failure must name voice 2.
    const std::string days_long =
        header(1, 2, 480) + chunk(melody({{60, 480}, {62, 960}}) + end_of_track()) + chunk(held);
    struct Case {
        const char* name;
        std::string midi_bytes;
        bool options, save, replace;
        bool pick_nothing;
        MidiImportOutcome outcome;
        // The question about replacing comes after the conversion, so a file that fails to convert
        // never asks it.
        std::string trail;
        std::string script_after;   // "old" kept, "new" replaced
    } cases[] = {
        {"the file dialog cancelled", good, true, true, true, true, MidiImportOutcome::cancelled, "choose ", "old"},
        {"the options cancelled", good, false, true, true, false, MidiImportOutcome::cancelled, "choose options ",
         "old"},
        {"the save question cancelled", good, true, false, true, false, MidiImportOutcome::cancelled,
         "choose options save ", "old"},
        {"a file that fails to convert", single_track(tempo(500000)), true, true, true, false,
         MidiImportOutcome::conversion_failed, "choose options save failed(MIDI file has no notes!) ", "old"},
        {"a note held for weeks beside a short track", days_long, true, true, true, false,
         MidiImportOutcome::conversion_failed,
         "choose options save failed(Voice 2 would hold more than 16000 notes and bars, more than a score lays out!) ",
         "old"},
        {"replacing declined", good, true, true, false, false, MidiImportOutcome::cancelled,
         "choose options save replace(tune.vqx) ", "old"},
        {"replacing accepted", good, true, true, true, false, MidiImportOutcome::opened,
         "choose options save replace(tune.vqx) open(tune.vqx) ", "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(midi, c.midi_bytes);
        // Written anew for each case, since an accepted replacement changes it and the next case
        // needs the old text again.
        write(script, "old");
        trail.clear();
        answer_options = c.options;
        answer_save = c.save;
        answer_replace = c.replace;
        // An empty path is what a cancelled file dialog gives.
        EXPECT_EQ(run(c.pick_nothing ? QString() : midi), c.outcome);
        EXPECT_EQ(trail, c.trail);
        const std::string after = read(script);
        if (c.script_after == "old")
            EXPECT_EQ(after, "old");
        else
            EXPECT_NE(after.find("[V:1]\nC"), std::string::npos) << after;
        // The listing also shows that neither a cancelled nor a failed run leaves a further file
        // behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).join(' '), "tune.mid tune.vqx");
    }
}

TEST_F(MidiImportRun, BadMeterAndMissingFileAreReported)
{
    write(midi, single_track(melody({{60, 480}})));
    chosen.use_meter = 1;
    chosen.meter_numerator = 3;
    // A denominator of 3 is not a power of 2, so the conversion fails, and the script is not
    // created.
    chosen.meter_denominator = 3;
    EXPECT_EQ(run(midi), MidiImportOutcome::conversion_failed);
    EXPECT_EQ(trail, "choose options save failed(Bad key signature, divisor must be a power of 2!) ");
    EXPECT_EQ(read(script), "<none>");

    trail.clear();
    // Drops the bad meter, so that the missing file is the sole cause of the next failure.
    chosen = {};
    const QString gone = dir.filePath("gone.mid");
    EXPECT_EQ(run(gone), MidiImportOutcome::conversion_failed);
    // The file is first read after the options and the save question, so both still appear in the
    // trail.
    EXPECT_EQ(trail, "choose options save failed(Error - Cannot open file " + gone.toStdString() + ") ");
}

}   // namespace
