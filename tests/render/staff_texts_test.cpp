/*
 * Builds short lines of symbols, runs one text-drawing function on them and checks the texts that
 * the recording device received. Most tests add notes and bars, call draw_all() and then the
 * function under test, and read the result back through texts() or shown(). The recorder keeps its
 * calls until rec.clear(), so a test that draws twice clears it in between. Recorded positions are
 * hundredths of a user unit, and a character byte counts as half the font size wide, which is
 * where the expected x values come from.
 */
#include "render/staff_texts.h"

#include "marks_fixture.h"

namespace {

class StaffTexts : public MarksTest {
protected:
    // These sizes feed the expected numbers below: lyrics start 23 under the staff and step by 1.1
    // * 12 = 13.2, and chord lines are 10 units, or 1000 device units, apart. The base set-up runs
    // first, so the values set here are the ones that stand.
    void SetUp() override
    {
        MarksTest::SetUp();
        current_format.vocalfont.size = 12;
        current_format.vocalspace = 23;
        current_format.vocalsep = 1.1f;
        current_format.gchordfont.size = 10;
        current_format.barlabelfont.size = 10;
    }
    std::vector<std::string> shown() const
    {
        std::vector<std::string> out;
        for (const lorv::RecordedCall& c : texts())
            out.push_back(c.text);
        return out;
    }
    // Replaces all lyric lines of voice 0; each inner vector is one verse, split into syllables.
    void lyrics(std::vector<std::vector<std::string>> lines)
    {
        lyrics_store[0].clear();
        for (auto& l : lines)
            lyrics_store[0].push_back(l);
    }
};

TEST_F(StaffTexts, BarNumbersEveryNBarsUnlessLabelled)
{
    for (int i = 1; i <= 8; ++i) {
        note(20.0f * i - 10, 22, 48);
        bar(20.0f * i).value_d = i;
    }
    // The last bar is number 8, which is also due at every fourth bar, so its label has to replace
    // the number: "4", "A" and no "8".
    std::snprintf(line_symbols.back().text, symbol_text_capacity, "%s", "A");
    draw_all();

    current_format.barnumbers = 4;
    draw_bar_numbers();
    EXPECT_EQ(shown(), (std::vector<std::string>{"4", "A"}));

    rec.clear();
    // A negative setting turns the numbers off but leaves the label.
    current_format.barnumbers = -1;
    draw_bar_numbers();
    EXPECT_EQ(shown(), (std::vector<std::string>{"A"}));
}

TEST_F(StaffTexts, BarNumberZeroShowsOnlyTheLineOpeningBarAtTheStaffStart)
{
    // Only this bar stands before the first note and so opens the line; bar 18 comes after a note
    // and stays without a number.
    bar(5).value_d = 17;
    note(20, 22, 48);
    bar(40).value_d = 18;
    draw_all();
    current_format.barnumbers = 0;
    draw_bar_numbers();
    const auto calls = texts();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "17");
    EXPECT_EQ(calls[0].args[0], 0);   // left-aligned at x 0
}

TEST_F(StaffTexts, ChordTextLinesStackUpwardsFromTheBase)
{
    SymbolRecord& s = note(50, 22, 48);
    // The text holds a backslash and an "n" as two characters, not a newline; that pair is the
    // line separator.
    std::snprintf(s.text, symbol_text_capacity, "%s", "C\\nG7");
    s.gchord_base = 40;
    draw_all();
    draw_gchord_texts();
    const auto calls = texts();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, "C");
    EXPECT_EQ(calls[1].text, "G7");
    EXPECT_EQ(calls[0].args[1] - calls[1].args[1], 1000);   // one font size higher
    // Indent 0.4 of the widest line ("G7": 10 units).
    EXPECT_EQ(calls[0].args[0], 4600);
}

