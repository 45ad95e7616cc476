#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "notation/format.h"
#include "notation/format_file.h"
#include "notation/format_writer.h"
#include "notation/output_channel.h"
#include "platform/console.h"

namespace {

const char standard_file[] = "\n"
                             "Format \"standard\":\n"
                             "  pageheight     29.70cm\n"
                             "  pagewidth     21.00cm\n"
                             "  staffwidth     17.40cm\n"
                             "  topmargin      1.00cm\n"
                             "  botmargin      1.00cm\n"
                             "  leftmargin     1.80cm\n"
                             "  topspace       0.80cm\n"
                             "  titlespace     0.20cm\n"
                             "  subtitlespace  0.10cm\n"
                             "  composerspace  0.20cm\n"
                             "  musicspace     0.20cm\n"
                             "  partsspace     0.30cm\n"
                             "  wordsspace     0.00cm\n"
                             "  textspace      0.50cm\n"
                             "  vocalspace     23.0pt\n"
                             "  staffsep       46.0pt\n"
                             "  sysstaffsep    40.0pt\n"
                             "  systemsep      55.0pt\n"
                             "  scale          0.70\n"
                             "  maxshrink      0.65\n"
                             "  strictness1    0.80\n"
                             "  strictness2    0.80\n"
                             "  indent         0.0pt\n"
                             "  titlefont      \"\xBA\xDA\xCC\xE5\" 20.0 400 0 0 134\n"
                             "  subtitlefont   \"\xBA\xDA\xCC\xE5\" 14.0 400 0 0 134\n"
                             "  composerfont   \"\xBA\xDA\xCC\xE5\" 12.0 400 0 0 134\n"
                             "  partsfont      \"\xBA\xDA\xCC\xE5\" 12.0 400 0 0 134\n"
                             "  tempofont      \"\xBA\xDA\xCC\xE5\" 14.0 400 0 0 134\n"
                             "  vocalfont      \"\xBA\xDA\xCC\xE5\" 17.1 400 0 0 134\n"
                             "  gchordfont     \"\xBA\xDA\xCC\xE5\" 14.3 400 0 0 134\n"
                             "  textfont       \"\xBA\xDA\xCC\xE5\" 14.3 400 0 0 134\n"
                             "  wordsfont      \"\xBA\xDA\xCC\xE5\" 17.1 400 0 0 134\n"
                             "  voicefont      \"\xBA\xDA\xCC\xE5\" 17.1 400 0 0 134\n"
                             "  barnumberfont  \"\xBA\xDA\xCC\xE5\" 17.1 400 0 0 134\n"
                             "  barlabelfont   \"\xBA\xDA\xCC\xE5\" 17.1 400 0 0 134\n"
                             "  indexfont      \"\xBA\xDA\xCC\xE5\" 17.1 400 0 0 134\n"
                             "  jianpufont     \"\xBA\xDA\xCC\xE5\" 20.0 400 0 0 134\n"
                             "  tabfont        \"\xBA\xDA\xCC\xE5\" 11.4 400 0 0 134\n"
                             "  gchordspace    9.00\n"
                             "  tabstemheight    4.00\n"
                             "  tabstringsep    9.00\n"
                             "  chordgridheight    8.00\n"
                             "  chordgridwidth    6.00\n"
                             "  tab_btextspace    6.00\n"
                             "  showpattern      yes\n"
                             "  showfinger      no\n"
                             "  showcheck      yes\n"
                             "  showname      yes\n"
                             "  showstroke      no\n"
                             "  lineskipfac    1.1\n"
                             "  parskipfac     0.4\n"
                             "  barsperstaff   0\n"
                             "  barnumbers     -1\n"
                             "  landscape      no\n"
                             "  titleleft      no\n"
                             "  titlecaps      no\n"
                             "  stretchstaff   yes\n"
                             "  stretchlast    no\n"
                             "  writehistory   no\n"
                             "  continueall    yes\n"
                             "  breakall       no\n"
                             "  oneperpage     no\n"
                             "  withxrefs      no\n";

class FormatWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_standard_format(fmt);
        output_header_written = true;   // keep the font-name table out of it
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
    FormatParams fmt;
    lorv::ConsoleCapture console;
};

