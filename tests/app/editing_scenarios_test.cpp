// Editing as a user does it: the real main frame, real key and mouse events
// sent to its widgets, and after each sequence of actions the state the
// screen must be in. One row per scenario: a start score, the tab it starts
// in, actions (the helpers under "Actions"), and an Expect. A new fault gets
// a new row, with a new action helper where none fits and a check of its own
// in Expect().then(...) where the common checks do not reach it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cctype>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/dialogs/chord_dlg.h"
#include "app/dialogs/midi_import_dlg.h"
#include "app/frame_commands.h"
#include "app/lorv_app.h"
#include "app/lorv_doc.h"
#include "app/lorv_view.h"
#include "app/main_frame.h"
#include "app/sheet_tab_bar.h"
#include "app/view_modes.h"
#include "editing/edit_tool_state.h"
#include "editing/hit_tests.h"
#include "editing/score_view.h"
#include "editing/tab_import_dialog.h"
#include "editing/text_entry_popup.h"
#include "engine/edit_state.h"
#include "engine/engine_entry.h"
#include "midi/playback.h"
#include "notation/engine_flags.h"
#include "notation/score.h"
#include "platform/gbk.h"
#include "platform/midi_out_recording.h"
#include "platform/oneshot_timer.h"
#include "platform/program_folder.h"
#include "platform/text_buffer.h"
#include "render/layout_geometry.h"
#include "render/output.h"
#include "tests/app/app_test_support.h"

namespace {

const char staff_score[] =
    "%LORV2\r\nX:1\r\nT:Staff\r\nM:4/4\r\nL:1/4\r\nK:C\r\nV:1 style=staff\r\n[V:1] C D E F | G A B c |\r\n";
const char jianpu_score[] =
    "%LORV2\r\nX:1\r\nT:Jianpu\r\nM:4/4\r\nL:1/4\r\nK:C\r\nV:1 style=jianpu\r\n[V:1] C D E F | G4 |\r\n";
const char two_voices[] = "%LORV2\r\nX:1\r\nT:Two\r\nM:4/4\r\nL:1/4\r\nK:C\r\nV:1 style=staff\r\nV:2 style=jianpu\r\n"
                          "[V:1] C D E F | G A B c |\r\n[V:2] E F G A | B c d e |\r\n";
// Two bars at 2 ms a tick, so that playing them takes under a second.
const char fast_jianpu[] = "%LORV2\r\nX:1\r\nT:Fast\r\nM:4/4\r\nL:1/4\r\nQ:1/4=600\r\nK:C\r\nV:1 style=jianpu\r\n"
                           "[V:1] C D E F | G A B c |\r\n";
const char six_voices[] = "%LORV2\r\nX:1\r\nT:Six\r\nM:4/4\r\nL:1/4\r\nK:C\r\n"
                          "[V:1] C D E F |\r\n[V:2] C D E F |\r\n[V:3] C D E F |\r\n"
                          "[V:4] C D E F |\r\n[V:5] C D E F |\r\n[V:6] C D E F |\r\n";
const char chord_score[] = "%LORV2\r\nX:1\r\nT:Chords\r\nM:4/4\r\nL:1/4\r\nK:C\r\nV:1 style=staff\r\n"
                           "[V:1] [CEG] [CEG] E F | G A B c |\r\n";
const char chord_text_score[] = "%LORV2\r\nX:1\r\nT:Chord text\r\nM:4/4\r\nL:1/4\r\nK:C\r\nV:1 style=staff\r\n"
                                "[V:1] \"G\"G2 A2 | c4 |\r\n";
const char slur_score[] = "%LORV2\r\nX:1\r\nT:Slur\r\nM:4/4\r\nL:1/4\r\nK:C\r\nV:1 style=staff\r\n"
                          "[V:1] C (D E F) | G A B c |\r\n";
const char lyric_score[] = "%LORV2\r\nX:1\r\nT:Words\r\nM:4/4\r\nL:1/4\r\nK:C\r\nV:1 style=staff\r\n"
                           "[V:1] C D E F | G A B c |\r\nw:a b c d e f g h\r\n";
const char tab_score[] =
    "%LORV2\r\nX:1\r\nT:Tab\r\nM:4/4\r\nL:1/8\r\nK:C\r\nV:1 style=tab\r\n[V:1] a0 b1 c2 d3 e0 f1 a2 b3 |\r\n";

// A format-0 Standard MIDI File: four quarter notes C D E F at 96 ticks per quarter.
std::string small_midi_file()
{
    std::string track;
    for (unsigned char pitch : {60, 62, 64, 65}) {
        track += std::string("\x00\x90", 2) + char(pitch) + char(100);
        track += std::string("\x60\x80", 2) + char(pitch) + char(0);
    }
    track += std::string("\x00\xFF\x2F\x00", 4);
    std::string file("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60", 14);
    file += "MTrk";
    const auto n = static_cast<unsigned>(track.size());
    file += char(n >> 24);
    file += char(n >> 16 & 0xFF);
    file += char(n >> 8 & 0xFF);
    file += char(n & 0xFF);
    return file + track;
}

class EditingScenarios;

struct Action {
    std::string what;
    std::function<void(EditingScenarios&)> run;
};

// What must hold after a row's actions, written as Expect().has(...).lacks(...).
struct Expect {
    int mode = view_mode_screen_edit;
    int rows = 1;                          // laid-out rows of the screen-edit view (its mode only)
    std::vector<std::string> script_has;   // parts of the script text
    std::vector<std::string> script_lacks;
    bool click_edits = true;   // screen edit: a click with the insert tool changes the script
    float zoom = 0;            // the shown score view's zoom; 0 not checked
    std::function<void(EditingScenarios&)> also;

