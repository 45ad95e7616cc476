/*
 * Tests the list of script lines and the lookup that leads from a symbol of a voice to its token.
 * The fixture builds both sides by hand: symbols() fills a voice's symbols, line() appends a line
 * of tokens, and a lookup leaves its answer in the globals found_line_index and found_token_index.
 * Since the two sides are filled separately, a test that looks symbols up must give them matching
 * tokens first. The script lines are global too, so they are cleared before and after a test.
 */
#include "notation/script_lines.h"

#include <gtest/gtest.h>

#include "notation/engine_setup.h"
#include "notation/music_line.h"
#include "notation/score.h"
#include "tests/engine_state_fixture.h"

namespace {

class ScriptModel : public EngineStateTest {
protected:
    void SetUp() override
    {
        EngineStateTest::SetUp();
        alloc_engine_tables();
        ClearScriptLines();
        voice_count = 2;
    }
    void TearDown() override
    {
        ClearScriptLines();
        free_engine_tables();
        voice_count = 0;
        EngineStateTest::TearDown();
    }
    // Appends to the voice instead of replacing its symbols, and takes symbol_count from the
    // resulting size so that the two agree.
    void symbols(int voice, std::initializer_list<int> types)
    {
        for (int t : types) {
            SymbolRecord s;
            s.type = t;
            voice_symbols[voice].push_back(s);
        }
        voice_table[voice].symbol_count = static_cast<int>(voice_symbols[voice].size());
    }
    // A line of the given tokens; editable_count counts the editable ones.
    void line(int kind, int voice, std::initializer_list<ScriptToken> tokens, const char* name = "")
    {
        // AppendScriptLine is passed no tokens; it takes the pending ones, so leftovers of an
        // earlier line must go first.
        ClearPendingTokens();
        for (const ScriptToken& t : tokens) {
            AppendScriptToken(t.text, t.kind);
            if (IsSymbolTokenKind(t.kind))
                ++line_symbol_count;
        }
        AppendScriptLine(kind, voice, name);
    }
};

TEST_F(ScriptModel, TokensCutToTheLine)
{
    ClearPendingTokens();
    // The two numbers are the first and last index, both included: 1 to 3 of "abcdef" gives "bcd".
    // A last index before the first gives an empty token, and 40 is cut to the end, giving "ef".
    // The result is the number of pending tokens.
    EXPECT_EQ(AppendScriptToken("abcdef", 1, 3, TOKEN_NOTE), 1);
    EXPECT_EQ(AppendScriptToken("abcdef", 4, 2, TOKEN_TEXT), 2);
    EXPECT_EQ(AppendScriptToken("abcdef", 4, 40, TOKEN_BAR), 3);
    EXPECT_EQ(pending_tokens[0].text, "bcd");
    EXPECT_EQ(pending_tokens[1].text, "");
    EXPECT_EQ(pending_tokens[2].text, "ef");
    std::string tail;
    SplitTrailingComment("abc % one % two", tail);
    EXPECT_EQ(tail, "% one % two");
    // The tail still holds the previous comment here, so a line without a percent sign has to
    // empty it.
    SplitTrailingComment("abc", tail);
    EXPECT_EQ(tail, "");
}

// A voice that begins with a clef and its key: the lookup of the key must not
// look before the first symbol.
TEST_F(ScriptModel, ClefAndKeyAtTheStartLocateTheClefToken)
{
    symbols(0, {CLEF, KEYSIG, KEYSIG, NOTE, BAR});
    line(3, 0, {{TOKEN_INLINE_FIELD, "[K:bass]"}, {TOKEN_NOTE, "C "}, {TOKEN_BAR, "|"}, {TOKEN_TEXT, ""}});
    // The clef and both key signatures share the inline field, so symbols 0 to 2 lead to token 0,
    // the note to token 1 and the bar to token 2.
    for (int c : {0, 1, 2}) {
        ASSERT_TRUE(LocateScriptToken(0, c)) << c;
        EXPECT_EQ(found_line_index, 0);
        EXPECT_EQ(found_token_index, 0);
    }
    symbols(1, {KEYSIG, NOTE});
    line(3, 1, {{TOKEN_INLINE_FIELD, "[K:D]"}, {TOKEN_NOTE, "D"}});
    ASSERT_TRUE(LocateScriptToken(1, 0));
    EXPECT_EQ(found_token_index, 0);
    ASSERT_TRUE(LocateScriptToken(1, 1));
    EXPECT_EQ(found_token_index, 1);

    ASSERT_TRUE(LocateScriptToken(0, 3));
    EXPECT_EQ(found_token_index, 1);
    ASSERT_TRUE(LocateScriptToken(0, 4));
    EXPECT_EQ(found_token_index, 2);
    // Index 5 equals the symbol count. A failed lookup sets both results to -1 instead of leaving
    // the previous answer.
    EXPECT_FALSE(LocateScriptToken(0, 5));
    EXPECT_EQ(found_line_index, -1);
    EXPECT_EQ(found_token_index, -1);
    EXPECT_FALSE(LocateScriptToken(-1, 0));
    EXPECT_FALSE(LocateScriptToken(voice_capacity, 0));

    // Index -1 finds the voice's first music line without a token.
    ASSERT_TRUE(LocateScriptToken(0, -1));
    EXPECT_EQ(found_line_index, 0);
    EXPECT_EQ(found_token_index, -1);
}

TEST_F(ScriptModel, UnitsWithoutTokensLocateNothingAndShiftNothing)
{
    symbols(0, {NOTE, NOTE, KEYSIG, NOTE});
    line(3, 0, {{TOKEN_NOTE, "C"}, {TOKEN_NOTE, "D"}});
    line(9, 0, {{TOKEN_TEXT, "K:G"}});
    // The K:G line stands for symbol 2 but has no token for it. Without this count the G on the
    // next line would be taken for symbol 2.
    ScriptLineList.back().untokened_units = 1;
    ScriptLineList.back().untokened_voice = 0;
    line(3, 0, {{TOKEN_NOTE, "G"}});
    EXPECT_FALSE(LocateScriptToken(0, 2));
    ASSERT_TRUE(LocateScriptToken(0, 3));
    EXPECT_EQ(found_line_index, 2);
    EXPECT_EQ(found_token_index, 0);
}

TEST_F(ScriptModel, InsertSymbolTokenAtLocatedPosition)
{
    symbols(0, {NOTE, BAR});
    line(3, 0, {{TOKEN_NOTE, "C"}, {TOKEN_BAR, "|"}});
    // The new token goes in front of the one located: symbol 1 is the bar, so the note lands at
    // index 1 and the bar moves to 2.
    ASSERT_EQ(InsertSymbolToken(0, 1, TOKEN_NOTE), 1);
    const ScriptLine& l = ScriptLineList[0];
    ASSERT_EQ(l.tokens.size(), 3u);
    EXPECT_EQ(l.tokens[1].kind, TOKEN_NOTE);
    EXPECT_EQ(l.tokens[1].text, "");
    EXPECT_EQ(l.editable_count, 3);
    EXPECT_EQ(InsertSymbolToken(1, 0, TOKEN_NOTE), 0);   // voice 1 has no line
}

TEST_F(ScriptModel, FindLinesAndLyrics)
{
    line(18, 0, {{TOKEN_TEXT, "V:1"}}, "1");
    line(18, 0, {{TOKEN_TEXT, "V:2"}}, "2");
    line(3, 0, {{TOKEN_NOTE, "C"}});
    line(15, 0, {{TOKEN_TEXT, "w:a"}});
    line(15, 1, {{TOKEN_TEXT, "w:b"}});
    line(15, 0, {{TOKEN_TEXT, "w:c"}});
    line(3, 1, {{TOKEN_NOTE, "D"}});
    line(15, 0, {{TOKEN_TEXT, "w:d"}});
    EXPECT_EQ(FindScriptLine(18, "2", 0, 0), 1);
    EXPECT_EQ(FindScriptLine(18, "", 0, 1), 1);
    EXPECT_EQ(FindScriptLine(18, "", 1, 1), -1);
    EXPECT_EQ(FindScriptLine(18, "", -1, 0), -1);
    EXPECT_EQ(FindScriptLine(18, "", 0, -1), -1);
    EXPECT_EQ(FindScriptLine(18, "", 99, 0), -1);
    EXPECT_EQ(CountLyricLines(0, 3), 2);
    EXPECT_EQ(FindLyricLine(0, 3, 1), 5);
    EXPECT_EQ(FindLyricLine(0, 3, 2), -1);
    ASSERT_EQ(FindMusicLine(1), 1);
    EXPECT_EQ(found_line_index, 6);

    EXPECT_EQ(InsertScriptLineBefore(0, ScriptLine{}), 0);
    EXPECT_EQ(InsertScriptLineAfter(8, ScriptLine{}), 9);
    EXPECT_EQ(InsertScriptLineAfter(10, ScriptLine{}), -1);
    EXPECT_EQ(InsertScriptLineBefore(-1, ScriptLine{}), -1);
    EXPECT_EQ(ScriptLineList.size(), 10u);
    RemoveScriptLine(0);
    RemoveScriptLine(42);
    EXPECT_EQ(ScriptLineList.size(), 9u);
    EXPECT_EQ(ScriptLineList[0].kind, 18);
}

}   // namespace
