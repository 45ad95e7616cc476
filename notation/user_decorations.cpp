/*
 * Reads drawing records and hotkeys from line-based files into two global tables, writes the
 * hotkeys back, and replays a record's lines as calls on the text output. The loaders open a file
 * and hand the stream to the readers. These set the table's count to 0 first and raise it only
 * after a record has been filled in, so entries below the count can be used. Saving builds the
 * whole text in memory before the target file is touched.
 */
#include "notation/user_decorations.h"

#include "notation/diagnostics.h"
#include "notation/engine_flags.h"
#include "notation/text_output.h"
#include "platform/console.h"
#include "platform/file_replace.h"
#include "platform/numbers.h"

#include "platform/gbk.h"

#include <QFile>

#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <system_error>

UserDecoration user_decorations[user_decoration_capacity];
int user_decoration_count = 0;

HotkeyEntry hotkey_table[hotkey_capacity];
int hotkey_count = 0;

namespace {

bool is_word_separator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// One line without its "\n" or "\r\n"; false when no line is left.
bool next_line(std::istream& in, std::string& line)
{
    if (!std::getline(in, line))
        return false;
    // The data files are opened in binary mode, so the "\r" of a "\r\n" can arrive here. Left in
    // place, it would keep "END" and "EOF" from matching.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

// "%d %d ...": the numbers that can be read in order; the first one that
// cannot, and every one after it, count as 0.
void read_numbers(std::string_view text, int* values[], int count)
{
    // Once set, the failure holds for the rest of the line: "12 x 5" gives 12, 0, 0, and the 5
    // does not slip into the second field.
    bool failed = false;
    for (int i = 0; i < count; ++i) {
        *values[i] = 0;
        if (failed)
            continue;
        const lorv::ParsedInt n = lorv::parse_int_prefix(text);
        if (n.used == 0) {
            failed = true;
            continue;
        }
        *values[i] = n.value;
        text.remove_prefix(n.used);
    }
}

bool is_end_marker(const std::string& line) { return line == "EOF"; }

// The program folder's file name as the file system spells it.
std::filesystem::path data_file_path(std::string_view name)
{
    return std::filesystem::path(lorv::gbk_to_utf8(program_file_path(name)));
}

bool open_data_file_for_reading(std::ifstream& in, std::string_view name)
{
    in.open(data_file_path(name), std::ios::binary);
    return in.is_open();
}

// Writes text to a temporary file beside the target and renames it over the
// target, keeping the target's permissions; the old file stays on failure.
bool replace_data_file(std::string_view name, const std::string& text)
{
    const std::filesystem::path target = data_file_path(name);
    if (lorv::replace_file_contents(QFile::decodeName(target.c_str()), text))
        return true;
    lorv::console_printf("+++ cannot write %s; the old file is kept\n", target.string().c_str());
    return false;
}

}   // namespace

std::string split_first_word(std::string_view& text)
{
    std::size_t start = 0;
    while (start < text.size() && is_word_separator(text[start]))
        ++start;
    std::size_t end = start;
    while (end < text.size() && !is_word_separator(text[end]))
        ++end;
    std::string word(text.substr(start, end - start));
    // Takes off one separator after the word; further ones are skipped by the next call. "moveto
    // 3 4" leaves " 3 4". Text without a word gives an empty string.
    text.remove_prefix(end < text.size() ? end + 1 : end);
    return word;
}

float parse_float_word(std::string_view& text)
{
    // The word is consumed even when it is not a number, so later arguments keep their places: "x
    // 5" reads as 0, then 5. A missing argument also reads as 0.
    const std::string word = split_first_word(text);
    const std::optional<double> value = lorv::scan_double(word);
    return value ? static_cast<float>(*value) : 0.0f;
}

void read_user_decorations(std::istream& in)
{
    user_decoration_count = 0;
    std::string line;
    while (user_decoration_count < user_decoration_capacity) {
        if (!next_line(in, line) || line.empty() || is_end_marker(line))
            return;
        // Tested after the next name has been read, so a file with exactly 184 records ends
        // without this message.
        if (user_decoration_count == user_decoration_limit) {
            lorv::console_printf(
                "+++ default.dec: only %d user decorations are kept; \"%s\" and the records after it are ignored\n",
                user_decoration_limit, line.c_str());
            return;
        }
        UserDecoration record;
        record.name = line;
        if (next_line(in, line))
            record.description = line;
        std::string numbers;
        // If this line is missing, numbers stays empty, all three fields become 0 and the size
        // check below ends the reading. Records stored before that are kept.
        next_line(in, numbers);
        // The file gives width before height, the reverse of the order in the struct.
        int* fields[] = {&record.width, &record.height, &record.position};
        read_numbers(numbers, fields, 3);
        if (record.width < 1 || record.height < 1 || record.position < 0 || record.position > 7)
            return;
        // Stays true when the input ends before "END"; such a record is still stored, and reading
        // stops after it.
        bool at_end = true;
        while (next_line(in, line)) {
            if (line == "END") {
                at_end = false;
                break;
            }
            // Lines past the limit are read but dropped, so that the loop still reaches "END" and
            // the next record starts at its name.
            if (static_cast<int>(record.lines.size()) < user_decoration_line_limit)
                record.lines.push_back(line + "\n");
        }
        record.line_count = static_cast<int>(record.lines.size());
        user_decorations[user_decoration_count++] = std::move(record);
        if (at_end)
            return;
    }
}

void load_user_decorations()
{
    // Cleared here too, because the reader does not run when the file cannot be opened.
    user_decoration_count = 0;
    std::ifstream in;
    if (open_data_file_for_reading(in, "default.dec"))
        read_user_decorations(in);
}

void read_hotkeys(std::istream& in)
{
    hotkey_count = 0;
    std::string line;
    while (hotkey_count < hotkey_capacity) {
        HotkeyEntry entry;
        if (!next_line(in, line) || line.empty() || is_end_marker(line))
            return;
        entry.key = line;
        if (!next_line(in, line) || line.empty() || is_end_marker(line))
            return;
        entry.text = line;
        // An empty font line is accepted, whereas an empty key or text ends the list.
        if (!next_line(in, line) || is_end_marker(line))
            return;
        entry.font = line;
        std::string numbers;
        // Without a numbers line the seven values are 0 and the entry is still kept.
        next_line(in, numbers);
        int* fields[] = {&entry.x_offset, &entry.y_offset, &entry.size,     &entry.position,
                         &entry.italic,   &entry.bold,     &entry.underline};
        read_numbers(numbers, fields, 7);
        hotkey_table[hotkey_count++] = std::move(entry);
    }
}

void load_hotkeys()
{
    hotkey_count = 0;
    std::ifstream in;
    if (open_data_file_for_reading(in, "default.acc"))
        read_hotkeys(in);
}

namespace {

bool has_line_break(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// What read_hotkeys reads back unchanged.
bool is_writable_entry(const HotkeyEntry& e)
{
    // The format has no escapes: a line break inside a field would shift every field after it, and
    // an "EOF" field would end the list early. An empty font passes, as the reader accepts it.
    return !e.key.empty() && !is_end_marker(e.key) && !e.text.empty() && !is_end_marker(e.text) &&
        !is_end_marker(e.font) && !has_line_break(e.key) && !has_line_break(e.text) && !has_line_break(e.font);
}

}   // namespace

void write_hotkeys(std::ostream& out)
{
    // The count is a global that other code can set, so it is capped to keep the index inside the
    // table.
    const int count = hotkey_count < hotkey_capacity ? hotkey_count : hotkey_capacity;
    for (int i = 0; i < count; ++i) {
        const HotkeyEntry& e = hotkey_table[i];
        if (!is_writable_entry(e)) {
            lorv::console_printf("+++ default.acc: hotkey %d (\"%s\") cannot be saved and is left out\n", i,
                                 e.key.c_str());
            continue;
        }
        // std::to_string: no locale can group the digits.
        using std::to_string;
        out << e.key << '\n'
            << e.text << '\n'
            << e.font << '\n'
            << to_string(e.x_offset) << ' ' << to_string(e.y_offset) << ' ' << to_string(e.size) << ' '
            << to_string(e.position) << ' ' << to_string(e.italic) << ' ' << to_string(e.bold) << ' '
            << to_string(e.underline) << '\n';
    }
    // No line break is needed after the marker, as the reader also accepts a last line without
    // one.
    out << "EOF";
}

bool save_hotkeys()
{
    std::ostringstream text;
    write_hotkeys(text);
    return replace_data_file("default.acc", text.str());
}

void draw_user_decoration(const UserDecoration& decoration, float anchor_x, float anchor_y)
{
    if (measure_only)
        return;
    TextOutput& out = text_output();
    // The count and the vector are separate fields that can differ; the smaller one keeps the
    // index within lines.
    const int count = decoration.line_count < static_cast<int>(decoration.lines.size())
        ? decoration.line_count
        : static_cast<int>(decoration.lines.size());
    for (int i = 0; i < count; ++i) {
        std::string_view rest = decoration.lines[i];
        const std::string command = split_first_word(rest);
        float v[6] = {};
        auto read = [&](int n) {
            for (int k = 0; k < n; ++k)
                v[k] = parse_float_word(rest);
        };
        if (command == "moveto") {
            read(2);
            // With the anchor at (100, 50), "moveto 10 -5" goes to (110, 45).
            out.moveto(anchor_x + v[0], anchor_y + v[1]);
        } else if (command == "lineto") {
            read(2);
            out.lineto(anchor_x + v[0], anchor_y + v[1]);
        } else if (command == "dots") {
            read(3);
            out.draw_dot(anchor_x + v[0], anchor_y + v[1], v[2]);
        } else if (command == "circle") {
            read(1);
            // This command has only a radius and passes no position, so the anchor plays no part
            // here.
            out.fill_circle(v[0]);
        } else if (command == "curveto") {
            read(6);
            out.curveto(anchor_x + v[0], anchor_y + v[1], anchor_x + v[2], anchor_y + v[3], anchor_x + v[4],
                        anchor_y + v[5]);
        } else if (command == "BeginFill") {
            // Starts a fresh path, which "EndFill" then fills, so the lines that outline a shape
            // belong between the two commands.
            out.newpath();
        } else if (command == "EndFill") {
            out.fill();
        }
    }
}
