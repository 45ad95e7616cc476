// Hit tests of the screen editor over a row laid out by hand (positions that
// the tests choose), and over a score laid out by the engine.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "editing/hit_tests.h"
#include "engine/edit_state.h"
#include "notation/format.h"
#include "notation/score.h"
#include "platform/device_context_recording.h"
#include "render/graphics.h"
#include "render/layout_geometry.h"
#include "render/output.h"
#include "render/staff_seams.h"
#include "tests/engine_state_fixture.h"

namespace {

// What a test chooses for a symbol: its type and its x in user units. row() gives all symbols the
// same widths.
struct Placed {
    int type;
    float x;
};

class HitTests : public EngineStateTest {
protected:
    void SetUp() override
    {
        EngineStateTest::SetUp();
        ResetEditState();
    }
    void TearDown() override
    {
        ResetEditState();
        EngineStateTest::TearDown();
    }
    // Row 0 of voice 0 with the given symbols, drawn at translation (141.75, -40),
    // band from y -20 (top) to -90 (bottom); zoom 1 without offsets.
    void row(const std::vector<Placed>& symbols, int style = STYLE_STAFF)
    {
        voice_count = 1;
        voice_table[0].style = style;
        voice_table[0].symbol_count = static_cast<int>(symbols.size());
        // Replaces whatever was laid out before, so a test can call row() again with other
        // symbols.
        laid_out_symbols.assign(1, {});
        for (const Placed& p : symbols) {
            SymbolRecord s;
            s.type = p.type;
            s.x = p.x;
            s.left_width = 2;
            s.right_width = 3;
            s.voice = -1;
            laid_out_symbols[0].push_back(s);
        }
        // The count is stored apart from the vector and has to match it, or the hit tests would
        // see a shorter or longer row than the one laid out.
        RowSymbolCount[0] = static_cast<int>(symbols.size());
        RowVoice[0] = 0;
        // User y grows upward and device y downward. At zoom 1 the band from -20 to -90 is
        // therefore device y 20 to 90, and the staff's origin is at device y 40.
        VoiceRowOrigins[0] = RowOrigin{141.75f, -40, -20, -90};
        last_row = 0;
        graphics.zoom = 1;
        graphics.view_off_x = graphics.view_off_y = 0;
        graphics.trans_x = graphics.trans_y = 0;
    }
    // Returns a reference, so a test can change heads or beam marks of a symbol in place after
    // row().
    SymbolRecord& at(int i) { return laid_out_symbols[0][static_cast<std::size_t>(i)]; }
};

TEST_F(HitTests, CaretGoesBeforeASymbolUpToAFifthOfTheWayToTheNext)
{
    row({{NOTE, 10}, {NOTE, 20}, {NOTE, 30}, {NOTE, 40}});
    // Between 10 and 20 the limit is 10 + 10 / 5 = 12, and 12 itself still belongs to the first
    // symbol. For the last pair it is 30 + 2 = 32, but there 32 already belongs to the last
    // symbol. Far right stays on the last index, never one past it.
    const struct {
        float x;
        int index;
        // clang-format off
    } cases[] = {
        {-100, 0}, {12.0f, 0}, {12.01f, 1}, {22.0f, 1}, {22.01f, 2},
        // From a fifth of the way from the next-to-last symbol on: before the last.
        {31.99f, 2}, {32.0f, 3}, {500, 3},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(SymbolAtX(0, c.x), c.index);
    }
}

TEST_F(HitTests, AClefAndItsKeySignaturesAreOnePlace)
{
    // The usual rule picks a symbol first, then a key signature steps back to the start of its
    // group. At x 25 in the first case the limit after 20 is 22, so index 2 is picked and moved
    // back to the clef at 0. After a bar there is no group and index 2 stays.
    const struct {
        const char* name;
        std::vector<Placed> symbols;
        float x;
        int index;
        // clang-format off
    } cases[] = {
        {"second key after a clef at the row start", {{CLEF, 10}, {KEYSIG, 20}, {KEYSIG, 30}, {NOTE, 40}, {NOTE, 50}}, 25, 0},
        {"key after a clef at the row start", {{CLEF, 10}, {KEYSIG, 20}, {NOTE, 30}, {NOTE, 40}}, 15, 0},
        {"key at index 1 after a key at 0", {{KEYSIG, 10}, {KEYSIG, 20}, {NOTE, 30}, {NOTE, 40}}, 15, 0},
        {"key after a clef mid-row", {{NOTE, 10}, {BAR, 20}, {CLEF, 30}, {KEYSIG, 40}, {NOTE, 50}, {NOTE, 60}}, 35, 2},
        {"key after a bar stays", {{NOTE, 10}, {BAR, 20}, {KEYSIG, 30}, {NOTE, 40}, {NOTE, 50}}, 25, 2},
        {"single symbol", {{NOTE, 10}}, 300, 0},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        row(c.symbols);
        EXPECT_EQ(SymbolAtX(0, c.x), c.index);
    }
}

TEST_F(HitTests, RowsAreFoundByTheirBands)
{
    row({{NOTE, 10}, {NOTE, 20}});
    // Band edges at device y 20 (top, excluded) and 90 (bottom, included).
    const struct {
        int y, row;
    } cases[] = {{20, -1}, {21, 0}, {90, 0}, {91, -1}, {-5, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(HitTestRow(c.y), c.row);
    }
    // Device y is divided by the zoom before it meets the band: 41 is 20.5, just inside, and 39 is
    // 19.5, just above the top.
    graphics.zoom = 2;
    EXPECT_EQ(HitTestRow(41), 0);
    EXPECT_EQ(HitTestRow(39), -1);
}

TEST_F(HitTests, CaretSitsHalfwayBetweenSymbolsAndAtTheFirstSymbolsLeftEdge)
{
    row({{NOTE, 10}, {NOTE, 20}, {NOTE, 40}});
    // Index 0 is the left edge, 10 - 2 + 141.75 = 149.75, cut to 149. Index 1 is the middle of 10
    // and 20, 15 + 141.75 = 156.75, cut to 156. Index 3 equals the symbol count and has no caret.
    const struct {
        int index;
        bool found;
        int x;
    } cases[] = {{0, true, 149}, {1, true, 156}, {2, true, 171}, {3, false, 0}, {-1, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        CaretRect r;
        ASSERT_EQ(SymbolCaretRect(0, c.index, r), c.found);
        if (!c.found)
            continue;
        EXPECT_EQ(r.x, c.x);
        // The staff's 24 points from the row's origin up.
        EXPECT_EQ(r.y, 40 - 24);
        EXPECT_EQ(r.height, 24);
    }
    current_format.tabstringsep = 6;
    row({{NOTE, 10}}, STYLE_TAB);
    CaretRect r;
    ASSERT_TRUE(SymbolCaretRect(0, 0, r));
    // Six strings have five gaps of 6 between them, so the caret is 30 high where a staff has 24.
    EXPECT_EQ(r.height, 30);
}

TEST_F(HitTests, TabStringFromHeight)
{
    current_format.tabstringsep = 6;
    // Strings count from the top, so y 0 is string 6 and y 30 is string 1. The nearest one wins,
    // and a tie goes to the upper: 15 / 6 = 2.5 rounds to 3, and 6 - 3 = 3. Heights outside the
    // strings stay at 6 or 1.
    const struct {
        float y;
        int string;
    } cases[] = {{-0.1f, 6}, {0, 6}, {2.9f, 6}, {3, 5}, {15, 3}, {29.9f, 1}, {30, 1}, {30.1f, 1}, {100, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(TabStringFromY(6, c.y), c.string);
    }
}

TEST_F(HitTests, StepToPitchFollowsTheClef)
{
    // The clef is read from voice 0, so that voice has to exist.
    voice_count = 1;
    // The clef sets the pitch of step 0 and the step is simply added: clef 7 starts at 17, so step
    // 5 is 22. Steps below the bottom line are negative, as in 18 - 2 = 16.
    const struct {
        int clef, step, pitch;
        // clang-format off
    } cases[] = {
        {0, 0, 18}, {0, -2, 16}, {3, 0, 20}, {4, 1, 21}, {6, 0, 19}, {7, 0, 17}, {7, 5, 22},
        {8, 0, 15}, {9, 0, 21}, {10, 0, 23},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "clef " << c.clef << " step " << c.step);
        voice_table[0].key.clef_type = c.clef;
        EXPECT_EQ(StepToPitch(0, c.step), c.pitch);
    }
    // A step is 3 units high and the nearest is taken: 4.4 / 3 is 1.47 and gives 1, 4.6 / 3 is
    // 1.53 and gives 2. Negative heights round the same way, -0.53 to -1.
    EXPECT_EQ(StaffStepFromY(4.4f), 1);
    EXPECT_EQ(StaffStepFromY(4.6f), 2);
    EXPECT_EQ(StaffStepFromY(-1.6f), -1);
}

TEST_F(HitTests, HeadsOfAChordByStyle)
{
    row({{NOTE, 10}, {NOTE, 30}});
    SymbolRecord& chord = at(1);
    chord.heads.resize(2);
    // head_count is kept separately from the vector and must be set along with it.
    chord.head_count = 2;
    chord.heads[0].pitch = 18;   // bottom line: y 0
    chord.heads[1].pitch = 22;   // y 12
    // Moves the second head from x 30 to 35, so a hit on it also proves that the staff test uses
    // the offset. At x 31.5 the click is 3.5 off and misses.
    chord.heads[1].x_offset = 5;
    EXPECT_EQ(HitTestStaffHead(0, 1, 31, 1), 0);
    EXPECT_EQ(HitTestStaffHead(0, 1, 35, 11), 1);
    EXPECT_EQ(HitTestStaffHead(0, 1, 31.5f, 11), -1);
    // The row has two symbols, so index 5 must be answered with -1 and not read.
    EXPECT_EQ(HitTestStaffHead(0, 5, 30, 0), -1);
    // A head count above the stored heads reads nothing past them.
    chord.head_count = 9;
    EXPECT_EQ(HitTestStaffHead(0, 1, 30, 30), -1);
    chord.head_count = 2;

    current_format.tabstringsep = 6;
    voice_table[0].style = STYLE_TAB;
    // In tablature the pitch field holds the string number: 6 is the lowest line, 1 the highest.
    chord.heads[0].pitch = 6;   // y 0
    chord.heads[1].pitch = 1;   // y 30
    EXPECT_EQ(HitTestTabHead(0, 1, 31, 29), 1);
    // The head offset of 5 is not used here: x 34 misses although the shifted head would be at 35,
    // while 31, close to the symbol's own x, hits.
    EXPECT_EQ(HitTestTabHead(0, 1, 34, 29), -1);

    // Jianpu digits stack from the lowest pitch up, whichever head comes first.
    current_format.jianpufont.size = 15;
    voice_table[0].style = STYLE_JIANPU;
    chord.heads[0].pitch = 16;
    chord.heads[1].pitch = 23;
    EXPECT_EQ(HitTestJianpuHead(0, 1, 34, 12.5f), 0);
    EXPECT_EQ(HitTestJianpuHead(0, 1, 34, 32), 1);
    EXPECT_EQ(HitTestJianpuHead(0, 1, 35, 12.5f), -1);
    // The heads trade pitches but keep their indices, so the same two points must now give the
    // opposite answers.
    std::swap(chord.heads[0].pitch, chord.heads[1].pitch);
    EXPECT_EQ(HitTestJianpuHead(0, 1, 34, 12.5f), 1);
    EXPECT_EQ(HitTestJianpuHead(0, 1, 34, 32), 0);

    voice_table[0].style = STYLE_STAFF;
    // Puts head 0 back at height 0, since the swap left another pitch in it.
    chord.heads[0].pitch = 18;
    SelectHeadAt(0, 1, 30, 0);
    EXPECT_EQ(EditState.CaretHead, 0);
    // An invalid first argument must clear the earlier head selection and not leave it standing.
    SelectHeadAt(-1, 1, 30, 0);
    EXPECT_EQ(EditState.CaretHead, -1);
}

TEST_F(HitTests, SelectionRectanglesAndAStaleSelection)
{
    row({{NOTE, 10}, {NOTE, 20}, {NOTE, 40}, {STAFF_END, 60}});
    EditState.EditRow = 0;
    EditState.CaretIndex = 1;
    EditState.SelStart = 1;
    // SelEnd is excluded, so symbols 1 and 2 are covered. The left edge is 15 + 141.75 and the
    // right edge 50 + 141.75, cut to 156 and 191.
    EditState.SelEnd = 3;
    // From halfway 0..1 to halfway 2..3, over the row's band.
    EXPECT_EQ(RangeSelectionRect(), (DeviceBox{156, 20, 191, 90}));
    // A head selection next to a range: only the range counts.
    EditState.CaretHead = 0;
    at(1).heads.resize(1);
    at(1).head_count = 1;
    at(1).heads[0].pitch = 18;
    EXPECT_EQ(HeadSelectionRect(), DeviceBox{});
    EditState.SelStart = EditState.SelEnd = -1;
    // The head is at x 20 + 141.75 = 161.75 and device y 40. Four units on each side give 157.75
    // to 165.75, cut to whole pixels, and 36 to 44.
    EXPECT_EQ(HeadSelectionRect(), (DeviceBox{157, 36, 165, 44}));

    // An undo took symbols away: nothing reads past the row or the heads.
    EditState.SelStart = 2;
    // The row has four symbols, so this end and the caret index below are both outside it. The
    // rectangles are asked for before the clamp, because painting may come first.
    EditState.SelEnd = 7;
    EditState.CaretIndex = 9;
    EXPECT_EQ(RangeSelectionRect(), DeviceBox{});
    EXPECT_EQ(HeadSelectionRect(), DeviceBox{});
    ClampEditStateToLayout();
    // The caret moves to the last symbol that exists, while a stale selection or head is dropped,
    // not shortened.
    EXPECT_EQ(EditState.CaretIndex, 3);
    EXPECT_EQ(EditState.SelStart, -1);
    EXPECT_EQ(EditState.CaretHead, -1);
    // A caret row whose voice is gone.
    EditState.EditRow = 4;
    ClampEditStateToLayout();
    // Row 4 isn't there, so the caret goes to the first symbol of row 0.
    EXPECT_EQ(EditState.EditRow, 0);
    EXPECT_EQ(EditState.CaretIndex, 0);
    voice_count = 0;
    EditState.EditRow = 0;
    ClampEditStateToLayout();
    // With no voice there is no row to fall back on, so the caret row becomes -1.
    EXPECT_EQ(EditState.EditRow, -1);
}

TEST_F(HitTests, SyllablesOfALaidOutScore)
{
    ASSERT_EQ(
        run_script("X:1\r\nT:t\r\nM:4/4\r\nL:1/4\r\nK:C\r\nC D E F|\r\nw: la li lo lu\r\n", LineBreaking::one_line),
        script_run_ok);
    lorv::RecordingDeviceContext dc;
    // The positions of the notes and of the lyric lines used below exist only after the score has
    // been drawn.
    draw_continuous(dc);
    ASSERT_EQ(row_count(), 1);
    ASSERT_EQ(voice_table[0].verse_count, 1);
    const auto s = row_symbols(0);
    // The row doesn't have to begin with a note, as a clef or meter can come first, so the first
    // note is searched for.
    int first_note = -1;
    for (int i = 0; i < static_cast<int>(s.size()) && first_note < 0; ++i)
        if (s[static_cast<std::size_t>(i)].type == NOTE)
            first_note = i;
    ASSERT_GE(first_note, 0);
    // User y grows upward, so one unit less than the line's height is below it.
    const float below = voice_table[0].verse_y[0] - 1;   // under the lyric line: none hit
    const float on = voice_table[0].verse_y[0] + 2;
    const float x = s[static_cast<std::size_t>(first_note)].x;
    int index = -1, line = -1;
    ASSERT_TRUE(HitTestSyllable(0, x, on, index, line));
    EXPECT_EQ(index, first_note);
    EXPECT_EQ(line, 0);
    EXPECT_FALSE(HitTestSyllable(0, x, below, index, line));
    // The syllable widens the symbol's extent.
    float left = 0, right = 0;
    // The two results are positions, not widths, so they are compared with the note's x minus and
    // plus its own widths.
    SyllableExtent(0, first_note, 0, left, right);
    EXPECT_LT(left, x - s[static_cast<std::size_t>(first_note)].left_width);
    EXPECT_GT(right, x + s[static_cast<std::size_t>(first_note)].right_width);
    CaretRect r;
    EXPECT_TRUE(LyricCaretRect(0, first_note, 0, r));
    EXPECT_GT(r.height, 0);
    EXPECT_FALSE(LyricCaretRect(0, first_note, 1, r));
    // More lyric lines than positions kept: lines past the tenth hit nothing.
    voice_table[0].verse_count = 14;
    EXPECT_FALSE(LyricCaretRect(0, first_note, 12, r));
}

TEST_F(HitTests, SpansAndBeamGroupsOfTheRow)
{
    row({{NOTE, 10}, {NOTE, 20}, {NOTE, 30}, {BAR, 40}, {NOTE, 50}, {STAFF_END, 60}});
    // The marks sit on the first and last note of the beam. Note 1 between them has none, and the
    // helpers must walk outward to find them.
    at(0).beam_start = 1;
    at(2).beam_end = 1;
    // Device x = user x + 141.75 at zoom 1.
    const struct {
        int x1, x2, first, last;
    } spans[] = {{150, 175, 0, 2}, {165, 300, 2, 5}, {0, 140, 0, 0}, {300, 400, 6, 5}};
    for (const auto& c : spans) {
        SCOPED_TRACE(testing::Message() << c.x1 << ".." << c.x2);
        // A value that the function can't return, so an output left unwritten would fail the
        // check.
        int first = -7, last = -7;
        FindSymbolRangeInX(0, c.x1, c.x2, first, last);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
    // Note 4 has no beam mark, so the walk ends at its neighbours that are not notes, the bar at 3
    // and the staff end at 5. Asked about the bar itself, both helpers stay at 3.
    const struct {
        int index, start, end;
    } beams[] = {{1, 0, 2}, {2, 0, 2}, {0, 0, 2}, {3, 3, 3}, {4, 3, 5}};
    for (const auto& c : beams) {
        SCOPED_TRACE(c.index);
        // Each helper changes its index in place, so start and end need their own copies.
        int a = c.index, b = c.index;
        ExtendToBeamStart(0, a);
        ExtendToBeamEnd(0, b);
        EXPECT_EQ(a, c.start);
        EXPECT_EQ(b, c.end);
    }
}

}   // namespace