    Expect& in_mode(int m)
    {
        mode = m;
        return *this;
    }
    Expect& with_rows(int n)
    {
        rows = n;
        return *this;
    }
    Expect& has(std::string part)
    {
        script_has.push_back(std::move(part));
        return *this;
    }
    Expect& lacks(std::string part)
    {
        script_lacks.push_back(std::move(part));
        return *this;
    }
    Expect& no_click()
    {
        click_edits = false;
        return *this;
    }
    Expect& zoomed(float z)
    {
        zoom = z;
        return *this;
    }
    Expect& then(std::function<void(EditingScenarios&)> check)
    {
        also = std::move(check);
        return *this;
    }
};

struct Scenario {
    const char* name;
    const char* start;
    int mode;
    std::vector<Action> actions;
    Expect expect;
};

class EditingScenarios : public AppFolders {
public:
    void SetUp() override
    {
        AppFolders::SetUp();
        reset_engine_state();
        save_answer = SaveAnswer::no;
    }
    void TearDown() override
    {
        app_.reset();
        reset_engine_state();
        EditState = EditStateRecord{};
        ResetEditToolState();
        AppFolders::TearDown();
    }

    CMainFrame& frame() { return *frame_; }
    QString home_file(const char* name) const { return in_home(name); }
    void answer_file_dialog(const QString& path) { chosen_file = path; }
    void answer_wizard(const NewScoreFields& fields) { wizard_result = fields; }
    CLorvDoc& doc() { return *app_->GetDocument(); }
    std::string script() { return doc().GetTextBuffer().GetWholeText(); }
    CNotarionView* screen_view() { return dynamic_cast<CNotarionView*>(frame_->lorv_view()->screen_edit_view()); }
    CNotarionView* page_view() { return dynamic_cast<CNotarionView*>(frame_->lorv_view()->page_view()); }
    CNotarionView* shown_score_view()
    {
        return frame_->view_mode() == view_mode_screen_edit ? screen_view()
            : frame_->view_mode() == view_mode_page         ? page_view()
                                                            : nullptr;
    }

