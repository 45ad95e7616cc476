/*
 * Checks chord definition text in both directions: parsing it, turning it into a ChordShape, and
 * writing a shape back. A definition reads name=base;six entries, and a name alone is looked up in
 * the built-in dictionary, so the shape tests run on a fixture while the pure parsing tests need
 * none. The last test closes the loop by writing each dictionary chord in full and reading it
 * back.
 */
#include "chord_test_support.h"

#include "chords/chord_definition.h"

#include <climits>
#include <cstdio>
#include <string>

namespace {

using ChordDefinitionTest = WithDictionary;

// One input and what the parser should return for it. Trailing fields may be left out of a row:
// the defaults stand for no base, all-zero frets and no fingers, so bare names and failures need
// only the first columns.
struct ParseCase {
    const char* text;
    int result;   // 0 invalid, 1 full, 2 bare name
    const char* name = "";
    int base = 0;
    std::array<int, 6> frets = {};
    std::array<int, 6> fingers = {};
    // 1 only when some finger is kept: "1(0)", "1()" and a finger on an open string such as "0(2)"
    // all leave it 0.
    int given = 0;
};

TEST(ChordDefinitionParse, FollowsTheSyntax)
// clang-format off
{
    // The rows pair up around limits: a name of 11 bytes passes and one of 12 fails, base 20
    // passes and 21 fails, and a seventh entry is ignored while a missing sixth is an error. Bytes
    // after the digits of an entry are skipped up to the comma, as in "0abc", but an unclosed or
    // non-numeric finger is not.
    const ParseCase cases[] = {
        {"Am", 2, "Am"},
        {"Am=", 2, "Am"},
        {"Am=   ", 2, "Am"},
        {"  Am  =\n", 2, "Am"},
        {"Am\r", 2, "Am"},
        {"Zz", 2, "Zz"},
        {"Cadd9=1;X,3,2,0,3,0", 1, "Cadd9", 1, {-1, 3, 2, 0, 3, 0}},
        {"F=1;1(1),3(3),3(4),2(2),1(1),1(1)", 1, "F", 1, {1, 3, 3, 2, 1, 1}, {1, 3, 4, 2, 1, 1}, 1},
        {"G=3;1,3,3,2,1,1", 1, "G", 3, {1, 3, 3, 2, 1, 1}},
        {"G=3;1(1),3,3,2,1,1", 1, "G", 3, {1, 3, 3, 2, 1, 1}, {1, 0, 0, 0, 0, 0}, 1},
        {"G=3;1(0),3,3,2,1,1", 1, "G", 3, {1, 3, 3, 2, 1, 1}},
        {"G=3;1(),3,3,2,1,1", 1, "G", 3, {1, 3, 3, 2, 1, 1}},
        {"D=1;X,X,0(2),2,3,2", 1, "D", 1, {-1, -1, 0, 2, 3, 2}},
        {"C7=1;X,3,2,3,1,0,5", 1, "C7", 1, {-1, 3, 2, 3, 1, 0}},
        {" E = 20 ; x , 2 ,2, 1,0 ,0 ", 1, "E", 20, {-1, 2, 2, 1, 0, 0}},
        {"E=0;0,2,2,1,0,0", 1, "E", 0, {0, 2, 2, 1, 0, 0}},
        {"E=1;0abc,2,2,1,0,0", 1, "E", 1, {0, 2, 2, 1, 0, 0}},
        {"ABCDEFGHIJK=1;0,0,0,0,0,0", 1, "ABCDEFGHIJK", 1, {}},
        {"ABCDEFGHIJ\xB4\xF3", 0},           // 12 bytes
        {"ABCDEFGHI\xB4\xF3", 2, "ABCDEFGHI\xB4\xF3"},
        {"ABCDEFGHIJKL=1;0,0,0,0,0,0", 0},
        {"", 0},
        {"   ", 0},
        {"=1;0,0,0,0,0,0", 0},
        {"C7=1;X,3,2,3,1", 0},               // five entries
        {"C7=21;X,3,2,3,1,0", 0},
        {"C7=99999999999999999999;X,3,2,3,1,0", 0},
        {"C7=a;X,3,2,3,1,0", 0},
        {"C7=1 X,3,2,3,1,0", 0},             // no ";"
        {"C7=1;X,3,2,5,1,0", 0},             // fret above 4
        {"C7=1;X,3,2,3,Y,0", 0},
        {"C7=1;X,3(5),2,3,1,0", 0},          // finger above 4
        {"C7=1;X,3(2,2,3,1,0", 0},           // no ")"
        {"C7=1;X,3(a),2,3,1,0", 0},
        {"C7=1;X,3,2,3,1,", 0},
        // clang-format on
    };
    for (const ParseCase& c : cases) {
        // The outputs start with values no row expects, so one the parser forgets to write shows
        // up as a mismatch.
        char name[chord_name_size] = "junk";
        int base = -7, given = -7;
        int frets[6] = {9, 9, 9, 9, 9, 9}, fingers[6] = {9, 9, 9, 9, 9, 9};
        const int r = ParseChordDefinition(c.text, name, base, frets, fingers, given);
        ASSERT_EQ(r, c.result) << '"' << c.text << '"';
        if (r == 0)
            continue;
        EXPECT_STREQ(name, c.name) << c.text;
        // For a bare name (result 2) only the name is compared; the numeric outputs carry no
        // promise there.
        if (r == 1) {
            EXPECT_EQ(base, c.base) << c.text;
            EXPECT_EQ(to_array(frets), c.frets) << c.text;
            EXPECT_EQ(to_array(fingers), c.fingers) << c.text;
            EXPECT_EQ(given, c.given) << c.text;
        }
    }
}

TEST(ChordDefinitionParse, NumbersAndEntries)
{
    int len = -1;
    EXPECT_EQ(ParseChordNumber("17;", len), 17);
    EXPECT_EQ(len, 2);
    EXPECT_EQ(ParseChordNumber("x1", len), -1);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(ParseChordNumber("", len), -1);
    // A number too large for int saturates instead of wrapping, yet the length still covers all 24
    // digits, so a caller can step past it.
    EXPECT_EQ(ParseChordNumber("123456789012345678901234", len), INT_MAX);
    EXPECT_EQ(len, 24);

    int fret = 0, finger = 0, used = 0;
    // The used count includes the leading blank and stops before the comma: " x," gives 2. A muted
    // string is fret -1.
    EXPECT_EQ(ParseStringEntry(" x,", fret, finger, used), 1);
    EXPECT_EQ(fret, -1);
    EXPECT_EQ(used, 2);
    EXPECT_EQ(ParseStringEntry("3(2),", fret, finger, used), 1);
    EXPECT_EQ(fret, 3);
    EXPECT_EQ(finger, 2);
    EXPECT_EQ(used, 4);
    EXPECT_EQ(ParseStringEntry("3 (2)", fret, finger, used), 1);   // not "at once": no finger
    EXPECT_EQ(finger, 0);
    EXPECT_EQ(used, 1);
    EXPECT_EQ(ParseStringEntry("-1", fret, finger, used), 0);
    EXPECT_EQ(ParseStringEntry("", fret, finger, used), 0);
}

TEST_F(ChordDefinitionTest, ShapeFromDefinitionOrDictionary)
{
    ChordShape s;
    ASSERT_EQ(ChordShapeFromDefinition("Am", s), 1);
    EXPECT_STREQ(s.name, "Am");
    EXPECT_EQ(s.is_definition, 0);
    EXPECT_EQ(s.kind, 0);
    EXPECT_EQ(s.next, nullptr);
    EXPECT_EQ(frets_of(s), (std::array<int, 6>{-1, 0, 2, 2, 1, 0}));

    ASSERT_EQ(ChordShapeFromDefinition("G=3;1,3,3,2,1,1", s), 1);
    EXPECT_EQ(s.base_fret, 3);
    EXPECT_EQ(s.is_definition, 1);
    EXPECT_EQ(s.kind, 1);
    // The same frets with one finger added move kind from 1 to 2; a dictionary chord has kind 0.
    ASSERT_EQ(ChordShapeFromDefinition("G=3;1(1),3,3,2,1,1", s), 1);
    EXPECT_EQ(s.kind, 2);
    EXPECT_EQ(fingers_of(s), (std::array<int, 6>{1, 0, 0, 0, 0, 0}));

    // A failed call must leave the caller's shape as it was. "Zz" is valid syntax but not in the
    // dictionary, "am" shows that lookup is case-sensitive, and the last input lacks an entry.
    const ChordShape before = s;
    EXPECT_EQ(ChordShapeFromDefinition("Zz", s), 0);
    EXPECT_EQ(ChordShapeFromDefinition("am", s), 0);
    EXPECT_EQ(ChordShapeFromDefinition("C7=1;X,3,2,3,1", s), 0);
    EXPECT_STREQ(s.name, before.name);
    EXPECT_EQ(fingers_of(s), fingers_of(before));
}

TEST_F(ChordDefinitionTest, WrittenForms)
{
    ChordShape am;
    ASSERT_EQ(ChordShapeFromDefinition("Am", am), 1);
    // A dictionary chord shrinks to its name, since the name alone is enough to find it again.
    EXPECT_EQ(ChordLibraryLine(am), "Am");

    ChordShape am6 = make_shape("Am6", 1, {-1, 0, 2, 2, 1, 2});
    EXPECT_EQ(ChordLibraryLine(am6), "Am6=1;X,0,2,2,1,2");
    // String 5 is open and keeps finger 0, so its entry is written without parentheses.
    am6.fingers[2] = 2;
    am6.fingers[3] = 3;
    am6.fingers[4] = 1;
    am6.fingers[5] = 4;
    am6.kind = 2;
    EXPECT_EQ(ChordLibraryLine(am6), "Am6=1;X,0,2(2),2(3),1(1),2(4)");

    std::string text = "%%gchord ";
    AppendChordDefinition(text, am);   // always in full
    EXPECT_EQ(text, "%%gchord Am=1;X,0,2,2,1,0");

    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    WriteChordDefinition(f, am);
    WriteChordDefinition(f, am6);
    std::rewind(f);
    char buf[64] = {};
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buf, n), "Am\nAm6=1;X,0,2(2),2(3),1(1),2(4)\n");
}

