/*
 * These tests cover the way from raw text to measured and stored text: stripping font and
 * placement prefixes, decoding escapes, adding up widths, finding the core of a syllable and
 * turning collected lines into a text block symbol. Widths come from a fixed table or from an
 * output device, depending on the global table_metrics, and measure_only suppresses font
 * selection. Tests that change these flags hold a FlagGuard. Text is handled as bytes in which a
 * GBK character takes two, so lengths and offsets count bytes.
 */
#include "notation/text_measure.h"

#include "notation/engine_flags.h"
#include "notation/format.h"
#include "notation/output_channel.h"
#include "notation/score.h"
#include "recording_text_output.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Restores the engine-wide flags a test changes.
struct FlagGuard {
    // The flags are saved when the guard is constructed, so it must be declared before the test
    // changes them. The destructor puts them back even when a failed ASSERT leaves the test early.
    int metrics = table_metrics;
    int measuring = measure_only;
    ~FlagGuard()
    {
        table_metrics = metrics;
        measure_only = measuring;
    }
};

TEST(FontPrefix, ReadsCodesIntoAPartialSpec)
{
    struct Case {
        const char* text;
        const char* rest;
        bool has_font;
        const char* face;
        float size;
        int weight, italic, underline, box;
    };
    // A value of -1 or an empty face means that the prefix left the field unset. Reading stops at
    // the first thing that is not a code, and a broken code still loses its first characters: "$Bx
    // rest" leaves "x rest". A size of 0 or one that is no number leaves the size unset, yet
    // has_font becomes true. The rest also has its decimal escapes decoded.
    const Case cases[] = {
        {"$F'Arial'$S'14'Text", "Text", true, "Arial", 14, -1, -1, -1, -1},
        {"$f'Arial'$s'9.5'x", "x", true, "Arial", 9.5f, -1, -1, -1, -1},
        {"$Xabc", "Xabc", false, "", -1, -1, -1, -1, -1},
        {"$By$In$Uy$OnBold", "Bold", true, "", -1, 1, 0, 1, 0},
        {"$bn$iyx", "x", true, "", -1, 0, 1, -1, -1},
        {"$Bx rest", "x rest", false, "", -1, -1, -1, -1, -1},
        {"$Fnoquote", "noquote", false, "", -1, -1, -1, -1, -1},
        {"$F'Open to the end", "", true, "Open to the end", -1, -1, -1, -1, -1},
        {"$S'0'x", "x", true, "", -1, -1, -1, -1, -1},   // no zero-size font
        {"$S'big'x", "x", true, "", -1, -1, -1, -1, -1},
        {"$", "", false, "", -1, -1, -1, -1, -1},
        {"$B", "", false, "", -1, -1, -1, -1, -1},
        {"plain $By", "plain $By", false, "", -1, -1, -1, -1, -1},
        {"$By\\065\\066", "AB", true, "", -1, 1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        FontSpec spec;
        // Starting from the opposite of the expected value proves that the call writes has_font in
        // both cases. The preset rest does the same for the text.
        bool has_font = !c.has_font;
        std::string rest = "unchanged";
        parse_font_prefix(c.text, &rest, spec, has_font);
        EXPECT_EQ(rest, c.rest) << c.text;
        EXPECT_EQ(has_font, c.has_font) << c.text;
        EXPECT_STREQ(spec.face, c.face) << c.text;
        EXPECT_FLOAT_EQ(spec.size, c.size) << c.text;
        EXPECT_EQ(spec.weight, c.weight) << c.text;
        EXPECT_EQ(spec.italic, c.italic) << c.text;
        EXPECT_EQ(spec.underline, c.underline) << c.text;
        EXPECT_EQ(spec.box, c.box) << c.text;
        EXPECT_EQ(spec.charset, -1) << c.text;
    }
}

TEST(PlacementPrefix, ReadsDirectionAndOffsets)
{
    struct Case {
        const char* text;
        const char* rest;
        int direction;
        float dx, dy;
    };
    // Codes may come in any order and may repeat, the last one winning: "@dd@du@dd" ends at
    // direction 2. Blanks after the codes belong to the rest and are kept.
    const Case cases[] = {
        {"@dr@x'-3.5'Hi", "Hi", 1, -3.5f, 0},
        {"@dl@y'2'@x'1'a", "a", 3, 1, 2},
        {"@dd@du@dd text", " text", 2, 0, 0},
        {"@dq@dr", "", 1, 0, 0},    // an unknown direction leaves the last one
        {"@xHi", "Hi", 0, 0, 0},    // x without a quote sets nothing
        {"@qHi", "qHi", 0, 0, 0},   // only the at sign is consumed
        {"@y'7", "", 0, 0, 7},      // a number without its closing quote
        {"@d", "", 0, 0, 0},        // a code cut off by the end
        {"@", "", 0, 0, 0},
        {"no code", "no code", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The nines show that the call resets all three outputs to 0 even when the text holds no
        // code.
        int direction = 9;
        float dx = 9, dy = 9;
        std::string rest;
        parse_placement_prefix(c.text, &rest, direction, dx, dy);
        EXPECT_EQ(rest, c.rest) << c.text;
        EXPECT_EQ(direction, c.direction) << c.text;
        EXPECT_FLOAT_EQ(dx, c.dx) << c.text;
        EXPECT_FLOAT_EQ(dy, c.dy) << c.text;
    }
}

TEST(DecimalEscapes, DecodeThreeDigitsBelow256)
{
    struct Case {
        const char* text;
        // This is a std::string because one row expects a zero byte inside the text, where a
        // character pointer would end too early.
        std::string decoded;
    };
    // Exactly three digits with a value up to 255 are decoded, and anything else stays as written.
    // In the row with two backslashes the first is kept and the second starts the escape, which
    // gives a backslash and "A".
    const Case cases[] = {
        {"A\\065B", "AAB"},
        {"\\999", "\\999"},
        {"\\256x", "\\256x"},
        {"\\255", "\xFF"},
        {"\\000z", std::string("\0z", 2)},
        {"\\06", "\\06"},
        {"end\\", "end\\"},
        {"\\\\065", "\\A"},
        {"\xD6\\065", "\xD6\\065"},   // a GBK trail byte 0x5C is not a backslash
        {"\xD6", "\xD6"},             // a lone lead byte at the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode_decimal_escapes(c.text), c.decoded) << c.text;
}

TEST(TableWidths, MeasureWhatIsShown)
{
    FlagGuard guard;
    // Table metrics make the expected widths independent of any output device.
    table_metrics = 1;
    struct Case {
        const char* text;
        float width;
        const char* shown;
    };
    // Widths are sums over the characters shown: "$S'20'W|" is 0.944 + 0.2 = 1.144. Braces vanish
    // and add nothing, parentheses gain a backslash that is not measured, and accented letters
    // appear as octal codes with the width of the letter.
    const Case cases[] = {
        {"Ab", 1.222f, "Ab"},
        {"\xD6\xD0", 1.0f, "\xD6\xD0"},   // one GBK character
        {"\xB0\\", 1.0f, "\xB0\\"},       // its trail byte is no backslash
        {"$S'20'W|", 1.144f, "W|"},       // the prefix is not measured
        {"(x)", 1.166f, "\\(x\\)"},
        {"{a}", 0.444f, "a"},
        {"\\'e", 0.444f, "\\351"},
        {"\\\"a", 0.444f, "\\344"},
        {"\\\"u", 0.5f, "\\374"},
        {"\\`A", 0.722f, "\\300"},
        {"\\'x", 0.5f, "x"},
        {"\\#", 0.5f, "\x81"},
        {"\\b\\=", 1.0f, "\x82\x83"},
        {"\\ ", 0.25f, " "},
        {"\\O\\o", 1.222f, "\\330\\370"},
        {"\\ss", 0.389f, "\\337"},
        {"\\ae", 0.666f, "\\346"},
        {"\\AE", 1.083f, "\\306"},
        {"\\aa", 0.444f, "\\345"},
        {"\\cc\\cC", 1.111f, "\\347\\307"},
        {"\\cx", 0.5f, "x"},
        {"\\~n", 0.5f, "\\361"},
        {"\\~x", 0.5f, "~x"},
        {"\\q", 0.722f, "\\q"},
        {"ab\\", 0.944f, "ab"},   // a trailing backslash ends the text
        {"", 0.0f, ""},
    };
    for (const Case& c : cases) {
        float width = -1;
        std::string shown;
        const int length = text_width(c.text, &shown, width, nullptr, false, true);
        EXPECT_NEAR(width, c.width, 1e-4) << c.text;
        EXPECT_EQ(shown, c.shown) << c.text;
        // The returned length counts source bytes after the font prefix, not those shown: the
        // three bytes of an accent escape give 3 although four characters are shown. The one
        // prefix in the table, "$S'20'", is 6 bytes long.
        const std::size_t prefix = c.text[0] == '$' ? 6 : 0;
        EXPECT_EQ(length, static_cast<int>(std::string(c.text).size() - prefix)) << c.text;
    }
}

TEST(TableWidths, EveryTableEntry)
{
    EXPECT_FLOAT_EQ(char_width_table['|'], 0.2f);
    EXPECT_FLOAT_EQ(char_width_table['W'], 0.944f);
    EXPECT_FLOAT_EQ(char_width_table['@'], 0.921f);
    EXPECT_FLOAT_EQ(char_width_table['0'], 0.5f);
    EXPECT_FLOAT_EQ(char_width_table[0x7F], 0.5f);
    // Each byte from the upper half counts half a unit here, so a two-byte GBK character comes to
    // 1.0.
    EXPECT_FLOAT_EQ(char_width_table[0xD6], 0.5f);
    float sum = 0;
    // The ten narrow characters are checked by their sum, 10 * 0.278 = 2.78. The unsigned type
    // keeps the character usable as a table index.
    for (unsigned char c : std::string(",./:;\\ijlt"))
        sum += char_width(c, false);
    EXPECT_NEAR(sum, 2.78f, 1e-4);
}

TEST(DeviceWidths, DivideTheExtentByZoomScaleAndSize)
{
    FlagGuard guard;
    table_metrics = 0;
    // Nothing passes this object to the functions under test. Its presence alone makes it the
    // output they measure with.
    RecordingTextOutput out;
    out.pixels_per_byte = 12;
    out.zoom_value = 2;
    out.scale_x_value = 0.5f;
    out.font_size_value = 3;   // 12 px per byte / (2 * 0.5 * 3) = 4 units
    float width = 0, prefix = -1;
    std::string shown;
    // The length 8 covers both quote marks and the word but not "$By". With the fifth argument
    // true, only the core counts as width: 4 bytes * 4 units = 16, and the two bytes before it go
    // to prefix as 8.
    EXPECT_EQ(text_width("$By\xA1\xB0word\xA3\xAC", &shown, width, &prefix, true, true), 8);
    EXPECT_FLOAT_EQ(width, 16);   // the core "word"
    EXPECT_FLOAT_EQ(prefix, 8);   // the opening quote mark before it
    text_width("word", &shown, width, &prefix, true, false);
    EXPECT_FLOAT_EQ(width, 2);
    EXPECT_FLOAT_EQ(prefix, 0);
    // With the fifth argument false no punctuation is skipped, so the two commas count as well: 4
    // bytes * 4 units = 16.
    text_width(",,ab", &shown, width, nullptr, false, true);
    EXPECT_FLOAT_EQ(width, 16);
    EXPECT_FLOAT_EQ(char_width('x', true), 4);
    // The table takes precedence over the device, even when the second argument asks for device
    // widths.
    table_metrics = 1;
    EXPECT_FLOAT_EQ(char_width('x', true), 0.5f);
    out.font_size_value = 0;
    table_metrics = 0;
    EXPECT_FLOAT_EQ(char_width('x', true), 0);   // never a division by zero
}

TEST(TextCore, SkipsPunctuationAtBothEnds)
{
    struct Case {
        const char* text;
        int start, length;
    };
    // Only the ends are trimmed, so the comma inside "la, la!" stays and the length is 6. Text
    // made of punctuation alone gives a start at its end and a length of 0.
    const Case cases[] = {
        {"\xA1\xB0\xD6\xD0\xA3\xAC", 2, 2},   // “中，
        {"(la)", 1, 2},
        {"la, la!", 0, 6},
        {"...", 3, 0},
        {"", 0, 0},
        {"a\xD6", 0, 2},   // a lone lead byte at the end is one byte
        {"\xA3", 0, 1},
    };
    for (const Case& c : cases) {
        int start = -1, length = -1;
        find_text_core(c.text, start, length);
        EXPECT_EQ(start, c.start) << c.text;
        EXPECT_EQ(length, c.length) << c.text;
    }
}

TEST(BreakChars, ClassifiesAsciiAndFullWidthMarks)
{
    // The return value alone is not enough: a comma and a letter both give -1, and only the size,
    // 1 or 0, tells them apart. Full-width marks return an index with size 2, and is_opening_mark
    // takes that index.
    int size = -1;
    EXPECT_EQ(classify_break_char(",", 0, size), -1);
    EXPECT_EQ(size, 1);
    EXPECT_EQ(classify_break_char("a", 0, size), -1);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(classify_break_char("\xA3\xAC", 0, size), 0);   // ，
    EXPECT_EQ(size, 2);
    EXPECT_EQ(classify_break_char("x\xA1\xBB", 1, size), 30);   // 』
    EXPECT_EQ(size, 2);
    EXPECT_EQ(classify_break_char("\xA1", 0, size), -1);   // cut off
    EXPECT_EQ(size, 0);
    EXPECT_EQ(classify_break_char("\xD6\xD0", 0, size), -1);
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(is_opening_mark(7));
    EXPECT_FALSE(is_opening_mark(8));
    EXPECT_FALSE(is_opening_mark(3));
    EXPECT_TRUE(is_opening_mark(29));
}

TEST(TextLines, AreCutAndCounted)
{
    // The line list is global, so it is emptied before the counts are checked and again at the
    // end.
    clear_text_lines();
    add_text_line(std::string(1200, 'x'));
    std::string chinese;
    // Six hundred characters make 1200 bytes. A cut at 999 would fall inside a character, so the
    // line ends one byte earlier, at 998.
    for (int i = 0; i < 600; ++i)
        chinese += "\xD6\xD0";
    add_text_line(chinese);
    EXPECT_EQ(text_line_count, 2);
    EXPECT_EQ(text_lines[0].size(), 999u);
    EXPECT_EQ(text_lines[1].size(), 998u);   // never half a character
    // Lines added beyond the capacity are dropped, and the count stays at the limit.
    for (int i = 0; i < 150; ++i)
        add_text_line("more");
    EXPECT_EQ(text_line_count, text_line_capacity);
    clear_text_lines();
    EXPECT_EQ(text_line_count, 0);
}

class TextBlock : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected heights are computed from the current format, so it must be in a known
        // state before each test. The voice slot, the text store and the font text are emptied for
        // the same reason.
        set_standard_format(current_format);
        current_voice = 0;
        clear_voice_slot(0);
        voice_table[0].symbol_count = 0;
        reset_text_store();
        output_font_text.clear();
    }
    void TearDown() override
    {
        clear_voice_slot(0);
        voice_table[0].symbol_count = 0;
        reset_text_store();
    }
    // The voice must hold at least one symbol, since a count of 0 would give the index -1. The
    // caller asserts the count first.
    const SymbolRecord& last_symbol() const { return voice_symbols[0][voice_table[0].symbol_count - 1]; }
};

TEST_F(TextBlock, HeightTextAndIndex)
{
    const float size = current_format.textfont.size;
    const float lineskip = current_format.lineskipfac * size;
    const float parskip = current_format.parskipfac * size;
    struct Case {
        int mode;
        std::vector<std::string> lines;
        float height;
        const char* text;
    };
    // Three lines cost four line skips and one paragraph skip. The "$$NL$$" line splits the block,
    // so the four line skips are counted twice, and the marker itself is left out of the text.
    // Mode 1 gives the same height as mode 3 but stores an empty text.
    const Case cases[] = {
        {3, {"one", "two", "three"}, 4 * lineskip + parskip, "one\ntwo\nthree\n"},
        {1, {"one", "two", "three"}, 4 * lineskip + parskip, ""},
        {3, {"a", "$$NL$$", "b"}, 2 * (lineskip + 3 * lineskip) + parskip, "a\nb\n"},
    };
    // The blocks of earlier rows stay in the voice, so this count gives both the expected number
    // of symbols and the text index, which is one less.
    int made = 0;
    for (const Case& c : cases) {
        clear_text_lines();
        for (const std::string& line : c.lines)
            add_text_line(line);
        emit_text_block(c.mode);
        ++made;
        ASSERT_EQ(voice_table[0].symbol_count, made);
        const SymbolRecord& block = last_symbol();
        EXPECT_EQ(block.type, TEXT_BLOCK);
        // The height is stored as a whole number with its fraction cut off, so the expected value
        // is converted in the same way.
        EXPECT_EQ(block.value_a, static_cast<int>(c.height));
        ASSERT_EQ(block.text_kind, made - 1);
        EXPECT_EQ(text_blocks[static_cast<std::size_t>(block.text_kind)], c.text);
    }
    std::string selection;
    // The font text was emptied in SetUp, so a match shows that emitting the block selected the
    // text font.
    format_font_selection(selection, current_format.textfont);
    EXPECT_EQ(output_font_text, selection);
}

TEST_F(TextBlock, NothingWithoutLines)
{
    clear_text_lines();
    // Even mode 3, which stores its text, must add neither a symbol nor an empty entry to the
    // store.
    emit_text_block(3);
    EXPECT_EQ(voice_table[0].symbol_count, 0);
    EXPECT_TRUE(text_blocks.empty());
}

TEST(VocalFont, TextFontAtTheSpecSizeUnlessMeasuring)
{
    FlagGuard guard;
    RecordingTextOutput out;
    FontSpec spec;
    spec.size = 13;
    spec.box = 1;
    // While measuring, the call must not touch the output at all. The single entry expected at the
    // end therefore comes from the second call, with the size 13 and the box value 1 taken from
    // the spec.
    measure_only = 1;
    select_vocal_font(spec);
    EXPECT_TRUE(out.calls.empty());
    measure_only = 0;
    select_vocal_font(spec);
    const std::vector<std::string> expected = {"textfont 13 1"};
    EXPECT_EQ(out.calls, expected);
}

}   // namespace