// The screen editor writes annotations of staff and numbered voices with a
// leading "^" (above) or "_" (below); the sign is never shown.
TEST_F(StaffTexts, AnnotationSignsPlaceTheTextAboveOrBelowTheStaff)
{
    std::snprintf(note(20, 22, 48).text, symbol_text_capacity, "%s", "^Hi");
    std::snprintf(note(50, 22, 48).text, symbol_text_capacity, "%s", "_lo");
    std::snprintf(note(80, 22, 48).text, symbol_text_capacity, "%s", "G");
    draw_all();
    for (SymbolRecord& s : line_symbols)
        s.gchord_base = 30;
    // "_lo" is missing from this result because texts marked as below are left to
    // draw_below_annotations().
    draw_gchord_texts();
    EXPECT_EQ(shown(), (std::vector<std::string>{"Hi", "G"}));
    // The device y of a text at user y is 100 y plus the font's rise.
    const int rise = texts().at(0).args[1] - 3000;
    for (const lorv::RecordedCall& c : texts())
        EXPECT_EQ(c.args[1], 3000 + rise) << c.text;

    rec.clear();
    // The value goes in as the lowest point used so far and comes back lowered. From -4, a font
    // size of 10 puts the text at -14 or deeper, hence the limit of -1400.
    float bottom = -4;
    draw_below_annotations(bottom);
    const auto calls = texts();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "lo");
    EXPECT_LE(calls[0].args[1] - rise, -1400) << "not a font size under the notes";
    EXPECT_LT(bottom * 100, calls[0].args[1] - rise) << "what follows below would reach into it";

    // Without such a text nothing moves.
    for (SymbolRecord& s : line_symbols)
        if (s.text[0] == '_')
            s.text[0] = '\0';
    rec.clear();
    bottom = -4;
    draw_below_annotations(bottom);
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(bottom, -4);
}

TEST_F(StaffTexts, SplitKeepsGbkCharactersAndTheEighthLine)
{
    using Lines = std::vector<std::string>;
    EXPECT_EQ(split_gchord_lines("Am\\nD"), (Lines{"Am", "D"}));
    EXPECT_EQ(split_gchord_lines(""), (Lines{""}));
    // A separator at the end still opens a line, so the last one is empty.
    EXPECT_EQ(split_gchord_lines("a\\n"), (Lines{"a", ""}));
    // A trail byte 0x5C followed by "n" is part of its character.
    EXPECT_EQ(split_gchord_lines("\xD5\x5Cn"), (Lines{"\xD5\x5Cn"}));
    // At most eight lines come out; the eighth keeps the rest of the text, separator included.
    EXPECT_EQ(split_gchord_lines("1\\n2\\n3\\n4\\n5\\n6\\n7\\n8\\n9"),
              (Lines{"1", "2", "3", "4", "5", "6", "7", "8\\n9"}));
}

TEST_F(StaffTexts, AccidentalBytesBecomeSmallSigns)
{
    current_format.gchordfont.size = 10;
    ps_setfont_spec(current_format.gchordfont);
    // The hex escape ends after 81 because "m" is no hex digit.
    draw_text_with_accidentals("F\x81m", 20, 40);
    const auto calls = texts();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, "F");
    EXPECT_EQ(calls[0].args[0], 2000);
    // After "F" (5 units) the sign stands 3.5 further, the text goes on 7 after it.
    const std::vector<Outline> signs = outlines();
    ASSERT_FALSE(signs.empty());
    // The tolerance is just over one device unit, 0.01, to allow for rounding.
    EXPECT_NEAR(signs[0].xs[0], 28.5f, 0.011f);
    EXPECT_EQ(calls[1].text, "m");
    EXPECT_EQ(calls[1].args[0], 3550);

    // A GBK character whose second byte is 129 is text, not a sign; a sign
    // right before a GBK character is a sign.
    rec.clear();
    draw_text_with_accidentals("\xB0\x81", 20, 40);
    EXPECT_EQ(shown(), (std::vector<std::string>{"\xB0\x81"}));
    EXPECT_TRUE(outlines().empty());
    rec.clear();
    draw_text_with_accidentals("\x82\xD6\xD0", 20, 40);
    EXPECT_EQ(shown(), (std::vector<std::string>{"\xD6\xD0"}));
    EXPECT_FALSE(outlines().empty());
}

TEST_F(StaffTexts, HalfCharacterTest)
{
    // The second argument is the place of a cut. Cutting D5 5E after one byte splits the pair,
    // while cutting after both bytes, or after the "a" in front of it, does not. Positions outside
    // the text give false.
    EXPECT_FALSE(ends_in_half_char("ab^", 2));
    EXPECT_TRUE(ends_in_half_char("\xD5\x5E", 1));
    EXPECT_FALSE(ends_in_half_char("\xD5\x5E", 2));
    EXPECT_FALSE(ends_in_half_char("a\xD5\x5E", 1));
    EXPECT_FALSE(ends_in_half_char("abc", -3));
    EXPECT_FALSE(ends_in_half_char("abc", 99));
}

