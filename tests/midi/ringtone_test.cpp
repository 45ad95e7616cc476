#include "midi/ringtone.h"

#include <gtest/gtest.h>

#include "notation/tab_convert.h"
#include "notation/tab_parser.h"
#include "platform/gbk.h"
#include "tests/engine_state_fixture.h"

namespace {

// Pitches count staff steps: C - 1 is the B below this C and C + 7 the C an octave above.
constexpr int C = 16, E = 18, F = 19;

// The length goes into both the head and the symbol. dots is just recorded and does not lengthen
// anything, so a dotted quarter must be passed as 72 with one dot.
SymbolRecord note(int pitch, int length, int accidental = ACC_NONE, int dots = 0)
{
    SymbolRecord s;
    s.type = NOTE;
    NoteHead h;
    h.pitch = pitch;
    h.length = length;
    h.accidental = accidental;
    s.heads.push_back(h);
    s.head_count = 1;
    s.length = length;
    s.dots = dots;
    return s;
}

SymbolRecord rest(int length, int dots = 0)
{
    // The rest keeps the one head that note() made, with pitch 0. The type is what tells it from a
    // note.
    SymbolRecord s = note(0, length, ACC_NONE, dots);
    s.type = REST;
    return s;
}

SymbolRecord bar()
{
    SymbolRecord s;
    s.type = BAR;
    s.value_a = BAR_SINGLE;
    return s;
}

// A text that ends in a line break gives an extra empty last entry, so "a\r\n" becomes "a" and "".
// An empty text gives one empty entry. A lone \n does not split.
std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find("\r\n", from);
        lines.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            return lines;
        from = at + 2;
    }
}

