/*
 * Builds old score files byte by byte, reads them back, and checks the fields, the script written
 * from them and the conversion on disk. OldWriter makes the bytes, ReadOldDocument turns them into
 * an OldDocument, and the Write...Script functions turn that into text, which is compared with
 * literal strings. The tests climb from one string prefix up to CLorvDoc opening a file. Records
 * carry no size of their own, so writer calls must follow the reader's field order exactly; one
 * byte too many or too few shifts everything after it. The last test cuts and damages one full
 * fixture to reach the failure paths.
 */
#include "app/lorv_doc.h"
#include "app/old_document.h"
#include "app/old_document_convert.h"
#include "app/old_document_reader.h"
#include "app_test_support.h"

#include <QTemporaryDir>
#include <random>
#include <sstream>

namespace {

// Writes old documents the way the old program laid them out.
class OldWriter {
public:
    // Each call appends to out and returns the writer, so a chain reads in file order. Nothing is
    // checked, which lets the tests write counts and lengths that do not match what follows.
    OldWriter& byte(int v)
    {
        // The mask keeps the low 8 bits, so callers can pass a wider value: word(0x012C) writes 2C
        // and then 01.
        out += static_cast<char>(v & 0xFF);
        return *this;
    }
    OldWriter& word(int v) { return byte(v).byte(v >> 8); }
    // Low half first, so the four bytes are little-endian. A negative count survives the shift: -1
    // becomes four FF bytes.
    OldWriter& int32(std::int64_t v) { return word(static_cast<int>(v)).word(static_cast<int>(v >> 16)); }
    OldWriter& raw(std::string_view s)
    {
        out += s;
        return *this;
    }
    OldWriter& string(std::string_view s)
    {
        // Lengths up to 254 take one byte, since FF announces a wider field. 0xFFFE is kept out of
        // the 16-bit form because FF FE FF marks a UTF-16 string. A length of 300 goes out as FF
        // 2C 01.
        if (s.size() < 255)
            byte(static_cast<int>(s.size()));
        else if (s.size() < 0xFFFE)
            byte(0xFF).word(static_cast<int>(s.size()));
        else
            byte(0xFF).word(0xFFFF).int32(static_cast<std::int64_t>(s.size()));
        return raw(s);
    }
    // Names and texts inside the guitar part have a plain one-byte length with no FF escape, so s
    // must be at most 255 bytes long.
    OldWriter& short_text(std::string_view s) { return byte(static_cast<int>(s.size())).raw(s); }
    // The fixed start is 18 bytes: the length 9, the nine letters, the version and the number of
    // header tags. The caller must then write that many tags and the object count.
    OldWriter& head(int headers, int version = 1) { return byte(9).raw("tamrosvik").int32(version).int32(headers); }
    // An object record begins with its kind, 0 for numbered notation. The bar length uses the
    // units of JianpuElement::length, where a plain note is 48, so 192 holds four of them.
    OldWriter& jianpu(std::string_view text, int bar = 192) { return int32(0).int32(1).int32(bar).string(text); }
    // A fretted note: (string, fret code) pairs.
    OldWriter& fretted(int code, std::vector<std::pair<int, int>> strings, int b_high = 0)
    {
        // The duration code sits above the two tuplet bits, and the kind bits stay 0 for a fretted
        // note. The second byte has the number of strings in its low three bits; b_high adds 0x08
        // for a diagram, 0x10 for a dot and the link in the top three bits.
        byte(code << 2).byte(b_high | static_cast<int>(strings.size()));
        // The string takes the top three bits and the fret code the other five: string 2 with code
        // 2 is 0x42.
        for (auto [s, f] : strings)
            byte(s << 5 | f);
        return short_text("");
    }
    std::string out;
};

// Leaves out parts that are zero or empty, so a table row names just what the letters changed: a
// dotted 3 with a sharp reads "0:3 L48 a1 .".
std::string describe(const JianpuElement& e)
{
    std::ostringstream s;
    s << e.kind << ':' << e.value << " L" << e.length;
    if (e.octave)
        s << " o" << e.octave;
    if (e.accidental)
        s << " a" << e.accidental;
    if (e.dotted)
        s << " .";
    if (e.opening_slurs)
        s << " (" << e.opening_slurs;
    if (e.closing_slurs)
        s << " )" << e.closing_slurs;
    if (!e.annotation.empty())
        s << " {" << e.annotation << '}';
    return s.str();
}

std::string describe_elements(const std::vector<JianpuElement>& es)
{
    std::string out;
    for (const JianpuElement& e : es)
        out += (out.empty() ? "" : ", ") + describe(e);
    return out;
}

// Prints prefix, kind:value pairs and suffix: "[1: 0:1 0:2 1:2 2]" is prefix 1, three elements and
// suffix 2. Lengths do not show; the word incomplete is the sign of a bar that was not filled.
std::string describe_bars(const Jianpu& j)
{
    std::string out;
    for (const JianpuBar& bar : j.bars) {
        out += "[" + std::to_string(bar.prefix) + (bar.complete ? "" : " incomplete") + ": ";
        for (const JianpuElement& e : bar.elements)
            out += std::to_string(e.kind) + ":" + std::to_string(e.value) + " ";
        out += std::to_string(bar.suffix) + "]";
    }
    return out;
}

// Walks the length forms at their borders, then lengths that claim more than the bytes hold. Those
// must throw OldArchiveEnd and not hand back the few bytes that are there.
TEST(OldArchive, StringPrefixesChooseTheirLengthFieldAndRefuseLengthsPastTheEnd)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;
        bool ends;
    };
    const std::string x254(254, 'x'), x255(255, 'y'), x300(300, 'z');
    // Literals with zero bytes need an explicit size, or std::string would stop at the first zero.
    // "\x03" stands apart from "abc" because a hex escape swallows the hex digits after it. In the
    // UTF-16 row FF FE FF is the marker and 02 counts 16-bit units, not bytes; the second unit,
    // 4E2D, comes back as the two GBK bytes D6 D0.
    const Case cases[] = {
        {"empty", std::string("\0", 1), "", false},
        {"byte length",
         "\x03"
         "abc",
         "abc", false},
        {"254 in a byte", "\xFE" + x254, x254, false},
        {"255 needs 16 bits", std::string("\xFF\xFF\x00", 3) + x255, x255, false},
        {"16 bits", std::string("\xFF\x2C\x01", 3) + x300, x300, false},
        {"32 bits", std::string("\xFF\xFF\xFF\x04\x00\x00\x00", 7) + "abcd", "abcd", false},
        {"UTF-16", std::string("\xFF\xFE\xFF\x02\x61\x00\x2D\x4E", 8), "a\xD6\xD0", false},
        {"32-bit length past the end", std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 7) + "abc", "", true},
        {"UTF-16 count past the end", std::string("\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x0F\x61\x00", 12), "", true},
        {"byte length past the end",
         "\x05"
         "ab",
         "", true},
        {"cut inside the 16 bits", "\xFF\x10", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OldArchive archive(c.bytes);
        if (c.ends) {
            EXPECT_THROW(archive.string(), OldArchiveEnd);
        } else {
            EXPECT_EQ(archive.string(), c.expected);
            // Nothing may be left over: this shows that the prefix and the text were consumed to
            // the last byte, so a following field would start in the right place.
            EXPECT_EQ(archive.left(), 0u);
        }
    }
}

