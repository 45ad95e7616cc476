/*
 * Measures text in units of the font size and strips the "$" and "@" codes that may stand in front
 * of it. text_width first passes its text through parse_font_prefix, which also decodes "\ddd",
 * and then takes the width from the built-in table through tex_text_width, from the device, or
 * from a flat 0.5 per byte. Punctuation is recognised by classify_break_char, and find_text_core
 * builds on it to trim both ends of a text. The second half keeps the lines of a text block in
 * shared globals: clear_text_lines, then add_text_line for each line, then emit_text_block, which
 * makes one symbol that refers to its entry in text_blocks by index. Double-byte GBK characters
 * are stepped over in pairs, because a trail byte can look like an ASCII character.
 */
#include "notation/text_measure.h"

#include "notation/engine_flags.h"
#include "notation/format.h"
#include "notation/output_channel.h"
#include "notation/score.h"
#include "notation/text_output.h"
#include "platform/gbk.h"
#include "platform/numbers.h"

#include <cmath>

// Non-zero wins over the use_device argument in char_width and text_width; text_width then ignores
// core_only as well.
int table_metrics = 0;

namespace {

// Starts with 0.5 for all 256 bytes and then overwrites the listed characters, so digits, letters
// such as "b" or "n" and all bytes from 128 up keep 0.5. A character listed in two groups would
// take the width of the later one.
constexpr std::array<float, 256> make_char_width_table()
{
    std::array<float, 256> t{};
    for (float& w : t)
        w = 0.5f;
    struct Group {
        float width;
        const char* chars;
    };
    const Group groups[] = {
        {0.2f, "|"},
        {0.25f, " "},
        {0.278f, ",./:;\\ijlt"},
        {0.333f, "!'()I[]`fr"},
        {0.389f, "Js"},
        {0.4f, "-"},
        {0.408f, "\""},
        {0.444f, "?acez"},
        {0.469f, "^"},
        {0.48f, "{}"},
        {0.541f, "~"},
        {0.55f, "="},
        {0.556f, "FPS"},
        {0.564f, "+<>"},
        {0.611f, "ELTZ"},
        {0.667f, "BCR"},
        {0.722f, "ADGHKNOQUVXYw"},
        {0.778f, "&m"},
        {0.833f, "%"},
        {0.889f, "M"},
        {0.921f, "@"},
        {0.944f, "W"},
    };
    // The cast to unsigned char keeps the index within 0..255 where plain char is signed.
    for (const Group& g : groups)
        for (const char* p = g.chars; *p; ++p)
            t[static_cast<unsigned char>(*p)] = g.width;
    return t;
}

// The GBK full-width marks: 0..6 plain, then opening (odd) and closing (even)
// pairs: ，、。！：；？“”‘’（）｛｝〔〕［］【】〖〗《》〈〉「」『』
// clang-format off
constexpr unsigned char gbk_marks[31][2] = {
    {0xA3, 0xAC}, {0xA1, 0xA2}, {0xA1, 0xA3}, {0xA3, 0xA1}, {0xA3, 0xBA}, {0xA3, 0xBB}, {0xA3, 0xBF},
    {0xA1, 0xB0}, {0xA1, 0xB1}, {0xA1, 0xAE}, {0xA1, 0xAF}, {0xA3, 0xA8}, {0xA3, 0xA9}, {0xA3, 0xFB},
    {0xA3, 0xFD}, {0xA1, 0xB2}, {0xA1, 0xB3}, {0xA3, 0xDB}, {0xA3, 0xDD}, {0xA1, 0xBE}, {0xA1, 0xBF},
    {0xA1, 0xBC}, {0xA1, 0xBD}, {0xA1, 0xB6}, {0xA1, 0xB7}, {0xA1, 0xB4}, {0xA1, 0xB5}, {0xA1, 0xB8},
    {0xA1, 0xB9}, {0xA1, 0xBA}, {0xA1, 0xBB},
    // clang-format on
};

// The four ranges cover printable ASCII except letters, digits and the space. A space is therefore
// not punctuation and can begin or end the core that find_text_core reports.
bool is_ascii_punctuation(unsigned char c)
{
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A quoted value starting at text[i] (the opening quote): the characters up to
// the next quote or the end. i moves past the closing quote.
std::string_view quoted_value(std::string_view text, std::size_t& i)
{
    const std::size_t start = i + 1;
    // A plain byte search is enough here: GBK trail bytes start at 0x40, so none of them can be
    // taken for the quote (0x27).
    std::size_t end = text.find('\'', start);
    // Without a closing quote the value is the whole remainder, and i at the end of the text stops
    // the caller's loop, leaving no text after the codes.
    if (end == std::string_view::npos) {
        i = text.size();
        return text.substr(start);
    }
    i = end + 1;
    return text.substr(start, end - start);
}

// The width of one byte from the table.
float table_width(unsigned char c) { return char_width_table[c]; }

}   // namespace

// The builder is constexpr, so the table is a constant initializer and is ready before any dynamic
// initialization that might measure text.
const std::array<float, 256> char_width_table = make_char_width_table();

FontSpec empty_partial_font_spec()
{
    FontSpec spec;
    spec.face[0] = '\0';
    spec.size = -1.0f;
    spec.italic = -1;
    spec.weight = -1;
    spec.underline = -1;
    spec.charset = -1;
    spec.box = -1;
    return spec;
}

// Codes are read one after another until something that is not a complete code turns up, and a
// later code overwrites an earlier one of the same kind. "$By$S'12'Hello" gives weight 1, size 12
// and the rest "Hello".
void parse_font_prefix(std::string_view text, std::string* rest, FontSpec& spec, bool& has_font)
{
    spec = empty_partial_font_spec();
    has_font = false;
    std::size_t i = 0;
    while (i < text.size() && text[i] == '$') {
        // A malformed code thus loses its dollar sign in any case: "$Zed" leaves "Zed", and "$$"
        // leaves a single "$".
        ++i;   // the dollar sign is consumed whatever follows
        if (i >= text.size())
            break;
        // Clearing bit 0x20 maps a lower-case ASCII letter to its capital, so "$f" and "$F" are
        // the same code. The y or n after a flag code is compared exactly.
        const char code = static_cast<char>(text[i] & ~0x20);   // either case
        if (code == 'F' || code == 'S') {
            if (i + 1 >= text.size() || text[i + 1] != '\'') {
                // The code letter is lost along with the dollar sign: "$Fabc" leaves "abc".
                ++i;   // the text continues at the character where the quote was due
                break;
            }
            std::size_t j = i + 1;
            const std::string_view value = quoted_value(text, j);
            i = j;
            if (code == 'F') {
                lorv::gbk_copy(spec.face, sizeof spec.face, value);
            } else {
                // A size that is refused keeps the -1 of the partial spec, yet has_font still
                // becomes true below, so a caller has to test the size field itself.
                const double size = lorv::parse_double(value);
                if (std::isfinite(size) && size > 0.0)
                    spec.size = static_cast<float>(size);
            }
            has_font = true;
        } else if (code == 'B' || code == 'I' || code == 'U' || code == 'O') {
            if (i + 1 >= text.size()) {
                i = text.size();
                break;
            }
            const char flag = text[i + 1];
            if (flag != 'y' && flag != 'n') {
                // As with a missing quote, dollar sign and letter are dropped and the text goes
                // on: "$Bx" leaves "x" with the weight unset.
                ++i;
                break;
            }
            const int value = flag == 'y' ? 1 : 0;
            if (code == 'B')
                spec.weight = value;
            else if (code == 'I')
                spec.italic = value;
            else if (code == 'U')
                spec.underline = value;
            else
                spec.box = value;
            has_font = true;
            i += 2;
        } else {
            break;   // the text continues at this letter
        }
    }
    if (rest)
        *rest = decode_decimal_escapes(text.substr(i < text.size() ? i : text.size()));
}

// The codes may come in any order and the last of each kind wins: "@dr@x'3'@y'-2'la" gives
// direction 1, dx 3, dy -2 and the rest "la". Unlike parse_font_prefix, this leaves decimal
// escapes in the rest undecoded.
void parse_placement_prefix(std::string_view text, std::string* rest, int& direction, float& dx, float& dy)
{
    direction = 0;
    dx = 0.0f;
    dy = 0.0f;
    std::size_t i = 0;
    while (i < text.size() && text[i] == '@') {
        if (i + 1 >= text.size()) {
            i = text.size();
            break;
        }
        const char code = text[i + 1];
        if (code == 'd') {
            if (i + 2 >= text.size()) {
                i = text.size();
                break;
            }
            switch (text[i + 2]) {
            case 'u':
                direction = 0;
                break;
            case 'r':
                direction = 1;
                break;
            case 'd':
                direction = 2;
                break;
            case 'l':
                direction = 3;
                break;
            // An unknown direction letter is still consumed with its "@d", and the direction read
            // so far stays in force.
            default:
                break;
            }
            i += 3;
        } else if (code == 'x' || code == 'y') {
            if (i + 2 >= text.size() || text[i + 2] != '\'') {
                // Without the quote only the two code characters are skipped. The loop test then
                // decides: "@xabc" ends with the rest "abc", while "@x@du" goes on to read "@du".
                i += 2;
                continue;
            }
            std::size_t j = i + 2;
            const std::string_view value = quoted_value(text, j);
            // The check comes after narrowing to float, so a number too large for a float also
            // becomes 0.
            const float number = static_cast<float>(lorv::parse_double(value));
            (code == 'x' ? dx : dy) = std::isfinite(number) ? number : 0.0f;
            i = j;
        } else {
            // Only the "@" is dropped, so "@foo" leaves "foo". With "@@du" the second "@" begins a
            // new code.
            i += 1;
        }
    }
    if (rest)
        *rest = std::string(text.substr(i < text.size() ? i : text.size()));
}

// Works in one pass and does not scan its own output again, so a byte made from "\092" (a
// backslash) cannot start another escape.
std::string decode_decimal_escapes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The pair has to be copied before the backslash test, since a GBK trail byte may be 0x5C.
        // A lead byte at the very end has no partner and is copied alone.
        if (lorv::gbk_is_lead(c) && i + 1 < text.size()) {
            out.append(text.substr(i, 2));
            i += 2;
            continue;
        }
        if (c == '\\' && i + 3 < text.size() && is_digit(text[i + 1]) && is_digit(text[i + 2]) &&
            is_digit(text[i + 3])) {
            const int value = (text[i + 1] - '0') * 100 + (text[i + 2] - '0') * 10 + (text[i + 3] - '0');
            // "\065" gives 0 * 100 + 6 * 10 + 5 = 65, the letter "A". For "\300" the value does
            // not fit a byte, so just the backslash is copied below and the digits follow as
            // ordinary characters.
            if (value < 256) {
                out.push_back(static_cast<char>(value));
                i += 4;
                continue;
            }
        }
        out.push_back(static_cast<char>(c));
        ++i;
    }
    return out;
}

