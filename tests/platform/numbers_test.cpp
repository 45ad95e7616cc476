/*
 * Compares the number reading and writing functions with fixed tables and with the C library's own
 * results. Where strtod and snprintf serve as the reference, the C locale is set first, since both
 * follow the locale's decimal sign. The last test turns this round: under a German locale the C
 * library changes its behaviour and the functions tested must not.
 */
#include "platform/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace lorv;

namespace {

// Runs body with LC_ALL set to name; false when the locale is not installed.
template <typename Body>
bool with_locale(const char* name, Body body)
{
    // Copied into a string because a later setlocale() call may overwrite the text behind the
    // returned pointer.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, name))
        return false;
    body();
    std::setlocale(LC_ALL, saved.c_str());
    return true;
}

}   // namespace

TEST(Numbers, IntegersReadLikeAtoiAndScanf)
{
    struct Case {
        const char* text;
        int value;
        // Counts the characters read, with leading blanks and sign: "  42abc" uses 4. It is 0 when
        // there is no number, which tells "abc" from a real 0. Values out of range stop at INT_MAX
        // or INT_MIN, but their digits still count.
        std::size_t used;
    };
    // clang-format off
    const Case cases[] = {
        {"42", 42, 2},       {"  42abc", 42, 4},   {"\t\n-7/8", -7, 4},  {"+3", 3, 2},
        {"abc", 0, 0},       {"", 0, 0},           {"- 5", 0, 0},        {"+", 0, 0},
        {"007", 7, 3},       {"99999999999", INT_MAX, 11},               {"-99999999999", INT_MIN, 12},
        {"2147483647", INT_MAX, 10},               {"-2147483648", INT_MIN, 11},
        // clang-format on
    };
    for (const Case& c : cases) {
        const ParsedInt p = parse_int_prefix(c.text);
        EXPECT_EQ(p.value, c.value) << c.text;
        EXPECT_EQ(p.used, c.used) << c.text;
        EXPECT_EQ(parse_int(c.text), c.value) << c.text;
        EXPECT_EQ(scan_int(c.text).has_value(), c.used > 0) << c.text;
    }
    EXPECT_EQ(scan_int(" 12 13"), 12);
}

TEST(Numbers, DecimalsReadLikeStrtodInTheCLocale)
{
    // Several texts end in an unfinished exponent: "1e" and "1e+" are the number 1 with one
    // character used, because an exponent without digits is not part of the number.
    const char* texts[] = {
        "3.5cm",     " -0.25", ".5",   "5.",     "1e3x",        "1e",        "1e+",   "2E-2pt",
        "+.e1",      "-.",     "12,5", "  7 mm", "0.000001",    "-0",        "1.5.5", "123456789012345678901234567890",
        "17.142857", "x1",     "",     " + 1",   "0.1e1000000", "1e-1000000"};
    ASSERT_TRUE(with_locale("C", [&] {
        for (const char* text : texts) {
            char* end = nullptr;
            double expected = std::strtod(text, &end);
            const ParsedDouble p = parse_double_prefix(text);
            if (std::string(text) == "0.1e1000000")
                expected = DBL_MAX;   // saturates where strtod gives infinity
            EXPECT_EQ(p.value, expected) << text;
            EXPECT_EQ(p.used, static_cast<std::size_t>(end - text)) << text;
            EXPECT_EQ(scan_double(text).has_value(), end != text) << text;
        }
    }));
    // Forms strtod takes but scripts never mean as numbers.
    EXPECT_EQ(parse_double("inf"), 0.0);
    EXPECT_EQ(parse_double("nan"), 0.0);
    EXPECT_EQ(parse_double("0x10"), 0.0);
}

TEST(Numbers, WritingMatchesPrintfInTheCLocale)
{
    // 100000 and 1e6, like 0.0001 and 1e-5, lie on either side of the points where %g changes to
    // an exponent. 2.345 and 841.995 have no exact binary form, so their rounding depends on the
    // stored value.
    const double values[] = {0.0,         -0.0,     2.345, 17.142857, 0.0001,  1e-5,
                             123456789.0, 100000.0, 1e6,   -3.75,     841.995, 0.03527336860670194};
    ASSERT_TRUE(with_locale("C", [&] {
        for (double v : values) {
            char expected[64];
            std::snprintf(expected, sizeof expected, "%.2f", v);
            EXPECT_EQ(format_fixed(v, 2), expected) << v;
            std::snprintf(expected, sizeof expected, "%.0f", v);
            EXPECT_EQ(format_fixed(v, 0), expected) << v;
            std::snprintf(expected, sizeof expected, "%g", v);
            EXPECT_EQ(format_general(v), expected) << v;
        }
    }));
    // 301 digits before the point, the point and one decimal make 303, so long results must not be
    // cut off.
    EXPECT_EQ(format_fixed(1e300, 1).size(), 303u);
}

TEST(Numbers, CommaLocaleChangesNothing)
{
    bool comma_locale = false;
    const bool installed = with_locale("de_DE.UTF-8", [&] {
        // The locale really reads "3.5" as 3: the C library is affected.
        comma_locale = std::strtod("3.5", nullptr) == 3.0;
        EXPECT_EQ(parse_double("3.5"), 3.5);
        // Reading stops at the comma even though it is this locale's decimal sign.
        EXPECT_EQ(parse_double("3,5"), 3.0);
        EXPECT_EQ(parse_double_prefix(" 17cm").used, 3u);
        EXPECT_EQ(scan_double("0.7"), 0.7);
        EXPECT_EQ(format_fixed(3.25, 2), "3.25");
        EXPECT_EQ(format_general(0.7), "0.7");
        // The point groups thousands in German, but the integer still ends there.
        EXPECT_EQ(parse_int("1.234"), 1);
    });
    if (!installed)
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed (./setup makes it); comma-locale case not run";
    // Had strtod read 3.5 here, the checks above would have passed without proving anything.
    EXPECT_TRUE(comma_locale) << "de_DE.UTF-8 did not switch the C library to a decimal comma";
}
