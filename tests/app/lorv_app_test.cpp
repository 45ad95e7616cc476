/*
 * Runs the application object through starts, exits, saves and key presses, and checks the
 * document, the settings and the prompts that result. Most tests first prepare files or profile
 * values in the home folder, then call InitInstance, which reads them, and later ExitInstance. The
 * profile value EXITCODE links one start to the next: it is 1 while the program runs and 0 after
 * ExitInstance, so a start that finds 1 with no other instance alive goes into recovery. Prompts
 * are answered from fixture fields such as save_answer and chosen_file, set before the call that
 * asks, and are recorded in messages and save_questions.
 */
#include "app/lorv_app.h"

#include "app_test_support.h"
#include "editing/edit_hotkeys.h"
#include "platform/console.h"
#include "platform/gbk.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <iterator>

namespace {

class LorvApp : public AppFolders {
protected:
    // The default of -1 tells a profile that has no entry yet from a clean exit (0) and a running
    // program (1).
    int exit_code() { return lorv::profile_int("REGSECTION", "EXITCODE", -1); }
    std::vector<std::string> lines(CLorvApp& app) { return app.GetDocument()->GetTextBuffer().GetLines(); }
};

TEST_F(LorvApp, FirstStartWithNoSettings)
{
    ASSERT_EQ(exit_code(), -1);
    lorv::ConsoleCapture console;
    CLorvApp app;
    ASSERT_TRUE(app.InitInstance({}));
    EXPECT_EQ(console.text(), "") << "a start prints no traces";
    EXPECT_FALSE(app.recovery_flag());
    EXPECT_EQ(exit_code(), 1);
    EXPECT_EQ(app.GetDocument()->render_quality(), 0);
    // An empty document has one empty line once the start is over, not zero lines.
    EXPECT_EQ(lines(app), std::vector<std::string>{""});
    EXPECT_FALSE(app.GetDocument()->IsModified());
    EXPECT_EQ(app.AutosavePath(), in_home("autosave.vqx"));
    EXPECT_EQ(EditHotKeys, (std::array<int, edit_hotkey_count>{}));
    EXPECT_TRUE(messages.empty());
    app.ExitInstance();
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(LorvApp, KeyDefHoldingOnlyKey3)
{
    write_bytes(in_home("key.def"), "[Lorv]\r\nKey3=65\r\n");
    // The table is global and outlives a test. Filling it with -7 shows that the start writes the
    // keys missing from key.def as 0 rather than leaving old values.
    EditHotKeys.fill(-7);
    CLorvApp app;
    ASSERT_TRUE(app.InitInstance({}));
    for (int i = 0; i < edit_hotkey_count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(EditHotKeys[static_cast<std::size_t>(i)], i == 3 ? 65 : 0);
    }
}

// The key.def that ships with the data files: a first start can type notes.
// Every action has a plain key of its own that the score view keeps for no
// other purpose, and the note keys give do..xi as C..B (pitch = key - 33).
TEST_F(LorvApp, ShippedKeyDefBindsEveryEditKeyToAPlainKeyOfItsOwn)
{
    // The target folder is passed in GBK and ends with a slash; the seeding must come before
    // InitInstance, which reads key.def.
    lorv::seed_data_files(LORV_TEST_DATA "/../../resources/data/", lorv::qstring_to_gbk(home.path() + "/"));
    ASSERT_TRUE(QFile::exists(in_home("key.def")));
    CLorvApp app;
    ASSERT_TRUE(app.InitInstance({}));
    const int view_keys[] = {vk::back, vk::tab,  vk::enter, vk::escape, vk::space, vk::prior,
                             vk::next, vk::left, vk::right, vk::del,    vk::insert};
    for (int i = 0; i < edit_hotkey_count; ++i) {
        SCOPED_TRACE(i);
        const int key = EditHotKeys[static_cast<std::size_t>(i)];
        EXPECT_GT(key, 0);
        EXPECT_LT(key, 0x100) << "a key with modifier flags never triggers";
        // The count includes the action itself, so 1 means that no other action shares the key.
        EXPECT_EQ(std::count(EditHotKeys.begin(), EditHotKeys.end(), key), 1);
        EXPECT_EQ(std::count(std::begin(view_keys), std::end(view_keys), key), 0);
        EXPECT_FALSE(key >= vk::numpad0 && key <= vk::divide) << "the numeric pad has its own meaning";
        EXPECT_FALSE(key >= vk::f1 && key < vk::f1 + 24) << "function keys zoom and choose tools";
        if (i <= edit_key::note_xi) {
            // The first note needs key 49, the digit 1, for pitch 16; each further note is one
            // higher in both.
            EXPECT_EQ(key - 33, 16 + i);
        }
    }
    // 0x30 is the digit 0, just below the note keys.
    EXPECT_EQ(EditHotKeys[edit_key::rest], 0x30);
}

TEST_F(LorvApp, UncleanExitReopensTheAutosaveCopyAsModifiedAndUntitled)
{
    // Leaves the profile as a run that never reached ExitInstance would.
    lorv::write_profile_int("REGSECTION", "EXITCODE", 1);
    write_bytes(in_home("autosave.vqx"), "%LORV2\nT: unsaved work");
    {
        CLorvApp app;
        ASSERT_TRUE(app.InitInstance({}));
        EXPECT_EQ(lines(app), (std::vector<std::string>{"%LORV2", "T: unsaved work"}));
        EXPECT_TRUE(app.GetDocument()->IsModified());
        // With no path, the recovered text is not tied to the autosave copy as its own file.
        EXPECT_TRUE(app.GetDocument()->GetPathName().isEmpty());
        EXPECT_FALSE(app.TakeRecoveryFlag());   // taken once
        EXPECT_EQ(exit_code(), 1);

        // Closing asks to save it; cancelling keeps the program running.
        save_answer = SaveAnswer::cancel;
        // False means the caller must not go on to close or replace the document.
        EXPECT_FALSE(app.SaveModified());
        EXPECT_EQ(save_questions.size(), 1u);
        // Records a clean exit although the document is still modified: the flag tells how the
        // program ended, not whether the work was saved.
        app.ExitInstance();
    }
    SCOPED_TRACE("after a clean exit the copy stays closed");
    CLorvApp again;
    ASSERT_TRUE(again.InitInstance({}));
    EXPECT_EQ(lines(again), std::vector<std::string>{""});
    EXPECT_FALSE(again.GetDocument()->IsModified());
}

// The flag asks for recovery but there is no autosave.vqx. The user gets one message, and the
// start still succeeds with an unmodified document.
TEST_F(LorvApp, RecoveryWithoutACopyKeepsTheEmptyDocument)
{
    lorv::write_profile_int("REGSECTION", "EXITCODE", 1);
    CLorvApp app;
    ASSERT_TRUE(app.InitInstance({}));
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(lines(app), std::vector<std::string>{""});
    EXPECT_FALSE(app.GetDocument()->IsModified());
}

TEST_F(LorvApp, AnAutosaveCopyThatCannotBeWrittenIsToldOnce)
{
    // A folder where the copy should be: every cycle's write fails.
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("autosave.vqx")));
    // The first argument, left empty here, is the function that builds the main window; the second
    // is the autosave interval, cut to 20 ms to keep the test short.
    CLorvApp app({}, std::chrono::milliseconds(20));
    ASSERT_TRUE(app.InitInstance({}));
    // qWaitFor keeps the event loop running while it waits, which timers need in order to fire.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messages.empty(); }, 10000));
    // Room for about ten more intervals of 20 ms, so a message repeated on each failure would show
    // up in the count.
    QTest::qWait(200);   // further failed cycles
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("自动保存失败")) &&
                messages[0].contains(in_home("autosave.vqx")) &&
                messages[0].contains(QStringLiteral("目标不是普通文件")))
        << messages[0].toStdString();
    app.ExitInstance();
}

