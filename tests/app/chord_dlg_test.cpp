/*
 * Drives the chord dialog through its controls and handlers and checks that three views of one
 * chord agree: the dialog's current_shape, its widgets and the global chord stores. The fixture
 * fills the dictionary and empties the user library around each test, because both are shared by
 * the whole process. Choosing a root and a type copies a dictionary chord into current_shape,
 * while a click in the diagram edits that shape and moves the root list to user_root. The last
 * tests cover the messages exchanged with an owner window and the score view command that opens
 * and closes the panel.
 */
#include "app/dialogs/chord_dlg.h"

#include "app_test_support.h"
#include "chords/dictionary.h"
#include "chords/user_library.h"
#include "editing/score_input_commands.h"
#include "editing/score_view.h"
#include "notation/hook_guard.h"
#include "platform/gbk.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

namespace {

// Stands in for the dialog's owner window. It keeps the message numbers in order of arrival and
// drops both parameters, so a test can compare the whole list and notice an extra or repeated
// message.
class Receiver : public lorv::MessageTarget {
public:
    void OnMessage(unsigned msg, lorv::MessageWParam, lorv::MessageLParam) override { received.push_back(msg); }
    std::vector<unsigned> received;
};

// The base SetUp runs before the chord stores are touched, and TearDown goes the other way round.
// The dictionary has to be filled before a test builds a CChordDlg or calls FindDictionaryChord,
// whose result is dereferenced directly in some tests.
class ChordDlg : public AppFolders {
protected:
    void SetUp() override
    {
        AppFolders::SetUp();
        FillChordDictionary();
        ClearUserChordLibrary();
    }
    void TearDown() override
    {
        ClearUserChordLibrary();
        AppFolders::TearDown();
    }
    // The cast is unchecked, so id must belong to a list widget of the dialog.
    static QListWidget* list(CChordDlg& d, int id) { return static_cast<QListWidget*>(d.control(id)); }
    static ChordShape user_chord(const char* name)
    {
        ChordShape s;
        InitChordShape(s);
        SetChordName(s, name);
        return s;
    }
    // Joins the rows of the user list with a semicolon after each name, so rows A1 and B2 give
    // "A1;B2;". library() builds the same form from UserChordLibrary, which lets one expected
    // string check both the content and the order of the two.
    static std::string names(CChordDlg& d)
    {
        std::string out;
        QListWidget* l = list(d, CChordDlg::IDC_USER_LIST);
        for (int i = 0; i < l->count(); ++i)
            out += l->item(i)->text().toStdString() + ";";
        return out;
    }
    static std::string library()
    {
        std::string out;
        for (const ChordShape& s : UserChordLibrary)
            out += std::string(ChordNameView(s)) + ";";
        return out;
    }
    // Writes "fret/finger " for each string in index order. A fret of -1 is a muted string and 0
    // an open one, so an untouched string reads "-1/0 " and fret 3 without a finger reads "3/0 ".
    static std::string frets(const ChordShape& s)
    {
        std::string out;
        for (int i = 0; i < chord_string_count; ++i)
            out += std::to_string(s.frets[i]) + "/" + std::to_string(s.fingers[i]) + " ";
        return out;
    }
};

// Cells are half open: the left and top edges belong to a cell, the right and bottom edges to the
// next one. Strings are centred on their lines, so string 0 covers x 95 to 104 and 105 is already
// string 1. The vertical origin is the bottom of the grid: 200 - 5 * 20 = 100 is where row 0
// starts, y = 199 is still row 4 and y = 200 is outside.
TEST_F(ChordDlg, ClicksFallIntoTheCellUnderThemAndNothingOutside)
{
    // Origin (100, 200), cells 10 wide and 20 high: strings start at x = 95,
    // the band above the grid at y = 100.
    struct Case {
        int x, y;
        int string, row;
    };
    const Case cases[] = {
        {95, 100, 0, 0},   {104, 119, 0, 0},   {105, 120, 1, 1},  {154, 199, 5, 4},
        {94, 150, -1, -1}, {155, 150, -1, -1}, {120, 99, -1, -1}, {120, 200, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const auto cell = CChordDlg::CellAt(c.x, c.y, 100, 200, 10.0f, 20.0f);
        if (c.string < 0) {
            EXPECT_FALSE(cell);
        } else {
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->first, c.string);
            EXPECT_EQ(cell->second, c.row);
        }
    }
}

// The type M adds nothing to the root, so G with M is "G". G with 7M has no entry in the
// dictionary, which must give an empty name and six muted strings instead of leaving the chord of
// the previous case in place.
TEST_F(ChordDlg, ComposesNamesFromTheDictionaryWithSharpOrFlatRoots)
{
    CChordDlg d;
    EXPECT_EQ(list(d, CChordDlg::IDC_ROOTS)->currentRow(), CChordDlg::user_root);
    EXPECT_FALSE(list(d, CChordDlg::IDC_TYPES)->isEnabled());
    struct Case {
        bool flat;
        const char* root;
        const char* type;
        const char* name;
    };
    const Case cases[] = {
        {false, "G", "7", "G7"},  {false, "G", "M", "G"},  {false, "G", "7M", ""},
        {true, "Db", "m", "Dbm"}, {true, "Eb", "M", "Eb"}, {false, "C#", "m", "C#m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.root) + c.type);
        // click() emits clicked even when the radio button is already checked, so the root list is
        // expected to lose its selection in every case, also between two sharp ones. The root must
        // therefore be chosen after the click.
        static_cast<QRadioButton*>(d.control(c.flat ? CChordDlg::IDC_FLAT : CChordDlg::IDC_SHARP))->click();
        EXPECT_EQ(list(d, CChordDlg::IDC_ROOTS)->currentRow(), -1);
        const auto root = list(d, CChordDlg::IDC_ROOTS)->findItems(c.root, Qt::MatchExactly);
        ASSERT_EQ(root.size(), 1);
        list(d, CChordDlg::IDC_ROOTS)->setCurrentItem(root[0]);
        EXPECT_TRUE(list(d, CChordDlg::IDC_TYPES)->isEnabled());
        list(d, CChordDlg::IDC_TYPES)
            ->setCurrentItem(list(d, CChordDlg::IDC_TYPES)->findItems(c.type, Qt::MatchExactly)[0]);
        EXPECT_EQ(ChordNameView(d.current_shape), c.name);
        EXPECT_EQ(static_cast<QLineEdit*>(d.control(CChordDlg::IDC_NAME))->text().toStdString(), c.name);
        if (*c.name) {
            const ChordShape* found = FindDictionaryChord(c.name);
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(frets(d.current_shape), frets(*found));
        } else {
            EXPECT_EQ(frets(d.current_shape), "-1/0 -1/0 -1/0 -1/0 -1/0 -1/0 ");
        }
    }
    // Going back to the user entry disables the type list and puts it on its first row, whatever
    // type was chosen before.
    list(d, CChordDlg::IDC_ROOTS)->setCurrentRow(CChordDlg::user_root);
    EXPECT_FALSE(list(d, CChordDlg::IDC_TYPES)->isEnabled());
    EXPECT_EQ(list(d, CChordDlg::IDC_TYPES)->currentRow(), 0);
}

TEST_F(ChordDlg, DiagramClicksEditFretsAndFingers)
{
    CChordDlg d;
    // The click helper below reads the origin and the cell size, so the diagram has to be placed
    // first.
    d.PlaceDiagram();
    const float cw = d.options.cell_width, ch = d.options.cell_height;
    ASSERT_GT(cw, 0);
    // Turns a cell into the pixel at its centre, the reverse of CellAt. With the origin (100, 200)
    // and cells of 10 by 20, string 2 and row 3 give x = 95 + 2.5 * 10 = 120 and y = 200 - 1.5 *
    // 20 = 170. Aiming at the centre keeps the cut to whole pixels from landing in a neighbouring
    // cell.
    auto click = [&](int string, int row) {
        const int left = static_cast<int>(d.origin_x - 0.5 * cw);
        d.OnDiagramClick(static_cast<int>(left + (string + 0.5) * cw),
                         static_cast<int>(d.origin_y + (row - 5 + 0.5) * ch));
    };
    // A root other than user_root is selected first, so that the later check can see the click
    // move the list. The shape is then reset directly, which leaves the root selection as it is
    // and starts from strings muted by InitChordShape.
    list(d, CChordDlg::IDC_ROOTS)->setCurrentRow(7);   // G
    InitChordShape(d.current_shape);
    d.current_shape.frets[5] = 0;
    // Row 0 is the band above the grid, where a click switches the string between open (0) and
    // muted (-1) and sets no fret.
    click(5, 0);
    EXPECT_EQ(d.current_shape.frets[5], -1) << "an open string is muted";
    click(5, 0);
    EXPECT_EQ(d.current_shape.frets[5], 0);
    EXPECT_EQ(list(d, CChordDlg::IDC_ROOTS)->currentRow(), CChordDlg::user_root);
    EXPECT_FALSE(list(d, CChordDlg::IDC_TYPES)->isEnabled());

    click(2, 3);
    EXPECT_EQ(frets(d.current_shape), "-1/0 -1/0 3/0 -1/0 -1/0 0/0 ");
    // A pressed fret without finger numbers gives kind 1; with finger numbers shown, the click
    // further down gives kind 2.
    EXPECT_EQ(d.current_shape.kind, 1);
    click(2, 3);
    EXPECT_EQ(d.current_shape.frets[2], 0) << "the same fret again opens the string";

    static_cast<QCheckBox*>(d.control(CChordDlg::IDC_SHOW_FINGERS))->click();
    EXPECT_TRUE(d.control(CChordDlg::IDC_FINGER_GROUP)->isEnabled());
    // The finger buttons have consecutive ids, so the button at offset 1 selects finger 2 and the
    // one at offset 2 selects finger 3.
    static_cast<QRadioButton*>(d.control(CChordDlg::IDC_FINGER1 + 1))->click();
    EXPECT_EQ(d.selected_finger, 2);
    click(4, 3);
    EXPECT_EQ(d.current_shape.frets[4], 3);
    EXPECT_EQ(d.current_shape.fingers[4], 2);
    EXPECT_EQ(d.current_shape.kind, 2);
    static_cast<QRadioButton*>(d.control(CChordDlg::IDC_FINGER1 + 2))->click();
    click(4, 3);
    EXPECT_EQ(d.current_shape.frets[4], 3);
    EXPECT_EQ(d.current_shape.fingers[4], 3) << "another finger only changes the finger";
    // Fret and finger both match the string now, so this click opens it and clears the finger: 3/3
    // becomes 0/0. One click earlier the finger differed, and 3/2 became 3/3.
    click(4, 3);
    EXPECT_EQ(d.current_shape.frets[4], 0);
    EXPECT_EQ(d.current_shape.fingers[4], 0);

    static_cast<QCheckBox*>(d.control(CChordDlg::IDC_SHOW_FINGERS))->click();
    EXPECT_FALSE(d.control(CChordDlg::IDC_FINGER1)->isEnabled());
    // By now strings 2, 4 and 5 are open and the others muted, so no pressed fret is left in the
    // shape.
    EXPECT_EQ(d.current_shape.kind, 0);
}

TEST_F(ChordDlg, BaseFretAndShowFingersMakeADictionaryCopyADefinition)
{
    CChordDlg d;
    list(d, CChordDlg::IDC_ROOTS)->setCurrentRow(7);
    list(d, CChordDlg::IDC_TYPES)->setCurrentRow(1);
    ASSERT_EQ(ChordNameView(d.current_shape), "G7");
    ASSERT_EQ(d.current_shape.is_definition, 0);
    // Moving the base fret changes the copied shape, so it stops being a plain dictionary chord
    // and is_definition goes from 0 to 1.
    d.OnVScroll(5, 5);
    EXPECT_EQ(d.current_shape.base_fret, 5);
    EXPECT_EQ(static_cast<QScrollBar*>(d.control(CChordDlg::IDC_BASE_FRET))->value(), 5);
    EXPECT_EQ(d.current_shape.is_definition, 1);
    struct Case {
        int code, thumb, expected;
    };
    // Each step starts from the base fret the last one left, beginning at 5, so their order
    // matters. Code 0 goes down one (5 to 4) and code 3 up one (4 to 5), while code 4 takes the
    // thumb value and limits it to 20. Codes 1 and 2 are tried at the ends, where the value must
    // stay at 20 and at 1.
    const Case steps[] = {{0, 0, 4}, {3, 0, 5}, {4, 30, 20}, {1, 0, 20}, {4, 1, 1}, {2, 0, 1}};
    for (const Case& c : steps) {
        SCOPED_TRACE(c.code);
        d.OnVScroll(c.code, c.thumb);
        EXPECT_EQ(d.current_shape.base_fret, c.expected);
    }

    // Choosing another type copies a fresh dictionary chord and so resets is_definition, which
    // lets the check box be tested as a second way to set it.
    list(d, CChordDlg::IDC_TYPES)->setCurrentRow(0);
    ASSERT_EQ(d.current_shape.is_definition, 0);
    static_cast<QCheckBox*>(d.control(CChordDlg::IDC_SHOW_FINGERS))->click();
    EXPECT_EQ(d.current_shape.is_definition, 1);
    EXPECT_EQ(d.current_shape.kind, 2);
}

TEST_F(ChordDlg, TheUserListAndTheLibraryStayInStep)
{
    // These two are stored before the dialog is built, so the first check shows that it fills its
    // list from the existing library.
    AppendUserChord(user_chord("A1"));
    AppendUserChord(user_chord("B2"));
    CChordDlg d;
    EXPECT_EQ(names(d), "A1;B2;");

    // Clearing leaves the chord without a name. Adding it then has to report the message and leave
    // the library alone.
    d.OnClear();
    d.OnAddUserChord();
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("请给和弦取一个名字")});
    EXPECT_EQ(library(), "A1;B2;");