    void start(const char* script, int mode)
    {
        const QString path = in_home("start.vqx");
        write_bytes(path, script);
        app_ = std::make_unique<CLorvApp>([](CLorvApp& a, CLorvDoc& d) -> QWidget* { return new CMainFrame(a, d); });
        ASSERT_TRUE(app_->InitInstance({path}));
        frame_ = dynamic_cast<CMainFrame*>(app_->GetMainWindow());
        ASSERT_NE(frame_, nullptr);
        frame_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame_));
        switch_tab(mode);
    }

    // The tab of a mode, chosen as a click on it does.
    void switch_tab(int mode)
    {
        CLorvView* host = frame_->lorv_view();
        QWidget* tab = mode == view_mode_screen_edit ? host->screen_edit_view()
            : mode == view_mode_page                 ? host->page_view()
                                                     : static_cast<QWidget*>(host->script_view());
        host->sheet_tab_bar()->ActivateTab(tab);
        settle();
    }

    // Posted messages handled and the shown view painted.
    void settle()
    {
        QApplication::processEvents();
        if (CNotarionView* v = shown_score_view())
            v->repaint();
        QApplication::processEvents();
    }

    QWidget* key_target()
    {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus : frame_;
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(key_target(), k, mods);
        settle();
    }

    // A click in a row of the screen-edit view on its n-th laid-out symbol
    // (the staff end when there are fewer), at user_y in the row (12: the
    // staff's middle line; a head's or a syllable's y to hit that).
    void click_symbol(int n, float user_y = 12, int row = 0, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        CNotarionView* v = screen_view();
        ASSERT_NE(v, nullptr);
        ASSERT_GT(row_count(), row) << "no laid-out row to click";
        const auto symbols = row_symbols(row);
        ASSERT_FALSE(symbols.empty());
        const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(n), symbols.size() - 1);
        v->ApplyPlacement();
        int x = 0, y = 0;
        RowUserToDevice(row, symbols[i].x, user_y, x, y);
        QTest::mouseClick(v, Qt::LeftButton, mods, QPoint(x, y));
        settle();
    }

    std::unique_ptr<CLorvApp> app_;
    CMainFrame* frame_ = nullptr;
    std::set<int> struck_keys;   // by the last play action
};

// ---- Actions ---------------------------------------------------------------------------

Action click(int n, float user_y = 12, int row = 0)
{
    return {"click on symbol " + std::to_string(n) + " of row " + std::to_string(row),
            [n, user_y, row](EditingScenarios& t) { t.click_symbol(n, user_y, row); }};
}

// Shift+click: the selection reaches the symbol.
Action shift_click(int n)
{
    return {"shift+click on symbol " + std::to_string(n),
            [n](EditingScenarios& t) { t.click_symbol(n, 12, 0, Qt::ShiftModifier); }};
}

Action press(const char* what, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    return {what, [k, mods](EditingScenarios& t) { t.key(k, mods); }};
}

Action undo() { return press("Ctrl+Z", Qt::Key_Z, Qt::ControlModifier); }
Action redo() { return press("Ctrl+Y", Qt::Key_Y, Qt::ControlModifier); }

// A menu or toolbar command, as its action triggers it.
Action command(int id)
{
    return {"command " + std::to_string(id), [id](EditingScenarios& t) {
                QAction* a = t.frame().action(id);
                ASSERT_NE(a, nullptr);
                t.frame().UpdateCommandUI();
                ASSERT_TRUE(a->isEnabled()) << "command " << id << " disabled";
                a->trigger();
                t.settle();
            }};
}

Action tab(int mode)
{
    return {"tab " + std::to_string(mode), [mode](EditingScenarios& t) { t.switch_tab(mode); }};
}

// Ctrl+O with the file dialog answering another score.
Action open(const char* script)
{
    return {"open another score", [script](EditingScenarios& t) {
                const QString path = t.home_file("other.vqx");
                write_bytes(path, script);
                t.answer_file_dialog(path);
                t.key(Qt::Key_O, Qt::ControlModifier);
            }};
}

// Ctrl+N with the new-score wizard filled in.
Action new_score()
{
    return {"new score from the wizard", [](EditingScenarios& t) {
                NewScoreFields fields;
                fields.title = "Fresh";
                fields.meter = "3/4";
                fields.key = "G";
                fields.track_type = 1;
                t.answer_wizard(fields);
                t.key(Qt::Key_N, Qt::ControlModifier);
            }};
}