TEST_F(FormatWriterTest, StandardFormatByteExactInAnyLocale)
{
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        if (!std::setlocale(LC_ALL, locale))
            GTEST_SKIP() << locale << " is not installed";
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 0.5);
        if (std::string(locale) != "C") {
            EXPECT_STREQ(probe, "0,5");   // the locale really writes commas
        }
        EXPECT_EQ(format_file_text(fmt), std::string(standard_file));
    }
}

TEST_F(FormatWriterTest, FontLines)
{
    FontSpec boxed;
    set_font_spec(boxed, "Times", 9.25f, 1, 700, 1, 1, 0);
    EXPECT_EQ(format_font_spec_line("barnumberfont", boxed), "  barnumberfont  \"Times\" 9.2 700 1 1 0 box\n");
    // A keyword longer than the column is not cut.
    EXPECT_EQ(format_font_spec_line("averyverylongfont", boxed).substr(0, 21), "  averyverylongfont \"");
}

// Every field the file names comes back within the written precision; the
// fields it does not name keep what the reading record had.
TEST_F(FormatWriterTest, WriteThenReadKeepsEveryField)
{
    FormatParams out = fmt;
    out.pageheight = 28.35f * 25;
    out.pagewidth = 28.35f * 18;
    out.staffwidth = 28.35f * 15.5f;
    out.topmargin = 28.35f * 1.5f;
    out.botmargin = 28.35f * 2;
    out.leftmargin = 28.35f * 1.25f;
    out.topspace = 28.35f * 0.6f;
    out.titlespace = 28.35f * 0.4f;
    out.subtitlespace = 28.35f * 0.3f;
    out.composerspace = 28.35f * 0.7f;
    out.musicspace = 28.35f * 0.9f;
    out.partsspace = 28.35f * 0.1f;
    out.wordsspace = 28.35f * 0.2f;
    out.textspace = 28.35f * 0.45f;
    out.vocalspace = 19.5f;
    out.staffsep = 50.5f;
    out.sysstaffsep = 33.5f;
    out.systemsep = 60.5f;
    out.scale = 0.85f;
    out.maxshrink = 0.5f;
    out.strictness1 = 0.3f;
    out.strictness2 = 0.6f;
    out.indent = 12.5f;
    out.lineskipfac = 1.3f;
    out.parskipfac = 0.7f;
    out.gchordspace = 7.25f;
    out.tabstemheight = 5.5f;
    out.tabstringsep = 8.75f;
    out.chordgridheight = 9.5f;
    out.chordgridwidth = 7.5f;
    out.tab_btextspace = 4.25f;
    out.showpattern = 0;
    out.showfinger = 1;
    out.showcheck = 0;
    out.showname = 0;
    out.showstroke = 1;
    out.barsperstaff = 4;
    out.barnumbers = 2;
    out.landscape = 1;
    out.titleleft = 1;
    out.titlecaps = 1;
    out.stretchstaff = 0;
    out.stretchlast = 1;
    out.writehistory = 1;
    out.continueall = 0;
    out.breakall = 1;
    out.oneperpage = 1;
    out.withxrefs = 1;
    FontSpec FormatParams::*fonts[] = {
        &FormatParams::titlefont,  &FormatParams::subtitlefont,  &FormatParams::composerfont,
        &FormatParams::partsfont,  &FormatParams::tempofont,     &FormatParams::vocalfont,
        &FormatParams::gchordfont, &FormatParams::textfont,      &FormatParams::wordsfont,
        &FormatParams::voicefont,  &FormatParams::barnumberfont, &FormatParams::barlabelfont,
        &FormatParams::indexfont,  &FormatParams::jianpufont,    &FormatParams::tabfont};
    int n = 0;
    for (auto font : fonts) {
        ++n;
        std::string face = "Face " + std::to_string(n);
        set_font_spec(out.*font, face, 6.5f + n, n % 2, 100 + 50 * n, n % 2, (n / 2) % 2, 100 + n);
    }

    // The reading record differs in every field, written or not.
    FormatParams in;
    std::memset(static_cast<void*>(&in), 0, sizeof in);
    std::strcpy(in.name, "mine");
    in.scale = 1.0f;
    in.jpbeamspace = 3.25f;
    in.vocalsep = 2.5f;
    in.barnumberfirst = 7;
    in.showpagenumber = 0;

    const std::string path =
        (std::filesystem::temp_directory_path() / ("lorv_fmt_" + std::to_string(getpid()) + ".fmt")).string();
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(WriteFormatFile(file, out));
    std::fclose(file);
    ASSERT_EQ(read_format_file(path, "", in), 1);
    std::filesystem::remove(path);

    const float cm_step = 0.006f * 28.35f;   // half of the 0.01 cm written
    struct Real {
        const char* name;
        float FormatParams::*field;
        float tolerance;
    };
    // clang-format off
    const Real reals[] = {
        {"pageheight", &FormatParams::pageheight, cm_step}, {"pagewidth", &FormatParams::pagewidth, cm_step},
        {"staffwidth", &FormatParams::staffwidth, cm_step}, {"topmargin", &FormatParams::topmargin, cm_step},
        {"botmargin", &FormatParams::botmargin, cm_step}, {"leftmargin", &FormatParams::leftmargin, cm_step},
        {"topspace", &FormatParams::topspace, cm_step}, {"titlespace", &FormatParams::titlespace, cm_step},
        {"subtitlespace", &FormatParams::subtitlespace, cm_step},
        {"composerspace", &FormatParams::composerspace, cm_step},
        {"musicspace", &FormatParams::musicspace, cm_step}, {"partsspace", &FormatParams::partsspace, cm_step},
        {"wordsspace", &FormatParams::wordsspace, cm_step}, {"textspace", &FormatParams::textspace, cm_step},
        {"vocalspace", &FormatParams::vocalspace, 1e-4f}, {"staffsep", &FormatParams::staffsep, 1e-4f},
        {"sysstaffsep", &FormatParams::sysstaffsep, 1e-4f}, {"systemsep", &FormatParams::systemsep, 1e-4f},
        {"scale", &FormatParams::scale, 1e-5f}, {"maxshrink", &FormatParams::maxshrink, 1e-5f},
        {"strictness1", &FormatParams::strictness1, 1e-5f}, {"strictness2", &FormatParams::strictness2, 1e-5f},
        {"indent", &FormatParams::indent, 0.051f}, {"lineskipfac", &FormatParams::lineskipfac, 1e-5f},
        {"parskipfac", &FormatParams::parskipfac, 1e-5f}, {"gchordspace", &FormatParams::gchordspace, 0.0051f},
        {"tabstemheight", &FormatParams::tabstemheight, 1e-5f},
        {"tabstringsep", &FormatParams::tabstringsep, 0.0051f},
        {"chordgridheight", &FormatParams::chordgridheight, 1e-5f},
        {"chordgridwidth", &FormatParams::chordgridwidth, 1e-5f},
        {"tab_btextspace", &FormatParams::tab_btextspace, 0.0051f},
        // clang-format on
    };
    for (const Real& r : reals) {
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(in.*(r.field), out.*(r.field), r.tolerance);
    }
    struct Whole {
        const char* name;
        int FormatParams::*field;
    };
    // clang-format off
    const Whole wholes[] = {
        {"showpattern", &FormatParams::showpattern}, {"showfinger", &FormatParams::showfinger},
        {"showcheck", &FormatParams::showcheck}, {"showname", &FormatParams::showname},
        {"showstroke", &FormatParams::showstroke}, {"barsperstaff", &FormatParams::barsperstaff},
        {"barnumbers", &FormatParams::barnumbers}, {"landscape", &FormatParams::landscape},
        {"titleleft", &FormatParams::titleleft}, {"titlecaps", &FormatParams::titlecaps},
        {"stretchstaff", &FormatParams::stretchstaff}, {"stretchlast", &FormatParams::stretchlast},
        {"writehistory", &FormatParams::writehistory}, {"continueall", &FormatParams::continueall},
        {"breakall", &FormatParams::breakall}, {"oneperpage", &FormatParams::oneperpage},
        {"withxrefs", &FormatParams::withxrefs},
        // clang-format on
    };
    for (const Whole& w : wholes) {
        SCOPED_TRACE(w.name);
        EXPECT_EQ(in.*(w.field), out.*(w.field));
    }
    n = 0;
    for (auto font : fonts) {
        SCOPED_TRACE(++n);
        const FontSpec& a = in.*font;
        const FontSpec& b = out.*font;
        EXPECT_STREQ(a.face, b.face);
        EXPECT_NEAR(a.size, b.size, 1e-4);
        EXPECT_EQ(a.weight, b.weight);
        EXPECT_EQ(a.italic, b.italic);
        EXPECT_EQ(a.underline, b.underline);
        EXPECT_EQ(a.charset, b.charset);
        EXPECT_EQ(a.box, b.box);
    }
    // Not written: kept as the reading record had them, the name included.
    EXPECT_STREQ(in.name, "mine");
    EXPECT_EQ(in.jpbeamspace, 3.25f);
    EXPECT_EQ(in.vocalsep, 2.5f);
    EXPECT_EQ(in.barnumberfirst, 7);
    EXPECT_EQ(in.showpagenumber, 0);
}

