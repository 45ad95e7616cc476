// The character decoration panel: escapes, the grid's cells, the panel's
// fields as a text decoration, and the panel window with its view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <memory>

#include "editing/char_decoration.h"
#include "editing/decoration_dialogs.h"
#include "editing/edit_hotkey_dialog.h"
#include "editing/score_view.h"
#include "engine/edit_state.h"
#include "notation/score.h"
#include "notation/symbol_writer.h"
#include "notation/text_measure.h"
#include "platform/app_settings.h"
#include "platform/device_context_recording.h"
#include "platform/text_buffer.h"
#include "render/geometry.h"
#include "render/layout_geometry.h"
#include "render/score_layout.h"
#include "tests/editing/score_view_fixture.h"
#include "tests/engine_state_fixture.h"

namespace {

TEST(CharEscape, ThreeDigitsForEveryCode)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {{0, "\\000"},  {7, "\\007"},   {9, "\\009"},   {10, "\\010"}, {65, "\\065"},
                 {99, "\\099"}, {100, "\\100"}, {200, "\\200"}, {255, "\\255"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(EncodeCharEscape(c.code), c.text);
        // The engine reads it back as that byte.
        const std::string bytes = decode_decimal_escapes(EncodeCharEscape(c.code));
        ASSERT_EQ(bytes.size(), 1u);
        // char may be signed, in which case the byte for 255 would compare as -1 without the cast.
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), c.code);
    }
}

