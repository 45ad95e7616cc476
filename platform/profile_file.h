#pragma once
// One private-profile (".ini"-style) file with a current section, read and
// written the way the platform's profile functions do: section and key names
// compare without case, blanks around names and values do not count, a value
// in matching quotes loses them, a missing file, section or key gives the
// default, and a value read is cut to 255 bytes (on a character boundary).
// Paths are GBK.
#include <string>
#include <string_view>

namespace lorv {

class ProfileFile {
public:
    static constexpr std::size_t value_capacity = 256;   // bytes, terminator included

    // An empty path is the program's folder, the program's name and ".ini";
    // with relative set, a path not starting at the root is taken in the
    // program's folder. The current section is the application's name.
    ProfileFile(std::string_view path, bool relative);
    virtual ~ProfileFile();

    // A given section becomes the current one first.
    const std::string& ReadString(std::string_view key, std::string_view default_value, const char* section = nullptr);
    int ReadInt(std::string_view key, int default_value);
    bool WriteInt(std::string_view key, int value, const char* section = nullptr);
    bool WriteString(std::string_view key, std::string_view value, const char* section = nullptr);

    const std::string& path() const { return path_; }
    const std::string& section() const { return section_; }

private:
    bool relative_;
    std::string value_;
    std::string path_;
    std::string section_;
};

}   // namespace lorv
