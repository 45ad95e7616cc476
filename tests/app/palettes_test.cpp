// The palettes: what each command stores, what shows checked, the drop-down
// popup's layout and placement, and its life in the real frame.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QStyleOptionToolButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <functional>

#include "app/lorv_app.h"
#include "app/main_frame.h"
#include "app/palettes.h"
#include "app/toolbar_icons.h"
#include "editing/edit_tool_state.h"
#include "engine/engine_entry.h"
#include "tests/app/app_test_support.h"

namespace {

// The two records a palette command works on: the tool choices, and the frame's memory of the
// drop-down choices and button states. Default construction gives the start state of both.
struct ToolsAndFrame {
    EditToolStateRecord tools;
    PaletteFrameState frame;
};

// Each row feeds its commands in order to apply_palette_command, beginning from a fresh state. The
// expect function edits a second fresh state, so whatever it leaves alone must still hold its
// default, and a command that changes some other compared field is caught as well.
TEST(Palettes, CommandTable)
{
    struct Row {
        const char* name;
        std::vector<int> commands;
        std::function<void(ToolsAndFrame&)> expect;   // edits the start state into the expected one
        // What the last command reports: the drop-down button whose picture changes, 0 for bar
        // lines, 1 for accidentals, 2 for beams and -1 for none, and the command whose picture it
        // takes.
        int icon_slot, icon_command;
        bool close_popup;
    };
    // In these rows symbol_kind becomes 2 for a note, 3 for a rest, 4 for a bar line and 11 for a
    // note while a decoration is set.
    const Row rows[] = {
        {"note value",
         {32792},
         [](ToolsAndFrame& e) {
             e.tools.note_value = 32792;
             e.tools.symbol_kind = 2;
         },
         -1,
         0,
         false},
        {"note value with the decoration toggle set",
         {32809, 32792},
         [](ToolsAndFrame& e) {
             // The decoration stays set when a note value is chosen, and it turns the kind from 2
             // into 11.
             e.tools.grace_tool = 32809;
             e.tools.note_value = 32792;
             e.tools.symbol_kind = 11;
         },
         -1,
         0,
         false},
        {"a rest value is always a rest",
         {32809, 32800},
         [](ToolsAndFrame& e) {
             // The rest wins over the decoration: the kind is 3 although grace_tool stays set. In
             // the row after this one, a second press of 32809 clears grace_tool but does not
             // bring the old kind back.
             e.tools.grace_tool = 32809;
             e.tools.note_value = 32800;
             e.tools.symbol_kind = 3;
         },
         -1,
         0,
         false},
        {"decoration toggled off keeps the kind",
         {32809, 32809},
         [](ToolsAndFrame& e) { e.tools.symbol_kind = 11; },
         -1,
         0,
         false},
        {"jianpu note",
         {32783},
         [](ToolsAndFrame& e) {
             e.tools.jianpu_note = 32783;
             e.tools.symbol_kind = 2;
         },
         -1,
         0,
         false},
        {"jianpu note with decoration",
         {32833, 32787},
         [](ToolsAndFrame& e) {
             e.tools.grace_tool = 32833;
             e.tools.jianpu_note = 32787;
             e.tools.symbol_kind = 11;
         },
         -1,
         0,
         false},
        {"jianpu rest",
         {32833, 32788},
         [](ToolsAndFrame& e) {
             // 32788 is the rest among the jianpu notes, so it gives 3 where 32787 in the row
             // before gives 11.
             e.tools.grace_tool = 32833;
             e.tools.jianpu_note = 32788;
             e.tools.symbol_kind = 3;
         },
         -1,
         0,
         false},
        {"jianpu value and octave",
         {32816, 32822},
         [](ToolsAndFrame& e) {
             // Value and octave fill their own fields and leave symbol_kind at its default.
             e.tools.jianpu_value = 32816;
             e.tools.octave = 32822;
         },
         -1,
         0,
         false},
        {"staff dots toggle", {32828, 32828}, [](ToolsAndFrame&) {}, -1, 0, false},
        {"staff dots change", {32827, 32829}, [](ToolsAndFrame& e) { e.tools.staff_dots = 32829; }, -1, 0, false},
        {"jianpu dots", {32831}, [](ToolsAndFrame& e) { e.tools.jianpu_dots = 32831; }, -1, 0, false},
        {"fret",
         {32845},
         [](ToolsAndFrame& e) {
             e.tools.fret = 32845;
             e.tools.symbol_kind = 2;
         },
         -1,
         0,
         false},
        {"pluck",
         {32840},
         [](ToolsAndFrame& e) {
             // Frets and plucks share the field fret, so choosing one replaces the other.
             e.tools.fret = 32840;
             e.tools.symbol_kind = 2;
         },
         -1,
         0,
         false},
        {"bar type from the popup",
         {32767},
         [](ToolsAndFrame& e) {
             // A choice from the popup is also kept in bar_choice for the button to use later, but
             // it does not switch bar_button on.
             e.tools.bar_type = 32767;
             e.frame.bar_choice = 32767;
             e.tools.symbol_kind = 4;
         },
         0,
         32767,
         true},
        {"bar button on takes the last choice",
         {32767, 32789},
         [](ToolsAndFrame& e) {
             // The button takes its bar type from bar_choice, here 32767. Its outcome asks for no
             // new picture and does not close a popup. A second press takes the bar type away,
             // while symbol_kind stays 4, as the next row shows.
             e.tools.bar_type = 32767;
             e.frame.bar_choice = 32767;
             e.tools.symbol_kind = 4;
             e.frame.bar_button = true;
         },
         -1,
         0,
         false},
        {"bar button twice gives no bar type",
         {32789, 32789},
         [](ToolsAndFrame& e) { e.tools.symbol_kind = 4; },
         -1,
         0,
         false},
        {"bar option toggles", {32762, 32762}, [](ToolsAndFrame&) {}, -1, 0, true},
        {"bar option changes", {32762, 32763}, [](ToolsAndFrame& e) { e.tools.bar_option = 32763; }, -1, 0, true},
        {"accidental from the popup leaves the button off",
         {32812},
         [](ToolsAndFrame& e) {
             // Same pattern as the bar types, except that symbol_kind is left alone.
             e.tools.accidental = 32812;
             e.frame.accidental_choice = 32812;
         },
         1,
         32812,
         true},
        {"accidental button on",
         {32915},
         [](ToolsAndFrame& e) {
             // Nothing was chosen before, so the button applies the starting choice, 32810. In the
             // next row the second press clears accidental but keeps accidental_choice at 32813
             // for another press.
             e.tools.accidental = 32810;
             e.frame.accidental_button = true;
         },
         -1,
         0,
         false},
        {"accidental button on then off",
         {32813, 32915, 32915},
         [](ToolsAndFrame& e) { e.frame.accidental_choice = 32813; },
         -1,
         0,
         false},
        {"beam tool", {32871}, [](ToolsAndFrame& e) { e.tools.beam_tool = 32871; }, 2, 32871, true},
        {"tempo factor", {32958}, [](ToolsAndFrame& e) { e.frame.tempo_factor_item = 32958; }, -1, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ToolsAndFrame state, expected;
        r.expect(expected);
        PaletteOutcome last;
        for (int c : r.commands) {
            // Overwritten by each command, so the outcome compared below is that of the last one;
            // handled is checked for every one.
            last = apply_palette_command(state.tools, state.frame, c);
            EXPECT_TRUE(last.handled) << c;
        }
        // Compared one by one so that a failure names its field. No row sets edit_tool, so it must
        // keep its default throughout.
        const EditToolStateRecord& t = state.tools;
        const EditToolStateRecord& x = expected.tools;
        EXPECT_EQ(t.symbol_kind, x.symbol_kind);
        EXPECT_EQ(t.beam_tool, x.beam_tool);
        EXPECT_EQ(t.grace_tool, x.grace_tool);
        EXPECT_EQ(t.staff_dots, x.staff_dots);
        EXPECT_EQ(t.bar_option, x.bar_option);
        EXPECT_EQ(t.bar_type, x.bar_type);
        EXPECT_EQ(t.accidental, x.accidental);
        EXPECT_EQ(t.note_value, x.note_value);
        EXPECT_EQ(t.jianpu_value, x.jianpu_value);
        EXPECT_EQ(t.edit_tool, x.edit_tool);
        EXPECT_EQ(t.octave, x.octave);
        EXPECT_EQ(t.jianpu_dots, x.jianpu_dots);
        EXPECT_EQ(t.jianpu_note, x.jianpu_note);
        EXPECT_EQ(t.fret, x.fret);
        EXPECT_EQ(state.frame.accidental_choice, expected.frame.accidental_choice);
        EXPECT_EQ(state.frame.bar_choice, expected.frame.bar_choice);
        EXPECT_EQ(state.frame.accidental_button, expected.frame.accidental_button);
        EXPECT_EQ(state.frame.bar_button, expected.frame.bar_button);
        EXPECT_EQ(state.frame.tempo_factor_item, expected.frame.tempo_factor_item);
        EXPECT_EQ(last.icon_slot, r.icon_slot);
        EXPECT_EQ(last.icon_command, r.icon_command);
        EXPECT_EQ(last.close_popup, r.close_popup);
    }
}

TEST(Palettes, OtherCommandsAreNotThePalettes)
{
    // 32916 opens the beam popup but is not handled as a command, unlike the drop-down buttons
    // 32789 and 32915, which toggle.
    for (int c : {57600, 32949, 32953, 32916, 32963, 32806, 32875, 32771, 0}) {
        SCOPED_TRACE(c);
        ToolsAndFrame state;
        const PaletteOutcome out = apply_palette_command(state.tools, state.frame, c);
        EXPECT_FALSE(out.handled);
        EXPECT_EQ(state.tools.symbol_kind, EditToolStateRecord{}.symbol_kind);
        EXPECT_EQ(state.tools.note_value, EditToolStateRecord{}.note_value);
        // Starts as true, so the check below proves that the call wrote false.
        bool handled = true;
        palette_command_checked(state.tools, state.frame, c, handled);
        EXPECT_FALSE(handled);
    }
}

TEST(Palettes, CheckedButtons)
{
    // All commands go into one state, so none may disturb what an earlier one set. The bar button
    // 32789 comes after 32766 and takes it over as its type, so both show checked. 32915 stays
    // unchecked, because choosing 32811 does not press the accidental button.
    ToolsAndFrame s;
    for (int c : {32793, 32784, 32817, 32825, 32828, 32830, 32850, 32766, 32763, 32811, 32873, 32789, 32960})
        apply_palette_command(s.tools, s.frame, c);
    // clang-format off
    const std::pair<int, bool> rows[] = {
        {32793, true},  {32792, false}, {32784, true},  {32817, true}, {32825, true}, {32828, true},
        {32830, true},  {32850, true},  {32840, false}, {32766, true}, {32764, false}, {32763, true},
        {32811, false}, {32873, false},   // accidental and beam palettes show no choice
        {32789, true},  {32915, false}, {32960, true},  {32955, false}};
    // clang-format on
    for (const auto& [command, checked] : rows) {
        SCOPED_TRACE(command);
        // Starts as false, the reverse of the test above, so a call that does not set it fails.
        bool handled = false;
        EXPECT_EQ(palette_command_checked(s.tools, s.frame, command, handled), checked);
        EXPECT_TRUE(handled);
    }
}

TEST(Palettes, PopupLayout)
{
    const QSize b(24, 22);
    struct Row {
        int buttons, rows, columns;
        QSize size;
    };
    // There are at most three columns, plus room for one more button each way: four buttons take 2
    // rows, so the popup is 3 * 24 + 24 = 96 wide and 2 * 22 + 22 = 66 high. With no buttons the
    // size is a default QSize, which is -1 by -1 and not 0 by 0.
    const Row rows[] = {{1, 1, 1, {48, 44}}, {3, 1, 3, {96, 44}}, {4, 2, 3, {96, 66}},
                        {9, 3, 3, {96, 88}}, {7, 3, 3, {96, 88}}, {0, 0, 0, {}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.buttons);
        const PopupLayout layout = popup_layout(r.buttons, b);
        EXPECT_EQ(layout.rows, r.rows);
        EXPECT_EQ(layout.columns, r.columns);
        EXPECT_EQ(layout.size, r.size);
    }
}

// The popup wants to stand 8 right of the button's left edge and 4 below its bottom, where the
// button's place is counted from the toolbar's corner. If it would leave the screen it is pushed
// back to the edge.
TEST(Palettes, PopupStaysOnTheScreen)
{
    const QRect screen(0, 0, 800, 600);
    struct Row {
        const char* name;
        QRect toolbar, button;
        QPoint at;
    };
    const QSize popup(96, 88);
    // In the second row it would span 600 + 150 + 8 = 758 to 854, so it moves left to 704. In the
    // third it would start at 560 + 24 + 4 = 588 and end at 676, so it moves up to 512.
    const Row rows[] = {
        {"below the button", {100, 50, 300, 26}, {30, 2, 24, 22}, {100 + 30 + 8, 50 + 24 + 4}},
        {"right edge", {600, 50, 200, 26}, {150, 2, 24, 22}, {800 - 96, 78}},
        {"bottom edge", {100, 560, 300, 26}, {30, 2, 24, 22}, {138, 600 - 88}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(popup_position(r.toolbar, r.button, popup, screen), r.at);
    }
}

TEST(Palettes, FixedToolbarWrapsOnlyWhileFloating)
{
    // A position is the index of the last button in a row, so seven buttons in two columns break
    // after 1, 3 and 5. Six give the same list, because a full last row has its break too.
    EXPECT_EQ(CToolBarFixed::wrap_positions(7, 2, true), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(CToolBarFixed::wrap_positions(6, 2, true), (std::vector<int>{1, 3, 5}));
    EXPECT_TRUE(CToolBarFixed::wrap_positions(7, 2, false).empty());
}

TEST(Palettes, FloatingPaletteShowsTwoColumns)
{
    CToolBarFixed bar(QStringLiteral("jianpu"), 2);
    std::vector<QAction*> actions;
    for (int c = 32781; c <= 32785; ++c) {
        actions.push_back(bar.addAction(command_icon(c), QString::number(c)));
        actions.back()->setData(c);
    }
    // Sending the signal by hand stands in for dragging the bar loose; the bar switches to its
    // grid in answer to it.
    emit bar.topLevelChanged(true);
    ASSERT_TRUE(bar.shows_grid());
    auto* grid = bar.findChild<QGridLayout*>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->rowCount(), 3);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // The grid fills row by row: the fifth action, i = 4, sits at row 2, column 0, which is
        // why five buttons need 3 rows. The button must carry the same QAction, so that its
        // checked state and its trigger stay shared with the bar.
        auto* button = qobject_cast<QToolButton*>(grid->itemAtPosition(i / 2, i % 2)->widget());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->defaultAction(), actions[size_t(i)]);
    }
    // Docking must give the bar its own actions back, the same objects in the same order.
    emit bar.topLevelChanged(false);
    EXPECT_FALSE(bar.shows_grid());
    const QList<QAction*> docked = bar.actions();
    ASSERT_EQ(docked.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(docked[i], actions[size_t(i)]) << i;
}

TEST(Palettes, ImagesAreDrawnAndDistinct)
{
    // Every palette button has a picture of its own, so buttons can be told apart.
    std::vector<std::pair<int, QImage>> seen;
    // First and last command of each range, both included. Numbers between the ranges, such as the
    // drop-down button 32789, are not part of this check.
    for (int first_last[][2] = {{32781, 32788},
                                {32790, 32796},
                                {32798, 32804},
                                {32810, 32814},
                                {32815, 32832},
                                {32840, 32865},
                                {32762, 32770},
                                {32866, 32874}};
         const auto& range : first_last)
        for (int c = range[0]; c <= range[1]; ++c) {
            SCOPED_TRACE(c);
            const QImage image = command_image(c);
            EXPECT_EQ(image.size(), QSize(16, 15));
            bool drawn = false;
            // One pixel with any alpha is enough; this catches a command whose image was left
            // transparent.
            for (int y = 0; y < image.height() && !drawn; ++y)
                for (int x = 0; x < image.width() && !drawn; ++x)
                    drawn = qAlpha(image.pixel(x, y)) > 0;
            EXPECT_TRUE(drawn);
            // Compared with all images before it, across the ranges as well, so a new command
            // needs a picture that no other listed command has.
            for (const auto& [other, picture] : seen)
                EXPECT_NE(picture, image) << "same as " << other;
            seen.emplace_back(c, image);
        }
}

// On a screen of ratio 2 the buttons show pictures drawn at that resolution:
// the icon hands Qt the device picture, with edges finer than the logical
// pixels (a logical picture enlarged would have every 2 x 2 block flat).
TEST(Palettes, IconsCarryDevicePictures)
{
    for (const int c : {32790, 32793, 32811, 33118, 32951}) {
        SCOPED_TRACE(c);
        const QImage device = command_image(c, 2);
        ASSERT_EQ(device.size(), QSize(32, 30));
        EXPECT_EQ(device.devicePixelRatio(), 2);
        int mixed = 0;
        // Steps by 2 so that each of the 16 * 15 = 240 blocks is looked at once; the comparison
        // adds 1 for a block whose four pixels are not all equal.
        for (int y = 0; y + 1 < device.height(); y += 2)
            for (int x = 0; x + 1 < device.width(); x += 2) {
                const QRgb p = device.pixel(x, y);
                mixed += device.pixel(x + 1, y) != p || device.pixel(x, y + 1) != p || device.pixel(x + 1, y + 1) != p;
            }
        EXPECT_GT(mixed, 3);
        const QImage shown = command_icon(c).pixmap(QSize(16, 15), 2.0).toImage();
        // QImage also compares formats, and a picture that went through a pixmap may come back in
        // another one, so it is converted first.
        EXPECT_EQ(shown.convertToFormat(device.format()), device);
        EXPECT_EQ(command_icon(c).pixmap(QSize(16, 15), 1.0).toImage().convertToFormat(device.format()),
                  command_image(c));
    }
}

class PalettePopupTest : public AppFolders {
protected:
    void SetUp() override
    {
        // The base class goes first because in_home below relies on its folders. The engine and
        // tool state is global, so it is reset before the app starts, or choices from an earlier
        // test would carry over.
        AppFolders::SetUp();
        reset_engine_state();
        ResetEditToolState();
        const QString path = in_home("score.vqx");
        write_bytes(path, "X:1\r\nT:P\r\nK:C\r\nV:1\r\n[V:1] C D E F |\r\n");
        // The app gets a factory for its window, so a real CMainFrame is made and then fetched
        // back through GetMainWindow.
        app_ = std::make_unique<CLorvApp>([](CLorvApp& a, CLorvDoc& d) -> QWidget* { return new CMainFrame(a, d); });
        ASSERT_TRUE(app_->InitInstance({path}));
        frame_ = dynamic_cast<CMainFrame*>(app_->GetMainWindow());
        ASSERT_NE(frame_, nullptr);
        frame_->OnSwitchViewMode(2);
        // Lets work queued by opening the file and switching the view finish before a test looks
        // at the frame.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The app goes before the global state is reset, so it never runs on state that was
        // changed under it. frame_ must not be used after this.
        app_.reset();
        reset_engine_state();
        ResetEditToolState();
        AppFolders::TearDown();
    }
    std::unique_ptr<CLorvApp> app_;
    // Borrowed: it is the main window of app_ and is not deleted here.
    CMainFrame* frame_ = nullptr;
};

TEST_F(PalettePopupTest, ShowsTheSourceButtonsAndChecksOnlyBarChoices)
{
    // All four fields get a value, so an empty checked list for accidentals and beams means that
    // the popup does not show the choice, not that there is none.
    EditToolState.bar_type = 32766;
    EditToolState.bar_option = 32762;
    EditToolState.accidental = 32811;
    EditToolState.beam_tool = 32869;
    struct Row {
        int button;
        std::vector<int> commands, checked;
    };
    // Button order counts: the bar types come first and the options 32762 and 32763 last, although
    // their numbers are lower. A type and an option can be checked together.
    const Row rows[] = {
        {32789, {32764, 32765, 32766, 32767, 32768, 32769, 32770, 32762, 32763}, {32766, 32762}},
        {32915, {32810, 32811, 32812, 32813, 32814}, {}},
        {32916, {32866, 32867, 32868, 32869, 32870, 32871, 32872, 32873, 32874}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.button);
        frame_->OnToolbarDropDown(r.button);
        CToolbarPopup* popup = frame_->palette_popup();
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->palette_visible());
        std::vector<int> commands, checked;
        for (QToolButton* b : popup->buttons()) {
            // The property lorv_command ties a button to its command number; both lists are filled
            // in button order.
            commands.push_back(b->property("lorv_command").toInt());
            if (b->isChecked())
                checked.push_back(commands.back());
        }
        EXPECT_EQ(commands, r.commands);
        EXPECT_EQ(checked, r.checked);
        popup->hide();
        EXPECT_FALSE(popup->palette_visible());
    }
}

TEST_F(PalettePopupTest, AChoiceClosesThePopupAfterItsClick)
{
    frame_->OnToolbarDropDown(32789);
    // QPointer turns null when the popup is destroyed, so the test can tell a popup that was let
    // go from one that was deleted.
    QPointer<CToolbarPopup> popup = frame_->palette_popup();
    ASSERT_TRUE(popup);
    QToolButton* double_bar = nullptr;
    for (QToolButton* b : popup->buttons())
        if (b->property("lorv_command").toInt() == 32765)
            double_bar = b;
    ASSERT_NE(double_bar, nullptr);
    double_bar->click();
    // The click has returned before the choice is made and the popup goes.
    EXPECT_TRUE(popup);
    // Runs the choice that the click queued. Acting on it inside the click could destroy the
    // button while its own handler is still running.
    QApplication::processEvents();
    EXPECT_EQ(EditToolState.bar_type, 32765);
    EXPECT_EQ(EditToolState.symbol_kind, 4);
    EXPECT_EQ(frame_->palette_popup(), nullptr);
    // A deferred delete posted outside a running event loop is not carried out by processEvents,
    // so it is sent by hand. Until then the frame has let go of the popup but the object still
    // exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(popup);
    // The drop-down button now shows the chosen bar line.
    EXPECT_EQ(
        frame_->action(32789)->icon().pixmap(16, 15).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
        command_image(32765));
    // And the next drop-down makes a new popup.
    frame_->OnToolbarDropDown(32789);
    EXPECT_NE(frame_->palette_popup(), nullptr);
}

TEST_F(PalettePopupTest, TheArrowDropsDownAndTheButtonToggles)
{
    frame_->show();
    QApplication::processEvents();
    auto* button = frame_->toolbar(125)->findChild<QToolButton*>(QStringLiteral("button_32915"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    // The style decides where the arrow part lies, so its rectangle is asked for and not assumed.
    // The option must be told about the split button and both of its parts for the style to
    // answer.
    QStyleOptionToolButton option;
    option.initFrom(button);
    option.features = QStyleOptionToolButton::MenuButtonPopup;
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    const QRect arrow =
        button->style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, button);
    ASSERT_FALSE(arrow.isEmpty());
    // Two pixels from the left edge is away from the arrow, so this acts as command 32915: the
    // button goes on, the starting choice 32810 is applied and no popup opens.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(2, button->height() / 2));
    EXPECT_TRUE(frame_->palette_state().accidental_button);
    EXPECT_EQ(EditToolState.accidental, 32810);
    EXPECT_EQ(frame_->palette_popup(), nullptr);
    // A press without a release is enough to open the popup.
    QTest::mousePress(button, Qt::LeftButton, {}, arrow.center());
    ASSERT_NE(frame_->palette_popup(), nullptr);
    EXPECT_TRUE(frame_->palette_popup()->palette_visible());
    EXPECT_TRUE(frame_->palette_state().accidental_button);   // the arrow leaves the button as it was
}

TEST_F(PalettePopupTest, UnrollsWhenMenusAnimate)
{
    // The effect is a setting of the whole application, so the old value is kept and put back at
    // the end.
    const bool was = QApplication::isEffectEnabled(Qt::UI_AnimateMenu);
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, true);
    frame_->OnToolbarDropDown(32916);
    CToolbarPopup* popup = frame_->palette_popup();
    ASSERT_NE(popup, nullptr);
    // Straight after opening, before any events have run, the mask lets only part of the height
    // show.
    EXPECT_LT(popup->mask().boundingRect().height(), popup->height());
    QElapsedTimer waited;
    waited.start();
    // The mask changes as events run, so the loop has to process them. An empty region means that
    // no mask is set. The limit of 2 seconds lets a stuck animation fail in the check below and
    // not hang the test.
    while (!popup->mask().isEmpty() && waited.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(popup->mask().isEmpty());   // whole again
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, was);
}

}   // namespace