float char_width(unsigned char c, bool use_device)
{
    if (table_metrics || !use_device)
        return table_width(c);
    const char text[1] = {static_cast<char>(c)};
    return device_text_units(std::string_view(text, 1));
}

// Rewrites and measures in the same pass, using the table whatever table_metrics says. Each branch
// adds the width of what will be shown, not of the bytes written: "(" becomes two bytes but counts
// 0.333. Every path ends with i at the end of the text, so the result equals text.size().
int tex_text_width(std::string_view text, std::string* out_text, float& width)
{
    std::string out;
    float w = 0.0f;
    std::size_t i = 0;
    // Reading past the end gives 0, which lets the code look ahead freely; has_after tells that
    // apart from a zero byte in the text.
    const auto at = [&](std::size_t k) -> unsigned char {
        return k < text.size() ? static_cast<unsigned char>(text[k]) : 0;
    };
    // The numbers are octal Latin-1 codes written with decimal digits, so to_string yields the
    // digits of the escape directly. They are labels, not byte values.
    const auto escape = [&](int number) {
        out.push_back('\\');
        out += std::to_string(number);
    };
    while (i < text.size()) {
        const unsigned char c = at(i);
        if (lorv::gbk_is_lead(c) && i + 1 < text.size()) {
            // Both bytes of a double-byte character as they are, 0.5 each
            // even where the trail byte looks like ASCII.
            out.append(text.substr(i, 2));
            w += 1.0f;
            i += 2;
            continue;
        }
        if (c == '(' || c == ')') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
            w += table_width('(');
            ++i;
            continue;
        }
        // Braces only group in the source and take no width. An escaped brace does not get here,
        // because its backslash is met first.
        if (c == '{' || c == '}') {
            ++i;
            continue;
        }
        if (c != '\\') {
            out.push_back(static_cast<char>(c));
            w += table_width(c);
            ++i;
            continue;
        }
        // A backslash form.
        if (i + 1 >= text.size()) {
            i = text.size();   // a backslash at the very end ends the text
            break;
        }
        const unsigned char n = at(i + 1);
        // k is the accent's place in the run of codes of a letter, counted from 1: grave, acute,
        // circumflex, umlaut. 0 means the character is no accent.
        int k = 0;
        switch (n) {
        case '`':
            k = 1;
            break;
        case '\'':
            k = 2;
            break;
        case '^':
            k = 3;
            break;
        case '"':
            k = 4;
            break;
        default:
            break;
        }
        if (k) {
            // This break is outside any switch, so it leaves the main loop: an accent without a
            // letter ends the text and writes nothing.
            if (i + 2 >= text.size()) {
                i = text.size();
                break;
            }
            const unsigned char letter = at(i + 2);
            int base = 0;
            switch (letter) {
            case 'a':
                base = 340;
                break;
            case 'e':
                base = 350;
                break;
            case 'i':
                base = 354;
                break;
            case 'o':
                base = 362;
                break;
            case 'u':
                base = 371;
                break;
            case 'A':
                base = 300;
                break;
            case 'E':
                base = 310;
                break;
            case 'I':
                base = 314;
                break;
            case 'O':
                base = 322;
                break;
            case 'U':
                base = 331;
                break;
            default:
                break;
            }
            if (base) {
                // For a and o the Latin-1 run has a tilde form before the umlaut, which must be
                // skipped. An umlaut on "e" is 350 + 4 - 1 = 353, but on "a" it is 340 + 5 - 1 =
                // 344.
                const bool wide_umlaut = letter == 'a' || letter == 'o' || letter == 'A' || letter == 'O';
                if (k == 4 && wide_umlaut)
                    k = 5;
                escape(base + k - 1);
            } else {
                // A letter without an accented form here is shown plain, so the accent is dropped:
                // an acute "x" comes out as "x".
                out.push_back(static_cast<char>(letter));
            }
            w += table_width(letter);
            i += 3;
            continue;
        }
        const unsigned char after = at(i + 2);
        const bool has_after = i + 2 < text.size();
        // In this switch "continue" goes to the next character of the text, while "break" falls
        // through to the general rule below it. A new case that has handled its form must
        // therefore end with "continue".
        switch (n) {
        case ' ':
            out.push_back(' ');
            w += table_width(' ');
            i += 2;
            continue;
        case '#':
        case 'b':
        case '=':
            // The three accidental signs become the single bytes 129, 130 and 131. Their fixed 0.5
            // agrees with the table entry for those bytes.
            out.push_back(static_cast<char>(n == '#' ? 129 : n == 'b' ? 130 : 131));
            w += 0.5f;
            i += 2;
            continue;
        case 'O':
            escape(330);
            w += table_width('O');
            i += 2;
            continue;
        case 'o':
            escape(370);
            w += table_width('o');
            i += 2;
            continue;
        case 's':
            if (has_after && after == 's') {
                escape(337);
                w += table_width('s');
                i += 3;
                continue;
            }
            break;
        case 'a':
        case 'A':
            if (has_after && after == n) {
                escape(n == 'a' ? 345 : 305);
                w += table_width(n);
                i += 3;
                continue;
            }
            if (has_after && after == (n == 'a' ? 'e' : 'E')) {
                escape(n == 'a' ? 346 : 306);
                // The ligature is taken as one and a half times its first letter: 1.5 * 0.444 =
                // 0.666 for "\ae".
                w += 1.5f * table_width(n);
                i += 3;
                continue;
            }
            break;
        case 'c':
            if (has_after && (after == 'C' || after == 'c')) {
                escape(after == 'C' ? 307 : 347);
                w += table_width(after);
                i += 3;
                continue;
            }
            // A cedilla is made for "c" and "C" alone; any other character after "\c" is shown as
            // it is.
            if (has_after) {
                out.push_back(static_cast<char>(after));
                w += table_width(after);
                i += 3;
                continue;
            }
            break;
        case '~':
            if (has_after && (after == 'N' || after == 'n')) {
                escape(after == 'N' ? 321 : 361);
                w += table_width(after);
                i += 3;
                continue;
            }
            if (has_after) {
                // Both characters are written, but only the letter's width is counted, so the
                // tilde adds nothing.
                out.push_back('~');
                out.push_back(static_cast<char>(after));
                w += table_width(after);
                i += 3;
                continue;
            }
            break;
        default:
            break;
        }
        // Any other character after the backslash stands for itself.
        out.push_back('\\');
        // The backslash stays in the output, and the pair counts as wide as "A" (0.722) whichever
        // character follows.
        out.push_back(static_cast<char>(n));
        w += table_width('A');
        i += 2;
    }
    width = w;
    if (out_text)
        *out_text = std::move(out);
    return static_cast<int>(i);
}

