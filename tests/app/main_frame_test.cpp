// The main frame: the view-mode rules, the tempo text, and the real frame
// switching modes over real scripts.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <set>

#include "app/lorv_app.h"
#include "app/lorv_doc.h"
#include "app/lorv_view.h"
#include "app/main_frame.h"
#include "app/sheet_tab_bar.h"
#include "app/view_messages.h"
#include "app/view_modes.h"
#include "engine/edit_state.h"
#include "engine/engine_entry.h"
#include "midi/playback.h"
#include "notation/engine.h"
#include "notation/engine_flags.h"
#include "notation/format.h"
#include "notation/score.h"
#include "platform/device_context_painter.h"
#include "platform/text_buffer.h"
#include "tests/app/app_test_support.h"
#include "ui/num_edit.h"

namespace {

// Turns the enumerator into text so that a failed row prints a readable name. The switch has no
// default, which lets a compiler warn about an enumerator that is added but not named here.
const char* work_name(ViewEngineWork w)
{
    switch (w) {
    case ViewEngineWork::none:
        return "none";
    case ViewEngineWork::run_one_line:
        return "run_one_line";
    case ViewEngineWork::run_as_formatted:
        return "run_as_formatted";
    case ViewEngineWork::restore_tables:
        return "restore_tables";
    case ViewEngineWork::remove_staff_ends:
        return "remove_staff_ends";
    }
    return "?";
}

// plan_view_switch only returns a plan of what to do, so the rules can be checked as a table
// without a frame or an engine.
TEST(ViewModes, SwitchTable)
{
    using W = ViewEngineWork;
    // One switch and its expected plan. An output mode of -1 means the plan leaves the output mode
    // alone.
    struct Row {
        int old_mode, new_mode;
        bool continueall;
        W engine;
        int menu;
        std::vector<int> toolbars;
        bool stop_playback, caret_to_script, backup, palettes;
        int output_mode;
    };
    // From mode 0 no engine work is planned whatever the target. The setting continueall matters
    // only from 2 to 3, where dropping the staff ends replaces a full run; from 1 to 3 the engine
    // runs either way. Mode 7 is unknown and gets the menu and bar of mode 1, but leaving mode 2
    // still stops playback.
    const Row rows[] = {
        {0, 1, false, W::none, 167, {120}, false, false, false, false, -1},
        {1, 2, false, W::run_one_line, 168, {125, 128}, false, false, false, true, 1},
        {1, 2, true, W::run_one_line, 168, {125, 128}, false, false, false, true, 1},
        {3, 2, false, W::restore_tables, 168, {125, 128}, false, false, false, true, 1},
        {0, 2, false, W::none, 168, {125, 128}, false, false, false, true, 1},
        {2, 1, false, W::none, 167, {120}, true, true, false, false, -1},
        {3, 1, true, W::none, 167, {120}, false, false, false, false, -1},
        {1, 3, false, W::run_as_formatted, 169, {156}, false, false, true, false, 2},
        {1, 3, true, W::run_as_formatted, 169, {156}, false, false, true, false, 2},
        {2, 3, false, W::run_as_formatted, 169, {156}, true, false, true, false, 2},
        {2, 3, true, W::remove_staff_ends, 169, {156}, true, false, true, false, 2},
        {0, 3, false, W::none, 169, {156}, false, false, true, false, 2},
        {2, 7, false, W::none, 167, {120}, true, false, false, false, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.old_mode << " -> " << r.new_mode << " continueall " << r.continueall);
        const ViewModePlan plan = plan_view_switch(r.old_mode, r.new_mode, r.continueall);
        EXPECT_TRUE(plan.changes);
        EXPECT_STREQ(work_name(plan.engine), work_name(r.engine));
        EXPECT_EQ(plan.menu, r.menu);
        EXPECT_EQ(plan.toolbars, r.toolbars);
        EXPECT_EQ(plan.stop_playback, r.stop_playback);
        EXPECT_EQ(plan.script_caret_from_screen, r.caret_to_script);
        EXPECT_EQ(plan.backup_tables, r.backup);
        EXPECT_EQ(plan.palettes_from_first_voice, r.palettes);
        EXPECT_EQ(plan.output_mode ? static_cast<int>(*plan.output_mode) : -1, r.output_mode);
        // These two follow from the modes and so have no column: entering mode 2 resets the edit
        // state, and only the way from 1 to 2 also leaves a caret to be taken over from the
        // script.
        EXPECT_EQ(plan.reset_edit_state, r.new_mode == 2);
        EXPECT_EQ(plan.caret_from_script_pending, r.new_mode == 2 && r.old_mode == 1);
    }
    // Switching to the current mode must give a plan with no change, no engine work and no
    // toolbars, for the unset mode 0 as well.
    for (int mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        const ViewModePlan same = plan_view_switch(mode, mode, false);
        EXPECT_FALSE(same.changes);
        EXPECT_EQ(same.engine, ViewEngineWork::none);
        EXPECT_TRUE(same.toolbars.empty());
    }
}

TEST(ViewModes, PalettesByStyle)
{
    // A tablature voice needs several bars. A style outside the three known ones, here -1 and 3,
    // gives an empty list and not a default bar.
    const std::pair<int, std::vector<int>> rows[] = {
        {STYLE_STAFF, {118}}, {STYLE_JIANPU, {127}}, {STYLE_TAB, {118, 141, 143, 154}}, {-1, {}}, {3, {}}};
    for (const auto& [style, bars] : rows) {
        SCOPED_TRACE(style);
        EXPECT_EQ(palette_bars_for_style(style), bars);
    }
}

TEST(ViewModes, CaretResetForScreenEdit)
{
    // One value, start, is expected in all the index fields together, and kind in the input kind.
    struct Row {
        int voices, style;
        int start, kind;
    };
    // Without voices the indexes are -1 and the kind is 0, whatever the style. With voices they
    // start at 0, and an unknown style such as 7 changes only the kind, to 0.
    const Row rows[] = {{0, STYLE_STAFF, -1, 0}, {0, -1, -1, 0},       {2, STYLE_STAFF, 0, 1},
                        {1, STYLE_JIANPU, 0, 2}, {3, STYLE_TAB, 0, 3}, {1, 7, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.voices << " voices, style " << r.style);
        EditState = EditStateRecord{};
        // Three fields get values that no row expects, so a field the reset forgets would be
        // noticed.
        EditState.CaretIndex = 17;
        EditState.SelEnd = 9;
        EditState.CaretHead = 4;
        reset_caret_for_screen_edit(r.voices, r.style, true);
        const EditStateRecord& s = EditState;
        for (int index : {s.EditRow, s.CaretIndex, s.CaretAnchor, s.SelAnchor, s.SelActive, s.SelStart, s.SelEnd})
            EXPECT_EQ(index, r.start);
        EXPECT_EQ(s.CaretHead, -1);
        EXPECT_EQ(s.CaretInputKind, r.kind);
        // The last argument asks for the caret to be taken from the script, but with no voices
        // there is no place to put it, so the request is dropped.
        EXPECT_EQ(s.CaretFromScriptPending, r.voices > 0 ? 1 : 0);
    }
    // The edit state is global and this test has no fixture, so it is put back to its initial
    // values by hand.
    EditState = EditStateRecord{};
}

// A leading space or plus sign is accepted, and reading stops at the first character that is no
// digit: 12abc gives 12 and 120.0 gives 120. A result outside 1 to 999 is replaced by the
// fallback, so 1000 and -5 both give 96.
TEST(ViewModes, TempoTextNeverZero)
// clang-format off
{
    const std::pair<const char*, int> rows[] = {
        {"", 96},          {"-", 96},           {"abc", 96},       {"0", 96},     {"-5", 96},
        {"00", 96},        {"1000", 96},        {"99999999999", 96}, {"2147483648", 96},
        {"120", 120},      {" 88", 88},         {"+72", 72},       {"12abc", 12}, {"120.0", 120},
        {"0120", 120},     {"1", 1},            {"999", 999},      {"\xa3\xb1\xa3\xb2", 96},
        {"0000000000120", 96},   // only the first 10 characters count: "0000000000" is 0
        // clang-format on
    };
    for (const auto& [text, expected] : rows) {
        SCOPED_TRACE(text);
        // The second argument is the fallback, returned when the text holds no usable number.
        const int tempo = tempo_from_text(text, 96);
        EXPECT_EQ(tempo, expected);
        EXPECT_GE(tempo, 1);
    }
    // Factors 1 to 8 map to consecutive commands, 32954 plus the factor. Anything else gives 0,
    // which means no item.
    EXPECT_EQ(tempo_factor_item_for(1), 32955);
    EXPECT_EQ(tempo_factor_item_for(8), 32962);
    EXPECT_EQ(tempo_factor_item_for(0), 0);
    EXPECT_EQ(tempo_factor_item_for(9), 0);
}

// ---- the real frame ----------------------------------------------------------------------

const char staff_first[] = "X:1\r\nT:Frame\r\nM:4/4\r\nL:1/4\r\nK:C\r\nV:1\r\nV:2 style=jianpu\r\n"
                           "[V:1] C D E F | G A B c |\r\n[V:2] C D E F | G A B c |\r\n";
const char jianpu_first[] = "X:1\r\nT:Frame\r\nM:4/4\r\nL:1/4\r\nK:C\r\nV:1 style=jianpu\r\n[V:1] C D E F | G4 |\r\n";
const char tab_first[] =
    "X:1\r\nT:Frame\r\nM:4/4\r\nL:1/8\r\nK:C\r\nV:1 style=tab\r\n[V:1] a0 b1 c2 d3 e0 f1 a2 b3 |\r\n";
// No V line and no notes, so the engine finds no voice and the frame has no first voice to choose
// palettes from.
const char no_voices[] = "X:1\r\nT:Only a title\r\nK:C\r\n";

// Starts the whole application on a script file. Engine tables, edit state and tool state are
// globals that outlast the application, so they are reset around each test.
class MainFrameTest : public AppFolders {
protected:
    void SetUp() override
    {
        AppFolders::SetUp();
        reset_engine_state();
    }
    void TearDown() override
    {
        // The application goes first, while the engine state and the home folder it may still use
        // are there. Only then are the globals reset and the folders removed.
        app_.reset();
        reset_engine_state();
        EditState = EditStateRecord{};
        ResetEditToolState();
        AppFolders::TearDown();
    }
    // Writes the script to a file and passes its path as the start argument, so the score comes in
    // the way a user's file would. A later call in the same test uses the same file name, so the
    // earlier application is reset before it.
    CMainFrame& open(const char* script)
    {
        const QString path = in_home("score.vqx");
        write_bytes(path, script);
        app_ = std::make_unique<CLorvApp>([](CLorvApp& a, CLorvDoc& d) -> QWidget* { return new CMainFrame(a, d); });
        EXPECT_TRUE(app_->InitInstance({path}));
        auto* frame = dynamic_cast<CMainFrame*>(app_->GetMainWindow());
        EXPECT_NE(frame, nullptr);
        // Work queued during start-up is handled here, so the tests begin with a settled frame.
        QApplication::processEvents();
        return *frame;
    }
    static std::vector<int> shown_toolbars(const CMainFrame& frame)
    {
        std::vector<int> shown;
        // isHidden tells whether a bar was switched off itself. isVisible would be false for all
        // of them in the tests that never show the frame.
        for (int id : {120, 128, 156, 125, 118, 127, 141, 143, 154, 112, 122, 129})
            if (!frame.toolbar(id)->isHidden())
                shown.push_back(id);
        // Sorted by number, so expected lists are written in ascending order and do not depend on
        // the order of the ids above.
        std::sort(shown.begin(), shown.end());
        return shown;
    }
    // Text at the end of the document, as typing in the script view would add it.
    void doc_text_append(const char* text)
    {
        CCrystalTextBuffer& buffer = app_->GetDocument()->GetTextBuffer();
        // The scripts end with a line break, so the last line is empty and the added text starts a
        // line of its own.
        const int last = buffer.GetLineCount() - 1;
        ASSERT_TRUE(buffer.InsertText(last, buffer.GetLineLength(last), text));
    }
    std::unique_ptr<CLorvApp> app_;
};

TEST_F(MainFrameTest, StartsInScriptModeWithItsMenuAndBar)
{
    CMainFrame& frame = open(staff_first);
    EXPECT_EQ(frame.view_mode(), view_mode_script);
    EXPECT_EQ(frame.current_menu(), 167);
    EXPECT_EQ(shown_toolbars(frame), std::vector<int>{120});
    ASSERT_NE(frame.zoom_combo(), nullptr);
    EXPECT_EQ(frame.zoom_combo()->count(), 10);
    EXPECT_EQ(frame.zoom_combo()->currentText(), QStringLiteral("100%"));
    // Entry 8 is a fixed choice, the page width, and not a percentage.
    EXPECT_EQ(frame.zoom_combo()->itemText(8), QString::fromUtf8("页面宽度"));
    EXPECT_EQ(frame.lorv_view()->sheet_tab_bar()->GetTabCaption(frame.lorv_view()->page_view()),
              QString::fromUtf8("页面视图"));
}

TEST_F(MainFrameTest, ScreenEditShowsThePalettesOfTheFirstVoice)
{
    struct Row {
        const char* name;
        const char* script;
        std::vector<int> toolbars;
        int caret_kind;
    };
    // The staff script has a second voice in jianpu style, but bar 127 is not expected: only the
    // first voice decides the palettes.
    const Row rows[] = {
        {"staff", staff_first, {118, 125, 128}, 1},
        {"jianpu", jianpu_first, {125, 127, 128}, 2},
        {"tablature", tab_first, {118, 125, 128, 141, 143, 154}, 3},
        {"no voices", no_voices, {125, 128}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CMainFrame& frame = open(r.script);
        frame.OnSwitchViewMode(view_mode_screen_edit);
        EXPECT_EQ(frame.view_mode(), view_mode_screen_edit);
        EXPECT_EQ(frame.current_menu(), 168);
        EXPECT_EQ(shown_toolbars(frame), r.toolbars);
        EXPECT_EQ(output_mode, OutputMode::continuous);
        EXPECT_EQ(EditState.CaretInputKind, r.caret_kind);
        // Kind 0 occurs only in the row without voices, where the indexes must be -1 because there
        // is no symbol to stand on.
        const int start = r.caret_kind == 0 ? -1 : 0;
        EXPECT_EQ(EditState.EditRow, start);
        EXPECT_EQ(EditState.SelEnd, start);
        EXPECT_FALSE(frame.lorv_view()->screen_edit_view()->isHidden());
        // The run for screen editing adds a staff end to each voice. Without voices the loop
        // checks nothing.
        for (int v = 0; v < voice_count; ++v)
            EXPECT_EQ(voice_table[v].staff_end_added, 1) << "voice " << v;
        // The next row starts a new application, so this one and its voices must be gone first.
        // Otherwise the row without voices could find those of the row before.
        app_.reset();
        reset_engine_state();
    }
}

TEST_F(MainFrameTest, TheSameModeAgainDoesNothing)
{
    CMainFrame& frame = open(staff_first);
    frame.OnSwitchViewMode(view_mode_screen_edit);
    // The count of the first run is the measure for whether the engine has run again: the text
    // added below changes it only through a run.
    const int symbols = voice_table[0].symbol_count;
    // Text added after the run: a second switch to screen edit must not run
    // the engine again, nor touch the mode word.
    doc_text_append("[V:1] C D E F |\r\n");
    // 77 stands for no expected mode, so a switch that wrote either of the usual ones would be
    // noticed.
    output_mode = static_cast<OutputMode>(77);
    frame.OnSwitchViewMode(view_mode_screen_edit);
    EXPECT_EQ(static_cast<int>(output_mode), 77);
    EXPECT_EQ(voice_table[0].symbol_count, symbols);
    // Leaving and entering again runs it: the new bar is there.
    frame.OnSwitchViewMode(view_mode_script);
    frame.OnSwitchViewMode(view_mode_screen_edit);
    // Going from script to screen edit plans a new run, which adds the four notes and the bar line
    // to the first voice.
    EXPECT_GT(voice_table[0].symbol_count, symbols);
}

TEST_F(MainFrameTest, PageViewAfterScreenEditRunsTheEngineUnlessContinueall)
{
    for (const bool continueall : {false, true}) {
        SCOPED_TRACE(continueall ? "continueall" : "line breaks as written");
        CMainFrame& frame = open(staff_first);
        frame.OnSwitchViewMode(view_mode_screen_edit);
        ASSERT_EQ(voice_table[0].staff_end_added, 1);
        const int symbols = voice_table[0].symbol_count - 1;   // without the staff end
        // Added after the screen-edit run, so the tables know nothing of this bar until the engine
        // runs again.
        doc_text_append("[V:1] C D E F |\r\n");
        // Set after the score was read, since it must be in force at the moment of the switch to
        // page view.
        saved_format.continueall = continueall ? 1 : 0;
        frame.OnSwitchViewMode(view_mode_page);
        EXPECT_EQ(frame.view_mode(), view_mode_page);
        EXPECT_EQ(frame.current_menu(), 169);
        EXPECT_EQ(shown_toolbars(frame), std::vector<int>{156});
        EXPECT_EQ(output_mode, OutputMode::paged);
        EXPECT_FALSE(frame.lorv_view()->page_view()->isHidden());
        // With continueall the tables are kept and only lose their staff ends, so the new bar is
        // missing. Otherwise the engine runs again and the count grows.
        if (continueall)
            EXPECT_EQ(voice_table[0].symbol_count, symbols);
        else
            EXPECT_GT(voice_table[0].symbol_count, symbols);
        // Both ways have to end without the added staff ends, which belong to the one-line layout
        // of screen editing.
        for (int v = 0; v < voice_count; ++v)
            EXPECT_EQ(voice_table[v].staff_end_added, 0) << "voice " << v;
        app_.reset();
        reset_engine_state();
    }
}

TEST_F(MainFrameTest, PageViewChecksTheTempoFactorOfTheBeatUnit)
{
    CMainFrame& frame = open(staff_first);
    // Moved away from entry 3 first, so the check shows that the switch to page view sets the
    // zoom.
    frame.zoom_combo()->setCurrentIndex(0);
    frame.OnSwitchViewMode(view_mode_page);
    EXPECT_EQ(frame.zoom_combo()->currentIndex(), 3);
    EXPECT_TRUE(frame.action(32955)->isChecked());
    EXPECT_FALSE(frame.action(32962)->isChecked());
    frame.OnCommand(32962);
    // The command stores the factor as quarters: 8 over 4 is x 2.00, and the item for factor 1
    // would be x 0.25.
    EXPECT_EQ(tempo_unit_num, 8);
    EXPECT_EQ(tempo_unit_den, 4);
    EXPECT_TRUE(frame.action(32962)->isChecked());
    // The items exclude each other, so checking one must clear the one before.
    EXPECT_FALSE(frame.action(32955)->isChecked());
}

TEST_F(MainFrameTest, DropDownMenusOfTempoFactorAndPages)
{
    CMainFrame& frame = open(staff_first);
    // Shown for real because the menu's position is compared with that of its button on the
    // screen.
    frame.show();
    struct Row {
        int mode, button;
        std::vector<const char*> items;
    };
    const Row rows[] = {
        {view_mode_screen_edit,
         32963,
         {"x 0.25", "x 0.50", "x 0.75", "x 1.00", "x 1.25", "x 1.50", "x 1.75", "x 2.00"}},
        {view_mode_page, 32890, {"两页", "三页", "四页", "六页", "八页"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.button);
        frame.OnSwitchViewMode(r.mode);
        QApplication::processEvents();
        // The call must return with the menu still open, because the next line looks for it as the
        // active popup.
        frame.OnToolbarDropDown(r.button);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        std::vector<QString> texts;
        for (QAction* a : menu->actions())
            texts.push_back(a->text());
        std::vector<QString> expected;
        for (const char* t : r.items)
            expected.push_back(QString::fromUtf8(t));
        EXPECT_EQ(texts, expected);
        // Each button is looked for on the bar of its own mode, 156 in page view and 128 in screen
        // edit, by an object name made from its command number.
        const QWidget* button = frame.toolbar(r.mode == view_mode_page ? 156 : 128)
                                    ->findChild<QToolButton*>(QStringLiteral("button_%1").arg(r.button));
        ASSERT_NE(button, nullptr);
        // The menu's top left corner sits on the button's bottom left corner. Both are in screen
        // coordinates, hence the mapping.
        EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, button->height())));
        // Closed so that the next row cannot find this menu as the active popup.
        menu->close();
    }
}