TEST_F(LorvApp, CommandLineDocument)
{
    write_bytes(in_home("given.vqx"), "T: given\r\n");
    {
        CLorvApp app;
        // The argument with a leading dash is passed over, and the next one is opened as the
        // document.
        ASSERT_TRUE(app.InitInstance({QStringLiteral("-psn"), in_home("given.vqx")}));
        // The final line break opens a second, empty line.
        EXPECT_EQ(lines(app), (std::vector<std::string>{"T: given", ""}));
        EXPECT_EQ(app.GetDocument()->GetPathName(), in_home("given.vqx"));
        EXPECT_EQ(app.RecentFiles(), QStringList{in_home("given.vqx")});

        // The start opened a file, so the first File New is still the plain one.
        app.OnFileNew();
        EXPECT_EQ(wizard_runs, 0);
        app.OnFileNew();
        EXPECT_EQ(wizard_runs, 1);
        app.ExitInstance();
    }
    SCOPED_TRACE("a document that cannot be opened ends the start, which leaves the clean exit recorded");
    CLorvApp app;
    // The failed start writes neither the flag nor the recent list: EXITCODE keeps the 0 from the
    // ExitInstance above, and missing.vqx is not listed.
    EXPECT_FALSE(app.InitInstance({in_home("missing.vqx")}));
    EXPECT_EQ(exit_code(), 0);
    EXPECT_EQ(lorv::recent_files(4), QStringList{in_home("given.vqx")});
}