// Keeps the answers apart: not_old when the magic or version does not fit, broken when both fit
// but the rest runs out or holds a bad count, and script for text that begins with %LORV2.
TEST(OldDocumentReader, MagicVersionAndCountsDecideWhatTheFileIs)
{
    // The smallest good file, 22 bytes: the fixed start with no header tags, then no objects.
    const std::string empty_doc = OldWriter().head(0).int32(0).out;
    struct Case {
        const char* name;
        std::string bytes;
        OldReadResult expected;
    };
    // An unknown tag or kind takes up its own four bytes and nothing more, so in the last row tag
    // 99 and kind 7 lead exactly to the end. The huge counts have no records behind them, so
    // reading must stop where the bytes do and report broken.
    const Case cases[] = {
        {"script even with binary after", std::string("%LORV2\x00\xFF\x01", 9), OldReadResult::script},
        {"counts zero", empty_doc, OldReadResult::read},
        {"length byte not checked", "\x07" + empty_doc.substr(1), OldReadResult::read},
        {"wrong magic", OldWriter().byte(9).raw("tamrosvic").int32(1).int32(0).int32(0).out, OldReadResult::not_old},
        {"version 2", OldWriter().head(0, 2).int32(0).out, OldReadResult::not_old},
        {"shorter than the magic", "\x09tamros", OldReadResult::not_old},
        {"ends after the version", OldWriter().byte(9).raw("tamrosvik").int32(1).out, OldReadResult::broken},
        {"negative header count", OldWriter().head(-1).int32(0).out, OldReadResult::broken},
        {"huge object count, no parts", OldWriter().head(0).int32(0x7FFFFFFF).out, OldReadResult::broken},
        {"huge period count", OldWriter().head(0).int32(1).int32(1).int32(0x7FFFFFFF).out, OldReadResult::broken},
        {"unknown tag and kind read nothing", OldWriter().head(1).int32(99).int32(1).int32(7).out, OldReadResult::read},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OldDocument doc;
        EXPECT_EQ(ReadOldDocument(c.bytes, doc), c.expected);
    }
    OldDocument doc;
    ASSERT_EQ(ReadOldDocument(empty_doc, doc), OldReadResult::read);
    EXPECT_EQ(doc.title, "");
    EXPECT_EQ(doc.key, "C");
    EXPECT_EQ(doc.meter, "4/4");
    EXPECT_TRUE(doc.jianpu.bars.empty());
    EXPECT_TRUE(doc.guitar.periods.empty());
}

