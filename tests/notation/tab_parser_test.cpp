/*
 * Lines of tablature text go through parse_tab_music_line into a voice made on first use, and the
 * symbols that come out are checked either field by field or as short strings built by describe.
 * Everything passes through shared state: the voice tables, the pending finger text, the pending
 * ties and tokens, and the console. Table-driven tests therefore call SetUp again before each row,
 * while tests that call tab repeatedly without it add to the same voice and use growing symbol
 * indexes. The last test feeds generated lines and checks only the invariants of the stored
 * symbols.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notation/tab_convert.h"
#include "notation/tab_parser.h"
#include "parser_fixture.h"

namespace {

class TabParserTest : public ParserTest {
protected:
    void SetUp() override
    {
        ParserTest::SetUp();
        // The pending finger text is a global that waits for the next symbol. If one test left it
        // set, the first note of the next test would carry a foreign text2.
        pending_finger.clear();
    }
    // Parses one line into the tablature voice "T" (made on first use).
    void tab(const std::string& text)
    {
        // A second call keeps the voice and appends to it, which is why some tests expect the
        // count to go from 1 to 2 to 4. After SetUp the voice is made anew.
        if (voice_count == 0)
            current_voice = switch_voice("T style=tab");
        // Dropping the earlier tokens leaves pending_tokens with those of this line alone, so a
        // test can join them and compare the result with its text.
        ClearPendingTokens();
        parse_tab_music_line(text);
    }
    // A substring is enough, so a row can give just the start of a message that goes on with
    // details.
    bool reported(const std::string& text) const { return console.text().find(text) != std::string::npos; }

    // One symbol as a short text: type, heads (fret text, "-kind" for a tie,
    // "<" when tied from the previous note, "{marks}"), the length, then the
    // decorations, chord text and finger text when present.
    static std::string describe(const SymbolRecord& s)
    {
        std::string out;
        // Bars and time signatures return before the head and length code. The number is the bar
        // kind: "|" gives "|1" and "||" gives "|2".
        if (s.type == BAR)
            return "|" + std::to_string(s.value_a);
        if (s.type == TIMESIG)
            return "M";
        if (s.type == REST)
            out = s.hidden ? "R@" : "R";
        else if (s.type == NOTE)
            out = "N";
        else
            return "?" + std::to_string(s.type);
        // Grace notes lie in parallel lists, so one index g picks the string, the fret code and
        // the tie of the same note. A tie kind of 0 prints nothing.
        if (s.grace.count > 0) {
            out += " {";
            for (int g = 0; g < s.grace.count; ++g) {
                std::string t;
                fret_text(s.grace.pitches[g], s.grace.accidentals[g], t);
                out += t;
                if (s.grace.ties[g])
                    out += "-" + std::to_string(s.grace.ties[g]);
            }
            out += "}";
        }
        if (s.type == NOTE)
            for (int h = 0; h < s.head_count; ++h) {
                // In a tablature head, pitch holds the string number and accidental the fret code,
                // not a staff position and a sharp. String 3 with code 102 prints as "c5".
                const NoteHead& head = s.heads[h];
                std::string t;
                fret_text(head.pitch, head.accidental, t);
                out += " " + t;
                if (head.tie)
                    out += "-" + std::to_string(head.tie);
                if (head.tied_from)
                    out += "<";
                // Marks come after the tie and the "<", so the expected strings must keep that
                // order.
                if (head.mark_count) {
                    out += "{";
                    for (int m = 0; m < head.mark_count; ++m)
                        out += (m ? "," : "") + std::to_string(head.marks[m]);
                    out += "}";
                }
            }
        // The length is printed for rests and notes alike. A plain "c3" is 24, so "c3/" shows 12
        // and "c3*2" shows 48.
        out += " " + std::to_string(s.length);
        // Codes and texts are read with the same index. The text is added only when it is not
        // empty, so "!TRILL!" shows as "9" but "!trill!" as "500=trill".
        if (s.decorations.count) {
            out += " d:";
            for (int k = 0; k < s.decorations.count; ++k)
                out += (k ? "," : "") + std::to_string(s.decorations.codes[k]) +
                    (s.decorations.texts[k].empty() ? "" : "=" + s.decorations.texts[k]);
        }
        // Both texts are character arrays, so an empty one is recognised by its first character.
        // The digit after "t" is the text kind, as in "t0:Am" for "^Am".
        if (s.text[0])
            out += " t" + std::to_string(s.text_kind) + ":" + s.text;
        if (s.text2[0])
            out += " f:" + std::string(s.text2);
        return out;
    }
    std::vector<std::string> described()
    {
        std::vector<std::string> out;
        for (int i = 0; i < count(); ++i)
            out.push_back(describe(syms()[i]));
        return out;
    }
};

using Texts = std::vector<std::string>;

TEST_F(TabParserTest, LineToSymbols)
{
    struct Case {
        const char* line;
        Texts symbols;
    };
    const Case cases[] = {
        {"c3 d5 e0", {"N c3 24", "N d5 24", "N e0 24"}},
        {"a12 g0 ax", {"N a12 24", "N g0 24", "N ax 24"}},
        {"[a0b1c0]", {"N a0 b1 c0 24"}},
        {"[a0*2b1]", {"N a0 b1 24"}},
        {"[b1a0*2]", {"N b1 a0 48"}},
        {"c3*2 c3/ c3*3/2 c3** c3*/4", {"N c3 48", "N c3 12", "N c3 36", "N c3 96", "N c3 12"}},
        {"z z*2 @/", {"R 24", "R 48", "R@ 12"}},
        {"c5-H-c7", {"N c5-2 24", "N c7< 24"}},
        {"c5-P-c3-S-c9 b1-b1", {"N c5-3 24", "N c3-4< 24", "N c9< 24", "N b1-1 24", "N b1< 24"}},
        {"[a0-b1c2]", {"N a0-1 b1 c2 24"}},
        {"[(a0b1)c2]", {"N a0 b1 c2 24"}},
        {"[a0#Tb1+'X;:c2] [(La0)b1]", {"N a0 b1{210,208} c2{203,204,205} 24", "N a0{211} b1 24"}},
        {"..c3 VUc3 UVPc3", {"N c3 24 d:2", "N c3 24 d:213", "N c3 24 d:216"}},
        {"Ic3 &#Lc3", {"N c3 24 d:200", "N c3 24 d:209,210,211"}},
        {"!TRILL!c3 !trill!c3 !CODA!c3", {"N c3 24 d:9", "N c3 24 d:500=trill", "N c3 24 d:500=CODA"}},
        {"\"^Am\"c3 \"*G\"c3 \"C\"c3", {"N c3 24 t0:Am", "N c3 24 t1:G", "N c3 24 t2:C"}},
        {"\"_1 2\"c3 \"_p\"\"D7\"z", {"N c3 24 f:1 2", "R 24 t2:D7 f:p"}},
        {"{a0b2-H-}c3 {}d1", {"N {a0b2-2} c3 24", "N d1 24"}},
        {"c3 | d2 || e1", {"N c3 24", "|1", "N d2 24", "|2", "N e1 24"}},
    };
    for (const Case& c : cases) {
        // Starting over for each row makes described() hold the symbols of this line alone and
        // keeps ties or finger texts of the row before out of it.
        SetUp();
        tab(c.line);
        EXPECT_EQ(described(), c.symbols) << c.line << "\n" << console.text();
        EXPECT_EQ(syntax_error_count, 0) << c.line << "\n" << console.text();
    }
}