// The MIDI import with its file and options dialogs answered.
Action import_midi()
{
    return {"import a MIDI file", [](EditingScenarios& t) {
                const QString midi = t.home_file("tune.mid");
                write_bytes(midi, small_midi_file());
                MidiImportSteps steps = midi_import_steps(t.doc(), &t.frame());
                steps.choose_midi_file = [midi] { return midi; };
                steps.options = [](MidiImportOptions&) { return true; };
                steps.confirm_replace = [](const QString&) { return true; };
                ASSERT_EQ(run_midi_import(steps), MidiImportOutcome::opened);
                t.settle();
            }};
}

// The tablature import command, its dialog given a tab text and OK.
Action import_tab()
{
    return {"import ASCII tablature", [](EditingScenarios& t) {
                // Answers the dialog once the command has opened it.
                QTimer answer;
                answer.setSingleShot(true);
                bool answered = false;
                QObject::connect(&answer, &QTimer::timeout, [&answered] {
                    auto* dialog = dynamic_cast<CTabImportDlg*>(QApplication::activeModalWidget());
                    if (!dialog)
                        return;
                    dialog->SetText(QStringLiteral("e|--3--5--|\nB|--------|\nG|--------|\nD|--------|\n"
                                                   "A|--------|\nE|--------|\n"));
                    dialog->OnOK();
                    answered = true;
                });
                answer.start(0);
                command(32937).run(t);
                EXPECT_TRUE(answered) << "no import dialog";
            }};
}

// The keyboard popup opened under the caret (by its toolbar button, or by
// Ctrl+Enter); the text is typed wherever the focus is and Enter puts it
// into the score.
Action type_in_popup(const char* text, bool by_key)
{
    return {
        std::string("keyboard popup: ") + text, [text, by_key](EditingScenarios& t) {
            if (by_key)
                t.key(Qt::Key_Return, Qt::ControlModifier);
            else
                command(cmd::keyboard_input).run(t);
            CNotarionView* v = t.screen_view();
            ASSERT_EQ(v->KeyboardPopupOpen, 1) << "no popup opened";
            ASSERT_NE(v->KeyboardPopup, nullptr);
            EXPECT_EQ(v->KeyboardPopup->frameGeometry().topLeft(), v->mapToGlobal(QPoint(v->CaretX, v->CaretY + 30)))
                << "not under the caret";
            // As under X, where the popup's window does not take the
            // focus: the keys reach the score view and are passed on.
            v->setFocus();
            for (const char* c = text; *c; ++c)
                QTest::keyClick(t.key_target(), *c, std::isupper(*c) ? Qt::ShiftModifier : Qt::NoModifier);
            QTest::keyClick(t.key_target(), Qt::Key_Return);
            t.settle();
            EXPECT_EQ(v->KeyboardPopupOpen, 0);
        }};
}

// The chord panel opened on the caret, its "清除" pressed when asked, then "插入".
Action chord_panel_insert(bool clear_first)
{
    return {std::string("chord panel: ") + (clear_first ? "clear, " : "") + "insert",
            [clear_first](EditingScenarios& t) {
                command(chord_panel_command).run(t);
                auto* panel = dynamic_cast<CChordDlg*>(t.screen_view()->ChordPanel);
                ASSERT_NE(panel, nullptr) << "no chord panel";
                if (clear_first)
                    QTest::mouseClick(static_cast<QPushButton*>(panel->control(CChordDlg::IDC_CLEAR)), Qt::LeftButton);
                QTest::mouseClick(static_cast<QPushButton*>(panel->control(CChordDlg::IDC_INSERT)), Qt::LeftButton);
                t.settle();
            }};
}

