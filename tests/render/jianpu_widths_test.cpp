/*
 * Checks how much room jianpu layout reserves on the left and right of each kind of symbol. The
 * tests fill SymbolRecords by hand, pass them in a vector to set_jianpu_symbol_widths with an
 * index range, and read the widths it writes back into the same records. Expected note widths are
 * sums of digit widths, so they follow the font size instead of being fixed numbers. The range
 * matters as well as the symbol, because the width of a key signature depends on what follows it
 * inside the range.
 */
#include "render/jianpu_widths.h"

#include "jianpu_fixture.h"
#include "platform/console.h"

using JianpuWidths = JianpuTest;

TEST_F(JianpuWidths, DigitWidthIsHalfTheFontSize)
{
    EXPECT_FLOAT_EQ(jianpu_digit_width(), 0.5f * S());
    // Switching on table_metrics must leave the digit width unchanged, so the same value is
    // expected before and after.
    table_metrics = 1;
    EXPECT_FLOAT_EQ(jianpu_digit_width(), 0.5f * S());
}

TEST_F(JianpuWidths, NotesByLengthDotsAccidentalsAndMarks)
{
    const float d = 0.5f * S();
    SymbolRecord sharp = make_note({16}, 48);
    sharp.heads[0].accidental = ACC_SHARP;
    SymbolRecord parens = make_note({16}, 48);
    parens.decorations.codes = {13, 14, 3};
    parens.decorations.texts = {"", "", ""};
    parens.decorations.count = 3;
    SymbolRecord before = make_note({16}, 48);
    before.grace.count = 2;
    before.grace.style = 1;
    before.grace.pitches = {17, 18};
    before.grace.accidentals = {1, 0};
    // This copy differs only in the grace style, so the same extra room has to move from the left
    // side to the right.
    SymbolRecord after = before;
    after.grace.style = 0;
    struct Case {
        const char* what;
        SymbolRecord s;
        float wl, wr;
    };
    // A quarter is 48 units, so a whole note of 192 has three further quarters at 2d each, which
    // makes 6d. A dotted half adds 4d for two further quarters and d for its dot; 84 is 48 + 24 +
    // 12, two dots and so 2d.
    const Case cases[] = {
        {"quarter", make_note({16}, 48), d / 2, d / 2},
        {"unsplit half", make_note({16}, 96), d / 2, d / 2 + 2 * d},
        {"unsplit dotted half", make_note({16}, 144), d / 2, d / 2 + 4 * d + d},
        {"unsplit whole", make_note({16}, 192), d / 2, d / 2 + 6 * d},
        {"double-dotted quarter", make_note({16}, 84), d / 2, d / 2 + 2 * d},
        {"rest", make_rest(24), d / 2, d / 2},
        {"sharp", sharp, d / 2 + d, d / 2},
        {"parentheses and slide", parens, d / 2 + d + 10, d / 2 + d},
        {"graces before", before, d / 2 + (d / 2 + 3.5f) + d / 2 + 1, d / 2},
        {"graces after", after, d / 2, d / 2 + (d / 2 + 3.5f) + d / 2 + 1},
    };
    for (const Case& k : cases) {
        std::vector<SymbolRecord> v{k.s};
        set_jianpu_symbol_widths(0, 1, v, 0);
        EXPECT_FLOAT_EQ(v[0].left_width, k.wl) << k.what;
        EXPECT_FLOAT_EQ(v[0].right_width, k.wr) << k.what;
        EXPECT_FLOAT_EQ(v[0].pl, k.wl) << k.what;
        EXPECT_FLOAT_EQ(v[0].xr, k.wr) << k.what;
    }
}

TEST_F(JianpuWidths, KeyChangeShowsOnlyItsLastSignatureAndClefsTakeNoRoom)
{
    SymbolRecord key = symbol_template;
    key.type = KEYSIG;
    SymbolRecord clef = symbol_template;
    clef.type = CLEF;
    // Widths other than zero are set first, so the zeros expected later prove that the call writes
    // them.
    clef.left_width = clef.right_width = 7;
    SymbolRecord meter = symbol_template;
    meter.type = TIMESIG;
    std::strcpy(meter.text, "12");
    std::vector<SymbolRecord> v{clef, key, key, meter, make_bar(BAR_RIGHT_REPEAT), key};
    set_jianpu_symbol_widths(0, 6, v, 0);
    EXPECT_FLOAT_EQ(v[0].left_width, 0);
    EXPECT_FLOAT_EQ(v[0].right_width, 0);
    EXPECT_FLOAT_EQ(v[1].left_width, 0);
    EXPECT_FLOAT_EQ(v[1].right_width, 0);
    EXPECT_FLOAT_EQ(v[2].left_width, 0);
    EXPECT_FLOAT_EQ(v[2].right_width, current_format.jpkeysigwidth * S());
    EXPECT_FLOAT_EQ(v[3].left_width, 12);
    EXPECT_FLOAT_EQ(v[3].right_width, 16);
    EXPECT_FLOAT_EQ(v[4].left_width, 12);
    EXPECT_FLOAT_EQ(v[4].right_width, 3);
    // The last symbol of the range: nothing after it is read.
    EXPECT_FLOAT_EQ(v[5].right_width, current_format.jpkeysigwidth * S());

    // Within a range that stops before the second signature, the first shows.
    std::vector<SymbolRecord> w{key, key};
    // The end index is exclusive: 1 covers w[0] only.
    set_jianpu_symbol_widths(0, 1, w, 0);
    EXPECT_FLOAT_EQ(w[0].right_width, current_format.jpkeysigwidth * S());
}

TEST_F(JianpuWidths, UnknownTypeIsTracedAndTakesNoRoom)
{
    lorv::ConsoleCapture capture;
    SymbolRecord odd = symbol_template;
    odd.type = 30;
    odd.left_width = odd.right_width = 9;
    std::vector<SymbolRecord> v{odd};
    // The range runs from -3 to 10 over a vector of one symbol, so the call has to limit it to
    // index 0.
    set_jianpu_symbol_widths(-3, 10, v, 0);
    EXPECT_NE(capture.text().find(">>> cannot set width for sym type 30\n"), std::string::npos);
    EXPECT_FLOAT_EQ(v[0].left_width, 0);
    EXPECT_FLOAT_EQ(v[0].right_width, 0);
}
