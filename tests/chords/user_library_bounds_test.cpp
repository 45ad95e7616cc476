// "UserLib.dat" lines are read within a bound, and a save that fails says so.
#include "user_library_fixture.h"

#include "chords/user_library.h"
#include "platform/console.h"
#include "platform/program_folder.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

class UserLibraryBounds : public UserLibraryFixture {};

// Lines beyond the bound are no chords, even when they begin like one; they
// come back on save exactly as they were, line ends included.
TEST_F(UserLibraryBounds, OverlongLinesAreKeptInPiecesAndWrittenBackWhole)
{
    const std::string starts_as_chord = "C=1;X,3,2,0,1,0" + std::string(3000, ' ') + "x";
    const std::string junk(1024 * 5, 'q');   // a whole number of pieces
    const std::string cr_at_cut = std::string(1023, 'r') + "\r\nG7";
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> chords;
        std::string saved;
    } cases[] = {
        {"a definition followed by blanks", starts_as_chord + "\nAm\n", {"Am"}, starts_as_chord + "\nAm\n"},
        {"pieces that fill the bound exactly", "D\n" + junk + "\nAm", {"D", "Am"}, "D\n" + junk + "\nAm\n"},
        {"a long last line without a line end", "Am\n" + junk + "zz", {"Am"}, "Am\n" + junk + "zz\n"},
        {"a CR LF at the bound", cr_at_cut + "\n", {"G7"}, std::string(1023, 'r') + "\nG7\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearUserChordLibrary();
        write_file(c.file);
        ASSERT_EQ(LoadUserChordLibrary(), 1);
        EXPECT_EQ(names(), c.chords);
        ASSERT_EQ(SaveUserChordLibrary(), 1);
        EXPECT_EQ(read_file(), c.saved);
    }
}

TEST_F(UserLibraryBounds, FailedSaveIsReported)
{
    AppendUserChord(make_shape("E5", 7, {0, 1, 3, 3, -1, -1}));
    // A folder where the file should be: nothing can replace it.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("UserLib.dat"));
    lorv::ConsoleCapture console;
    EXPECT_EQ(SaveUserChordLibrary(), 0);
    EXPECT_NE(console.text().find("+++ cannot save the user chords to " + file_path()), std::string::npos)
        << console.text();

    ASSERT_TRUE(QDir(dir_.path()).rmdir("UserLib.dat"));
    lorv::ConsoleCapture quiet;
    EXPECT_EQ(SaveUserChordLibrary(), 1);
    EXPECT_EQ(quiet.text(), "");
    EXPECT_EQ(read_file(), "E5=7;0,1,3,3,X,X\n");
}

}   // namespace