TEST(OldDocumentReader, HeaderTagsFillTheirMembersAndAGuitarPartDoesNotLinger)
{
    OldWriter w;
    // Eight tags in no special order; the number picks both the member and the type of the value.
    // Tag 22 lands in authors[3].
    w.head(8).int32(0).string("Title").int32(5).string("G").int32(9).string("3/4").int32(22).string("Au4");
    // Tag 18 is a 32-bit float: 00 00 48 42 is 0x42480000, or 50.0. Tag 19 is a plain integer.
    w.int32(18)
        .raw(std::string("\x00\x00\x48\x42", 4))
        .int32(19)
        .int32(7)
        .int32(21)
        .string("Singer")
        .int32(20)
        .string("abc");
    // One object of kind 1 with one measure: no notes, no flags, and the meter byte 0x22, which is
    // 4 << 3 | 2 for 4/4. The two bytes after the measures belong to the part and must be there.
    w.int32(1).int32(1).int32(1).byte(0).byte(0).byte(0x22).byte(4).byte(4);
    OldDocument doc;
    ASSERT_EQ(ReadOldDocument(w.out, doc), OldReadResult::read);
    EXPECT_EQ(doc.title, "Title");
    EXPECT_EQ(doc.key, "G");
    EXPECT_EQ(doc.meter, "3/4");
    EXPECT_EQ(doc.authors[3], "Au4");
    EXPECT_EQ(doc.number18, 50.0f);
    EXPECT_EQ(doc.numbers[19], 7);
    EXPECT_EQ(doc.singer, "Singer");
    EXPECT_EQ(doc.instruction, "abc");
    EXPECT_EQ(doc.jianpu.text, "");
    EXPECT_EQ(doc.guitar.periods.size(), 1u);

    // Reading into the same doc must start again from the defaults, so the title and the guitar
    // part vanish and numbers[19] goes from 7 back to 10.
    ASSERT_EQ(ReadOldDocument(OldWriter().head(0).int32(0).out, doc), OldReadResult::read);
    EXPECT_TRUE(doc.guitar.periods.empty());
    EXPECT_EQ(doc.title, "");
    EXPECT_EQ(doc.numbers[19], 10);
}

