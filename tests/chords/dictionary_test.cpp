/*
 * Checks the built-in chord dictionary, a linked list reached through the global ChordDictionary,
 * and the ChordShape helpers under it. Tests on the WithDictionary fixture find the list already
 * filled and walk or search it; the plain tests after them build a small list of their own or need
 * none. Since the list is shared by the whole program, the test that fills it by hand empties it
 * before and after.
 */
#include "chord_test_support.h"

#include "chords/chord_definition.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened gives an empty vector, which the caller's size check then reports.
// A last line without a line end still counts.
std::vector<std::string> read_lines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

using ChordDictionaryTest = WithDictionary;

// The listing holds every entry in dictionary order, in definition syntax,
// with the two doubled names written twice.
TEST_F(ChordDictionaryTest, HoldsTheListingInItsOrder)
{
    const auto listing = read_lines(LORV_TEST_DATA "/chords/dictionary_order.txt");
    // Both counts are fixed before the walk, because listing[i] is not range checked.
    ASSERT_EQ(listing.size(), 361u);
    ASSERT_EQ(ChordDictionarySize(), 361);
    std::size_t i = 0;
    for (const ChordShape* p = ChordDictionary; p; p = p->next, ++i) {
        // The definition is appended to the string, so each entry needs a fresh one.
        std::string written;
        AppendChordDefinition(written, *p);
        EXPECT_EQ(written, listing[i]) << "entry " << i;
        // Built-in entries are marked as no definitions and carry no fingers of their own; fingers
        // are worked out when a chord is shown.
        EXPECT_EQ(p->is_definition, 0) << p->name;
        EXPECT_EQ(to_array(p->fingers), (std::array<int, 6>{})) << p->name;
    }
}

TEST_F(ChordDictionaryTest, BasicChordsAreKindZero)
{
    const char* basic[] = {"A",  "A7",   "Am",   "Am7", "Bb",   "Bbmin", "B",     "B7",  "Bm",   "Bm7", "C",   "C7",
                           "Cm", "Cm7",  "D",    "D7",  "Dmin", "Dm",    "Dm7",   "E",   "E7",   "Em",  "Em7", "F",
                           "F7", "Fmin", "Fm",   "Fm7", "F#",   "F#7",   "F#min", "F#m", "F#m7", "Gb",  "Gb7", "Gbm",
                           "G",  "G7",   "Gmin", "Gm",  "Gm7",  "G#",    "G#7",   "G#m", "G#m7"};
    // The total and the name list work together: 45 entries have kind 0 and the 45 different names
    // below are all among them, so no other entry can have it.
    int kind0 = 0;
    for (const ChordShape* p = ChordDictionary; p; p = p->next)
        kind0 += p->kind == 0;
    EXPECT_EQ(kind0, 45);
    for (const char* name : basic) {
        const ChordShape* p = FindDictionaryChord(name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_EQ(p->kind, 0) << name;
    }
    EXPECT_EQ(FindDictionaryChord("Am6")->kind, 1);
}

TEST_F(ChordDictionaryTest, LookupsAreCaseSensitiveAndExact)
{
    const ChordShape* am = FindDictionaryChord("Am");
    ASSERT_NE(am, nullptr);
    EXPECT_STREQ(am->name, "Am");
    // A fret of -1 is a string that is not played, 0 an open one.
    EXPECT_EQ(frets_of(*am), (std::array<int, 6>{-1, 0, 2, 2, 1, 0}));
    EXPECT_EQ(FindDictionaryChord("am"), nullptr);
    EXPECT_EQ(FindDictionaryChord("AM"), nullptr);
    // The lookup trims nothing, and an empty or null name is simply not found.
    EXPECT_EQ(FindDictionaryChord("Am "), nullptr);
    EXPECT_EQ(FindDictionaryChord(""), nullptr);
    EXPECT_EQ(FindDictionaryChord(nullptr), nullptr);
}

TEST_F(ChordDictionaryTest, DoubledNamesAreAdjacentAndTheFirstIsFound)
{
    for (const char* name : {"Adim", "FaddG"}) {
        ChordShape* first = FindDictionaryChord(name);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(first->next, nullptr);
        EXPECT_STREQ(first->next->name, name);
        // With equal frets, a search that stops at the first of the two loses nothing.
        EXPECT_EQ(frets_of(*first), frets_of(*first->next));
    }
}

TEST_F(ChordDictionaryTest, BaseFretZeroIsStoredAsOne)
{
    EXPECT_EQ(FindDictionaryChord("Esus4")->base_fret, 1);
    EXPECT_EQ(FindDictionaryChord("F#maj")->base_fret, 1);
    // Other base frets must come through unchanged, so 10 stays 10.
    EXPECT_EQ(FindDictionaryChord("D9")->base_fret, 10);
}

TEST_F(ChordDictionaryTest, RefillAndFreeLeaveNoStaleEntries)
{
    // The fixture has filled the list already. A second fill must replace it; appending would give
    // 722 entries.
    FillChordDictionary();
    EXPECT_EQ(ChordDictionarySize(), 361);
    FreeChordDictionary();
    EXPECT_EQ(ChordDictionary, nullptr);
    EXPECT_EQ(FindDictionaryChord("C"), nullptr);
}

TEST(ChordNameOrder, ComparesAsTheDictionarySorts)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
        // clang-format off
    } cases[] = {
        {"Ab", "A", -1},      {"A7", "Am", -1},       {"Amin", "Am#7", -1}, {"Asus4", "Am", -1},
        {"Am", "A#", -1},     {"G#min", "A", 1},      {"a", "A", 0},        {"A", "A", 0},
        {"A", "A+", -1},      {"A+", "A/D", -1},      {"Am(7#)", "Am6", -1}, {"Abm", "Abmaj", -1},
        {"Ab", "Bb", -1},     {"Gb", "G", -1},        {"", "", 0},          {"", "A", -1},
        {"Bbm9", "Bbmaj", -1}, {"\xB4\xF3", "A", -1},  {"A\xB4\xF3", "A7", 1},
        // clang-format on
    };
    // The order ignores case ("a" equals "A") although lookups do not, and it puts flats before
    // the natural and sharps after its suffixes: Ab, A, Am, A#.
    for (const Case& c : cases) {
        const int r = CompareChordNames(c.a, c.b);
        // Only the sign of the result counts, so it is reduced to -1, 0 or 1.
        const int sign = (r > 0) - (r < 0);
        EXPECT_EQ(sign, c.sign) << c.a << " vs " << c.b;
        // Swapping the names must turn the sign round, or the order would depend on which name is
        // passed first.
        const int back = CompareChordNames(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " vs " << c.a;
    }
}

