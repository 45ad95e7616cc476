// The MIDI-to-script converter over small files built by the tests: the
// header it writes, the unit and key it chooses, and the music of each voice.
#include "midi_bytes.h"

#include "midi/midi_to_script.h"
#include "platform/console.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

namespace {

using namespace midi_bytes;

// Options with short notes kept. A tempo of 0 leaves the converter to guess unit and tempo from
// the file.
MidiToScriptOptions with(int tempo, int numerator = 4, int denominator = 4)
{
    MidiToScriptOptions o;
    o.keep_short_notes = true;
    o.tempo = tempo;
    o.meter_numerator = numerator;
    o.meter_denominator = denominator;
    return o;
}

// Fixes the key instead of having it guessed. The separate key_given flag is needed because 0 is
// itself a key, C major.
MidiToScriptOptions keyed(int key, int tempo = 120)
{
    MidiToScriptOptions o = with(tempo);
    o.key_given = true;
    o.key = key;
    return o;
}

// The text after the first "[V:1]" line.
std::string music(const std::string& script)
{
    // The 6 skips the marker and its newline. Later voices are included in the result, and a
    // script without a voice yields a text that matches no expectation instead of making substr
    // throw.
    const std::size_t at = script.find("[V:1]\n");
    return at == std::string::npos ? "<no voice>" : script.substr(at + 6);
}

// Pins the whole script down to its trailing blanks. At 1/8 a unit is 240 ticks, so each quarter
// of 480 is written with a 2. The title is the given path without its extension. The mode comment
// and the K: line speak of different keys: F is the Lydian final of C major, while the key written
// is F.
TEST(MidiToScript, QuarterNotesAtTheGivenTempo)
{
    const std::string file = single_track(melody({{60, 480}, {62, 480}, {64, 480}, {65, 480}}));
    const MidiToScriptResult r = convert_midi_to_script(file, "songs/tune.mid", with(120));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.script,
              "%LORV2\n"
              "% input from midi file songs/tune.mid\n"
              "T: songs/tune\n"
              "M: 4/4\n"
              "L: 1/8\n"
              "Q:1/4=120\n"
              "% Last note suggests Lydian mode tune\n"
              "K:F % 1 flats\n"
              "\n"
              "V:1 style=staff  \n"
              "\n"
              "[V:1]\n"
              "C2 D2 E2 F2|\n");
}

// One input and the exact music text expected for it; the name only labels a failure.
struct MusicCase {
    const char* name;
    std::string file;
    MidiToScriptOptions options;
    std::string music;
};

// Checks only the text after the voice marker, since the header has its own test. In melody, a
// pitch of -1 stands for a rest.
TEST(MidiToScript, Music)
{
    // A unit is 240 ticks, or 120 in 2/4. In the tie case C takes units 0 to 6 of an 8-unit bar,
    // so D's 4 units split into D2-|D2. In 3/4 the 160-tick notes snap to half units of 120 ticks:
    // starts at 0, 1.33, 2.67 and 4 round to 0, 1, 3 and 4. D's length rounds to 1, which leaves
    // the z/2 before E. A last bar that is not full gets no bar line.
    const MusicCase cases[] = {
        {"6/8: beam breaks every three eighths",
         single_track(melody({{60, 240}, {62, 240}, {64, 240}, {65, 240}, {67, 240}, {69, 240}, {71, 720}, {72, 720}})),
         with(120, 6, 8), "CDE FGA|B3 c3|\n"},
        {"2/4: the unit is a sixteenth", single_track(melody({{60, 480}, {62, 240}, {64, 240}})), with(120, 2, 4),
         "C4 D2 E2|\n"},
        {"a note that ends after the bar line is tied over",
         single_track(melody({{60, 1440}, {62, 960}, {64, 960}, {65, 480}})), with(120), "C6 D2-|D2 E4 F2|\n"},
        {"rests, a start delay and a dotted note",
         single_track(melody({{-1, 480}, {60, 720}, {62, 240}, {-1, 240}, {64, 240}})), with(120), "z2 C3D zE|\n"},
        {"notes an octave apart and accidentals of C major",
         single_track(melody({{48, 480}, {84, 480}, {61, 480}, {70, 480}})), keyed(0), "C,2 c'2 ^C2 ^A2|\n"},
        {"a chord: the highest note first, each with its length",
         single_track(ev(0, {0x90, 60, 64}) + ev(0, {0x90, 64, 64}) + ev(960, {0x80, 60, 0}) + ev(0, {0x80, 64, 0}) +
                      melody({{67, 960}})),
         with(120), "[E4C4] G4|\n"},
        {"a note sounding on under the next is tied",
         single_track(ev(0, {0x90, 60, 64}) + ev(480, {0x90, 64, 64}) + ev(480, {0x80, 64, 0}) +
                      ev(480, {0x80, 60, 0})),
         with(120), "C2- [E2C2-] C2 \n"},
        {"three notes in the time of two eighths become a triplet",
         single_track(melody({{60, 160}, {62, 160}, {64, 160}, {65, 480}, {67, 480}, {69, 480}})), with(120),
         "(3CDE F2 G2 A2|\n"},
        {"no triplet in a meter of three beats",
         single_track(melody({{60, 160}, {62, 160}, {64, 160}, {65, 480}, {67, 480}})), with(120, 3, 4),
         "C/2D/2z/2E/2F2G2|\n"},
        {"four bars to a line", single_track(melody({{60, 1920}, {62, 1920}, {64, 1920}, {65, 1920}, {67, 1920}})),
         with(120), "C8|D8|E8|F8|\nG8|\n"},
        {"a time signature event is an empty comment line",
         single_track(ev(0, {0xFF, 0x58, 4, 3, 2, 24, 8}) + melody({{60, 480}}) + ev(0, {0xFF, 0x58, 4, 4, 2, 24, 8}) +
                      melody({{62, 480}})),
         with(120), "%\nC2 \n%\nD2 \n"},
    };
    for (const MusicCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MidiToScriptResult r = convert_midi_to_script(c.file, "x.mid", c.options);
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(music(r.script), c.music);
    }
}

