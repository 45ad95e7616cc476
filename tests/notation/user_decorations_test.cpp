/*
 * Checks the readers and the writer of two line-based text files, one of user-made decorations and
 * one of hotkeys, and the drawing of decorations. The readers take a stream and leave their result
 * in global tables with a count beside each, so a test feeds text in and then looks at
 * user_decorations or hotkey_table. Nothing resets those globals between tests; each test reads or
 * sets the table it looks at first. Drawing goes to a RecordingTextOutput, whose list of calls is
 * compared as text, and depends on the global measure_only. The last tests run the data files of
 * the program itself through the same functions.
 */
#include "notation/user_decorations.h"

#include "notation/diagnostics.h"
#include "notation/engine_flags.h"
#include "platform/console.h"
#include "platform/program_folder.h"
#include "recording_text_output.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Puts a carriage return before each line feed, so "a\nb" becomes "a\r\nb". The input must have
// bare line feeds, or the returns would double.
std::string crlf(const std::string& lf)
{
    std::string out;
    for (char c : lf) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

void read_decorations(const std::string& text)
{
    std::istringstream in(text);
    read_user_decorations(in);
}

void read_keys(const std::string& text)
{
    std::istringstream in(text);
    read_hotkeys(in);
}

// A record is a name line, a description line, a line with width, height and position, then
// drawing lines up to END. EOF closes the file.
const char* const two_records = "arrow\nan arrow up\n6 10 2\nmoveto 0 0\nlineto 0 10\nEND\n"
                                "ring\na small ring\n4 4 0\nmoveto 0 2\ncircle 2\nEND\nEOF\n";

TEST(UserDecorationFile, ReadsRecordsWithEitherLineEnd)
{
    // The second pass reads over the table the first one left, so it also shows that a read
    // replaces the old records instead of adding to them.
    for (const std::string& text : {std::string(two_records), crlf(two_records)}) {
        read_decorations(text);
        ASSERT_EQ(user_decoration_count, 2);
        const UserDecoration& a = user_decorations[0];
        EXPECT_EQ(a.name, "arrow");
        EXPECT_EQ(a.description, "an arrow up");
        EXPECT_EQ(a.width, 6);
        EXPECT_EQ(a.height, 10);
        EXPECT_EQ(a.position, 2);
        ASSERT_EQ(a.line_count, 2);
        // A stored drawing line ends in a single line feed whichever line end the file had, while
        // names and descriptions are stored without one.
        EXPECT_EQ(a.lines[0], "moveto 0 0\n");
        EXPECT_EQ(a.lines[1], "lineto 0 10\n");
        EXPECT_EQ(user_decorations[1].name, "ring");
        EXPECT_EQ(user_decorations[1].lines[1], "circle 2\n");
    }
}

TEST(UserDecorationFile, EndsAtMalformedRecordsAndMissingMarkers)
{
    // The good record in front makes the count telling: 1 means that the second record was
    // refused, 2 that it was taken.
    struct Case {
        const char* what;
        std::string text;
        int count;
    };
    const std::string first = "one\nd\n5 5 0\nmoveto 0 0\nEND\n";
    // Position runs from 0 to 7, and width and height must not be 0. A missing position counts as
    // 0, but a line without readable numbers refuses the record. The end of the input may stand in
    // for END and EOF once the number line has been read. An empty line where a name is due ends
    // the reading, so the good record after it is not reached.
    const Case cases[] = {
        {"zero width", first + "two\nd\n0 10 2\nmoveto 0 0\nEND\nEOF\n", 1},
        {"zero height", first + "two\nd\n10 0 2\nEND\nEOF\n", 1},
        {"position 8", first + "two\nd\n5 5 8\nEND\nEOF\n", 1},
        {"negative position", first + "two\nd\n5 5 -1\nEND\nEOF\n", 1},
        {"numbers unreadable", first + "two\nd\nwide\nEND\nEOF\n", 1},
        {"position missing counts 0", first + "two\nd\n5 5\nEND\nEOF\n", 2},
        {"no EOF", first + "two\nd\n5 5 7\nEND\n", 2},
        {"empty line ends", first + "\ntwo\nd\n5 5 7\nEND\n", 1},
        {"last record without END", first + "two\nd\n5 5 7\nmoveto 1 1", 2},
        {"header cut short", first + "two\nd\n", 1},
        {"empty file", "", 0},
    };
    for (const Case& c : cases) {
        read_decorations(c.text);
        EXPECT_EQ(user_decoration_count, c.count) << c.what;
    }
    // The last drawing line has no line end in the input and still gets one when stored.
    read_decorations(first + "two\nd\n5 5 7\nmoveto 1 1");
    EXPECT_EQ(user_decorations[1].lines.size(), 1u);
    EXPECT_EQ(user_decorations[1].lines[0], "moveto 1 1\n");
}

TEST(UserDecorationFile, KeepsTheFirst256DrawingLines)
{
    std::string text = "many\nd\n5 5 0\n";
    for (int i = 0; i < 300; ++i)
        text += "lineto " + std::to_string(i) + " 0\n";
    text += "END\nnext\nd\n5 5 0\nEND\nEOF\n";
    read_decorations(text);
    ASSERT_EQ(user_decoration_count, 2);
    EXPECT_EQ(user_decorations[0].line_count, 256);
    EXPECT_EQ(user_decorations[0].lines.back(), "lineto 255 0\n");
    EXPECT_EQ(user_decorations[1].name, "next");
}

TEST(UserDecorationFile, StopsBeforeTheCodesOfTablatureMarks)
{
    std::string text;
    // Names d0 to d189 give more records than the table takes, so the limit and the message are
    // both reached.
    for (int i = 0; i < 190; ++i)
        text.append("d").append(std::to_string(i)).append("\nx\n5 5 0\nEND\n");
    text += "EOF\n";
    lorv::ConsoleCapture console;
    read_decorations(text);
    EXPECT_EQ(user_decoration_count, user_decoration_limit);
    // Ties the limit to the codes: 16 + 184 - 1 = 199, so 184 records fit, d183 is the last one
    // kept and d184 is the one named on the console. Raising user_decoration_limit breaks this
    // line.
    EXPECT_EQ(16 + user_decoration_count - 1, 199);
    EXPECT_EQ(user_decorations[183].name, "d183");
    EXPECT_NE(console.text().find("d184"), std::string::npos) << console.text();
}

TEST(HotkeyFile, ReadsEntriesWithEitherLineEnd)
{
    // An entry is a key, a text, a font and a line of seven numbers: x offset, y offset, size,
    // position, italic, bold, underline. The second entry has an empty font line and a text of
    // bytes above 0x7F, which must come back unchanged. EOF has no line end here.
    const std::string text = "Ctrl+1\nrit.\nArial\n1 -2 12 1 1 0 1\nF5\n\xCC\xE1\xCB\xD9\n\n0 0 10 0 0 1 0\nEOF";
    for (const std::string& t : {text, crlf(text)}) {
        read_keys(t);
        ASSERT_EQ(hotkey_count, 2);
        const HotkeyEntry& a = hotkey_table[0];
        EXPECT_EQ(a.key, "Ctrl+1");
        EXPECT_EQ(a.text, "rit.");
        EXPECT_EQ(a.font, "Arial");
        EXPECT_EQ(a.x_offset, 1);
        EXPECT_EQ(a.y_offset, -2);
        EXPECT_EQ(a.size, 12);
        EXPECT_EQ(a.position, 1);
        EXPECT_EQ(a.italic, 1);
        EXPECT_EQ(a.bold, 0);
        EXPECT_EQ(a.underline, 1);
        EXPECT_EQ(hotkey_table[1].text, "\xCC\xE1\xCB\xD9");
        EXPECT_EQ(hotkey_table[1].font, "");   // an empty font is accepted
        EXPECT_EQ(hotkey_table[1].bold, 1);
    }
}

TEST(HotkeyFile, StopsWhereTheFormSays)
{
    struct Case {
        const char* what;
        const char* text;
        int count;
    };
    // An empty line or EOF as key or text ends the reading, and so does EOF as font; the entry
    // begun there is not counted. An entry whose number line is missing altogether does count.
    const Case cases[] = {
        {"no EOF", "A\nx\nf\n0 0 9 0 0 0 0\n", 1},
        {"empty key", "A\nx\nf\n0 0 9 0 0 0 0\n\nB\ny\nf\n0 0 9 0 0 0 0\n", 1},
        {"EOF text", "A\nx\nf\n0 0 9 0 0 0 0\nB\nEOF\nf\n0 0 9 0 0 0 0\n", 1},
        {"empty text", "A\n\nf\n0 0 9 0 0 0 0\n", 0},
        {"EOF font", "A\nx\nEOF\n0 0 9 0 0 0 0\n", 0},
        {"numbers missing", "A\nx\nf", 1},
        {"empty file", "", 0},
    };
    for (const Case& c : cases) {
        read_keys(c.text);
        EXPECT_EQ(hotkey_count, c.count) << c.what;
    }
    // The 1 after "junk" is not picked up for a later field: once a number fails, the rest of the
    // line counts 0.
    read_keys("A\nx\nf\n3 4 junk 1\n");
    EXPECT_EQ(hotkey_table[0].x_offset, 3);
    EXPECT_EQ(hotkey_table[0].y_offset, 4);
    EXPECT_EQ(hotkey_table[0].size, 0);
    EXPECT_EQ(hotkey_table[0].position, 0);   // numbers after an unreadable one count 0
}

// Builds an entry whose fixed numbers make the written line easy to foretell: size 11 gives "-3 7
// 11 2 1 1 0".
HotkeyEntry entry(const char* key, const char* text, const char* font, int size)
{
    HotkeyEntry e;
    e.key = key;
    e.text = text;
    e.font = font;
    e.x_offset = -3;
    e.y_offset = 7;
    e.size = size;
    e.position = 2;
    e.italic = 1;
    e.bold = 1;
    e.underline = 0;
    return e;
}

// Compares field by field; a field added to HotkeyEntry has to be added here too, or its loss in a
// save goes unnoticed.
bool same(const HotkeyEntry& a, const HotkeyEntry& b)
{
    return a.key == b.key && a.text == b.text && a.font == b.font && a.x_offset == b.x_offset &&
        a.y_offset == b.y_offset && a.size == b.size && a.position == b.position && a.italic == b.italic &&
        a.bold == b.bold && a.underline == b.underline;
}

TEST(HotkeyFile, WriteAndReadBack)
{
    hotkey_count = 3;
    hotkey_table[0] = entry("Ctrl+A", "cresc.", "Times New Roman", 11);
    hotkey_table[1] = entry("F2", "\xC2\xFD", "", 14);   // empty font
    hotkey_table[2] = entry("Alt+X", "$Iy dolce", "\xCB\xCE\xCC\xE5", 9);
    // Copies are needed because read_keys overwrites the very table that was written.
    const HotkeyEntry saved[3] = {hotkey_table[0], hotkey_table[1], hotkey_table[2]};
    std::ostringstream out;
    write_hotkeys(out);
    const std::string first = "Ctrl+A\ncresc.\nTimes New Roman\n-3 7 11 2 1 1 0\n";
    EXPECT_EQ(out.str().substr(0, first.size()), first);
    EXPECT_EQ(out.str().substr(out.str().size() - 4), "\nEOF");   // no line end after EOF
    read_keys(out.str());
    ASSERT_EQ(hotkey_count, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(same(hotkey_table[i], saved[i])) << i;
}

TEST(HotkeyFile, LeavesOutWhatTheReaderWouldStopAtAndKeepsTheRest)
{
    // Only the first and the last entry can be read back. Each one between them would end the
    // reading early or, like the text with a line feed in it, push the following lines out of
    // step. That "last" returns shows that the writer goes on after an entry it leaves out.
    hotkey_count = 7;
    hotkey_table[0] = entry("A", "one", "f", 1);
    hotkey_table[1] = entry("B", "", "f", 2);      // empty text
    hotkey_table[2] = entry("EOF", "x", "f", 3);   // key EOF
    hotkey_table[3] = entry("C", "EOF", "f", 4);   // text EOF
    hotkey_table[4] = entry("D", "y", "EOF", 5);   // font EOF
    hotkey_table[5] = entry("E", "two\nlines", "f", 6);
    hotkey_table[6] = entry("F", "last", "f", 7);
    lorv::ConsoleCapture console;
    std::ostringstream out;
    write_hotkeys(out);
    EXPECT_EQ(hotkey_count, 7);   // the table itself is untouched
    read_keys(out.str());
    ASSERT_EQ(hotkey_count, 2);
    EXPECT_EQ(hotkey_table[0].text, "one");
    EXPECT_EQ(hotkey_table[1].text, "last");
    EXPECT_EQ(hotkey_table[1].size, 7);
    EXPECT_NE(console.text().find("default.acc"), std::string::npos);
}

// Points LORV_HOME at a fresh temporary folder for the length of a test, so the load and save
// functions work on files there. The program folder is reset after each change of the variable,
// before anything is loaded.
class ProgramFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        old_home = qgetenv("LORV_HOME");
        qputenv("LORV_HOME", dir.path().toLocal8Bit());
        lorv::reset_program_folder();
    }
    void TearDown() override
    {
        // A null value means that the variable was not set before, so it is removed again rather
        // than left behind empty.
        if (old_home.isNull())
            qunsetenv("LORV_HOME");
        else
            qputenv("LORV_HOME", old_home);
        lorv::reset_program_folder();
    }
    std::string path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }
    QTemporaryDir dir;
    QByteArray old_home;
};

