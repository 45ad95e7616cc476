/*
 * Checks which folder counts as the program's own, how its name is encoded, and how shipped data
 * files are copied into a user's folder. LORV_HOME takes precedence over the executable's folder.
 * Paths are passed in GBK and turned back into native names for file access.
 */
#include "platform/program_folder.h"

#include "platform/gbk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lorv;

namespace {

// Sets or clears LORV_HOME for one test and restores it afterwards.
class HomeVariable {
public:
    // qgetenv() gives an empty array for an unset variable as well as for an empty one, so had_
    // keeps the two apart for the restore.
    HomeVariable() : had_(qEnvironmentVariableIsSet("LORV_HOME")), old_(qgetenv("LORV_HOME")) {}
    ~HomeVariable()
    {
        if (had_)
            qputenv("LORV_HOME", old_);
        else
            qunsetenv("LORV_HOME");
        reset_program_folder();
    }
    void set(const QByteArray& value)
    {
        qputenv("LORV_HOME", value);
        // Follows every change of the variable, so that the next program_folder() call works from
        // the new value.
        reset_program_folder();
    }
    void clear()
    {
        qunsetenv("LORV_HOME");
        reset_program_folder();
    }

private:
    bool had_;
    QByteArray old_;
};

void write_file(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray read_file(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}   // namespace

TEST(ProgramFolder, HomeVariableOverridesTheExecutableFolder)
{
    HomeVariable home;
    home.set("/tmp/lorv-home");
    EXPECT_EQ(program_folder(), "/tmp/lorv-home/");
    // A slash already present is not doubled.
    home.set("/tmp/lorv-home/");
    EXPECT_EQ(program_folder(), "/tmp/lorv-home/");

    home.clear();
    // The test program's folder is writable, so it is the program's folder.
    EXPECT_EQ(program_folder(), qstring_to_gbk(QCoreApplication::applicationDirPath()) + "/");
}

TEST(ProgramFolder, ChineseFolderNamesComeBackAsGbk)
{
    HomeVariable home;
    home.set(QFile::encodeName(QString::fromUtf8("/tmp/曲谱")));
    EXPECT_EQ(program_folder(), "/tmp/" + utf8_to_gbk("曲谱") + "/");
    EXPECT_EQ(native_path(program_folder() + "key.def"), "/tmp/曲谱/key.def");
}

TEST(ProgramFolder, SeedingCopiesOnlyMissingShippedFiles)
{
    QTemporaryDir shipped, user;
    ASSERT_TRUE(shipped.isValid() && user.isValid());
    write_file(shipped.filePath("key.def"), "[Lorv]\n");
    write_file(shipped.filePath("default.dec"), "shipped");
    write_file(shipped.filePath("notes.txt"), "not a data file");
    write_file(user.filePath("default.dec"), "the user's own");
    // A plain copy would take over the read-only mode and leave the user with a file they cannot
    // change; the copy is checked for write permission below.
    QFile::setPermissions(shipped.filePath("key.def"), QFileDevice::ReadOwner);

    seed_data_files(qstring_to_gbk(shipped.path()), qstring_to_gbk(user.path()));

    EXPECT_EQ(read_file(user.filePath("key.def")), "[Lorv]\n");
    EXPECT_TRUE(QFile::permissions(user.filePath("key.def")) & QFileDevice::WriteOwner);
    EXPECT_EQ(read_file(user.filePath("default.dec")), "the user's own");
    EXPECT_FALSE(QFile::exists(user.filePath("notes.txt")));
    // The shipped folder has no such file, and seeding must not create one.
    EXPECT_FALSE(QFile::exists(user.filePath("UserLib.dat")));
}
