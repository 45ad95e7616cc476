/*
 * Feeds short lines of music text to the parser and checks the symbol records, console messages
 * and tokens that come out. Most cases go through the fixture's line(), which makes voice 1 when
 * there is none and appends to the current voice, so a second line() in one test continues the
 * first. Lengths are integers with 24 for the eighth note that the fixture sets as the unit, so a
 * quarter is 48 and a sixteenth 12. A few tests call the key change, scratch voice and field
 * functions directly instead of going through a line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser_fixture.h"

namespace {

using MusicLineTest = ParserTest;

// Searches all console text since the last clear, so a match does not tell which line or symbol
// caused the message.
bool reported(const lorv::ConsoleCapture& c, const std::string& text)
{
    return c.text().find(text) != std::string::npos;
}

TEST_F(MusicLineTest, EighthNotesBeamUntilABlankOrTheLineEnd)
{
    // The blank closes the first beam at d and the line end closes the second at f, so the notes
    // pair up as 0-1 and 2-3.
    line("cd ef");
    ASSERT_EQ(count(), 4);
    for (const SymbolRecord& s : syms()) {
        EXPECT_EQ(s.type, NOTE);
        EXPECT_EQ(s.length, 24);
        EXPECT_EQ(s.head_count, 1);
        EXPECT_EQ(s.flags, 1);
    }
    EXPECT_EQ(syms()[0].beam_start, 1);
    EXPECT_EQ(syms()[1].beam_end, 1);
    EXPECT_EQ(syms()[2].beam_start, 1);
    EXPECT_EQ(syms()[3].beam_end, 1);
    EXPECT_EQ(syms()[3].line_end, 1);
    EXPECT_EQ(syms()[1].line_end, 0);
    EXPECT_EQ(line_symbol_count, 4);
}

TEST_F(MusicLineTest, PitchesAccidentalsAndLengths)
{
    struct Case {
        const char* text;
        // Pitch counts scale steps, seven to the octave: C is 16 and c is 23, so c' is 23 + 7 = 30
        // and C,, is 16 - 14 = 2. An x gets 1000 instead of a step.
        int pitch;
        // The sign is kept apart from the pitch, so every spelling of c stays at 23: 1 for ^, 2
        // for =, 3 for _, 4 for ^^ and 5 for __.
        int accidental;
        // The unit 24 times the written factor: c3/2 gives 24 * 3 / 2 = 36, and each bare slash
        // halves, so c// gives 6. A factor of 0 leaves the unit length.
        int length;
    };
    // clang-format off
    const Case cases[] = {
        {"C", 16, 0, 24}, {"B", 22, 0, 24}, {"c", 23, 0, 24}, {"b", 29, 0, 24},
        {"c'", 30, 0, 24}, {"C,,", 2, 0, 24}, {"^c", 23, 1, 24}, {"=c", 23, 2, 24},
        {"_c", 23, 3, 24}, {"^^c", 23, 4, 24}, {"__c", 23, 5, 24}, {"x", 1000, 0, 24},
        {"c2", 23, 0, 48}, {"c3/2", 23, 0, 36}, {"c/", 23, 0, 12}, {"c//", 23, 0, 6},
        {"c/4", 23, 0, 6}, {"c0", 23, 0, 24}, {"c3", 23, 0, 72},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each row needs a fresh engine state: line() appends, so without this the second row
        // would find two notes, and old messages would still be in the console.
        SetUp();
        line(c.text);
        ASSERT_EQ(count(), 1);
        EXPECT_EQ(syms()[0].heads[0].pitch, c.pitch);
        EXPECT_EQ(syms()[0].heads[0].accidental, c.accidental);
        EXPECT_EQ(syms()[0].length, c.length);
        EXPECT_EQ(console.text(), "");
    }
}

TEST_F(MusicLineTest, OctaveShiftOfTheVoiceClefIsAdded)
{
    // The voice is made before line() runs, which then keeps it instead of making its own plain
    // voice 1. The clef's -8 lowers the stored pitch by one octave, seven steps.
    current_voice = switch_voice("1 clef=treble-8");
    line("c");
    EXPECT_EQ(syms()[0].heads[0].pitch, 23 - 7);
}

TEST_F(MusicLineTest, ZeroOrBadDivisorIsReportedNotDividedBy)
{
    for (const char* text : {"c/0", "c/0d", "c/7", "c9999999999999/0"}) {
        SCOPED_TRACE(text);
        SetUp();
        line(text);
        // Not an exact count, because "c/0d" holds a second note.
        ASSERT_GE(count(), 1);
        // A refused divisor must still leave a usable, positive length.
        EXPECT_GT(syms()[0].length, 0);
        EXPECT_TRUE(reported(console, "Bad length divisor"));
    }
}

TEST_F(MusicLineTest, HugeMultiplierStaysInRange)
{
    line("c99999999999999999");
    ASSERT_EQ(count(), 1);
    // The factor is far beyond a 32-bit int, where an unchecked product could wrap to zero or
    // below. Just the sign is checked, not the value the parser settles on.
    EXPECT_GT(syms()[0].length, 0);
}

TEST_F(MusicLineTest, ChordsInBracketsOrPlusSigns)
{
    // The factor may follow the bracket or stand at each head; both spellings must give 24 * 2 =
    // 48 on the symbol and on each of its heads.
    line("[CEG]2 [C2E2G2] +ce+");
    ASSERT_EQ(count(), 3);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(syms()[i].head_count, 3);
        EXPECT_EQ(syms()[i].length, 48);
        for (const NoteHead& h : syms()[i].heads)
            EXPECT_EQ(h.length, 48);
        // E lies two steps above C: 16 + 2 = 18.
        EXPECT_EQ(syms()[i].heads[1].pitch, 18);
    }
    EXPECT_EQ(syms()[2].head_count, 2);
    EXPECT_EQ(console.text(), "");
}

TEST_F(MusicLineTest, ChordLeftOpenKeepsTheHeadsRead)
{
    line("[CE");
    ASSERT_EQ(count(), 1);
    // Both heads read before the line ran out stay in the symbol, along with the message.
    EXPECT_EQ(syms()[0].head_count, 2);
    EXPECT_TRUE(reported(console, "Chord not closed"));
}

TEST_F(MusicLineTest, UnreadableChordHeadDropsTheChord)
{
    // The ^ has no note letter after it, which makes the second head unreadable. The loop below
    // does not fix how many symbols survive, just that none is a note with several heads.
    line("[C ^]d");
    EXPECT_TRUE(reported(console, "Expecting note"));
    for (const SymbolRecord& s : syms())
        EXPECT_EQ(s.type == NOTE && s.head_count > 1, false);
}

TEST_F(MusicLineTest, ChordHeadsCarryTiesAndSlursInside)
{
    // Inside the brackets slurs and ties belong to single heads, not to the symbol: "(" and "-" go
    // to the c, ")" to the e.
    line("[(c-e)]c");
    ASSERT_EQ(count(), 2);
    const SymbolRecord& chord = syms()[0];
    EXPECT_EQ(chord.heads[0].slur_start, 1);
    EXPECT_EQ(chord.heads[0].tie, 1);
    EXPECT_EQ(chord.heads[1].slur_end, 1);
    // The tie is completed on the head of the next note, which has the same pitch as the chord's
    // lower head.
    EXPECT_EQ(syms()[1].heads[0].tied_from, 1);
}

TEST_F(MusicLineTest, BrokenRhythm)
{
    struct Case {
        const char* text;
        int first;
        int second;
    };
    // The pair keeps its total while time moves across the sign. One > moves half of the second
    // note (24 + 12 = 36, 12 left), two move three quarters (42 and 6), three move seven eighths
    // (45 and 3).
    const Case cases[] = {
        {"c>d", 36, 12}, {"c>>d", 42, 6}, {"c>>>d", 45, 3}, {"c<d", 12, 36}, {"c2>d2", 72, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetUp();
        line(c.text);
        ASSERT_EQ(count(), 2);
        EXPECT_EQ(syms()[0].length, c.first);
        // The first note is already stored when the sign is read, so its head must be changed
        // together with the symbol or the two lengths would disagree.
        EXPECT_EQ(syms()[0].heads[0].length, c.first);
        EXPECT_EQ(syms()[1].length, c.second);
    }
}

TEST_F(MusicLineTest, SignsWithoutANoteAreReported)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"-c", "Unexpected symbol"}, {")c", "Unexpected symbol"},
        {">c", "No note before > sign"}, {"<c", "No note before < sign"},
        {"<)c", "Unexpected symbol"}, {"c y", "Unexpected symbol 'y'"},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetUp();
        line(c.text);
        EXPECT_TRUE(reported(console, c.message)) << console.text();
        // A refused sign must leave nothing on the note that follows it. Each row has a c to
        // supply record 0.
        EXPECT_EQ(syms()[0].slur_starts + syms()[0].slur_ends, 0);
    }
}

TEST_F(MusicLineTest, TiesSlursAndHairpins)
{
    // Gives eight notes at 0 to 7: the tied pair, the slurred pair, then two hairpin pairs. Right
    // after "(" or right before ")" the signs < and > mean a hairpin, not broken rhythm.
    line("c-c (de) (<f g<) (>a b>)");
    ASSERT_EQ(count(), 8);
    // On single notes a tie is counted in the same fields as a slur.
    EXPECT_EQ(syms()[0].slur_starts, 1);
    EXPECT_EQ(syms()[1].slur_ends, 1);
    // Once the second c has taken the tie, the voice must not offer it to a later note.
    EXPECT_EQ(voice_table[0].pending_tie, 0);
    EXPECT_EQ(syms()[2].slur_starts, 1);
    EXPECT_EQ(syms()[3].slur_ends, 1);
    // Hairpins opened with < are numbered 1 and those opened with > are 2, at both ends.
    EXPECT_EQ(syms()[4].hairpin_start, 1);
    EXPECT_EQ(syms()[5].hairpin_end, 1);
    EXPECT_EQ(syms()[6].hairpin_start, 2);
    EXPECT_EQ(syms()[7].hairpin_end, 2);
    EXPECT_EQ(console.text(), "");
}

TEST_F(MusicLineTest, TieCrossesTheLineEndOfItsVoice)
{
    // The tie waits in the voice, not in the line, so the next call's first note, record 1, still
    // receives it.
    line("c-");
    line("c");
    EXPECT_EQ(syms()[1].slur_ends, 1);
}

TEST_F(MusicLineTest, Tuplets)
{
    struct Case {
        const char* text;
        int p, q, r;
    };
    // A q that is not written stays 0, while a missing r takes the value of p: "(5:4gabcd" gives
    // 5, 4, 5. In "(3::2ab" the empty middle place lets r be given without q.
    const Case cases[] = {{"(3abc", 3, 0, 3}, {"(3:2:3abc", 3, 2, 3}, {"(3::2ab", 3, 0, 2}, {"(5:4gabcd", 5, 4, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetUp();
        line(c.text);
        EXPECT_EQ(syms()[0].tuplet_p, c.p);
        EXPECT_EQ(syms()[0].tuplet_q, c.q);
        EXPECT_EQ(syms()[0].tuplet_r, c.r);
        // Only the first note of the group carries the numbers.
        EXPECT_EQ(syms()[1].tuplet_p, 0);
    }
}

TEST_F(MusicLineTest, BarsAndEndings)
{
    struct Case {
        const char* text;
        // 0 stands for an ending written without a bar line, as in "[2".
        int kind;
        // 0 means no ending was written, so an ending written as the digit 0 is stored as 10 to
        // keep the two apart.
        int ending;
    };
    // clang-format off
    const Case cases[] = {
        {"|", 1, 0}, {"||", 2, 0}, {"|:", 3, 0}, {":|", 4, 0}, {"::", 5, 0}, {"[|", 6, 0},
        {"|]", 7, 0}, {"[|]", 8, 0}, {"[:]", 9, 0}, {"|1", 1, 1}, {":|2", 4, 2}, {"[2", 0, 2},
        {"|0", 1, 10}, {"[0", 0, 10},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetUp();
        line(c.text);
        ASSERT_EQ(count(), 1);
        EXPECT_EQ(syms()[0].type, BAR);
        EXPECT_EQ(syms()[0].value_a, c.kind);
        EXPECT_EQ(syms()[0].value_b, c.ending);
        EXPECT_EQ(console.text(), "");
    }
}

TEST_F(MusicLineTest, ASingleColonIsNoBar)
{
    line("c:d");
    EXPECT_TRUE(reported(console, "Unexpected symbol ':'"));
    // The stray colon is reported and skipped, and both notes around it are kept.
    EXPECT_EQ(count(), 2);
}

TEST_F(MusicLineTest, DecorationCodes)
{
    // The twelve signs stand in the order of their codes, so note i carries code i + 1: ~ is 1, v
    // is 7, S is 12.
    line("~c.cJcMcHcucvcRcTcKckcSc");
    ASSERT_EQ(count(), 12);
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(syms()[i].decorations.count, 1);
        EXPECT_EQ(syms()[i].decorations.codes[0], i + 1);
    }
    SetUp();
    // Names between exclamation marks share the codes of the letters, in upper or lower case:
    // segno is 12 like S, TRILL is 9 like T. A name with no code of its own, here fermata, gets
    // 500 and its text is kept beside it.
    line("!segno!c !TRILL!d !(!!)!!coda!e !fermata!f");
    ASSERT_EQ(count(), 4);
    EXPECT_EQ(syms()[0].decorations.codes, std::vector<int>{12});
    EXPECT_EQ(syms()[1].decorations.codes, std::vector<int>{9});
    EXPECT_EQ(syms()[2].decorations.codes, (std::vector<int>{13, 14, 15}));
    EXPECT_EQ(syms()[3].decorations.codes, std::vector<int>{500});
    EXPECT_EQ(syms()[3].decorations.texts[0], "fermata");
    EXPECT_EQ(decoration_letter(12), 'S');
    EXPECT_STREQ(decoration_name(7), "DOWNBOW");
}

TEST_F(MusicLineTest, DecorationsOnABar)
{
    // Decorations wait for the next symbol of the line, and that may be a bar.
    line("c !segno!|");
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(syms()[1].type, BAR);
    EXPECT_EQ(syms()[1].decorations.codes, std::vector<int>{12});
}

TEST_F(MusicLineTest, MoreThanTenDecorationsAreCappedWhileReading)
{
    std::string text;
    for (int i = 0; i < 25; ++i)
        text += "!d" + std::to_string(i) + "!";
    // The first c has 25 named decorations before it. For the chord, dots before the bracket and
    // between its heads count towards one and the same limit.
    line(text + "c..........[c.....e.f]");
    ASSERT_EQ(count(), 2) << console.text();
    for (const SymbolRecord& s : syms()) {
        // The count and both lists must stop together, since entry i of one describes entry i of
        // the others.
        EXPECT_EQ(s.decorations.count, max_decorations);
        EXPECT_EQ(s.decorations.codes.size(), 10u);
        EXPECT_EQ(s.decorations.texts.size(), 10u);
    }
    // The first ten are kept, d0 to d9, and the later ones dropped.
    EXPECT_EQ(syms()[0].decorations.texts[9], "d9");
}

TEST_F(MusicLineTest, GraceNotes)
{
    // The @ inside the second group turns the style from 1 to 0.
    line("{gf}c {@^A,}d");
    ASSERT_EQ(count(), 2);
    const GraceNotes& g = syms()[0].grace;
    EXPECT_EQ(g.count, 2);
    EXPECT_EQ(g.style, 1);
    // The same step scale as for notes: g is 23 + 4 = 27 and f is 26.
    EXPECT_EQ(g.pitches, (std::vector<int>{27, 26}));
    const GraceNotes& h = syms()[1].grace;
    EXPECT_EQ(h.style, 0);
    // A is 16 + 5 = 21 and the comma takes off an octave, which leaves 14.
    EXPECT_EQ(h.pitches, std::vector<int>{14});
    EXPECT_EQ(h.accidentals, std::vector<int>{1});
}

TEST_F(MusicLineTest, MoreThanThirtyGraceNotesAreCapped)
{
    line("{" + std::string(45, 'g') + "}c");
    // The surplus is still read up to the closing brace; otherwise leftover g's would turn up as
    // ordinary notes.
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(syms()[0].grace.count, max_grace_notes);
    EXPECT_EQ(syms()[0].grace.pitches.size(), 30u);
}

TEST_F(MusicLineTest, GraceGroupErrors)
{
    line("{g1h}c");
    EXPECT_TRUE(reported(console, "Unexpected symbol in grace note sequence"));
    SetUp();
    line("{gab");
    EXPECT_TRUE(reported(console, "Unbalanced grace note sequence"));
    // The open group swallows the rest of the line, so its letters do not become notes.
    EXPECT_EQ(count(), 0);
}

TEST_F(MusicLineTest, RestsAndHiddenRests)
{
    line("z2 @ Z");
    ASSERT_EQ(count(), 3);
    EXPECT_EQ(syms()[0].type, REST);
    EXPECT_EQ(syms()[0].length, 48);
    // Both @ and Z make a rest, but only @ makes a hidden one.
    EXPECT_EQ(syms()[1].hidden, 1);
    EXPECT_EQ(syms()[2].hidden, 0);
    EXPECT_EQ(syms()[0].beam_start, 0);
}

TEST_F(MusicLineTest, JianpuRestsBeamLikeNotes)
{
    current_voice = switch_voice("1 style=jianpu");
    line("zc d");
    // In this style the eighth rest opens the beam that c closes, whereas the default style gives
    // a rest no beam.
    EXPECT_EQ(syms()[0].beam_start, 1);
    EXPECT_EQ(syms()[1].beam_end, 1);
}

TEST_F(MusicLineTest, ChordTexts)
{
    // Texts longer than 40 characters are cut to 40.
    line("\"G\"c \"" + std::string(60, 'x') + "\"d");
    EXPECT_STREQ(syms()[0].text, "G");
    EXPECT_EQ(std::string(syms()[1].text), std::string(40, 'x'));
    SetUp();
    // A symbol holds one chord text, so the second replaces the first, which is reported.
    line("\"A\"\"B\"c");
    EXPECT_STREQ(syms()[0].text, "B");
    EXPECT_TRUE(reported(console, "Overwrite unused guitar chord"));
    SetUp();
    line("\"Am|");
    EXPECT_TRUE(reported(console, "EOL reached while parsing guitar chord"));
    SetUp();
    // A bar takes the waiting chord text just as a note does.
    line("\"C\"|");
    EXPECT_STREQ(syms()[0].text, "C");
}

TEST_F(MusicLineTest, LineEnds)
{
    // The C++ literal holds a single backslash; at the end of the line it suppresses the line end
    // that d would get.
    line("cd \\");
    EXPECT_EQ(syms()[1].line_end, 0);
    SetUp();
    // Two backslashes in the text break the line in the middle, so d and f both get a line end.
    line("cd \\\\ ef");
    EXPECT_EQ(syms()[1].line_end, 1);
    EXPECT_EQ(syms()[3].line_end, 1);
    SetUp();
    // Must come after SetUp(), which sets the option to 0.
    current_format.continueall = 1;
    line("cd");
    EXPECT_EQ(syms()[1].line_end, 0);
    // With lines joined the beam stays open too, so that the next line may continue it.
    EXPECT_EQ(syms()[1].beam_end, 0);
}

TEST_F(MusicLineTest, InlineFieldsOfTheTuneBody)
{
    line("c[K:G]d[M:3/4]e[L:1/16]f");
    // Four notes plus one symbol each for the key and the meter; the length field adds none.
    ASSERT_EQ(count(), 6);
    EXPECT_EQ(syms()[1].type, KEYSIG);
    EXPECT_EQ(syms()[1].value_b, 1);
    EXPECT_EQ(syms()[1].value_d, ACC_SHARP);
    // Tonic letters count from A as 0, so C is 2 and G is 6.
    EXPECT_EQ(syms()[1].key_root, 6);
    EXPECT_EQ(syms()[3].type, TIMESIG);
    EXPECT_EQ(syms()[3].value_a, 3);
    EXPECT_EQ(syms()[3].value_b, 4);
    // The new unit acts from the field onwards: f is a sixteenth, 24 / 2 = 12.
    EXPECT_EQ(syms()[5].length, 12);
    EXPECT_EQ(line_symbol_count, 6);
}

TEST_F(MusicLineTest, UnclosedInlineField)
{
    line("c[K:G");
    EXPECT_TRUE(reported(console, "Escape sequence [..] not closed"));
}

TEST_F(MusicLineTest, KeyChangeSymbols)
{
    struct Case {
        // Sharps are positive and flats negative.
        int old_sig, new_sig;
        // Going to fewer accidentals of one kind, a single record holds the old count and then the
        // new count plus one: 3 flats to 1 gives 3 and 2. Changing from sharps to flats takes two
        // records, the first for the old sharps and the second for the new flat.
        std::vector<std::vector<int>> keysigs;
        int root;   // the jianpu label's tonic letter on the last KEYSIG
    };
    // value_b, value_c, value_d of each KEYSIG
    // clang-format off
    const Case cases[] = {
        {0, 1, {{1, 100, 1}}, 6},
        {2, 1, {{2, 2, 1}}, 6},
        {2, 2, {}, 0},
        {2, -1, {{2, 1, 1}, {1, 100, 3}}, 5},
        {-3, -1, {{3, 2, 3}}, 5},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.new_sig);
        SetUp();
        current_voice = switch_voice("1");
        int n = add_key_symbols(0, c.old_sig, 0, c.new_sig);
        ASSERT_EQ(n, static_cast<int>(c.keysigs.size()));
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(syms()[i].type, KEYSIG);
            EXPECT_EQ(syms()[i].value_b, c.keysigs[i][0]);
            EXPECT_EQ(syms()[i].value_c, c.keysigs[i][1]);
            EXPECT_EQ(syms()[i].value_d, c.keysigs[i][2]);
        }
        // An unchanged key adds nothing, and n - 1 would then index before the start.
        if (n) {
            EXPECT_EQ(syms()[n - 1].key_root, c.root);
        }
    }
    SetUp();
    current_voice = switch_voice("1");
    // A change of clef alone adds a CLEF and no KEYSIG.
    EXPECT_EQ(add_key_symbols(0, 0, CLEF_BASS, 0), 1);
    EXPECT_EQ(syms()[0].type, CLEF);
    EXPECT_EQ(syms()[0].value_a, CLEF_BASS);
}

// Parser indexes belong to the voice they were made in.
TEST_F(MusicLineTest, SignsNeverActOnAnotherVoicesNotes)
{
    // Gives voice 1 seven notes, so an index wrongly carried into voice 2 would find a note to
    // change.
    line("cdefgab");
    line("[V:2] -c)d>e");
    EXPECT_TRUE(reported(console, "Unexpected symbol"));
    for (const SymbolRecord& s : syms(0)) {
        EXPECT_EQ(s.slur_starts, 0);
        EXPECT_EQ(s.slur_ends, 0);
        EXPECT_EQ(s.length, 24);
    }
    EXPECT_EQ(voice_table[0].pending_tie, 0);
    ASSERT_EQ(count(1), 3);
    EXPECT_EQ(syms(1)[0].slur_ends, 1);   // ")" after the voice's own c
    // The d is lengthened by half of the e: 24 + 12 = 36.
    EXPECT_EQ(syms(1)[1].length, 36);
}

TEST_F(MusicLineTest, BrokenRhythmRightAfterAVoiceSwitchActsOnNothing)
{
    line("cd[V:2] <e[V:1]f");
    EXPECT_TRUE(reported(console, "No note before < sign")) << console.text();
    ASSERT_EQ(count(0), 3);
    for (const SymbolRecord& s : syms(0)) {
        EXPECT_EQ(s.length, 24);
        EXPECT_EQ(s.heads[0].length, 24);
    }
    ASSERT_EQ(count(1), 1);
    EXPECT_EQ(syms(1)[0].length, 24);   // no carry reaches the next note either
}

TEST_F(MusicLineTest, BeamsEndAtAVoiceSwitch)
{
    // No blank stands before the field, so the switch itself has to close the beam of c and d.
    line("cd[V:2] ef");
    ASSERT_EQ(count(0), 2);
    ASSERT_EQ(count(1), 2);
    EXPECT_EQ(syms(0)[0].beam_start, 1);
    EXPECT_EQ(syms(0)[1].beam_end, 1);
    EXPECT_EQ(syms(1)[0].beam_start, 1);
    EXPECT_EQ(syms(1)[1].beam_end, 1);
}

TEST_F(MusicLineTest, EachVoiceKeepsItsPendingSignsAcrossSwitches)
{
    // Leaves two signs waiting at once: a tie in voice 1 and a broken rhythm in voice 2. The c
    // here takes the tie, the e of the next line the shortened half.
    line("c-[V:2]d>[V:1]c");
    line("[V:2]e");
    ASSERT_EQ(count(0), 2);
    EXPECT_EQ(syms(0)[1].slur_ends, 1);
    EXPECT_EQ(syms(0)[1].length, 24);   // voice 2's broken rhythm stays in voice 2
    ASSERT_EQ(count(1), 2);
    EXPECT_EQ(syms(1)[0].length, 36);
    EXPECT_EQ(syms(1)[1].length, 12);
}

TEST_F(MusicLineTest, TokensJoinToTheLine)
{
    struct Case {
        const char* text;
        // In these rows notes are 2, bars 4 and key fields 19, while blanks alone, the part field
        // and the empty closing token are 0.
        std::vector<int> kinds;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"c d |", {2, 2, 4, 0}, {"c ", "d ", "|", ""}},
        {"c \"G\"d", {2, 2, 0}, {"c ", "\"G\"d", ""}},
        {"c[K:G] d", {2, 19, 2, 0}, {"c", "[K:G]", " d", ""}},
        {"  [K:D] c", {0, 19, 2, 0}, {"  ", "[K:D]", " c", ""}},
        {"c (de)", {2, 2, 2, 0}, {"c ", "(d", "e)", ""}},
        {"  ", {0}, {"  "}},
        {"c[P:A]", {2, 0, 0}, {"c", "[P:A]", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetUp();
        line(c.text);
        std::vector<int> kinds;
        std::vector<std::string> texts;
        std::string joined;
        for (const ScriptToken& t : pending_tokens) {
            kinds.push_back(t.kind);
            texts.push_back(t.text);
            joined += t.text;
        }
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(texts, c.texts);
        // Nothing may be lost or doubled: the tokens, blanks included, must give back the line
        // exactly.
        EXPECT_EQ(joined, c.text);
        int editable = 0;
        for (int k : kinds)
            editable += IsSymbolTokenKind(k) ? 1 : 0;
        // Each symbol the parser made must have exactly one token of a symbol kind.
        EXPECT_EQ(editable, line_symbol_count);
    }
}

TEST_F(MusicLineTest, ScratchVoiceParseLeavesTheRealVoicesAlone)
{
    line("cd");
    // The voice field inside this text must not switch voices: a joins e, f and g in the scratch
    // voice, and no second voice is made.
    int result = parse_into_scratch_voice(0, "efg[V:2]a-");
    EXPECT_EQ(result, 3);
    EXPECT_EQ(current_voice, 0);
    EXPECT_EQ(count(0), 2);
    EXPECT_EQ(voice_count, 1);
    ASSERT_EQ(count(scratch_voice), 4);
    EXPECT_EQ(syms(scratch_voice)[0].heads[0].pitch, 25);
    EXPECT_EQ(voice_table[0].pending_tie, 0);
    // The leading tie sign needs the index of voice 0's last note, so the scratch parse has to put
    // that parser state back.
    line("-c");
    EXPECT_EQ(syms(0)[1].slur_starts, 1);   // the voice's own last note is still known
    EXPECT_EQ(parse_into_scratch_voice(-1, "c"), -1);
}

TEST_F(MusicLineTest, SyntaxReportShowsTheLineAndACaret)
{
    line_number = 7;
    line("cd y");
    // The line number fills four columns and a blank follows, so the caret stands after 5 + 3 = 8
    // blanks, under the y.
    EXPECT_NE(console.text().find("   7 cd y\n     "
                                  "   ^\n"),
              std::string::npos)
        << console.text();
    SetUp();
    std::string longline = std::string(80, 'c') + "y" + std::string(80, 'd');
    // Set after SetUp(), which puts the number back to 1.
    line_number = 12;
    line(longline);
    // A long line is shown as a window: ten characters before the fault, the faulty one and 54
    // after it. The caret then follows 5 + 3 + 10 = 18 blanks.
    std::string shown = "  12 ..." + std::string(10, 'c') + "y" + std::string(54, 'd') + "...\n";
    EXPECT_NE(console.text().find(shown), std::string::npos) << console.text();
    EXPECT_NE(console.text().find(std::string(18, ' ') + "^\n"), std::string::npos);
}

TEST_F(MusicLineTest, InsideFieldOfTheBody)
{
    current_voice = switch_voice("1");
    std::snprintf(tune_info.m, sizeof tune_info.m, "6/8");
    // The field's text is taken from the tune record, so that has to be filled first. The result
    // is 1 here, where a symbol was added, and 0 for the length and voice fields.
    EXPECT_EQ(handle_inside_field(LINE_METER), 1);
    EXPECT_EQ(syms()[0].type, TIMESIG);
    EXPECT_EQ(voice_table[0].meter.numerator, 6);
    std::snprintf(tune_info.l, sizeof tune_info.l, "1/4");
    EXPECT_EQ(handle_inside_field(LINE_LENGTH), 0);
    EXPECT_EQ(voice_table[0].meter.default_length, 48);
    std::snprintf(voice_field_text, sizeof voice_field_text, "T2 clef=bass");
    EXPECT_EQ(handle_inside_field(LINE_VOICE), 0);
    EXPECT_EQ(current_voice, 1);
    EXPECT_EQ(voice_table[1].key.clef_type, CLEF_BASS);
}

TEST_F(MusicLineTest, ClefOffsetFollowsTheVoiceClef)
{
    current_voice = switch_voice("1 clef=bass");
    line("C");
    EXPECT_EQ(syms()[0].clef_offset, -6);
    // Makes the second voice current, so the next syms()[0] reads that voice's first record.
    current_voice = switch_voice("2 clef=alto");
    line("C");
    EXPECT_EQ(syms()[0].clef_offset, -3);
}

}   // namespace