TEST_F(ProgramFolder, MissingFilesGiveEmptyTables)
{
    // Counts other than 0 show that a load empties the table even when there is no file to read.
    user_decoration_count = 5;
    hotkey_count = 5;
    load_user_decorations();
    load_hotkeys();
    EXPECT_EQ(user_decoration_count, 0);
    EXPECT_EQ(hotkey_count, 0);
}

TEST_F(ProgramFolder, LoadsBothFilesAndSavesHotkeysOverTheOldFile)
{
    std::ofstream(path("default.dec"), std::ios::binary) << crlf(two_records);
    std::ofstream(path("default.acc"), std::ios::binary) << "old\nkey\nf\n0 0 1 0 0 0 0\nEOF";
    load_user_decorations();
    EXPECT_EQ(user_decoration_count, 2);
    load_hotkeys();
    ASSERT_EQ(hotkey_count, 1);
    hotkey_table[0] = entry("Ctrl+Q", "fine", "Arial", 12);
    hotkey_table[1] = entry("Ctrl+W", "D.C.", "Arial", 12);
    hotkey_count = 2;
    ASSERT_TRUE(save_hotkeys());
    // Clears the count so that the two entries seen next can only come from the saved file.
    hotkey_count = 0;
    load_hotkeys();
    ASSERT_EQ(hotkey_count, 2);
    EXPECT_EQ(hotkey_table[1].text, "D.C.");
    // No temporary file is left beside the two data files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(","), "default.acc,default.dec");
}