TEST_F(TabParserTest, ErrorsAreReportedAndParsingGoesOn)
{
    struct Case {
        const char* line;
        const char* message;
        Texts symbols;
    };
    // Each row fixes both the message and what survives. An unclosed chord is still stored, while
    // an unclosed grace group leaves nothing. A bad divisor leaves the length at 24, because 24
    // does not divide by 5 and 0 is refused.
    const Case cases[] = {
        // A blank inside the brackets: the chord is dropped, the rest read on.
        {"[a0 b1]", "Expecting note(abcdefg)", {"N b1 24"}},
        {"cq d1", "Unexpected symbol in chord,it should be digit or x", {"N d1 24"}},
        {")c3", "Unexpected tablature symbol", {"N c3 24"}},
        {"-c3", "Unexpected tablature symbol", {"N c3 24"}},
        {"c3 ? d1", "Unexpected tablature symbol '?'", {"N c3 24", "N d1 24"}},
        // Two characters are taken; the "-" left over is a plain tie.
        {"c3-Q-c3", "Unexpected tie Type", {"N c3-1 24", "N c3< 24"}},
        {"{a0", "Unbalanced grace note sequence", {}},
        {"{a0 b1}c3", "Unexpected symbol in grace note sequence", {"N c3 24"}},
        {"[a0b1", "Chord not closed", {"N a0 b1 24"}},
        // A zero divisor is reported like one that does not divide.
        {"c3/0 c3/5", "Bad length divisor", {"N c3 24", "N c3 24"}},
        {"\"_abc", "EOL reached while parsing guitar finger", {}},
        {"> c3", "No note before > sign", {"N c3 24"}},
    };
    for (const Case& c : cases) {
        SetUp();
        tab(c.line);
        EXPECT_TRUE(reported(c.message)) << c.line << "\n" << console.text();
        EXPECT_EQ(described(), c.symbols) << c.line << "\n" << console.text();
    }
}

