/*
 * Captures the console while print_symbol_list() describes a voice, and looks for the expected
 * pieces of text. Output depends on log_level, which has to be raised before the call, and the
 * capture must exist by then to catch it.
 */
#include "layout_fixture.h"

#include "platform/console.h"

namespace {

using SymbolTrace = ScoreLayoutFixture;

TEST_F(SymbolTrace, WritesOnlyAtAHighTraceLevel)
{
    const int v = add_voice();
    // With a note in the voice, silence comes from the trace level and not from an empty list.
    note(v, 16, 48);
    lorv::ConsoleCapture console;
    print_symbol_list(0, count(v), sym(v));
    EXPECT_EQ(console.text(), "");
}

TEST_F(SymbolTrace, DescribesEachSymbol)
{
    const int v = add_voice();
    // The sharp belongs to the first head only, hence "^16(24) 20(24)". The unset q shows as the 0
    // in "(3:0:3".
    SymbolRecord& n = note(v, {16, 20}, 24, {ACC_SHARP, 0});
    n.beam_start = 1;
    n.slur_starts = 2;
    n.tuplet_p = 3;
    n.tuplet_r = 3;
    std::strcpy(n.text, "Am");
    n.decorations.codes = {1, 2, 10};
    n.decorations.count = 3;
    SymbolRecord& b = bar(v, BAR_RIGHT_REPEAT);
    b.value_b = 2;
    b.value_d = 7;
    b.line_end = 1;
    append(v, CLEF).value_a = CLEF_BASS;
    key(v, -3);
    meter(v, 6, 8);
    append(v, STAFF_END);
    append(v, HIDDEN);
    log_level = 11;
    lorv::ConsoleCapture console;
    print_symbol_list(0, count(v), sym(v));
    const std::string& t = console.text();
    // rfind() with position 0 matches only at the very start, so this checks that the heading
    // comes first.
    EXPECT_EQ(t.rfind("\n---------- Symbol list ----------\nword  slur  eol  num  description\n", 0), 0u);
    EXPECT_NE(t.find(" 1 -   2 -   -     0  NOTE  ^16(24) 20(24)  (3:0:3  \"Am\"  deco ~.K\t0\n"), std::string::npos)
        << t;
    EXPECT_NE(t.find("   1  BAR  ======= right repeat, ending 2, t= 7"), std::string::npos) << t;
    EXPECT_NE(t.find("CLEF  bass"), std::string::npos);
    EXPECT_NE(t.find("KEYSIG   flats 1 to 3"), std::string::npos) << t;
    EXPECT_NE(t.find("TIMESIG  6/8"), std::string::npos);
    EXPECT_NE(t.find("STAFF END   "), std::string::npos);
    EXPECT_NE(t.find("INVIS   "), std::string::npos);
}

// Codes, kinds and clef types outside the trace's own names are shown
// without reading past its tables.
TEST_F(SymbolTrace, ValuesOutsideTheNameTables)
{
    const int v = add_voice();
    SymbolRecord& n = note(v, 16, 48);
    // Each of the five codes must come out as one "?".
    n.decorations.codes = {16, 200, 500, -1, 11};
    n.decorations.count = 5;
    n.heads[0].accidental = 9;
    // Too large for its one-character column, so "*" is expected.
    n.beam_end = 12;
    // No wording is checked for these two bar kinds; they are there to be looked up outside the
    // table on both sides.
    bar(v, 42);
    bar(v, -1);
    append(v, CLEF).value_a = CLEF_STANDARDTAB;
    append(v, CLEF).value_a = CLEF_ALTOD2;
    append(v, 99);
    SymbolRecord& text = rest(v, 48);
    // With every byte filled, printing has to stop by length: 40 characters and the closing quote.
    std::memset(text.text, 'x', sizeof text.text);   // no terminating zero
    log_level = 20;
    lorv::ConsoleCapture console;
    print_symbol_list(0, count(v), sym(v));
    const std::string& t = console.text();
    EXPECT_NE(t.find("deco ?????"), std::string::npos) << t;
    EXPECT_NE(t.find(" - *"), std::string::npos) << t;
    EXPECT_NE(t.find("?16(48)"), std::string::npos);
    EXPECT_NE(t.find("CLEF  61"), std::string::npos);
    EXPECT_NE(t.find("CLEF  alto"), std::string::npos);
    EXPECT_NE(t.find("UNKNOWN "), std::string::npos);
    EXPECT_NE(t.find("\"" + std::string(40, 'x') + "\""), std::string::npos);
}

}   // namespace
