#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "notation/tab_convert.h"
#include "notation/tab_parser.h"
#include "parser_fixture.h"

namespace {

// Semitones above middle C of a staff pitch with a sharp flag.
int semitones(int pitch, int sharp)
{
    static const int major[7] = {0, 2, 4, 5, 7, 9, 11};
    const int c = pitch - middle_c_pitch;
    const int octave = c >= 0 ? c / 7 : -((-c + 6) / 7);
    return 12 * octave + major[c - 7 * octave] + sharp;
}

TEST(TabConvert, FretAndTieTexts)
{
    std::string t;
    fret_text(3, 102, t);
    EXPECT_EQ(t, "c5");
    fret_text(1, 217, t);
    EXPECT_EQ(t, "ax");
    fret_text(7, 121, t);
    EXPECT_EQ(t, "g24");
    const char* ties[] = {"", "-", "-H-", "-P-", "-S-", ""};
    for (int kind = 0; kind <= 5; ++kind) {
        tie_kind_text(kind, t);
        EXPECT_EQ(t, ties[kind]) << kind;
    }
}

TEST(TabConvert, PitchesCountTheSemitonesOfTheFrets)
{
    // Examples, then every fret of every string against the semitones counted
    // from the open string.
    EXPECT_EQ(tab_to_pitch(1, 1).pitch, 33);
    EXPECT_EQ(tab_to_pitch(1, 1).sharp, 0);
    EXPECT_EQ(tab_to_pitch(1, 2).pitch, 33);
    EXPECT_EQ(tab_to_pitch(1, 2).sharp, 1);
    EXPECT_EQ(tab_to_pitch(1, 12).pitch, 39);
    EXPECT_EQ(tab_to_pitch(2, 1).pitch, 30);
    const int open[8] = {0, 32, 29, 27, 24, 21, 18, 15};
    for (int s = 1; s <= 7; ++s) {
        const TabPitch o = tab_to_pitch(s, 0);
        EXPECT_EQ(o.pitch, open[s]) << s;
        EXPECT_EQ(o.sharp, 0) << s;
        for (int f = 0; f <= 24; ++f) {
            const TabPitch p = tab_to_pitch(s, f);
            EXPECT_EQ(semitones(p.pitch, p.sharp), semitones(o.pitch, 0) + f) << s << " " << f;
        }
    }
    // Standard tuning: fourths and the major third between strings 3 and 2.
    EXPECT_EQ(semitones(32, 0) - semitones(29, 0), 5);
    EXPECT_EQ(semitones(29, 0) - semitones(27, 0), 4);
    EXPECT_EQ(semitones(18, 0) - semitones(15, 0), 5);
    // Nothing outside the tables is read.
    EXPECT_EQ(tab_to_pitch(0, 0).pitch, 32);
    EXPECT_EQ(tab_to_pitch(9, -3).pitch, 15);
}

TEST(TabConvert, ChordFretList)
{
    int frets[6] = {9, 9, 9, 9, 9, 9};
    chord_fret_list(nullptr, frets);
    for (int f : frets)
        EXPECT_EQ(f, 0);
    // "A13=5;X,0,1,2,3,1": string 6 first in the shape.
    TabChordFrets a13;
    a13.base_fret = 5;
    const int rows[6] = {-1, 0, 1, 2, 3, 1};
    std::memcpy(a13.frets, rows, sizeof rows);
    chord_fret_list(&a13, frets);
    const int expected[6] = {5, 7, 6, 5, 0, 4};   // string 1 first
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(frets[k], expected[k]) << "string " << k + 1;
}

class TabPitchCopyTest : public ParserTest {
protected:
    void SetUp() override
    {
        ParserTest::SetUp();
        pending_finger.clear();
        set_tab_chord_lookup([](const char* name, TabChordFrets& out) {
            // "C=1;X,3,2,0,1,0"
            if (std::strcmp(name, "C") != 0)
                return false;
            out.base_fret = 1;
            const int rows[6] = {-1, 3, 2, 0, 1, 0};
            std::memcpy(out.frets, rows, sizeof rows);
            return true;
        });
    }
    void TearDown() override
    {
        set_tab_chord_lookup(nullptr);
        ParserTest::TearDown();
    }
    int tab_voice(const std::string& text)
    {
        const int v = switch_voice("T style=tab");
        current_voice = v;
        ClearPendingTokens();
        parse_tab_music_line(text);
        laid_out_symbols[v] = voice_symbols[v];
        return v;
    }
};

TEST_F(TabPitchCopyTest, MutedFretsTakeTheChordInForce)
{
    // Before any chord "x" is the open string; chord names with "*" or none
    // count, annotations ("^") do not; the chord stays until the next one.
    const int v = tab_voice("ax \"C\"bx c2 \"^D\"bx [a1b0] \"*Q\"dx");
    const std::vector<SymbolRecord> source = voice_symbols[v];
    std::vector<SymbolRecord> out;
    ASSERT_EQ(tab_voice_to_pitches(v, out), 1);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[0].heads[0].pitch, 32);   // e' open
    EXPECT_EQ(out[1].heads[0].pitch, 30);   // string 2 fret 1 of C: c'
    EXPECT_EQ(out[1].heads[0].accidental, ACC_NONE);
    EXPECT_EQ(out[2].heads[0].pitch, 28);   // string 3 fret 2: a
    EXPECT_EQ(out[3].heads[0].pitch, 30);   // still C
    EXPECT_EQ(out[4].heads[0].pitch, 33);   // f'
    EXPECT_EQ(out[4].heads[1].pitch, 29);   // b
    EXPECT_EQ(out[5].heads[0].pitch, 25);   // an unknown chord keeps C: string 4 fret 2, e
    // The voice keeps its strings and frets.
    for (std::size_t i = 0; i < source.size(); ++i)
        EXPECT_EQ(voice_symbols[v][i].heads[0].pitch, source[i].heads[0].pitch);
}

