#pragma once
// Writing files that hold user data: the bytes go to a temporary file in the
// target's folder, which then replaces the target in one step, keeping its
// permissions. A failure leaves the target as it was and no temporary file.
#include <QString>
#include <cstdint>
#include <string_view>

namespace lorv {

// The temporary file's name starts with prefix. A link is followed: what it
// points at is replaced. False when the target is no regular file, is marked
// read-only (no write permission for anyone, or none for this process), or any
// create, write, flush or rename fails.
bool replace_file_contents(const QString& path, std::string_view bytes, std::string_view prefix = "CRE");

// The errno of this thread's last failed replace_file_contents (0 after a
// success): EISDIR when the target is no regular file.
int last_replace_error();

// Reads a whole file; false when it cannot be opened or read.
bool read_file_contents(const QString& path, std::string& bytes);

// Which file a path names and its state, to see whether another program
// replaced or changed it: a rename over it gives a new inode, a write in
// place a new size or modification time (nanoseconds).
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0, modified_ns = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp file_stamp(const QString& path);

}   // namespace lorv
