// start_engine wires every folder into the engine run: from a state with no
// hook, no text output, no chord lookup and no dictionary, one call (or two)
// is enough for a script's "%%gchord" lines, the dictionary, the run's layout
// and the page layout afterwards.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>

#include "chords/dictionary.h"
#include "engine/engine_entry.h"
#include "engine/engine_startup.h"
#include "notation/engine.h"
#include "notation/engine_flags.h"
#include "notation/engine_hooks.h"
#include "notation/engine_setup.h"
#include "notation/format.h"
#include "notation/script_reader.h"
#include "notation/tab_convert.h"
#include "notation/text_output.h"
#include "platform/console.h"
#include "platform/device_context_painter.h"
#include "platform/program_folder.h"
#include "platform/text_buffer.h"
#include "render/graphics.h"
#include "render/line_break.h"
#include "render/output.h"
#include "render/output_pages.h"
#include "render/spacing.h"
#include "render/tab_draw.h"
#include "tests/engine_state_fixture.h"

namespace {

class EngineStartup : public EngineStateTest {
protected:
    void SetUp() override
    {
        EngineStateTest::SetUp();
        forget_start_up();
    }
    void TearDown() override
    {
        forget_start_up();
        EngineStateTest::TearDown();
    }
    static void forget_start_up()
    {
        engine_hooks() = EngineHooks{};
        set_text_output(nullptr);
        set_tab_chord_lookup(nullptr);
        set_tab_chord_diagram(nullptr);
        FreeChordDictionary();
    }
    void run(const std::string& text) { ASSERT_EQ(run_script(text), script_run_ok); }

    lorv::ConsoleCapture console;
};

TEST_F(EngineStartup, ChordsAndLayoutTakeEffectThroughTheRun)
{
    start_engine();
    const int dictionary = ChordDictionarySize();
    ASSERT_GT(dictionary, 0);
    start_engine();   // again: nothing doubles
    EXPECT_EQ(ChordDictionarySize(), dictionary);

    run("X:1\n"
        "T:Start\n"
        "%%barsperstaff 2\n"
        "%%gchord Zq=1;X,3,2,0,1,0\n"
        "M:4/4\nL:1/4\nK:C\n"
        "\"Zq\"CDEF|GABc|cBAG|FEDC|\n"
        "P:B\n"
        "CEGc|c4|]\n");

    // The script's chord, then the dictionary's, reach the tablature's lookup.
    TabChordFrets frets;
    ASSERT_TRUE(find_tab_chord("Zq", frets));
    EXPECT_EQ(frets.base_fret, 1);
    EXPECT_EQ(std::vector<int>(frets.frets, frets.frets + 6), (std::vector<int>{-1, 3, 2, 0, 1, 0}));
    ASSERT_TRUE(find_tab_chord("G", frets));
    EXPECT_EQ(std::vector<int>(frets.frets, frets.frets + 6), (std::vector<int>{3, 2, 0, 0, 0, 3}));
    EXPECT_FALSE(find_tab_chord("Qz", frets));

    // The P: line made the run lay out the four bars before it, two a line.
    EXPECT_EQ(output_line_number, 2);
    EXPECT_GT(xpos_count, 1);

    // The page view's layout of what the run left.
    auto bitmap = lorv::create_bitmap(64, 64, 32);
    lorv::ImageDeviceContext dc(bitmap);
    EXPECT_EQ(paginate(dc), 1);
    EXPECT_EQ(PagedLayout.line_count, 3);

    // A script without a tune lays nothing out; the tables are emptied all the same.
    run("Only words.\n");
    EXPECT_EQ(xpos_count, 1);
    EXPECT_FALSE(find_tab_chord("Zq", frets));
    EXPECT_TRUE(find_tab_chord("G", frets));
}

}   // namespace
