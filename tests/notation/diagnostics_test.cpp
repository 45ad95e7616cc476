/*
 * Pins down the exact behaviour of the engine's message, line-reading, trimming, wildcard and path
 * helpers. Printed text is caught by a ConsoleCapture, input lines come from temporary files, and
 * the program folder is steered through LORV_HOME. Many cases use GBK text, where the second byte
 * of a character can look like a backslash or like the first byte of another, so cutting or
 * searching byte by byte would give wrong results.
 */
#include "notation/diagnostics.h"

#include "platform/console.h"
#include "platform/gbk.h"
#include "platform/program_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// 誠: a GBK character whose second byte is the backslash 0x5C.
const std::string cheng = "\xD5\x5C";

// Points LORV_HOME at a folder for the length of a scope and puts the old state back afterwards,
// so that later tests do not inherit it.
class HomeFolder {
public:
    explicit HomeFolder(const QString& folder)
        : had_(qEnvironmentVariableIsSet("LORV_HOME")), old_(qgetenv("LORV_HOME"))
    {
        qputenv("LORV_HOME", QFile::encodeName(folder));
        // The reset comes after the variable has its new value, here as in the destructor.
        lorv::reset_program_folder();
    }
    ~HomeFolder()
    {
        // A variable that was unset is removed again, not left behind as an empty one; old_ alone
        // would not make that difference plain.
        if (had_)
            qputenv("LORV_HOME", old_);
        else
            qunsetenv("LORV_HOME");
        lorv::reset_program_folder();
    }

private:
    bool had_;
    QByteArray old_;
};

}   // namespace

TEST(Diagnostics, WarningsAndErrorsPrintTheirTexts)
{
    lorv::ConsoleCapture console;
    print_warning("incorrect font spec: ", "\"x\" 12 box2");
    EXPECT_EQ(console.text(), "+++ incorrect font spec: \"x\" 12 box2\n");

    console.clear();
    internal_error("unknown clef type", false);
    EXPECT_EQ(console.text(), "\n\nThis cannot happen!\nInternal error: unknown clef type.\nTrying to continue...\n\n");

    // With no message the whole "Internal error" line drops out together with its line breaks, so
    // the two remaining sentences meet without a gap.
    console.clear();
    internal_error("", false);
    EXPECT_EQ(console.text(), "\n\nThis cannot happen!Trying to continue...\n\n");
}

TEST(Diagnostics, FatalErrorsThrowInsteadOfEndingTheProgram)
{
    lorv::ConsoleCapture console;
    // Caught by hand because the text matters as well as the type: what() carries the two parts
    // joined, without the "+++ " and line breaks that the console gets.
    try {
        fatal_error("Out of memory", " (voice tables)");
        FAIL() << "fatal_error returned";
    } catch (const lorv::EngineError& e) {
        EXPECT_STREQ(e.what(), "Out of memory (voice tables)");
    }
    EXPECT_EQ(console.text(), "\n+++ Out of memory (voice tables)\n");

    console.clear();
    // The second argument decides the outcome: true prints "Emergency stop." and throws, false
    // prints "Trying to continue..." and returns.
    EXPECT_THROW(internal_error("j invalid in switch_voice", true), lorv::EngineError);
    EXPECT_EQ(console.text(),
              "\n\nThis cannot happen!\nInternal error: j invalid in switch_voice.\nEmergency stop.\n\n");
    // The caller of an engine run can catch it as a standard exception too.
    EXPECT_THROW(fatal_error("x"), std::runtime_error);
}

