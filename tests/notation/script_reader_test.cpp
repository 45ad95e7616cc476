/*
 * Tests the readers of header fields and the reading of buffer lines that may be too long. The
 * field tests are mostly tables: a row runs a parser on a new record and states the values and the
 * console message to expect, because bad input is reported and still leaves usable values. Info
 * fields go through globals, with in_tune choosing between tune_info and default_tune_info. Buffer
 * reads go through ParseSourceBuffer and script_line_cursor, which are both set before a new text
 * is read.
 */
#include "notation/script_reader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "notation/engine.h"
#include "platform/console.h"
#include "platform/gbk.h"
#include "platform/text_buffer.h"
#include "tests/engine_state_fixture.h"

namespace {

// The values are those left after any fallback, so they may differ from the text. The unit is a
// note length on a scale where 1/8 is 24 and a whole note 192.
struct MeterCase {
    const char* text;
    int num, den, kind, unit;
    const char* meter_text;
    const char* message;   // nullptr: none
};

TEST(MeterField, TextsGiveValuesAndUnits)
{
    // The unit follows the size of the meter: 2/4 is below 3/4 and gives 12, while 3/4 itself
    // gives 24. A trailing s or l overrides this, so 2/4s gives 24 and 6/8l gives 12. Summed beats
    // are added for the numerator, 2+3+2 making 7, but the text keeps the sum as written.
    const MeterCase cases[] = {
        {"C|", 4, 4, METER_C_STROKE, 24, "C", nullptr},
        {"C", 4, 4, METER_C, 24, "C", nullptr},
        {"3", 3, 4, METER_THREE, 24, "3", nullptr},
        {"6/8", 6, 8, METER_NUMBER, 24, "6", nullptr},
        {"2/4", 2, 4, METER_NUMBER, 12, "2", nullptr},
        {"3/4", 3, 4, METER_NUMBER, 24, "3", nullptr},
        {"2+3+2/8", 7, 8, METER_NUMBER, 24, "2+3+2", nullptr},
        {"234/8", 4, 8, METER_NUMBER, 12, "234", nullptr},
        {"3 2/4", 3, 4, METER_NUMBER, 24, "3 2", nullptr},
        {"7/10", 7, 10, METER_NUMBER, 12, "7", "Meter not recognized: "},
        {"2/4s", 2, 4, METER_NUMBER, 24, "2", nullptr},
        {"6/8l", 6, 8, METER_NUMBER, 12, "6", nullptr},
        // Zero parts keep the user's text but take usable values.
        {"4/0", 4, 4, METER_NUMBER, 24, "4", "Cannot identify meter: "},
        {"0/8", 4, 8, METER_NUMBER, 12, "0", "Cannot identify meter: "},
    };
    for (const MeterCase& c : cases) {
        SCOPED_TRACE(c.text);
        lorv::ConsoleCapture console;
        // The record has to be new for a row: a unit that is already set is kept, so a shared
        // record would carry the first row's unit through the table.
        MeterRecord m;
        set_meter(c.text, m);
        EXPECT_EQ(m.numerator, c.num);
        EXPECT_EQ(m.denominator, c.den);
        EXPECT_EQ(m.kind, c.kind);
        EXPECT_EQ(m.default_length, c.unit);
        EXPECT_STREQ(m.text, c.meter_text);
        EXPECT_EQ(m.shown, 1);
        // Rows without a message require an empty console, so an unexpected warning fails the test
        // as well.
        if (c.message)
            EXPECT_NE(console.text().find(c.message), std::string::npos) << console.text();
        else
            EXPECT_EQ(console.text(), "");
    }
}

TEST(MeterField, NoneEmptyAndMissingSlash)
{
    lorv::ConsoleCapture console;
    MeterRecord m;
    // The word none hides the meter but still leaves 4/4 to calculate with.
    set_meter("none", m);
    EXPECT_EQ(m.numerator, 4);
    EXPECT_EQ(m.denominator, 4);
    EXPECT_EQ(m.shown, 0);

    // Neither the empty text nor the one without a slash may touch the record, so it is compared
    // byte by byte with this copy.
    MeterRecord before = m;
    set_meter("", m);
    EXPECT_NE(console.text().find("Empty meter string"), std::string::npos);
    set_meter("44", m);
    EXPECT_NE(console.text().find("Cannot identify meter, missing /: 44"), std::string::npos);
    EXPECT_EQ(std::memcmp(&m, &before, sizeof m), 0);

    // A unit already set is kept by a later meter.
    m.default_length = 48;
    set_meter("2/4", m);
    EXPECT_EQ(m.default_length, 48);

    // Nothing usable read at all: 4/4 with a unit.
    MeterRecord blank;
    ensure_usable_meter(blank);
    EXPECT_EQ(blank.numerator, 4);
    EXPECT_EQ(blank.denominator, 4);
    EXPECT_EQ(blank.default_length, 24);
}

TEST(LengthField, UnitLengths)
{
    // A length is 192 times the fraction: 3/16 gives 36 and 1/3 gives 64. 1/5 would be 38.4, which
    // is not whole, so it falls back to 24 with a message, as do a zero denominator, a negative
    // length and a number too large to multiply. An empty text and a zero numerator keep the start
    // value silently.
    struct Case {
        const char* text;
        int start;
        int unit;
        bool message;
    };
    // clang-format off
    const Case cases[] = {
        {"1/8", 0, 24, false}, {"3/16", 0, 36, false}, {"1/4", 0, 48, false}, {"1", 0, 192, false},
        {"1/3", 0, 64, false}, {"1/5", 0, 24, true},  {"1/0", 0, 24, true},   {"-1/4", 0, 24, true}, {"0/4", 7, 7, false},
        {"", 7, 7, false},     {"2147483647/1", 0, 24, true},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        lorv::ConsoleCapture console;
        MeterRecord m;
        m.default_length = c.start;
        set_default_length(c.text, m);
        EXPECT_EQ(m.default_length, c.unit);
        // Compared in both directions: the message must appear where the row says so and must be
        // absent elsewhere.
        EXPECT_EQ(console.text().find("Length incompatible with BASE, using 1/8: ") != std::string::npos, c.message)
            << console.text();
    }
}

// The result is 0 when the text names just a clef, otherwise 1, even for a key that is not
// recognised. Letters count from A as 0, so C is 2 and G is 6; the accidental is 1 for sharp, 2
// for none and 3 for flat. The signature is positive for sharps and negative for flats. A clef
// with -8 gives a shift of 7, one with +8 gives -7.
struct KeyCase {
    const char* text;
    int result, signature, letter, accidental, clef, shift;
    const char* message;
};

TEST(KeyField, KeysModesAndClefs)
{
    // A mode moves the signature of the major key: D major has 2 sharps and dorian takes 2 away,
    // leaving 0. The sum is held between -7 and 7: Fb major would be -8 and locrian takes 5 more,
    // so -13 becomes -7 with a message.
    const KeyCase cases[] = {
        {"C", 1, 0, 2, 2, CLEF_TREBLE, 0, nullptr},
        {"A m", 1, 0, 0, 2, CLEF_TREBLE, 0, nullptr},
        {"Am", 1, 0, 0, 2, CLEF_TREBLE, 0, nullptr},
        {"F#", 1, 6, 5, 1, CLEF_TREBLE, 0, nullptr},
        {"Bb", 1, -2, 1, 3, CLEF_TREBLE, 0, nullptr},
        {"D dor", 1, 0, 3, 2, CLEF_TREBLE, 0, nullptr},
        {"G Mixolydian", 1, 0, 6, 2, CLEF_TREBLE, 0, nullptr},
        {"E phr", 1, 0, 4, 2, CLEF_TREBLE, 0, nullptr},
        {"F lyd", 1, 0, 5, 2, CLEF_TREBLE, 0, nullptr},
        {"B loc", 1, 0, 1, 2, CLEF_TREBLE, 0, nullptr},
        {"Eb maj", 1, -3, 4, 3, CLEF_TREBLE, 0, nullptr},
        {"HP", 1, 0, 2, 2, CLEF_TREBLE, 0, nullptr},
        {"Hp", 1, 2, 3, 2, CLEF_TREBLE, 0, nullptr},
        {"G bass", 1, 1, 6, 2, CLEF_BASS, 0, nullptr},
        {"D treble-8", 1, 2, 3, 2, CLEF_TREBLE_DOWN8, 7, nullptr},
        {"bass", 0, 0, 2, 2, CLEF_BASS, 0, nullptr},
        {"treble+8", 0, 0, 2, 2, CLEF_TREBLE_UP8, -7, nullptr},
        {"bass-8", 0, 0, 2, 2, CLEF_BASS_DOWN8, 7, nullptr},
        {"alto+8", 0, 0, 2, 2, CLEF_ALTO, -7, nullptr},
        {"altou2", 0, 0, 2, 2, CLEF_ALTOU2, 0, nullptr},
        {"altod1", 0, 0, 2, 2, CLEF_ALTOD1, 0, nullptr},
        {"tenor", 0, 0, 2, 2, CLEF_TENOR, 0, nullptr},
        {"G frob", 1, 1, 6, 2, CLEF_TREBLE, 0, "Unknown token in key specifier: frob"},
        {"Hx", 1, 0, 2, 2, CLEF_TREBLE, 0, "unknown bagpipe-like key: "},
        {"Z", 1, 0, 2, 2, CLEF_TREBLE, 0, "Using C because key not recognised: "},
        // Beyond seven accidentals: every key table has seven entries.
        {"B#", 1, 7, 1, 1, CLEF_TREBLE, 0, "more than seven accidentals"},
        {"Fb loc", 1, -7, 5, 3, CLEF_TREBLE, 0, "more than seven accidentals"},
        {"Cb", 1, -7, 2, 3, CLEF_TREBLE, 0, nullptr},
        {"C#", 1, 7, 2, 1, CLEF_TREBLE, 0, nullptr},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.text);
        lorv::ConsoleCapture console;
        KeyRecord k;
        // Values no row expects together, so a field the parser fails to reset shows up. With true
        // as the last argument, a text without a clef must go back to treble.
        k.clef_type = CLEF_ALTO;
        k.signature = 4;
        EXPECT_EQ(parse_key(c.text, k, true), c.result);
        EXPECT_EQ(k.signature, c.signature);
        EXPECT_EQ(k.tonic_letter, c.letter);
        EXPECT_EQ(k.tonic_accidental, c.accidental);
        EXPECT_EQ(k.clef_type, c.clef);
        EXPECT_EQ(k.octave_shift, c.shift);
        if (c.message)
            EXPECT_NE(console.text().find(c.message), std::string::npos) << console.text();
        else
            EXPECT_EQ(console.text(), "");
    }
}

