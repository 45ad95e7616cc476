#pragma once
// Writing files that hold user data: the bytes go to a temporary file in the
// target's folder, which then replaces the target in one step, keeping its
// permissions. A failure leaves the target as it was and no temporary file.
#include <QString>
#include <string_view>

namespace lorv {

// The temporary file's name starts with prefix. A link is followed: what it
// points at is replaced. False when the target is no regular file, or any
// create, write, flush or rename fails.
bool replace_file_contents(const QString& path, std::string_view bytes,
                           std::string_view prefix = "CRE");

// Reads a whole file; false when it cannot be opened or read.
bool read_file_contents(const QString& path, std::string& bytes);

}  // namespace lorv
