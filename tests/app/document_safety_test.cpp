// What a save must never do to a file: write a cut-down text over data that
// is no score, overwrite a file another program replaced without asking, or
// report a failure without its reason.
#include "app/lorv_app.h"

#include "app_test_support.h"

#include <QDir>
#include <QFile>
#include <random>
#include <unistd.h>

namespace {

// Gives each test a started CLorvApp on top of AppFolders. The tests steer it through chosen_file,
// overwrite_answer and save_answer, and read back what it showed from messages, suggested_files
// and the question lists.
class DocumentSafety : public AppFolders {
protected:
    void SetUp() override
    {
        AppFolders::SetUp();
        app = std::make_unique<CLorvApp>();
        ASSERT_TRUE(app->InitInstance({}));
        // Drops whatever the start itself reported, so a test that counts messages counts its own.
        messages.clear();
    }
    void TearDown() override
    {
        // Needs a live app: a test that resets the pointer must put a started one back before it
        // ends.
        app->ExitInstance();
        app.reset();
        AppFolders::TearDown();
    }
    CLorvDoc& doc() { return *app->GetDocument(); }
    // Inserts at the very start of the text, so later typing stands before earlier typing: "typed"
    // and then "more " reads "more typed".
    void type(const std::string& text) { doc().GetTextBuffer().InsertText(0, 0, text, text_action::typing); }

    std::unique_ptr<CLorvApp> app;
};

// The length 33 is passed because a string built from a bare pointer would stop at the first NUL.
// The last "a" is a literal of its own since "\xffa" would be read as one hex escape.
std::string png_bytes()
{
    // A real PNG's signature and header chunk (with its NULs), then data.
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0\x1f\xf3\xff"
                      "a",
                      33);
    // 37 is odd, so the low byte runs through all 256 values before it repeats; i = 7 gives 259 &
    // 0xFF = 3. NULs come at i = 0, 256 and 512.
    for (int i = 0; i < 600; ++i)
        bytes += static_cast<char>((i * 37) & 0xFF);
    return bytes;
}

std::string random_bytes()
{
    // The fixed seed yields the same bytes on every run, so a failure can be repeated.
    std::mt19937 generator(38);
    std::string bytes;
    for (int i = 0; i < 4096; ++i)
        bytes += static_cast<char>(generator() & 0xFF);
    return bytes;
}

TEST_F(DocumentSafety, AFileThatIsNoScoreIsLeftByteForByteUnlessTheUserNamesANewOne)
{
    struct Case {
        const char* name;
        const char* file;
        std::string bytes;
    };
    const Case cases[] = {
        {"a PNG picture", "picture.png", png_bytes()},
        {"random bytes", "noise.vqx", random_bytes()},
        {"a text with a NUL in the middle", "text.txt", std::string("T: first\r\nK: C\0 rest\r\nCDEF|\r\n", 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = in_home(c.file);
        write_bytes(path, c.bytes);
        messages.clear();
        suggested_files.clear();
        // Opening succeeds even for such a file: it is shown read-only with one message instead of
        // being refused.
        ASSERT_TRUE(app->OpenDocumentFile(path));
        EXPECT_TRUE(doc().not_a_score());
        EXPECT_TRUE(doc().GetTextBuffer().GetReadOnly());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].contains(QStringLiteral("不是曲谱文件"))) << messages[0].toStdString();

        // Read-only keeps the keys out; Ctrl+S still must not write it.
        type("typed");
        EXPECT_FALSE(doc().IsModified());
        // An empty chosen_file plays the user cancelling the file dialog.
        chosen_file.clear();
        EXPECT_FALSE(app->OnFileSave());
        EXPECT_EQ(read_bytes(path), c.bytes);

        // The user lifts read-only and types: Save asks for a new name, and
        // cancelling that leaves the file alone too.
        doc().OnReadOnly();
        type("typed");
        // Makes sure the save below has something to write; an unmodified document would prove
        // nothing about the file.
        ASSERT_TRUE(doc().IsModified());
        EXPECT_FALSE(app->OnFileSave());
        EXPECT_EQ(read_bytes(path), c.bytes);
        // Stops the test before back() is called on an empty vector, which is undefined.
        ASSERT_FALSE(suggested_files.empty());
        const QString offered = suggested_files.back();
        EXPECT_TRUE(offered.endsWith(QStringLiteral(".vqx")));
        // The extension alone is not enough: noise.vqx already ends in .vqx, so its offered name
        // must differ in some other way. Absolute paths keep two spellings of one file from
        // passing as different.
        EXPECT_NE(QFileInfo(offered).absoluteFilePath(), QFileInfo(path).absoluteFilePath());

        chosen_file = in_home("rescued.vqx");
        ASSERT_TRUE(app->OnFileSave());
        EXPECT_EQ(read_bytes(path), c.bytes);
        // rfind with position 0 can match only at the start, so this is a prefix test. What
        // follows "typed" comes from the foreign bytes and is not compared.
        EXPECT_EQ(read_bytes(chosen_file).rfind("typed", 0), 0u);
        EXPECT_EQ(doc().GetPathName(), chosen_file);
        EXPECT_FALSE(doc().not_a_score());
        // From now on Save writes the new script, still never the original.
        type("more ");
        // With the dialog set to cancel, the save can succeed only if it goes straight to the new
        // path without asking for a name.
        chosen_file.clear();
        ASSERT_TRUE(app->OnFileSave());
        EXPECT_EQ(read_bytes(in_home("rescued.vqx")).rfind("more typed", 0), 0u);
        EXPECT_EQ(read_bytes(path), c.bytes);
    }
}