TEST_F(MainFrameTest, TempoEditNeverLeavesZeroAndTicksStayPositive)
{
    CMainFrame& frame = open(staff_first);
    frame.OnSwitchViewMode(view_mode_screen_edit);
    EXPECT_EQ(frame.tempo_edit()->text(), QString::number(tempo_bpm));
    // Includes states that occur half-way through typing, such as an empty field or a lone minus
    // sign. The tempo is checked right after each text, because the edit takes effect at once.
    for (const char* text : {"157", "", "-", "0", "999999999999", "abc", "999"}) {
        SCOPED_TRACE(text);
        frame.tempo_edit()->setText(QString::fromLatin1(text));
        EXPECT_GE(tempo_bpm, 1);
        frame.OnCommand(32962);   // x 2.00
        // Doubling the speed shortens a tick. At tempo 999 it is shortest, and the whole number of
        // milliseconds must still not become 0.
        EXPECT_GE(score_milliseconds_per_tick(), 1);
    }
    frame.tempo_edit()->setText(QStringLiteral("157"));
    frame.tempo_edit()->setText(QStringLiteral("-"));
    // Text without a usable number keeps the last valid tempo, so 157 remains although the field
    // shows only a minus sign.
    EXPECT_EQ(tempo_bpm, 157);
}