// Font codes are removed but not applied, so the result is to be scaled by the font the caller
// uses. The returned count is the length of the text after the codes and decoding.
int text_width(std::string_view text, std::string* out_text, float& width, float* prefix_width, bool core_only,
               bool use_device)
{
    std::string rest;
    FontSpec ignored;
    bool has_font = false;
    parse_font_prefix(text, &rest, ignored, has_font);
    if (prefix_width)
        *prefix_width = 0.0f;
    // This path returns the bytes read, not the length of the rewritten text: "(a)" returns 3
    // while out_text receives five bytes.
    if (table_metrics)
        return tex_text_width(rest, out_text, width);
    const std::string_view shown = rest;
    if (core_only) {
        int start = 0;
        int length = 0;
        // For "(hi)" the core starts at 1 with length 2, so without the device the width is 1.0
        // and the prefix 0.5. A text of punctuation alone has width 0, and all of it counts as
        // prefix.
        find_text_core(shown, start, length);
        const std::string_view core = shown.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
        if (use_device) {
            width = device_text_units(core);
            if (prefix_width)
                *prefix_width = start > 0 ? device_text_units(shown.substr(0, static_cast<std::size_t>(start))) : 0.0f;
        } else {
            width = 0.5f * static_cast<float>(length);
            if (prefix_width)
                *prefix_width = 0.5f * static_cast<float>(start);
        }
    } else {
        width = use_device ? device_text_units(shown) : 0.5f * static_cast<float>(shown.size());
    }
    // The length is taken, and all measuring done, before rest is moved out; shown is a view into
    // rest and must not be used afterwards.
    const int length = static_cast<int>(rest.size());
    if (out_text)
        *out_text = std::move(rest);
    return length;
}

