/*
 * Sends engine messages to the console and, in the fatal cases, throws lorv::EngineError only
 * after the text has been written. The rest is stateless helpers for lines, trimming, matching and
 * paths. The buffer forms of read_line and copy_trimmed wrap the string forms, so a rule changed
 * there reaches both. Text is handled as bytes, with two-byte GBK characters respected where a
 * line is cut or a path is split.
 */
#include "notation/diagnostics.h"

#include "platform/console.h"
#include "platform/gbk.h"
#include "platform/program_folder.h"

#include <cstring>

namespace {

// Compares bytes directly, so the C locale has no influence and a negative char is harmless,
// unlike with isspace.
bool is_trailing_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string joined(std::string_view a, std::string_view b)
{
    std::string s(a);
    s.append(b);
    return s;
}

}   // namespace

void print_warning(std::string_view message, std::string_view detail)
{
    lorv::console_write("+++ " + joined(message, detail) + "\n");
}

void fatal_error(std::string_view message, std::string_view detail)
{
    lorv::console_write("\n+++ " + joined(message, detail) + "\n");
    throw lorv::EngineError(joined(message, detail));
}

void internal_error(std::string_view message, bool stop)
{
    std::string text = "\n\nThis cannot happen!";
    if (!message.empty())
        text += "\nInternal error: " + std::string(message) + ".\n";
    text += stop ? "Emergency stop.\n\n" : "Trying to continue...\n\n";
    lorv::console_write(text);
    if (stop)
        throw lorv::EngineError("Internal error: " + std::string(message));
}

bool read_line(std::string& line, std::size_t max_bytes, std::FILE* file)
{
    line.clear();
    if (file == nullptr || max_bytes == 0)
        return false;
    // Tells an empty line from the end of the file: a lone "\n" returns true with an empty string.
    bool got = false;
    while (line.size() < max_bytes) {
        // Kept as int so that byte 0xFF is not taken for EOF.
        const int c = std::getc(file);
        if (c == EOF)
            break;
        got = true;
        line.push_back(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    if (!got)
        return false;
    // A piece cut inside a two-byte character leaves the lead byte to the
    // next piece, so that piece does not begin with a trail byte.
    if (line.size() >= max_bytes && line.size() > 1 && line.back() != '\n') {
        // The scan starts at the front because a trail byte can look like a lead byte. With
        // max_bytes 4 and a lead byte fourth after "abc", end goes 1, 2, 3, 5; 5 exceeds 4, so
        // that byte goes back. One-byte pieces are exempt, as they would become empty and never
        // advance.
        std::size_t end = 0;
        while (end < line.size())
            end += lorv::gbk_is_lead(static_cast<unsigned char>(line[end])) ? 2 : 1;
        if (end > line.size()) {
            std::ungetc(static_cast<unsigned char>(line.back()), file);
            line.pop_back();
        }
    }
    std::size_t n = line.size();
    while (n > 0 && is_trailing_space(line[n - 1]))
        --n;
    line.resize(n);
    return true;
}

char* read_line(char* buffer, int size, std::FILE* file)
{
    // One byte is reserved for the terminator, so the smallest usable size is 2.
    if (buffer == nullptr || size < 2)
        return nullptr;
    std::string line;
    if (!read_line(line, static_cast<std::size_t>(size - 1), file))
        return nullptr;
    std::memcpy(buffer, line.data(), line.size());
    buffer[line.size()] = '\0';
    return buffer;
}

std::string copy_trimmed(std::string_view text)
{
    // Carriage returns stop the trimming too: " ab \r\n" becomes "ab \r".
    const auto trimmed = [](char c) { return c == ' ' || c == '\n'; };
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && trimmed(text[first]))
        ++first;
    while (last > first && trimmed(text[last - 1]))
        --last;
    return std::string(text.substr(first, last - first));
}

int copy_trimmed(char* destination, std::size_t capacity, std::string_view text)
{
    if (destination == nullptr || capacity == 0)
        return 0;
    lorv::gbk_copy(destination, capacity, copy_trimmed(text));
    // Measured after the copy, since a small capacity may have shortened the text.
    return static_cast<int>(std::strlen(destination));
}

void cut_at_dots(char* text)
{
    if (char* dot = text ? std::strchr(text, '.') : nullptr)
        *dot = '\0';
}

void cut_at_dots(std::string& text)
{
    const std::size_t dot = text.find('.');
    if (dot != std::string::npos)
        text.resize(dot);
}

// Walks text and pattern with one remembered "*": on a mismatch the last
// star takes one more byte. This decides the same as trying every split
// recursively, in time bounded by the product of the lengths.
bool wildcard_match(std::string_view text, std::string_view pattern)
{
    // Without this, an empty pattern would match only an empty text.
    if (pattern.empty())
        return true;
    std::size_t t = 0, p = 0;
    std::size_t star = std::string_view::npos, star_text = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            while (p < pattern.size() && pattern[p] == '*')
                ++p;
            if (p == pattern.size())
                return true;
            // Both marks are the restart point: the pattern just after the star, and the text
            // where the star's run currently ends.
            star = p;
            star_text = t;
        } else if (p < pattern.size() && (pattern[p] == '+' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            // For "aab" against "*ab", the first "a" matches, then "b" fails on the second "a";
            // the star takes one byte and matching resumes at text index 1, which succeeds.
            p = star;
            t = ++star_text;
        } else {
            return false;
        }
    }
    // Stars left over match an empty run.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool is_blank_text(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

bool is_number_list(std::string_view text)
{
    // Only the characters are checked, not their arrangement, so "--," passes.
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == ' ' || c == ',' || c == '-'))
            return false;
    return true;
}

std::string path_folder_part(std::string_view path)
{
    std::size_t end = 0;
    std::size_t i = 0;
    while (i < path.size()) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        // A lead byte at the very end has no partner and is stepped over as a single byte.
        if (lorv::gbk_is_lead(c) && i + 1 < path.size()) {
            i += 2;
            continue;
        }
        if (c == '/' || c == '\\')
            end = i + 1;
        ++i;
    }
    return std::string(path.substr(0, end));
}

std::string program_file_path(std::string_view name)
{
    // Anything after the folder's last separator is dropped before name is appended.
    return path_folder_part(lorv::program_folder()) + std::string(name);
}
