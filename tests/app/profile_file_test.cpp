/*
 * Drives the ini-style profile reader and writer with real files and pins its rules down to the
 * byte. The reading and writing tests put raw bytes into key.def in the fixture's home folder,
 * open a ProfileFile on it by a GBK path, and compare the value returned or the bytes left behind.
 * Further tests cover how a file name becomes a path and the free functions that keep settings and
 * recent files in Lorv.ini. A section passed to a write stays selected in that object, so the
 * order of calls matters.
 */
#include "platform/profile_file.h"

#include "app_test_support.h"
#include "platform/gbk.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

class ProfileFileTest : public AppFolders {
protected:
    std::string key_def() const { return lorv::qstring_to_gbk(in_home("key.def")); }
};

TEST_F(ProfileFileTest, ReadsWithThePlatformsRules)
{
    // The two-byte GBK character takes bytes 255 and 256 of the value. The expected result stops
    // at 254, so a cut that would split a character drops it whole instead of leaving its first
    // byte.
    const std::string long_value = std::string(254, 'v') + lorv::utf8_to_gbk("键") + "tail";
    struct Case {
        const char* name;
        std::string file;
        const char* section;
        const char* key;
        const char* fallback;
        std::string expected;
    } cases[] = {
        {"names without case", "[lorv]\r\nKEY3=65\r\n", "Lorv", "key3", "0", "65"},
        {"blanks around name and value", "[ Lorv ]\n  Key3  =   a b  \n", "Lorv", "Key3", "", "a b"},
        {"double quotes dropped", "[Lorv]\nKey=\"quoted  \"\n", "Lorv", "Key", "", "quoted  "},
        {"single quotes dropped", "[Lorv]\nKey='q'\n", "Lorv", "Key", "", "q"},
        {"unmatched quote kept", "[Lorv]\nKey=\"q\n", "Lorv", "Key", "", "\"q"},
        {"an empty value is no default", "[Lorv]\nKey=\n", "Lorv", "Key", "dflt", ""},
        {"missing key", "[Lorv]\nOther=1\n", "Lorv", "Key", "dflt", "dflt"},
        {"key of another section", "[Other]\nKey=1\n[Lorv]\n", "Lorv", "Key", "dflt", "dflt"},
        {"missing section", "Key=1\n", "Lorv", "Key", "dflt", "dflt"},
        {"default loses trailing blanks", "", "Lorv", "Key", "dflt  ", "dflt"},
        {"first key wins", "[Lorv]\nKey=1\nkey=2\n", "Lorv", "Key", "", "1"},
        {"first section wins", "[Lorv]\nA=1\n[Lorv]\nKey=2\n", "Lorv", "Key", "none", "none"},
        {"comment line", "[Lorv]\n;Key=1\n", "Lorv", "Key", "none", "none"},
        {"value cut on a character boundary", "[Lorv]\nKey=" + long_value + "\n", "Lorv", "Key", "",
         std::string(254, 'v')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the whole file and opens a new ProfileFile, so no case sees keys from
        // the one before.
        write_bytes(in_home("key.def"), c.file);
        lorv::ProfileFile file(key_def(), true);
        EXPECT_EQ(file.ReadString(c.key, c.fallback, c.section), c.expected);
    }
}

TEST_F(ProfileFileTest, MissingFileAndIntegersReadAsAtoiWould)
{
    // No key.def has been written at this point, so both reads must give the caller's default.
    lorv::ProfileFile absent(key_def(), true);
    EXPECT_EQ(absent.ReadInt("Key0", 7), 7);
    EXPECT_EQ(absent.ReadString("Key0", "x"), "x");

    write_bytes(in_home("key.def"), "[Lorv]\nA=12abc\nB=abc\nC= -4\nD=99999999999\n");
    lorv::ProfileFile file(key_def(), true);
    EXPECT_EQ(file.ReadInt("A", 0), 12);
    // The default stands in for a missing key, not for a bad number: B exists but has no digits,
    // so it reads as 0 and not 5. D is too large for an int and stops at the highest value.
    EXPECT_EQ(file.ReadInt("B", 5), 0);
    EXPECT_EQ(file.ReadInt("C", 0), -4);
    EXPECT_EQ(file.ReadInt("D", 0), 2147483647);
}

TEST_F(ProfileFileTest, WritesKeepTheRestOfTheFile)
{
    lorv::ProfileFile file(key_def(), true);
    // Writing to a missing file creates it, with the default section and CRLF line ends.
    ASSERT_TRUE(file.WriteInt("Key1", 5));
    EXPECT_EQ(read_bytes(in_home("key.def")), "[Lorv]\r\nKey1=5\r\n");

    // This file uses plain LF, and the added lines must follow it. KEY1 replaces key1 in place
    // with the caller's spelling, Key9 goes after the last key and before the blank line, and
    // Third is appended at the end.
    write_bytes(in_home("key.def"), "; keys\n[Lorv]\nkey1 = 3\nKey2=4\n\n[Other]\nKey1=9\n");
    ASSERT_TRUE(file.WriteInt("KEY1", 6));
    ASSERT_TRUE(file.WriteInt("Key9", -2));
    ASSERT_TRUE(file.WriteInt("Key1", 1, "Third"));
    EXPECT_EQ(file.section(), "Third");
    EXPECT_EQ(read_bytes(in_home("key.def")),
              "; keys\n[Lorv]\nKEY1=6\nKey2=4\nKey9=-2\n\n[Other]\nKey1=9\n[Third]\nKey1=1\n");
    // The section is named here because the write to Third left that one selected.
    EXPECT_EQ(file.ReadString("key9", "", "LORV"), "-2");
    EXPECT_TRUE(files_starting(home.path(), "ini").isEmpty());
}

TEST_F(ProfileFileTest, PathsAreTakenInTheProgramsFolder)
{
    EXPECT_EQ(lorv::ProfileFile("key.def", true).path(), lorv::program_folder() + "key.def");
    EXPECT_EQ(lorv::ProfileFile("key.def", false).path(), "key.def");
    EXPECT_EQ(lorv::ProfileFile("/abs/key.def", true).path(), "/abs/key.def");
    // An empty name falls back to the running program's base name plus .ini, so the expectation is
    // built from the test binary itself.
    const std::string program =
        lorv::qstring_to_gbk(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    EXPECT_EQ(lorv::ProfileFile("", true).path(), lorv::program_folder() + program + ".ini");
    EXPECT_EQ(lorv::ProfileFile("", true).section(), "Lorv");
}

TEST_F(ProfileFileTest, SettingsLiveInTheirFolderAndReachTheDisk)
{
    EXPECT_EQ(lorv::profile_int("REGSECTION", "EXITCODE", 42), 42);
    EXPECT_EQ(lorv::profile_string("Lorv", "ANTIDEGREE", "0"), "0");
    ASSERT_TRUE(lorv::write_profile_int("REGSECTION", "EXITCODE", 1));
    ASSERT_TRUE(lorv::write_profile_string("Lorv", "ANTIDEGREE", "3"));
    const std::string ini = read_bytes(settings_dir.filePath("Lorv.ini"));
    EXPECT_NE(ini.find("EXITCODE=1"), std::string::npos) << ini;
    EXPECT_NE(ini.find("ANTIDEGREE=3"), std::string::npos) << ini;
    // The default is now 0, so a result of 1 can come from nothing but the stored value.
    EXPECT_EQ(lorv::profile_int("REGSECTION", "EXITCODE", 0), 1);

    ASSERT_TRUE(lorv::write_recent_files({"/a.vqx", "/b.vqx"}));
    EXPECT_EQ(lorv::recent_files(4), (QStringList{"/a.vqx", "/b.vqx"}));
    EXPECT_EQ(lorv::recent_files(1), QStringList{"/a.vqx"});
}

}   // namespace
