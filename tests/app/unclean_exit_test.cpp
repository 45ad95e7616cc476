// How a run ends decides what the next start recovers. Each test runs the
// editor with its real main window in child processes (the test program
// itself, started again in a child role), ends them as a user or the system
// would, and starts again.
#include "app/lorv_app.h"
#include "app/lorv_view.h"
#include "app/main_frame.h"
#include "app/script_view.h"

#include "app_test_support.h"
#include "child_role.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Editor sets this variable for the process it starts, and the same name is registered with
// run_child below, so both sides have to agree on it.
const char* const child_variable = "LORV_UNCLEAN_EXIT_CHILD";

// Standard output is a pipe in the child and therefore fully buffered. Without the flush a line
// could stay in the buffer while the parent's wait_for runs into its 60 s.
void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The child: the program's start and end as main() does them, with commands
// from standard input ("type TEXT" types into the script view, "quit" closes
// the main window) and what the user would be told on standard output.
[[noreturn]] void run_child()
{
    AppPrompts prompts;
    prompts.message = [](const QString& text, MessageKind) { say("message " + text.toStdString()); };
    // Answering "no" lets "quit" close a window with unsaved text without a dialog that nobody
    // could answer.
    prompts.ask_save = [](const QString&) { return SaveAnswer::no; };
    ScopedAppPrompts recorded(std::move(prompts));
    // An unset or unreadable value gives 0, which selects 3600000 ms below. That hour is longer
    // than any wait in these tests, so a child without the variable makes no timed autosave.
    const int interval = qEnvironmentVariableIntValue("LORV_CHILD_INTERVAL_MS");
    QStringList arguments;
    if (qEnvironmentVariableIsSet("LORV_CHILD_OPEN"))
        arguments << qEnvironmentVariable("LORV_CHILD_OPEN");
    // Declared outside the block so that app is destroyed before _exit, which runs no destructors.
    int code = 0;
    {
        CLorvApp app([](CLorvApp& a, CLorvDoc& d) -> QWidget* { return new CMainFrame(a, d); },
                     std::chrono::milliseconds(interval > 0 ? interval : 3600000));
        // A failed start never says "ready" and skips ExitInstance. The parent sees just the
        // messages and exit code 1.
        if (!app.InitInstance(arguments)) {
            code = 1;
        } else {
            auto* frame = static_cast<CMainFrame*>(app.GetMainWindow());
            QSocketNotifier input(0, QSocketNotifier::Read);
            // A read can end in the middle of a command: "type ab" stays here until the rest of
            // its line arrives.
            std::string pending;
            QObject::connect(&input, &QSocketNotifier::activated, [&] {
                char block[256];
                const ssize_t n = ::read(0, block, sizeof block);
                if (n <= 0) {
                    // At end of input the descriptor stays readable, so an enabled notifier would
                    // fire again and again.
                    input.setEnabled(false);
                    return;
                }
                pending.append(block, static_cast<std::size_t>(n));
                std::size_t end;
                // One read can also bring several commands, so every complete line is taken.
                while ((end = pending.find('\n')) != std::string::npos) {
                    const std::string command = pending.substr(0, end);
                    pending.erase(0, end + 1);
                    if (command.rfind("type ", 0) == 0) {
                        // The keys are delivered before keyClicks returns, so "typed" tells the
                        // parent that the view has received the text. The 5 skips "type " with its
                        // space.
                        QTest::keyClicks(frame->lorv_view()->script_view(), QString::fromStdString(command.substr(5)));
                        say("typed");
                    } else if (command == "quit") {
                        frame->close();
                    }
                }
            });
            // Said after InitInstance has succeeded and the notifier is connected. The tests wait
            // for it before they send commands or signals.
            say("ready");
            code = QApplication::exec();
            app.ExitInstance();
        }
    }
    // _exit does not flush stdio buffers, so it is done by hand.
    std::fflush(stdout);
    ::_exit(code);
}

// Registered during static initialisation, before the tests run. Googletest owns the object and
// deletes it.
const auto* const child_role = ::testing::AddGlobalTestEnvironment(new ChildRole(child_variable, run_child));