TEST_F(TabParserTest, ListsAreCapped)
{
    // Twelve different marks: the symbol keeps ten.
    tab("I:;+'XuvT&#Lc3");
    // The lists must be cut along with the count, since readers such as describe index codes and
    // texts by the same k up to count.
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(syms()[0].decorations.count, max_decorations);
    EXPECT_EQ(syms()[0].decorations.codes.size(), static_cast<std::size_t>(max_decorations));
    EXPECT_EQ(syms()[0].decorations.texts.size(), static_cast<std::size_t>(max_decorations));

    // Thirty-five grace notes: thirty are kept.
    std::string graces = "{";
    // Taking i modulo 10 keeps every fret to one digit, so the group reads a0 to a9 over and over.
    for (int i = 0; i < 35; ++i)
        graces += "a" + std::to_string(i % 10);
    tab(graces + "}c3");
    // No SetUp came between, so the note with the grace group is the second symbol of the voice,
    // at index 1.
    ASSERT_EQ(count(), 2);
    const GraceNotes& g = syms()[1].grace;
    EXPECT_EQ(g.count, max_grace_notes);
    EXPECT_EQ(g.pitches.size(), static_cast<std::size_t>(max_grace_notes));
    EXPECT_EQ(g.ties.size(), static_cast<std::size_t>(max_grace_notes));

    // A chord of twelve tied heads carries ten ties to the next note.
    tab("[a0-b0-c0-d0-e0-f0-g0-a1-b1-c1-d1-e1-] a0");
    EXPECT_EQ(pending_ties.count, 0);   // taken by the last note
    // The tied chord and the single note are symbols 2 and 3, after the two made above.
    ASSERT_EQ(count(), 4);
    EXPECT_EQ(syms()[2].head_count, 12);
    EXPECT_EQ(syms()[3].heads[0].tied_from, 1);
    EXPECT_EQ(syntax_error_count, 0) << console.text();
}

