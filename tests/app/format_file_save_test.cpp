// The display dialog's format files: saved through a temporary file like
// every document, reported when that fails, and found again by Load in a
// folder named in any script.
#include "app/dialogs/display_pages.h"
#include "app/dialogs/display_param_dlg.h"

#include "app_test_support.h"
#include "child_role.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "notation/format.h"
#include "notation/format_writer.h"
#include "platform/console.h"

namespace {

// Its presence marks a process as the child, and its value is the path that child must save to.
const char* const child_variable = "LORV_FORMAT_SAVE_CHILD";

// The child saves the standard format over the named file with writes
// limited to 1024 bytes (the shell's "ulimit -f 1"), as a full disk stops
// them; it exits 0 when the save said it failed and told the user.
[[noreturn]] void run_child()
{
    // By default SIGXFSZ kills the process at the limit. When it is ignored, the write fails with
    // an error instead, which SaveTo can notice and report.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024, 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // The message callback holds this by reference, and the exit code asks for exactly one
    // message: none or two count as a failure.
    int told = 0;
    AppPrompts prompts;
    prompts.message = [&told](const QString& text, MessageKind) {
        std::printf("message %s\n", text.toStdString().c_str());
        ++told;
    };
    ScopedAppPrompts recorded(std::move(prompts));
    lorv::ConsoleCapture console;
    set_standard_format(current_format);
    CDisplayParamDlg dlg;
    dlg.style_page()->values = style_values_from_format(current_format);
    dlg.OnInitDialog();
    const bool saved = dlg.SaveTo(qEnvironmentVariable(child_variable));
    // _exit does not flush stdio, so without this the printed message could be lost.
    std::fflush(stdout);
    ::_exit(!saved && told == 1 ? 0 : 1);
}

// Registered during static initialization, so it is in place before googletest starts running
// tests. Googletest takes ownership of the object.
const auto* const child_role = ::testing::AddGlobalTestEnvironment(new ChildRole(child_variable, run_child));

// The tests change the global current_format, so the fixture copies it before each test and puts
// it back afterwards.
class FormatFileSave : public AppFolders {
protected:
    void SetUp() override
    {
        AppFolders::SetUp();
        saved_format = current_format;
        set_standard_format(current_format);
        dlg = std::make_unique<CDisplayParamDlg>();
        // As the editor opens it: the style page from the format in use.
        dlg->style_page()->values = style_values_from_format(current_format);
        // Comes after the style values are assigned, the same order as in run_child.
        dlg->OnInitDialog();
    }
    void TearDown() override
    {
        // The dialog goes first, while the folders of the base class still stand and before the
        // format is restored.
        dlg.reset();
        current_format = saved_format;
        AppFolders::TearDown();
    }
    // A failed ASSERT here leaves just this helper; the calling test carries on with the old
    // margin.
    void set_top_margin(const char* cm)
    {
        auto* edit = qobject_cast<QLineEdit*>(static_cast<CDisplayPage*>(dlg->page_page())->control(1040));
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromUtf8(cm));
    }

    FormatParams saved_format;
    lorv::ConsoleCapture console;
    std::unique_ptr<CDisplayParamDlg> dlg;
};

// Each round saves a margin of 2 cm, resets to the default of 1 cm (28.35 points), then loads and
// expects 2 x 28.35 = 56.7. Without the reset, a load that did nothing could still pass.
TEST_F(FormatFileSave, ASavedFileLoadsBackFromAFolderNamedInAnyScript)
{
    // The note sign lies outside the basic plane and takes two QChars; the last name has a dot and
    // a space.
    const char* const folders[] = {"음악 설정", "乐谱 🎵", "plain", "v1.2 formats"};
    for (const char* folder : folders) {
        SCOPED_TRACE(folder);
        ASSERT_TRUE(QDir(home.path()).mkpath(QString::fromUtf8(folder)));
        const QString path = home.filePath(QString::fromUtf8(folder) + QStringLiteral("/mine.fmt"));
        set_top_margin("2");
        ASSERT_TRUE(dlg->SaveTo(path));
        ASSERT_TRUE(QFileInfo(path).isFile());
        dlg->OnDefaultSettings();
        ASSERT_FLOAT_EQ(current_format.topmargin, 28.35f);
        dlg->LoadFrom(path);
        EXPECT_NEAR(current_format.topmargin, 56.7f, 1e-2);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(FormatFileSave, TheExtensionIsAddedByTheFileNameAlone)
{
    // A dot in a folder name must not pass for an extension: "v1.2 formats/mine" still gains .fmt,
    // and so does a file under .config. An extension that is already there, even .txt, is kept.
    const std::pair<const char*, const char*> cases[] = {
        {"/tmp/v1.2 formats/mine", "/tmp/v1.2 formats/mine.fmt"},
        {"/tmp/formats/mine.fmt", "/tmp/formats/mine.fmt"},
        {"/tmp/formats/mine.txt", "/tmp/formats/mine.txt"},
        {"/tmp/.config/设置", "/tmp/.config/设置.fmt"},
    };
    for (const auto& [chosen, written] : cases) {
        SCOPED_TRACE(chosen);
        EXPECT_EQ(format_file_save_path(QString::fromUtf8(chosen)), QString::fromUtf8(written));
    }
}

TEST_F(FormatFileSave, AFailedWriteLeavesTheOldFileWholeAndSaysSo)
{
    // An old file larger than the writes allowed, so a write in place would cut it.
    const QString path = in_home("wide.fmt");
    set_top_margin("2");
    ASSERT_TRUE(dlg->SaveTo(path));
    // The padding alone is over 1024 bytes, so the size does not depend on what the format writer
    // produced.
    const std::string old = read_bytes(path) + std::string(1200, ' ');
    write_bytes(path, old);
    ASSERT_GT(old.size(), 1024u);

    SCOPED_TRACE("writes stopped by the file-size limit");
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    const QByteArray target = QFile::encodeName(path);
    // The limit needs a process of its own: an unprivileged process cannot raise a lowered hard
    // limit again, so it would hold for the remaining tests.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setenv(child_variable, target.constData(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Googletest sets up global environments only if the filter leaves a test to run, so the
        // pattern has to match this suite.
        char filter[] = "--gtest_filter=FormatFileSave.*";
        char* argv[] = {const_cast<char*>(program.constData()), filter, nullptr};
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // WEXITSTATUS has a meaning only after a normal exit, so a child killed by a signal fails here
    // too, as does a failed execv with 127.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(read_bytes(path), old);
    // The failed save must not leave its temporary file behind.
    EXPECT_TRUE(files_starting(home.path(), QStringLiteral("CRE")).isEmpty());

    SCOPED_TRACE("a folder where the file should be");
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("taken.fmt")));
    EXPECT_FALSE(dlg->SaveTo(in_home("taken.fmt")));
    // The child reported its failure in its own process, so this is the first message recorded
    // here.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("error! can not save file!"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("目标不是普通文件"))) << messages[0].toStdString();
}

}   // namespace
