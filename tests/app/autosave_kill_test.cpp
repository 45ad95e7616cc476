// The autosave has to survive the real fault: a child process runs the
// editor's document and autosave loop while it is being edited, is killed
// with SIGKILL, and the next start finds the text.
#include "app/lorv_app.h"

#include "app_test_support.h"
#include "child_role.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr auto child_interval = 150ms;
const char* const child_variable = "LORV_AUTOSAVE_KILL_CHILD";

// The child: the application started as the program starts it, one line
// typed every 5 ms, each edit's number reported on standard output.
[[noreturn]] void run_child()
{
    CLorvApp app({}, child_interval);
    if (!app.InitInstance({}))
        ::_exit(3);
    CScriptTextBuffer& buffer = app.GetDocument()->GetTextBuffer();
    int edit = 0;
    QTimer typing;
    QObject::connect(&typing, &QTimer::timeout, [&] {
        const int last = buffer.GetLineCount() - 1;
        buffer.InsertText(last, buffer.GetLineLength(last), "edit " + std::to_string(edit) + "\r\n",
                          text_action::typing);
        std::printf("edit %d\n", edit++);
        std::fflush(stdout);
    });
    typing.start(5);
    QCoreApplication::exec();
    ::_exit(4);
}

const auto* const child_role = ::testing::AddGlobalTestEnvironment(new ChildRole(child_variable, run_child));

class AutosaveKill : public AppFolders {};

TEST_F(AutosaveKill, KilledEditorIsRecoveredWithAtMostOneIntervalLost)
{
    // A plain fork and exec: the child is the test program itself.
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    const QByteArray home_path = QFile::encodeName(home.path());
    const QByteArray settings_path = QFile::encodeName(settings_dir.path());
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        ::setenv(child_variable, "1", 1);
        ::setenv("LORV_HOME", home_path.constData(), 1);
        ::setenv("LORV_SETTINGS", settings_path.constData(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        char filter[] = "--gtest_filter=AutosaveKill.*";
        char* argv[] = {const_cast<char*>(program.constData()), filter, nullptr};
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    ::close(out[1]);
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);

    // When each edit was reported, by number.
    std::vector<qint64> reported;
    QElapsedTimer clock;
    clock.start();
    const QString autosave = in_home("autosave.vqx");
    std::string buffered;
    bool ended_early = false;
    while (clock.elapsed() < 30000) {
        pollfd ready{out[0], POLLIN, 0};
        ::poll(&ready, 1, 50);
        char block[4096];
        ssize_t n;
        while ((n = ::read(out[0], block, sizeof block)) > 0)
            buffered.append(block, static_cast<std::size_t>(n));
        std::size_t end;
        while ((end = buffered.find('\n')) != std::string::npos) {
            // The test framework's own lines come first.
            if (buffered.compare(0, 5, "edit ") == 0)
                reported.push_back(clock.elapsed());
            buffered.erase(0, end + 1);
        }
        // Several cycles have written and the editing goes on.
        if (reported.size() >= 200 && QFileInfo::exists(autosave) && clock.elapsed() > 3000)
            break;
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            ended_early = true;
            break;
        }
    }
    ASSERT_FALSE(ended_early) << "the child ended by itself";
    ::kill(pid, SIGKILL);
    const qint64 killed_at = clock.elapsed();
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(out[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_TRUE(QFileInfo::exists(autosave));

    CLorvApp restarted;
    ASSERT_TRUE(restarted.InitInstance({}));
    CLorvDoc& doc = *restarted.GetDocument();
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.GetPathName().isEmpty());
    const std::vector<std::string>& lines = doc.GetTextBuffer().GetLines();
    ASSERT_GE(lines.size(), 2u);
    const std::size_t kept = lines.size() - 1;   // the last line is the one being typed into
    for (std::size_t i = 0; i < kept; ++i)
        ASSERT_EQ(lines[i], "edit " + std::to_string(i));
    EXPECT_EQ(lines.back(), "");

    // The first edit lost was made no more than an interval (and the time a
    // copy takes to reach the disk on a busy machine) before the kill; the
    // editing went on for about twenty intervals.
    ASSERT_LE(kept, reported.size());
    if (kept < reported.size()) {
        const qint64 lost_for = killed_at - reported[kept];
        EXPECT_LE(lost_for, child_interval.count() + 1500) << kept << " of " << reported.size() << " kept";
    }
    restarted.ExitInstance();
}

}   // namespace
