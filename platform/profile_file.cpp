/*
 * Keeps no file contents between calls: a read or a write loads the whole file into lines and
 * walks them from the top to the first section with the current name. A read copies the value into
 * the object. A write changes or adds one line, then joins the lines again and hands them to
 * replace_file_contents. The integer calls go through the string ones. The current section carries
 * over from call to call, so a call that names none depends on the one before it.
 */
#include "platform/profile_file.h"

#include "platform/file_replace.h"
#include "platform/gbk.h"
#include "platform/numbers.h"
#include "platform/program_folder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <vector>

namespace lorv {

namespace {

// The carriage return counts as a blank because read_lines takes off only one per line.
constexpr std::string_view blanks = " \t\r";

// The result points into the caller's text and is valid only as long as that text is. Text of
// blanks alone gives an empty view.
std::string_view trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// Only the ASCII letters are folded, whatever the locale; other bytes must be equal.
bool same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Without an application object the name comes from the running executable's link, and "lorv" is
// the last resort. Only the last suffix is dropped: "a.b.c" gives "a.b".
std::string program_base_name()
{
    QString name;
    if (QCoreApplication::instance())
        name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (name.isEmpty())
        name = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).completeBaseName();
    return qstring_to_gbk(name.isEmpty() ? QStringLiteral("lorv") : name);
}

// The lines of a profile file, without their line ends.
struct ProfileLines {
    std::vector<std::string> lines;
    // Stays in force for a missing file and for one without a line feed.
    std::string eol = "\r\n";
};

ProfileLines read_lines(const std::string& path)
{
    ProfileLines result;
    std::string bytes;
    if (!read_file_contents(gbk_to_qstring(path), bytes))
        return result;
    // The first line end decides for the whole file, so a write turns mixed line ends into one
    // kind. The test for position 0 must come first, as there is no byte before it.
    const std::size_t first_lf = bytes.find('\n');
    if (first_lf != std::string::npos && (first_lf == 0 || bytes[first_lf - 1] != '\r'))
        result.eol = "\n";
    std::size_t start = 0;
    // A final line feed adds no empty line: "a\n" gives the one line "a", as start is then 2, the
    // size.
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        result.lines.push_back(std::move(line));
        start = end + 1;
    }
    return result;
}

// Section header name, or nothing when the line is no header.
bool section_name(std::string_view line, std::string_view& name)
{
    line = trim(line);
    if (line.empty() || line.front() != '[')
        return false;
    const std::size_t close = line.find(']');
    // Text after the bracket is ignored, and without a closing bracket the rest of the line is the
    // name. close is at least 1 here, so close - 1 cannot wrap.
    name = trim(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    return true;
}

// The first '=' divides the line: "a = b=c" gives the key "a" and the value "b=c". Both are views
// into line.
bool key_line(std::string_view line, std::string_view& key, std::string_view& value)
{
    const std::string_view trimmed = trim(line);
    if (trimmed.empty() || trimmed.front() == ';')
        return false;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = trim(line.substr(0, eq));
    value = trim(line.substr(eq + 1));
    return true;
}

}   // namespace

// An empty path wins over relative. The path is settled once, so a later change of the program's
// folder does not move this object's file.
ProfileFile::ProfileFile(std::string_view path, bool relative) : relative_(relative)
{
    if (path.empty())
        path_ = program_folder() + program_base_name() + ".ini";
    else if (relative_ && path.front() != '/')
        path_ = program_folder() + std::string(path);
    else
        path_ = std::string(path);
    section_ = "Lorv";
}

ProfileFile::~ProfileFile() = default;

// The result refers to value_, which the next ReadString or ReadInt on this object overwrites;
// copy it to keep it longer.
const std::string& ProfileFile::ReadString(std::string_view key, std::string_view default_value, const char* section)
{
    if (section)
        section_ = section;
    // The platform drops trailing blanks of the default.
    const std::size_t end = default_value.find_last_not_of(' ');
    std::string_view found = end == std::string_view::npos ? std::string_view() : default_value.substr(0, end + 1);

    const ProfileLines file = read_lines(path_);
    bool in_section = false;
    bool done = false;
    std::string stored;
    for (const std::string& line : file.lines) {
        std::string_view name, k, v;
        if (section_name(line, name)) {
            if (in_section)
                break;   // the first section of that name is the one read
            in_section = same_name(name, section_);
        } else if (in_section && key_line(line, k, v) && same_name(k, key)) {
            // The size test leaves a lone quote as it is. One pair is removed at most.
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            stored = std::string(v);
            done = true;
            break;
        }
    }
    // found is only a view, so stored is declared outside the loop to be still there when gbk_cut
    // reads it.
    if (done)
        found = stored;
    value_ = gbk_cut(found, value_capacity - 1);
    return value_;
}

// The default travels as text and is parsed like a stored value. The current section is used.
int ProfileFile::ReadInt(std::string_view key, int default_value)
{
    return parse_int(ReadString(key, std::to_string(default_value)));
}

bool ProfileFile::WriteInt(std::string_view key, int value, const char* section)
{
    return WriteString(key, std::to_string(value), section);
}

bool ProfileFile::WriteString(std::string_view key, std::string_view value, const char* section)
{
    if (section)
        section_ = section;
    ProfileLines file = read_lines(path_);
    const std::string entry = std::string(trim(key)) + "=" + std::string(value);

    std::size_t section_at = std::string::npos;   // header line of the section
    std::size_t insert_at = std::string::npos;    // after the section's last non-blank line
    bool replaced = false;
    // insert_at stops before the blank lines that end a section. With "[Lorv]", "a=1", "",
    // "[Other]", a new key b goes in at index 2, right after "a=1".
    for (std::size_t i = 0; i < file.lines.size() && !replaced; ++i) {
        std::string_view name, k, v;
        if (section_name(file.lines[i], name)) {
            if (section_at != std::string::npos)
                break;
            if (same_name(name, section_)) {
                section_at = i;
                insert_at = i + 1;
            }
        } else if (section_at != std::string::npos) {
            if (key_line(file.lines[i], k, v) && same_name(k, key)) {
                // The whole line is replaced, so old quotes and spacing go. Later lines with the
                // same key stay.
                file.lines[i] = entry;
                replaced = true;
            } else if (!trim(file.lines[i]).empty()) {
                insert_at = i + 1;
            }
        }
    }
    if (!replaced) {
        if (section_at == std::string::npos) {
            while (!file.lines.empty() && trim(file.lines.back()).empty())
                file.lines.pop_back();
            file.lines.push_back("[" + section_ + "]");
            file.lines.push_back(entry);
        } else {
            file.lines.insert(file.lines.begin() + static_cast<std::ptrdiff_t>(insert_at), entry);
        }
    }
    // The last line gets a line end too, even if the file had none there.
    std::string bytes;
    for (const std::string& line : file.lines)
        bytes += line + file.eol;
    return replace_file_contents(gbk_to_qstring(path_), bytes, "ini");
}

}   // namespace lorv
