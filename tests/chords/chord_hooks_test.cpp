#include "chord_test_support.h"

#include "chords/chord_definition.h"
#include "chords/chord_hooks.h"
#include "chords/score_chords.h"
#include "notation/engine.h"
#include "notation/engine_flags.h"
#include "notation/engine_hooks.h"
#include "notation/script_lines.h"
#include "platform/console.h"
#include "platform/program_folder.h"
#include "platform/text_buffer.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// The engine run fills the score chord list through the registered hooks.
class ChordHooksRun : public WithDictionary {
protected:
    void SetUp() override
    {
        WithDictionary::SetUp();
        ASSERT_TRUE(home_.isValid());
        old_home_ = qgetenv("LORV_HOME");
        qputenv("LORV_HOME", home_.path().toLocal8Bit());
        lorv::reset_program_folder();
        select_format_preset();
        saved_hooks_ = engine_hooks();
        register_chord_hooks();
    }
    void TearDown() override
    {
        engine_hooks() = saved_hooks_;
        ParseSourceBuffer = nullptr;
        measure_only = 0;
        table_metrics = 0;
        ClearScoreChords();
        if (old_home_.isNull())
            qunsetenv("LORV_HOME");
        else
            qputenv("LORV_HOME", old_home_);
        lorv::reset_program_folder();
        WithDictionary::TearDown();
    }
    void run_text(const std::string& text)
    {
        ASSERT_TRUE(buffer_.LoadFromText(text, crlf_style::lf));
        ParseSourceBuffer = &buffer_;
        script_line_cursor = 0;
        ASSERT_EQ(run_engine("NULL"), 0);
    }
    std::vector<std::string> score_chords() const
    {
        std::vector<std::string> out;
        for (const ChordShape& s : ScoreChordList)
            out.push_back(ChordLibraryLine(s));
        return out;
    }

    QTemporaryDir home_;
    QByteArray old_home_;
    EngineHooks saved_hooks_;
    CCrystalTextBuffer buffer_;
    lorv::ConsoleCapture console_;
};

TEST_F(ChordHooksRun, FirstGchordOfANameWinsAndEachRunStartsEmpty)
{
    run_text("X:1\n"
             "%%gchord Am=5;X,0,1,1,1,3\n"
             "%%gchord Am=1;X,0,2,2,1,0\n"
             "%%gchord G7\n"
             "%%gchord broken=1;X,0\n"
             "%%gchord Zz\n"
             "%%gchord F=1;1(1),3(3),3(4),2(2),1(1),1(1)\n"
             "K:C\nC|\n");
    EXPECT_EQ(score_chords(), (std::vector<std::string>{"Am=5;X,0,1,1,1,3", "G7", "F=1;1(1),3(3),3(4),2(2),1(1),1(1)"}));
    ChordShape am;
    ASSERT_EQ(FindScoreChord("Am", am), 1);
    EXPECT_EQ(am.base_fret, 5);

    run_text("X:1\nK:C\nC|\n");
    EXPECT_TRUE(ScoreChordList.empty());
}

TEST(ShippedUserLibrary, EveryLineIsAChord)
{
    FillChordDictionary();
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

}  // namespace