TEST_F(DocumentSafety, SavingOverAFileChangedOnDiskAsksFirst)
{
    enum class Change { none, replaced, written_in_place, touched, deleted };
    struct Case {
        const char* name;
        Change change;
        // Rows that expect no question answer cancel, so a question asked by mistake would also
        // make the save fail.
        SaveAnswer answer;
        bool asked;
        const char* file_after;   // the document's file after the save
        // True also when the text went to another file; file_after then still shows the other
        // program's text.
        bool saved;
    };
    const Case cases[] = {
        {"unchanged: no question", Change::none, SaveAnswer::cancel, false, "edited T: mine", true},
        {"replaced, user overwrites", Change::replaced, SaveAnswer::yes, true, "edited T: mine", true},
        {"replaced, user cancels", Change::replaced, SaveAnswer::cancel, true, "T: theirs", false},
        {"written in place, user cancels", Change::written_in_place, SaveAnswer::cancel, true, "T: theirs!", false},
        {"only its time changed, user cancels", Change::touched, SaveAnswer::cancel, true, "T: mine", false},
        {"replaced, user saves elsewhere", Change::replaced, SaveAnswer::no, true, "T: theirs", true},
        {"deleted: nothing to lose", Change::deleted, SaveAnswer::cancel, false, "edited T: mine", true},
    };
    const QString path = in_home("shared.vqx");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before the open, so the document knows this state of the file and the change
        // below comes after it.
        write_bytes(path, "T: mine");
        ASSERT_TRUE(app->OpenDocumentFile(path));
        type("edited ");
        overwrite_questions.clear();
        overwrite_answer = c.answer;
        chosen_file = in_home("elsewhere.vqx");
        // Removes any result of an earlier row, so the text read from it later must come from this
        // one.
        QFile::remove(chosen_file);
        switch (c.change) {
        case Change::none:
            break;
        case Change::replaced: {
            // A sync tool: a new file renamed over the old one, same size.
            write_bytes(in_home("incoming"), "T: theirs");
            // rename() replaces an existing target, which QFile::rename refuses to do. The path
            // then leads to a different file, not to the old one with new contents.
            ASSERT_EQ(::rename(QFile::encodeName(in_home("incoming")).constData(), QFile::encodeName(path).constData()),
                      0);
            break;
        }
        case Change::written_in_place:
            write_bytes(path, "T: theirs!");
            break;
        case Change::touched: {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // The time goes an hour back, not forward, so a check that looks only for a newer file
            // would miss it. The bytes stay "T: mine".
            ASSERT_TRUE(
                file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
            break;
        }
        case Change::deleted:
            ASSERT_TRUE(QFile::remove(path));
            break;
        }
        EXPECT_EQ(app->OnFileSave(), c.saved);
        EXPECT_EQ(overwrite_questions.size(), c.asked ? 1u : 0u);
        EXPECT_EQ(read_bytes(path), c.file_after);
        if (c.answer == SaveAnswer::no && c.asked) {
            EXPECT_EQ(read_bytes(chosen_file), "edited T: mine");
            EXPECT_EQ(doc().GetPathName(), chosen_file);
        }
        // A cancelled save must leave the edits marked unsaved, or they could be lost without a
        // question.
        EXPECT_EQ(doc().IsModified(), !c.saved);
        // A save of its own never makes the next one ask.
        if (c.saved) {
            type("again ");
            overwrite_questions.clear();
            EXPECT_TRUE(app->OnFileSave());
            EXPECT_TRUE(overwrite_questions.empty());
        }
        // The cancelled rows leave unsaved edits; clearing the flag keeps them out of the next
        // row's open.
        doc().SetModifiedFlag(false);
    }
}