TEST_F(FormatWriterTest, WriteFailsOnNoFile)
{
    EXPECT_FALSE(WriteFormatFile(nullptr, fmt));
    EXPECT_FALSE(WriteFontSpecLine(nullptr, "titlefont", fmt.titlefont));
}

TEST_F(FormatWriterTest, StaffWidthFromRightMargin)
{
    struct Case {
        float right;
        bool stored;
        float width;
    };
    const Case cases[] = {
        {28.35f, true, 595.35f - 51.03f - 28.35f},
        {0.0f, true, 595.35f - 51.03f},
        {595.35f - 51.03f - 1.0f, true, 1.0f},
        {595.35f - 51.03f, false, 493.29f},   // nothing left for the music
        {1000.0f, false, 493.29f},
        {-1e38f * 10, false, 493.29f},   // -inf
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        set_standard_format(fmt);
        EXPECT_EQ(set_staff_width_from_right_margin(fmt, c.right), c.stored);
        EXPECT_NEAR(fmt.staffwidth, c.width, 1e-3);
        EXPECT_FLOAT_EQ(fmt.pagewidth, 595.35f);
        EXPECT_FLOAT_EQ(fmt.leftmargin, 51.03f);
    }
}

TEST_F(FormatWriterTest, FontRowsScaleBothWays)
{
    // The standard lyrics font is shown 12 high at scale 0.7 and stored back as 12 / 0.7.
    LogFont row = font_row_from_spec(fmt.vocalfont, true, fmt.scale);
    EXPECT_EQ(row.height, 12);
    EXPECT_EQ(row.weight, 400);
    EXPECT_EQ(row.charset, 134);
    EXPECT_STREQ(row.face, fmt.vocalfont.face);
    EXPECT_EQ(font_row_from_spec(fmt.titlefont, false, fmt.scale).height, 20);

    struct Case {
        int height;
        bool scaled;
        float scale;
        float size;
    };
    const Case cases[] = {
        {12, true, 0.7f, 12 / 0.7f}, {12, false, 0.7f, 12.0f},
        {12, true, 0.0f, 12.0f},                              // a scale that cannot be divided by is not
        {12, true, -2.0f, 12.0f},    {0, true, 0.7f, 5.0f},   // no height: the old size stays
        {-3, false, 0.7f, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " " << c.scaled << " " << c.scale);
        FontSpec spec;
        set_font_spec(spec, "Old", 5.0f, 1, 400, 0, 0, 0);
        LogFont r;
        r.height = c.height;
        r.weight = 700;
        r.italic = 1;
        std::strcpy(r.face, "New");
        apply_font_row(spec, r, c.scaled, c.scale);
        EXPECT_NEAR(spec.size, c.size, 1e-4);
        EXPECT_EQ(spec.box, 0);
        EXPECT_EQ(spec.weight, 700);
        EXPECT_EQ(spec.italic, 1);
        EXPECT_STREQ(spec.face, "New");
    }
}

}   // namespace
