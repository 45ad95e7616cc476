#pragma once
// Writing a file that holds user data: the bytes go to a temporary file in the
// same folder, which replaces the target (keeping its permissions) only once
// it was written whole. A failed write leaves the old file as it was.
#include <string>
#include <string_view>

// path in GBK bytes. False when the file could not be written or replaced.
bool write_file_replacing(const std::string& path, std::string_view bytes);