// One editor in a child process.
class Editor {
public:
    Editor(const QString& home, const QString& settings, std::map<std::string, std::string> environment)
    {
        const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
        environment["LORV_HOME"] = QFile::encodeName(home).toStdString();
        environment["LORV_SETTINGS"] = QFile::encodeName(settings).toStdString();
        environment["QT_QPA_PLATFORM"] = "offscreen";
        environment[child_variable] = "1";
        int in[2], out[2];
        // After a failure pid_ keeps its -1, and started() returns false.
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            // The copies on 0 and 1 remain. If the child kept its own writing end of the input
            // pipe, it would never see the end of its input.
            for (int fd : {in[0], in[1], out[0], out[1]})
                ::close(fd);
            // Set after the fork, so the test process keeps its own environment and one child's
            // settings do not reach the next.
            for (const auto& [name, value] : environment)
                ::setenv(name.c_str(), value.c_str(), 1);
            // As started from a terminal, whatever ran the tests.
            ::signal(SIGINT, SIG_DFL);
            // An array and not a literal, because execv takes pointers to non-const characters.
            char filter[] = "--gtest_filter=UncleanExit.*";
            char* argv[] = {const_cast<char*>(program.constData()), filter, nullptr};
            ::execv(argv[0], argv);
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        // The parent keeps one end of each pipe. With its copy of the output's writing end closed,
        // a read returns 0 once the child has closed its output, which read_some reports as false.
        to_child_ = in[1];
        from_child_ = out[0];
        ::fcntl(from_child_, F_SETFL, O_NONBLOCK);
    }
    ~Editor()
    {
        // Once wait_end has collected the child, its number can belong to another process, so it
        // must not be signalled again. A child still running is killed and collected, also when an
        // ASSERT leaves a test early.
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (to_child_ >= 0)
            ::close(to_child_);
        if (from_child_ >= 0)
            ::close(from_child_);
    }
    // A copy would kill the same child and close the same descriptors a second time.
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Waits for a line that starts with prefix; false when the child ended
    // or took longer than 60 s. Every line read is kept.
    bool wait_for(const std::string& prefix)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000) {
            // The search resumes behind the last match. With "message x" and "ready" read, waiting
            // for "ready" passes over the message, and a later wait does not go back to it, though
            // lines() still holds it.
            for (std::size_t i = seen_; i < lines_.size(); ++i)
                if (lines_[i].rfind(prefix, 0) == 0) {
                    seen_ = i + 1;
                    return true;
                }
            if (!read_some(100))
                return false;
        }
        return false;
    }
    void send(const std::string& command)
    {
        const std::string line = command + "\n";
        [[maybe_unused]] const ssize_t n = ::write(to_child_, line.data(), line.size());
    }
    // The wait status once the child ended (within 60 s), or -1.
    int wait_end()
    {
        QElapsedTimer clock;
        clock.start();
        int status = 0;
        while (clock.elapsed() < 60000) {
            // Reading goes on during the wait, because a child with much to say would block on a
            // full pipe and never end.
            read_some(50);
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                // Collects what the child wrote between the last read and its end, so lines() is
                // complete for tests that examine the messages.
                read_some(0);
                return status;
            }
        }
        return -1;
    }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    // False when the child closed its output.
    bool read_some(int timeout_ms)
    {
        pollfd ready{from_child_, POLLIN, 0};
        ::poll(&ready, 1, timeout_ms);
        char block[4096];
        ssize_t n;
        bool open = true;
        // The descriptor does not block: a negative result means nothing more for now, 0 means the
        // output is closed.
        while ((n = ::read(from_child_, block, sizeof block)) != 0) {
            if (n < 0)
                break;
            buffered_.append(block, static_cast<std::size_t>(n));
        }
        if (n == 0)
            open = false;
        std::size_t end;
        // From "ready\ntyp" the line "ready" is stored, and "typ" waits in buffered_ for its
        // remainder.
        while ((end = buffered_.find('\n')) != std::string::npos) {
            lines_.push_back(buffered_.substr(0, end));
            buffered_.erase(0, end + 1);
        }
        return open;
    }

    pid_t pid_ = -1;
    int to_child_ = -1, from_child_ = -1;
    bool ended_ = false;
    std::string buffered_;
    std::vector<std::string> lines_;
    std::size_t seen_ = 0;
};

class UncleanExit : public AppFolders {
protected:
    // The flag as the tests see it: 1 while a first window runs or after it was killed, 0 after a
    // clean end, and -1 when no value is stored.
    int exit_code() { return lorv::profile_int("REGSECTION", "EXITCODE", -1); }
    std::unique_ptr<Editor> start(std::map<std::string, std::string> environment = {})
    {
        // All children of a test share these two folders, which is how one run meets the flag and
        // the copies of another.
        return std::make_unique<Editor>(home.path(), settings_dir.path(), std::move(environment));
    }
    // Waits until the file holds text (the autosave cycle of a child).
    bool wait_for_text(const QString& path, const std::string& text)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000) {
            if (read_bytes(path).find(text) != std::string::npos)
                return true;
            QTest::qWait(50);
        }
        return false;
    }
    static bool exited_with(int status, int code)
    {
        // The -1 of wait_end has to be ruled out first, since the macros would take its bits for a
        // real status.
        return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == code;
    }
    static std::string joined(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    }
};

