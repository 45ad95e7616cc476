#include "notation/format.h"

#include "notation/engine_setup.h"
#include "platform/console.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// Two bytes make one character here, which the test of the 80-character cut relies on. The escapes
// keep these bytes the same whatever encoding the source is saved in.
const char* const hei_ti = "\xBA\xDA\xCC\xE5";   // 黑体

// The member pointer names a font field without tying it to a record, so one table serves every
// FormatParams in these tests.
struct NamedFont {
    const char* name;
    FontSpec FormatParams::*font;
    float size;
};
// Some sizes are a round number divided by the default scale 0.7: 12 / 0.7 = 17.142857, 10 / 0.7 =
// 14.285714 and 8 / 0.7 = 11.428572. A later test picks entries by index, so new ones belong at
// the end.
const NamedFont default_fonts[] = {
    {"titlefont", &FormatParams::titlefont, 20.0f},
    {"subtitlefont", &FormatParams::subtitlefont, 14.0f},
    {"vocalfont", &FormatParams::vocalfont, 17.142857f},
    {"textfont", &FormatParams::textfont, 14.285714f},
    {"tempofont", &FormatParams::tempofont, 14.0f},
    {"composerfont", &FormatParams::composerfont, 12.0f},
    {"partsfont", &FormatParams::partsfont, 12.0f},
    {"gchordfont", &FormatParams::gchordfont, 14.285714f},
    {"wordsfont", &FormatParams::wordsfont, 17.142857f},
    {"voicefont", &FormatParams::voicefont, 17.142857f},
    {"barnumberfont", &FormatParams::barnumberfont, 17.142857f},
    {"barlabelfont", &FormatParams::barlabelfont, 17.142857f},
    {"indexfont", &FormatParams::indexfont, 17.142857f},
    {"tabfont", &FormatParams::tabfont, 11.428572f},
    {"jianpufont", &FormatParams::jianpufont, 20.0f},
};

class FormatFontNames : public ::testing::Test {
protected:
    void SetUp() override { FontNameTable = FontNameList{}; }
    void TearDown() override
    {
        FontNameTable = FontNameList{};
        engine_options.verbose = saved_verbose_;
    }
    // Taken when the fixture object is built, before the test body can raise the level, so that
    // TearDown can restore it.
    int saved_verbose_ = engine_options.verbose;
};

}   // namespace

TEST(Format, StandardDefaults)
{
    FormatParams fmt;
    set_standard_format(fmt);
    EXPECT_STREQ(fmt.name, "standard");
    // The page measures are centimetres times 28.35: 29.7 gives 841.995, 17.4 gives 493.29, 21
    // gives 595.35 and 1.8 gives 51.03.
    EXPECT_FLOAT_EQ(fmt.pageheight, 841.995f);
    EXPECT_FLOAT_EQ(fmt.staffwidth, 493.29f);
    EXPECT_FLOAT_EQ(fmt.pagewidth, 595.35f);
    EXPECT_FLOAT_EQ(fmt.leftmargin, 51.03f);
    EXPECT_FLOAT_EQ(fmt.scale, 0.7f);
    EXPECT_FLOAT_EQ(fmt.maxshrink, 0.65f);
    EXPECT_FLOAT_EQ(fmt.strictness1, 0.8f);
    EXPECT_FLOAT_EQ(fmt.vocalspace, 23.0f);
    EXPECT_FLOAT_EQ(fmt.systemsep, 55.0f);
    EXPECT_EQ(fmt.barnumbers, -1);
    EXPECT_EQ(fmt.barnumberfirst, 1);
    EXPECT_EQ(fmt.continueall, 1);
    EXPECT_EQ(fmt.stretchstaff, 1);
    EXPECT_EQ(fmt.stretchlast, 0);
    EXPECT_EQ(fmt.showpagenumber, 1);
    EXPECT_EQ(fmt.showkeymeter, 1);
    EXPECT_EQ(fmt.showpattern, 1);
    EXPECT_EQ(fmt.showfinger, 0);
    EXPECT_FLOAT_EQ(fmt.tabstringsep, 9.0f);
    EXPECT_FLOAT_EQ(fmt.jpbarlength, 24.0f);
    EXPECT_FLOAT_EQ(fmt.jpoctavedotsize, 1.2f);
    EXPECT_FLOAT_EQ(fmt.jplowoctavebeamspace, 3.0f);
    EXPECT_FLOAT_EQ(fmt.jpwedgeyshift, 36.0f);
    for (const NamedFont& f : default_fonts) {
        const FontSpec& spec = fmt.*(f.font);
        EXPECT_STREQ(spec.face, hei_ti) << f.name;
        EXPECT_FLOAT_EQ(spec.size, f.size) << f.name;
        EXPECT_EQ(spec.weight, 400) << f.name;
        EXPECT_EQ(spec.charset, 134) << f.name;
        EXPECT_EQ(spec.italic + spec.underline + spec.box, 0) << f.name;
    }

    // A later scale does not rescale the fonts the defaults computed.
    ASSERT_TRUE(set_format_scale(fmt, 0.75f));
    EXPECT_FLOAT_EQ(fmt.scale, 0.75f);
    EXPECT_FLOAT_EQ(fmt.vocalfont.size, 17.142857f);
}

