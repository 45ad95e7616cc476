// A score exported as a Standard MIDI File and imported again gives back its
// notes: the converted script holds the same music, and exported once more
// it makes the same notes at the same times.
#include "midi/midi_export.h"
#include "midi/midi_reader.h"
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

// (track, start tick, key, length) of every note of a file.
using FileNote = std::array<long long, 4>;

// Collects notes in the order they start. A length of -1 marks a note still open, and one that
// never gets its note-off keeps it in the result.
std::vector<FileNote> notes_of(const std::string& bytes)
{
    std::vector<FileNote> notes;
    // Begins at -1 so that the first track start makes it 0.
    int track = -1;
    MidiReadCallbacks cb;
    cb.get_byte = midi_bytes_source(bytes);
    cb.track_start = [&track] { ++track; };
    // Closes the earliest open note of the same track and key; the channel plays no part. A note
    // started at tick 96 and ended at 192 gets length 96. An off with no open note changes
    // nothing.
    auto off = [&](long long t, int, int key) {
        for (FileNote& n : notes)
            if (n[0] == track && n[2] == key && n[3] < 0) {
                n[3] = t - n[1];
                return;
            }
    };
    // Velocity 0 on a note-on counts as a note-off, so files using either form give the same list.
    cb.note_on = [&](long long t, int c, int key, int velocity) {
        if (velocity == 0)
            off(t, c, key);
        else
            notes.push_back({track, t, key, -1});
    };
    cb.note_off = [&](long long t, int c, int key, int) { off(t, c, key); };
    std::string error;
    EXPECT_TRUE(mfread(cb, &error)) << error;
    return notes;
}

class MidiRoundTrip : public EngineStateTest {
protected:
    QTemporaryDir dir;

    std::string export_script(const std::string& script, const QString& name)
    {
        // A script that does not run is recorded as a failure and gives empty bytes, which the
        // caller goes on to use.
        if (run_script(script, LineBreaking::one_line) != script_run_ok) {
            ADD_FAILURE() << "the engine did not run:\n" << script;
            return {};
        }
        // The score is drawn before it is exported; the bitmap only gives the drawing a target and
        // its pixels are not looked at.
        auto bitmap = lorv::create_bitmap(64, 64, 32);
        lorv::ImageDeviceContext dc(bitmap);
        draw_continuous(dc);
        const QString path = dir.filePath(name);
        EXPECT_EQ(export_midi_file(path), MidiExportResult::Written);
        std::string bytes;
        EXPECT_TRUE(lorv::read_file_contents(path, bytes));
        return bytes;
    }
};

TEST_F(MidiRoundTrip, ExportedScoresComeBack)
{
    // key and key_signature must describe the same key, the second as a count of sharps: "G" goes
    // with 1. A mismatch would change which notes the import writes with accidentals.
    struct Case {
        const char* name;
        std::string music;      // of the fixture's voice
        const char* key;        // the fixture's K: field
        int key_signature;      // given to the import
        std::string imported;   // the voice's music after the import
    } cases[] = {
        {"quarters, halves and a whole bar", "C2 D2 E2 F2|G4 c4|B2 A2 G2 F2|E8|", "C", 0,
         "C2 D2 E2 F2|G4 c4|B2 A2 G2 F2|E8|\n"},
        {"eighths, rests and a dotted note", "CD EF z2 G2|A3B z2 c2|", "C", 0, "CD EF z2 G2|A3B z2 c2|\n"},
        {"G major with an F natural", "G2 A2 B2 =f2|^f2 g2 d4|", "G", 1, "G2 A2 B2 =f2|^f2 g2 d4|\n"},
        {"low and high octaves", "C,2 G,2 c'2 g'2|", "C", 0, "C,2 G,2 c'2 g'2|\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lorv::ConsoleCapture console;
        const std::string fixture = std::string("%LORV2\nX:1\nT:t\nM:4/4\nL:1/8\nQ:1/4=120\nK:") + c.key +
            "\nV:1 style=staff\n[V:1]\n" + c.music + "\n";
        const std::string first = export_script(fixture, "first.mid");
        MidiToScriptOptions options;
        options.keep_short_notes = true;
        // The same tempo as the Q: field of the fixture.
        options.tempo = 120;
        options.key_given = true;
        options.key = c.key_signature;
        const MidiToScriptResult r = convert_midi_to_script(first, "first.mid", options);
        ASSERT_TRUE(r.ok) << r.message;
        const std::size_t voice = r.script.find("[V:1]\n");
        ASSERT_NE(voice, std::string::npos) << r.script;
        // "[V:1]\n" is six characters long, so the music starts at voice + 6 and runs to the end
        // of the script.
        EXPECT_EQ(r.script.substr(voice + 6), c.imported);

        // Clears what the first script left in the engine, so the second export depends on the
        // converted script alone.
        reset_engine_state();
        const std::string second = export_script(r.script, "second.mid");
        EXPECT_EQ(notes_of(second), notes_of(first));
        // Two empty lists would also be equal, so the comparison above needs this to mean
        // anything.
        EXPECT_FALSE(notes_of(first).empty());
    }
}

}   // namespace
