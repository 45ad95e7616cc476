/*
 * Splits one script line into coloured runs and tells whether a byte offset falls inside a
 * two-byte character. ParseLine walks the line by characters, gathers letters, digits and bar
 * characters into tokens, and has each finished token tested by IsAbcKeyword and then IsAbcNumber.
 * The runs are collected in a run_list, which merges neighbours, so the result has no two runs of
 * one colour side by side. No state is kept between calls.
 */
#include "app/abc_syntax.h"

#include <algorithm>
#include <array>
#include <string>

bool IsInsideDoubleByte(std::string_view line, int offset)
{
    if (offset <= 0 || offset > static_cast<int>(line.size()))
        return false;
    int pos = 0;
    // The check above keeps offset within the line, so line[pos] is read only below its size. With
    // a two-byte character at the start, offset 1 is stepped over (0 to 2) and counts as inside,
    // while offset 2 is met exactly.
    while (pos < offset)
        pos += is_double_byte_lead(static_cast<unsigned char>(line[pos])) ? 2 : 1;
    return pos != offset;
}

namespace {

// The array size has to equal the number of entries: a spare element would be an empty view, and
// an empty token would then count as a keyword.
const std::array<std::string_view, 45> fixed_keywords = {
    "A:",    "B:",     "C:",     "D:",   "F:",    "G:",     "H:",     "I:",  "K:",         "L:",      "M:",  "N:",
    "O:",    "P:",     "Q:",     "R:",   "S:",    "T:",     "U:",     "W:",  "w:",         "X:",      "Z:",  "clef",
    "name",  "sname",  "staves", "stv",  "style", "vol",    "volumn", "ins", "instrument", "bracket", "brk", "brc",
    "brace", "treble", "tenor",  "alto", "bass",  "jianpu", "staff",  "tab", "V:"};

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_hex_digit(char c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_token_character(char c) { return is_ascii_letter(c) || is_ascii_digit(c) || is_bar_character(c); }

// Runs in byte order; a run set where the last one starts replaces it, and a
// run of the colour already in force adds nothing.
class run_list {
public:
    void set(int start, abc_colour colour)
    {
        // Two strings side by side need the second step: for "a""b" the run at 3 is first normal,
        // then turns to string, equals the run before it and is dropped, which leaves one string
        // run.
        if (!runs_.empty() && runs_.back().start == start) {
            runs_.back().colour = colour;
            if (runs_.size() >= 2 && runs_[runs_.size() - 2].colour == colour)
                runs_.pop_back();
            return;
        }
        if (!runs_.empty() && runs_.back().colour == colour)
            return;
        runs_.push_back({start, colour});
    }
    std::vector<colour_run> take() { return std::move(runs_); }

private:
    std::vector<colour_run> runs_;
};

}   // namespace

bool IsAbcKeyword(std::string_view token)
{
    if (std::find(fixed_keywords.begin(), fixed_keywords.end(), token) != fixed_keywords.end())
        return true;
    // "V:1" .. "V:30", written without leading zeros.
    if (token.size() < 3 || token.size() > 4 || token.substr(0, 2) != "V:" || token[2] == '0')
        return false;
    // At most two characters are left here, so number stays below 100; "V:31" passes the loop and
    // fails the range check.
    int number = 0;
    for (char c : token.substr(2)) {
        if (!is_ascii_digit(c))
            return false;
        number = number * 10 + (c - '0');
    }
    return number >= 1 && number <= 30;
}

bool IsAbcNumber(std::string_view token)
{
    // "0x" alone is too short for this branch and fails below, where x is not accepted.
    if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
        if (std::all_of(token.begin() + 2, token.end(), is_hex_digit))
            return true;
    }
    if (token.empty() || !is_ascii_digit(token[0]))
        return false;
    return std::all_of(token.begin() + 1, token.end(), [](char c) {
        return is_ascii_digit(c) || c == 'E' || c == 'e' || c == '+' || c == '-' || c == '.';
    });
}

std::vector<colour_run> ParseLine(std::string_view line)
{
    const int length = static_cast<int>(line.size());
    run_list runs;
    runs.set(0, abc_colour::normal);

    auto end_token = [&](int start, int end) {
        const std::string_view token = line.substr(start, end - start);
        abc_colour colour;
        if (IsAbcKeyword(token))
            colour = abc_colour::keyword;
        else if (IsAbcNumber(token))
            colour = abc_colour::number;
        else
            return;
        // For "C: 12" the keyword replaces the normal run at 0, normal resumes at 2 and the number
        // starts at 3. It reaches the line's end, so no run follows it.
        runs.set(start, colour);
        if (end < length)
            runs.set(end, abc_colour::normal);
    };

    bool in_string = false;
    int token_start = -1;
    int previous_start = -1;   // where the character before i starts
    for (int i = 0; i < length; previous_start = i, i += is_double_byte_lead(line[i]) ? 2 : 1) {
        const char c = line[i];
        if (is_double_byte_lead(static_cast<unsigned char>(c))) {
            // A two-byte character is text of its own: it ends a token (so
            // "T:" before a Chinese title is still the field) and changes
            // nothing else.
            if (token_start >= 0 && !in_string) {
                end_token(token_start, i);
                token_start = -1;
            }
            continue;
        }
        // The byte before counts only when it is a character of its own, so a
        // trail byte of 0x5C is no backslash.
        const bool after_backslash = previous_start >= 0 && previous_start == i - 1 && line[i - 1] == '\\';
        if (in_string) {
            if (c == '"' && !after_backslash) {
                in_string = false;
                if (i + 1 < length)
                    runs.set(i + 1, abc_colour::normal);
            }
            continue;
        }
        if (is_token_character(c)) {
            if (token_start < 0)
                token_start = i;
            continue;
        }
        if (token_start >= 0) {
            end_token(token_start, i);
            token_start = -1;
        }
        // Reached only outside a string, so a % between quotes stays text.
        if (c == '%') {
            runs.set(i, abc_colour::comment);
            return runs.take();
        }
        if (c == '"') {
            // The open token was ended above, so token_start stays -1 for as long as in_string is
            // set.
            in_string = true;
            runs.set(i, abc_colour::string);
        }
    }
    if (token_start >= 0 && !in_string)
        end_token(token_start, length);
    return runs.take();
}
