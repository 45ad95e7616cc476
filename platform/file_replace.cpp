/*
 * Writes new contents to a temporary file beside the target, then renames it over the target, so
 * that the path leads to the old bytes or the new ones, not to a half-written file. Failures of
 * the replacement leave an errno value for last_replace_error(); reading and stamping do not touch
 * it.
 */
#include "platform/file_replace.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace lorv {

namespace {

// One value per thread, reset at the start of each replacement, so it is 0 after a success.
thread_local int replace_error = 0;

bool fail(int error)
{
    replace_error = error;
    return false;
}

// write() may take only part of the bytes, so the loop goes on with the rest. On failure errno is
// left set for the caller.
bool write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}   // namespace

bool replace_file_contents(const QString& path, std::string_view bytes, std::string_view prefix)
{
    replace_error = 0;
    std::string target = QFile::encodeName(path).toStdString();
    if (target.empty())
        return fail(ENOENT);

    struct stat st {};
    // Renaming onto a symbolic link would replace the link itself, so its destination becomes the
    // target. A dangling link fails here.
    if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (!::realpath(target.c_str(), resolved))
            return fail(errno);
        target = resolved;
    }

    mode_t mode;
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return fail(EISDIR);
        // The rename would go through a file marked read-only; such a file
        // stays as it is, also for root, whom access() lets write anywhere.
        if ((st.st_mode & 0222) == 0)
            return fail(EACCES);
        if (::access(target.c_str(), W_OK) != 0)
            return fail(errno);
        mode = st.st_mode & 07777;
    } else {
        // The mask can be read only by setting it, so it is put back at once. With 022 a new file
        // gets 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    const std::size_t slash = target.rfind('/');
    // The same folder keeps both names on one file system, which rename() requires.
    const std::string folder = slash == std::string::npos ? std::string("./") : target.substr(0, slash + 1);
    std::string temp = folder + std::string(prefix) + "XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return fail(errno);
    int error = 0;
    // Keeps the first error, so that a later failing close() cannot hide it.
    auto step = [&error](bool ok) {
        if (!ok && error == 0)
            error = errno != 0 ? errno : EIO;
        return ok;
    };
    errno = 0;
    bool ok = step(write_all(fd, bytes));
    // mkstemp() creates the file for its owner alone, so the mode chosen above is applied before
    // the rename.
    ok = ok && step(::fchmod(fd, mode) == 0);
    ok = ok && step(::fsync(fd) == 0);
    // close() stands before the && so that it runs even after a failed step.
    ok = step(::close(fd) == 0) && ok;
    ok = ok && step(std::rename(temp.c_str(), target.c_str()) == 0);
    if (!ok) {
        ::unlink(temp.c_str());
        return fail(error);
    }
    return true;
}

int last_replace_error() { return replace_error; }

bool read_file_contents(const QString& path, std::string& bytes)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    // Earlier contents survive a failed open, but after a read error bytes holds what was read so
    // far.
    bytes.clear();
    char block[32768];
    for (;;) {
        const qint64 n = file.read(block, sizeof block);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        bytes.append(block, static_cast<std::size_t>(n));
    }
    return true;
}

FileStamp file_stamp(const QString& path)
{
    FileStamp stamp;
    struct stat st {};
    // stat() follows links, so the stamp describes the file a link leads to.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::int64_t>(st.st_size);
    stamp.modified_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

}   // namespace lorv