// The index alone cannot tell ASCII punctuation from an ordinary character, as both give -1;
// callers have to look at size. A lead byte without its partner counts as ordinary.
int classify_break_char(std::string_view text, std::size_t position, int& size)
{
    size = 0;
    if (position >= text.size())
        return -1;
    const unsigned char c = static_cast<unsigned char>(text[position]);
    if (c < 0x80) {
        if (is_ascii_punctuation(c))
            size = 1;
        return -1;
    }
    if (position + 1 >= text.size())
        return -1;
    const unsigned char d = static_cast<unsigned char>(text[position + 1]);
    // The bound 31 is the row count of gbk_marks, and the returned index is the row, so reordering
    // the rows would change what is_opening_mark answers.
    for (int index = 0; index < 31; ++index) {
        if (gbk_marks[index][0] == c && gbk_marks[index][1] == d) {
            size = 2;
            return index;
        }
    }
    return -1;
}

// The -1 for "no mark" fails the first test, as do the plain marks 0..6. Row 7 is an opening quote
// and row 8 its closing partner.
bool is_opening_mark(int index) { return index >= 7 && index % 2 == 1; }

// Punctuation inside the core is kept, because only a non-punctuation character moves the end:
// "(a-b)!" gives start 1 and length 3.
void find_text_core(std::string_view text, int& start, int& length)
{
    const std::size_t n = text.size();
    std::size_t first = n;
    std::size_t end = n;
    bool found = false;
    std::size_t i = 0;
    while (i < n) {
        int size = 0;
        // The returned index is not needed here; size alone tells punctuation from text and how
        // far to step.
        classify_break_char(text, i, size);
        if (size > 0) {
            i += static_cast<std::size_t>(size);
            continue;
        }
        // A double-byte character, unless a lone lead byte ends the text.
        const std::size_t step = (static_cast<unsigned char>(text[i]) & 0x80) && i + 1 < n ? 2 : 1;
        if (!found) {
            first = i;
            found = true;
        }
        end = i + step;
        i += step;
    }
    start = static_cast<int>(first);
    length = found ? static_cast<int>(end - first) : 0;
}