    // Setting the text is enough to update current_shape. The 15 characters typed are cut to 11 in
    // the chord's name, and the cut name is the one stored.
    static_cast<QLineEdit*>(d.control(CChordDlg::IDC_NAME))->setText("Xyzxyzxyzxyzxyz");
    EXPECT_EQ(ChordNameView(d.current_shape), "Xyzxyzxyzxy") << "11 characters";
    d.OnAddUserChord();
    EXPECT_EQ(names(d), "A1;B2;Xyzxyzxyzxy;");

    QListWidget* l = list(d, CChordDlg::IDC_USER_LIST);
    struct Step {
        const char* name;
        int select;
        void (CChordDlg::*action)();
        const char* order;
        int selected;
    };
    // The steps build on each other: every action works on the order left by the one before. Moves
    // past either end change nothing, a successful move keeps the moved chord selected, and a
    // delete leaves no row selected.
    const Step steps[] = {
        {"up on the first", 0, &CChordDlg::OnMoveUserChordUp, "A1;B2;Xyzxyzxyzxy;", 0},
        {"down on the last", 2, &CChordDlg::OnMoveUserChordDown, "A1;B2;Xyzxyzxyzxy;", 2},
        {"up", 2, &CChordDlg::OnMoveUserChordUp, "A1;Xyzxyzxyzxy;B2;", 1},
        {"down", 0, &CChordDlg::OnMoveUserChordDown, "Xyzxyzxyzxy;A1;B2;", 1},
        {"delete", 1, &CChordDlg::OnDeleteUserChord, "Xyzxyzxyzxy;B2;", -1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        l->setCurrentRow(s.select);
        (d.*s.action)();
        EXPECT_EQ(names(d), s.order);
        EXPECT_EQ(library(), s.order);
        EXPECT_EQ(l->currentRow(), s.selected);
    }
    // The delete cleared the selection, so choosing row 1 is a real change of row and loads that
    // chord into the shape and the name field.
    l->setCurrentRow(1);
    EXPECT_EQ(ChordNameView(d.current_shape), "B2");
    EXPECT_EQ(static_cast<QLineEdit*>(d.control(CChordDlg::IDC_NAME))->text(), "B2");
}

TEST_F(ChordDlg, InsertAndRefreshTalkToTheOwner)
{
    // The owner is declared before the dialog and so outlives it.
    Receiver owner;
    CChordDlg d(owner.handle());
    static_cast<QCheckBox*>(d.control(CChordDlg::IDC_SHOW_DIAGRAM))->setChecked(false);
    static_cast<QPushButton*>(d.control(CChordDlg::IDC_INSERT))->click();
    EXPECT_EQ(owner.received, std::vector<unsigned>{kChordPanelInsert});
    EXPECT_EQ(d.show_chord_diagram, 0);

    list(d, CChordDlg::IDC_ROOTS)->setCurrentRow(0);
    // Changes the shape behind the controls' back. The widgets show it after the refresh message,
    // which also moves the root list from row 0 to user_root, as for a chord that was not picked
    // from the lists.
    d.current_shape = *FindDictionaryChord("G7");
    lorv::send_message(d.handle(), kChordPanelRefresh, 0, 0);
    EXPECT_EQ(list(d, CChordDlg::IDC_ROOTS)->currentRow(), CChordDlg::user_root);
    EXPECT_FALSE(list(d, CChordDlg::IDC_TYPES)->isEnabled());
    EXPECT_EQ(static_cast<QLineEdit*>(d.control(CChordDlg::IDC_NAME))->text(), "G7");
}

}   // namespace