TEST_F(TabPitchCopyTest, SharpsAndTheSeventhString)
{
    const int v = tab_voice("a2 g1 gx");
    std::vector<SymbolRecord> out;
    ASSERT_EQ(tab_voice_to_pitches(v, out), 1);
    EXPECT_EQ(out[0].heads[0].pitch, 33);
    EXPECT_EQ(out[0].heads[0].accidental, ACC_SHARP);
    EXPECT_EQ(out[1].heads[0].pitch, 16);   // low B fret 1: C
    EXPECT_EQ(out[2].heads[0].pitch, 15);   // the chord has six strings: open
}

TEST_F(TabPitchCopyTest, StaffVoiceGivesNothing)
{
    const int v = switch_voice("S");
    voice_symbols[v].push_back(symbol_template);
    laid_out_symbols[v] = voice_symbols[v];
    std::vector<SymbolRecord> out(3);
    EXPECT_EQ(tab_voice_to_pitches(v, out), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(tab_voice_to_pitches(-1, out), 0);
    EXPECT_EQ(tab_voice_to_pitches(voice_capacity, out), 0);
}

TEST_F(TabPitchCopyTest, FretTextsReadBack)
{
    // Every string and every fret 0..24, and "x", written and read again.
    const int v = switch_voice("T style=tab");
    current_voice = v;
    for (int s = 1; s <= 7; ++s) {
        std::string line;
        for (int f = 0; f <= 25; ++f) {
            std::string t;
            fret_text(s, f == 25 ? fret_code_muted : fret_code_base + f, t);
            line += t + " ";
        }
        const int before = voice_table[v].symbol_count;
        parse_tab_music_line(line);
        ASSERT_EQ(voice_table[v].symbol_count - before, 26) << line;
        for (int f = 0; f <= 25; ++f) {
            const NoteHead& h = voice_symbols[v][before + f].heads[0];
            EXPECT_EQ(h.pitch, s);
            EXPECT_EQ(h.accidental, f == 25 ? fret_code_muted : fret_code_base + f);
        }
    }
    EXPECT_EQ(syntax_error_count, 0) << console.text();
}

}   // namespace