TEST_F(StaffTexts, LyricLinesLieBelowTheNotesAndVocalsepApart)
{
    struct Case {
        float note_bottom, first;
    };
    // The first line lies at the lower of -23 and one font size under the notes: -10 - 12 = -22
    // leaves it at -23, while -15 - 12 = -27 pushes it down.
    for (const Case c : {Case{-10, -23}, Case{-15, -27}}) {
        // Measuring and drawing must give the same positions, or the space reserved would not fit
        // what is drawn. The third argument, 5, is added under the last line: -23 - 13.2 - 5 =
        // -41.2.
        for (int measuring : {1, 0}) {
            measure_only = measuring;
            float bottom = 0;
            draw_lyrics(2, c.note_bottom, 5, bottom);
            EXPECT_FLOAT_EQ(voice_table[0].verse_y[0], c.first);
            EXPECT_FLOAT_EQ(voice_table[0].verse_y[1], c.first - 1.1f * 12);
            EXPECT_FLOAT_EQ(bottom, c.first - 1.1f * 12 - 5);
        }
    }
}

TEST_F(StaffTexts, OnlyTenLyricLinesAreLaidOut)
{
    measure_only = 1;
    float bottom = 0;
    // Eleven lines are asked for and ten are placed, the last at -23 - 9 * 13.2 = -141.8. An
    // eleventh would be written past the end of verse_y.
    draw_lyrics(11, 0, 0, bottom);
    EXPECT_FLOAT_EQ(bottom, -23 - 9 * 1.1f * 12);
    EXPECT_FLOAT_EQ(voice_table[0].verse_y[9], bottom);
    EXPECT_FLOAT_EQ(voice_table[0].line_end_x, 0);   // the field after verse_y untouched

    measure_only = 0;
    // The same limit has to hold when drawing: twelve stored verses give ten texts.
    std::vector<std::vector<std::string>> many(12, std::vector<std::string>{"la"});
    lyrics(many);
    note(100, 22, 48);
    draw_all();
    draw_lyrics(12, 0, 0, bottom);
    EXPECT_EQ(texts().size(), 10u);
}

TEST_F(StaffTexts, HyphenStandsMidwayAndAfterTheLastSyllable)
{
    lyrics({{"ly^", "rics", "end^"}});
    note(100, 22, 48);
    note(200, 22, 48);
    note(300, 22, 48);
    draw_all();
    float bottom = 0;
    draw_lyrics(1, 0, 0, bottom);
    const auto calls = texts();
    ASSERT_EQ(calls.size(), 5u);
    // Half a font size per byte: "ly" from 94 to 106, "rics" from 188.
    EXPECT_EQ(calls[0].text, "ly");
    EXPECT_EQ(calls[0].args[0], 9400);
    EXPECT_EQ(calls[1].text, "-");
    // The gap from 106 to 188 has its middle at 147; half the hyphen's width of 6 is taken off,
    // which gives 144.
    EXPECT_EQ(calls[1].args[0], 14400);
    EXPECT_EQ(calls[2].text, "rics");
    EXPECT_EQ(calls[2].args[0], 18800);
    EXPECT_EQ(calls[3].text, "end");
    EXPECT_EQ(calls[4].text, "-");
    // "end" is 18 wide and centred at 300, so it starts at 291; with no next syllable the hyphen
    // stands 5 after its end.
    EXPECT_EQ(calls[4].args[0], (291 + 18 + 5) * 100);
}

TEST_F(StaffTexts, GbkSyllableEndingInCaretByteIsNotCut)
{
    // 5E is also the code of "^", so looking at the last byte alone would cut the character in
    // half and add a hyphen.
    lyrics({{"\xD5\x5E", "^", "_"}});
    note(100, 22, 48);
    note(200, 22, 48);
    note(300, 22, 48);
    draw_all();
    float bottom = 0;
    draw_lyrics(1, 0, 0, bottom);
    // The character whole; a lone "^" is a hyphen at the note; "_" shows nothing.
    EXPECT_EQ(shown(), (std::vector<std::string>{"\xD5\x5E", "-"}));
    EXPECT_EQ(texts()[1].args[0], 20000);
}

TEST_F(StaffTexts, MissingSyllablesAndForeignSymbolsDrawNothing)
{
    lyrics({{"a"}});
    // Voice -1 is no index into the voice table or the lyrics, so the symbol has to be passed
    // over.
    rest(50, 48).voice = -1;
    note(100, 22, 48);
    note(200, 22, 48);   // beyond the stored syllables
    bar(250);
    draw_all();
    float bottom = 0;
    draw_lyrics(1, 0, 0, bottom);
    EXPECT_EQ(shown(), (std::vector<std::string>{"a"}));
}

}   // namespace