// Play all into a recording device until the player is done; the keys
// struck are kept for the row's check.
Action play_all()
{
    return {"play all", [](EditingScenarios& t) {
                lorv::RecordingMidiOutSystem device(lorv::default_oneshot_timer().clock());
                lorv::ScopedMidiOutSystem installed(device);
                midi_player.SetDeviceIndex(0);
                command(32908).run(t);
                QElapsedTimer clock;
                clock.start();
                while (!midi_player.IsIdle() && clock.elapsed() < 5000)
                    QTest::qWait(10);
                QTest::qWait(50);   // the end message
                midi_player.Stop();
                t.struck_keys.clear();
                for (const auto& m : device.messages())
                    if (m.bytes.size() == 3 && (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0)
                        t.struck_keys.insert(m.bytes[1]);
            }};
}

// ---- The table ---------------------------------------------------------------------------

int fatal_failures()
{
    const testing::TestResult* result = testing::UnitTest::GetInstance()->current_test_info()->result();
    int n = 0;
    for (int i = 0; i < result->total_part_count(); ++i)
        n += result->GetTestPartResult(i).fatally_failed();
    return n;
}

void check(EditingScenarios& t, const Expect& e)
{
    EXPECT_EQ(t.frame().view_mode(), e.mode);
    const std::string text = t.script();
    for (const std::string& part : e.script_has)
        EXPECT_NE(text.find(part), std::string::npos) << "missing \"" << part << "\" in\n" << text;
    for (const std::string& part : e.script_lacks)
        EXPECT_EQ(text.find(part), std::string::npos) << "still \"" << part << "\" in\n" << text;
    if (e.zoom > 0) {
        ASSERT_NE(t.shown_score_view(), nullptr);
        EXPECT_FLOAT_EQ(t.shown_score_view()->zoom(), e.zoom);
    }
    if (e.mode == view_mode_screen_edit) {
        EXPECT_EQ(output_mode, OutputMode::continuous) << "the screen-edit view left its mode";
        EXPECT_EQ(row_count(), e.rows);
        for (int r = 0; r < row_count(); ++r) {
            const int v = row_voice(r);
            ASSERT_GE(v, 0) << "row " << r;
            EXPECT_GE(static_cast<int>(row_symbols(r).size()), voice_table[v].symbol_count) << "row " << r;
        }
    } else if (e.mode == view_mode_page) {
        EXPECT_EQ(output_mode, OutputMode::paged) << "the page view left its mode";
        EXPECT_GT(page_count(), 0);
    }
    if (e.also)
        e.also(t);
    if (e.mode == view_mode_screen_edit && e.click_edits) {
        const std::string before = t.script();
        t.key(Qt::Key_F6);   // the insert tool
        t.click_symbol(5);
        EXPECT_NE(t.script(), before) << "a click with the insert tool changed nothing";
    }
}

TEST_F(EditingScenarios, Table)
{
    const std::string staff_notes = "C D E F | G A B c |";
    const Scenario rows[] = {
        {"undo keeps screen editing, zoom and all",
         staff_score,
         view_mode_screen_edit,
         {press("F2 zooms in", Qt::Key_F2), press("F6", Qt::Key_F6), click(5), undo()},
         Expect().has(staff_notes).zoomed(1.5f)},
        {"redo after undo",
         staff_score,
         view_mode_screen_edit,
         {press("F6", Qt::Key_F6), click(5), undo(), redo()},
         Expect().lacks(staff_notes)},
        {"undo by its second key, then redo",
         staff_score,
         view_mode_screen_edit,
         {press("F6", Qt::Key_F6), click(5), press("Alt+Backspace", Qt::Key_Backspace, Qt::AltModifier), redo()},
         Expect().lacks(staff_notes)},
        {"show as jianpu",
         staff_score,
         view_mode_screen_edit,
         {click(5), command(32942)},
         Expect().has("style=jianpu")},
        {"show as staff", jianpu_score, view_mode_screen_edit, {click(5), command(32943)}, Expect().has("style=staff")},
        {"two voices after undo",
         two_voices,
         view_mode_screen_edit,
         {press("F6", Qt::Key_F6), click(5), undo()},
         Expect().with_rows(2).has(staff_notes)},
        {"tablature import",
         tab_score,
         view_mode_screen_edit,
         {press("F5", Qt::Key_F5), click(5), import_tab()},
         Expect().has("a3*2 a5*2").no_click()},
        {"open in screen edit",
         staff_score,
         view_mode_screen_edit,
         {click(5), open(two_voices)},
         Expect().with_rows(2).has("T:Two")},
        {"play after open",
         staff_score,
         view_mode_screen_edit,
         {open(fast_jianpu), play_all()},
         Expect().has("T:Fast").then([](EditingScenarios& t) {
             EXPECT_EQ(t.struck_keys, (std::set<int>{60, 62, 64, 65, 67, 69, 71, 72}));
         })},
        {"open in the page view",
         staff_score,
         view_mode_page,
         {open(jianpu_score)},
         Expect().in_mode(view_mode_page).has("T:Jianpu")},
        // After a start with a file the first New is the plain empty one.
        {"new score from the wizard",
         staff_score,
         view_mode_screen_edit,
         {new_score(), new_score()},
         Expect().has("T: Fresh").lacks("T:Staff")},
        {"MIDI import",
         jianpu_score,
         view_mode_screen_edit,
         {import_midi()},
         Expect().lacks("T:Jianpu").has("input from midi file")},
        {"undo in the page view",
         staff_score,
         view_mode_screen_edit,
         {press("F6", Qt::Key_F6), click(5), tab(view_mode_page), undo()},
         Expect().in_mode(view_mode_page).has(staff_notes)},
        {"back from the page view after undo",
         staff_score,
         view_mode_screen_edit,
         {press("F6", Qt::Key_F6), click(5), tab(view_mode_page), undo(), tab(view_mode_screen_edit)},
         Expect().has(staff_notes)},
        // Each trip back takes the symbols kept when the page view was entered.
        {"an edit after two trips to the page view",
         staff_score,
         view_mode_screen_edit,
         {tab(view_mode_page), tab(view_mode_screen_edit), tab(view_mode_page), tab(view_mode_screen_edit),
          press("F6", Qt::Key_F6), click(5)},
         Expect().with_rows(1).lacks(staff_notes)},
        {"keyboard popup from its button",
         staff_score,
         view_mode_screen_edit,
         {press("F6", Qt::Key_F6), click(4), type_in_popup("G2 A", false)},
         Expect().has("G2 A")},
        {"keyboard popup by Ctrl+Enter",
         jianpu_score,
         view_mode_screen_edit,
         {click(4), type_in_popup("c/", true)},
         Expect().has("c/")},
        {"Tab and Shift+Tab move the caret",
         staff_score,
         view_mode_screen_edit,
         {click(4), press("F5", Qt::Key_F5), press("Tab", Qt::Key_Tab), press("Tab", Qt::Key_Tab),
          press("Shift+Tab", Qt::Key_Tab, Qt::ShiftModifier)},
         Expect().then([](EditingScenarios& t) {
             EXPECT_EQ(QApplication::focusWidget(), t.screen_view()) << "the focus moved on";
             // Two Tabs and one Shift+Tab: before the first bar line.
             const auto row = row_symbols(0);
             ASSERT_GE(EditState.CaretIndex, 0);
             ASSERT_LT(EditState.CaretIndex, static_cast<int>(row.size()));
             EXPECT_EQ(row[static_cast<std::size_t>(EditState.CaretIndex)].type, BAR);
         })},
        {"Page Down and Up scroll the rows",
         six_voices,
         view_mode_screen_edit,
         {press("F2", Qt::Key_F2), press("F2", Qt::Key_F2), press("Page Down", Qt::Key_PageDown)},
         Expect().with_rows(6).no_click().zoomed(2.25f).then([](EditingScenarios& t) {
             const float down = t.screen_view()->view_offset_y();
             EXPECT_LT(down, 0) << "Page Down did not scroll";
             t.key(Qt::Key_PageUp);
             EXPECT_GT(t.screen_view()->view_offset_y(), down) << "Page Up did not scroll back";
         })},
        {"tool keys check their tool",
         staff_score,
         view_mode_screen_edit,
         {press("F8", Qt::Key_F8)},
         Expect().no_click().then([](EditingScenarios& t) {
             EXPECT_EQ(EditToolState.edit_tool, cmd::tool_delete);
             for (int tool = cmd::tool_select; tool <= cmd::tool_lyrics; ++tool)
                 EXPECT_EQ(t.frame().action(tool)->isChecked(), tool == cmd::tool_delete) << tool;
         })},
        {"Shift+F6 goes to the tab before",
         staff_score,
         view_mode_screen_edit,
         {press("Shift+F6", Qt::Key_F6, Qt::ShiftModifier)},
         Expect().in_mode(view_mode_script)},
        // The keys of copy and paste follow a selection made by the mouse.
        {"copy a mouse selection by Ctrl+C, paste by Ctrl+V",
         staff_score,
         view_mode_screen_edit,
         {press("F5", Qt::Key_F5), click(3), shift_click(5), press("Ctrl+C", Qt::Key_C, Qt::ControlModifier), click(10),
          press("Ctrl+V", Qt::Key_V, Qt::ControlModifier)},
         Expect().has("G A C D B c").no_click().then([staff_notes](EditingScenarios& t) {
             t.key(Qt::Key_Z, Qt::ControlModifier);
             EXPECT_NE(t.script().find(staff_notes), std::string::npos) << t.script();
         })},
        // A head chosen by the select tool belongs to its chord: after a
        // click of another tool Backspace takes the symbol before the caret.
        {"Backspace after an insert takes the new rest, not a head chosen before",
         chord_score,
         view_mode_screen_edit,
         {press("F5", Qt::Key_F5), click(4, 6), press("F6", Qt::Key_F6), click(4),
          press("Backspace", Qt::Key_Backspace)},
         Expect().has("[CEG] E F |").lacks("z").no_click().then([](EditingScenarios&) {
             EXPECT_EQ(EditState.CaretHead, -1);
         })},
        // The "(" of a deleted note goes to the next one; undo brings both back.
        {"delete the note that opens a slur",
         slur_score,
         view_mode_screen_edit,
         {press("F5", Qt::Key_F5), click(4), press("Delete", Qt::Key_Delete)},
         Expect().has("C (E F) |").no_click().then([](EditingScenarios& t) {
             t.key(Qt::Key_Z, Qt::ControlModifier);
             EXPECT_NE(t.script().find("C (D E F) |"), std::string::npos) << t.script();
         })},
        // The line added to a voice's lyrics is there until the next engine
        // run: it has its guide, and what is typed into it is written.
        {"words typed into a lyric line just added",
         lyric_score,
         view_mode_screen_edit,
         {press("F5", Qt::Key_F5),
          click(3),
          command(33107),
          press("F9", Qt::Key_F9),
          {"click on the second lyric line",
           [](EditingScenarios& t) { t.click_symbol(4, voice_table[0].verse_y[1] + 2); }},
          type_in_popup("la", true)},
         Expect().has("w:a b c d e f g h\r\nw: * la").no_click().then([](EditingScenarios&) {
             EXPECT_EQ(voice_table[0].verse_count, 2);
         })},
        // Nothing chosen in the panel: the note keeps its chord and its blank.
        {"chord panel insert with no chord chosen",
         chord_text_score,
         view_mode_screen_edit,
         {press("F5", Qt::Key_F5), click(3), chord_panel_insert(true), tab(view_mode_page), tab(view_mode_screen_edit)},
         Expect().has("[V:1] \"G\"G2 A2 |").no_click()},
        {"chord panel insert of the caret's chord",
         chord_text_score,
         view_mode_screen_edit,
         {press("F5", Qt::Key_F5), click(3), chord_panel_insert(false)},
         Expect().has("[V:1] \"G\"G2 A2 |").no_click()},
        // A full verse: the last word moves past the last note and stays.
        {"a word typed into a full verse",
         lyric_score,
         view_mode_screen_edit,
         {press("F9", Qt::Key_F9),
          {"click on the lyric line at the second note",
           [](EditingScenarios& t) { t.click_symbol(4, voice_table[0].verse_y[0] + 2); }},
          type_in_popup("x", true),
          tab(view_mode_page),
          tab(view_mode_screen_edit)},
         Expect().has("w: a x b c d e f g h").no_click()},
        {"script view keeps its own undo",
         staff_score,
         view_mode_script,
         {press("x", Qt::Key_X), undo()},
         Expect().in_mode(view_mode_script).has("%LORV2\r\nX:1").lacks("x%LORV2")},
    };
    for (const Scenario& row : rows) {
        SCOPED_TRACE(row.name);
        // A row stops at its own first fatal failure; the next row still runs.
        const int fatal = fatal_failures();
        start(row.start, row.mode);
        for (std::size_t i = 0; i < row.actions.size() && fatal_failures() == fatal; ++i) {
            SCOPED_TRACE(row.actions[i].what);
            row.actions[i].run(*this);
        }
        if (fatal_failures() == fatal)
            check(*this, row.expect);
        app_.reset();
        reset_engine_state();
        EditState = EditStateRecord{};
        ResetEditToolState();
    }
}

// Nothing happening on the screen-edit view with a caret costs no paints
// beyond the caret's blink, and the blink repaints only the caret.
TEST_F(EditingScenarios, IdleScreenEditBarelyPaints)
{
    start(staff_score, view_mode_screen_edit);
    click_symbol(5);
    CNotarionView* v = screen_view();
    ASSERT_TRUE(v->caret_shown());
    struct Paints : QObject {
        std::vector<QRect> areas;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                areas.push_back(static_cast<QPaintEvent*>(e)->rect());
            return false;
        }
    } paints;
    v->installEventFilter(&paints);
    QTest::qWait(300);
    EXPECT_LE(paints.areas.size(), 3u);
    // Past a blink or two: each paint was the caret's own rectangle.
    QTest::qWait(QApplication::cursorFlashTime() + 100);
    v->removeEventFilter(&paints);
    EXPECT_GE(paints.areas.size(), 1u) << "the caret never blinked";
    for (const QRect& area : paints.areas)
        EXPECT_TRUE(v->caret_rect().contains(area))
            << "painted " << area.x() << "," << area.y() << " " << area.width() << "x" << area.height();
    // And it does blink: its stem is seen drawn and not drawn.
    std::set<bool> stem_drawn;
    QElapsedTimer clock;
    clock.start();
    while (stem_drawn.size() < 2 && clock.elapsed() < 3 * QApplication::cursorFlashTime()) {
        const QImage image = v->grab().toImage();
        const QRgb stem = image.pixel(v->CaretX + 1, v->CaretY + v->CaretHeight / 2);
        stem_drawn.insert((stem & 0xFFFFFF) == (CNotarionView::caret_colour & 0xFFFFFF));
        QTest::qWait(50);
    }
    EXPECT_EQ(stem_drawn.size(), 2u);
}

