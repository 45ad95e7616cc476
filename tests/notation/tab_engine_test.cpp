#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine_fixture.h"
#include "notation/tab_parser.h"

namespace {

std::string fixture(const std::string& name)
{
    std::ifstream in(std::string(LORV_TEST_DATA) + "/tab/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The line reader hands the lines of tablature voices to the tablature parser
// and keeps their tokens like any music line's.
TEST_F(EngineRun, TablatureVoicesThroughTheLineReader)
{
    const std::string text = fixture("styles.abc");
    ASSERT_FALSE(text.empty());
    run_text(text);
    ASSERT_EQ(voice_count, 2);
    EXPECT_EQ(voice_table[0].key.clef_type, CLEF_STANDARDTAB);
    EXPECT_EQ(voice_table[1].key.clef_type, 50);
    const SymbolRecord& chord = voice_symbols[0][0];
    ASSERT_EQ(chord.type, NOTE);
    EXPECT_EQ(chord.head_count, 4);
    EXPECT_EQ(chord.heads[3].pitch, 5);
    EXPECT_EQ(chord.heads[3].accidental, fret_code_base + 3);
    EXPECT_EQ(chord.length, 48);
    EXPECT_STREQ(chord.text, "C");
    EXPECT_EQ(chord.text_kind, 2);
    EXPECT_STREQ(voice_symbols[0][1].text2, "1");
    // "[V:1] a1" at the end of voice 2's line goes to voice 1.
    int last = voice_table[0].symbol_count - 1;
    while (last >= 0 && voice_symbols[0][last].type != NOTE)
        --last;
    ASSERT_GE(last, 0);
    ASSERT_EQ(voice_symbols[0][last].head_count, 1);
    EXPECT_EQ(voice_symbols[0][last].heads[0].pitch, 1);
    EXPECT_EQ(voice_symbols[0][last].heads[0].accidental, fret_code_base + 1);
    expect_model_mirrors_buffer();
    expect_symbols_own_their_tokens();
    EXPECT_EQ(console.text().find("Syntax error"), std::string::npos) << console.text();
}

}   // namespace