TEST_F(ProgramFolder, FailedSaveKeepsTheOldFile)
{
    // A folder where the file should be: neither the write nor the rename can succeed.
    ASSERT_TRUE(QDir(dir.path()).mkpath("default.acc/inside"));
    hotkey_table[0] = entry("K", "t", "f", 1);
    hotkey_count = 1;
    lorv::ConsoleCapture console;
    EXPECT_FALSE(save_hotkeys());
    // The folder is still in its place after the failed save, and the message names the file.
    EXPECT_TRUE(QFileInfo(dir.path() + "/default.acc").isDir());
    EXPECT_NE(console.text().find("default.acc"), std::string::npos);
}

TEST(UserDecorationDrawing, ExecutesEachCommandAtTheAnchor)
{
    UserDecoration d;
    // Eleven lines give nine calls: the unknown command "stroke" and the empty line draw nothing.
    // Coordinates are added to the anchor, so "moveto 2 3" at 100, 50 becomes 102 53, but the
    // radii 1.5 and 0.75 stay as they are. "circle" has no coordinates and uses the current point.
    // Blanks and tabs both separate words, and "lineto" without numbers goes to 0 0, the anchor
    // itself.
    d.lines = {
        "moveto 2 3\n", "circle 1.5\n", "lineto -1 0.5\n", "dots 1 1 0.75\n", "BeginFill\n", "curveto 1 2 3 4 5 6\n",
        "EndFill\n",    "stroke 1 2\n", "moveto  4\t5\n",  "lineto\n",        "\n"};
    d.line_count = static_cast<int>(d.lines.size());
    RecordingTextOutput out;
    measure_only = 0;
    draw_user_decoration(d, 100, 50);
    const std::vector<std::string> expected = {
        "moveto 102 53", "fill_circle 1.5 at 102 53",    "lineto 99 50.5", "dot 101 51 0.75",
        "newpath",       "curveto 101 52 103 54 105 56", "fill",           "moveto 104 55",
        "lineto 100 50",
    };
    EXPECT_EQ(out.calls, expected);
}