TEST(Diagnostics, ReadLineTrimsTheEndAndSplitsLongLines)
{
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs("scale 0.7 \t\r\n\n  indent 1\f\v\r\nabcdefghij\nlast", f);
    std::rewind(f);
    // Room for seven bytes and the terminator. The first line is therefore read in two pieces, and
    // trimming leaves ".7" of the second, ".7 \t\r\n".
    char buffer[8];
    ASSERT_NE(read_line(buffer, sizeof buffer, f), nullptr);
    EXPECT_STREQ(buffer, "scale 0");   // seven bytes at most: the rest comes next
    ASSERT_NE(read_line(buffer, sizeof buffer, f), nullptr);
    EXPECT_STREQ(buffer, ".7");
    // An empty line is a successful read of empty text; only the end of the file gives a null
    // pointer or false.
    ASSERT_NE(read_line(buffer, sizeof buffer, f), nullptr);
    EXPECT_STREQ(buffer, "");
    std::string line;
    ASSERT_TRUE(read_line(line, 40000, f));
    EXPECT_EQ(line, "  indent 1");   // leading blanks stay
    ASSERT_TRUE(read_line(line, 40000, f));
    EXPECT_EQ(line, "abcdefghij");
    // The last line has no line break and still counts as a line.
    ASSERT_TRUE(read_line(line, 40000, f));
    EXPECT_EQ(line, "last");
    EXPECT_FALSE(read_line(line, 40000, f));
    EXPECT_EQ(read_line(buffer, sizeof buffer, f), nullptr);
    std::fclose(f);
}

