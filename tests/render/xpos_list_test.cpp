/*
 * Checks how the symbols of several voices are gathered into columns by time, and the widths and
 * space factors the columns then get. Symbols receive their times by hand, build_xpos_list links
 * the columns, and set_xpos_widths and set_xpos_spacing work on the finished list, so they must
 * follow it. The list is a ring through entry 0, a head that holds no symbols: its next is the
 * first column and its prev the last. A column stores one symbol index per voice, with -1 for a
 * voice that has nothing there.
 */
#include "layout_fixture.h"

#include "platform/console.h"

namespace {

using XposList = ScoreLayoutFixture;

// Returns the same record, so a test can set further fields in one expression. The reference is
// good only until the next append to that voice.
SymbolRecord& at(SymbolRecord& s, float time)
{
    s.time = time;
    return s;
}

TEST_F(XposList, ColumnsMergeWithinTheTimeTolerance)
{
    struct Case {
        float offset;
        int columns;
    };
    // Offsets up to 0.009 merge and 0.02 does not, in both directions, so the tolerance lies
    // between the two.
    const Case cases[] = {{0, 2}, {0.005f, 2}, {-0.009f, 2}, {0.02f, 3}, {-0.02f, 3}};
    for (const Case& c : cases) {
        // GoogleTest runs this once per test, so the loop calls it again to begin each case
        // without the voices of the one before.
        SetUp();
        const int v1 = add_voice();
        const int v2 = add_voice();
        at(note(v1, 16, 48), 0);
        at(note(v1, 16, 48), 48);
        at(note(v2, 16, 24), c.offset);
        at(rest(v2, 48), 48);   // a rest joins a note column
        build_xpos_list();
        EXPECT_EQ(chain().size(), static_cast<std::size_t>(c.columns)) << c.offset;
        EXPECT_EQ(col(v2, 1), col(v1, 1)) << c.offset;
        if (c.columns == 2) {
            EXPECT_EQ(col(v2, 0), col(v1, 0)) << c.offset;
        } else {
            // In time order either way.
            const std::vector<int> order = chain();
            // Columns must be in time order even when the second voice's symbol is the earlier
            // one, so it has to be inserted ahead of a column that already exists.
            const int first = c.offset < 0 ? col(v2, 0) : col(v1, 0);
            EXPECT_EQ(order[0], first) << c.offset;
        }
        const int shared = col(v1, 1);
        EXPECT_EQ(xpos_list[shared].symbol_index[v1], 1);
        EXPECT_EQ(xpos_list[shared].symbol_index[v2], 1);
        EXPECT_EQ(xpos_list[shared].type, NOTE);
    }
}

TEST_F(XposList, ABarGetsItsOwnColumnBeforeTheNote)
{
    const int v1 = add_voice();
    const int v2 = add_voice();
    at(note(v1, 16, 48), 0);
    at(note(v1, 16, 48), 48);
    at(note(v2, 16, 48), 0);
    at(bar(v2), 48);
    at(note(v2, 16, 48), 48);
    at(note(v2, 16, 48), 96);   // after everything of the first voice
    build_xpos_list();
    const std::vector<int> order = chain();
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], col(v1, 0));
    EXPECT_EQ(order[1], col(v2, 1));
    EXPECT_EQ(xpos_list[order[1]].type, BAR);
    EXPECT_EQ(xpos_list[order[1]].symbol_index[v1], -1);
    EXPECT_EQ(order[2], col(v1, 1));
    EXPECT_EQ(order[2], col(v2, 2));
    EXPECT_EQ(order[3], col(v2, 3));
    // Closes the ring backwards. The loop then checks each prev against the forward order, since
    // an insertion that mends only the next links would still pass the checks above.
    EXPECT_EQ(xpos_list[0].prev, order[3]);
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_EQ(xpos_list[order[i]].prev, order[i - 1]);
    EXPECT_EQ(xpos_count, static_cast<int>(xpos_list.size()));
}

TEST_F(XposList, EndOfLineMarksComeFromTheFirstVoice)
{
    const int v1 = add_voice();
    const int v2 = add_voice();
    // The two marks sit at different times, so the second voice's mark would show up in a column
    // of its own if it were taken over.
    at(note(v1, 16, 48), 0).line_end = 1;
    at(note(v2, 16, 24), 0);
    at(note(v2, 16, 24), 24).line_end = 1;
    build_xpos_list();
    EXPECT_EQ(xpos_list[col(v1, 0)].eol, 1);
    EXPECT_EQ(xpos_list[col(v2, 1)].eol, 0);
}