TEST(ChordDictionaryInsert, EqualNamesPutTheLastAddedFirst)
{
    FreeChordDictionary();
    AddBuiltInChord("C", -1, 3, 2, 0, 1, 0, 1, 0, 1);
    // The six numbers after the name are the frets and the next is the base fret, here 0, which
    // the list must hold as 1.
    AddBuiltInChord("A", -1, 0, 2, 2, 2, 0, 0, 0, 1);
    AddBuiltInChord("C", 0, 3, 2, 0, 1, 0, 1, 0, 1);
    ASSERT_EQ(ChordDictionarySize(), 3);
    EXPECT_STREQ(ChordDictionary->name, "A");
    EXPECT_EQ(ChordDictionary->base_fret, 1);
    // The later C has an open first string where the earlier has -1, so a 0 shows which of the two
    // is found.
    EXPECT_EQ(FindDictionaryChord("C")->frets[0], 0);
    FreeChordDictionary();
}

TEST(ChordShapeReset, InitGivesAnEmptyDefinition)
{
    ChordShape s;
    SetChordName(s, "Am");
    s.base_fret = 7;
    s.fingers[2] = 3;
    s.kind = 2;
    s.is_definition = 0;
    // The fields set above hold values unlike the reset ones, so a field the reset forgets would
    // show up below.
    InitChordShape(s);
    EXPECT_EQ(s.next, nullptr);
    EXPECT_STREQ(s.name, "");
    EXPECT_EQ(s.base_fret, 1);
    EXPECT_EQ(frets_of(s), (std::array<int, 6>{-1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(fingers_of(s), (std::array<int, 6>{}));
    EXPECT_EQ(s.is_definition, 1);
    EXPECT_EQ(s.kind, 1);
}

TEST(ChordShapeName, CutsOnACharacterBoundary)
{
    ChordShape s;
    // Ten ASCII bytes and a two-byte character: the character would need bytes 11 and 12.
    SetChordName(s, "ABCDEFGHIJ\xB4\xF3");
    EXPECT_STREQ(s.name, "ABCDEFGHIJ");
    // Nine bytes and a two-byte character make eleven, the longest name that fits. With ten bytes
    // before it the character is dropped whole, not halved.
    SetChordName(s, "ABCDEFGHI\xB4\xF3");
    EXPECT_STREQ(s.name, "ABCDEFGHI\xB4\xF3");
}

}   // namespace
