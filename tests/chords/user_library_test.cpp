/*
 * Takes the user chord library through files on disk: a test writes the file, loads it into the
 * global UserChordLibrary, edits the chords by index, saves and compares the file's text. Lines
 * that hold no readable chord have to survive that trip in their places. The tests of saving also
 * look at the folder, where a save must leave nothing but the library file. The last test reads
 * lines from a plain temporary file, without the library.
 */
#include "user_library_fixture.h"

#include "chords/text_line.h"
#include "chords/user_library.h"
#include "platform/program_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class UserLibraryTest : public UserLibraryFixture {};

TEST_F(UserLibraryTest, PathIsInTheProgramFolder)
{
    const std::string path = UserChordLibraryPath();
    // "UserLib.dat" has 11 characters; with a shorter path the subtraction below would wrap round
    // and substr would throw.
    ASSERT_GE(path.size(), 11u);
    EXPECT_EQ(path.substr(path.size() - 11), "UserLib.dat");
    EXPECT_NE(path.find(folder_), std::string::npos);
}

TEST_F(UserLibraryTest, MissingFileLeavesTheLibraryEmptyAndSaveCreatesIt)
{
    // Loading returns 0 when there is no file and 1 when one was read.
    EXPECT_EQ(LoadUserChordLibrary(), 0);
    EXPECT_TRUE(UserChordLibrary.empty());
    AppendUserChord(make_shape("X1", 2, {0, 1, 2, 3, 4, -1}));
    ASSERT_EQ(SaveUserChordLibrary(), 1);
    EXPECT_EQ(read_file(), "X1=2;0,1,2,3,4,X\n");
}

