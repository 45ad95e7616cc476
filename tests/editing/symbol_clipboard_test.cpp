// The clipboard stream of symbols: its bytes, a round trip, and the streams
// it refuses.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>

#include "editing/symbol_clipboard.h"

namespace {

// Builds a few symbols by hand, sends them through encode_symbols and decode_symbols, and checks
// the exact bytes, the fields that survive and the streams that must be refused. A stream is a run
// of 32-bit words, lowest byte first, apart from text, which follows its length as plain bytes.
// This helper spells such words without relying on the host's byte order: 268 is 0x10c and becomes
// 0c 01 00 00. one_note and chord supply the symbols; the refusal tests overwrite words at fixed
// offsets or change a symbol before encoding, and the last test damages streams at random.
std::string words(std::initializer_list<std::uint32_t> list)
{
    std::string out;
    for (std::uint32_t w : list)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((w >> (8 * i)) & 0xff));
    return out;
}

// Floats sit in the stream as their bit pattern, not as a rounded number: 0.5f is 0x3f000000.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Overwrites four bytes in place, so the stream keeps its length and later offsets stay valid; at
// must leave four bytes inside the string. A negative value passes through the unsigned cast
// modulo 2^32, so -1 is stored as ff ff ff ff.
void put_word(std::string& bytes, std::size_t at, std::int32_t value)
{
    const std::string w = words({static_cast<std::uint32_t>(value)});
    bytes.replace(at, 4, w);
}

// Fills a one-head note on top of symbol_template. head_count is a field of its own and has to be
// set to the size of heads by hand. A change here also changes the word list in
// OneNoteIsItsFieldsInOrder, and a second head, a grace note or a decoration would move
// text_length_at and other patched offsets.
SymbolRecord one_note()
{
    SymbolRecord s = symbol_template;
    s.type = NOTE;
    NoteHead h;
    h.pitch = 16;
    h.length = 48;
    h.accidental = ACC_SHARP;
    h.tie = 1;
    h.x_offset = 0.5f;
    h.shift = -1.25f;
    h.mark_count = 1;
    h.marks[0] = 3;
    s.heads = {h};
    s.head_count = 1;
    s.length = 48;
    s.beam_start = s.beam_end = 1;
    s.x = 100.0f;
    s.y = 2.0f;
    s.ymin = -3;
    s.ymax = 5;
    s.yavg = 1;
    s.ymin_f = -2.5f;
    s.ymax_f = 12.0f;
    s.layout_c = s.layout_d = 0;
    s.stem = 1;
    s.head_kind = 1;
    s.xpos_index = 7;
    s.time = 1.5f;
    return s;
}

// Extends one_note with the parts of variable length: more heads, graces, decorations and two
// texts. The parallel lists have as many entries as their count says, for example three codes and
// three texts for decorations.count = 3.
SymbolRecord chord()
{
    SymbolRecord s = one_note();
    for (int pitch : {18, 20}) {
        // The head is copied by value before push_back, because growing the vector can move its
        // elements and would leave a reference to heads[0] dangling.
        NoteHead h = s.heads[0];
        h.pitch = pitch;
        // The two added heads each start a slur, which is where slur_starts = 2 below comes from.
        h.slur_start = 1;
        s.heads.push_back(h);
    }
    s.head_count = 3;
    s.length = 24;
    s.beam_end = 0;
    s.slur_starts = 2;
    s.tie_starts = 1;
    s.slur_ends = 1;
    s.tie_ends = 1;
    s.grace.count = 2;
    s.grace.pitches = {20, 21};
    s.grace.accidentals = {0, ACC_FLAT};
    s.grace.ties = {0, 1};
    s.decorations.count = 3;
    s.decorations.extent = 4.5f;
    s.decorations.codes = {1, 500, 7};
    s.decorations.texts = {"", "free", ""};
    s.tuplet_p = 3;
    s.tuplet_q = 2;
    s.tuplet_r = 3;
    std::strcpy(s.text, "Am7");
    s.text_kind = 2;
    std::strcpy(s.text2, "below");
    // The stream does not carry these last four fields. They are set so that the round trip can
    // show the decoder taking them from the template and not from the source symbol.
    s.voice = 4;
    s.default_length = 12;
    s.clef_type = CLEF_BASS;
    s.saved_type = REST;
    return s;
}

// The offset of the first text's length in a stream of one one-head note.
constexpr std::size_t text_length_at = 8 + 236;

