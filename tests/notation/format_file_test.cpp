#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "notation/format.h"
#include "notation/format_file.h"
#include "notation/output_channel.h"
#include "platform/console.h"

namespace {

FormatParams zeroed()
{
    FormatParams f;
    std::memset(static_cast<void*>(&f), 0, sizeof f);
    return f;
}

// A bytewise comparison covers every field without listing them, so a new field is included by
// itself. It is meaningful just for records that started from the same bytes, such as a zeroed()
// record and its copy.
bool same(const FormatParams& a, const FormatParams& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class FormatFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_standard_format(fmt);
        output_header_written = false;
    }
    FormatParams fmt;
    lorv::ConsoleCapture console;
};

TEST_F(FormatFileTest, LengthUnits)
{
    struct Case {
        const char* line;
        float expected;
    };
    // clang-format off
    const Case cases[] = {
        {"staffwidth 17cm", 481.95f}, {"staffwidth 17 cm", 481.95f}, {"staffwidth 17", 17.0f},
        {"staffwidth 17pt", 17.0f},   {"staffwidth 10mm", 28.35f},   {"staffwidth 2in", 144.0f},
        {"staffwidth 17cm and more", 481.95f}, {"  staffwidth\t3 cm", 85.05f},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        fmt.staffwidth = 1.0f;
        EXPECT_EQ(interpret_format_line(c.line, fmt), 0);
        EXPECT_NEAR(fmt.staffwidth, c.expected, 1e-3);
    }
    for (const char* bad : {"staffwidth 17 furlongs", "staffwidth 17CM", "staffwidth", "staffwidth wide"}) {
        SCOPED_TRACE(bad);
        fmt.staffwidth = 1.0f;
        interpret_format_line(bad, fmt);
        EXPECT_EQ(fmt.staffwidth, 1.0f);
    }
    interpret_format_line("jpgracescale 0.5", fmt);
    EXPECT_FLOAT_EQ(fmt.jpgracescale, 0.5f);
    interpret_format_line("jpgracescale 0.5cm", fmt);
    EXPECT_NEAR(fmt.jpgracescale, 14.175f, 1e-4);
}

TEST_F(FormatFileTest, Flags)
{
    struct Case {
        const char* line;
        int before;
        int expected;
    };
    // clang-format off
    const Case cases[] = {
        {"landscape", 0, 1}, {"landscape no", 1, 0}, {"landscape No", 1, 1}, {"landscape yes", 0, 1},
        {"landscape true", 0, 1}, {"landscape false", 1, 0}, {"landscape 1", 0, 1}, {"landscape 0", 1, 0},
        {"landscape no thanks", 1, 0}, {"landscape 2", 0, 0},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        fmt.landscape = c.before;
        interpret_format_line(c.line, fmt);
        EXPECT_EQ(fmt.landscape, c.expected);
    }
}

TEST_F(FormatFileTest, NumbersAndStrictness)
{
    interpret_format_line("strictness 0.5", fmt);
    EXPECT_FLOAT_EQ(fmt.strictness1, 0.5f);
    EXPECT_FLOAT_EQ(fmt.strictness2, 0.5f);
    interpret_format_line("strictness2 0.25", fmt);
    EXPECT_FLOAT_EQ(fmt.strictness1, 0.5f);
    EXPECT_FLOAT_EQ(fmt.strictness2, 0.25f);
    interpret_format_line("barsperstaff 4", fmt);
    EXPECT_EQ(fmt.barsperstaff, 4);
    interpret_format_line("barnumbers none", fmt);
    EXPECT_EQ(fmt.barnumbers, -1);
    float vocal = fmt.vocalfont.size;
    interpret_format_line("scale 0.75", fmt);
    EXPECT_FLOAT_EQ(fmt.scale, 0.75f);
    EXPECT_FLOAT_EQ(fmt.vocalfont.size, vocal);
}