void select_vocal_font(const FontSpec& spec)
{
    // A measuring run leaves the output's font selection untouched.
    if (measure_only)
        return;
    text_output().select_text_font(spec.size, spec.box);
}

std::array<std::string, text_line_capacity> text_lines;
int text_line_count = 0;
std::vector<std::string> text_blocks;

// Lines past the capacity are dropped silently, and a negative count is first brought back to 0 so
// that it cannot become an index.
void add_text_line(std::string_view line)
{
    if (text_line_count < 0)
        text_line_count = 0;
    if (text_line_count >= text_line_capacity)
        return;
    text_lines[static_cast<std::size_t>(text_line_count++)] = lorv::gbk_cut(line, text_line_max_bytes);
}

void clear_text_lines()
{
    // The loop is bounded by the capacity as well as the count, since the count is a global that
    // other code can set.
    for (int i = 0; i < text_line_count && i < text_line_capacity; ++i)
        text_lines[static_cast<std::size_t>(i)].clear();
    text_line_count = 0;
}

// text_blocks may be emptied only here, not in clear_text_lines: symbols made earlier in the run
// still hold indexes into it.
void reset_text_store()
{
    clear_text_lines();
    text_blocks.clear();
}

// The stored lines are left in place, so a second call without clear_text_lines would append a
// second symbol for the same text. A current voice out of range makes nothing, since it is used as
// an index below.
void emit_text_block(int mode)
{
    if (text_line_count <= 0 || !is_voice_index(current_voice))
        return;
    const int count = text_line_count < text_line_capacity ? text_line_count : text_line_capacity;
    const FontSpec& font = current_format.textfont;
    const float lineskip = current_format.lineskipfac * font.size;
    const float parskip = current_format.parskipfac * font.size;
    output_font_text.clear();
    format_font_selection(output_font_text, font);

    // Every paragraph (lines between "$$NL$$" separators) is as high as the
    // whole block plus one line.
    std::string block;
    float height = 0;
    int paragraphs = 1;
    for (int i = 0; i < count; ++i) {
        const std::string& line = text_lines[static_cast<std::size_t>(i)];
        // A separator adds a paragraph but no text. It still counts as a line in text_line_count,
        // which the height below uses.
        if (line == "$$NL$$") {
            ++paragraphs;
            continue;
        }
        if (mode == 3) {
            block += line;
            block += '\n';
        }
    }
    // Example with lineskip 10 and parskip 5: two lines and one separator make a count of 3 and 2
    // paragraphs, so the height is 2 * (10 + 30) + 5 = 85.
    for (int p = 0; p < paragraphs; ++p)
        height += lineskip + static_cast<float>(text_line_count) * lineskip;
    height += parskip;

    const int index = append_symbol(TEXT_BLOCK);
    // An entry is pushed in every mode, empty unless mode is 3, so that each text-block symbol
    // made here has its own index. The push must come before text_kind is taken from the size.
    text_blocks.push_back(std::move(block));
    SymbolRecord& symbol = voice_symbols[static_cast<std::size_t>(current_voice)][static_cast<std::size_t>(index)];
    symbol.text_kind = static_cast<int>(text_blocks.size()) - 1;
    // The height is cut to a whole number, so a fraction is lost.
    symbol.value_a = static_cast<int>(height);
}