// Encodes a clef, a note and a key signature and expects a count of 1, because the clef and the
// key leave no trace in the stream. The spelled-out words pin the field order: a reordering fails
// here even if encoder and decoder still agree with each other.
TEST(SymbolClipboard, OneNoteIsItsFieldsInOrder)
{
    SymbolRecord clef = symbol_template;
    clef.type = CLEF;
    SymbolRecord key = symbol_template;
    key.type = KEYSIG;
    const std::string bytes = encode_symbols(STYLE_STAFF, {clef, one_note(), key});
    // Two words of header, two for type and head count, 13 for the head and 50 for the rest of the
    // symbol make 67. The head fills bytes 16 to 67, so the symbol's length stands at byte 68.
    const std::string expected = words({0,
                                        1,   // style, count
                                        NOTE,
                                        1,   // type, heads
                                        16,
                                        48,
                                        ACC_SHARP,
                                        0,
                                        0,
                                        1,
                                        0,
                                        bits(0.5f),
                                        bits(-1.25f),
                                        1,
                                        3,
                                        0,
                                        0,
                                        48,
                                        0,
                                        1,
                                        1,   // length, reserved, beams
                                        0,
                                        0,
                                        0,
                                        0,
                                        0,   // slurs, hairpins, clef offset
                                        bits(100.0f),
                                        bits(2.0f),
                                        static_cast<std::uint32_t>(-3),
                                        5,
                                        1,
                                        bits(-2.5f),
                                        bits(12.0f),
                                        0,
                                        0,
                                        1,
                                        0,
                                        0,
                                        1,
                                        0,   // stem, flags, dots, head kind, line end
                                        0,
                                        0,
                                        0,   // graces, extent, decorations
                                        0,
                                        0,
                                        0,
                                        0,
                                        0,
                                        0,
                                        0,   // stem x/end, values, layout e
                                        0,
                                        0,
                                        0,
                                        0,
                                        0,
                                        0,
                                        0,   // hidden, widths
                                        0,
                                        0,
                                        0,
                                        0,   // tuplet, gchord base
                                        0,
                                        0,
                                        0,
                                        0,   // text, kind, finger top, text2
                                        7,
                                        bits(1.5f)});
    // 67 words of 4 bytes make 268. This checks the hand-written list itself, so a forgotten word
    // shows up as a wrong size and not as a long byte mismatch.
    ASSERT_EQ(expected.size(), 268u);
    EXPECT_EQ(bytes, expected);
}

// A selection of just a clef still encodes to a readable stream, a style and a zero count, and the
// decoder accepts it as an empty list. Turning such a stream down is left to the paste.
TEST(SymbolClipboard, SelectionsWithoutNotesRestsOrBarsHoldNoSymbol)
{
    SymbolRecord clef = symbol_template;
    clef.type = CLEF;
    EXPECT_EQ(encode_symbols(STYLE_JIANPU, {clef}), words({1, 0}));
    DecodedSymbols out;
    ASSERT_TRUE(decode_symbols(words({1, 0}), out));
    EXPECT_TRUE(out.symbols.empty());
}

