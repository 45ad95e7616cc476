// The mouse tools and the drag selection in the screen-edit view on the
// offscreen platform, and the hotkey dialog: clicks reach the edit, the
// selection follows the drag, the dialog writes what its controls hold.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "editing/edit_hotkey_dialog.h"
#include "editing/edit_tool_state.h"
#include "editing/hit_tests.h"
#include "editing/score_input.h"
#include "editing/score_input_commands.h"
#include "editing/score_view.h"
#include "editing/score_view_input.h"
#include "engine/edit_state.h"
#include "engine/engine_entry.h"
#include "notation/engine_flags.h"
#include "notation/hook_guard.h"
#include "notation/symbol_writer.h"
#include "platform/app_settings.h"
#include "platform/text_buffer.h"
#include "render/geometry.h"
#include "render/layout_geometry.h"
#include "render/output.h"
#include "tests/editing/score_view_fixture.h"
#include "tests/engine_state_fixture.h"

namespace {

// Two bars of four quarters: seven notes and one rest. The w: line has seven syllables, one for
// each note, as the rest takes none. The text edits below look for pieces of this line, such as "C
// E/ D", so a change to the music changes what they must expect.
const char* const script = "X:1\r\nT:Row\r\nM:4/4\r\nL:1/4\r\nK:C\r\nC D z F|G A B c|\r\nw: la li lu sa so si do\r\n";

// Each test starts with the script loaded, run and laid out as one continuous row in a screen-edit
// view. Tests aim by display index: first_of() finds a symbol, before() turns its index into a
// widget point, and click() sends the mouse event and repaints, so the next before() reads the new
// layout.
class ScoreMouse : public ScoreViewTest {
protected:
    void SetUp() override
    {
        ScoreViewTest::SetUp();
        ResetEditToolState();
        register_score_input();
        ASSERT_TRUE(buffer_.LoadFromText(script));
        scope_ = std::make_unique<ScriptEditBufferScope>(&buffer_);
        ASSERT_EQ(run_script(buffer_, LineBreaking::one_line), script_run_ok);
        for (int v = 0; v < voice_count; ++v)
            append_staff_end(v);
        view_ = std::make_unique<CNotarionView>(CNotarionView::Role::screen_edit, CNotarionView::Services{});
        view_->resize(900, 260);
        output_mode = OutputMode::continuous;
        view_->OnViewModeEntered();
        // The paint makes the layout, so rows can be counted only after it.
        view_->grab();
        ASSERT_GT(row_count(), 0);
    }
    void TearDown() override
    {
        // The view goes first, while the buffer scope it works under still stands. The buffer
        // itself is a member and outlives both.
        view_.reset();
        scope_.reset();
        ResetEditToolState();
        ScoreViewTest::TearDown();
    }
    // The device point of the caret place before display index d of row 0,
    // at user height y of the row.
    QPoint before(int d, float y = 0)
    {
        // RowUserToDevice() depends on the placement in force, so the view's own is applied before
        // each conversion.
        view_->ApplyPlacement();
        const auto row = row_symbols(0);
        // Halfway between the two neighbours: symbols at x 40 and 60 give 50. This reads row[d -
        // 1] and row[d], so d must be at least 1 and below the row's size.
        const float x = (row[d - 1].x + row[d].x) / 2;
        int dx = 0, dy = 0;
        RowUserToDevice(0, x, y, dx, dy);
        return {dx, dy};
    }
    int first_of(int type)
    {
        const auto row = row_symbols(0);
        // The search starts at 1, so that an index it finds has a left neighbour for before().
        // When there is no such symbol the result is -1, which must not be passed on to before().
        for (int i = 1; i < static_cast<int>(row.size()); ++i)
            if (row[i].type == type)
                return i;
        return -1;
    }
    void tool(int command) { EXPECT_TRUE(view_->OnCommand(command)); }
    void click(QPoint p, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(view_.get(), Qt::LeftButton, mods, p);
        view_->grab();   // the new layout, as the window's paint makes it
    }
    std::string text() const { return buffer_.GetWholeText(); }