TEST(CharGrid, CellsAndPointsAgree)
{
    // A code is row * 16 + column: 4 * 16 + 1 = 65, and the last cell gives 15 * 16 + 15 = 255.
    EXPECT_EQ(char_grid_code(4, 1), 65);
    EXPECT_EQ(char_grid_code(15, 15), 255);
    const CharGridBox grid{10, 20, 160, 176};   // cells 10 x 11
    // Point (25, 64) lies 15 right of and 44 below the grid's corner, so column 15 / 10 = 1 and
    // row 44 / 11 = 4 give code 65. The right and bottom edges are outside: x 169 is still in the
    // last column, x 170 gives -1.
    const struct {
        int x, y, code;
    } cases[] = {{10, 20, 0},  {19, 30, 0}, {20, 20, 1},  {169, 195, 255}, {25, 64, 65},
                 {35, 64, 66}, {9, 20, -1}, {10, 19, -1}, {170, 20, -1},   {10, 196, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(char_grid_code_at(grid, c.x, c.y), c.code);
        // A result of -1 has no cell to compare with. For the rest the cell must contain the
        // point, its right and bottom edges excluded, so that the two functions agree on where a
        // cell ends.
        if (c.code >= 0) {
            const CharGridBox cell = char_grid_cell(grid, c.code);
            EXPECT_TRUE(c.x >= cell.left && c.x < cell.left + cell.width && c.y >= cell.top &&
                        c.y < cell.top + cell.height);
        }
    }
    // 15 / 16 is 0 in whole numbers, so a cell would have no width and finding a column would
    // divide by zero.
    EXPECT_EQ(char_grid_code_at(CharGridBox{0, 0, 15, 15}, 3, 3), -1) << "a grid too small for its cells";
}

TEST(CharDecorationState, PicksBuildTheStringAndTheDecorationText)
{
    CharDecorationPanelState s;
    s.open(CharDecorationDefaults{});
    // The opening text is one escape for code 0; the first pick without append replaces it rather
    // than following it.
    EXPECT_EQ(s.decoration.text, "\\000");
    EXPECT_EQ(s.decoration.font, "MAESTRO");
    EXPECT_EQ(s.decoration.size, 40);
    EXPECT_EQ(s.decoration.position, 0);
    s.pick(char_grid_code(4, 1), false);
    EXPECT_EQ(s.decoration.text, "\\065");
    s.pick(char_grid_code(4, 2), true);
    EXPECT_EQ(s.decoration.text, "\\065\\066");
    EXPECT_EQ(s.glyph_code, 66);
    // One bad code in each mode: 256 would otherwise replace the string, -1 extend it.
    s.pick(256, false);
    s.pick(-1, true);
    EXPECT_EQ(s.decoration.text, "\\065\\066") << "codes outside the grid are ignored";

    // Position 0 writes no direction mark, 1 to 3 write @dr, @dd and @dl. An offset of 0 is left
    // out, while font, size and the three style switches are present in each string, the switches
    // as y or n.
    const struct {
        int position, x, y, size, italic, bold, underline;
        const char* font;
        const char* expected;
    } cases[] = {
        {0, 0, 0, 40, 0, 0, 0, "MAESTRO", "$f'MAESTRO'$s'40'$in$bn$un\\065\\066"},
        {1, 3, -2, 40, 0, 1, 0, "MAESTRO", "@dr@x'3'@y'-2'$f'MAESTRO'$s'40'$in$by$un\\065\\066"},
        {2, 0, 5, 12, 1, 0, 1, "Arial", "@dd@y'5'$f'Arial'$s'12'$iy$bn$uy\\065\\066"},
        {3, -7, 0, 100, 1, 1, 1, "Symbol", "@dl@x'-7'$f'Symbol'$s'100'$iy$by$uy\\065\\066"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        CharDecorationPanelState t = s;
        t.decoration.position = c.position;
        t.decoration.x_offset = c.x;
        t.decoration.y_offset = c.y;
        t.decoration.size = c.size;
        t.decoration.italic = c.italic;
        t.decoration.bold = c.bold;
        t.decoration.underline = c.underline;
        t.decoration.font = c.font;
        EXPECT_EQ(text_decoration_text(t.decoration), c.expected);
        // defaults() has to give back the changed fields and not the values that open() was given.
        const CharDecorationDefaults kept = t.defaults();
        EXPECT_EQ(kept.font, c.font);
        EXPECT_EQ(kept.size, c.size);
        EXPECT_EQ(kept.position, c.position);
        EXPECT_EQ(kept.x_offset, c.x);
        EXPECT_EQ(kept.y_offset, c.y);
    }
}

TEST(CharDecorationState, NumberFieldsReadFourCharacters)
{
    // Only the first four characters count, blanks included: "12345" reads as 1234, and "    3"
    // holds nothing but blanks in its first four. Reading stops at the first character that is no
    // digit, so "9x" gives 9.
    const struct {
        const char* text;
        bool read;
        int value;
    } cases[] = {{"40", true, 40}, {"-12", true, -12}, {"12345", true, 1234}, {" 7", true, 7}, {"+8", true, 8},
                 {"9x", true, 9},  {"abc", false, 5},  {"", false, 5},        {"-", false, 5}, {"    3", false, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // 5 is the value before the call; a text without a number must return false and leave it.
        int field = 5;
        EXPECT_EQ(read_panel_number(c.text, field), c.read);
        EXPECT_EQ(field, c.value);
    }
}

TEST(CharDecorationState, PreviewPlacesTheTextRoundTheSquare)
{
    // Centre (100, 50), square 20, text 30 high; offsets move right and down.
    const struct {
        // Above, the text's bottom meets the square's top: 50 - 20 / 2 - 30 = 10. Below, it starts
        // at the lower edge, 50 + 10 = 60. Offsets are added to that, so 4 and 6 turn (100, 10)
        // into (104, 16). A position outside 0 to 3, here 7, is placed like 0.
        int position, dx, dy, x, y;
    } cases[] = {{0, 0, 0, 100, 10}, {1, 0, 0, 125, 30},  {2, 0, 0, 100, 60}, {3, 0, 0, 75, 30},
                 {0, 4, 6, 104, 16}, {2, -3, -2, 97, 58}, {7, 0, 0, 100, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        const PreviewPoint p = char_preview_point(c.position, 100, 50, 20, 30, c.dx, c.dy);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
}

// ---- The panel window -------------------------------------------------------------------

QLineEdit* edit(const CCharDecorationDlg& d, int id) { return static_cast<QLineEdit*>(d.control(id)); }

void click_grid(CCharDecorationDlg& d, int row, int column, bool ctrl)
{
    QWidget* grid = d.control(CCharDecorationDlg::IDC_GRID);
    const QRect r = grid->contentsRect();
    // Adding 0.5 aims at the middle of the cell, so rounding in the grid's own division cannot
    // move the click to a neighbour.
    const QPointF at(r.left() + (column + 0.5) * r.width() / 16.0, r.top() + (row + 0.5) * r.height() / 16.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, grid->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      ctrl ? Qt::ControlModifier : Qt::NoModifier);
    // sendEvent() delivers the press before it returns and does not take ownership, so the event
    // can live on the stack and callers can check the panel at once.
    QApplication::sendEvent(grid, &press);
}

QRgb pixel_in_cell(const QImage& grid_picture, QRect contents, int code)
{
    const int row = code / 16, column = code % 16;
    // Just inside the cell's top-left corner: background, not the glyph.
    return grid_picture.pixel(contents.left() + column * contents.width() / 16 + 2,
                              contents.top() + row * contents.height() / 16 + 2);
}

class CharDecorationPanel : public EngineStateTest {};

TEST_F(CharDecorationPanel, OpensWithDefaultsAndPicksCells)
{
    CCharDecorationDlg d(nullptr);
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("字符装饰"));
    EXPECT_EQ(edit(d, CCharDecorationDlg::IDC_SIZE)->text(), "40");
    EXPECT_EQ(edit(d, CCharDecorationDlg::IDC_X)->text(), "0");
    EXPECT_EQ(edit(d, CCharDecorationDlg::IDC_Y)->text(), "0");
    EXPECT_EQ(edit(d, CCharDecorationDlg::IDC_TEXT)->text(), "\\000");
    auto* position = static_cast<QComboBox*>(d.control(CCharDecorationDlg::IDC_POSITION));
    ASSERT_EQ(position->count(), 4);
    EXPECT_EQ(position->itemText(0), QStringLiteral("上"));
    EXPECT_EQ(position->itemText(3), QStringLiteral("左"));
    EXPECT_EQ(position->currentIndex(), 0);

    click_grid(d, 4, 1, false);
    EXPECT_EQ(d.state().glyph_code, 65);
    EXPECT_EQ(edit(d, CCharDecorationDlg::IDC_TEXT)->text(), "\\065");
    click_grid(d, 4, 2, true);
    EXPECT_EQ(edit(d, CCharDecorationDlg::IDC_TEXT)->text(), "\\065\\066");
    EXPECT_EQ(d.state().decoration.text, "\\065\\066");

    // The selected cell is drawn on blue, the others on white.
    QWidget* grid = d.control(CCharDecorationDlg::IDC_GRID);
    const QImage picture = grid->grab().toImage();
    // 65 is still part of the text but its cell is white: the highlight follows the code picked
    // last, not the codes in the string.
    EXPECT_EQ(QColor(pixel_in_cell(picture, grid->contentsRect(), 66)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(pixel_in_cell(picture, grid->contentsRect(), 65)), QColor(Qt::white));

    // Typed fields go into the decoration; unreadable numbers leave it.
    edit(d, CCharDecorationDlg::IDC_SIZE)->setText("55");
    edit(d, CCharDecorationDlg::IDC_X)->setText("-3");
    // A lone minus is not a number, so the y offset keeps its 0 and the expected text has no @y.
    edit(d, CCharDecorationDlg::IDC_Y)->setText("-");
    edit(d, CCharDecorationDlg::IDC_TEXT)->setText("ff");
    position->setCurrentIndex(2);
    static_cast<QCheckBox*>(d.control(CCharDecorationDlg::IDC_BOLD))->setChecked(true);
    static_cast<QCheckBox*>(d.control(CCharDecorationDlg::IDC_UNDERLINE))->setChecked(true);
    EXPECT_EQ(text_decoration_text(d.state().decoration), "@dd@x'-3'$f'MAESTRO'$s'55'$in$by$uyff");
}

TEST_F(CharDecorationPanel, TheFontListRedrawsTheGrid)
{
    CCharDecorationDlg d(nullptr);
    d.show();
    auto* fonts = static_cast<QComboBox*>(d.control(CCharDecorationDlg::IDC_FONT));
    ASSERT_GT(fonts->count(), 1);
    QWidget* grid = d.control(CCharDecorationDlg::IDC_GRID);
    // A face with letters and one drawing them differently.
    int mono = fonts->findText("Liberation Mono"), serif = fonts->findText("Liberation Serif");
    // Without both faces the two pictures could come out alike through font substitution, so the
    // comparison would prove nothing.
    if (mono < 0 || serif < 0)
        GTEST_SKIP() << "the Liberation faces are not installed";
    fonts->setCurrentIndex(mono);
    // QComboBox sends textActivated for a choice by the user, not for setCurrentIndex(), so the
    // test emits it itself.
    emit fonts->textActivated(fonts->itemText(mono));
    EXPECT_EQ(d.state().decoration.font, "Liberation Mono");
    const QImage first = grid->grab().toImage();
    fonts->setCurrentIndex(serif);
    emit fonts->textActivated(fonts->itemText(serif));
    EXPECT_EQ(d.state().decoration.font, "Liberation Serif");
    EXPECT_NE(grid->grab().toImage(), first);
}

TEST_F(CharDecorationPanel, HotkeyButtonPresetsTheDialog)
{
    CCharDecorationDlg d(nullptr);
    click_grid(d, 4, 1, false);
    edit(d, CCharDecorationDlg::IDC_SIZE)->setText("30");
    static_cast<QCheckBox*>(d.control(CCharDecorationDlg::IDC_ITALIC))->setChecked(true);
    HotkeyEntry seen;
    // The callback takes the place of running the dialog and copies its preset entry, which can
    // then be checked after OnHotKey() returns.
    d.run_hotkey_dialog = [&](CDecoHotKeyDlg& h) {
        seen = h.entry;
        EXPECT_EQ(h.windowTitle(), QStringLiteral("快捷键"));
    };
    d.OnHotKey();
    EXPECT_EQ(seen.text, "\\065");
    EXPECT_EQ(seen.font, "MAESTRO");
    EXPECT_EQ(seen.size, 30);
    EXPECT_EQ(seen.italic, 1);
    EXPECT_EQ(seen.bold, 0);
}

// ---- With its view ----------------------------------------------------------------------

class CharDecorationView : public ScoreViewTest {
protected:
    void SetUp() override
    {
        ScoreViewTest::SetUp();
        ASSERT_TRUE(buffer_.LoadFromText("X:1\r\nT:t\r\nM:4/4\r\nL:1/4\r\nK:C\r\nC D E F|\r\n"));
        ASSERT_EQ(run_script(buffer_, LineBreaking::one_line), script_run_ok);
        for (int v = 0; v < voice_count; ++v)
            append_staff_end(v);
        lorv::RecordingDeviceContext dc;
        draw_continuous(dc);
        ASSERT_GT(row_count(), 0);
        CNotarionView::Services services;
        services.render_quality = [] { return 3; };
        services.midi_device = [] { return 0; };
        services.set_midi_device = [](int) {};
        services.script_caret_position = [] { return std::pair<int, int>{0, 0}; };
        view_ = std::make_unique<CNotarionView>(CNotarionView::Role::screen_edit, services);
    }
    void TearDown() override
    {
        view_.reset();
        ScoreViewTest::TearDown();
    }
    CCrystalTextBuffer buffer_;
    std::unique_ptr<CNotarionView> view_;
};

TEST_F(CharDecorationView, InsertSendsTheDecorationToTheSelectedNote)
{
    ScriptEditBufferScope scope(&buffer_);
    // The panel takes its starting values from these fields when it opens, so they have to be set
    // first.
    view_->CharDecorationFont = "Arial";
    view_->CharDecorationSize = 24;
    view_->CharDecorationPosition = 1;
    CCharDecorationDlg* panel = OpenCharDecorationPanel(*view_);
    ASSERT_EQ(view_->CharDecorationPanel, panel);
    EXPECT_EQ(panel->state().decoration.font, "Arial");
    EXPECT_EQ(panel->state().decoration.size, 24);
    click_grid(*panel, 4, 1, false);

    // Without a selected symbol nothing changes.
    const std::string before = buffer_.GetWholeText();
    // ResetEditState() ran in SetUp() and nothing has been selected since, so the panel has no
    // note to insert at.
    panel->OnInsert();
    EXPECT_EQ(buffer_.GetWholeText(), before);

    EditState.EditRow = 0;
    // Symbol 1 of voice 0 is D; SelStart is shifted by the row's DisplayOffset(), hence the sum.
    EditState.SelStart = 1 + DisplayOffset(0);   // the note D
    panel->OnInsert();
    const std::string text = "@dr$f'Arial'$s'24'$in$bn$un\\065";
    const std::string after = buffer_.GetWholeText();
    EXPECT_NE(after.find(text), std::string::npos) << after;
    // Looked up after OnInsert(), because a reference taken earlier would dangle if the insert
    // rebuilt the voice's symbols.
    const SymbolDecorations& marks = voice_symbols[0][1].decorations;
    ASSERT_FALSE(marks.codes.empty());
    EXPECT_EQ(marks.codes[0], 500);
    ASSERT_FALSE(marks.texts.empty());
    EXPECT_EQ(marks.texts[0], text);

    // A second panel replaces the first and starts from what the first kept.
    edit(*panel, CCharDecorationDlg::IDC_SIZE)->setText("33");
    // OnOK() copies the panel's fields back to the view, which is how the 33 typed above reaches
    // the second panel.
    panel->OnOK();
    EXPECT_EQ(view_->CharDecorationSize, 33);
    EXPECT_EQ(view_->CharDecorationFont, "Arial");
    CCharDecorationDlg* second = OpenCharDecorationPanel(*view_);
    EXPECT_EQ(view_->CharDecorationPanel, second);
    EXPECT_EQ(second->state().decoration.size, 33);
    EXPECT_EQ(second->state().decoration.bold, 0);
}

}   // namespace