TEST_F(UserLibraryTest, ReadsACrlfFile)
{
    // Mixes bare names, which stand for built-in chords, with definitions with and without
    // fingers, and ends without a line end. The save writes plain line feeds and closes the last
    // line.
    write_file("Am\r\nCadd9=1;X,3,2,0,3,0\r\nF=1;1(1),3(3),3(4),2(2),1(1),1(1)\r\nG7");
    ASSERT_EQ(LoadUserChordLibrary(), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Am", "Cadd9", "F", "G7"}));
    EXPECT_EQ(UserChordLibrary[0].is_definition, 0);
    EXPECT_EQ(UserChordLibrary[2].kind, 2);
    ASSERT_EQ(SaveUserChordLibrary(), 1);
    EXPECT_EQ(read_file(), "Am\nCadd9=1;X,3,2,0,3,0\nF=1;1(1),3(3),3(4),2(2),1(1),1(1)\nG7\n");
}

TEST_F(UserLibraryTest, KeepsEveryLineItCannotReadThroughEditsAndSave)
{
    const std::string bad_long = "Q=1;" + std::string(300, 'x');
    // Besides the two chords this holds a remark, an unknown name, an empty line, a definition
    // with five strings and an overlong one.
    write_file("# my chords\nAm\nZz\n\nC7=1;X,3,2,3,1\nD=1;X,X,0,2,3,2\n" + bad_long + "\n");
    ASSERT_EQ(LoadUserChordLibrary(), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Am", "D"}));

    // Unchanged library: the file comes back as it was.
    ASSERT_EQ(SaveUserChordLibrary(), 1);
    EXPECT_EQ(read_file(), "# my chords\nAm\nZz\n\nC7=1;X,3,2,3,1\nD=1;X,X,0,2,3,2\n" + bad_long + "\n");

    // Erasing a chord keeps the lines around it in their place.
    ASSERT_EQ(EraseUserChord(0), 1);
    AppendUserChord(make_shape("New", 1, {0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(SaveUserChordLibrary(), 1);
    EXPECT_EQ(read_file(), "# my chords\nZz\n\nC7=1;X,3,2,3,1\nD=1;X,X,0,2,3,2\n" + bad_long + "\nNew=1;0,0,0,0,0,0\n");
}

TEST_F(UserLibraryTest, LongValidLineIsOneChord)
{
    // The 421 characters have to be read as one line. Cut into pieces, "tail" could come out as a
    // line of its own; here it is ignored after the sixth string.
    write_file("Am7=1;X,0,2,0,1,0" + std::string(400, ' ') + "tail\n");
    ASSERT_EQ(LoadUserChordLibrary(), 1);
    ASSERT_EQ(names(), (std::vector<std::string>{"Am7"}));
    EXPECT_EQ(UserChordLibrary[0].is_definition, 1);
}

TEST_F(UserLibraryTest, SaveReplacesThroughATemporaryFileKeepingPermissions)
{
    write_file("Am\n");
    // A new file commonly gets another mode, so 0640 shows whether the replacement took over the
    // old one's.
    ASSERT_EQ(chmod(file_path().c_str(), 0640), 0);
    ASSERT_EQ(LoadUserChordLibrary(), 1);
    AppendUserChord(make_shape("E5", 7, {0, 1, 3, 3, -1, -1}));
    ASSERT_EQ(SaveUserChordLibrary(), 1);
    EXPECT_EQ(read_file(), "Am\nE5=7;0,1,3,3,X,X\n");
    struct stat st {};
    ASSERT_EQ(stat(file_path().c_str(), &st), 0);
    // The mask leaves out the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Nothing left beside it.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"UserLib.dat"});
}

TEST_F(UserLibraryTest, FailedSaveLeavesTheOldFileAndSaysSo)
{
    write_file("Am\n");
    ASSERT_EQ(LoadUserChordLibrary(), 1);
    AppendUserChord(make_shape("E5", 7, {0, 1, 3, 3, -1, -1}));
    // A file size limit makes the write of the new text fail part way, even
    // for a user whom folder permissions would not stop.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit small = old_limit;
    // The new text is 20 bytes long, so the write breaks off after 8. Only the soft limit is
    // lowered, which lets the process raise it again.
    small.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is checked only after the limit and the signal handler are restored, because both
    // hold for the whole process.
    const int saved = SaveUserChordLibrary();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old_limit), 0);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(read_file(), "Am\n");
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"UserLib.dat"});
}

TEST_F(UserLibraryTest, EditingOperations)
{
    AppendUserChord(make_shape("A1", 1, {}));
    AppendUserChord(make_shape("A2", 1, {}));
    // Appending returns the new number of chords.
    EXPECT_EQ(AppendUserChord(make_shape("A3", 1, {})), 3);
    EXPECT_EQ(SwapUserChords(0, 2), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"A3", "A2", "A1"}));
    // Index 3 equals the size and is already out of range; a refused swap or erase returns 0.
    EXPECT_EQ(SwapUserChords(0, 3), 0);
    EXPECT_EQ(SwapUserChords(-1, 0), 0);
    EXPECT_EQ(EraseUserChord(3), 0);
    EXPECT_EQ(EraseUserChord(-1), 0);
    EXPECT_EQ(EraseUserChord(1), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"A3", "A1"}));
    ChordShape got = make_shape("keep", 1, {});
    // A failed read leaves the caller's shape as it was, hence the check for "keep".
    EXPECT_EQ(GetUserChord(2, got), 0);
    EXPECT_STREQ(got.name, "keep");
    EXPECT_EQ(GetUserChord(1, got), 1);
    EXPECT_STREQ(got.name, "A1");
    ClearUserChordLibrary();
    EXPECT_TRUE(UserChordLibrary.empty());
}

TEST(ReadTextLine, RemovesLineEndsAndReadsLongLinesInPieces)
{
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const char bytes[] = "ab\r\ncd\n\nabcdefgh\nabcd\r\nlast\r";
    // The size less one leaves out the string's terminating zero.
    std::fwrite(bytes, 1, sizeof bytes - 1, f);
    std::rewind(f);
    char buf[6];
    std::vector<std::string> got;
    // An empty line returns 0 and the end of the file a negative number, so the loop has to test
    // for >= 0.
    for (int n; (n = ReadTextLine(f, buf, sizeof buf)) >= 0;) {
        EXPECT_EQ(static_cast<std::size_t>(n), std::strlen(buf));
        got.emplace_back(buf);
    }
    // Six bytes hold five characters and the terminator, so "abcdefgh" comes as "abcde" and "fgh".
    // In "abcd" the CR is the fifth character and the LF no longer fits, yet both are removed and
    // no empty line follows.
    EXPECT_EQ(got, (std::vector<std::string>{"ab", "cd", "", "abcde", "fgh", "abcd", "last"}));
    std::rewind(f);
    // A buffer of one byte has no room for text, so the call fails even at the start of the file.
    EXPECT_EQ(ReadTextLine(f, buf, 1), -1);
    std::fclose(f);
}

}   // namespace