TEST_F(FormatFileTest, Fonts)
{
    FontSpec before = fmt.titlefont;
    interpret_format_line("titlefont \"*\" 24 * * * *", fmt);
    EXPECT_STREQ(fmt.titlefont.face, before.face);
    EXPECT_FLOAT_EQ(fmt.titlefont.size, 24.0f);
    EXPECT_EQ(fmt.titlefont.weight, before.weight);
    EXPECT_EQ(fmt.titlefont.charset, before.charset);

    interpret_format_line("gchordfont \"Times New Roman\" 11 700 1 0 0 box", fmt);
    EXPECT_STREQ(fmt.gchordfont.face, "Times New Roman");
    EXPECT_FLOAT_EQ(fmt.gchordfont.size, 11.0f);
    EXPECT_EQ(fmt.gchordfont.weight, 700);
    EXPECT_EQ(fmt.gchordfont.italic, 1);
    EXPECT_EQ(fmt.gchordfont.charset, 0);
    EXPECT_EQ(fmt.gchordfont.box, 1);
    // Without a sixth word box stays as it was.
    interpret_format_line("gchordfont \"Arial\" 12 400 0 0 134", fmt);
    EXPECT_EQ(fmt.gchordfont.box, 1);
    EXPECT_STREQ(fmt.gchordfont.face, "Arial");
    EXPECT_EQ(console.text(), "");

    interpret_format_line("tabfont \"Arial\" 9 400 0 1 134 boxed", fmt);
    EXPECT_NE(console.text().find("+++ incorrect font spec: "), std::string::npos);
    EXPECT_FLOAT_EQ(fmt.tabfont.size, 9.0f);
    EXPECT_EQ(fmt.tabfont.underline, 1);

    // A face without a closing quote and an over-long face are cut, not overrun.
    interpret_format_line("textfont \"" + std::string(200, 'f'), fmt);
    EXPECT_EQ(std::strlen(fmt.textfont.face), 80u);
}

TEST_F(FormatFileTest, FontFacesEnterTheNameTableUntilTheHeaderIsWritten)
{
    FontNameTable.count = 0;
    interpret_format_line("vocalfont \"Courier\" 10", fmt);
    ASSERT_EQ(FontNameTable.count, 1);
    EXPECT_STREQ(FontNameTable.names[0], "Courier");
    output_header_written = true;
    interpret_format_line("vocalfont \"Helvetica\" 10", fmt);
    EXPECT_EQ(FontNameTable.count, 1);
    output_header_written = false;
}

