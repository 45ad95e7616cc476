/*
 * Checks how a script file is read into a text buffer and written back, on real files in a
 * temporary home folder. Loading works out one line-end style for the whole file and splits at
 * that style alone, so whatever else looks like a line end stays inside the text and comes back
 * unchanged on saving. Saving either replaces the target completely or leaves it as it was, with
 * its permissions kept and no temporary file behind, and the buffer counts as unmodified only
 * after a save that worked.
 */
#include "app/document_file.h"

#include "app_test_support.h"

#include <QFileInfo>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// The mask drops the file-type bits: 0100640 becomes 0640. A failed stat gives 0, which matches
// none of the modes expected here.
unsigned file_mode(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

struct LoadCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    int crlf;
    std::optional<std::string> saved;   // what saving writes, when not the bytes read
};

std::vector<LoadCase> load_cases()
{
    // One byte short of 32768, so whatever follows lies across the first block's end. In "\r\n"
    // the CR is the last byte of the first block and the LF opens the second; in "a\nb" the first
    // LF already falls in the second block, where it no longer decides the style.
    const std::string block(32767, 'a');
    // Files without a recognised line end count as dos. The NUL case gives its length of 9,
    // because a plain literal would end at the NUL; what follows it on that line is lost, so it is
    // the one case whose saved bytes differ.
    return {
        {"empty file", "", {""}, crlf_style::dos, {}},
        {"lf", "a\nb", {"a", "b"}, crlf_style::lf, {}},
        {"lf cr", "a\n\rb", {"a", "b"}, crlf_style::lf_cr, {}},
        {"cr cr lf ends no line", "x\r\r\ny", {"x\r\r\ny"}, crlf_style::dos, {}},
        {"mixed ends stay in lines", "a\r\nb\nc\r\nd", {"a", "b\nc", "d"}, crlf_style::dos, {}},
        {"lone cr stays", "a\rb\r\nc", {"a\rb", "c"}, crlf_style::dos, {}},
        {"trailing crlf", "a\r\nb\r\n", {"a", "b", ""}, crlf_style::dos, {}},
        {"no final line end", "a\r\nb", {"a", "b"}, crlf_style::dos, {}},
        {"nul cuts its line", std::string("ab\0cd\r\nef", 9), {"ab", "ef"}, crlf_style::dos, std::string("ab\r\nef")},
        {"lf past the first block", block + "a\nb\nc", {block + "a\nb\nc"}, crlf_style::dos, {}},
        {"crlf split at the block boundary", block + "\r\nb\r\nc", {block, "b", "c"}, crlf_style::dos, {}},
    };
}

class DocumentFile : public AppFolders {};

TEST_F(DocumentFile, LoadsEveryLineEndAndSavesBackByteForByte)
{
    for (const LoadCase& c : load_cases()) {
        SCOPED_TRACE(c.name);
        const QString path = in_home("in.vqx");
        write_bytes(path, c.bytes);
        CCrystalTextBuffer buffer;
        ASSERT_TRUE(load_document_file(buffer, path));
        EXPECT_EQ(buffer.GetLines(), c.lines);
        EXPECT_EQ(buffer.GetCRLFMode(), c.crlf);
        EXPECT_FALSE(buffer.IsModified());
        // Loading is not an edit: there must be no undo step that would empty the buffer again.
        EXPECT_FALSE(buffer.CanUndo());

        const QString out = in_home("out.vqx");
        ASSERT_TRUE(save_document_file(buffer, out));
        EXPECT_EQ(read_bytes(out), c.saved.value_or(c.bytes));
    }
}

TEST_F(DocumentFile, MissingFileLeavesTheBufferAlone)
{
    CCrystalTextBuffer buffer;
    // Text that must survive both failed loads: the buffer may not be cleared until the file has
    // been opened.
    buffer.LoadFromText("kept\r\ntext");
    EXPECT_FALSE(load_document_file(buffer, in_home("absent.vqx")));
    // The path exists, so a mere test for existence would let it through.
    EXPECT_FALSE(load_document_file(buffer, home.path()));   // a folder
    EXPECT_EQ(buffer.GetLines(), (std::vector<std::string>{"kept", "text"}));
}