TEST_F(XposList, EmptyAndUnselectedVoices)
{
    // Nothing selected: the head alone, linked to itself.
    build_xpos_list();
    EXPECT_EQ(xpos_list[0].next, 0);
    EXPECT_EQ(xpos_list[0].prev, 0);
    EXPECT_EQ(xpos_count, 1);

    // The first selected voice is empty: the list is made of the others.
    const int v1 = add_voice();
    const int v2 = add_voice();
    const int v3 = add_voice();
    // Its note at 24 would make a third column between 0 and 48 if the voice were still counted.
    voice_table[v3].shown_on_line = 0;
    at(note(v2, 16, 48), 0);
    at(note(v2, 16, 48), 48);
    at(note(v3, 16, 48), 24);
    build_xpos_list();
    EXPECT_EQ(chain().size(), 2u);
    EXPECT_EQ(chain()[0], col(v2, 0));
    EXPECT_EQ(xpos_list[0].prev, col(v2, 1));
    // No values are checked; the calls must simply cope with a first voice that has no symbols,
    // and further down with an empty list.
    set_xpos_widths();
    set_xpos_spacing();
    EXPECT_EQ(count(v1), 0);

    // The same with no symbols anywhere.
    voice_symbols[v2].clear();
    // The count is kept apart from the vector, so both must be cleared together.
    voice_table[v2].symbol_count = 0;
    build_xpos_list();
    EXPECT_EQ(xpos_list[0].next, 0);
    set_xpos_widths();
    set_xpos_spacing();
}

TEST_F(XposList, ColumnWidthsAndSpaceFactors)
{
    const int v1 = add_voice();
    const int v2 = add_voice();
    // Set through the vector: the second append may move the first note.
    at(note(v1, 16, 48), 0);
    at(note(v1, 16, 48), 48);
    sym(v1)[0].right_width = 20;
    sym(v1)[1].left_width = 20;
    for (int i = 0; i < 3; ++i) {
        SymbolRecord& s = at(note(v2, i == 1 ? 26 : 16, 24), 24.0f * static_cast<float>(i));
        s.left_width = s.right_width = 2;
        // Set by hand because set_symbol_y is not run here. The middle note lies 30 away from both
        // neighbours.
        s.y = i == 1 ? 24 : -6;
    }
    sym(v2)[0].left_width = 7;
    sym(v2)[2].right_width = 9;
    build_xpos_list();
    set_xpos_widths();
    const int c1 = col(v1, 0);
    const int c2 = col(v2, 1);
    const int c3 = col(v1, 1);
    ASSERT_EQ(chain(), (std::vector<int>{c1, c2, c3}));
    // Voice 1's two notes need 40 between them; the three widths between
    // were 8, so each is scaled by 5.
    EXPECT_FLOAT_EQ(xpos_list[c1].wr, 10);
    EXPECT_FLOAT_EQ(xpos_list[c2].wl, 10);
    EXPECT_FLOAT_EQ(xpos_list[c2].wr, 10);
    EXPECT_FLOAT_EQ(xpos_list[c3].wl, 10);
    // The first and last symbols set the outer widths.
    EXPECT_FLOAT_EQ(xpos_list[c1].wl, 7);
    EXPECT_FLOAT_EQ(xpos_list[c3].wr, 9);
    // Notes 30 apart get the smallest factor, 0.9.
    EXPECT_FLOAT_EQ(xpos_list[c1].tfac, 1);
    EXPECT_FLOAT_EQ(xpos_list[c2].tfac, 0.9f);
    EXPECT_FLOAT_EQ(xpos_list[c3].tfac, 0.9f);

    // Closer notes lose less.
    sym(v2)[1].y = 0;
    set_xpos_widths();
    EXPECT_FLOAT_EQ(xpos_list[c2].tfac, 0.94f);
}

TEST_F(XposList, TraceDump)
{
    const int v = add_voice();
    at(note(v, 16, 48), 0);
    at(bar(v), 48).line_end = 1;
    build_xpos_list();
    // Capturing starts after the list is built, so the text checked comes from the dump alone. The
    // checks look for fragments and leave the rest of the layout free.
    lorv::ConsoleCapture console;
    print_xpos_list();
    EXPECT_NE(console.text().find("----------- xpos list -----------"), std::string::npos);
    EXPECT_NE(console.text().find("NOTE"), std::string::npos);
    EXPECT_NE(console.text().find("BAR "), std::string::npos);
    EXPECT_NE(console.text().find("  1  "), std::string::npos);
}

}   // namespace