TEST_F(TabParserTest, OnlyTheFirstTenTiedHeadsOfAChordAreTiedInto)
{
    // Ties pair heads by string. Twelve tied heads: the ten kept are on strings
    // a to e, so the ties of the last two (strings f and g) go nowhere.
    tab("[a0-b0-c0-d0-e0-a1-b1-c1-d1-e1-f0-g0-]");
    ASSERT_EQ(count(), 1);
    ASSERT_EQ(syms()[0].head_count, 12);
    // The limit applies to the ties handed on, not to the heads, so even the two heads whose ties
    // are dropped keep their own tie value.
    for (int h = 0; h < 12; ++h)
        EXPECT_EQ(syms()[0].heads[h].tie, TIE_PLAIN) << h;   // every head shows its tie
    EXPECT_EQ(pending_ties.count, parser_tie_limit);
    // The frets need not agree: e2 is tied into although the chord before had e0 and e1. The f and
    // g heads come first here, which shows that the position in the chord does not matter either.
    tab("[f0g0a0e2]");
    ASSERT_EQ(count(), 2);
    ASSERT_EQ(syms()[1].head_count, 4);
    EXPECT_EQ(syms()[1].heads[0].tied_from, 0);
    EXPECT_EQ(syms()[1].heads[1].tied_from, 0);
    EXPECT_EQ(syms()[1].heads[2].tied_from, 1);
    EXPECT_EQ(syms()[1].heads[3].tied_from, 1);
    EXPECT_EQ(syntax_error_count, 0) << console.text();
}

TEST_F(TabParserTest, FingerTextIsCutAtFiftyAndStoredInTwenty)
{
    const std::string sixty(60, 'f');
    // Sixty characters are enough to bring the message, and the text is still used: its first
    // twenty characters reach the note.
    tab("\"_" + sixty + "\"c3");
    EXPECT_TRUE(reported("String for guitar finger too long")) << console.text();
    ASSERT_GE(count(), 1);
    EXPECT_EQ(std::string(syms()[0].text2), std::string(20, 'f'));

    // A fresh voice makes index 0 the note of the second line. Two finger texts before one note do
    // not add up: the later one replaces the earlier, with a message.
    SetUp();
    tab("\"_one\"\"_two\"c3");
    EXPECT_TRUE(reported("Overwrite unused guitar finger"));
    EXPECT_STREQ(syms()[0].text2, "two");
}

TEST_F(TabParserTest, RestsBeamLikeNotesAndBlanksEndBeams)
{
    // The blank splits the line into a beam of three, with the rest in its middle, and a beam of
    // two. The rest at index 1 neither starts nor breaks the first beam.
    tab("c3/z/d2/ e1/e1/");
    ASSERT_EQ(count(), 5);
    EXPECT_EQ(syms()[0].beam_start, 1);
    EXPECT_EQ(syms()[1].beam_start, 0);
    EXPECT_EQ(syms()[2].beam_end, 1);
    EXPECT_EQ(syms()[3].beam_start, 1);
    EXPECT_EQ(syms()[4].beam_end, 1);
    EXPECT_EQ(syms()[4].line_end, 1);
    // A rest becomes the last note: broken rhythm acts on it and shows it.
    SetUp();
    // The ">" lengthens the rest by half and halves the note: 24 becomes 36 and 12, and the sum
    // stays 48. The rest is written "@", which alone would be hidden.
    tab("@>c3");
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(syms()[0].length, 36);
    EXPECT_EQ(syms()[0].hidden, 0);
    EXPECT_EQ(syms()[1].length, 12);
}

TEST_F(TabParserTest, SlursTupletsAndChordTies)
{
    // "(<" is a slur start here, and the "<" broken rhythm.
    tab("(3c3c3c3 (<c3 d3) [a0b1]-[a0b1]");
    // Seven symbols: three notes of the triplet, the two slurred notes and the two chords. The
    // tuplet numbers are checked on the first note of its group.
    ASSERT_EQ(count(), 7);
    EXPECT_EQ(syms()[0].tuplet_p, 3);
    EXPECT_EQ(syms()[0].tuplet_r, 3);
    EXPECT_EQ(syms()[3].slur_starts, 1);
    EXPECT_EQ(syms()[3].hairpin_start, 0);
    EXPECT_EQ(syms()[4].slur_ends, 1);
    // A tie after a chord is drawn as a slur to the next note.
    EXPECT_EQ(syms()[5].slur_starts, 1);
    EXPECT_EQ(syms()[6].slur_ends, 1);
    EXPECT_EQ(syntax_error_count, 0) << console.text();
}

