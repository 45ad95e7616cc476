#pragma once
// What the script view needs to know about the bytes of one script line: the
// double-byte (GBK) character rules for the caret and for deleting, and the
// ABC colouring. Everything works on the line's GBK bytes; only drawing
// converts them.
#include <string_view>
#include <vector>

// A byte with its high bit set starts a two-byte character; every other byte
// is a character of its own.
constexpr bool is_double_byte_lead(unsigned char c) { return c >= 0x80; }

// True when offset is the second byte of a double-byte character: walking the
// line from its start by characters does not land exactly on offset. An
// offset at or before 0 is never inside. Past a lone lead byte that ends the
// line the walk overshoots, so the line's end counts as inside too; callers
// that move or delete by it clamp to the line.
bool IsInsideDoubleByte(std::string_view line, int offset);

// The colour classes of the script view.
enum class abc_colour { normal, keyword, number, string, comment };

// From byte start on (to the next run or the line's end) the line has colour.
struct colour_run {
    int start = 0;
    abc_colour colour = abc_colour::normal;
    bool operator==(const colour_run&) const = default;
};

// Header fields, voice words and "V:1" .. "V:30": exact, case-sensitive.
bool IsAbcKeyword(std::string_view token);
// "0x" and hexadecimal digits, or a digit followed by digits, "E", "e", "+",
// "-" and ".".
bool IsAbcNumber(std::string_view token);

// The colour runs of one line, in byte order, starting at 0. Lines are
// coloured on their own: nothing carries over to the next line.
std::vector<colour_run> ParseLine(std::string_view line);

// The bytes drawn in blue whatever their run's colour.
constexpr bool is_bar_character(char c) { return c == ':' || c == '[' || c == ']' || c == '|'; }