namespace {

// Offers the command to the registered handlers in order and stops at the first that takes it. The
// result is false when none does.
bool run_command(int command)
{
    for (const auto& handler : score_input_services().commands)
        if (handler(command))
            return true;
    return false;
}

TEST_F(ChordDlg, TheViewsChordCommandOpensOnePanelThatFollowsTheCaret)
{
    HookGuard guard(score_input_services());
    register_chord_panel_command();
    // The second registration is deliberate: everything below has to hold with the command
    // registered twice.
    register_chord_panel_command();
    CNotarionView* const saved = CurrentScoreView;
    {
        CNotarionView pages(CNotarionView::Role::page_view, CNotarionView::Services{});
        CurrentScoreView = &pages;
        // In a page view the command still counts as handled, although no panel is opened.
        EXPECT_TRUE(run_command(chord_panel_command));
        EXPECT_EQ(pages.ChordPanel, nullptr) << "only screen editing has the panel";
    }
    {
        CNotarionView view(CNotarionView::Role::screen_edit, CNotarionView::Services{});
        CurrentScoreView = &view;
        ASSERT_TRUE(run_command(chord_panel_command));
        // A QPointer turns null when its object is destroyed, which is how the test sees that the
        // second command deleted the first panel.
        QPointer<CChordDlg> first = dynamic_cast<CChordDlg*>(view.ChordPanel);
        ASSERT_TRUE(first);
        EXPECT_TRUE(first->isVisible());
        ASSERT_TRUE(run_command(chord_panel_command));
        EXPECT_FALSE(first) << "a new command closes the open panel";
        auto* panel = dynamic_cast<CChordDlg*>(view.ChordPanel);
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(view.chord_panel_update);
        // The view's hook hands over the shape, and the refresh message then brings it into the
        // controls.
        view.chord_panel_update(FindDictionaryChord("G7"));
        lorv::send_message(panel->handle(), kChordPanelRefresh, 0, 0);
        EXPECT_EQ(static_cast<QLineEdit*>(panel->control(CChordDlg::IDC_NAME))->text(), "G7");
        // Destroying the panel must clear both the view's pointer and its update hook; otherwise
        // the view would go on calling into a deleted dialog.
        delete panel;
        EXPECT_EQ(view.ChordPanel, nullptr);
        EXPECT_FALSE(view.chord_panel_update);
    }
    // The views above were locals, so the global pointer has to leave them behind.
    CurrentScoreView = saved;
}

}   // namespace
