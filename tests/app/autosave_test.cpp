/*
 * Tests the autosave cycle against real files, with a short interval and a cycle observer that
 * reports success or failure. The test thread acts as the UI thread: it pumps events while the
 * autosave works, then checks the counters and the file. Covered are the thread that takes the
 * copy, the untouched document, a kept older copy, repeated failures and edits made during saving.
 * Since the callbacks may run on another thread, counters are atomic and the collected copies sit
 * behind a mutex.
 */
#include "app/autosave.h"

#include "app/lorv_doc.h"
#include "app_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The wait has to process events, not just sleep, because the copy of the document is taken on
// this thread. The condition is tested before the clock, so one already met returns true at once;
// false means the time ran out.
class AutosaveRun : public AppFolders {
protected:
    // Runs the UI thread's event loop until done() or the time is up.
    bool pump_until(const std::function<bool()>& done, int milliseconds = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > milliseconds)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
};

TEST_F(AutosaveRun, WritesACopyTakenOnTheUiThreadAndLeavesTheDocumentAlone)
{
    CLorvDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    // The text is inserted with \r\n, so the \n expected in the file shows that the document's
    // line-end mode reaches the autosave.
    doc.GetTextBuffer().SetCRLFMode(crlf_style::lf);
    ASSERT_TRUE(doc.GetTextBuffer().InsertText(0, 0, "%LORV2\r\nT: work", text_action::typing));
    ASSERT_TRUE(doc.IsModified());

    const std::thread::id ui = std::this_thread::get_id();
    std::atomic<bool> copied_off_the_ui_thread{false};
    std::atomic<int> written{0};
    const QString path = in_home("autosave.vqx");
    Autosave autosave(
        path,
        [&]() -> std::optional<ScriptSnapshot> {
            // Only noted in a flag here; the expectation is checked on the test thread after Stop.
            if (std::this_thread::get_id() != ui)
                copied_off_the_ui_thread = true;
            return doc.snapshot();
        },
        20ms);
    autosave.set_cycle_observer([&](bool ok) { written += ok ? 1 : 0; });
    autosave.Start();
    ASSERT_TRUE(pump_until([&] { return written.load() >= 2; }));
    autosave.Stop();

    EXPECT_FALSE(copied_off_the_ui_thread);
    EXPECT_EQ(read_bytes(path), "%LORV2\nT: work");
    // An autosave is not a save: the document stays modified and its last undo action is still the
    // typing.
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetTextBuffer().GetUndoAction(), text_action::typing);
    EXPECT_TRUE(files_starting(home.path(), "CRE").isEmpty());
}

TEST_F(AutosaveRun, NoScriptLeavesAGoodCopyAndAFailedWriteIsTriedAgain)
{
    const QString path = in_home("autosave.vqx");
    write_bytes(path, "good copy");
    std::atomic<int> cycles{0};
    {
        // The inner block destroys this Autosave before the count and the file are checked.
        Autosave empty(
            path, [] { return std::optional<ScriptSnapshot>(ScriptSnapshot{}); }, 5ms);
        // A success adds 100 and a failure 1, so three empty cycles give 3 while a single success
        // would break the limit of 100 below.
        empty.set_cycle_observer([&](bool ok) { cycles += ok ? 100 : 1; });
        empty.Start();
        ASSERT_TRUE(pump_until([&] { return cycles.load() >= 3; }));
    }
    EXPECT_LT(cycles.load(), 100);
    EXPECT_EQ(read_bytes(path), "good copy");

    std::atomic<int> failures{0};
    // The target folder does not exist, so writes fail. A success would subtract 100; reaching 3
    // therefore takes repeated failed cycles, which shows that one failure does not end the
    // autosave.
    Autosave unwritable(
        in_home("no/folder/autosave.vqx"),
        [] {
            return std::optional<ScriptSnapshot>(ScriptSnapshot{{"x"}, crlf_style::dos, {}});
        },
        5ms);
    unwritable.set_cycle_observer([&](bool ok) { failures += ok ? -100 : 1; });
    unwritable.Start();
    EXPECT_TRUE(pump_until([&] { return failures.load() >= 3; }));
}

TEST_F(AutosaveRun, TypingDuringAutosavesNeverGivesAHalfAppliedEdit)
{
    CLorvDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    CScriptTextBuffer& buffer = doc.GetTextBuffer();

    // Each edit replaces the last line by two lines in one undo group (a
    // delete then an insert); a copy in between would miss a line.
    int edits = 0;
    QTimer typing;
    QObject::connect(&typing, &QTimer::timeout, [&] {
        const int last = buffer.GetLineCount() - 1;
        buffer.BeginUndoGroup();
        buffer.DeleteText(last, 0, last, buffer.GetLineLength(last), text_action::delete_key);
        buffer.InsertText(last, 0, "line " + std::to_string(last) + "\r\nline " + std::to_string(last + 1),
                          text_action::typing);
        buffer.FlushUndoGroup();
        ++edits;
    });
    // An interval of 0 fires whenever events are processed, so the edits crowd in between the
    // copies.
    typing.start(0);

    std::mutex mutex;
    std::vector<std::string> copies;
    const QString path = in_home("autosave.vqx");
    Autosave autosave(
        path, [&]() -> std::optional<ScriptSnapshot> { return doc.snapshot(); }, 2ms);
    autosave.set_cycle_observer([&](bool ok) {
        if (!ok)
            return;
        std::lock_guard lock(mutex);
        copies.push_back(read_bytes(path));
    });
    autosave.Start();
    ASSERT_TRUE(pump_until(
        [&] {
            std::lock_guard lock(mutex);
            // edits can be a plain int, since the timer and this condition both run on the test
            // thread.
            return copies.size() >= 10 && edits > 100;
        },
        60000));
    // Stopped before the loop below, which reads copies without the mutex.
    autosave.Stop();
    typing.stop();

    for (const std::string& copy : copies) {
        SCOPED_TRACE(copy.substr(0, 40));
        CCrystalTextBuffer read;
        read.LoadFromText(copy);
        const int count = read.GetLineCount();
        // A copy taken between the delete and the insert would end in an empty line instead of its
        // number and fail here. The single empty line allowed below is the document before its
        // first edit.
        for (int i = 1; i < count; ++i)
            ASSERT_EQ(std::string(read.GetLineChars(i)), "line " + std::to_string(i));
        ASSERT_EQ(std::string(read.GetLineChars(0)), count == 1 ? "" : "line 0");
    }
}

}   // namespace