    // Built with the fixture object, before SetUp() calls register_score_input().
    HookGuard<ScoreViewInput> input_{score_view_input()};
    CCrystalTextBuffer buffer_;
    std::unique_ptr<ScriptEditBufferScope> scope_;
    std::unique_ptr<CNotarionView> view_;
};

TEST_F(ScoreMouse, SelectToolPlacesTheCaretAndShiftClickSelects)
{
    tool(palette_cmd::tool_select);
    // The place after the first note. The shift-click three places further on keeps this one as
    // the start, so the selection spans three symbols, from d to d + 3.
    const int d = first_of(NOTE) + 1;
    click(before(d));
    EXPECT_EQ(EditState.EditRow, 0);
    EXPECT_EQ(EditState.CaretIndex, d);
    EXPECT_EQ(EditState.CaretInputKind, 1);
    EXPECT_FALSE(HasRangeSelection());
    click(before(d + 3), Qt::ShiftModifier);
    EXPECT_EQ(EditState.SelStart, d);
    EXPECT_EQ(EditState.SelEnd, d + 3);
    EXPECT_EQ(view_->DragSelecting, 0) << "released";
}

TEST_F(ScoreMouse, DragSelectsFromThePressToTheCursor)
{
    tool(palette_cmd::tool_select);
    const int d = first_of(NOTE) + 1;
    const QPoint from = before(d), to = before(d + 4);
    QTest::mousePress(view_.get(), Qt::LeftButton, {}, from);
    EXPECT_EQ(view_->DragSelecting, 1);
    // Built by hand to state the buttons exactly: a move has no button that caused it, but the
    // left one is held. sendEvent() delivers it before returning, so the state can be read at
    // once.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), view_->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view_.get(), &move);
    EXPECT_EQ(EditState.SelStart, d);
    EXPECT_EQ(EditState.SelEnd, d + 4);
    EXPECT_EQ(EditState.CaretIndex, d + 4);
    QTest::mouseRelease(view_.get(), Qt::LeftButton, {}, to);
    EXPECT_EQ(view_->DragSelecting, 0);
    // Moves after the release select nothing more.
    QMouseEvent back(QEvent::MouseMove, QPointF(from), view_->mapToGlobal(QPointF(from)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view_.get(), &back);
    EXPECT_EQ(EditState.SelEnd, d + 4);
}

TEST_F(ScoreMouse, InsertModifyDeleteAndUndo)
{
    const std::string original = text();
    const int first = first_of(NOTE);
    // Insert: an eighth note on the bottom line (E) before the second note.
    EditToolState.note_value = 32793;
    EditToolState.symbol_kind = tool_kind_note;
    tool(palette_cmd::tool_select + 1);
    // Height 0 is the bottom line. With L:1/4 an eighth is half the unit length, hence "E/" in the
    // text. The new note takes index first + 1 and the caret ends behind it, at first + 2.
    click(before(first + 1, 0));
    EXPECT_NE(text().find("C E/ D"), std::string::npos) << text();
    EXPECT_EQ(EditState.CaretIndex, first + 2);
    // Modify: the rest becomes an eighth note (the palette value) on the top line (F).
    tool(palette_cmd::tool_select + 2);
    // Looked up afresh, because the inserted note has moved the rest one index to the right.
    const int rest = first_of(REST);
    ASSERT_GT(rest, 0);
    // The click falls on the place before the rest, and the tool changes the symbol after that
    // place. A pitch step is 3 units high, so 24 is eight steps above the bottom line: from E up
    // to f.
    click(before(rest, 24));
    EXPECT_NE(text().find("D f/ F"), std::string::npos) << text();
    // Delete: the first note goes.
    tool(palette_cmd::tool_select + 3);
    // The index first still holds C, since both earlier edits were made to its right.
    click(before(first));
    EXPECT_EQ(text().find("C E/2"), std::string::npos) << text();
    EXPECT_NE(text().find("E/ D f/ F"), std::string::npos) << text();
    // Three undo steps give the script back byte for byte, three redo steps the edits.
    const std::string edited = text();
    // Each of the three clicks is one undo step. Command 57643 takes one back and 57644 brings one
    // forward again.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(view_->OnCommand(57643));
    EXPECT_EQ(text(), original);
    // Starts as true, so the update call has to write false for the check to pass.
    bool enabled = true, checked = false;
    view_->OnCommandUpdate(57643, enabled, checked);
    EXPECT_FALSE(enabled) << "nothing left to undo";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(view_->OnCommand(57644));
    EXPECT_EQ(text(), edited);
}

TEST_F(ScoreMouse, LyricsToolPutsTheCaretOnASyllable)
{
    tool(palette_cmd::tool_lyrics);
    view_->ApplyPlacement();
    const int note = first_of(NOTE);
    float left = 0, right = 0;
    SyllableExtent(0, note, 0, left, right);
    // Below the staff, where the first lyric line is drawn.
    int hit_index = -1, hit_line = -1;
    float y = -1;
    // Feels its way down from just below the staff, one unit at a time. The first hit sets
    // hit_index, which ends the loop, and y keeps that height. With no hit down to -59 the index
    // stays -1 and the assertion stops the test.
    for (float probe = -4; probe > -60 && hit_index < 0; probe -= 1)
        if (HitTestSyllable(0, (left + right) / 2, probe, hit_index, hit_line))
            y = probe;
    ASSERT_GE(hit_index, 0) << "no syllable under the note";
    int dx = 0, dy = 0;
    RowUserToDevice(0, (left + right) / 2, y, dx, dy);
    click({dx, dy});
    EXPECT_EQ(EditState.CaretInputKind, 4);
    // The click must find what the direct hit test found, so no index or line number is fixed
    // here.
    EXPECT_EQ(EditState.CaretIndex, hit_index);
    EXPECT_EQ(EditState.CaretLyricLine, hit_line);
}

TEST_F(ScoreMouse, ToolCommandsAreCheckedAndSetTheTool)
{
    for (int command = palette_cmd::tool_select; command <= palette_cmd::tool_lyrics; ++command) {
        SCOPED_TRACE(command);
        tool(command);
        // The tool commands are consecutive and the tool number is the offset from the first:
        // tool_select gives 0, the insert command after it 1.
        EXPECT_EQ(EditState.EditTool, command - palette_cmd::tool_select);
        for (int other = palette_cmd::tool_select; other <= palette_cmd::tool_lyrics; ++other) {
            bool enabled = false, checked = false;
            EXPECT_TRUE(view_->OnCommandUpdate(other, enabled, checked));
            EXPECT_TRUE(enabled);
            EXPECT_EQ(checked, other == command);
        }
    }
}

TEST_F(ScoreMouse, KeyboardPopupOpensOnceAndInsertsOnEnter)
{
    HookGuard<ScoreInputServices> services(score_input_services());
    QWidget* recorded = nullptr;
    services->keyboard_popup = [](QWidget* owner) -> QWidget* { return new QWidget(owner); };
    services->popup_changed = [&recorded](QWidget* popup) { recorded = popup; };
    tool(palette_cmd::tool_select);
    // Sets the caret between C and D, where the popup's text will go. The change to the insert
    // tool comes without a click, so the caret stays there.
    click(before(first_of(NOTE) + 1));
    tool(palette_cmd::tool_select + 1);
    const std::string original = text();
    EXPECT_TRUE(view_->OnCommand(38777));
    ASSERT_NE(view_->KeyboardPopup, nullptr);
    EXPECT_EQ(view_->KeyboardPopupOpen, 1);
    EXPECT_EQ(view_->KeyboardPopup->parentWidget(), view_.get());
    EXPECT_EQ(recorded, view_->KeyboardPopup);
    QWidget* first = view_->KeyboardPopup;
    EXPECT_TRUE(view_->OnCommand(38777));
    EXPECT_EQ(view_->KeyboardPopup, first) << "no second popup while one is open";
    // Esc: nothing inserted.
    CloseKeyboardPopup(*view_, false, "G");
    EXPECT_EQ(view_->KeyboardPopupOpen, 0);
    EXPECT_EQ(view_->KeyboardPopup, nullptr);
    EXPECT_EQ(recorded, nullptr);
    EXPECT_EQ(text(), original);
    // Enter: the text is music at the caret.
    EXPECT_TRUE(view_->OnCommand(38777));
    CloseKeyboardPopup(*view_, true, "G,2");
    EXPECT_NE(text().find("C G,2 D"), std::string::npos) << text();
    EXPECT_EQ(view_->KeyboardPopupOpen, 0);
}

TEST(EditHotKeyDialog, ControlsWriteTheKeyFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.path().toStdString() + "/key.def";
    // The table is global, so it is kept here and put back at the end.
    const auto saved = EditHotKeys;
    EditHotKeys = {};
    EditHotKeys[7] = 0x30;
    {
        CEditHotKeyDlg dialog(nullptr, path);
        ASSERT_NE(dialog.control(1233), nullptr);
        // Control 1233 + i shows slot i, so 1240 shows slot 7, filled above.
        EXPECT_EQ(dialog.control(1240)->GetHotKey(), 0x30) << "the table is shown";
        EXPECT_TRUE(dialog.control(1234)->text().isEmpty());
        QTest::keyClick(dialog.control(1233), Qt::Key_F5);
        // Keys the screen editor matches by their bare code: a cursor key
        // keeps no flag, and a combination is not taken.
        QTest::keyClick(dialog.control(1234), Qt::Key_Up);
        QTest::keyClick(dialog.control(1235), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(dialog.control(1235), Qt::Key_S, Qt::ShiftModifier);
        QTest::keyClick(dialog.control(1240), Qt::Key_Backspace);   // cleared
        EXPECT_EQ(dialog.control(1233)->text(), "F5");
        EXPECT_EQ(dialog.control(1234)->GetHotKey(), vk::up);
        EXPECT_TRUE(dialog.control(1235)->text().isEmpty());
        // Writes both the file and the global table; the checks below read each of them.
        dialog.OnOK();
    }
    // F5 has code 116 and Up 38. Every other slot is written as 0: slot 2 because its combinations
    // were refused, slot 7 because Backspace cleared it.
    std::string expected = "[Lorv]\r\nKey0=116\r\nKey1=38\r\n";
    for (int i = 2; i < edit_hotkey_count; ++i)
        expected += "Key" + std::to_string(i) + "=0\r\n";
    QFile file(dir.path() + "/key.def");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), expected);
    EXPECT_EQ(EditHotKeys[0], 116);
    EXPECT_EQ(EditHotKeys[1], 38);
    EXPECT_EQ(edit_hotkey_index(vk::up), 1) << "the bound cursor key reaches its action";
    EXPECT_EQ(EditHotKeys[7], 0);
    EXPECT_EQ(read_edit_hotkeys(path), EditHotKeys);
    {
        // A file from the earlier dialog: Up kept with the extended flag.
        QFile old_file(dir.path() + "/key.def");
        // WriteOnly empties the file first, so just these two keys remain. The block closes it
        // before it is read again.
        ASSERT_TRUE(old_file.open(QIODevice::WriteOnly));
        // 2086 is 2048 + 38, the extended flag on Up, and reads back as 38. 296 is 256 + 40, the
        // Shift flag on Down, and is kept whole.
        old_file.write("[Lorv]\r\nKey16=2086\r\nKey17=296\r\n");
    }
    EXPECT_EQ(read_edit_hotkeys(path)[16], vk::up);
    EXPECT_EQ(read_edit_hotkeys(path)[17], 296) << "a Shift combination stays as written";
    // Closed without the button: the table stays.
    {
        CEditHotKeyDlg dialog(nullptr, path);
        QTest::keyClick(dialog.control(1235), Qt::Key_F7);
        dialog.reject();
    }
    EXPECT_EQ(EditHotKeys[2], 0);
    EditHotKeys = saved;
}

}   // namespace