// Like MusicCase, with the lines that state the key as well, because the key decides which notes
// need an accidental.
struct KeyCase {
    const char* name;
    std::string file;
    MidiToScriptOptions options;
    std::string key_lines;   // from "Q:" line's end to the first blank line
    std::string music;
};

std::string key_lines(const std::string& script)
{
    // For "Q:1/4=120", "K:C % 0 sharps" and a blank line, this returns the K: line with its
    // newline, which the + 1 in the length keeps. Any mode comment standing before K: is part of
    // the result too.
    const std::size_t q = script.find("Q:");
    const std::size_t from = script.find('\n', q) + 1;
    return script.substr(from, script.find("\n\n", from) + 1 - from);
}

// Covers the guessed key and the given one. The music is compared along with the key, since the
// same pitches are spelled differently under another key.
TEST(MidiToScript, Keys)
{
    // An accidental is written when a pitch differs from the one its staff step last stood for, at
    // first the key's own. In F sharp major 65 is a plain E, 64 then needs =E, and the next 65
    // needs ^E. In G flat major 71 is C flat, so it takes the letter c of the octave above. A
    // given key of 7 sharps becomes 7 - 12 = -5, five flats.
    const KeyCase cases[] = {
        {"A minor ending on A: C with the minor mode's comment first",
         single_track(melody({{69, 480}, {71, 480}, {72, 480}, {74, 480}, {76, 480}, {72, 480}, {71, 480}, {69, 480}})),
         with(120), "% Last note suggests minor mode tune\nK:C % 0 sharps\n", "A2 B2 c2 d2|e2 c2 B2 A2|\n"},
        {"a G major tune: one sharp, F sharp written plainly",
         single_track(melody({{67, 480}, {69, 480}, {71, 480}, {66, 480}, {67, 1920}})), with(120),
         "% Last note suggests Lydian mode tune\nK:G % 1 sharps\n", "G2 A2 B2 F2|G8|\n"},
        {"D E G A ending on E: the relative major of E minor",
         single_track(melody({{62, 480}, {64, 480}, {67, 480}, {69, 480}, {64, 1920}})), with(120),
         "% Last note suggests Phrygian mode tune\nK:G % 1 sharps\n", "D2 E2 G2 A2|E8|\n"},
        {"E flat major ending on its tonic",
         single_track(melody({{63, 480}, {65, 480}, {67, 480}, {68, 480}, {70, 480}, {72, 480}, {74, 480}, {75, 480}})),
         with(120), "K:Eb % 3 flats\n", "E2 F2 G2 A2|B2 c2 d2 e2|\n"},
        {"the given key: six sharps, E sharp is an e",
         single_track(melody({{66, 480}, {65, 480}, {64, 480}, {65, 480}})), keyed(6), "K:F# % 6 sharps\n",
         "F2 E2 =E2 ^E2|\n"},
        {"six flats: B natural is C flat, B flat a b",
         single_track(melody({{70, 480}, {71, 480}, {59, 480}, {72, 480}})), keyed(-6), "K:Gb % 6 flats\n",
         "B2 c2 C2 =c2|\n"},
        {"one flat is F", single_track(melody({{65, 480}, {70, 480}, {71, 480}, {70, 480}})), keyed(-1),
         "K:F % 1 flats\n", "F2 B2 =B2 _B2|\n"},
        {"G major: F natural, then F sharp once explicitly, then plainly",
         single_track(melody({{77, 480}, {78, 480}, {78, 480}, {67, 480}, {78, 1920}})), keyed(1), "K:G % 1 sharps\n",
         "=f2 ^f2 f2 G2|f8|\n"},
        {"keys beyond six fold over", single_track(melody({{60, 1920}})), keyed(7), "K:Db % 5 flats\n", "C8|\n"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MidiToScriptResult r = convert_midi_to_script(c.file, "x.mid", c.options);
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(key_lines(r.script), c.key_lines);
        EXPECT_EQ(music(r.script), c.music);
    }
}

TEST(MidiToScript, TracksAndVoices)
{
    // Track 0 holds only the tempo, track 1 nothing, track 2 the notes.
    const std::string only_third = header(1, 3, 480) + chunk(tempo(500000) + end_of_track()) + chunk(end_of_track()) +
        chunk(ev(0, {0xC0, 40}) + ev(0, {0xD0, 100}) + melody({{72, 1920}}) + end_of_track());
    // Voices are numbered by the tracks that have notes, so the third track becomes V:1, yet the
    // comment line counts all 3. The program change supplies ins=40 and the channel pressure
    // vol=100.
    MidiToScriptResult r = convert_midi_to_script(only_third, "x.mid", with(0));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_NE(r.script.find("% totally 3 tracks\n"), std::string::npos) << r.script;
    EXPECT_NE(r.script.find("\nV:1 style=staff  ins=40 vol=100 \n\n[V:1]\nc"), std::string::npos) << r.script;
    EXPECT_EQ(r.script.find("V:2"), std::string::npos) << r.script;

    // As many tracks of notes as a score has voices: every one becomes a voice.
    auto tracks = [](int count) {
        // Pitches climb from 60 to 71 and start again, so neighbouring voices differ and voice 49
        // is back at 60.
        std::string file = header(1, count, 480);
        for (int t = 0; t < count; ++t)
            file += chunk(melody({{60 + t % 12, 1920}}) + end_of_track());
        return file;
    };
    // The memory of accidentals runs on from voice to voice. Voice 38 has pitch 61, C sharp, and
    // no later voice uses the step of C until voice 49, whose pitch 60 therefore needs the natural
    // sign. Voice 48 has B, last seen as B in voice 36, and stays plain.
    r = convert_midi_to_script(tracks(49), "x.mid", keyed(0));
    ASSERT_TRUE(r.ok) << r.message;
    // A after A sharp in the voice before: its step was last another pitch.
    EXPECT_NE(r.script.find("\n[V:49]\n=C8|\n"), std::string::npos) << r.script;
    EXPECT_NE(r.script.find("\n[V:48]\nB8|\n"), std::string::npos);

    // Six zero bytes after the last track: the file's tracks are all read.
    r = convert_midi_to_script(header(1, 2, 480) + chunk(melody({{60, 960}}) + end_of_track()) +
                                   chunk(melody({{64, 960}}) + end_of_track()) + std::string(6, '\0'),
                               "x.mid", keyed(0));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_NE(r.script.find("\n[V:1]\nC4 \n\n[V:2]\nE4 \n"), std::string::npos) << r.script;
}

// What a score cannot hold is refused with the reason before anything is
// written: more tracks of notes than it has voices (the engine would string
// the rest into its last voice), and a voice longer than the editor lays
// out (a note held for days beside a short track).
TEST(MidiToScript, RefusesWhatAScoreCannotHold)
{
    auto tracks = [](int count) {
        std::string file = header(1, count, 480);
        for (int t = 0; t < count; ++t)
            file += chunk(melody({{60 + t % 12, 480}}) + end_of_track());
        return file;
    };
    // A delta time in a MIDI file holds at most 0x0FFFFFFF, so a longer note is built by chaining
    // k empty text events between its note-on and note-off. The short first track makes the held
    // note voice 2, as the message says.
    auto held = [](int k) {
        std::string held_note = ev(0, {0x90, 48, 64});
        for (int i = 0; i < k; ++i)
            held_note += ev(0x0FFFFFFF, {0xFF, 0x01, 0});
        held_note += ev(0, {0x80, 48, 0});
        return header(1, 2, 480) + chunk(melody({{60, 480}, {62, 480}, {64, 960}}) + end_of_track()) +
            chunk(held_note + end_of_track());
    };
    // Even one such delta is 268435455 ticks, or about 139810 bars of 1920 ticks. Eight of them
    // make 2147483640, just under 2^31, and 28 pass 2^32, so the refusal must also hold for times
    // that do not fit in 32 bits.
    const std::string too_long = "Voice 2 would hold more than 16000 notes and bars, more than a score lays out!";
    struct Case {
        const char* name;
        std::string file;
        std::string message;
    } cases[] = {
        {"50 tracks", tracks(50), "The MIDI file has 50 tracks with notes, a score at most 49 voices!"},
        {"60 tracks", tracks(60), "The MIDI file has 60 tracks with notes, a score at most 49 voices!"},
        {"300 tracks", tracks(300), "The MIDI file has 300 tracks with notes, a score at most 49 voices!"},
        {"a note held 0x0FFFFFFF ticks", held(1), too_long},
        {"a note held 8 x 0x0FFFFFFF ticks", held(8), too_long},
        {"a note held 28 x 0x0FFFFFFF ticks", held(28), too_long},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lorv::ConsoleCapture console;
        MidiToScriptOptions options;   // as the import passes them when nothing is fixed
        options.keep_short_notes = true;
        const MidiToScriptResult r = convert_midi_to_script(c.file, "x.mid", options);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
        // A refusal carries its reason in the message and leaves no partial script behind.
        EXPECT_TRUE(r.script.empty());
    }
}

// With a tempo of 0 the converter picks the unit from the note lengths and derives the tempo from
// it; a given tempo fixes the unit instead.
TEST(MidiToScript, UnitAndTempoGuessed)
{
    // Without a tempo event a quarter lasts half a second. 96 ticks at 96 per quarter are 0.5 s;
    // taken as an eighth, that makes a quarter of 1 s, hence 60. In 0xE728 the high byte is -25
    // frames and the low byte 40 ticks, 1000 ticks per second, so 250 ticks are an eighth at 120.
    // After tempo(250000) exact eighths would give 240; a unit of 239 ticks gives 240 * 240 / 239,
    // about 241.
    struct Case {
        const char* name;
        std::string file;
        std::string header_lines;   // "L:" and "Q:"
        std::string music;
        MidiToScriptOptions options;
    } cases[] = {
        {"quarter notes at 96 ticks: an eighth of 96 ticks at 60",
         single_track(melody({{60, 96}, {62, 96}, {64, 96}, {65, 96}, {67, 96}, {69, 96}, {71, 96}, {72, 96}}), 96),
         "L: 1/8\nQ:1/4=60\n", "CD EF GA Bc|\n", with(0)},
        {"SMPTE time: 25 frames of 40 ticks, eighths of a quarter second",
         single_track(melody({{60, 250}, {62, 250}, {64, 250}, {65, 250}, {67, 250}, {69, 250}, {71, 250}, {72, 250}}),
                      0xE728),
         "L: 1/8\nQ:1/4=120\n", "CD EF GA Bc|\n", with(0)},
        {"SMPTE time at a given tempo",
         single_track(melody({{60, 500}, {62, 250}, {64, 250}, {65, 500}, {67, 500}}), 0xE728),
         "L: 1/8\nQ:1/4=120\n% Last note suggests Mixolydian mode tune\n", "C2 DE F2 G2|\n", with(120)},
        // The guess lands a tick beside the 240 ticks of the eighths.
        {"a tempo of 0 keeps the one before",
         single_track(tempo(250000) + tempo(0) +
                      melody({{60, 240}, {62, 240}, {64, 240}, {65, 240}, {67, 240}, {69, 240}, {71, 240}, {72, 240}})),
         "L: 1/8\nQ:1/4=241\n", "CD EF GA Bc|\n", with(0)},
        {"one note that never ends: the unit of an eighth at 120", single_track(ev(0, {0x90, 60, 64})),
         "L: 1/8\nQ:1/4=120\n", "C/2\n", with(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lorv::ConsoleCapture console;
        const MidiToScriptResult r = convert_midi_to_script(c.file, "x.mid", c.options);
        ASSERT_TRUE(r.ok) << r.message;
        const std::size_t l = r.script.find("L:");
        // Takes everything from L: up to K:, so a mode comment between them counts as a header
        // line. That is why the melody ending on G expects one more line than those ending on C.
        EXPECT_EQ(r.script.substr(l, r.script.find("K:") - l), c.header_lines);
        EXPECT_EQ(music(r.script), c.music);
    }
}

// Unbalanced notes are reported on the console but do not stop the conversion, so the result must
// still be ok.
TEST(MidiToScript, NotesOffWithoutOnAndLeftOn)
{
    lorv::ConsoleCapture console;
    // Pitch 50 is switched off without having been on. C sounds from 0 to 1920, and D starts at
    // 960 and is never ended.
    const std::string file =
        single_track(ev(0, {0x80, 50, 0}) + ev(0, {0x90, 60, 64}) + ev(960, {0x90, 62, 64}) + ev(960, {0x80, 60, 0}));
    const MidiToScriptResult r = convert_midi_to_script(file, "x.mid", with(120));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(console.text(),
              "Error: Time=0 Track=0 Note terminated when not on - pitch 50\n"
              "Error in MIDI file - notes still on at end of track!\n");
    // D, never ended, is the shortest note; C sounds on to its end.
    EXPECT_EQ(music(r.script), "C4- [D/2C/2-]C3-C/2|\n");
}

// Each case must fail with exactly its own message and return no script. The meter cases share one
// good file, so nothing but the meter can be refused there.
TEST(MidiToScript, Failures)
{
    const std::string good = single_track(melody({{60, 480}}));
    // 2049 note-ons are one more than 16 channels of 128 keys. Because 16 divides 128, only 128
    // different pairs of channel and key occur, so a repeated note-on has to count as another
    // sounding note.
    std::string crowd;
    for (int i = 0; i < 2049; ++i)
        crowd += ev(0, {0x90 | (i % 16), i % 128, 64});
    crowd += ev(480, {0xFF, 0x01, 0});
    // All 128 keys on channels 0 and 1, struck together and later released together. Held over
    // 80000 ticks, the chord of 256 tied notes is written again bar after bar, until the text
    // grows too long.
    std::string wall, wall_off;
    for (int i = 0; i < 256; ++i) {
        wall += ev(0, {0x90 | i / 128, i % 128, 64});
        wall_off += ev(0, {0x80 | i / 128, i % 128, 0});
    }
    // An empty file is reported as having no notes, not as a read error. A 1/64 bar is refused
    // because short meters use a unit of 1/16, whose half, 1/32, is already longer than the bar.
    // In 0xE700 the low byte gives 0 ticks per frame.
    struct Case {
        const char* name;
        std::string file;
        MidiToScriptOptions options;
        std::string message;
    } cases[] = {
        {"no notes", single_track(tempo(500000)), with(120), "MIDI file has no notes!"},
        {"nothing at all", "", with(120), "MIDI file has no notes!"},
        {"the reader's error", header(0, 1, 96) + chunk(ev(0, {0x40})), with(120), "unexpected running status"},
        {"a meter divisor that is no power of two", good, with(120, 3, 3),
         "Bad key signature, divisor must be a power of 2!"},
        {"a meter of 0 beats", good, with(120, 0, 4), "0/4 is not a valid time signature!"},
        {"a meter too short for a half unit", good, with(120, 1, 64), "1/64 is not a valid time signature!"},
        {"a division of 0", single_track(melody({{60, 480}}), 0), with(120),
         "Bad time division in the MIDI file header!"},
        {"an SMPTE division of 0 ticks per frame", single_track(melody({{60, 480}}), 0xE700), with(120),
         "Bad time division in the MIDI file header!"},
        {"more notes at once than all channels' keys", single_track(crowd), with(120),
         "Too many notes sounding at once!"},
        {"every key of two channels held for weeks at one tick per unit: chords too long to write",
         single_track(wall + ev(80000, {0xFF, 0x01, 0}) + wall_off, 1), with(120),
         "The converted score would be too long!"},
        {"a rest of years at one tick per unit",
         single_track(melody({{60, 1}}) + ev(0x0FFFFFFF, {0x90, 60, 64}) + ev(1, {0x80, 60, 0}), 1), with(120),
         "Voice 1 would hold more than 16000 notes and bars, more than a score lays out!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lorv::ConsoleCapture console;
        const MidiToScriptResult r = convert_midi_to_script(c.file, "x.mid", c.options);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
        EXPECT_TRUE(r.script.empty());
    }
}

// The first argument is the program's name; options may follow in any order.
TEST(MidiToScript, Arguments)
{
    // The defaults are the values expected when an option is absent, so a case lists further
    // fields only up to the last one that differs. The -3 after -k must be read as a value
    // although it starts with a dash. A key of -7 folds to -7 + 12 = 5, and C as a meter means
    // 4/4.
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string error;
        int key = 0, numerator = 4, denominator = 4, tempo = 0;
        bool key_given = false, short_notes = true;
    } cases[] = {
        {"the six the import always passes", {"p", "-f", "in.mid", "-o", "out.vqx", "-s"}, ""},
        {"every option, anywhere",
         {"p", "-Q", "96", "-m", "6/8", "-k", "-3", "-s", "-o", "out.vqx", "-f", "in.mid"},
         "",
         -3,
         6,
         8,
         96,
         true},
        {"common time", {"p", "-f", "in.mid", "-o", "out.vqx", "-m", "C"}, "", 0, 4, 4, 0, false, false},
        {"a key beyond six folds", {"p", "-f", "in.mid", "-o", "out.vqx", "-k", "-7"}, "", 5, 4, 4, 0, true, false},
        {"a tempo of 0 guesses", {"p", "-f", "in.mid", "-o", "out.vqx", "-s", "-Q", "0"}, ""},
        {"a meter without its slash",
         {"p", "-f", "in.mid", "-o", "out.vqx", "-m", "6-8"},
         "Expecting / in time signature found -!"},
        {"3/3",
         {"p", "-f", "in.mid", "-o", "out.vqx", "-m", "3/3"},
         "Bad key signature, divisor must be a power of 2!"},
        {"an option without its value", {"p", "-f", "in.mid", "-o", "out.vqx", "-k"}, "Missing value after -k"},
        {"no input", {"p", "-o", "out.vqx"}, "No MIDI file given (-f)"},
        {"no output", {"p", "-f", "in.mid"}, "No output file given (-o)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MidiToScriptOptions o;
        std::string in, out;
        EXPECT_EQ(parse_midi_to_script_arguments(c.arguments, o, in, out), c.error);
        // After an error the options may be half filled, so they are compared only for arguments
        // that were accepted.
        if (!c.error.empty())
            continue;
        EXPECT_EQ(in, "in.mid");
        EXPECT_EQ(out, "out.vqx");
        EXPECT_EQ(o.key_given, c.key_given);
        EXPECT_EQ(o.key, c.key);
        EXPECT_EQ(o.meter_numerator, c.numerator);
        EXPECT_EQ(o.meter_denominator, c.denominator);
        EXPECT_EQ(o.tempo, c.tempo);
        EXPECT_EQ(o.keep_short_notes, c.short_notes);
    }
}

// The conversion as the import runs it: the output file appears only when
// the conversion succeeded, and an old one is replaced whole.
TEST(MidiToScript, WritesTheOutputOnlyOnSuccess)
{
    // Three runs share the same paths: no input file, an input without notes, then a good one. The
    // order matters, because the old score written before the second run must survive it and be
    // replaced by the third.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string in = dir.filePath("in.mid").toStdString();
    const std::string out = dir.filePath("out.vqx").toStdString();
    // ASSERT_TRUE returns from this lambda only, so a failed open is recorded but the test goes
    // on.
    auto write = [](const std::string& path, const std::string& bytes) {
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    };
    auto read = [](const std::string& path) {
        QFile f(QString::fromStdString(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<none>");
    };
    const std::vector<std::string> args = {"p", "-f", in, "-o", out, "-s", "-Q", "120"};

    MidiToScriptResult r = midi_to_script(args);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Error - Cannot open file " + in);

    write(out, "old score");
    write(in, single_track(tempo(500000)));
    r = midi_to_script(args);
    EXPECT_EQ(r.message, "MIDI file has no notes!");
    // The failed run must leave the earlier output exactly as it was.
    EXPECT_EQ(read(out), "old score");

    write(in, single_track(melody({{60, 480}, {62, 480}, {64, 480}, {65, 480}})));
    r = midi_to_script(args);
    ASSERT_TRUE(r.ok) << r.message;
    // The file has to match the returned script in full, so nothing of the old score may remain
    // behind it.
    EXPECT_EQ(read(out), r.script);
    EXPECT_EQ(music(r.script), "C2 D2 E2 F2|\n");
    // The listing is sorted by name and must hold just these two, so a temporary file left over
    // from writing would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).join(' '), "in.mid out.vqx");
}

}   // namespace