// Letters set attributes for the digits after them until a space or + resets them: "A1A2" gives
// two notes of 24, while "A1 2" returns to 48. Of letters for the same attribute the last wins, as
// X over C in "CX1".
TEST(JianpuText, LettersSetAttributesAndDigitsMakeElements)
{
    struct Case {
        const char* text;
        const char* elements;
    };
    // Digits 0 to 7 make notes, so "P1 N9 8 9" drops the loose 8 and 9. Closing brackets and
    // braces belong to the note before them, and an unclosed brace runs to the end. "B(" and "B)"
    // make elements of kind 1 with values 1 and 2 and drop the attributes set so far; B before
    // another character makes nothing and leaves A in force.
    const Case cases[] = {
        {"1 2", "0:1 L48, 0:2 L48"},
        {"A1A2", "0:1 L24, 0:2 L24"},
        {"A1 2", "0:1 L24, 0:2 L48"},
        {"a1q2", "0:1 L24, 0:2 L192"},
        {"DEHSW1", "0:1 L144"},
        {"CX1V2Z3", "0:1 L48 o1, 0:2 L48 o-2, 0:3 L48 o2"},
        {"F1R2T3", "0:1 L48 a-1, 0:2 L48 a1, 0:3 L48 a1 ."},
        {"((1))2", "0:1 L48 (2 )2, 0:2 L48"},
        {"1{1.a2.b}2", "0:1 L48 {1.a2.b}, 0:2 L48"},
        {"1)){x}", "0:1 L48 )2 {x}"},
        {"1{open", "0:1 L48 {open}"},
        {"G12Y3", "2:1 L48, 2:2 L48, 3:3 L48"},
        {"P1 N9 8 9", "8:1 L48, 9:9 L48"},
        {"B(1B)", "1:1 L48, 0:1 L48, 1:2 L48"},
        {"AB({skip}1", "1:1 L48, 0:1 L48"},
        {"AB.1", "0:1 L24"},
        {"B(", "1:1 L48"},
        {"A1+2", "0:1 L24, 0:2 L48"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Jianpu j;
        j.text = c.text;
        EXPECT_TRUE(j.ParseText());
        EXPECT_EQ(describe_elements(j.elements), c.elements);
    }
    Jianpu last_b;
    // B as the very last character has no bracket to look at, so parsing fails and the notes found
    // before it are thrown away.
    last_b.text = "1 2B";
    EXPECT_FALSE(last_b.ParseText());
    EXPECT_TRUE(last_b.elements.empty());
}

// A bar closes once its lengths add up to the bar length, dots included: T1 is 48 + 24 = 72, and
// A2 adds 24 to fill 96.
TEST(JianpuText, BarsEndWhereTheirNotesFillTheBarLength)
{
    struct Case {
        const char* text;
        int bar;
        const char* bars;
    };
    // P gives a bar its prefix and N its suffix. A B) or N right after the filling note still
    // belongs to the full bar, so in "P1 1 2 B) N2 3" the next bar starts at 3. N also ends a bar
    // early: "1 2 N3" reaches 96 of 192 and counts as incomplete. Text that fails to parse leaves
    // no bars, yet the file reads as good.
    const Case cases[] = {
        {"1 2 3 4", 192, "[0: 0:1 0:2 0:3 0:4 0]"},
        {"1 2 3 4 5", 192, "[0: 0:1 0:2 0:3 0:4 0][0 incomplete: 0:5 0]"},
        {"T1 A2 E3", 96, "[0: 0:1 0:2 0][0: 0:3 0]"},
        {"P1 1 2 B) N2 3", 96, "[1: 0:1 0:2 1:2 2][0 incomplete: 0:3 0]"},
        {"G5 1 N4 2 Y3", 144, "[0 incomplete: 2:5 0:1 4][0 incomplete: 0:2 3:3 0]"},
        {"1 2 N3", 192, "[0 incomplete: 0:1 0:2 3]"},
        {"", 192, ""},
        {"1 2B", 192, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        OldDocument doc;
        ASSERT_EQ(ReadOldDocument(OldWriter().head(0).int32(1).jianpu(c.text, c.bar).out, doc), OldReadResult::read);
        EXPECT_EQ(describe_bars(doc.jianpu), c.bars);
        // Building the bars uses up the flat list, so after a read the elements must be looked for
        // in the bars.
        EXPECT_TRUE(doc.jianpu.elements.empty());
    }
}

TEST(OldGuitarPart, BitFieldsOfNotesMeasuresAndDiagrams)
{
    OldWriter w;
    w.head(0).int32(1).int32(1).int32(2);
    // Measure 1: a muted-and-fretted eighth, a stroke, a rest with a diagram.
    w.byte(3).fretted(3, {{0, 27}, {2, 2}, {7, 5}}, 0xA0 | 0x10);
    // Kind 1, a stroke, in the top three bits, duration code 2 in the next three and tuplet 1 in
    // the low two. The byte 0x25 packs first string 2 and last string 5.
    w.byte(1 << 5 | 2 << 2 | 1).byte(0).byte(0x25).short_text("t");
    // 0x08 in the second byte announces a diagram, which comes after the note's text.
    w.byte(4 << 5).byte(0x08).short_text("");
    w.byte(0x3C | 0).byte(5).byte(0x12).byte(0x2F);
    w.byte(0xC5).byte(0xA3).byte(0x1B).word(0x0E4D).word(0x0FFF).word(0x0001).byte(40).raw(std::string(40, 'N'));
    // Of the measure flags, 0x10 puts one extra byte before the meter. The meter 0x1A is 3 << 3 |
    // 2, read as 3 over 1 << 2, so 3/4.
    w.byte(0x10).byte(0xAA).byte(0x1A);
    // Measure 2: a copy with its own diagram and text.
    w.byte(0).byte(0x21).byte(0x2B);
    // In the flags 0x21 above, 0x20 goes with this diagram and 0x01 with the text after it. The
    // meter 0x2B is 5 << 3 | 3, so 5/8.
    w.byte(0x01).byte(0).byte(0).byte(0).byte(0).short_text("Am");
    w.short_text("copy");
    w.byte(4).byte(4);
    OldDocument doc;
    ASSERT_EQ(ReadOldDocument(w.out, doc), OldReadResult::read);
    ASSERT_EQ(doc.guitar.periods.size(), 2u);
    const CPeriod& m = doc.guitar.periods[0];
    ASSERT_EQ(m.notes.size(), 3u);
    EXPECT_EQ(m.notes[2].kind, CNote::rest);
    EXPECT_EQ(m.notes[2].diagram.name, std::string(16, 'N'));
    EXPECT_EQ(m.numerator, 3);
    EXPECT_EQ(m.denominator, 4);
    EXPECT_TRUE(m.has_extra);
    EXPECT_EQ(m.extra, 0xAA);
    EXPECT_FALSE(m.copy);
    const CNote& fretted = m.notes[0];
    EXPECT_EQ(fretted.duration_code, 3);
    EXPECT_EQ(fretted.link, 5);
    EXPECT_TRUE(fretted.dotted);
    // Frets are stored plus one, so that 0 can mean a string that is not played: code 2 on string
    // 2 becomes 3. Code 27 means muted, and the pair for string 7 is consumed but dropped, as
    // there are six strings.
    EXPECT_EQ(fretted.frets, (std::array<std::uint8_t, 6>{CNote::muted, 0, 3, 0, 0, 0}));
    const CNote& stroke = m.notes[1];
    EXPECT_EQ(stroke.kind, CNote::stroke);
    EXPECT_EQ(stroke.duration_code, 2);
    EXPECT_EQ(stroke.tuplet, 1);
    EXPECT_EQ(stroke.first_string, 2);
    EXPECT_EQ(stroke.last_string, 5);
    EXPECT_EQ(stroke.text, "t");
    const CPeriod& copy = doc.guitar.periods[1];
    EXPECT_TRUE(copy.copy);
    EXPECT_TRUE(copy.has_diagram);
    EXPECT_EQ(copy.numerator, 5);
    EXPECT_EQ(copy.denominator, 8);
    EXPECT_EQ(copy.diagram.name, "Am");
    EXPECT_EQ(copy.text, "copy");

    // The rest and its diagram, read on their own so the fields are plain.
    OldWriter d;
    // The first byte splits into kind 3 in the high half and root 0xC in the low half.
    d.byte(0x3C).byte(0xA5).byte(0x12).byte(0x2F);
    // In 0xC5, bits 0 and 2 give strings 0 and 2 an entry, and the top two bits announce 3 barre
    // words. An entry has the fret in its low three bits and the finger in the next three, so 0xA3
    // is fret 3, finger 4. A barre word holds four 3-bit fields from the low end up: 0x0E4D is 5,
    // 1, 1, 7.
    d.byte(0xC5).byte(0xA3).byte(0x1B).word(0x0E4D).word(0x0FFF).word(0x0001).byte(40).raw(std::string(40, 'N'));
    OldArchive archive(d.out);
    ChordDiagram diagram;
    diagram.Serialize(archive);
    EXPECT_EQ(archive.left(), 0u) << "a third barre entry and a long name are read past";
    EXPECT_EQ(diagram.root, 0xC);
    EXPECT_EQ(diagram.kind, 3);
    EXPECT_EQ(diagram.third, 0xA5);
    EXPECT_EQ(diagram.frets_shown, 5);
    EXPECT_EQ(diagram.base_fret, 4);
    EXPECT_EQ(diagram.string_flags, 0x2F);
    EXPECT_EQ(diagram.has_entry, (std::array<bool, 6>{true, false, true, false, false, false}));
    EXPECT_EQ(diagram.fret[0], 3);
    EXPECT_EQ(diagram.finger[0], 4);
    EXPECT_EQ(diagram.fret[2], 3);
    EXPECT_EQ(diagram.finger[2], 3);
    // Two of the three announced words are kept. The third must still be consumed, or the name
    // length would be taken from the wrong byte.
    EXPECT_EQ(diagram.barre_count, 2);
    EXPECT_EQ(diagram.barre[0], (std::array<int, 4>{5, 1, 1, 7}));
    EXPECT_EQ(diagram.barre[1], (std::array<int, 4>{7, 7, 7, 7}));
    EXPECT_EQ(diagram.name, std::string(16, 'N'));
}

TEST(OldDocumentScript, HelpersForFractionsAndVerses)
{
    // Fractions are reduced and the sign moves to the numerator, so 6 / -8 becomes -3 / 4.
    EXPECT_EQ(NormaliseFraction(144, 48), std::make_pair(3, 1));
    EXPECT_EQ(NormaliseFraction(6, -8), std::make_pair(-3, 4));
    EXPECT_EQ(NormaliseFraction(0, 48), std::make_pair(0, 1));
    struct Case {
        const char* text;
        int count;
        const char* verse1;
        const char* verse2;
    };
    // Markers are counted from "1." upward until one is missing, so "2.only" counts 0 although its
    // second verse can be fetched. Verse n runs to the marker of n + 1 or to the end: "1.a3.c"
    // keeps "a3.c" whole.
    const Case cases[] = {
        {"1.ab2.cd", 2, "ab", "cd"}, {"2.cd1.ab", 2, "ab", "cd1.ab"}, {"2.only", 0, "", "only"},
        {"plain", 0, "", ""},        {"1.a3.c", 1, "a3.c", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CountVerseMarkers(c.text), c.count);
        EXPECT_EQ(GetVerseText(c.text, 1), c.verse1);
        EXPECT_EQ(GetVerseText(c.text, 2), c.verse2);
    }
}

TEST(OldDocumentScript, NumberedNotationGoldens)
{
    struct Case {
        const char* name;
        const char* text;
        int bar;
        const char* script;
    };
    // The script unit is an eighth, a length of 24, so a plain note of 48 prints as C2 and TD1, 6
    // + 3 = 9, as 3/8. P1 opens its bar with "|:" and N3 closes one with "|]". Grace notes from G
    // go in braces, with the Y note behind them. Lyric lines have one place for each note, * where
    // it has no word, and none for rests, so the "1.x" on the 0 is lost.
    const Case cases[] = {
        {"quarters", "1 2 3 4", 192, "C2 D2 E2 F2 |\n"},
        {"eighths share a beat", "A1A2 3 4 5", 192, "CD E2 F2 G2 |\n"},
        {"accidentals octaves slurs", "(XR1) FC2 A3V4 Q5", 96, "(^C'2) _D,2 |EF,, G8 |\n"},
        {"dotted and short", "T1 A2 D3 S4 H5 E6 W7 TD1 TS2", 576, "C3 DE//F/2G A4 B6 C3/8D3/4|\n"},
        {"bar lines", "P1 1 2 N2 P4 3 4 N3 P5 5 6 N5 P7 1 N9", 96, "|:C2 D2 :|||E2 F2 |]1G2 A2 |13C2 |\n"},
        {"grace group", "GA12Y3 A4 0 0", 96, "{CD}EF z2 |z2 |\n"},
        {"verses",
         "1{1.\xB4\xBA"
         "2.\xC7\xEF} 2 0{1.x} 3{2.y}",
         192, "C2 D2 z2 E2 |\nw: \xB4\xBA**\nw: \xC7\xEF*y\n"},
        {"six bars make two lines", "E1 E2 E3 E4 E5 E6", 96, "C4 |D4 |E4 |F4 |G4 |\nA4 |\n"},
        {"rests add no words", "0{1.a2.b} 0", 96, "z2 z2 |\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OldDocument doc;
        ASSERT_EQ(ReadOldDocument(OldWriter().head(0).int32(1).jianpu(c.text, c.bar).out, doc), OldReadResult::read);
        EXPECT_EQ(WriteJianpuAsScript(doc.jianpu), c.script);
    }

    // Far more than 500 groups of five bars, each with its own verse words.
    std::string text, expected;
    // Each Q1 is 192 long and fills a bar alone. The text comes to 3500 * 8 = 28000 bytes, so it
    // passes through the 16-bit length form. Changing the word from group to group shows up a line
    // that takes words from its neighbour.
    for (int group = 0; group < 700; ++group) {
        const char* word = group % 2 ? "b" : "a";
        for (int bar = 0; bar < 5; ++bar)
            text += std::string("Q1{1.") + word + "} ";
        expected += std::string("C8 |C8 |C8 |C8 |C8 |\nw: ") + word + word + word + word + word + "\n";
    }
    OldDocument doc;
    ASSERT_EQ(ReadOldDocument(OldWriter().head(0).int32(1).jianpu(text).out, doc), OldReadResult::read);
    EXPECT_EQ(WriteJianpuAsScript(doc.jianpu), expected);
}

TEST(OldDocumentScript, TablatureGoldens)
{
    // Frets are given in the stored form, plus one. Duration codes halve the length as they grow:
    // 0 is a whole note, 2 a quarter, 4 a sixteenth.
    auto note = [](int kind, int code, std::array<std::uint8_t, 6> frets = {}, int first = 0, int last = 0) {
        CNote n;
        n.kind = kind;
        n.duration_code = code;
        n.frets = frets;
        n.first_string = first;
        n.last_string = last;
        return n;
    };
    CNote chord = note(CNote::fretted, 3, {4, 0, 3, 0, 0, 0});
    chord.has_diagram = true;
    chord.diagram.name = "C";
    CNote tuplet = note(CNote::fretted, 3, {0, 0, 0, 0, 0, CNote::muted});
    tuplet.tuplet = 1;
    CNote dotted = note(CNote::rest, 3);
    dotted.dotted = true;
    CGuitaBase part;
    part.periods.resize(5);
    part.periods[1].copy = true;   // a copy of nothing writes nothing
    part.periods[0].copy = true;
    part.periods[1].copy = false;
    // The stored frets 4 and 3 print as a3 and c2. The quarter and its two extensions merge into
    // d5*3, and the dotted eighth rest is 1/2 * 3/2 = 3/4 of the quarter unit.
    part.periods[1].notes = {chord,
                             note(CNote::fretted, 2, {0, 0, 0, 6, 0, 0}),
                             note(CNote::extension, 2),
                             note(CNote::extension, 2),
                             tuplet,
                             dotted};
    // A copy writes the measure before it again, chord name included, so the first expected line
    // appears twice.
    part.periods[2].copy = true;
    // Strings 5 to 2 are put in ascending order and print as c to f, and a last string of 9 stops
    // at f. Kind 7 is unknown and writes nothing.
    part.periods[3].notes = {note(CNote::stroke, 1, {}, 5, 2), note(CNote::stroke2, 4, {}, 0, 1),
                             note(CNote::stroke3, 0, {}, 4, 9), note(CNote::rest, 5), note(7, 2)};
    part.periods[4].notes = {note(CNote::rest, 2), note(CNote::extension, 2)};
    EXPECT_EQ(WriteTabAsScript(part),
              "\"C\"[a3/c2/]d5*3(3fx/z*3/4 |\n"
              "\"C\"[a3/c2/]d5*3(3fx/z*3/4 |\n"
              "V[cx*2dx*2ex*2fx*2]A[ax//bx//].U[ex*4fx*4]z*1/8 |\n"
              "z*2 |\n");
}

TEST(OldDocumentScript, WholeDocumentGoldens)
{
    OldDocument title_only;
    title_only.title = "Song";
    // A document without any part still gets an empty numbered voice.
    EXPECT_EQ(WriteOldDocumentScript(title_only), "%LORV2\nT: Song\nM: 4/4\nL: 1/8\nK: C\nV:1 style=jianpu\n[V:1]\n");

    OldWriter w;
    // The empty meter suppresses the M: line, while the missing title still leaves an empty T:
    // line. The singer becomes a second T: line.
    w.head(6).int32(21).string("Li").int32(9).string("").int32(6).string("A1").int32(8).string("A3");
    w.int32(20).string("x").int32(5).string("D");
    // The numbered part is stored first, but the tablature is written as V:1 and sets its own
    // unit, L: 1/4, inside the voice.
    w.int32(2).jianpu("1 2 3 4").int32(1).int32(2);
    w.byte(1).fretted(2, {{1, 0}}).byte(0).byte(0x22);
    w.byte(0).byte(0x01).byte(0x22).short_text("");
    w.byte(4).byte(4);
    OldDocument doc;
    ASSERT_EQ(ReadOldDocument(w.out, doc), OldReadResult::read);
    EXPECT_EQ(WriteOldDocumentScript(doc),
              "%LORV2\nT: \nT: \xD1\xDD\xB3\xAA Li\nL: 1/8\nC: A1\nC: A3\nI: x\nK: D\n"
              "V:1 style=tab clef=standardtab ins=24 vol=40 bracket=2\n"
              "V:2 style=jianpu ins=1 vol=100\n[V:1]\n L: 1/4\nb0 |\nb0 |\n[V:2]\nC2 D2 E2 F2 |\n");

    doc.guitar.periods.resize(1);
    EXPECT_NE(WriteOldDocumentScript(doc).find("V:1 style=jianpu\n[V:1]\nC2"), std::string::npos)
        << "a guitar part of one measure is left out";
}

class OldDocumentFile : public AppFolders {};

TEST_F(OldDocumentFile, ConvertsBesideTheFileAndRefusesBrokenOnes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString song = dir.filePath("song.vqx");
    // The numbered text comes last, so the "cut short" row below, which drops 3 bytes, leaves a
    // string length pointing past the end. The magic and version still fit, hence failed and not
    // not_old.
    const std::string old = OldWriter().head(1).int32(0).string("T").int32(1).jianpu("1 2 3 4").out;
    write_bytes(song, old);
    OldDocumentResult result = convert_old_document(song);
    EXPECT_EQ(result.kind, OldDocumentResult::converted);
    EXPECT_EQ(result.script_path, dir.filePath("song2.vqx"));
    EXPECT_EQ(read_bytes(dir.filePath("song2.vqx")),
              "%LORV2\nT: T\nM: 4/4\nL: 1/8\nK: C\nV:1 style=jianpu\n[V:1]\nC2 D2 E2 F2 |\n");

    struct Case {
        const char* name;
        std::string bytes;
        OldDocumentResult::Kind expected;
    };
    const Case cases[] = {
        {"script", "%LORV2\nT: x\n", OldDocumentResult::not_old},
        {"version 3", OldWriter().head(0, 3).int32(0).out, OldDocumentResult::not_old},
        {"cut short", old.substr(0, old.size() - 3), OldDocumentResult::failed},
        {"empty file", "", OldDocumentResult::not_old},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.name) + ".vqx");
        write_bytes(path, c.bytes);
        result = convert_old_document(path);
        EXPECT_EQ(result.kind, c.expected);
        // A refused file must leave no script beside it.
        EXPECT_TRUE(files_starting(dir.path(), QString::fromUtf8(c.name) + "2").isEmpty());
    }
    // A file that is not there gets the same answer as an empty one.
    EXPECT_EQ(convert_old_document(dir.filePath("missing.vqx")).kind, OldDocumentResult::not_old);
}

TEST_F(OldDocumentFile, TheDocumentOpensTheScriptOfAnOldScore)
{
    const QString song = in_home("song.vqx");
    const std::string old = OldWriter().head(1).int32(9).string("3/4").int32(1).jianpu("1 2 3", 144).out;
    write_bytes(song, old);
    CLorvDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(song));
    // The empty last entry comes from the newline that ends the script.
    EXPECT_EQ(doc.GetTextBuffer().GetLines(),
              (std::vector<std::string>{"%LORV2", "T: ", "M: 3/4", "L: 1/8", "K: C", "V:1 style=jianpu", "[V:1]",
                                        "C2 D2 E2 |", ""}));
    EXPECT_EQ(doc.opened_path(), in_home("song2.vqx"));
    EXPECT_EQ(read_bytes(song), old) << "the old file stays as it was";

    write_bytes(song, old.substr(0, old.size() - 2));
    EXPECT_FALSE(doc.OnOpenDocument(song)) << "a broken old score is not opened as text";
    // The count covers both opens.
    EXPECT_EQ(messages.size(), 1u);
}