TEST_F(MainFrameTest, PaletteMessageShowsTheBarsOfAStyle)
{
    CMainFrame& frame = open(staff_first);
    frame.OnSwitchViewMode(view_mode_screen_edit);
    struct Row {
        int style;
        std::vector<int> toolbars;
    };
    // The order matters for style 9, which must leave the jianpu bars of the row before in place.
    // Bars 125 and 128 belong to screen edit itself and stay through all rows.
    const Row rows[] = {{STYLE_TAB, {118, 125, 128, 141, 143, 154}},
                        {STYLE_JIANPU, {125, 127, 128}},
                        {9, {125, 127, 128}},   // not a style: nothing changes
                        {STYLE_STAFF, {118, 125, 128}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.style);
        ASSERT_TRUE(lorv::send_message(frame.handle(), kShowPaletteBarsMessage, lorv::MessageWParam(r.style), 0));
        EXPECT_EQ(shown_toolbars(frame), r.toolbars);
    }
}

TEST_F(MainFrameTest, LeavingScreenEditPutsTheScriptCaretOnTheCaretSymbol)
{
    CMainFrame& frame = open(staff_first);
    frame.OnSwitchViewMode(view_mode_screen_edit);
    // The screen view's drawing stores the continuous layout that display
    // indexes refer to.
    QImage image(1600, 400, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before anything is drawn on it.
    image.fill(Qt::white);
    {
        // The inner block ends the device context before the painter, and the painter before the
        // image is left alone.
        QPainter painter(&image);
        lorv::PaintDeviceContext dc(&painter, lorv::Rect{0, 0, image.width(), image.height()});
        draw_continuous(dc);
    }
    ASSERT_GT(row_count(), 0);
    CCrystalTextBuffer& buffer = app_->GetDocument()->GetTextBuffer();
    struct Row {
        int voice_symbol;
        const char* token;
    };
    // Symbols are counted from 0 and bar lines count too: in C D E F | G, E is symbol 2 and G is
    // symbol 5, because the bar line is symbol 4.
    for (const Row& r : {Row{2, "E"}, Row{5, "G"}}) {
        SCOPED_TRACE(r.token);
        // In the first pass the frame is already in this mode and nothing happens. In the second
        // it returns from the script. Entering resets the caret, so the fields are set only
        // afterwards.
        frame.OnSwitchViewMode(view_mode_screen_edit);
        EditState.EditRow = 0;
        // Display indexes run over the stored layout, so the row's offset is added to the symbol's
        // number within its voice.
        EditState.CaretIndex = DisplayOffset(0) + r.voice_symbol;
        frame.OnSwitchViewMode(view_mode_script);
        const text_position at = frame.lorv_view()->script_view()->GetCursorPos();
        EXPECT_EQ(at.line, 7);
        // The position is checked against the buffer before it is used to index into the line
        // below.
        ASSERT_GE(at.line, 0);
        ASSERT_LT(at.line, buffer.GetLineCount());
        EXPECT_EQ(std::string(buffer.GetLineChars(at.line) + at.ch, 1), r.token);
        EXPECT_FALSE(frame.lorv_view()->script_view()->IsSelection());
        // Back to screen edit without a new drawing: the stored layout stays.
        ASSERT_GT(row_count(), 0);
    }
}

TEST_F(MainFrameTest, SheetTabsSwitchTheMode)
{
    CMainFrame& frame = open(staff_first);
    CLorvView* view = frame.lorv_view();
    // The script tab comes last because the frame starts in script mode, where activating it first
    // would change nothing.
    const std::pair<QWidget*, int> rows[] = {{view->page_view(), view_mode_page},
                                             {view->screen_edit_view(), view_mode_screen_edit},
                                             {view->script_view(), view_mode_script}};
    for (const auto& [tab, mode] : rows) {
        SCOPED_TRACE(mode);
        view->sheet_tab_bar()->ActivateTab(tab);
        // The tab reaches the frame by way of the view's message, so waiting events are handled
        // before the mode is read.
        QApplication::processEvents();
        EXPECT_EQ(frame.view_mode(), mode);
        EXPECT_FALSE(tab->isHidden());
    }
}

}   // namespace

