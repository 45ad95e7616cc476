/*
 * Checks the chords defined within a score, held in the global ScoreChordList, and the lookup that
 * tries them before the built-in dictionary. Both stores are global, so the fixture sets up the
 * two and clears them again around each test.
 */
#include "chord_test_support.h"

#include "chords/score_chords.h"

namespace {

class ScoreChordsTest : public WithDictionary {
protected:
    void SetUp() override
    {
        WithDictionary::SetUp();
        ClearScoreChords();
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp.
        ClearScoreChords();
        WithDictionary::TearDown();
    }
};

TEST_F(ScoreChordsTest, FirstDefinitionOfANameWins)
{
    // The leading blank is not part of the name: the chord is found as "Am" below.
    EXPECT_EQ(AddScoreChordDefinition(" Am=5;X,0,1,1,1,3"), 1);
    EXPECT_EQ(AddScoreChordDefinition("Am=1;X,0,2,2,1,0"), 0);
    EXPECT_EQ(AddScoreChordDefinition("Am"), 0);
    EXPECT_EQ(AddScoreChordDefinition("Zz"), 0);          // no such built-in chord
    EXPECT_EQ(AddScoreChordDefinition("Q=1;X,0,2"), 0);   // invalid
    EXPECT_EQ(AddScoreChordDefinition("C"), 1);           // a built-in copy
    ASSERT_EQ(ScoreChordList.size(), 2u);

    ChordShape s;
    ASSERT_EQ(FindScoreChord("Am", s), 1);
    // Base fret 5 shows that the refused second definition did not overwrite the first.
    EXPECT_EQ(s.base_fret, 5);
    EXPECT_EQ(FindScoreChord("am", s), 0);
    EXPECT_EQ(FindScoreChord("A", s), 0);
    EXPECT_EQ(FindScoreChord(nullptr, s), 0);
    ASSERT_EQ(FindScoreChord("C", s), 1);
    EXPECT_EQ(s.is_definition, 0);
}

TEST_F(ScoreChordsTest, ScoreChordsComeBeforeTheDictionary)
{
    AddScoreChordDefinition("G=3;1,3,3,2,1,1");
    const ChordShape* g = FindChordForScore("G");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->base_fret, 3);
    const ChordShape* d = FindChordForScore("D");
    ASSERT_NE(d, nullptr);
    // For a chord the score does not define, the dictionary's own entry is returned, so the
    // pointers can be compared.
    EXPECT_EQ(d, FindDictionaryChord("D"));
    EXPECT_EQ(FindChordForScore("Zz"), nullptr);
    ClearScoreChords();
    EXPECT_EQ(FindChordForScore("G"), FindDictionaryChord("G"));
}

}   // namespace