// The steps build on one another: the same document stays modified through "no" and a cancelled
// file dialog, until a save succeeds.
TEST_F(LorvApp, SavePromptAnswers)
{
    CLorvApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CLorvDoc& doc = *app.GetDocument();
    EXPECT_TRUE(app.SaveModified());   // nothing to ask
    EXPECT_TRUE(save_questions.empty());
    doc.GetTextBuffer().InsertText(0, 0, "edited", text_action::typing);

    save_answer = SaveAnswer::no;
    // "No" lets the caller go on but does not clear the modified state, which is why the next call
    // asks again.
    EXPECT_TRUE(app.SaveModified());
    save_answer = SaveAnswer::yes;
    chosen_file.clear();   // the file dialog cancelled
    // Answering "yes" and then choosing no file counts as a cancel, so the edit is not lost.
    EXPECT_FALSE(app.SaveModified());
    EXPECT_TRUE(doc.IsModified());

    chosen_file = in_home("chosen.vqx");
    EXPECT_TRUE(app.SaveModified());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(read_bytes(chosen_file), "edited");
    EXPECT_EQ(doc.GetPathName(), chosen_file);
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("chosen.vqx"));

    SCOPED_TRACE("a failed save says so and keeps the document modified");
    doc.GetTextBuffer().InsertText(0, 0, "more ", text_action::typing);
    // A folder takes the place of the saved file, so writing to the known path must fail.
    ASSERT_TRUE(QFile::remove(chosen_file));
    ASSERT_TRUE(QDir(home.path()).mkdir("chosen.vqx"));
    EXPECT_FALSE(app.OnFileSave());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(LorvApp, RecentFilesAndTheDefaultExtension)
{
    CLorvApp app;
    ASSERT_TRUE(app.InitInstance({}));
    CLorvDoc& doc = *app.GetDocument();
    doc.GetTextBuffer().InsertText(0, 0, "one", text_action::typing);
    chosen_file = in_home("named");
    ASSERT_TRUE(app.OnFileSaveAs());
    // The chosen name had no extension; .vqx is added both to the document's path and to the file
    // on disk.
    EXPECT_EQ(doc.GetPathName(), in_home("named.vqx"));
    EXPECT_EQ(read_bytes(in_home("named.vqx")), "one");

    write_bytes(in_home("other.vqx"), "two");
    ASSERT_TRUE(app.OpenDocumentFile(in_home("other.vqx")));
    // The newest file comes first, so named.vqx now has index 1.
    EXPECT_EQ(app.RecentFiles(), (QStringList{in_home("other.vqx"), in_home("named.vqx")}));

    ASSERT_TRUE(QFile::remove(in_home("named.vqx")));
    // Opening an entry whose file is gone fails and drops it from the list in memory and from the
    // stored one, while the open document stays as it was.
    EXPECT_FALSE(app.OnOpenRecentFile(1));
    EXPECT_EQ(app.RecentFiles(), QStringList{in_home("other.vqx")});
    EXPECT_EQ(lorv::recent_files(4), QStringList{in_home("other.vqx")});
    EXPECT_EQ(doc.GetTextBuffer().GetLines(), std::vector<std::string>{"two"});
    // An index past the end of the list is refused.
    EXPECT_FALSE(app.OnOpenRecentFile(5));
}

TEST_F(LorvApp, FrameIsBuiltBeforeTheDocumentLoadsAndUpdatedAfter)
{
    write_bytes(in_home("given.vqx"), "T: given");
    std::vector<std::string> seen;
    CLorvApp app([&](CLorvApp& a, CLorvDoc& doc) -> QWidget* {
        // The line count is 0 here because the buffer has no lines at all before the load.
        seen.push_back("frame:" + std::to_string(doc.GetTextBuffer().GetLineCount()));
        // Registered while the frame is being built but run after the load, so it already sees the
        // first line of the file.
        a.SetInitialUpdate([&seen, &doc] { seen.push_back("update:" + doc.GetTextBuffer().GetLines()[0]); });
        return new QWidget;
    });
    ASSERT_TRUE(app.InitInstance({in_home("given.vqx")}));
    EXPECT_EQ(seen, (std::vector<std::string>{"frame:0", "update:T: given"}));
    ASSERT_NE(app.GetMainWindow(), nullptr);
    EXPECT_TRUE(app.GetMainWindow()->isVisible());
    EXPECT_EQ(CLorvApp::instance(), &app);
}