namespace {

// The frame's File menu action of a command, in the menu shown now.
QAction* file_menu_action(CMainFrame& frame, int command)
{
    // Looked up anew on each call, because each mode has a menu of its own and an action found in
    // one mode need not be in the next.
    const QList<QAction*> menus = frame.menuBar()->actions();
    // The File menu is taken to be the first on the bar. An empty bar or an entry without a menu
    // gives null, which callers must check.
    if (menus.isEmpty() || !menus.front()->menu())
        return nullptr;
    // Looks at the menu's direct entries only. Commands inside submenus are not found.
    for (QAction* a : menus.front()->menu()->actions())
        if (a->data().toInt() == command)
            return a;
    return nullptr;
}

}   // namespace

// Print setup sits in every mode's File menu and opens the page setup;
// closing that comes back to the frame.
TEST_F(MainFrameTest, PrintSetupInTheFileMenuOfEveryMode)
{
    CMainFrame& frame = open(staff_first);
    for (int mode : {view_mode_script, view_mode_screen_edit, view_mode_page}) {
        SCOPED_TRACE(mode);
        frame.OnSwitchViewMode(mode);
        QAction* setup = file_menu_action(frame, 57606);
        ASSERT_NE(setup, nullptr);
        EXPECT_EQ(setup->text(), QString::fromUtf8("打印设置(&R)..."));
        EXPECT_TRUE(setup->isEnabled());
    }
    QString opened;
    // Triggering the command blocks until its dialog is closed, so the closing has to be queued
    // beforehand. The timer fires once the dialog runs its own event loop. If no dialog opens, the
    // name stays empty and the comparison fails.
    QTimer::singleShot(0, [&opened] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // The class name is read from the widget's meta object, so the test needs no cast to
            // the dialog's type.
            opened = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    file_menu_action(frame, 57606)->trigger();
    EXPECT_EQ(opened, QStringLiteral("QPageSetupDialog"));
}

// The check items of the View menu show their check mark, not an empty
// picture square.
TEST_F(MainFrameTest, ViewChecksCarryNoPlaceholderIcon)
{
    CMainFrame& frame = open(staff_first);
    // Collects the commands that were found. Without it the test would pass if neither item
    // existed, since the checks sit inside the loop.
    std::set<int> seen;
    for (QAction* menu : frame.menuBar()->actions()) {
        // Entries of the menu bar that open no menu have no actions to look at.
        if (!menu->menu())
            continue;
        for (QAction* a : menu->menu()->actions()) {
            const int command = a->data().toInt();
            if (command == 59392 || command == 59393) {
                seen.insert(command);
                EXPECT_TRUE(a->isCheckable()) << command;
                EXPECT_TRUE(a->icon().isNull()) << command;
            }
        }
    }
    EXPECT_EQ(seen, (std::set<int>{59392, 59393}));
    // Toolbar commands keep their pictures.
    ASSERT_NE(file_menu_action(frame, 57603), nullptr);
    // Shows that the missing icons are particular to the check items and that menu pictures are
    // not switched off altogether.
    EXPECT_FALSE(file_menu_action(frame, 57603)->icon().isNull());
}