// A fixture with every part: header strings, a numbered part, a guitar part
// with diagrams, a copy measure and long names.
std::string rich_fixture()
{
    OldWriter w;
    // The 300-letter title needs the 16-bit length form. Tag 99 has no value, so tag 9 follows it
    // at once.
    w.head(4).int32(0).string(std::string(300, 't')).int32(18).int32(0).int32(99).int32(9).string("6/8");
    w.int32(3).jianpu("P1 (1{1.a2.b}) G2 B({x} 3 N2 4{open").int32(1).int32(3);
    w.byte(2).fretted(2, {{0, 3}, {5, 27}}, 0x08);
    // 0xC0 announces three barre words and no string entries.
    w.byte(0x01).byte(0).byte(0).byte(0).byte(0xC0).word(0x0123).word(0x0456).word(0x0789).short_text("G7");
    w.byte(1 << 5).byte(0).byte(0x05).short_text("s");
    w.byte(0x30).byte(0x10).byte(0x1A);
    w.byte(0).byte(0x21).byte(0x22);
    w.byte(0).byte(0).byte(0).byte(0).byte(0x41).byte(0x0F).word(0x0FFF).short_text("Dm");
    w.short_text("c");
    w.byte(1).byte(3 << 5).byte(0).short_text("").byte(0).byte(0x22);
    w.byte(4).byte(4);
    // An object of unknown kind ends the file, so a cut through these four bytes still leaves the
    // third object unread.
    w.int32(5);
    return w.out;
}

