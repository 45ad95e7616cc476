#pragma once
// The textual form of a FormatParams record: lines of a keyword and a value,
// read from "*.fmt" files and from the "%%" lines of a script.
#include <cstddef>
#include <string_view>
#include <vector>

struct FormatParams;
struct FontSpec;

// What a keyword's value is; strictness sets both strictness factors.
enum class FormatValueKind { length, factor, integer, flag, font, strictness };

// The keywords of one kind, in the interpreter's table order (for tools that
// go over every parameter).
std::vector<std::string_view> format_keywords(FormatValueKind kind);

// Interprets one format line into fmt. Returns 1 for "end", else 0 (also for
// blank lines, comments and keywords that are not in the table).
int interpret_format_line(std::string_view line, FormatParams& fmt);

// Reads a format file into fmt, line by line, up to "end", the end of the file
// or the 200th line. The file opened is the one named: name itself when
// folder is empty or name is absolute, else folder joined with name.
// Returns 0 when it cannot be opened (fmt unchanged), else 1.
int read_format_file(std::string_view name, std::string_view folder, FormatParams& fmt);
// The same for a path in the bytes the operating system takes (a file the
// user chose, whose folder may be named in any script, not only GBK's).
int read_format_file_native(std::string_view native_path, FormatParams& fmt);

// Value readers, one per kind of keyword. Each returns true when it stored a
// value; on false the target keeps its value.
// A number and an optional unit word ("cm", "mm", "in", "pt"; none is "pt"), in points.
bool parse_unit_length(std::string_view value, float& out);
// "1", "yes", "true" give 1; "0", "no", "false" give 0; no word at all gives 1.
bool parse_bool_word(std::string_view value, int& out);
// One number from the value text that starts at position of line.
bool parse_float_at(std::string_view line, std::size_t position, float& out);
bool parse_int_at(std::string_view line, std::size_t position, int& out);
// A quoted face ("*" keeps it), then size, weight, italic, underline, charset
// ("*" or missing keeps a field) and optionally "box".
bool parse_font_spec(std::string_view line, std::size_t position, FontSpec& spec);

// Console dump of a record, as the display-parameters command prints it.
void print_format(const FormatParams& fmt);
void print_font_spec(const char* label, const FontSpec& spec);