TEST(Format, NonPositiveScalesAndSizesAreKeptOut)
{
    FormatParams fmt;
    set_standard_format(fmt);
    const float bad[] = {0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (float v : bad) {
        EXPECT_FALSE(set_format_scale(fmt, v)) << v;
        EXPECT_FALSE(set_font_size(fmt.titlefont, v)) << v;
    }
    EXPECT_FLOAT_EQ(fmt.scale, 0.7f);
    EXPECT_FLOAT_EQ(fmt.titlefont.size, 20.0f);
    EXPECT_TRUE(set_font_size(fmt.titlefont, 24.0f));
    EXPECT_FLOAT_EQ(fmt.titlefont.size, 24.0f);

    // set_font_spec keeps the old size for a bad one but takes the partial
    // spec's "not set" marker.
    FontSpec spec;
    set_font_spec(spec, "Arial", 12.0f, 1, 700, 1, 0, 0);
    set_font_spec(spec, "Arial", 0.0f, 1, 700, 1, 0, 0);
    EXPECT_FLOAT_EQ(spec.size, 12.0f);
    set_font_spec(spec, "", -1.0f, -1, -1, -1, -1, -1);
    EXPECT_FLOAT_EQ(spec.size, -1.0f);
    EXPECT_EQ(spec.weight, -1);
}

TEST(Format, PageSizesOutsideAnyPaperAreKeptOut)
{
    FormatParams fmt;
    set_standard_format(fmt);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float bad[] = {0.0f, -595.0f, 71.9f, 3400.5f, 1e30f, nan, inf};
    for (float v : bad) {
        EXPECT_FALSE(set_page_width(fmt, v)) << v;
        EXPECT_FALSE(set_page_height(fmt, v)) << v;
    }
    EXPECT_FLOAT_EQ(fmt.pagewidth, 595.35f);
    EXPECT_FLOAT_EQ(fmt.pageheight, 841.995f);
    EXPECT_TRUE(set_page_width(fmt, 72.0f));
    EXPECT_TRUE(set_page_height(fmt, 3400.0f));
    EXPECT_FLOAT_EQ(fmt.pagewidth, 72.0f);
    EXPECT_FLOAT_EQ(fmt.pageheight, 3400.0f);
}

TEST(Format, FontSpecFacesAreCutTo80Characters)
{
    FontSpec spec;
    // With 79 single-byte letters, the first two-byte character would occupy bytes 79 and 80,
    // counted from 0, but just 80 bytes fit. Cutting at 80 would leave half a character, so the
    // result is 79 long.
    std::string face(79, 'f');
    face += hei_ti;   // the character at 79..80 does not fit whole
    set_font_spec(spec, face, 10.0f, 0, 400, 0, 0, 134);
    EXPECT_EQ(std::strlen(spec.face), 79u);
    EXPECT_EQ(spec.box, 0);
    EXPECT_EQ(spec.charset, 134);
}

TEST_F(FormatFontNames, AddFontNameFindsOrAppendsAndStopsAtFifty)
{
    EXPECT_EQ(add_font_name("Arial"), 0);
    EXPECT_EQ(add_font_name(hei_ti), 1);
    EXPECT_EQ(add_font_name("Arial"), 0);
    EXPECT_EQ(add_font_name("arial"), 2);   // case-sensitive
    EXPECT_EQ(FontNameTable.count, 3);
    // Slots 0 to 2 are taken, so this fills 3 to 49 and each call returns the slot it used.
    for (int i = 3; i < font_name_capacity; ++i)
        EXPECT_EQ(add_font_name("face" + std::to_string(i)), i);
    EXPECT_EQ(FontNameTable.count, 50);
    // A full table refuses a new face with -1 and keeps its count. Known faces are still found, so
    // the lookup has to come before the capacity check.
    EXPECT_EQ(add_font_name("one too many"), -1);
    EXPECT_EQ(FontNameTable.count, 50);
    EXPECT_EQ(add_font_name(hei_ti), 1);   // still found when full

    FontNameTable = FontNameList{};
    const std::string long_face(100, 'x');
    EXPECT_EQ(add_font_name(long_face), 0);
    EXPECT_EQ(std::strlen(FontNameTable.names[0]), 80u);
    // The stored name was cut to 80 characters. The second call must find it under the full name,
    // otherwise each use of a long face would take another slot.
    EXPECT_EQ(add_font_name(long_face), 0);
}

TEST_F(FormatFontNames, FormatFontsEnterTwelveFacesInOrder)
{
    FormatParams fmt;
    set_standard_format(fmt);
    add_format_fonts(fmt);
    ASSERT_EQ(FontNameTable.count, 1);
    EXPECT_STREQ(FontNameTable.names[0], hei_ti);

    FontNameTable = FontNameList{};
    const NamedFont* order[] = {&default_fonts[0],  &default_fonts[1],  &default_fonts[5], &default_fonts[6],
                                &default_fonts[2],  &default_fonts[3],  &default_fonts[8], &default_fonts[7],
                                &default_fonts[10], &default_fonts[11], &default_fonts[9], &default_fonts[14]};
    for (const NamedFont& f : default_fonts)
        set_font_spec(fmt.*(f.font), f.name, f.size, 0, 400, 0, 0, 134);
    add_format_fonts(fmt);
    ASSERT_EQ(FontNameTable.count, 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_STREQ(FontNameTable.names[i], order[i]->name) << i;
}

TEST_F(FormatFontNames, TracesAppearFromVerboseTen)
{
    lorv::ConsoleCapture console;
    FormatParams fmt;
    set_standard_format(fmt);
    add_font_name("Arial");
    EXPECT_EQ(console.text(), "");

    engine_options.verbose = 10;
    set_standard_format(fmt);
    add_font_name("Arial");
    add_font_name("Times New Roman");
    EXPECT_EQ(console.text(),
              "Loading format \"standard\"\n"
              "Already at 0: font Arial\n"
              "Add new at 1: font Times New Roman\n");
    console.clear();
    FontNameTable = FontNameList{};
    add_format_fonts(fmt);
    EXPECT_EQ(console.text().rfind("Adding fonts from format..\nAdd new at 0: font ", 0), 0u);
}

TEST(Format, CopyLogFontCopiesEveryField)
{
    LogFont from;
    from.height = -16;
    from.width = 7;
    from.escapement = 900;
    from.orientation = 900;
    from.weight = 700;
    from.italic = 1;
    from.underline = 1;
    from.strike_out = 1;
    from.charset = 134;
    from.out_precision = 3;
    from.clip_precision = 2;
    from.quality = 4;
    from.pitch_and_family = 49;
    // The source face is filled to its last byte with no terminator. The copy must end by itself,
    // after 31 characters, so that it can be read as a string.
    std::memset(from.face, 'a', sizeof from.face);   // unterminated
    LogFont to;
    CopyLogFont(from, to);
    EXPECT_EQ(to.height, -16);
    EXPECT_EQ(to.width, 7);
    EXPECT_EQ(to.escapement, 900);
    EXPECT_EQ(to.orientation, 900);
    EXPECT_EQ(to.weight, 700);
    EXPECT_EQ(to.italic + to.underline + to.strike_out, 3);
    EXPECT_EQ(to.charset, 134);
    EXPECT_EQ(to.out_precision, 3);
    EXPECT_EQ(to.clip_precision, 2);
    EXPECT_EQ(to.quality, 4);
    EXPECT_EQ(to.pitch_and_family, 49);
    EXPECT_EQ(std::strlen(to.face), 31u);
}
