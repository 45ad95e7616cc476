// The screen caret and selection of the laid-out row against the script: the
// script caret for a screen caret and back, and the deletes at the caret.
#include <gtest/gtest.h>

#include "engine/edit_state.h"
#include "platform/device_context_recording.h"
#include "render/layout_geometry.h"
#include "render/score_layout.h"
#include "write_back_harness.h"

namespace {

// Header lines 0..5, music lines 6 and 8 with a lyric line between.
const char* const two_lines = "%LORV2\r\nX:1\r\nT:t\r\nM:4/4\r\nL:1/8\r\nK:C\r\n"
                              "cd [CEG] f|\r\nw: a b c d\r\n%%skip 10pt\r\nga bc|\r\n";

// EditState is global, so it is reset on both sides of a test: before, to start without a caret or
// selection, and after, so that none leaks into the next test.
class EditCaret : public EditRun {
protected:
    void SetUp() override
    {
        EditRun::SetUp();
        ResetEditState();
    }
    void TearDown() override
    {
        ResetEditState();
        EditRun::TearDown();
    }
    // The score as the screen-edit view lays it out.
    void lay_out(const std::string& script)
    {
        // One line for the whole tune puts all symbols of the voice in row 0, which the tests and
        // caret_at count on.
        load(script, LineBreaking::one_line);
        // Drawing is what fills the row tables; the recording context lets this happen without a
        // screen.
        lorv::RecordingDeviceContext dc;
        draw_continuous(dc);
        ASSERT_GT(row_count(), 0);
        EditState.EditRow = 0;
    }
    // Takes an index among the voice's symbols. The caret counts displayed symbols, which start
    // with DisplayOffset(0) extra ones, so the offset is added here.
    void caret_at(int column) { EditState.CaretIndex = column + DisplayOffset(0); }
};

TEST_F(EditCaret, DisplayIndicesMapToSymbolsOfTheRow)
{
    lay_out(two_lines);
    const int offset = DisplayOffset(0);
    ASSERT_GE(offset, 0);
    const auto laid = row_symbols(0);
    // The row is the voice's symbols with the offset symbols in front, nothing more. That is why c
    // in the voice matches c + offset in the row.
    ASSERT_EQ(static_cast<int>(laid.size()), voice_table[0].symbol_count + offset);
    for (int c = 0; c < voice_table[0].symbol_count; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(laid[c + offset].type, voice_symbols[0][c].type);
    }
    // A row that doesn't exist gives the neutral offset 0 but voice -1, so callers can tell it
    // only by the voice.
    EXPECT_EQ(DisplayOffset(99), 0);
    EXPECT_EQ(EditRowVoice(99), -1);
}

TEST_F(EditCaret, ScriptPositionOfTheScreenCaret)
{
    lay_out(two_lines);
    const struct {
        int column;   // voice symbol index of the caret
        int line, byte;
    } cases[] = {{0, 6, 0},
                 {1, 6, 1},
                 {2, 6, 3},
                 {3, 6, 9},
                 {4, 6, 10},
                 {5, 8, 0},
                 {6, 9, 0},
                 {8, 9, 3},
                 // Before the staff end: the last symbol.
                 {99, 9, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        caret_at(std::min(c.column, voice_table[0].symbol_count - 1));
        const ScriptCaret caret = GetCaretScriptPosition();
        EXPECT_EQ(caret.line, c.line);
        EXPECT_EQ(caret.column, c.byte);
    }
    EditState.EditRow = -1;
    const ScriptCaret none = GetCaretScriptPosition();
    EXPECT_EQ(none.line, 0);
    EXPECT_EQ(none.column, 0);
}

TEST_F(EditCaret, SymbolAtTheScriptCaret)
{
    lay_out(two_lines);
    const int staff_end = voice_table[0].symbol_count - 1;
    const struct {
        const char* name;
        int byte, line, index;
    } cases[] = {{"line start", 0, 6, 0},
                 {"inside the first note's text", 1, 6, 1},
                 {"on the chord", 4, 6, 3},
                 {"end of the line", 11, 6, 5},
                 {"header line: the music line after it", 0, 2, 0},
                 {"lyric line between: the line above", 0, 7, 0},
                 {"skip line is a line of the voice", 0, 8, 5},
                 {"second line", 2, 9, 8},
                 {"after the last line", 0, 10, 6},
                 {"end of the script", 99, 9, staff_end}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SymbolCaret at = GetScriptCaretSymbol(c.byte, c.line);
        EXPECT_EQ(at.voice, 0);
        EXPECT_EQ(at.index, c.index);
    }
    // A tune with a header but no music has no symbol to offer, so both fields are -1.
    load("%LORV2\r\nX:1\r\nK:C\r\n", LineBreaking::one_line);
    const SymbolCaret none = GetScriptCaretSymbol(0, 1);
    EXPECT_EQ(none.voice, -1);
    EXPECT_EQ(none.index, -1);
}

TEST_F(EditCaret, DeletesAtTheCaretAgreeWithTheScript)
{
    // edit does the delete and reports whether the return value and EditState came out right;
    // holds is text that the script must then contain, or null where it must stay unchanged.
    struct Case {
        const char* name;
        std::function<bool()> edit;
        const char* holds;
    };
    const std::vector<Case> cases = {
        {"a head of the caret's chord",
         [] {
             // Symbol 2 is the chord and head 1 its E, so C and G remain. CaretHead must drop to
             // -1, since the head it named is gone.
             EditState.CaretIndex = 2 + DisplayOffset(0);
             EditState.CaretHead = 1;
             return DeleteAtCaret() == 1 && EditState.CaretHead == -1;
         },
         "cd [GC] f|"},
        {"the caret's symbol",
         [] {
             // Removes d, and with it the second syllable, so that the remaining notes keep their
             // own words.
             EditState.CaretIndex = 1 + DisplayOffset(0);
             return DeleteAtCaret() == 1;
         },
         "c [CEG] f|\r\nw: a c d"},
        {"a selection collapses at its start",
         [] {
             const int offset = DisplayOffset(0);
             // SelEnd is not part of the selection: 1 to 4 removes d, the chord and f but keeps
             // the bar at 4, which leaves "c|".
             EditState.SelStart = EditState.SelAnchor = 1 + offset;
             EditState.SelEnd = EditState.SelActive = 4 + offset;
             return DeleteSelection() == 1 && EditState.SelStart == 1 + offset && EditState.SelEnd == 1 + offset &&
                 EditState.CaretIndex == 1 + offset;
         },
         "c|"},
        {"the mouse on a skip deletes the symbol after it",
         [] { return DeleteAtCaretByMouse(0, 5 + DisplayOffset(0)) == 1; }, "%%skip 10pt\r\na bc|\r\n"},
        {"the caret on the staff end deletes nothing",
         [] {
             // The last displayed symbol is the staff end. The call still returns 1 here, so the
             // unchanged script is what proves that nothing was deleted.
             EditState.CaretIndex = static_cast<int>(row_symbols(0).size()) - 1;
             return DeleteAtCaret() == 1;
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case edits the script, so each one starts again from clean state. lay_out comes
        // last because it sets EditRow, which ResetEditState would undo.
        reset_engine_state();
        ResetEditState();
        lay_out(two_lines);
        const std::string edited =
            edit_and_check([&](CCrystalTextBuffer&) { return c.edit(); }, LineBreaking::one_line, c.holds != nullptr);
        if (c.holds) {
            EXPECT_NE(edited.find(c.holds), std::string::npos) << edited;
        }
    }
}

}   // namespace