TEST(KeyField, BodyKeyKeepsClefAndDropsOctaveShift)
{
    KeyRecord k;
    k.clef_type = CLEF_BASS;
    k.octave_shift = 7;
    EXPECT_EQ(parse_key("D", k, false), 1);
    EXPECT_EQ(k.clef_type, CLEF_BASS);
    EXPECT_EQ(k.octave_shift, 0);
    EXPECT_EQ(k.signature, 2);
    // The bagpipe flag is a global that parse_key sets anew on a call, so a plain key after Hp
    // switches it off again.
    EXPECT_EQ(bagpipe_key, 0);
    parse_key("Hp", k, false);
    EXPECT_EQ(bagpipe_key, 1);
    parse_key("C", k, false);
    EXPECT_EQ(bagpipe_key, 0);
}

TEST(HeaderFields, TitleXrefAndFieldWords)
{
    // A trailing article moves to the front and the blanks around it are dropped. A comma alone is
    // not enough, so "One, Two" stays as it is.
    EXPECT_EQ(format_title("Second tune, The"), "The Second tune");
    EXPECT_EQ(format_title("Tune,  The "), "The Tune");
    EXPECT_EQ(format_title("One, Two"), "One, Two");
    EXPECT_EQ(format_title("Plain"), "Plain");

    lorv::ConsoleCapture console;
    EXPECT_EQ(parse_xref_number("42"), 42);
    EXPECT_EQ(parse_xref_number(""), 0);
    EXPECT_NE(console.text().find("xref string is empty"), std::string::npos);
    // A number with other characters in it is rejected whole: "4a" gives 0, not 4. Zero therefore
    // stands for both empty and invalid input.
    EXPECT_EQ(parse_xref_number("4a"), 0);
    EXPECT_NE(console.text().find("xref string has invalid symbols: 4a"), std::string::npos);

    EXPECT_EQ(field_first_word("V:T1 name=\"x\""), "T1");
    EXPECT_EQ(field_first_word("  X: 12 "), "12");
    // The word is taken after a letter and a colon. A repeat bar has its colon in the same place
    // but is music, so it gives nothing.
    EXPECT_EQ(field_first_word("|:abc"), "");
    EXPECT_EQ(field_first_word("A"), "");
    EXPECT_EQ(pseudo_comment_word("%%  begintext align"), "begintext");
    EXPECT_TRUE(is_field_line("K:G"));
    EXPECT_FALSE(is_field_line("w:la"));
    EXPECT_FALSE(is_field_line("|:ab"));
}