// Instances alive at the same time use separate autosave copies, and the exit flag belongs to the
// first one.
TEST_F(LorvApp, SecondInstanceNeverTouchesTheFirstsCopyOrFlag)
{
    // Old content under the second name: the second instance must take over the name without
    // loading this text.
    write_bytes(in_home("autosave2.vqx"), "left by an instance that ended cleanly");
    CLorvApp first;
    ASSERT_TRUE(first.InitInstance({}));
    ASSERT_EQ(exit_code(), 1);
    {
        // The first one's flag says "running", which is no crash of this one.
        CLorvApp second;
        ASSERT_TRUE(second.InitInstance({}));
        EXPECT_EQ(first.AutosavePath(), in_home("autosave.vqx"));
        EXPECT_EQ(second.AutosavePath(), in_home("autosave2.vqx"));
        EXPECT_FALSE(second.recovery_flag());
        EXPECT_EQ(lines(second), std::vector<std::string>{""});
        EXPECT_TRUE(messages.empty());
        second.ExitInstance();
        // The second one's exit must leave the 1 in place, or a later crash of the first would
        // look like a clean exit.
        EXPECT_EQ(exit_code(), 1);
    }
    SCOPED_TRACE("a later instance takes the free copy again");
    // The second instance is destroyed by now, so its copy name is free, while the first still
    // holds autosave.vqx.
    CLorvApp third;
    ASSERT_TRUE(third.InitInstance({}));
    EXPECT_EQ(third.AutosavePath(), in_home("autosave2.vqx"));
    // The flag goes to 0 on the first one's exit even though the third is still running.
    first.ExitInstance();
    EXPECT_EQ(exit_code(), 0);
}

// sendEvent delivers at once, so the effects can be checked as soon as this returns. It also
// passes through the application object, where key presses can be seen before the widget gets
// them.
void press(QWidget* widget, Qt::Key key, const QString& text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &up);
}

// Records the key presses that reach it.
class KeyRecorder : public QWidget {
public:
    std::vector<int> keys;

protected:
    // Does not call ignore(), so the event stays accepted and climbs no further.
    void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

TEST_F(LorvApp, KeyPressesReachTheKeyboardPopupWhileItIsOpen)
{
    CLorvApp app;
    ASSERT_TRUE(app.InitInstance({}));
    QWidget window;
    auto* edit = new QLineEdit(&window);
    window.show();
    edit->setFocus();
    // Makes the window active from code, so that focus does not depend on a window manager.
    QApplication::setActiveWindow(&window);
    KeyRecorder popup;

    press(edit, Qt::Key_A, QStringLiteral("a"));
    EXPECT_TRUE(popup.keys.empty());

    app.SetKeyboardPopup(&popup);
    press(edit, Qt::Key_B, QStringLiteral("b"));
    press(edit, Qt::Key_Escape);   // not taken by the edit: goes up to its parent too
    // Escape passes through both the edit and its parent window, yet the popup must get it once.
    // The edit still receives its own B.
    EXPECT_EQ(popup.keys, (std::vector<int>{Qt::Key_B, Qt::Key_Escape}));
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));

    SCOPED_TRACE("typing inside the popup is not sent to it a second time");
    // As a child of the popup, this edit is where the user types inside it; its keys must not be
    // forwarded back to the popup.
    auto* inner = new QLineEdit(&popup);
    popup.show();
    inner->setFocus();
    QApplication::setActiveWindow(&popup);
    press(inner, Qt::Key_D, QStringLiteral("d"));
    EXPECT_EQ(inner->text(), QStringLiteral("d"));
    // Still just B and Escape from before.
    EXPECT_EQ(popup.keys.size(), 2u);

    // Ends the forwarding. The popup is declared after the app and so destroyed before it, which
    // makes clearing the pointer here necessary.
    app.SetKeyboardPopup(nullptr);
    edit->setFocus();
    QApplication::setActiveWindow(&window);
    press(edit, Qt::Key_C, QStringLiteral("c"));
    EXPECT_EQ(popup.keys.size(), 2u);
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
}

}   // namespace