TEST_F(TabParserTest, InlineFields)
{
    // K: is read but not applied; M: makes its symbol and ends the beam.
    tab("c3/[K:G]d3/ e3/[M:3/4]f3/");
    ASSERT_EQ(count(), 5);
    // Three different things end these beams: the K: field after c3, though it leaves no symbol,
    // the blank after d3 and the M: field after e3.
    EXPECT_EQ(syms()[0].beam_end, 1);
    EXPECT_EQ(syms()[1].beam_end, 1);
    EXPECT_EQ(syms()[2].beam_end, 1);
    EXPECT_EQ(syms()[3].type, TIMESIG);
    EXPECT_EQ(syms()[4].beam_start, 1);
    // The counters prove that both fields were met. Without them the checks in the loop would pass
    // unnoticed if a token were absent.
    int field_tokens = 0, inline_tokens = 0;
    for (const ScriptToken& t : pending_tokens) {
        if (t.text == "[K:G]") {
            ++field_tokens;
            EXPECT_EQ(t.kind, TOKEN_TEXT);
        }
        if (t.text == "[M:3/4]") {
            ++inline_tokens;
            EXPECT_EQ(t.kind, TOKEN_INLINE_FIELD);
        }
    }
    EXPECT_EQ(field_tokens, 1);
    EXPECT_EQ(inline_tokens, 1);
}

TEST_F(TabParserTest, TokensGiveTheLineBackAndTextsStartTheNextSymbol)
{
    const std::string text = "\"_1\"c3 \"C\"[a0b1] | z ";
    tab(text);
    std::string joined;
    std::vector<int> kinds;
    for (const ScriptToken& t : pending_tokens) {
        // Every token takes part in the join, including those that make no symbol, so a lost or
        // doubled blank would show as a difference.
        joined += t.text;
        if (IsSymbolTokenKind(t.kind))
            kinds.push_back(t.kind);
    }
    EXPECT_EQ(joined, text);
    // The chord gives one note token, and the two quoted texts give none of their own, so the four
    // kinds match line_symbol_count.
    EXPECT_EQ(kinds, (std::vector<int>{TOKEN_NOTE, TOKEN_NOTE, TOKEN_BAR, TOKEN_REST}));
    ASSERT_GE(pending_tokens.size(), 2u);
    EXPECT_EQ(pending_tokens[0].text, "\"_1\"c3 ");
    EXPECT_EQ(line_symbol_count, 4);
}

TEST_F(TabParserTest, StyleNamesAndVoiceTests)
{
    struct Style {
        const char* name;
        int clef;
    };
    // clang-format off
    const Style styles[] = {
        {"frenchtab", 50},   {"guitartab", 51},   {"spanishtab", 51},  {"italiantab", 52},
        {"italian7tab", 53}, {"spanish5tab", 54}, {"banjo5tab", 54},   {"spanish4tab", 55},
        {"banjo4tab", 55},   {"ukuleletab", 55},  {"french5tab", 56},  {"french4tab", 57},
        {"italian5tab", 58}, {"italian4tab", 59}, {"china7tab", 60},   {"standardtab", 61},
        {"china5tab", 62},   {"china4tab", 63},
        // clang-format on
    };
    for (const Style& s : styles) {
        KeyRecord key;
        EXPECT_EQ(tab_clef_type(s.name, key), 1) << s.name;
        EXPECT_EQ(key.clef_type, s.clef) << s.name;
    }
    KeyRecord key;
    // The value set beforehand shows that a refused name leaves the clef type alone. Names must
    // match exactly: a capital letter or a trailing blank is enough to refuse them.
    key.clef_type = 3;
    EXPECT_EQ(tab_clef_type("StandardTab", key), 0);
    EXPECT_EQ(tab_clef_type("guitartab ", key), 0);
    EXPECT_EQ(key.clef_type, 3);

    const int staff = switch_voice("S");
    const int tabv = switch_voice("T style=tab");
    // Without a voice field the current voice decides. A closed "[V:...]" at the start overrides
    // it in both directions, with blanks around the name ignored, and an unclosed one does not
    // count.
    current_voice = staff;
    EXPECT_EQ(is_tab_music_line("c d e"), 0);
    EXPECT_EQ(is_tab_music_line("[V:T] c3"), 1);
    EXPECT_EQ(is_tab_music_line("[V: T ] c3"), 1);
    EXPECT_EQ(is_tab_music_line("[V:T c3"), 0);
    current_voice = tabv;
    EXPECT_EQ(is_tab_music_line("c3"), 1);
    EXPECT_EQ(is_tab_music_line("[V:S] c"), 0);
    EXPECT_EQ(all_selected_voices_tab(), 0);
    // The staff voice made the answer 0 while it was selected. Once deselected it is left out, and
    // the tablature voice alone decides.
    voice_table[staff].selected = 0;
    EXPECT_EQ(all_selected_voices_tab(), 1);
}