TEST_F(DocumentFile, SaveInAnotherStyleAndClearsModifiedOnlyOnSuccess)
{
    CCrystalTextBuffer buffer;
    buffer.LoadFromText("a\r\nb");
    // Goes in after the "b" of the second line, making the text "a", "bc".
    buffer.InsertText(1, 1, "c", text_action::typing);
    ASSERT_TRUE(buffer.IsModified());

    // The parent folder is missing, so nothing can be written, and the buffer must go on counting
    // as modified.
    EXPECT_FALSE(save_document_file(buffer, in_home("no/such/folder.vqx")));
    EXPECT_TRUE(buffer.IsModified());

    // The style given here overrides the dos style the buffer was loaded with.
    ASSERT_TRUE(save_document_file(buffer, in_home("lf.vqx"), crlf_style::lf));
    EXPECT_EQ(read_bytes(in_home("lf.vqx")), "a\nbc");
    EXPECT_FALSE(buffer.IsModified());
    // Undoing back past the saved text makes it modified; redoing returns to it.
    ASSERT_TRUE(buffer.Undo());
    EXPECT_TRUE(buffer.IsModified());
    ASSERT_TRUE(buffer.Redo());
    EXPECT_FALSE(buffer.IsModified());
}

TEST_F(DocumentFile, SuccessfulSaveKeepsPermissionsAndLeavesNoTemporaryFile)
{
    const QString target = in_home("kept.vqx");
    write_bytes(target, "old");
    // Unlike the 0644 a new file gets under the common umask 022, so a save that swapped in a new
    // file without copying the mode would show.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);

    CCrystalTextBuffer buffer;
    buffer.InitNew();
    buffer.InsertText(0, 0, "new\r\ntext", text_action::typing);
    ASSERT_TRUE(save_document_file(buffer, target));
    EXPECT_EQ(read_bytes(target), "new\r\ntext");
    EXPECT_EQ(file_mode(target), 0640u);
    // "CRE" is the prefix of the temporary files a save uses.
    EXPECT_TRUE(files_starting(home.path(), "CRE").isEmpty());
}

// A write that fails part way (the file-size limit stands in for a full disk).
class FileSizeLimit {
public:
    // Going over the limit raises SIGXFSZ, which by default ends the process; with the signal
    // ignored the write fails with an error instead. Only the soft limit is lowered, so the
    // destructor can raise it again without privileges.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit holds for the whole process, so it goes back to the old one before the signal gets
    // its old handler.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};

TEST_F(DocumentFile, FailedSaveLeavesTargetAndNoTemporaryFile)
{
    const QString target = in_home("target.vqx");
    write_bytes(target, "the saved text");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0604), 0);

    CCrystalTextBuffer buffer;
    buffer.InitNew();
    // 100000 bytes against a limit of 4096 make sure that the write breaks off after it has begun.
    buffer.InsertText(0, 0, std::string(100000, 'x'), text_action::typing);
    {
        SCOPED_TRACE("write cut off part way");
        // Confined to this block, so the checks after it and the folder case run without the
        // limit.
        FileSizeLimit limit(4096);
        EXPECT_FALSE(save_document_file(buffer, target));
    }
    EXPECT_EQ(read_bytes(target), "the saved text");
    EXPECT_EQ(file_mode(target), 0604u);
    EXPECT_TRUE(buffer.IsModified());
    EXPECT_TRUE(files_starting(home.path(), "CRE").isEmpty());

    SCOPED_TRACE("a folder where the file should be");
    // A folder that carries the target's name cannot be replaced by a file, so this save fails
    // although there is room to write.
    ASSERT_TRUE(QDir(home.path()).mkdir("folder.vqx"));
    EXPECT_FALSE(save_document_file(buffer, in_home("folder.vqx")));
    EXPECT_TRUE(QFileInfo(in_home("folder.vqx")).isDir());
    EXPECT_TRUE(files_starting(home.path(), "CRE").isEmpty());
}

TEST_F(DocumentFile, SnapshotIsWrittenInItsOwnStyle)
{
    // Three lines make two line ends; the empty last one is what puts "\n\r" at the end of the
    // file.
    ScriptSnapshot snapshot{{"%LORV2", "T: x", ""}, crlf_style::lf_cr, {}};
    ASSERT_TRUE(save_snapshot_file(snapshot, in_home("autosave.vqx")));
    EXPECT_EQ(read_bytes(in_home("autosave.vqx")), "%LORV2\n\rT: x\n\r");
}

}   // namespace
