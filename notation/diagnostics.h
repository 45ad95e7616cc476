#pragma once
// Console diagnostics of the engine and the small text and path helpers the
// engine and the application share. Everything printed goes to the console
// sink (platform/console.h).
#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lorv {

// Thrown by fatal_error and by the emergency stop of internal_error. The
// caller that started the engine run catches it; the editor never exits
// because of a score.
struct EngineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}   // namespace lorv

// "+++ <message><detail>\n"
void print_warning(std::string_view message, std::string_view detail = {});

// "\n+++ <message><detail>\n", then throws lorv::EngineError.
[[noreturn]] void fatal_error(std::string_view message, std::string_view detail = {});

// "\n\nThis cannot happen!" and "\nInternal error: <message>.\n" (when the
// message is not empty); with stop "Emergency stop.\n\n" and throws
// lorv::EngineError, else "Trying to continue...\n\n" and returns.
void internal_error(std::string_view message, bool stop);

// Reads one line of at most size - 1 bytes (the rest of a longer line comes
// with the next call) and removes trailing white space and carriage returns.
// Returns buffer, or nullptr at the end of the file (or when size < 2).
char* read_line(char* buffer, int size, std::FILE* file);
// The same into a string, at most max_bytes bytes per call; false at the end.
bool read_line(std::string& line, std::size_t max_bytes, std::FILE* file);

// The text without leading and trailing blanks and line feeds (tabs stay).
std::string copy_trimmed(std::string_view text);
// Into a fixed field of capacity bytes (cut on a GBK character boundary);
// returns the length written.
int copy_trimmed(char* destination, std::size_t capacity, std::string_view text);

// Ends the text before its first ".".
void cut_at_dots(char* text);
void cut_at_dots(std::string& text);

// "+" matches any one byte, "*" any run of bytes; an empty pattern matches all.
bool wildcard_match(std::string_view text, std::string_view pattern);

// True for an empty text and a text of spaces only.
bool is_blank_text(std::string_view text);
// True when every byte is a decimal digit, a blank, "," or "-" (empty: true).
bool is_number_list(std::string_view text);

// The program's folder (lorv::program_folder) followed by name, as GBK bytes.
std::string program_file_path(std::string_view name);
// The part of path up to and including its last folder separator: '/' or a
// '\\' that is not the second byte of a GBK character. Empty when it has none.
std::string path_folder_part(std::string_view path);
