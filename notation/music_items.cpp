// Readers of the small items of a music line: chord texts, bars, blanks,
// escapes and inline fields, lengths and pitch letters.
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include "notation/diagnostics.h"
#include "notation/format.h"
#include "notation/music_line.h"
#include "notation/score.h"
#include "platform/console.h"
#include "platform/gbk.h"

namespace {

// Longest note a length may describe; keeps the arithmetic of absurd
// multipliers ("c99999999") inside int.
constexpr int longest_length = 1 << 20;

int line_length() { return static_cast<int>(parse_line.size()); }
// Outside the line this gives '\0', so the readers can look several characters ahead, past the end
// too, without testing the length first.
char at(int pos) { return pos >= 0 && pos < line_length() ? parse_line[pos] : '\0'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}   // namespace

namespace {

// The chord text at the cursor, which is at its opening '"'.
int read_gchord()
{
    int start = parse_cursor;
    // A text still waiting here found no note, rest or bar to go to. It is reported and then
    // replaced, as there is room for one pending text only.
    if (!pending_gchord.empty())
        print_warning("Overwrite unused guitar chord", "");
    pending_gchord.clear();
    int pos = parse_cursor + 1;
    for (;;) {
        // A text with no closing '"' takes the rest of the line. It stays pending and counts as
        // read, so the result is 1 here as well.
        if (pos >= line_length()) {
            parse_cursor = pos;
            syntax_error("EOL reached while parsing guitar chord", start);
            return 1;
        }
        char c = parse_line[pos];
        if (c == '"') {
            parse_cursor = pos + 1;
            return 1;
        }
        // The closing sign is tested first, so a text of exactly 199 characters still closes
        // normally. At one more the reading stops, with the cursor on the first character that did
        // not fit.
        if (static_cast<int>(pending_gchord.size()) >= parser_gchord_limit) {
            parse_cursor = pos;
            syntax_error("String for guitar chord too long", pos);
            return 1;
        }
        pending_gchord += c;
        ++pos;
    }
}

}   // namespace

// Asked before nearly every item: the test stays apart from the reading, so
// that the common miss costs only the test.
int parse_gchord() { return at(parse_cursor) == '"' ? read_gchord() : 0; }

// Chord text and decorations can stand before a note as well as a bar, so they are read on trial.
// Only when a bar sign follows is the symbol appended; otherwise the cursor and the pending text
// go back to what they were.
int parse_bar()
{
    // Most items are notes: what cannot begin a chord text, decoration or bar
    // is not a bar, and reading decorations there would find none.
    const char first = at(parse_cursor);
    if (first != '"' && first != '!' && first != '[' && first != '|' && first != ':' &&
        decoration_code_for_letter(first) == 0)
        return 0;
    int start = parse_cursor;
    // Copied before parse_gchord, which clears the pending text as soon as it meets a '"'.
    std::string gchord_before = pending_gchord;
    parse_gchord();
    std::vector<int> codes;
    std::vector<std::string> texts;
    parse_deco(codes, texts);
    int p = parse_cursor;
    char c0 = at(p), c1 = at(p + 1), c2 = at(p + 2);
    int kind = -1, used = 0, ending = 0;
    // An ending without a bar line, such as "[1" or "[2". One digit is read, and "0" stands for
    // ending 10.
    if (c0 == '[' && is_digit(c1)) {
        kind = BAR_NONE;
        ending = c1 == '0' ? 10 : c1 - '0';
        used = 2;
    } else if (c0 == '|') {
        // The two-character signs are tried first. Any other character after "|" is left in the
        // line for the next item.
        if (c1 == '|')
            kind = BAR_DOUBLE, used = 2;
        else if (c1 == ':')
            kind = BAR_LEFT_REPEAT, used = 2;
        else if (c1 == ']')
            kind = BAR_THIN_THICK, used = 2;
        else
            kind = BAR_SINGLE, used = 1;
    } else if (c0 == ':') {
        if (c1 == '|')
            kind = BAR_RIGHT_REPEAT, used = 2;
        else if (c1 == ':')
            kind = BAR_DOUBLE_REPEAT, used = 2;
    } else if (c0 == '[') {
        // "[|]" has to be tried before "[|", which would match its first two characters and leave
        // the "]" behind.
        if (c1 == '|' && c2 == ']')
            kind = BAR_THICK_BOTH, used = 3;
        else if (c1 == ':' && c2 == ']')
            kind = BAR_BRACKET_REPEAT, used = 3;
        else if (c1 == '|')
            kind = BAR_THICK_THIN, used = 2;
    }
    if (kind < 0) {
        // Not a bar: the note reader reads these decorations again.
        parse_cursor = start;
        pending_gchord = gchord_before;
        return 0;
    }
    parse_cursor = p + used;
    // An ending may follow a bar sign directly: ":|2" gives BAR_RIGHT_REPEAT with ending 2.
    // BAR_NONE is left out because it has taken its digit already, so "[12" is ending 1 and the
    // "2" stays in the line.
    if (kind != BAR_NONE && is_digit(at(parse_cursor))) {
        ending = at(parse_cursor) == '0' ? 10 : at(parse_cursor) - '0';
        ++parse_cursor;
    }
    int idx = append_symbol(BAR);
    SymbolRecord& bar = voice_symbols[current_voice][idx];
    bar.value_a = kind;
    bar.value_b = ending;
    // The template's text is empty already.
    if (!pending_gchord.empty())
        lorv::gbk_copy(bar.text, sizeof bar.text, pending_gchord);
    // The text now belongs to this bar and must not reach the next note too.
    pending_gchord.clear();
    // The count is taken before the move, which empties codes.
    bar.decorations.count = static_cast<int>(codes.size());
    bar.decorations.codes = std::move(codes);
    bar.decorations.texts = std::move(texts);
    return 1;
}

int parse_space()
{
    int start = parse_cursor;
    while (at(parse_cursor) == ' ' || at(parse_cursor) == '\t')
        ++parse_cursor;
    return parse_cursor > start ? 1 : 0;
}

int parse_double_backslash()
{
    if (at(parse_cursor) == '\\' && at(parse_cursor + 1) == '\\') {
        parse_cursor += 2;
        return 1;
    }
    return 0;
}

// Reads "\text\" or an inline field such as "[K:G]", which leaves "K:G" in escape_text. The text
// is only stored here; the line loop applies it.
int parse_escape()
{
    int start = parse_cursor;
    char c = at(start);
    if (c == '\\') {
        std::size_t close = parse_line.find('\\', start + 1);
        if (close == std::string::npos) {
            escape_text = parse_line.substr(start + 1);
            parse_cursor = line_length();
            // The two codes differ at the end of the line: after item_escape_open the last symbol
            // gets no line end, while the breakall code lets it have one.
            return current_format.breakall ? item_escape_open_breakall : item_escape_open;
        }
        escape_text = parse_line.substr(start + 1, close - start - 1);
        parse_cursor = static_cast<int>(close) + 1;
        return item_escape;
    }
    char letter = at(start + 1);
    // The colon in third place tells a field from a chord such as "[CEG]" and from an ending such
    // as "[1".
    if (c == '[' && letter >= 'A' && letter <= 'Z' && at(start + 2) == ':') {
        std::size_t close = parse_line.find(']', start + 1);
        if (close == std::string::npos) {
            escape_text = parse_line.substr(start + 1);
            parse_cursor = line_length();
            syntax_error("Escape sequence [..] not closed", start);
            return item_escape;
        }
        escape_text = parse_line.substr(start + 1, close - start - 1);
        parse_cursor = static_cast<int>(close) + 1;
        return item_escape;
    }
    return 0;
}

int parse_uint()
{
    long long value = 0;
    while (is_digit(at(parse_cursor))) {
        // Capped at each digit, so the value cannot overflow however long the number is, and all
        // its digits are still consumed. With no digit at the cursor the result is 0.
        value = std::min<long long>(value * 10 + (at(parse_cursor) - '0'), longest_length);
        ++parse_cursor;
    }
    return static_cast<int>(value);
}

// With a default length of 48, "3/2" gives 48 * 3 = 144 and then 72, and "//" gives 24 and then
// 12, since a "/" without digits divides by 2.
int parse_len()
{
    int n = is_voice_index(current_voice) ? voice_table[current_voice].meter.default_length : 0;
    if (n <= 0)
        lorv::console_printf("!!! parse_len:  got len=%d\n", n);
    if (is_digit(at(parse_cursor))) {
        // A factor of 0 counts as 1, so a written "0" cannot make the length vanish.
        int factor = std::max(parse_uint(), 1);
        n = static_cast<int>(
            std::clamp<long long>(static_cast<long long>(n) * factor, -longest_length, longest_length));
    }
    while (at(parse_cursor) == '/') {
        int slash = parse_cursor;
        ++parse_cursor;
        int d = is_digit(at(parse_cursor)) ? parse_uint() : 2;
        // A zero divisor is as bad as one that does not divide.
        if (d == 0 || n % d != 0) {
            // The length keeps the divisions made so far, and the cursor stays after the bad
            // divisor.
            syntax_error("Bad length divisor", slash);
            break;
        }
        n /= d;
    }
    return n;
}

// Steps run on without a gap from C = 16 to B = 22 and from c = 23 to b = 29, and the octave shift
// of the voice's key is added. Placeholders and "z" have fixed values that the shift does not
// touch.
int numeric_pitch(char letter)
{
    int shift = is_voice_index(current_voice) ? voice_table[current_voice].key.octave_shift : 0;
    // Asked for every note: the step of each letter looked up, 0 for none.
    static constexpr std::array<signed char, 256> steps = [] {
        std::array<signed char, 256> table{};
        const std::string_view upper = "CDEFGAB", lower = "cdefgab";
        for (std::size_t i = 0; i < upper.size(); ++i) {
            table[static_cast<unsigned char>(upper[i])] = static_cast<signed char>(16 + i);
            table[static_cast<unsigned char>(lower[i])] = static_cast<signed char>(23 + i);
        }
        return table;
    }();
    if (const int step = steps[static_cast<unsigned char>(letter)])
        return step + shift;
    if (letter == 'X' || letter == 'x')
        return placeholder_pitch;
    if (letter == 'z')
        return 14;
    lorv::console_printf("numeric_pitch: cannot identify <%c>\n", letter);
    return 0;
}