TEST(SymbolClipboard, AChordComesBackWithWhatTheStreamCarries)
{
    SymbolRecord bar = symbol_template;
    bar.type = BAR;
    bar.value_a = BAR_RIGHT_REPEAT;
    bar.value_b = 2;
    const std::string bytes = encode_symbols(STYLE_TAB, {chord(), bar});
    DecodedSymbols out;
    ASSERT_TRUE(decode_symbols(bytes, out));
    EXPECT_EQ(out.style, STYLE_TAB);
    ASSERT_EQ(out.symbols.size(), 2u);
    const SymbolRecord& c = out.symbols[0];
    // Encoding the decoded symbols again covers the carried fields in one comparison. It would
    // miss two fields swapped in the same way by encoder and decoder, which is why single fields
    // are checked as well.
    EXPECT_EQ(encode_symbols(STYLE_TAB, out.symbols), bytes);
    EXPECT_EQ(c.head_count, 3);
    ASSERT_EQ(c.heads.size(), 3u);
    EXPECT_EQ(c.heads[2].pitch, 20);
    EXPECT_EQ(c.heads[1].slur_start, 1);
    EXPECT_EQ(c.slur_starts, 2);
    EXPECT_EQ(c.tie_starts, 1);
    EXPECT_EQ(c.tie_ends, 1);
    EXPECT_EQ(c.beam_start, 1);
    EXPECT_EQ(c.beam_end, 0);
    EXPECT_EQ(c.grace.count, 2);
    EXPECT_EQ(c.grace.accidentals, (std::vector<int>{0, ACC_FLAT}));
    EXPECT_EQ(c.grace.ties, (std::vector<int>{0, 1}));
    EXPECT_EQ(c.decorations.codes, (std::vector<int>{1, 500, 7}));
    // Decoration texts do not travel; every code still has its (empty) text.
    EXPECT_EQ(c.decorations.texts, (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(c.tuplet_q, 2);
    EXPECT_STREQ(c.text, "Am7");
    EXPECT_EQ(c.text_kind, 2);
    EXPECT_STREQ(c.text2, "below");
    // What the stream leaves out comes from the template.
    EXPECT_EQ(c.voice, symbol_template.voice);
    EXPECT_EQ(c.default_length, symbol_template.default_length);
    EXPECT_EQ(c.clef_type, symbol_template.clef_type);
    EXPECT_EQ(c.saved_type, symbol_template.saved_type);
    EXPECT_EQ(out.symbols[1].value_a, BAR_RIGHT_REPEAT);
    EXPECT_EQ(out.symbols[1].value_b, 2);
}

// Grows the empty text of a good stream by hand: the length word becomes 41, and 41 bytes go in
// right after it. No padding follows, although 41 is not a multiple of 4.
TEST(SymbolClipboard, ALongerStoredTextKeepsWhatFitsAndTheRestIsRead)
{
    std::string bytes = encode_symbols(STYLE_STAFF, {one_note()});
    put_word(bytes, text_length_at, 41);
    bytes.insert(text_length_at + 4, std::string(40, 'a') + "b");
    DecodedSymbols out;
    ASSERT_TRUE(decode_symbols(bytes, out));
    ASSERT_EQ(out.symbols.size(), 1u);
    // The 40 letters a fit and the b is dropped.
    EXPECT_EQ(std::string(out.symbols[0].text), std::string(40, 'a'));
    // These two fields come after the texts. They would be read from the wrong place if the reader
    // stepped over the 40 bytes it keeps instead of the 41 that are stored.
    EXPECT_EQ(out.symbols[0].xpos_index, 7);
    EXPECT_EQ(out.symbols[0].time, 1.5f);
}

TEST(SymbolClipboard, StreamsBeyondTheModelAreRefused)
{
    const std::string note = encode_symbols(STYLE_STAFF, {one_note()});
    // Offsets in the one-note stream: 0 style, 4 count, 8 type, 12 head count, 68 length, 244
    // first text length. So 8 + 76 is byte 84, the first word after the beams. The lambda works on
    // a copy, so one case does not spoil the next.
    auto patched = [&](std::size_t at, std::int32_t value) {
        std::string b = note;
        put_word(b, at, value);
        return b;
    };
    // Changes a fresh note before it is encoded, for cases where added or missing entries shift
    // the rest of the stream and a patched word would not do.
    auto encoded = [](auto change) {
        SymbolRecord s = one_note();
        change(s);
        return encode_symbols(STYLE_STAFF, {s});
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"empty", ""},
        {"a byte too many", note + "x"},
        {"style 3", patched(0, 3)},
        {"negative style", patched(0, -1)},
        {"negative count", patched(4, -1)},
        {"count above the stream", patched(4, 2)},
        {"huge count", patched(4, 1 << 30)},
        {"a clef", patched(8, CLEF)},
        {"no type", patched(8, 0)},
        {"negative heads", patched(12, -1)},
        {"negative text length", patched(text_length_at, -1)},
        {"text past the end", patched(text_length_at, 1000)},
        {"more ties than slurs", patched(8 + 64, 1)},
        {"endless slurs", patched(8 + 76, 1 << 30)},
        {"a note without heads", encoded([](SymbolRecord& s) {
             s.heads.clear();
             s.head_count = 0;
         })},
        {"a rest without heads", encoded([](SymbolRecord& s) {
             s.type = REST;
             s.heads.clear();
             s.head_count = 0;
         })},
        {"too many heads", encoded([](SymbolRecord& s) {
             s.heads.assign(clipboard_max_heads + 1, s.heads[0]);
             s.head_count = clipboard_max_heads + 1;
         })},
        {"31 grace notes", encoded([](SymbolRecord& s) {
             s.grace.count = max_grace_notes + 1;
             s.grace.pitches.assign(max_grace_notes + 1, 16);
             s.grace.accidentals.assign(max_grace_notes + 1, 0);
         })},
        {"11 decorations", encoded([](SymbolRecord& s) {
             s.decorations.count = max_decorations + 1;
             s.decorations.codes.assign(max_decorations + 1, 1);
         })},
        {"four marks on a head", encoded([](SymbolRecord& s) { s.heads[0].mark_count = 4; })},
        {"a bar line with a head", encoded([](SymbolRecord& s) { s.type = BAR; })},
        {"a bar of no kind", encode_symbols(STYLE_STAFF, {[] {
                                                SymbolRecord b = symbol_template;
                                                b.type = BAR;
                                                // Kinds are numbered below bar_kind_count, so this
                                                // is the first value out of range.
                                                b.value_a = bar_kind_count;
                                                return b;
                                            }()})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedSymbols out;
        // out is filled beforehand, with a style outside the valid range, so the checks below can
        // tell that a refusal left it alone. A decoder that stored symbols while still reading
        // would fail here.
        out.style = 7;
        out.symbols = {one_note()};
        EXPECT_FALSE(decode_symbols(c.bytes, out));
        EXPECT_EQ(out.style, 7);
        EXPECT_EQ(out.symbols.size(), 1u);
    }
    // Tries the prefixes of 0 to 267 bytes. A reader that ran out of bytes and went on with
    // default values would accept one of them as a partial symbol.
    for (std::size_t cut = 0; cut < note.size(); ++cut) {
        SCOPED_TRACE(testing::Message() << "cut at " << cut);
        DecodedSymbols out;
        EXPECT_FALSE(decode_symbols(note.substr(0, cut), out));
    }
}

// Streams from a seeded generator: flipped bytes, cut streams, repeated
// stretches. Each is refused or read whole into symbols the model can hold.
TEST(SymbolClipboard, DamagedStreamsAreRefusedOrReadWhole)
{
    SymbolRecord bar = symbol_template;
    bar.type = BAR;
    bar.value_a = BAR_SINGLE;
    const std::vector<std::string> seeds = {
        encode_symbols(STYLE_STAFF, {one_note()}),
        encode_symbols(STYLE_TAB, {chord(), bar, one_note()}),
    };
    // The fixed seed repeats the generator's sequence from run to run, so a round named in the
    // trace can be replayed. Places drawn through uniform_int_distribution may still differ
    // between standard libraries.
    std::mt19937 random(27);
    int accepted = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string bytes = seeds[round % seeds.size()];
        // Two seeds and three kinds of damage have no common factor, so six rounds in a row go
        // through the six pairs.
        const int kind = round % 3;
        std::uniform_int_distribution<std::size_t> place(0, bytes.size() - 1);
        if (kind == 0) {
            // Flips one to four bits and keeps the length. Two flips can hit the same bit and
            // cancel out, which leaves a good stream.
            for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips)
                bytes[place(random)] ^= static_cast<char>(1u << (random() % 8));
        } else if (kind == 1) {
            // place yields at most size - 1, so at least one byte is cut off.
            bytes.resize(place(random));
        } else {
            const std::size_t from = place(random);
            // Repeats 1 to 64 bytes, but not past the end: starting 5 bytes before it, at most 5
            // are copied.
            const std::size_t length = std::min<std::size_t>(1 + random() % 64, bytes.size() - from);
            bytes.insert(from, bytes.substr(from, length));
        }
        SCOPED_TRACE(testing::Message() << "round " << round);
        DecodedSymbols out;
        if (!decode_symbols(bytes, out))
            continue;
        ++accepted;
        ASSERT_GE(out.style, STYLE_STAFF);
        ASSERT_LE(out.style, STYLE_TAB);
        for (const SymbolRecord& s : out.symbols) {
            ASSERT_TRUE(s.type == NOTE || s.type == REST || s.type == BAR);
            // The counts come from damaged bytes, so they are compared with the real list sizes.
            // Code that loops up to a count would otherwise run past the vector.
            ASSERT_EQ(s.head_count, static_cast<int>(s.heads.size()));
            // Notes and rests need at least one head, while a bar line has none.
            ASSERT_TRUE(s.type == BAR || s.head_count > 0);
            ASSERT_LE(s.head_count, clipboard_max_heads);
            ASSERT_LE(s.grace.count, max_grace_notes);
            ASSERT_EQ(s.grace.pitches.size(), static_cast<std::size_t>(s.grace.count));
            ASSERT_LE(s.decorations.count, max_decorations);
            ASSERT_EQ(s.decorations.texts.size(), s.decorations.codes.size());
            for (const NoteHead& h : s.heads)
                ASSERT_LE(h.mark_count, 3);
            // The text must leave room for its closing zero, so its length stays below the
            // capacity.
            ASSERT_LT(std::strlen(s.text), static_cast<std::size_t>(symbol_text_capacity));
        }
        // What was read is written as it was read.
        DecodedSymbols again;
        ASSERT_TRUE(decode_symbols(encode_symbols(out.style, out.symbols), again));
        // Two encodings are compared, not the damaged input, because reading may shorten an
        // overlong text. Comparing bytes also copes with a float damaged into NaN, which is
        // unequal to itself.
        EXPECT_EQ(encode_symbols(again.style, again.symbols), encode_symbols(out.style, out.symbols));
    }
    // Flipped bytes in values often leave a readable stream: both ways are met.
    EXPECT_GT(accepted, 0);
}

}   // namespace