TEST_F(ChordDefinitionTest, EveryBuiltInChordSurvivesWriteThenParse)
{
    int count = 0;
    for (const ChordShape* p = ChordDictionary; p; p = p->next, ++count) {
        // Only the copy's fingers change; its kind stays that of the dictionary entry, so the
        // fingers must be written whatever the kind says.
        ChordShape with_fingers = *p;
        // Fingers on every pressed string, so the finger syntax is read back too.
        for (int j = 0; j < 6; ++j)
            with_fingers.fingers[j] = p->frets[j] > 0 ? 1 + (j % 4) : 0;
        // The cast gives both list elements the same pointer type, without which the braced list
        // has no deducible type.
        for (const ChordShape* original : {p, static_cast<const ChordShape*>(&with_fingers)}) {
            std::string text;
            AppendChordDefinition(text, *original);
            ChordShape back;
            ASSERT_EQ(ChordShapeFromDefinition(text, back), 1) << text;
            EXPECT_STREQ(back.name, original->name) << text;
            EXPECT_EQ(back.base_fret, original->base_fret) << text;
            EXPECT_EQ(frets_of(back), frets_of(*original)) << text;
            EXPECT_EQ(fingers_of(back), fingers_of(*original)) << text;
            EXPECT_EQ(back.is_definition, 1) << text;
        }
    }
    // Adding or removing a built-in chord means changing this number; it also catches a list that
    // is cut short or empty.
    EXPECT_EQ(count, 361);
}

}   // namespace