TEST(HeaderFields, ComposersAndTitlesStayInTheirSlots)
{
    lorv::ConsoleCapture console;
    // These globals outlive a test, so the counts and slots start from a known state here.
    in_tune = true;
    tune_info = TuneInfo{};
    title_count = 0;
    for (const char* line : {"C:one", "C:two", "C:three", "C:four", "C:five", "C:six"})
        EXPECT_EQ(parse_info_field(line), LINE_COMPOSER);
    // There are five composer slots. The sixth line is still recognised as a composer line, but
    // its text is dropped with a message.
    EXPECT_EQ(tune_info.composer_count, 5);
    EXPECT_STREQ(tune_info.c[4], "five");
    EXPECT_NE(console.text().find("Too many composer lines"), std::string::npos);

    for (const char* line : {"T:a", "T:b", "T:c", "T:d"})
        EXPECT_EQ(parse_info_field(line), LINE_TITLE);
    // Titles behave differently from composers: with three slots full, a further title replaces
    // the last one, so "d" takes the place of "c".
    EXPECT_EQ(title_count, 3);
    EXPECT_STREQ(tune_info.t[0], "a");
    EXPECT_STREQ(tune_info.t[2], "d");

    // Blanks before the field and around its value are removed, and so is the trailing comment.
    EXPECT_EQ(parse_info_field("  Q: 1/4=90 % tempo"), LINE_TEMPO);
    EXPECT_STREQ(tune_info.q, "1/4=90");
    // An E line is recognised as a field, but its value is not stored.
    EXPECT_EQ(parse_info_field("E:ignored"), LINE_FIELD);
    EXPECT_STREQ(tune_info.e, "");
    EXPECT_EQ(parse_info_field("F:unknown"), 0);
    EXPECT_EQ(parse_info_field("abc"), 0);

    // Fields outside a tune go to the defaults; X always to the tune.
    in_tune = false;
    default_tune_info = TuneInfo{};
    EXPECT_EQ(parse_info_field("A:Somewhere"), LINE_FIELD);
    EXPECT_STREQ(default_tune_info.a, "Somewhere");
    EXPECT_EQ(parse_info_field("X:9"), LINE_XREF);
    EXPECT_STREQ(tune_info.x, "9");
    EXPECT_EQ(xref_number, 9);

    std::string long_value = "T:" + std::string(400, 'x');
    in_tune = true;
    // Starts again at slot 0, where the 400 characters must be cut to 300.
    title_count = 0;
    parse_info_field(long_value);
    EXPECT_EQ(std::strlen(tune_info.t[0]), 300u);
    in_tune = false;
}