// The note keys of the shipped key.def on a numbered voice, whose long notes
// stand as a digit and beat pieces with the caret after the last piece.
TEST_F(EditingScenarios, NoteKeysChangeALongJianpuNote)
{
    lorv::seed_data_files(LORV_TEST_DATA "/../../resources/data/", lorv::qstring_to_gbk(home.path() + "/"));
    start(jianpu_score, view_mode_screen_edit);
    auto music = [this] {
        const std::string s = script();
        const std::size_t at = s.find("[V:1]");
        return s.substr(at, s.find("\r\n", at) - at);
    };
    // The caret placed by the select tool; the keys work with the insert tool.
    key(Qt::Key_F5);
    click_symbol(9);   // the last bar line: the caret after the whole note's pieces
    key(Qt::Key_F6);
    const struct {
        const char* what;
        Qt::Key key;
        const char* music;
    } steps[] = {
        {"shorter", Qt::Key_Minus, "[V:1] C D E F | G3 |"},
        {"shorter again", Qt::Key_Minus, "[V:1] C D E F | G2 |"},
        {"a dot", Qt::Key_Period, "[V:1] C D E F | G3 |"},
        {"longer", Qt::Key_Equal, "[V:1] C D E F | G4 |"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        key(step.key);
        EXPECT_EQ(music(), step.music);
    }
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(music(), "[V:1] C D E F | G3 |");
    // A dotted quarter a quarter longer: five eighths, none of them lost.
    key(Qt::Key_F5);
    click_symbol(4);
    key(Qt::Key_F6);
    key(Qt::Key_Period);
    key(Qt::Key_Equal);
    EXPECT_EQ(music(), "[V:1] C D E F5/2 | G3 |");
}

}   // namespace