TEST_F(DocumentSafety, AFailedSaveGivesTheSystemsReason)
{
    struct Case {
        const char* name;
        QString target;
        const char* reason;
        // False where nothing stood at the target: the message must then not speak of an untouched
        // original.
        bool original_left;
    };
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("a folder.vqx")));
    // No row saves to this file; it is a bystander that must come through the failures unchanged.
    write_bytes(in_home("kept.vqx"), "T: kept");
    write_bytes(in_home("locked.vqx"), "T: locked");
    // Only the file's own mode forbids writing. The folder stays writable, so a save that renames
    // a new file into place could succeed in spite of the mode.
    ASSERT_TRUE(QFile::setPermissions(in_home("locked.vqx"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const Case cases[] = {
        {"the folder is gone", in_home("gone/song.vqx"), "文件夹不存在", false},
        {"a folder stands at the name", in_home("a folder.vqx"), "目标不是普通文件", true},
        {"the file is marked read-only", in_home("locked.vqx"), "没有写入权限", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        type("x");
        messages.clear();
        chosen_file = c.target;
        EXPECT_FALSE(app->OnFileSaveAs());
        ASSERT_EQ(messages.size(), 1u);
        const QString& text = messages[0];
        EXPECT_TRUE(text.startsWith(c.original_left ? QStringLiteral("保存文档失败,原文件未被改动。")
                                                    : QStringLiteral("保存文档失败。")))
            << text.toStdString();
        // Searches the whole message, so the claim cannot slip in after the opening words either.
        EXPECT_EQ(text.contains(QStringLiteral("原文件未被改动")), c.original_left) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.reason))) << text.toStdString();
        EXPECT_TRUE(doc().IsModified());
    }
    EXPECT_EQ(read_bytes(in_home("kept.vqx")), "T: kept");
    EXPECT_EQ(read_bytes(in_home("locked.vqx")), "T: locked");
}