TEST_F(FormatFileTest, LinesThatChangeNothing)
{
    FormatParams a = zeroed();
    FormatParams b = a;
    for (const char* line : {"% staffwidth 3cm", "", "   ", "Pageheight 10cm", "unknownword 3", "%%staffwidth 3cm"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(interpret_format_line(line, b), 0);
        EXPECT_TRUE(same(a, b));
    }
    EXPECT_EQ(interpret_format_line("end", b), 1);
    EXPECT_EQ(interpret_format_line("  end of it", b), 1);
}

// Every keyword of the four value kinds reaches a field.
TEST_F(FormatFileTest, EveryKeywordIsKnown)
{
    const char* lengths[] = {"pageheight",
                             "pagewidth",
                             "staffwidth",
                             "topmargin",
                             "botmargin",
                             "leftmargin",
                             "topspace",
                             "wordsspace",
                             "titlespace",
                             "subtitlespace",
                             "composerspace",
                             "musicspace",
                             "partsspace",
                             "staffsep",
                             "sysstaffsep",
                             "systemsep",
                             "vocalspace",
                             "textspace",
                             "indent",
                             "gchordspace",
                             "tabstemheight",
                             "tabbeamthickness",
                             "tabbeamspace",
                             "tabrhythmdotsize",
                             "tabrhythmdotspace",
                             "tabstringsep",
                             "chordgridheight",
                             "chordgridwidth",
                             "tab_btextspace",
                             "vocalsep",
                             "jpbeamspace",
                             "jpbeamthickness",
                             "jpextendthickness",
                             "jpoctavedotspace",
                             "jpoctavedotsize",
                             "jprhythmdotsize",
                             "jprhythmdotspace",
                             "jprhythmdotxshift",
                             "jprhythmdotyshift",
                             "jpbarlength",
                             "jpbaryshift",
                             "jphighoctavenotespace",
                             "jplowoctavenotespace",
                             "jpbeamnotespace",
                             "jplowoctavebeamspace",
                             "jpgracescale",
                             "jpgraceyshift",
                             "jpgracexshift",
                             "jpaccscale",
                             "jpkeysigxshift",
                             "jpkeysigyshift",
                             "jpkeysigwidth",
                             "jpwedgeyshift",
                             "jpwedgespread",
                             "staffwedgeyshift",
                             "staffwedgespread"};
    const char* factors[] = {"scale",       "maxshrink",   "lineskipfac", "parskipfac",
                             "strictness1", "strictness2", "strictness"};
    const char* integers[] = {"barsperstaff", "barnumbers", "barnumberfirst"};
    const char* flags[] = {"showkeymeter", "showpagenumber", "showpattern", "showfinger", "showcheck",
                           "showname",     "showstroke",     "titleleft",   "titlecaps",  "landscape",
                           "stretchstaff", "stretchlast",    "continueall", "breakall",   "writehistory",
                           "withxrefs",    "oneperpage"};
    const char* fonts[] = {"titlefont",     "subtitlefont", "vocalfont", "partsfont",  "tempofont",
                           "textfont",      "composerfont", "wordsfont", "gchordfont", "voicefont",
                           "barnumberfont", "barlabelfont", "indexfont", "tabfont",    "jianpufont"};
    auto check = [](const char* keyword, const std::string& value) {
        SCOPED_TRACE(keyword);
        FormatParams a = zeroed();
        FormatParams b = a;
        interpret_format_line(std::string(keyword) + " " + value, b);
        EXPECT_FALSE(same(a, b));
    };
    for (const char* k : lengths)
        check(k, "2cm");
    for (const char* k : factors)
        check(k, "0.5");
    for (const char* k : integers)
        check(k, "7");
    for (const char* k : flags)
        check(k, "yes");
    for (const char* k : fonts)
        check(k, "\"Arial\" 9");
    EXPECT_EQ(std::size(lengths) + std::size(factors) + std::size(integers) + std::size(flags) + std::size(fonts), 98u);
}

class FormatFileReadTest : public FormatFileTest {
protected:
    void SetUp() override
    {
        FormatFileTest::SetUp();
        dir = std::filesystem::temp_directory_path() /
            ("lorv_fmt_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir / "chosen");
        old_cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }
    void TearDown() override
    {
        std::filesystem::current_path(old_cwd);
        std::filesystem::remove_all(dir);
    }
    void write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    std::filesystem::path dir, old_cwd;
};

TEST_F(FormatFileReadTest, OpensTheFileOfTheChosenFolder)
{
    write(dir / "my.fmt", "staffwidth 1cm\n");
    write(dir / "chosen" / "my.fmt", "staffwidth 2cm\r\nend\nstaffwidth 3cm\n");
    std::string folder = (dir / "chosen").string() + "/";
    EXPECT_EQ(read_format_file("my.fmt", folder, fmt), 1);
    EXPECT_NEAR(fmt.staffwidth, 56.7f, 1e-3);
    EXPECT_NE(console.text().find(folder + "my.fmt .. "), std::string::npos);
    // A folder without its separator names the same file.
    fmt.staffwidth = 0;
    EXPECT_EQ(read_format_file("my.fmt", (dir / "chosen").string(), fmt), 1);
    EXPECT_NEAR(fmt.staffwidth, 56.7f, 1e-3);
    // No folder: the name itself.
    EXPECT_EQ(read_format_file("my.fmt", "", fmt), 1);
    EXPECT_NEAR(fmt.staffwidth, 28.35f, 1e-3);
}

TEST_F(FormatFileReadTest, MissingFileChangesNothingAndSaysNothing)
{
    write(dir / "only_here.fmt", "staffwidth 1cm\n");
    FormatParams before = fmt;
    EXPECT_EQ(read_format_file("only_here.fmt", (dir / "chosen").string() + "/", fmt), 0);
    EXPECT_EQ(read_format_file("nothing.fmt", "", fmt), 0);
    EXPECT_EQ(std::memcmp(&before, &fmt, sizeof fmt), 0);
    EXPECT_EQ(console.text(), "");
}

TEST_F(FormatFileReadTest, OnlyTheFirst200LinesAreRead)
{
    // Fixture: 250 lines without "end"; lines 1..200 set barnumberfirst to
    // their number, lines 201..250 set staffwidth (never read).
    FILE* f = std::fopen(LORV_TEST_DATA "/parser/lines250.fmt", "r");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    fmt.staffwidth = 5.0f;
    EXPECT_EQ(read_format_file(LORV_TEST_DATA "/parser/lines250.fmt", "", fmt), 1);
    EXPECT_EQ(fmt.barnumberfirst, 200);
    EXPECT_EQ(fmt.staffwidth, 5.0f);
}

TEST_F(FormatFileTest, PrintFormat)
{
    print_format(fmt);
    const std::string& out = console.text();
    EXPECT_EQ(out.rfind("\nFormat \"standard\":\n  pageheight     29.70cm\n  pagewidth\t\t21.00cm\n", 0), 0u) << out;
    EXPECT_NE(out.find("  vocalspace     23.0pt\n"), std::string::npos);
    EXPECT_NE(out.find("  scale          0.70\n"), std::string::npos);
    EXPECT_NE(out.find("  barnumbers     -1\n"), std::string::npos);
    EXPECT_NE(out.find("  continueall    yes\n  breakall       no\n"), std::string::npos);
    EXPECT_EQ(out.find("tabfont"), std::string::npos);
    console.clear();
    FontSpec s{};
    std::strcpy(s.face, "Arial");
    s.size = 12.5f;
    s.weight = 700;
    s.charset = 134;
    s.box = 1;
    print_font_spec("gchordfont", s);
    EXPECT_EQ(console.text(), "  gchordfont     Arial 12.5 700 0 0 134 box\n");
}

}   // namespace

namespace {

// A scale or font size of zero or below would reach divisions in the layout;
// format lines keep the old value and say so.
TEST_F(FormatFileTest, ZeroOrNegativeScaleAndFontSizesKeepTheOldValue)
{
    for (const char* line : {"scale 0", "scale -2"}) {
        SCOPED_TRACE(line);
        fmt.scale = 0.7f;
        console.clear();
        interpret_format_line(line, fmt);
        EXPECT_FLOAT_EQ(fmt.scale, 0.7f);
        EXPECT_NE(console.text().find("scale must be above 0"), std::string::npos);
    }
    interpret_format_line("scale 0.9", fmt);
    EXPECT_FLOAT_EQ(fmt.scale, 0.9f);

    for (const char* line : {"titlefont Arial 0", "vocalfont Arial -3"}) {
        SCOPED_TRACE(line);
        fmt.titlefont.size = 20.0f;
        fmt.vocalfont.size = 13.0f;
        console.clear();
        interpret_format_line(line, fmt);
        EXPECT_FLOAT_EQ(fmt.titlefont.size, 20.0f);
        EXPECT_FLOAT_EQ(fmt.vocalfont.size, 13.0f);
        EXPECT_NE(console.text().find("font size must be above 0"), std::string::npos);
    }
    interpret_format_line("titlefont Arial 18", fmt);
    EXPECT_FLOAT_EQ(fmt.titlefont.size, 18.0f);
}

}   // namespace
