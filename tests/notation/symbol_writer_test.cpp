// The symbol writers' texts, and the token and buffer-line operations.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "notation/line_writers.h"
#include "notation/symbol_writer.h"

namespace {

// Gives all heads the same length and sets head_count to match them, because a note whose
// head_count is 0 has no text to write. With the default unit of 24, a length of 24 is written
// without a number.
SymbolRecord staff_note(std::vector<int> pitches, int length, int default_length = 24)
{
    SymbolRecord s;
    s.type = NOTE;
    for (int p : pitches) {
        NoteHead h;
        h.pitch = p;
        h.length = length;
        s.heads.push_back(h);
    }
    s.head_count = static_cast<int>(s.heads.size());
    s.length = length;
    s.default_length = default_length;
    return s;
}

TEST(SymbolWriter, StaffAndTablatureTexts)
{
    // A case holds its own copy of the symbol, so the blocks below can change s and add it again.
    struct Case {
        const char* name;
        SymbolRecord symbol;
        bool tab;
        const char* text;
    };
    std::vector<Case> cases;
    cases.push_back({"unit length", staff_note({16}, 24), false, "C"});
    // The number is the length divided by the unit, reduced: 36/24 gives 3/2 and 8/24 gives 1/3.
    // Halves are written as slashes alone, one for 12/24 and two for 6/24.
    cases.push_back({"dotted", staff_note({16}, 36), false, "C3/2"});
    cases.push_back({"half unit", staff_note({16}, 12), false, "C/"});
    cases.push_back({"quarter unit", staff_note({16}, 6), false, "C//"});
    cases.push_back({"third", staff_note({16}, 8), false, "C1/3"});
    cases.push_back({"chord", staff_note({23, 25, 27}, 48), false, "[c2e2g2]"});
    {
        // Slurs open before the tuplet mark, so two slurs and a triplet give three parentheses in
        // a row before the 3.
        SymbolRecord s = staff_note({16}, 24);
        s.slur_starts = 2;
        s.slur_ends = 1;
        s.tuplet_p = 3;
        s.tuplet_r = 3;
        cases.push_back({"slurs and a tuplet", s, false, "(((3C)"});
    }
    {
        // Style 0 is what puts the @ after the brace here. The sharp is written in front of the
        // grace note's letter.
        SymbolRecord s = staff_note({16}, 24);
        s.grace.count = 1;
        s.grace.style = 0;
        s.grace.pitches = {23};
        s.grace.accidentals = {ACC_SHARP};
        cases.push_back({"grace group with @", s, false, "{@^c}C"});
    }
    {
        // The two slur ends are not written together: one stands before the tie and the other
        // after it, at the end. The beam end becomes the final space.
        SymbolRecord s = staff_note({16}, 24);
        s.slur_starts = 1;
        s.tie_starts = 1;
        s.slur_ends = 2;
        s.tie_ends = 1;
        s.hairpin_start = 1;
        s.hairpin_end = 2;
        s.beam_end = 1;
        cases.push_back({"tie, slur end, hairpins, beam end", s, false, "(<C)->) "});
    }
    {
        // The tie is on the head, not on the symbol, so it is written inside brackets even though
        // there is one head. Without them it would read like the tie of the whole symbol above.
        SymbolRecord s = staff_note({16}, 24);
        s.heads[0].tie = 1;
        cases.push_back({"a lone head tied inside brackets", s, false, "[C-]"});
    }
    {
        // The ending number follows the bar. Without a bar it needs an opening bracket, and ending
        // 10 is written as the single digit 0.
        SymbolRecord s;
        s.type = BAR;
        s.value_a = BAR_RIGHT_REPEAT;
        s.value_b = 2;
        cases.push_back({"repeat bar with its ending", s, false, ":|2"});
        s.value_a = BAR_NONE;
        s.value_b = 10;
        cases.push_back({"ending standing alone", s, false, "[0"});
    }
    {
        // The same length of two units is written as *2 in tablature and as a plain 2 on the
        // staff.
        SymbolRecord s = staff_note({1}, 48);
        s.type = REST;
        cases.push_back({"tablature rest", s, true, "z*2"});
        s.hidden = 1;
        cases.push_back({"hidden rest", s, false, "@2"});
    }
    {
        // In tablature the accidental field holds the number after the letter, counted from 97, so
        // 97 + 5 is written as 5. Here a tie value of 2 gives -H- instead of a plain dash.
        SymbolRecord s = staff_note({2}, 24);
        s.heads[0].accidental = 97 + 5;
        s.heads[0].tie = 2;
        s.text_kind = 1;
        std::snprintf(s.text, sizeof s.text, "Am");
        std::snprintf(s.text2, sizeof s.text2, "1");
        cases.push_back({"tablature note with texts and a hammer-on", s, true, "\"*Am\"\"_1\"b5-H-"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        if (c.tab)
            WriteTabSymbol(c.symbol, out);
        else
            WriteStaffSymbol(c.symbol, out, 0);
        EXPECT_EQ(out, c.text);
    }
}

TEST(SymbolWriter, PitchLettersAndOctaveMarks)
{
    // An octave is seven steps and runs from C to B: 16 to 22 are capitals, and lower case begins
    // at 23. The extreme rows check that the marks are not limited: -700 lies 721 steps below the
    // A at 21, which makes 103 commas, and 100 lies 77 above 23, which makes 11 apostrophes.
    const struct {
        int pitch;
        std::string text;
    } cases[] = {{16, "C"},
                 {9, "C,"},
                 {23, "c"},
                 {30, "c'"},
                 {15, "B,"},
                 {22, "B"},
                 {29, "b"},
                 {-700, "A" + std::string(103, ',')},
                 {100, "c" + std::string(11, '\'')}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitch);
        std::string out;
        pitch_to_note_text(c.pitch, out);
        EXPECT_EQ(out, c.text);
    }
}

TEST(SymbolWriter, DelimitedTextsEscapeTheirQuote)
{
    // The escape is a backslash and the character's decimal code in three digits, 034 for the
    // double quote and 033 for the exclamation mark. Just the delimiter passed in is escaped.
    EXPECT_EQ(escape_delimited_text("say \"hi\"", '"'), "say \\034hi\\034");
    EXPECT_EQ(escape_delimited_text("wow!", '!'), "wow\\033");
    EXPECT_EQ(escape_delimited_text("wow!", '"'), "wow!");
    // Escapes a text already holds are script text and stay; a GBK
    // character is copied whole.
    EXPECT_EQ(escape_delimited_text("F\\129m", '"'), "F\\129m");
    EXPECT_EQ(escape_delimited_text("\xa3\xa1!", '!'), "\xa3\xa1\\033");
}

class SymbolTokens : public EngineRun {};

TEST_F(SymbolTokens, FailedLookupsChangeNothing)
{
    run_text("X:1\nL:1/8\nK:C\ncdef|\n");
    // A full copy of the lines, since a failed call must leave the token texts as they were.
    // Failure is -1 for an update but 0 for a deletion.
    const std::vector<ScriptLine> before = ScriptLineList;
    EXPECT_EQ(UpdateSymbolToken(0, 99), -1);
    EXPECT_EQ(UpdateSymbolToken(-1, 0), -1);
    EXPECT_EQ(DeleteSymbolToken(0, 99), 0);
    // A note without heads has no text to write.
    voice_symbols[0][1].head_count = 0;
    EXPECT_EQ(UpdateSymbolToken(0, 1), -1);
    ASSERT_EQ(ScriptLineList.size(), before.size());
    for (std::size_t n = 0; n < before.size(); ++n)
        for (std::size_t t = 0; t < before[n].tokens.size(); ++t)
            EXPECT_EQ(ScriptLineList[n].tokens[t].text, before[n].tokens[t].text);
}

TEST_F(SymbolTokens, BufferLineOperations)
{
    run_text("X:1\nL:1/8\nK:C\ncdef|\n");
    // The buffer line operations work on the buffer set here. With a null one, as at the end of
    // this test, rewriting reports failure.
    ScriptEditBufferScope scope(&buffer);
    // Tokens that are all empty leave the line empty.
    for (ScriptToken& t : ScriptLineList[3].tokens)
        t.text.clear();
    ASSERT_TRUE(RewriteBufferLine(3));
    EXPECT_EQ(buffer_line(3), "");
    // The last line goes with the line end before it.
    const int lines = buffer.GetLineCount();
    ASSERT_TRUE(DeleteBufferLine(lines - 1));
    EXPECT_EQ(buffer.GetLineCount(), lines - 1);
    EXPECT_EQ(buffer_line(2), "K:C");
    EXPECT_FALSE(DeleteBufferLine(lines));
    ASSERT_TRUE(InsertBufferLineBefore(0, "%LORV2"));
    ASSERT_TRUE(InsertBufferLineAfter(1, "T:t"));
    EXPECT_EQ(buffer_line(0), "%LORV2");
    EXPECT_EQ(buffer_line(2), "T:t");
    EXPECT_EQ(buffer_line(1), "X:1");
    ScriptEditBufferScope none(nullptr);
    EXPECT_FALSE(RewriteBufferLine(0));
}

class LineWriters : public EngineRun {
protected:
    void SetUp() override
    {
        EngineRun::SetUp();
        ScriptEditBuffer = &buffer;
    }
    // The pointer is reset before the base class takes its own state down, so it does not outlast
    // the buffer it refers to.
    void TearDown() override
    {
        ScriptEditBuffer = nullptr;
        EngineRun::TearDown();
    }
};

TEST_F(LineWriters, HeaderInsertsTitleAfterTheReferenceLine)
{
    run_text("X:1\nM:4/4\nK:C\ncdef|\n");
    TuneInfo h;
    // The header is read first and then changed, so that writing it back keeps the fields the test
    // does not touch.
    ReadHeaderFields(h);
    EXPECT_STREQ(h.k, "C");
    std::snprintf(h.t[0], sizeof h.t[0], "Song");
    ASSERT_TRUE(WriteHeaderLines(h));
    expect_model_mirrors_buffer();
    EXPECT_EQ(buffer_line(1), "T: Song");
    EXPECT_EQ(buffer_line(3), "K: C");
    // One user action, one undo step.
    ASSERT_TRUE(buffer.Undo());
    EXPECT_EQ(buffer.GetWholeText(), "X:1\nM:4/4\nK:C\ncdef|\n");
}

TEST_F(LineWriters, HeaderClearsTitleAndComposersButNeverLineZero)
{
    run_text("T:First\nX:1\nC:a\nC:b\nC:c\nK:\ncdef|\n");
    TuneInfo h;
    ReadHeaderFields(h);
    EXPECT_EQ(h.composer_count, 3);
    h.t[0][0] = 0;
    h.composer_count = 2;
    ASSERT_TRUE(WriteHeaderLines(h));
    expect_model_mirrors_buffer();
    EXPECT_EQ(buffer.GetWholeText(), "T:First\nX:1\nC: a\nC: b\nK: \ncdef|\n");
}

TEST_F(LineWriters, GchordLineGoesBeforeTheFirstOneOrAtTheEnd)
{
    run_text("X:1\nK:C\n%%gchord Am\ncdef|\n");
    ASSERT_TRUE(InsertGchordLine("%%gchord C"));
    expect_model_mirrors_buffer();
    EXPECT_EQ(buffer_line(2), "%%gchord C");
    EXPECT_EQ(buffer_line(3), "%%gchord Am");

    // A script without such a line takes the other path, where the new line becomes the last one
    // of the buffer.
    run_text("X:1\nK:C\n");
    ASSERT_TRUE(InsertGchordLine("%%gchord G"));
    expect_model_mirrors_buffer();
    EXPECT_EQ(buffer_line(buffer.GetLineCount() - 1), "%%gchord G");
}

TEST_F(LineWriters, LyricsEndEvenWhenNoteTokensCannotBeCounted)
{
    run_text("X:1\nL:1/8\nK:C\ncdef|\nw: a b c d\n");
    // A note in memory whose token still says rest: the walk must still end.
    voice_symbols[0][0].type = NOTE;
    for (ScriptToken& t : ScriptLineList[3].tokens)
        if (t.kind == TOKEN_NOTE)
            t.kind = TOKEN_REST;
    lyrics_store[0][0] = {"x", "y", "z", "w"};
    EXPECT_TRUE(WriteLyricLine(0, 0));
    expect_model_mirrors_buffer();
    EXPECT_FALSE(WriteLyricLine(0, 1));
}

TEST_F(LineWriters, TextAfterASymbolKeepsTheModelInStep)
{
    run_text("X:1\nL:1/8\nK:C\ncd ef|\n");
    // The blank after d belongs to its token, so the text inserted after symbol 1 comes after the
    // blank, directly before e.
    ASSERT_TRUE(InsertAtSymbol(0, 1, "[K:G]"));
    expect_model_mirrors_buffer();
    EXPECT_EQ(buffer_line(3), "cd [K:G]ef|");
    // Index -1 stands for the place before the first symbol.
    ASSERT_TRUE(InsertAtSymbol(0, -1, "\"A\""));
    EXPECT_EQ(buffer_line(3), "\"A\"cd [K:G]ef|");
    // A line break inside the text splits the script line, with CR and LF counting as one break.
    // What followed the c moves to the new line, and the model has to gain a line too.
    ASSERT_TRUE(InsertAtSymbol(0, 0, "x\r\ny"));
    expect_model_mirrors_buffer();
    EXPECT_EQ(buffer_line(3), "\"A\"cx");
    EXPECT_EQ(buffer_line(4), "yd [K:G]ef|");
    EXPECT_FALSE(InsertAtSymbol(0, 99, "z"));
}

}   // namespace
