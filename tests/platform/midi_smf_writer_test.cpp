/*
 * Writes small Standard MIDI Files and compares them byte by byte with what the format demands. A
 * writer is opened on a path, given a header, then tracks with events, and finished by close() or
 * its destructor. Delta times, running status and data limits are checked in the bytes, and
 * failures through the result of close() and the captured console text. The later tests check what
 * happens to a file already at the path.
 */
#include "platform/console.h"
#include "platform/smf_writer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>

namespace {

using lorv::MidiFileWriter;

// Gives an empty vector when the file cannot be opened, so a missing file looks the same as an
// empty one.
std::vector<std::uint8_t> read_all(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    return std::vector<std::uint8_t>(b.begin(), b.end());
}

TEST(MidiSmfWriter, VariableLengthQuantities)
{
    // Seven bits go into each byte, highest group first, and every byte but the last has its top
    // bit set. 0x80 splits into 1 and 0, hence 81 00; 0x2000 is 64 * 128, hence C0 00.
    const std::pair<std::uint32_t, std::vector<std::uint8_t>> table[] = {
        {0x00, {0x00}},
        {0x40, {0x40}},
        {0x7F, {0x7F}},
        {0x80, {0x81, 0x00}},
        {0x2000, {0xC0, 0x00}},
        {0x3FFF, {0xFF, 0x7F}},
        {0x4000, {0x81, 0x80, 0x00}},
        {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
        {0x200000, {0x81, 0x80, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
        {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},   // beyond the format: the largest
    };
    for (const auto& [value, bytes] : table) {
        std::vector<std::uint8_t> out;
        lorv::append_vlq(out, value);
        EXPECT_EQ(out, bytes) << std::hex << value;
    }
}

TEST(MidiSmfWriter, RunningStatusAndBothNoteOffForms)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.mid");
    {
        MidiFileWriter w(path);
        ASSERT_TRUE(w.is_open());
        // The track count is passed as 0, yet the expected header holds 2, the number of tracks
        // begun below.
        w.header(1, 0, 48);
        w.begin_track();
        w.note_off(3, 60, 0);   // nothing on before: 0x80 form
        w.note_on(3, 60, 64);
        w.elapsed_time(200);
        w.elapsed_time(56);     // adds up to one delta
        w.note_off(3, 60, 0);   // after a note-on: running status, velocity 0
        w.note_on(3, 62, 64);
        w.end_track();
        w.begin_track();
        w.elapsed_time(5);
        w.end_track();
        EXPECT_TRUE(w.close());
    }
    // The first track has 19 bytes: 4 for the note-off, 4 for the note-on, 4 for the release, 3
    // for the second note-on and 4 for the end. The release waits 200 + 56 = 256 ticks, written 82
    // 00, and both it and the next note-on omit the status 93.
    const std::vector<std::uint8_t> expected = {
        'M', 'T',  'h',  'd',  0,    0,    0,   6,   0,    1,    0,  2,  0,    48,   'M',  'T',  'r',  'k',
        0,   0,    0,    19,   0x00, 0x83, 60,  0,   0x00, 0x93, 60, 64, 0x82, 0x00, 60,   0,    0x00, 62,
        64,  0x00, 0xFF, 0x2F, 0x00, 'M',  'T', 'r', 'k',  0,    0,  0,  4,    0x05, 0xFF, 0x2F, 0x00,
    };
    EXPECT_EQ(read_all(path), expected);
}

TEST(MidiSmfWriter, DataBytesNeverReach128)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("b.mid");
    lorv::ConsoleCapture console;
    {
        MidiFileWriter w(path);
        w.header(1, 0, 48);
        w.begin_track();
        // Neither end_track() nor close() follows, so the destructor has to complete the file.
        w.note_on(17, 1747, 300);
    }
    const auto bytes = read_all(path);
    // 14 bytes of file header, 8 of track header, then 4 for the note and 4 more, the size of an
    // end-of-track event.
    ASSERT_EQ(bytes.size(), 14u + 8 + 8);
    EXPECT_EQ(bytes[22], 0x00);
    // The channel wraps, 17 to 1, whereas key 1747 and velocity 300 stop at 127; masking them
    // would give 83 and 44.
    EXPECT_EQ(bytes[23], 0x91);   // channel 17 kept to 0..15
    EXPECT_EQ(bytes[24], 127);
    EXPECT_EQ(bytes[25], 127);
    EXPECT_NE(console.text().find("midi write warning: "), std::string::npos);
}

TEST(MidiSmfWriter, UnwritablePathsAreReportedAndLeaveNothingBehind)
{
    QTemporaryDir dir;
    lorv::ConsoleCapture console;
    {
        MidiFileWriter w(dir.filePath("no/such/folder/c.mid"));
        EXPECT_FALSE(w.is_open());
        // Calls on a writer that did not open must be harmless; close() still returns false.
        w.header(1, 0, 48);
        EXPECT_FALSE(w.close());
    }
    EXPECT_NE(console.text().find("midi write error: "), std::string::npos);

    // A folder as the target cannot be opened either.
    console.clear();
    const QString folder = dir.filePath("d.mid");
    ASSERT_TRUE(QDir().mkdir(folder));
    {
        MidiFileWriter w(folder);
        EXPECT_FALSE(w.is_open());
        EXPECT_FALSE(w.close());
    }
    EXPECT_NE(console.text().find("midi write error: "), std::string::npos);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// Files may grow to 20 bytes while alive: writing more fails with EFBIG.
struct FileSizeLimit {
    rlimit old{};
    FileSizeLimit()
    {
        // By default SIGXFSZ ends the process, and the write would never get to return its error.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without privileges.
        small.rlim_cur = 20;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old); }
};

TEST(MidiSmfWriter, AFailedWriteKeepsTheOldFileAndIsReported)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f.mid");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    lorv::ConsoleCapture console;
    bool closed = true;
    {
        MidiFileWriter w(path);
        ASSERT_TRUE(w.is_open());
        w.header(1, 0, 48);
        w.begin_track();
        // The file and track headers alone take 22 bytes, so with these notes the output is well
        // over the limit of 20.
        for (int i = 0; i < 20; ++i)
            w.note_on(0, 60, 64);
        // Declared after the writer, so it covers close() and is lifted again before the writer is
        // destroyed.
        FileSizeLimit limit;
        closed = w.close();
    }
    EXPECT_FALSE(closed);
    EXPECT_NE(console.text().find("midi write error: "), std::string::npos);
    const std::vector<std::uint8_t> old = {'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't', 's'};
    EXPECT_EQ(read_all(path), old);
    // Hidden files are counted too, so a leftover temporary file would show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(MidiSmfWriter, ReplacesAnOldFileKeepingItsPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("e.mid");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    // Others get no access. A file newly created under the common umask 022 would let them read,
    // so a replacement that forgets the old mode is noticed.
    ASSERT_TRUE(QFile::setPermissions(path, permissions));
    {
        MidiFileWriter w(path);
        w.header(1, 0, 48);
        EXPECT_TRUE(w.close());
    }
    const std::vector<std::uint8_t> header = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 0, 0, 48};
    EXPECT_EQ(read_all(path), header);
    // Owner, group and others; the "user" bits only mirror whoever runs the test.
    EXPECT_EQ(QFile::permissions(path) & 0x7077, permissions & 0x7077);
}

}   // namespace