// Both bytes of these characters lie in the lead range, so only a walk from
// the line's start tells a lead byte from a trail byte.
const std::string zhong = "\xD6\xD0";
const std::string a_char = "\xB0\xA1";

std::string repeated(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

class BufferLineRead : public EngineStateTest {
protected:
    // The global points at this fixture's own buffer, so it is cleared before the buffer is
    // destroyed.
    void TearDown() override
    {
        ParseSourceBuffer = nullptr;
        EngineStateTest::TearDown();
    }
    CCrystalTextBuffer buffer;
};

TEST_F(BufferLineRead, LongLinesAreCutOnACharacterBoundary)
{
    const int limit = script_line_limit;
    struct Case {
        const char* name;
        std::string text;
        std::size_t read;   // bytes read; the rest is kept beyond the cut
    };
    // The cut never splits a two-byte character. With limit - 1 ASCII bytes in front, the lead
    // byte would be the last one read, so the read stops one byte earlier. Characters that start
    // at even offsets fill the limit exactly; a single byte in front shifts them to odd offsets
    // and costs one byte again.
    const Case cases[] = {
        {"short line", "abc " + zhong, 6},
        {"exactly the limit, ending on a character", std::string(limit - 2, 'a') + zhong, std::size_t(limit)},
        {"cut at an ASCII byte", std::string(limit, 'a') + zhong + "bc", std::size_t(limit)},
        {"cut at a lead byte", std::string(limit - 1, 'a') + zhong + "bc", std::size_t(limit - 1)},
        {"only two-byte characters, even", repeated(zhong, limit / 2 + 3), std::size_t(limit)},
        {"two-byte characters after one ASCII byte", "x" + repeated(a_char, limit / 2 + 3), std::size_t(limit - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(buffer.LoadFromText(c.text + "\nnext", crlf_style::lf));
        ParseSourceBuffer = &buffer;
        // The cursor keeps its place between reads, so a row has to begin at the first line again.
        script_line_cursor = 0;
        std::string line, beyond_cut;
        ASSERT_TRUE(read_buffer_line(line, beyond_cut));
        EXPECT_EQ(line.size(), c.read);
        EXPECT_EQ(line + beyond_cut, c.text);   // nothing lost or doubled
        // A walk over the whole line's characters stops at the cut.
        EXPECT_EQ(lorv::gbk_boundary(c.text, line.size()), line.size());
        // The next read must go on with the following line, not with the rest of the cut one, and
        // must empty beyond_cut.
        ASSERT_TRUE(read_buffer_line(line, beyond_cut));
        EXPECT_EQ(line, "next");
        EXPECT_EQ(beyond_cut, "");
        EXPECT_FALSE(read_buffer_line(line, beyond_cut));
    }
}

}   // namespace
