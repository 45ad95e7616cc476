// Plain-text tablature into tablature script text.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <random>

#include "editing/tab_import.h"

namespace {

// Rows are filled by position, so the member order must match the table in the first test.
struct TabCase {
    const char* name;
    std::string text;
    // A fret lasts one tab_unit_length(unit_entry) per column up to the next event, and a total of
    // 24 is written without a factor: three columns at entry 2 (24 each) give *3, two at entry 3
    // (12 each) give none, one at entry 1 (48) gives *2.
    int unit_entry;
    std::string script;
    // Bars count as symbols and a bracketed chord counts once, so "|: a0 | a0 :|" is 5; a quoted
    // chord name adds nothing.
    int count;
};

TEST(TabImport, ColumnsBecomeTablatureSymbols)
{
    const std::vector<TabCase> cases = {
        {"a fret and three dash columns", "------\n--3---\n------\n------\n------\n------\n", 2, "b3*3 \r\n", 1},
        {"two-digit fret and a muted string", "-12--\n-x---\n-----\n-----\n-----\n-----\n", 3, "[a12bx] \r\n", 1},
        {"bars and repeats",
         "-||*-0-|-0-*||-\n-||*---|---*||-\n-||*---|---*||-\n-||*---|---*||-\n-||*---|---*||-\n-||*---|---*||-\n", 2,
         "|: a0 | a0 :| \r\n", 5},
        {"a fret right before the next gives length 0", "-3--\n--5-\n----\n----\n----\n----\n", 2, "a3 b5 \r\n", 2},
        {"a chord name above", " Am    G\n-0-----3-\n-1-----0-\n-2-----0-\n-2-----0-\n-0-----2-\n-------3-\n", 2,
         "\"Am\"[a0*5b1*5c2*5d2*5e0*5] \"G\"[a3b0c0d0e2f3] \r\n", 2},
        {"string letters and a lowercase e", "e|-0--|\nB|-1--|\nG|----|\nD|----|\nA|----|\nE|----|\n", 2,
         "| [a0*2b1*2] | \r\n", 3},
        {"ragged lines end at the shortest", "-0--0--0--\n-0--0-\n-0--0--0--\n-0--0--0--\n-0--0--0--\n-0--0--0--\n", 2,
         "[a0*2b0*2c0*2d0*2e0*2f0*2] [a0b0c0d0e0f0] \r\n", 2},
        {"a technique sign widens the fret", "-5h7--\n------\n------\n------\n------\n------\n", 2, "a5 a7*2 \r\n", 2},
        {"fewer than six lines convert nothing", "-0--\n-0--\n-0--\n", 2, "", 0},
        {"a block on the first line has no text line", "-0-\n-0-\n-0-\n-0-\n-0-\n-0-\n", 2, "[a0b0c0d0e0f0] \r\n", 1},
        {"no block at all", "Verse 1\n\nla la\n", 2, "", 0},
        {"two blocks, CR LF lines",
         "-0-\r\n---\r\n---\r\n---\r\n---\r\n---\r\n\r\n-2-\r\n---\r\n---\r\n---\r\n---\r\n---\r\n", 1,
         "a0*2 \r\na2*2 \r\n", 2},
    };
    for (const TabCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ConvertedTab out = ConvertAsciiTab(c.text, c.unit_entry, 24);
        EXPECT_EQ(out.text, c.script);
        EXPECT_EQ(out.count, c.count);
    }
}

TEST(TabImport, UnitLengthsOfTheCombo)
{
    // The loop below runs to tab_unit_entry_count, so a new entry needs its value here as well.
    const int expected[] = {96, 48, 24, 12, 6, 3};
    for (int entry = 0; entry < tab_unit_entry_count; ++entry)
        EXPECT_EQ(tab_unit_length(entry), expected[entry]) << entry;
    EXPECT_EQ(tab_unit_length(-1), 0);
    EXPECT_EQ(tab_unit_length(6), 0);
}

TEST(TabImport, LongLinesStayWhole)
{
    // A line longer than a fixed line buffer must not split into two lines.
    std::string text;
    // All six lines are 302 characters long: a block ends at its shortest line, so a shorter one
    // could cut off the fret near the end.
    for (int k = 0; k < 6; ++k)
        text += (k == 0 ? std::string(300, '-') + "3-" : std::string(302, '-')) + "\n";
    const ConvertedTab out = ConvertAsciiTab(text, 2, 24);
    EXPECT_EQ(out.count, 1);
    EXPECT_NE(out.text.find("3"), std::string::npos);
}

TEST(TabImport, FilesAreReadLineByLineWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("song.tab"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const std::string long_line(300, '-');
    // CR LF, a bare LF and a last line without an ending go in; the reader must end each of them
    // with CR LF.
    file.write(("e|-0-\r\nB|-1-\n" + long_line + "\nlast").c_str());
    file.close();
    std::string text = "kept";
    ASSERT_TRUE(read_tab_file(path.toStdString(), text));
    EXPECT_EQ(text, "e|-0-\r\nB|-1-\r\n" + long_line + "\r\nlast\r\n");
    // A failed read must leave the caller's string alone, while the successful one above replaces
    // it.
    std::string unchanged = "kept";
    EXPECT_FALSE(read_tab_file(dir.filePath(QStringLiteral("missing.tab")).toStdString(), unchanged));
    EXPECT_EQ(unchanged, "kept");
}

// Tablature text from a seeded generator, damaged: every conversion ends and
// gives whole symbols.
TEST(TabImport, DamagedTextConvertsWithoutFault)
{
    const std::string block = "  C    G7\n|-0--3-||*\n|-1--0-|\n-x-12h14--\n|-2---\n|-3--*||\n|-----|\n";
    // The line ends in this set change the number and length of the lines; the last byte is
    // outside ASCII and negative where char is signed.
    const std::string events = "-|*x0123456789hp/ \n\r\xc4";
    std::mt19937 random(271);
    for (int round = 0; round < 3000; ++round) {
        std::string text = block + block;
        std::uniform_int_distribution<std::size_t> place(0, text.size() - 1);
        switch (round % 3) {
        case 0:
            for (int n = 1 + static_cast<int>(random() % 8); n > 0; --n)
                text[place(random)] = events[random() % events.size()];
            break;
        case 1:
            // The new size is at most one less than the old and can be 0, so empty text is
            // possible too.
            text.resize(place(random));
            break;
        default: {
            const std::size_t from = place(random);
            // The piece of 1 to 40 characters is doubled in place; substr stops at the end of the
            // text and returns a copy, so the insert does not read from the string it changes.
            text.insert(from, text.substr(from, 1 + random() % 40));
        }
        }
        SCOPED_TRACE(testing::Message() << "round " << round);
        // Entries run from -1 to 6, which takes in both invalid neighbours of the table. The cast
        // comes before the subtraction because 0 - 1 would wrap in the generator's unsigned type.
        const ConvertedTab out = ConvertAsciiTab(text, static_cast<int>(random() % 8) - 1, 24);
        ASSERT_GE(out.count, 0);
        ASSERT_EQ(out.count == 0, out.text.empty());
    }
}

}   // namespace