// Both bytes of these characters lie in the lead range: only a walk from the
// piece's start tells where a character ends.
TEST(Diagnostics, ReadLinePiecesEndOnACharacterBoundary)
{
    struct Case {
        const char* name;
        std::string text;
        std::size_t max_bytes;
        std::vector<std::string> pieces;
    };
    const std::string zhong = "\xD6\xD0", a = "\xB0\xA1";
    // The last byte alone does not settle the cut. In "exactly the limit" the fourth byte, 0xD0,
    // could be a lead byte but completes the character begun by 0xD6, so it stays. In "only
    // two-byte characters" the third byte, 0xB0, opens a new character and goes to the next piece.
    const Case cases[] = {
        {"cut at an ASCII byte", "abc" + zhong + "\n", 3, {"abc", zhong}},
        {"cut at a lead byte", "ab" + zhong + "cd\n", 3, {"ab", zhong + "c", "d"}},
        {"only two-byte characters", a + a + a + "\n", 3, {a, a, a}},
        {"after one ASCII byte", "x" + a + a + "\n", 4, {"x" + a, a}},
        // The line end is left to a piece of its own, as for any full piece.
        {"exactly the limit", "ab" + zhong + "\n", 4, {"ab" + zhong, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        std::fwrite(c.text.data(), 1, c.text.size(), f);
        std::rewind(f);
        std::vector<std::string> pieces;
        std::string line;
        // The cap of ten pieces turns a reader that never reaches the end into a failed comparison
        // instead of an endless loop.
        while (pieces.size() < 10 && read_line(line, c.max_bytes, f))
            pieces.push_back(line);
        std::fclose(f);
        EXPECT_EQ(pieces, c.pieces);
    }
}

TEST(Diagnostics, TrimmingAndTextTests)
{
    EXPECT_EQ(copy_trimmed("  x y \n"), "x y");
    EXPECT_EQ(copy_trimmed("\n\tx\t "), "\tx\t");   // tabs stay
    EXPECT_EQ(copy_trimmed("   "), "");
    EXPECT_EQ(copy_trimmed(""), "");

    char field[4];
    // Three bytes fit beside the terminator, but the third would be 0xCC, the first half of the
    // next character. Only two are copied, and the return value is that length.
    EXPECT_EQ(copy_trimmed(field, sizeof field, " \xBA\xDA\xCC\xE5 "), 2);
    EXPECT_STREQ(field, "\xBA\xDA");   // cut on a character boundary

    // The cut is at the first dot, so both extensions go.
    char name[] = "key.def.bak";
    cut_at_dots(name);
    EXPECT_STREQ(name, "key");
    std::string song = "song.abc";
    cut_at_dots(song);
    EXPECT_EQ(song, "song");
    std::string plain = "song";
    cut_at_dots(plain);
    EXPECT_EQ(plain, "song");

    // Blank means empty or spaces only; a tab already makes the text non-blank.
    EXPECT_TRUE(is_blank_text(""));
    EXPECT_TRUE(is_blank_text("   "));
    EXPECT_FALSE(is_blank_text(" \t "));
    EXPECT_FALSE(is_blank_text(" x"));

    // Digits, commas, hyphens and spaces pass, as does an empty text; a dot or a tab does not.
    EXPECT_TRUE(is_number_list("1, 2-3"));
    EXPECT_TRUE(is_number_list(""));
    EXPECT_FALSE(is_number_list("1.5"));
    EXPECT_FALSE(is_number_list("1\t2"));
}

// A star stands for any run of characters, even none, and a plus for exactly one. The whole text
// must match, in the same case, except that an empty pattern accepts everything. For "a*bc" on
// "abcbc" the star must first try nothing, find "bc" left over, and then widen to take in the
// first "bc".
TEST(Diagnostics, WildcardMatch)
{
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    };
    // clang-format off
    const Case cases[] = {
        {"abc", "a*", true},     {"abc", "+b+", true},   {"abc", "a+", false},  {"", "", true},
        {"abc", "", true},       {"", "*", true},        {"", "+", false},      {"abc", "abc", true},
        {"abc", "abcd", false},  {"abcd", "abc", false}, {"abc", "*c", true},   {"abc", "*b", false},
        {"abcbc", "a*bc", true}, {"ab", "a**b", true},   {"a", "a*", true},     {"xyz", "x*y*z*", true},
        {"Tune 12", "Tune*2", true}, {"Tune 12", "tune*", false}, {"abab", "*+b", true},
        // clang-format on
    };
    for (const Case& c : cases)
        EXPECT_EQ(wildcard_match(c.text, c.pattern), c.match) << c.text << " / " << c.pattern;

    // Many stars over a long text that fails must not take exponential time.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(wildcard_match(std::string(3000, 'a'), "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(Diagnostics, FolderPartFindsOnlyRealSeparators)
{
    struct Case {
        std::string path;
        std::string folder;
    };
    // The folder keeps its final separator, slash or backslash, whichever comes last; a path
    // without one gives an empty text.
    const Case cases[] = {
        {"/usr/lib/lorv/lorv", "/usr/lib/lorv/"},
        {"D:\\\xC7\xFA" + cheng + "\\lorv.exe", "D:\\\xC7\xFA" + cheng + "\\"},
        {"D:\\a\\" + cheng, "D:\\a\\"},   // the trail byte is no separator
        {"D:\\a/b\\c", "D:\\a/b\\"},
        {"lorv", ""},
        {"D:\\x\xB1", "D:\\"},   // a lone lead byte at the end
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(path_folder_part(c.path), c.folder) << c.path;
}

TEST(Diagnostics, ProgramFilePathKeepsGbkAndLongFolderNames)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The folder is created under its Unicode name, but the path must come back in GBK, with the
    // 0x5C inside the last character intact.
    const QString chinese = root.path() + QStringLiteral("/") + lorv::gbk_to_qstring("\xC7\xFA" + cheng);
    ASSERT_TRUE(QDir().mkpath(chinese));
    {
        // The inner block ends the override before the next folder is set.
        HomeFolder home(chinese);
        EXPECT_EQ(program_file_path("key.def"), lorv::qstring_to_gbk(root.path()) + "/\xC7\xFA" + cheng + "/key.def");
    }
    // This folder is never created: the path is expected to be built all the same, and without
    // being cut short.
    const QString long_folder = root.path() + QStringLiteral("/") + QString(150, u'f');
    {
        HomeFolder home(long_folder);
        const std::string path = program_file_path("autosave.vqx");
        EXPECT_EQ(path, lorv::qstring_to_gbk(long_folder) + "/autosave.vqx");
        EXPECT_GT(path.size(), 150u);
    }
}
