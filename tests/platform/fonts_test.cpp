// Face names to installed families, and text widths as the device measures them.
#include "platform/fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <gtest/gtest.h>

#include "platform/device_context_objects.h"
#include "platform/gbk.h"

namespace {

bool have(const char* family) { return QFontDatabase::hasFamily(QString::fromLatin1(family)); }

TEST(Fonts, FacesResolveToMetricTwinsAndTheCjkFamily)
{
    struct Case {
        const char* face;   // UTF-8
        const char* family;
    };
    // clang-format off
    const Case cases[] = {
        {"Times New Roman", "Liberation Serif"}, {"times", "Liberation Serif"},    {"Arial", "Liberation Sans"},
        {"Helvetica", "Liberation Sans"},        {"Courier New", "Liberation Mono"}, {"Courier", "Liberation Mono"},
        {"黑体", "WenQuanYi Micro Hei"},         {"宋体", "WenQuanYi Micro Hei"},    {"SimSun", "WenQuanYi Micro Hei"},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        if (!have(c.family))
            continue;   // setup installs both; a machine without them keeps the names
        const std::string gbk = lorv::qstring_to_gbk(QString::fromUtf8(c.face));
        EXPECT_EQ(lorv::resolve_font_family(gbk), QString::fromLatin1(c.family));
        const QStringList families = lorv::font_families(gbk);
        ASSERT_FALSE(families.isEmpty());
        EXPECT_EQ(families.front(), QString::fromLatin1(c.family));
        // Chinese text in a Latin face is drawn by the CJK family.
        EXPECT_EQ(families.back(), QString::fromLatin1("WenQuanYi Micro Hei"));
    }
    // A face nobody maps is left to fontconfig.
    EXPECT_EQ(lorv::resolve_font_family("Some Face"), QString::fromLatin1("Some Face"));
}

// The Latin face of scores has the widths that the built-in measuring table
// gives (in units of the font size), so a score spaced by the table is drawn
// in the room it was given.
TEST(Fonts, TheSerifTwinHasTheWidthsOfTheMeasuringTable)
{
    if (!have("Liberation Serif"))
        GTEST_SKIP() << "Liberation Serif is not installed";
    QFont font(lorv::resolve_font_family("Times New Roman"));
    font.setPixelSize(1000);
    const QFontMetrics metrics(font);
    const struct {
        char c;
        double width;
    } table[] = {{'|', 0.2},
                 {' ', 0.25},
                 {'i', 0.278},
                 {'f', 0.333},
                 {'J', 0.389},
                 {'a', 0.444},
                 {'b', 0.5},
                 // clang-format off
                 {'0', 0.5},   {'F', 0.556}, {'E', 0.611}, {'B', 0.667}, {'A', 0.722}, {'m', 0.778}, {'M', 0.889},
                 {'W', 0.944}};
    // clang-format on
    for (const auto& t : table) {
        SCOPED_TRACE(std::string(1, t.c));
        EXPECT_NEAR(metrics.horizontalAdvance(QChar(t.c)) / 1000.0, t.width, 0.002);
    }
}

TEST(Fonts, TextWidthsAreTheDevicesAndKeptPerFont)
{
    for (const char* face : {"Times New Roman", "\xBA\xDA\xCC\xE5"}) {   // and 黑体
        SCOPED_TRACE(face);
        lorv::FontRequest small;
        small.face = face;
        small.height = 14;
        lorv::FontRequest large = small;
        large.height = 40;
        const lorv::FontRef a = lorv::create_font(small);
        const lorv::FontRef b = lorv::create_font(large);
        for (const char* text : {"four", "C#m7b5", "\xD6\xD0\xCE\xC4", ""}) {   // and 中文
            SCOPED_TRACE(text);
            const int expected_a = QFontMetrics(a->qfont).horizontalAdvance(lorv::gbk_to_qstring(text));
            const int expected_b = QFontMetrics(b->qfont).horizontalAdvance(lorv::gbk_to_qstring(text));
            EXPECT_EQ(lorv::font_text_width(*a, text), expected_a);
            EXPECT_EQ(lorv::font_text_width(*a, text), expected_a);   // from the table now
            EXPECT_EQ(lorv::font_text_width(*b, text), expected_b);
            if (text[0] != '\0') {
                EXPECT_GT(expected_b, expected_a);
            }
        }
        EXPECT_EQ(lorv::font_cell_height(*a), lorv::font_cell_height(a->qfont));
        EXPECT_LE(lorv::font_cell_height(*a), 14);
    }
}

}   // namespace