TEST(UserDecorationDrawing, DrawsNothingWhileMeasuring)
{
    UserDecoration d;
    d.lines = {"moveto 2 3\n", "circle 1.5\n"};
    d.line_count = 2;
    RecordingTextOutput out;
    measure_only = 1;
    draw_user_decoration(d, 0, 0);
    // Put back at once, since the flag is global and would silence the drawing tests that run
    // later.
    measure_only = 0;
    EXPECT_TRUE(out.calls.empty());
}

TEST(UserDecorationDrawing, SplitsWordsAtBlanksAndLineBreaks)
{
    // Each call takes its word off the front of text, so the order of these calls matters. The
    // failed parse of "x" uses the word up as well, which leaves nothing for the last call.
    std::string_view text = "  moveto 2.5\nx";
    EXPECT_EQ(split_first_word(text), "moveto");
    EXPECT_FLOAT_EQ(parse_float_word(text), 2.5f);
    EXPECT_FLOAT_EQ(parse_float_word(text), 0.0f);   // "x" is not a number
    EXPECT_EQ(split_first_word(text), "");
}

// The files shipped next to the executable.
std::string shipped(const char* name)
{
    // Binary mode keeps the line ends as they are in the file, which the byte comparisons below
    // rely on. A file that cannot be opened gives an empty string.
    std::ifstream in(std::string(LORV_TEST_DATA) + "/../../resources/data/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ShippedDataFiles, DecorationsReadWholeAndDrawInsideTheirBoxes)
{
    const std::string text = shipped("default.dec");
    ASSERT_FALSE(text.empty());
    read_decorations(text);
    ASSERT_GE(user_decoration_count, 5);
    EXPECT_EQ(text.substr(text.size() - 5), "EOF\r\n");
    measure_only = 0;
    for (int i = 0; i < user_decoration_count; ++i) {
        const UserDecoration& d = user_decorations[i];
        EXPECT_FALSE(d.description.empty()) << d.name;
        RecordingTextOutput out;
        // With the anchor at 0, 0 the recorded coordinates are those of the file and can be
        // compared with width and height directly.
        draw_user_decoration(d, 0, 0);
        EXPECT_EQ(out.calls.size(), static_cast<std::size_t>(d.line_count)) << d.name;   // no unknown command
        for (const std::string& call : out.calls) {
            std::istringstream words(call);
            std::string command;
            words >> command;
            if (command != "moveto" && command != "lineto" && command != "curveto")
                continue;
            float x = 0, y = 0;
            // Takes the numbers in pairs, so all three points of a curveto are checked, control
            // points included.
            while (words >> x >> y) {
                EXPECT_GE(x, 0) << d.name << ": " << call;
                EXPECT_LE(x, d.width) << d.name << ": " << call;
                EXPECT_GE(y, 0) << d.name << ": " << call;
                EXPECT_LE(y, d.height) << d.name << ": " << call;
            }
        }
    }
}

TEST(ShippedDataFiles, HotkeysSurviveASave)
{
    const std::string text = shipped("default.acc");
    ASSERT_FALSE(text.empty());
    read_keys(text);
    ASSERT_GE(hotkey_count, 5);
    std::ostringstream out;
    write_hotkeys(out);
    // Holds only if no entry is left out and the shipped file already has the writer's form, with
    // bare line feeds and nothing after EOF.
    EXPECT_EQ(out.str(), text);   // written back byte for byte
}

}   // namespace
