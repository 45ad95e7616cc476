#include "platform/gbk.h"

#include <gtest/gtest.h>

using namespace lorv;

namespace {
// 黑体 and 誠 in code page 936.
const std::string hei_ti = "\xBA\xDA\xCC\xE5";
const std::string cheng = "\xD5\x5C";
}   // namespace

TEST(Gbk, ConvertsBothWaysAtTheToolkitEdge)
{
    EXPECT_EQ(gbk_to_utf8(hei_ti), "黑体");
    EXPECT_EQ(utf8_to_gbk("黑体"), hei_ti);
    EXPECT_EQ(gbk_to_utf8("V:1 " + cheng + "x"), "V:1 誠x");
    EXPECT_EQ(gbk_to_qstring(hei_ti + "12"), QString::fromUtf8("黑体12"));
    EXPECT_EQ(qstring_to_gbk(QString::fromUtf8("曲谱 abc")), utf8_to_gbk("曲谱 abc"));
    EXPECT_EQ(utf8_to_gbk(gbk_to_utf8("\x80")), "\x80");   // code page 936 has the euro sign
}

TEST(Gbk, BadBytesBecomeReplacementsWithoutThrowing)
{
    // A lone lead byte at the end, and a lead byte followed by a non-trail byte.
    EXPECT_EQ(gbk_to_utf8("ab\xB1"), "ab\xEF\xBF\xBD");
    EXPECT_EQ(gbk_to_qstring("\xB1"), QString(QChar(0xFFFD)));
    EXPECT_EQ(gbk_to_utf8("\x81 x"), "\xEF\xBF\xBD x");
    // Text GBK cannot hold, and malformed UTF-8, become "?".
    EXPECT_EQ(utf8_to_gbk("a😀b"), "a?b");
    EXPECT_EQ(utf8_to_gbk("a\xFF\xC3"), "a??");
    // Replacements longer than the bytes they replace, many times over.
    std::string expected;
    for (int i = 0; i < 5000; ++i)
        expected += "\xEF\xBF\xBD\xE9\xBB\x91";   // U+FFFD 黑
    std::string bad;
    for (int i = 0; i < 5000; ++i)
        bad += "\xFF\xBA\xDA";
    EXPECT_EQ(gbk_to_utf8(bad), expected);
}

TEST(Gbk, CutsOnCharacterBoundaries)
{
    struct Case {
        std::string text;
        std::size_t max;
        std::size_t boundary;
    };
    const Case cases[] = {
        {"a" + hei_ti, 0, 0}, {"a" + hei_ti, 1, 1}, {"a" + hei_ti, 2, 1},   // would split 黑
        {"a" + hei_ti, 3, 3}, {"a" + hei_ti, 4, 3}, {"a" + hei_ti, 99, 5},
        {"ab\xB1", 3, 3},                             // a lone lead byte at the end is one character
        {"ab\xB1", 2, 2},     {cheng + "\\", 2, 2},   // the trail byte 0x5C belongs to its character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gbk_boundary(c.text, c.max), c.boundary) << c.text << " max " << c.max;
        EXPECT_EQ(gbk_cut(c.text, c.max), c.text.substr(0, c.boundary));
    }
}

TEST(Gbk, CopiesIntoFixedFields)
{
    char field[4];
    gbk_copy(field, sizeof field, hei_ti);   // room for one character and the zero
    EXPECT_STREQ(field, "\xBA\xDA");
    gbk_copy(field, sizeof field, "abcdef");
    EXPECT_STREQ(field, "abc");
    gbk_copy(field, 1, "abc");
    EXPECT_STREQ(field, "");
    field[0] = 'z';
    gbk_copy(field, 0, "abc");
    EXPECT_EQ(field[0], 'z');
}

TEST(Gbk, FindsOnlyAtCharacterBoundaries)
{
    struct Case {
        const char* text;
        const char* needle;
        std::size_t from, expected;
    };
    const Case cases[] = {
        {"ab\\\\c", "\\\\", 0, 2},
        {"\xD5\x5C\x5CI", "\\\\", 0, std::string_view::npos},   // trail byte 5C is no backslash
        {"\xD5\x5C\\\\", "\\\\", 0, 2},
        {"\xD5\x5C\\\\", "\\\\", 1, 2},   // from inside a character
        {"x\\\\y\\\\", "\\\\", 2, 4},
        {"abc", "", 0, std::string_view::npos},
        {"\xB0", "\\", 0, std::string_view::npos},   // lone lead byte at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lorv::gbk_find(c.text, c.needle, c.from), c.expected);
    }
}