TEST_F(UncleanExit, ASecondWindowsCleanExitLeavesTheFirstOnesRecovery)
{
    // A short cycle, because this window will be killed with SIGKILL and its text must be on disk
    // by then.
    auto first = start({{"LORV_CHILD_INTERVAL_MS", "100"}});
    ASSERT_TRUE(first->wait_for("ready"));
    first->send("type work of the first window");
    ASSERT_TRUE(first->wait_for("typed"));
    // "typed" says nothing about the file, so the copy is awaited separately.
    ASSERT_TRUE(wait_for_text(in_home("autosave.vqx"), "work of the first window"));

    auto second = start();
    ASSERT_TRUE(second->wait_for("ready"));
    second->send("quit");
    EXPECT_TRUE(exited_with(second->wait_end(), 0));
    EXPECT_EQ(exit_code(), 1) << "the second window wrote the first one's flag";

    ::kill(first->pid(), SIGKILL);
    // SIGKILL cannot be caught, so the first window has no chance to clear its flag or remove its
    // copy.
    ASSERT_TRUE(WIFSIGNALED(first->wait_end()));

    CLorvApp restarted;
    ASSERT_TRUE(restarted.InitInstance({}));
    CLorvDoc& doc = *restarted.GetDocument();
    EXPECT_EQ(doc.GetTextBuffer().GetLines(), std::vector<std::string>{"work of the first window"});
    // Recovered text exists in no file the user saved, so the document has to count as changed.
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("已从自动保存副本恢复了未命名的新文件")))
        << messages[0].toStdString();
    restarted.ExitInstance();
}

TEST_F(UncleanExit, AFailedStartKeepsTheFlagAndTheCopyOfTheCrashedRun)
{
    // The flag and the copy are written directly, which gives the state after a crash without
    // running and killing an editor.
    lorv::write_profile_int("REGSECTION", "EXITCODE", 1);
    write_bytes(in_home("autosave.vqx"), "work of the crashed run");
    auto editor = start({{"LORV_CHILD_OPEN", in_home("moved away.vqx").toStdString()}});
    EXPECT_TRUE(exited_with(editor->wait_end(), 1));
    const std::string said = joined(editor->lines());
    EXPECT_NE(said.find("message 打开文档失败。"), std::string::npos) << said;
    EXPECT_NE(said.find("moved away.vqx”:文件不存在"), std::string::npos) << said;
    EXPECT_NE(said.find("下次启动时会恢复"), std::string::npos) << said;
    // The failed start must not reset the flag to 0: the restart below still has to find both flag
    // and copy.
    EXPECT_EQ(exit_code(), 1);
    EXPECT_EQ(read_bytes(in_home("autosave.vqx")), "work of the crashed run");

    CLorvApp restarted;
    ASSERT_TRUE(restarted.InitInstance({}));
    EXPECT_EQ(restarted.GetDocument()->GetTextBuffer().GetLines(), std::vector<std::string>{"work of the crashed run"});
    EXPECT_TRUE(restarted.GetDocument()->IsModified());
    restarted.ExitInstance();
}

TEST_F(UncleanExit, TerminationSignalsEndCleanlyOrLeaveEverythingToRecover)
{
    struct Case {
        const char* name;
        int signal;
        const char* typed;   // nullptr: nothing unsaved
    };
    // The rows with text expect a recovery, the rows without it an empty document and no message.
    const Case cases[] = {
        {"SIGTERM with unsaved changes", SIGTERM, "typed just before the end"},
        {"SIGHUP with unsaved changes", SIGHUP, "typed before logging out"},
        {"SIGINT with unsaved changes", SIGINT, "typed before Ctrl+C"},
        {"SIGTERM with everything saved", SIGTERM, nullptr},
        {"SIGHUP with everything saved", SIGHUP, nullptr},
    };
    const QString saved = in_home("saved.vqx");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round begins with the same file, no copy and no messages. Otherwise the leftovers
        // of one signal could satisfy the checks for the next.
        write_bytes(saved, "T: saved");
        QFile::remove(in_home("autosave.vqx"));
        messages.clear();
        // The autosave cycle never comes: only the signal can write the copy.
        auto editor = start({{"LORV_CHILD_OPEN", saved.toStdString()}});
        ASSERT_TRUE(editor->wait_for("ready"));
        if (c.typed) {
            editor->send(std::string("type ") + c.typed);
            ASSERT_TRUE(editor->wait_for("typed"));
        }
        ::kill(editor->pid(), c.signal);
        const int status = editor->wait_end();
        // Exit code 0 shows that the signal was handled. A process that died from it would fail
        // WIFEXITED.
        ASSERT_TRUE(exited_with(status, 0)) << "status " << status;
        // The signal writes the autosave copy and leaves the user's own file untouched.
        EXPECT_EQ(read_bytes(saved), "T: saved");

        CLorvApp restarted;
        ASSERT_TRUE(restarted.InitInstance({}));
        CLorvDoc& doc = *restarted.GetDocument();
        if (c.typed) {
            // The typed text stands in front of the file's text, as typing begins at the start of
            // the document: "typed before Ctrl+C" gives "typed before Ctrl+CT: saved".
            EXPECT_EQ(doc.GetTextBuffer().GetLines(), std::vector<std::string>{std::string(c.typed) + "T: saved"});
            EXPECT_TRUE(doc.IsModified());
            // The copy also carries the path of the file it came from, so saving can propose the
            // original place.
            EXPECT_EQ(doc.suggested_save_path(), saved);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_TRUE(messages[0].contains(saved)) << messages[0].toStdString();
        } else {
            // The restart gets no arguments, so with nothing to recover it shows an empty document
            // and not saved.vqx.
            EXPECT_EQ(doc.GetTextBuffer().GetLines(), std::vector<std::string>{""});
            EXPECT_FALSE(doc.IsModified());
            EXPECT_TRUE(messages.empty());
        }
        restarted.ExitInstance();
        EXPECT_EQ(exit_code(), 0);
    }
}