TEST(OldDocumentReader, EveryCutOfAGoodFileIsBrokenAndNoChangeReadsOutOfBounds)
{
    const std::string good = rich_fixture();
    OldDocument doc;
    ASSERT_EQ(ReadOldDocument(good, doc), OldReadResult::read);
    ASSERT_EQ(doc.guitar.periods.size(), 3u);
    EXPECT_EQ(doc.jianpu.bars.size(), 2u);

    // 14 is the first length that holds the magic and the whole version; a shorter piece has no
    // complete version to judge by. From there on, losing even the final byte must be noticed.
    for (std::size_t cut = 14; cut < good.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(ReadOldDocument(good.substr(0, cut), doc), OldReadResult::broken);
    }

    // The C++ standard fixes this engine's output for a given seed, and plain % avoids the
    // distributions, whose results may differ between libraries. A failing round can therefore be
    // repeated by its number.
    std::mt19937 random(20260101);
    for (int round = 0; round < 4000; ++round) {
        std::string bytes = good;
        const int changes = 1 + static_cast<int>(random() % 6);
        for (int c = 0; c < changes; ++c) {
            // The first 10 bytes, length byte and magic, stay whole, so the damage reaches the
            // code behind the magic check. A damaged version can still give not_old.
            const std::size_t at = 10 + random() % (bytes.size() - 10);
            switch (random() % 4) {
            case 0:
                bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
                break;
            case 1:
                bytes[at] = '\xFF';
                break;   // turns a length into a wider one
            case 2:
                bytes.resize(at);
                break;
            default:
                // Four 7F bytes in a row can form a positive count of more than two billion. The
                // min keeps the loop inside a buffer that an earlier change may have shortened.
                for (std::size_t k = at; k < std::min(bytes.size(), at + 4); ++k)
                    bytes[k] = '\x7F';
                break;
            }
            // With 10 bytes left the modulus above would be zero, so the changes stop here.
            if (bytes.size() <= 10)
                break;
        }
        SCOPED_TRACE(round);
        const OldReadResult result = ReadOldDocument(bytes, doc);
        ASSERT_TRUE(result == OldReadResult::read || result == OldReadResult::broken ||
                    result == OldReadResult::not_old);
        if (result == OldReadResult::read) {
            // Whatever was read converts, and diagram names stay within their field.
            for (const CPeriod& p : doc.guitar.periods) {
                EXPECT_LE(p.diagram.name.size(), 16u);
                for (const CNote& n : p.notes)
                    EXPECT_LE(n.diagram.name.size(), 16u);
            }
            // rfind from position 0 can match only at the start, so this asks whether the script
            // begins with its marker line.
            EXPECT_EQ(WriteOldDocumentScript(doc).rfind("%LORV2\n", 0), 0u);
        }
    }
}

}   // namespace