// The one token a symbol gives, with its padding removed.
std::string token_of(RingFormat format, const SymbolRecord& s)
{
    const std::vector<std::string> lines = split_lines(build_ring_text(format, {s}, 0, 0, "t"));
    std::string line = lines.at(2);
    // If the line holds nothing but spaces, the search returns npos, and npos + 1 wraps to 0, so
    // the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

// The order must match the token columns of the table below, which are picked by the same index.
const RingFormat all_formats[] = {RingFormat::nokia, RingFormat::siemens, RingFormat::motorola, RingFormat::ericsson};

TEST(RingTone, TokenOfEachSymbolInEachFormat)
{
    SymbolRecord chord = note(E, 48);
    NoteHead upper;
    upper.pitch = C + 9;
    upper.length = 96;
    upper.accidental = ACC_SHARP;
    chord.heads.push_back(upper);
    chord.head_count = 2;

    struct Case {
        const char* what;
        SymbolRecord symbol;
        const char* tokens[4];   // Nokia, Siemens, Motorola, Ericsson
    };
    const Case cases[] = {
        {"dotted quarter F sharp", note(F, 72, ACC_SHARP, 1), {"4.#f2", "FIs2(1/4)", "F#5", "#f"}},
        {"half rest", rest(96), {"2-", "P(1/2)", "R6", "p"}},
        {"dotted half rest", rest(144, 1), {"2-", "P(1/2)", "R7", "p"}},
        {"dotted eighth", note(C, 36, ACC_NONE, 1), {"8.c2", "C2(1/8)", "C3", "c"}},
        {"whole B below middle C", note(C - 1, 192), {"1b1", "H1(1/1)", "B-8", "B"}},
        {"eighth an octave up", note(C + 7, 24), {"8c3", "C3(1/8)", "C+2", "+c"}},
        {"two octaves up, sharp", note(C + 14 + 3, 48, ACC_SHARP), {"4#f3", "FIs4(1/4)", "F+#4", "+#f"}},
        {"three octaves up", note(C + 21, 48), {"4c3", "C4(1/4)", "C+4", "+c"}},
        {"five octaves up", note(C + 35, 48), {"4c3", "C4(1/4)", "C+4", "+c"}},
        {"five octaves down", note(C - 35, 48), {"4c1", "C1(1/4)", "C-4", "c"}},
        // A dot is written on the plain value: a dotted half is not a dotted whole.
        {"dotted half", note(C, 144, ACC_NONE, 1), {"2.c2", "C2(1/2)", "C7", "C"}},
        {"double-dotted half", note(C, 168, ACC_NONE, 2), {"2.c2", "C2(1/2)", "C7", "C"}},
        {"dotted whole", note(C, 288, ACC_NONE, 1), {"1.c2", "C2(1/1)", "C8", "C"}},
        {"half note, upper-case Ericsson", note(C + 5, 96), {"2a2", "A2(1/2)", "A6", "A"}},
        {"dotted, plain value between the codes", note(C, 120, ACC_NONE, 1), {"4.c2", "C2(1/4)", "C5", "c"}},
        {"sixteenth", note(C, 12), {"16c2", "C2(1/16)", "C1", "c"}},
        {"thirty-second", note(C, 6), {"32c2", "C2(1/32)", "C1", "c"}},
        {"sixty-fourth has no code", note(C, 3), {"c2", "C2", "C", "c"}},
        {"flat and natural write no mark", note(E, 48, ACC_FLAT), {"4e2", "E2(1/4)", "E4", "e"}},
        {"natural", note(E, 48, ACC_NATURAL), {"4e2", "E2(1/4)", "E4", "e"}},
        {"chord from its first head", chord, {"4e2", "E2(1/4)", "E4", "e"}},
    };
    for (const Case& c : cases)
        for (int f = 0; f < ring_format_count; ++f) {
            SCOPED_TRACE(std::string(c.what) + " format " + std::to_string(f));
            EXPECT_EQ(token_of(all_formats[f], c.symbol), c.tokens[f]);
        }
}

// Pitch and length are changed in place: the pitch becomes an octave relative to C, the length a
// bucket, and the step 1 to 7 is returned, or 0 for a rest. The octave rounds downwards: pitch 8
// is 8 steps below C, which gives octave -2 and step 7. A length drops to the nearest of 3, 6, 12,
// 24, 48 and 96, except that 144 to 191 rise to 192. Lengths 1, 2 and 384 stay as they are.
TEST(RingTone, QuantisesStepOctaveAndLength)
{
    struct Case {
        int type, pitch, length;
        int step, octave, bucket;
    };
    const Case cases[] = {
        {NOTE, C, 1, 1, 0, 1},        {NOTE, C, 2, 1, 0, 2},        {NOTE, C, 3, 1, 0, 3},
        {NOTE, C, 5, 1, 0, 3},        {NOTE, C, 6, 1, 0, 6},        {NOTE, C, 11, 1, 0, 6},
        {NOTE, C, 12, 1, 0, 12},      {NOTE, C, 23, 1, 0, 12},      {NOTE, C, 24, 1, 0, 24},
        {NOTE, C, 47, 1, 0, 24},      {NOTE, C, 48, 1, 0, 48},      {NOTE, C, 95, 1, 0, 48},
        {NOTE, C, 96, 1, 0, 96},      {NOTE, C, 143, 1, 0, 96},     {NOTE, C, 144, 1, 0, 192},
        {NOTE, C, 191, 1, 0, 192},    {NOTE, C, 192, 1, 0, 192},    {NOTE, C, 384, 1, 0, 384},
        {NOTE, C - 1, 48, 7, -1, 48}, {NOTE, C + 6, 48, 7, 0, 48},  {NOTE, C + 7, 48, 1, 1, 48},
        {NOTE, C - 7, 48, 1, -1, 48}, {NOTE, C - 8, 48, 7, -2, 48}, {NOTE, 2, 48, 1, -2, 48},
        {NOTE, 1, 48, 7, -3, 48},     {NOTE, 0, 48, 6, -3, 48},     {REST, 30, 72, 0, 0, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " pitch " + std::to_string(c.pitch) + " length " +
                     std::to_string(c.length));
        // Copies are needed because the call overwrites both, and the case is const.
        int pitch = c.pitch, length = c.length;
        EXPECT_EQ(QuantizeRingNote(c.type, pitch, length), c.step);
        EXPECT_EQ(pitch, c.octave);
        EXPECT_EQ(length, c.bucket);
    }
}

TEST(RingTone, LinesHoldTheFormatsTokenCountAndWidth)
{
    std::vector<SymbolRecord> tune;
    for (int i = 0; i < 12; ++i) {
        tune.push_back(note(C, 48));
        // A bar follows notes 4, 8 and 12. If bars took a place in the line, the breaks would fall
        // earlier than per_line says.
        if (i % 4 == 3)
            tune.push_back(bar());   // not counted
    }
    struct Case {
        RingFormat format;
        const char* token;
        int width;
        std::vector<int> per_line;
    };
    const Case cases[] = {
        {RingFormat::nokia, "4c2", 6, {8, 4}},
        {RingFormat::siemens, "C2(1/4)", 10, {5, 5, 2}},
        {RingFormat::motorola, "C4", 5, {10, 2}},
        {RingFormat::ericsson, "c", 5, {10, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        const RingLayout layout = ring_layout(c.format);
        EXPECT_EQ(layout.token_width, c.width);
        // The first entry of per_line is a full line in each case. Twelve notes at 5 to a line,
        // for example, give 5, 5 and 2.
        EXPECT_EQ(layout.tokens_per_line, c.per_line.front());
        const std::vector<std::string> lines =
            split_lines(build_ring_text(c.format, tune, 0, static_cast<int>(tune.size()) - 1, "x"));
        std::string padded = c.token;
        // resize fills with spaces up to the token width, so the trailing padding is compared as
        // well, also after the last token of a line.
        padded.resize(static_cast<std::size_t>(c.width), ' ');
        for (std::size_t k = 0; k < c.per_line.size(); ++k) {
            SCOPED_TRACE("line " + std::to_string(k));
            std::string expected;
            for (int t = 0; t < c.per_line[k]; ++t)
                expected += padded;
            EXPECT_EQ(lines.at(2 + k), expected);
        }
        // A part-filled last line ends, then one empty line comes.
        EXPECT_EQ(lines.at(2 + c.per_line.size()), "");
        EXPECT_NE(lines.at(3 + c.per_line.size()), "");
    }
}

// Five tokens fill the line exactly, so it is closed at once and an empty token line is begun.
// That one is closed too and the usual empty line comes after it, so two empty lines follow here
// where a part-filled line has one.
TEST(RingTone, FullLineIsFollowedByItsOwnLineEnd)
{
    std::vector<SymbolRecord> tune(5, note(C, 48));
    const std::string text = build_ring_text(RingFormat::siemens, tune, 0, 4, "");
    const std::string token = "C2(1/4)   ";
    // The empty title still gets its 25 spaces of centring.
    const std::string expected_start =
        std::string(25, ' ') + "\r\n\r\n" + token + token + token + token + token + "\r\n\r\n\r\n";
    EXPECT_EQ(text.substr(0, expected_start.size()), expected_start);
}

// The title is centred in 50 bytes with half spaces dropped: 10 bytes give 20 spaces, and 49 bytes
// give 0. A title of 50 bytes or more is neither indented nor cut.
TEST(RingTone, TitleIsCentredByItsBytes)
{
    // Each of the six characters takes two bytes in GBK. Counted in UTF-8 they would be 18 bytes
    // and get 16 spaces in place of 19.
    const std::string chinese = lorv::utf8_to_gbk("手机铃声测试");   // 12 bytes
    struct Case {
        std::string title;
        int spaces;
    };
    const Case cases[] = {
        {"", 25},
        {"0123456789", 20},
        {chinese, 19},
        {std::string(49, 'a'), 0},
        {std::string(50, 'a'), 0},
        {std::string(60, 'a'), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("title of " + std::to_string(c.title.size()) + " bytes");
        const std::vector<std::string> lines = split_lines(build_ring_text(RingFormat::nokia, {}, 0, -1, c.title));
        EXPECT_EQ(lines.at(0), std::string(static_cast<std::size_t>(c.spaces), ' ') + c.title);
        EXPECT_EQ(lines.at(1), "");
    }
}

// With first 1 above last 0 no token is written, though the tune has notes. The title "ab" is
// centred, (50 - 2) / 2 = 24 spaces, but the compatibility line is right-aligned in 50 bytes of
// GBK: the first case is 35 bytes long and gets 15.
TEST(RingTone, EmptyRangeGivesOnlyTheFrame)
{
    const std::vector<SymbolRecord> tune = {note(C, 48), note(E, 48)};
    struct Case {
        RingFormat format;
        const char* compatibility;
        int spaces;
    };
    const Case cases[] = {
        {RingFormat::nokia, "适用于Nokia(诺基亚)(3210/3310/8250)", 15},
        {RingFormat::siemens, "适用于Siemens(西门子)C25/C2588/3508i/3518i", 8},
        {RingFormat::motorola, "适用于Motorola(摩托罗拉)V998++/V3688X/L2000i/T189", 1},
        {RingFormat::ericsson, "适用于Ericsson(爱立信) GH398以后所有机型", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compatibility);
        const std::string text = build_ring_text(c.format, tune, 1, 0, "ab");
        const std::vector<std::string> lines = split_lines(text);
        // The plain indexing below is unchecked, so a wrong line count has to end the test here.
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines[0], std::string(24, ' ') + "ab");
        EXPECT_EQ(lines[1], "");
        EXPECT_EQ(lines[2], "");
        EXPECT_EQ(lines[3], "");
        EXPECT_EQ(lines[4], std::string(static_cast<std::size_t>(c.spaces), ' ') + lorv::utf8_to_gbk(c.compatibility));
        // The credit line ends the text, right-aligned in the same field.
        EXPECT_EQ(lines[5].size(), 50u);
        EXPECT_EQ(lines[5].front(), ' ');
        EXPECT_NE(lines[5].back(), ' ');
        EXPECT_NE(text.back(), '\n');
    }
}

// Both ends belong to the range, so 1 to 2 gives two tokens. -5 to 100 shrinks to 0 to 2, and 3 to
// 9 lies wholly past the three symbols and gives none.
TEST(RingTone, RangeIsClippedToTheVoice)
{
    const std::vector<SymbolRecord> tune = {note(C, 48), rest(48), note(E, 48)};
    struct Case {
        int first, last;
        const char* tokens;
    };
    const Case cases[] = {
        {-5, 100, "c    p    e    "}, {1, 2, "p    e    "}, {2, 2, "e    "}, {0, 0, "c    "}, {3, 9, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        const std::vector<std::string> lines =
            split_lines(build_ring_text(RingFormat::ericsson, tune, c.first, c.last, ""));
        EXPECT_EQ(lines.at(2), c.tokens);
    }
}

// Every byte one unit wide, lines of 10 units; a line break starts a line.
class FixedMeasure : public RingTextMeasure {
public:
    // The wrap is decided before a byte is placed, so ten bytes in a width of 10 are still one
    // line and the eleventh opens the next. Text after the last line break counts as a line only
    // if it has bytes: "ab\ncd\n" is 20 high, not 30.
    int wrapped_height(std::string_view bytes, int width) override
    {
        int lines = 0, column = 0;
        for (char c : bytes) {
            if (c == '\n') {
                ++lines;
                column = 0;
                continue;
            }
            if (column == width) {
                ++lines;
                column = 0;
            }
            ++column;
        }
        if (column > 0)
            ++lines;
        return lines * 10;
    }
};

// A page grows while its measured height still fits. In "ab\ncd\nef" with height 20, six bytes
// measure 20 and a seventh makes it 30, so the first page has 6 bytes. When even one line is too
// tall, a page still takes one byte, since an empty page would never advance.
TEST(RingTone, PagesTakeTheLargestFittingPrefix)
{
    struct Case {
        const char* what;
        std::string text;
        int width, height;
        std::vector<RingPage> pages;
    };
    const Case cases[] = {
        {"empty text", "", 10, 100, {}},
        {"shorter than a page", "abc", 10, 100, {{0, 3}}},
        {"exactly a page", std::string(30, 'a'), 10, 30, {{0, 30}}},
        {"wrapped lines over pages", std::string(45, 'a'), 10, 20, {{0, 20}, {20, 20}, {40, 5}}},
        {"a line end counts", "ab\ncd\nef", 10, 20, {{0, 6}, {6, 2}}},
        {"nothing fits: one byte each", "xyz", 10, 5, {{0, 1}, {1, 1}, {2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixedMeasure measure;
        const std::vector<RingPage> pages = paginate_ring_text(c.text, c.width, c.height, measure);
        ASSERT_EQ(pages.size(), c.pages.size());
        for (std::size_t k = 0; k < pages.size(); ++k) {
            SCOPED_TRACE("page " + std::to_string(k));
            EXPECT_EQ(pages[k].start, c.pages[k].start);
            EXPECT_EQ(pages[k].count, c.pages[k].count);
        }
    }
}

}   // namespace

namespace {

// The selection end is exclusive, while last is inclusive: 4 to 7 with offset 2 gives first 4 - 2
// = 2 and last 7 - 2 - 1 = 4. A caret, where both are equal, stands for the one symbol at it.
// Empty results have last below first, as with 7 and 4 for a caret past the end, and the text
// builder writes no tokens for such a range.
TEST(RingTone, RangeOfTheVoiceOrTheSelection)
{
    struct Case {
        const char* what;
        bool whole;
        int count, sel_start, sel_end, offset;
        int first, last;
    };
    const Case cases[] = {
        {"whole voice ignores the selection", true, 7, 2, 4, 1, 0, 6},
        {"whole empty voice", true, 0, -1, -1, 0, 0, -1},
        {"selection less the offset", false, 10, 4, 7, 2, 2, 4},
        {"caret alone gives its symbol", false, 10, 5, 5, 2, 3, 3},
        {"selection clipped to the voice", false, 5, 1, 12, 2, 0, 4},
        {"no selection", false, 10, -1, -1, 2, 0, -1},
        {"caret past the end", false, 5, 9, 9, 2, 7, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RingRange r = ring_range(c.whole, c.count, c.sel_start, c.sel_end, c.offset);
        EXPECT_EQ(r.first, c.first);
        EXPECT_EQ(r.last, c.last);
    }
}

}   // namespace

namespace {

// These tests write to the global voice tables, so they run inside the engine state fixture, which
// the tests above do not need.
class RingVoice : public EngineStateTest {};

TEST_F(RingVoice, TablatureIsReadOnTheGuitarsWrittenStaff)
{
    struct Case {
        int string, fret;
    };
    const Case cases[] = {{1, 0}, {6, 0}, {2, 1}, {3, 3}, {4, 12}};
    voice_table[0].style = STYLE_TAB;
    std::vector<SymbolRecord>& v = voice_symbols[0];
    v.clear();
    for (const Case& c : cases)
        v.push_back(note(c.string, 48, fret_code_base + c.fret));
    v.push_back(bar());
    // The count must be set by hand, because the symbols are read up to symbol_count and not to
    // the end of the vector.
    voice_table[0].symbol_count = static_cast<int>(v.size());

    const std::vector<SymbolRecord> pitched = ring_voice_symbols(0);
    ASSERT_EQ(pitched.size(), v.size());
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE("string " + std::to_string(cases[k].string) + " fret " + std::to_string(cases[k].fret));
        const TabPitch p = tab_to_pitch(cases[k].string, cases[k].fret);
        // The written pitch is seven steps, one octave, below what tab_to_pitch returns. For the
        // open first string that leaves E + 7, which the Nokia format writes as 4e3.
        EXPECT_EQ(pitched[k].heads[0].pitch, p.pitch - 7);
        EXPECT_EQ(pitched[k].heads[0].accidental, p.sharp ? ACC_SHARP : ACC_NONE);
    }
    EXPECT_EQ(pitched.back().type, BAR);
    // The open high E string is written as the E at the top of the treble staff.
    EXPECT_EQ(pitched[0].heads[0].pitch, E + 7);
    EXPECT_EQ(token_of(RingFormat::nokia, pitched[0]), "4e3");
    // The voice itself keeps its strings and frets.
    EXPECT_EQ(v[0].heads[0].pitch, 1);
}

// Three symbols are stored but the count says two, so F must not appear in the copy. An index of
// -1 or of voice_capacity, one past the last voice, gives an empty list.
TEST_F(RingVoice, StaffVoiceIsCopiedUpToItsSymbolCount)
{
    voice_symbols[1] = {note(C, 48), note(E, 24), note(F, 24)};
    voice_table[1].symbol_count = 2;
    const std::vector<SymbolRecord> copy = ring_voice_symbols(1);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[1].heads[0].pitch, E);
    EXPECT_TRUE(ring_voice_symbols(-1).empty());
    EXPECT_TRUE(ring_voice_symbols(voice_capacity).empty());
}

}   // namespace
