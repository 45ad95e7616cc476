// Voices, music lines, lyrics and format lines through a whole engine run.
#include <gtest/gtest.h>

#include <cstring>

#include "engine_fixture.h"
#include "notation/music_line.h"

namespace {

class ParserRun : public EngineRun {
protected:
    void run_parser_file(const std::string& name)
    {
        std::ifstream in(std::string(LORV_TEST_DATA) + "/parser/" + name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        std::stringstream bytes;
        bytes << in.rdbuf();
        run_text(bytes.str());
    }
};

TEST_F(ParserRun, TwoVoicesWithLyricsAndSwitchesInsideALine)
{
    run_parser_file("two_voices.abc");
    EXPECT_EQ(syntax_error_count, 0) << console.text();
    ASSERT_EQ(voice_count, 2);
    const VoiceRecord& upper = voice_table[0];
    const VoiceRecord& lower = voice_table[1];
    EXPECT_STREQ(upper.name, "Upper voice");
    EXPECT_EQ(upper.volume, 127);
    EXPECT_EQ(lower.volume, 64);   // none given: the run's default
    EXPECT_EQ(lower.instrument, 33);
    EXPECT_EQ(lower.key.clef_type, CLEF_BASS);
    EXPECT_EQ(upper.key.signature, 1);

    ASSERT_EQ(upper.symbol_count, 10);
    ASSERT_EQ(lower.symbol_count, 11);
    // "-" at the start of the last line ties voice 1's own last note.
    EXPECT_EQ(voice_symbols[0][7].slur_starts, 1);
    EXPECT_EQ(voice_symbols[0][9].slur_ends, 1);
    EXPECT_EQ(voice_symbols[0][9].length, 96);
    // ">" acts on voice 2's last note, a line and a voice switch later.
    EXPECT_EQ(voice_symbols[1][7].length, 36);
    EXPECT_EQ(voice_symbols[1][9].length, 84);
    for (const SymbolRecord& s : voice_symbols[0])
        EXPECT_EQ(s.hairpin_end, 0);

    EXPECT_EQ(upper.verse_count, 1);
    EXPECT_EQ(lower.verse_count, 1);
    EXPECT_EQ(get_lyric_syllable(0, 0, 7), "la");
    EXPECT_EQ(get_lyric_syllable(0, 0, 8), "");
    EXPECT_EQ(get_lyric_syllable(1, 0, 2), "mi");
    EXPECT_EQ(get_lyric_syllable(1, 0, 3), "");

    // A format line inside the tune changes the tune's format only.
    EXPECT_NEAR(current_format.staffwidth, 425.25f, 1e-3);
    EXPECT_NE(script_format.staffwidth, current_format.staffwidth);
    expect_model_mirrors_buffer();
}

}   // namespace
