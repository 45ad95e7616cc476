/*
 * Checks how fingers are assigned to a chord shape, mostly through one table of fret patterns that
 * is run through ComputeChordFingers. Each row compares both the fingers and the return code,
 * since a refused shape can still have a finger set. The last test takes shapes from the global
 * dictionary, which it fills and frees itself, to check the fingers shown and the barre found from
 * them.
 */
#include "chord_test_support.h"

#include "chords/fingering.h"

namespace {

using Six = std::array<int, 6>;

// In frets, -1 is an unplayed string and 0 an open one; in fingers, 0 means no finger. The result
// is 1 when the rules cover the shape and 0 when they do not.
struct FingerCase {
    const char* what;
    Six frets;
    int result;
    Six fingers;
};

Six compute(const Six& frets, int* result = nullptr)
{
    const ChordShape s = make_shape("t", 1, frets);
    // No row expects a 7, so a string the function leaves unwritten fails the comparison.
    int out[6] = {7, 7, 7, 7, 7, 7};
    const int r = ComputeChordFingers(s, out);
    if (result)
        *result = r;
    return to_array(out);
}

TEST(ChordFingering, RuleBranches)
{
    const int X = -1;
    // In the F row the three strings at fret 1 share finger 1, fret 2 gets finger 2, and the two
    // strings at fret 3 get 3 and 4. Two of the rows with result 0 still have finger 1 on the
    // first of the lowest strings; the one reaching fret 5 has no finger at all.
    const FingerCase cases[] = {
        // The chords players know.
        {"C", {X, 3, 2, 0, 1, 0}, 1, {0, 3, 2, 0, 1, 0}},
        {"F", {1, 3, 3, 2, 1, 1}, 1, {1, 3, 4, 2, 1, 1}},
        {"A", {X, 0, 2, 2, 2, 0}, 1, {0, 0, 1, 2, 3, 0}},
        {"nothing pressed", {X, 0, 0, 0, 0, X}, 1, {0, 0, 0, 0, 0, 0}},
        {"one string", {X, X, X, 3, X, X}, 1, {0, 0, 0, 3, 0, 0}},
        {"two close", {X, X, 2, 3, X, X}, 1, {0, 0, 2, 3, 0, 0}},
        {"two apart", {X, X, 1, 3, X, X}, 1, {0, 0, 1, 3, 0, 0}},
        {"two at fret 4", {X, X, 4, 4, X, X}, 1, {0, 0, 4, 5, 0, 0}},
        {"three, all at 1", {1, X, X, 1, 1, X}, 1, {1, 0, 0, 1, 1, 0}},
        {"three, two at 1, one at 3", {1, 3, X, 1, X, X}, 1, {1, 3, 0, 1, 0, 0}},
        {"three, two at 1, one at 2", {1, 2, X, 1, X, X}, 1, {1, 3, 0, 2, 0, 0}},
        {"three, one at 1, next at 3", {X, 3, 4, 1, X, X}, 1, {0, 3, 4, 1, 0, 0}},
        {"three, one at 1, two at 2", {X, 2, 2, 1, X, X}, 1, {0, 2, 3, 1, 0, 0}},
        {"three, 1 2 3, third higher", {X, X, 2, 3, 1, X}, 1, {0, 0, 2, 4, 1, 0}},
        {"three from fret 2, one lowest", {X, 2, 3, 4, X, X}, 1, {0, 2, 3, 4, 0, 0}},
        {"four, one lowest", {X, 1, 2, 3, 4, X}, 1, {0, 1, 2, 3, 4, 0}},
        {"four, two lowest, close", {1, 1, 2, 3, X, X}, 1, {1, 1, 2, 3, 0, 0}},
        {"four, two lowest, apart", {1, 1, 3, 4, X, X}, 1, {1, 1, 3, 4, 0, 0}},
        {"four, three lowest", {2, 2, 2, 4, X, X}, 1, {1, 1, 1, 3, 0, 0}},
        {"four, all at one fret", {X, X, 2, 2, 2, 2}, 1, {0, 0, 1, 1, 1, 1}},
        {"five, one lowest", {X, 1, 2, 2, 3, 3}, 0, {0, 1, 0, 0, 0, 0}},
        {"five, two lowest", {X, 1, 1, 2, 3, 4}, 1, {0, 1, 1, 2, 3, 4}},
        {"five, three lowest, close", {X, 1, 1, 1, 2, 3}, 1, {0, 1, 1, 1, 2, 3}},
        {"five, three lowest, apart", {X, 1, 1, 1, 3, 4}, 1, {0, 1, 1, 1, 3, 4}},
        {"five, four lowest", {X, 1, 1, 1, 1, 4}, 1, {0, 1, 1, 1, 1, 4}},
        {"five, all lowest", {X, 3, 3, 3, 3, 3}, 1, {0, 1, 1, 1, 1, 1}},
        {"six, two lowest", {1, 1, 2, 2, 3, 3}, 0, {1, 0, 0, 0, 0, 0}},
        {"six, four lowest, close", {1, 1, 1, 1, 2, 3}, 1, {1, 1, 1, 1, 2, 3}},
        {"six, four lowest, apart", {1, 3, 4, 1, 1, 1}, 1, {1, 3, 4, 1, 1, 1}},
        {"six, five lowest", {2, 2, 2, 2, 2, 4}, 1, {1, 1, 1, 1, 1, 3}},
        {"six, all lowest", {1, 1, 1, 1, 1, 1}, 1, {1, 1, 1, 1, 1, 1}},
        {"beyond four frets", {X, 5, 2, 0, 1, 0}, 0, {0, 0, 0, 0, 0, 0}},
    };
    for (const FingerCase& c : cases) {
        // Starts at -1, which is neither of the two results.
        int r = -1;
        EXPECT_EQ(compute(c.frets, &r), c.fingers) << c.what;
        EXPECT_EQ(r, c.result) << c.what;
    }
}

TEST(ChordFingering, FitsFourFrets)
{
    EXPECT_EQ(ChordFitsFourFrets(make_shape("t", 1, {-1, -1, -1, -1, -1, -1})), 1);
    // Fret 4 is the last that fits and fret 5 the first that does not; a shape with no played
    // string fits too.
    EXPECT_EQ(ChordFitsFourFrets(make_shape("t", 1, {4, 0, 0, 0, 0, 0})), 1);
    EXPECT_EQ(ChordFitsFourFrets(make_shape("t", 1, {5, 0, 0, 0, 0, 0})), 0);
}

TEST(ChordFingering, DisplayFingersAndBarre)
{
    FillChordDictionary();
    int fingers[6];
    // This refers to the entry inside the list, so the dictionary may be freed only after the last
    // use of it.
    const ChordShape& f = *FindDictionaryChord("F");
    ChordDisplayFingers(f, fingers);
    EXPECT_EQ(to_array(fingers), (Six{1, 3, 4, 2, 1, 1}));
    // Finger 1 lies on strings 0, 4 and 5 at fret 1; the barre is reported from the first of them.
    ChordBarre barre = FindChordBarre(f, fingers);
    EXPECT_TRUE(barre.present);
    EXPECT_EQ(barre.string, 0);
    EXPECT_EQ(barre.fret, 1);

    const ChordShape& a = *FindDictionaryChord("A");
    ChordDisplayFingers(a, fingers);
    EXPECT_FALSE(FindChordBarre(a, fingers).present);

    // Given fingers are shown as stored, even where the rules would differ.
    ChordShape given = f;
    // Kind 2 marks a shape that brings its own fingers.
    given.kind = 2;
    for (int j = 0; j < 6; ++j)
        given.fingers[j] = 4;
    ChordDisplayFingers(given, fingers);
    EXPECT_EQ(to_array(fingers), (Six{4, 4, 4, 4, 4, 4}));
    FreeChordDictionary();
}

}   // namespace
