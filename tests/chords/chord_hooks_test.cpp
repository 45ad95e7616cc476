/*
 * Runs whole scripts through the engine and inspects the score chord list they leave behind, then
 * checks the shipped user library line by line. Both compare chords in their library form, where a
 * dictionary chord is just its name.
 */
#include "chord_test_support.h"

#include "chords/chord_definition.h"
#include "chords/chord_hooks.h"
#include "chords/score_chords.h"
#include "engine/engine_entry.h"
#include "notation/script_lines.h"
#include "platform/console.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// The engine run fills the score chord list through the hooks that the
// engine's start registers.
class ChordHooksRun : public WithDictionary {
protected:
    void run_text(const std::string& text) { ASSERT_EQ(run_script(text), script_run_ok); }
    std::vector<std::string> score_chords() const
    {
        std::vector<std::string> out;
        for (const ChordShape& s : ScoreChordList)
            out.push_back(ChordLibraryLine(s));
        return out;
    }

    lorv::ConsoleCapture console_;
};

TEST_F(ChordHooksRun, FirstGchordOfANameWinsAndEachRunStartsEmpty)
{
    // Of the six definitions three survive: the second Am repeats a name, "broken" has two entries
    // instead of six, and Zz is not in the dictionary.
    run_text("X:1\n"
             "%%gchord Am=5;X,0,1,1,1,3\n"
             "%%gchord Am=1;X,0,2,2,1,0\n"
             "%%gchord G7\n"
             "%%gchord broken=1;X,0\n"
             "%%gchord Zz\n"
             "%%gchord F=1;1(1),3(3),3(4),2(2),1(1),1(1)\n"
             "K:C\nC|\n");
    EXPECT_EQ(score_chords(),
              (std::vector<std::string>{"Am=5;X,0,1,1,1,3", "G7", "F=1;1(1),3(3),3(4),2(2),1(1),1(1)"}));
    ChordShape am;
    ASSERT_EQ(FindScoreChord("Am", am), 1);
    EXPECT_EQ(am.base_fret, 5);

    run_text("X:1\nK:C\nC|\n");
    EXPECT_TRUE(ScoreChordList.empty());
}

TEST(ShippedUserLibrary, EveryLineIsAChord)
{
    // Bare names in the library resolve only once the dictionary is filled, and this test has no
    // fixture to do it.
    FillChordDictionary();
    // Binary mode keeps any carriage return visible to the check below.
    std::ifstream in(LORV_TEST_DATA "/../../resources/data/UserLib.dat", std::ios::binary);
    ASSERT_TRUE(in);
    int lines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
        EXPECT_EQ(line.find('\r'), std::string::npos);
        ChordShape s;
        EXPECT_EQ(ChordShapeFromDefinition(line, s), 1) << line;
        EXPECT_EQ(ChordLibraryLine(s), line);   // written back unchanged
    }
    EXPECT_GE(lines, 3);
    FreeChordDictionary();
}

}   // namespace