TEST_F(UncleanExit, ASecondWindowEndedBySignalLeavesItsCopyToTheNextSecondWindow)
{
    auto first = start();
    ASSERT_TRUE(first->wait_for("ready"));
    // Started with the default cycle of an hour, so the copy found later can come only from the
    // handling of SIGTERM.
    auto second = start();
    ASSERT_TRUE(second->wait_for("ready"));
    second->send("type work of the second window");
    ASSERT_TRUE(second->wait_for("typed"));
    ::kill(second->pid(), SIGTERM);
    ASSERT_TRUE(exited_with(second->wait_end(), 0));
    EXPECT_EQ(exit_code(), 1) << "the first window still runs";

    // The first window is still there: a new start is a second window again.
    CLorvApp restarted;
    ASSERT_TRUE(restarted.InitInstance({}));
    // The test process itself takes the place of the second window, and with it the copy left
    // under that name.
    EXPECT_EQ(restarted.AutosavePath(), in_home("autosave2.vqx"));
    EXPECT_EQ(restarted.GetDocument()->GetTextBuffer().GetLines(),
              std::vector<std::string>{"work of the second window"});
    EXPECT_TRUE(restarted.GetDocument()->IsModified());
    restarted.ExitInstance();

    first->send("quit");
    EXPECT_TRUE(exited_with(first->wait_end(), 0));
    // The flag returns to 0 when the first window quits, not when the other windows end.
    EXPECT_EQ(exit_code(), 0);
}

TEST_F(UncleanExit, ALaterWindowsCrashIsRecoveredAfterTheFirstWindowEndsCleanly)
{
    auto first = start();
    ASSERT_TRUE(first->wait_for("ready"));
    // Here SIGKILL ends the second window, so its copy has to come from the timed cycle, unlike
    // after SIGTERM.
    auto second = start({{"LORV_CHILD_INTERVAL_MS", "100"}});
    ASSERT_TRUE(second->wait_for("ready"));
    second->send("type work of the second window");
    ASSERT_TRUE(second->wait_for("typed"));
    ASSERT_TRUE(wait_for_text(in_home("autosave2.vqx"), "work of the second window"));
    ::kill(second->pid(), SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(second->wait_end()));
    first->send("quit");
    EXPECT_TRUE(exited_with(first->wait_end(), 0));
    // The flag is clean although the second window crashed, so the recovery below cannot depend on
    // the flag alone.
    EXPECT_EQ(exit_code(), 0);

    {
        // The inner block destroys this application object before the next one is created.
        CLorvApp restarted;
        ASSERT_TRUE(restarted.InitInstance({}));
        EXPECT_EQ(restarted.GetDocument()->GetTextBuffer().GetLines(),
                  std::vector<std::string>{"work of the second window"});
        EXPECT_TRUE(restarted.GetDocument()->IsModified());
        restarted.ExitInstance();
    }
    // Recovered once: the start after a clean end shows an empty document.
    messages.clear();
    // The recovered text was never saved, yet the clean end above has to prevent a second
    // recovery.
    CLorvApp again;
    ASSERT_TRUE(again.InitInstance({}));
    EXPECT_EQ(again.GetDocument()->GetTextBuffer().GetLines(), std::vector<std::string>{""});
    EXPECT_FALSE(again.GetDocument()->IsModified());
    EXPECT_TRUE(messages.empty());
    again.ExitInstance();
}

}   // namespace