TEST_F(TabParserTest, InlineVoiceFieldsMakeTheirVoicesFirst)
{
    tab("c3 [V:U style=tab] d1");
    ASSERT_EQ(voice_count, 2);
    EXPECT_EQ(voice_table[1].style, STYLE_TAB);
    EXPECT_EQ(current_voice, 1);
    // The field splits the line: c3 stays in voice 0, and d1, on string 4, goes to the new voice,
    // which remains current afterwards.
    ASSERT_EQ(count(0), 1);
    ASSERT_EQ(count(1), 1);
    EXPECT_EQ(voice_symbols[1][0].heads[0].pitch, 4);
}

TEST_F(TabParserTest, ScratchParseKeepsThePendingFingerText)
{
    // The finger text has no note after it on this line, so it stays pending. The scratch parse
    // must use its own "i" and leave both this text and the current voice as they were.
    tab("\"_p\"");
    const int voice = current_voice;
    parse_into_scratch_voice(voice, "\"_i\"b2");
    ASSERT_EQ(voice_table[scratch_voice].symbol_count, 1);
    EXPECT_STREQ(voice_symbols[scratch_voice][0].text2, "i");
    EXPECT_EQ(pending_finger, "p");
    EXPECT_EQ(current_voice, voice);
}

}   // namespace

namespace {

// Lines made of the tablature alphabet in any order read without harm: the
// voice's count matches its vector and every note has heads.
TEST_F(TabParserTest, AnyLineReadsSafely)
{
    const std::string alphabet = "abcdefgxz@[](){}-HPS*/0123456789\"_^|:!V.U ,<>#&'+;LIXTuv";
    // A fixed seed gives the same lines on every run, so a failure can be repeated.
    unsigned state = 12345;
    auto next = [&state] {
        // Unsigned arithmetic wraps by definition, which the generator relies on. The result is
        // taken from the upper bits because the low bits of such a generator repeat after few
        // steps.
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7fff;
    };
    // Nothing is reset between the lines, so ties, finger texts and the current voice left by one
    // line are met by the next. Lengths run from 0 to 39, which includes empty lines.
    for (int n = 0; n < 3000; ++n) {
        std::string text;
        const int length = static_cast<int>(next() % 40);
        for (int i = 0; i < length; ++i)
            text += alphabet[next() % alphabet.size()];
        tab(text);
    }
    // Inline "[V:...]" fields may have made further voices on the way.
    for (int v = 0; v < voice_count; ++v) {
        ASSERT_EQ(static_cast<int>(syms(v).size()), count(v)) << v;
        for (const SymbolRecord& s : syms(v)) {
            // Bars, time signatures and other symbols are passed over. Rests are held to the same
            // rule as notes and must have at least one head.
            if (s.type != NOTE && s.type != REST)
                continue;
            ASSERT_GE(s.head_count, 1);
            ASSERT_EQ(s.head_count, static_cast<int>(s.heads.size()));
            EXPECT_LE(s.decorations.count, max_decorations);
            EXPECT_LE(s.grace.count, max_grace_notes);
        }
    }
    // The checks above would also pass on empty voices, so this makes sure that the lines did
    // produce symbols.
    EXPECT_GT(count(0), 100);
}

}   // namespace