TEST_F(DocumentSafety, RecoveryTakesTheRequestedFilesPlaceAndSaysSo)
{
    // What the copy's record says is offered on the first save; a record
    // that does not match the copy is not believed.
    write_bytes(in_home("song.vqx"), "T: song as saved");
    write_bytes(in_home("asked.vqx"), "T: asked for");
    ScriptSnapshot copy{{"T: song", "unsaved bar"}, crlf_style::dos, in_home("song.vqx")};
    ASSERT_TRUE(save_snapshot_file(copy, in_home("autosave.vqx")));
    ASSERT_TRUE(save_snapshot_origin(copy, in_home("autosave.vqx")));
    // The first application ends before another starts; from here on one application object lives
    // at a time.
    app->ExitInstance();
    app.reset();
    struct Case {
        const char* name;
        bool record_matches;
        QString offered;
    };
    const Case cases[] = {
        {"the record matches the copy", true, in_home("song.vqx")},
        {"the copy changed after its record", false, QStringLiteral("Lorv.vqx")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Changes the copy but leaves its record alone. The first line stays "T: song", so the
        // check on the recovered text serves both rows. This row comes last because it does not
        // put the copy back.
        if (!c.record_matches)
            write_bytes(in_home("autosave.vqx"), "T: song\r\nunsaved bar, later");
        // Set before each start, so no round depends on what the ExitInstance before it left
        // there.
        lorv::write_profile_int("REGSECTION", "EXITCODE", 1);
        messages.clear();
        suggested_files.clear();
        CLorvApp restarted;
        ASSERT_TRUE(restarted.InitInstance({in_home("asked.vqx")}));
        CLorvDoc& recovered = *restarted.GetDocument();
        EXPECT_EQ(recovered.GetTextBuffer().GetLines()[0], "T: song");
        EXPECT_TRUE(recovered.IsModified());
        ASSERT_EQ(messages.size(), 1u);
        const std::string text = messages[0].toStdString();
        EXPECT_NE(text.find("已从自动保存副本"), std::string::npos) << text;
        // Compares two truths: the message names song.vqx exactly when the record is believed.
        EXPECT_EQ(text.find(in_home("song.vqx").toStdString()) != std::string::npos, c.record_matches) << text;
        EXPECT_NE(text.find(in_home("asked.vqx").toStdString()), std::string::npos) << text;
        chosen_file.clear();
        // The recovered text has no file of its own yet, so Save asks for a name, and the cancel
        // leaves song.vqx as it was.
        EXPECT_FALSE(restarted.OnFileSave());
        ASSERT_EQ(suggested_files.size(), 1u);
        EXPECT_EQ(suggested_files[0], c.offered);
        EXPECT_EQ(read_bytes(in_home("song.vqx")), "T: song as saved");
        // The save question names the document as Save offers it.
        save_questions.clear();
        save_answer = SaveAnswer::cancel;
        EXPECT_FALSE(restarted.SaveModified());
        ASSERT_EQ(save_questions.size(), 1u);
        EXPECT_EQ(save_questions[0], c.record_matches ? QStringLiteral("song.vqx(已恢复)") : QStringLiteral("新文件"));
        // Saved under its name, it is that file again.
        if (c.record_matches) {
            chosen_file = in_home("song.vqx");
            save_answer = SaveAnswer::yes;
            ASSERT_TRUE(restarted.SaveModified());
            EXPECT_EQ(recovered.GetTitle(), QStringLiteral("song.vqx"));
            EXPECT_EQ(read_bytes(in_home("song.vqx")), "T: song\r\nunsaved bar");
            // Puts the saved text back for the next row, which again expects "T: song as saved"
            // there.
            write_bytes(in_home("song.vqx"), "T: song as saved");
        }
        restarted.ExitInstance();
    }

    // No usable copy: said in plain words, and the requested file opens.
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "an empty copy" : "no copy");
        // The missing copy is tried first, then one of zero length; both must count as no copy.
        if (empty)
            write_bytes(in_home("autosave.vqx"), "");
        else
            QFile::remove(in_home("autosave.vqx"));
        lorv::write_profile_int("REGSECTION", "EXITCODE", 1);
        messages.clear();
        CLorvApp without_copy;
        ASSERT_TRUE(without_copy.InitInstance({in_home("asked.vqx")}));
        EXPECT_EQ(without_copy.GetDocument()->GetTextBuffer().GetLines(), std::vector<std::string>{"T: asked for"});
        EXPECT_EQ(without_copy.GetDocument()->GetPathName(), in_home("asked.vqx"));
        EXPECT_FALSE(without_copy.GetDocument()->IsModified());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].contains(QStringLiteral("没有找到可用的自动保存副本"))) << messages[0].toStdString();
        without_copy.ExitInstance();
    }
    // TearDown calls ExitInstance through app, which has been null since the reset above.
    app = std::make_unique<CLorvApp>();
    ASSERT_TRUE(app->InitInstance({}));
}

}   // namespace
