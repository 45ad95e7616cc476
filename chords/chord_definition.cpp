/*
 * Turns one line of text into a chord shape and a shape back into text. ParseChordDefinition
 * splits the line into a name, a base fret and six string entries, and reports whether it found a
 * full definition or a bare name. ChordShapeFromDefinition builds a shape from the first and
 * copies a dictionary entry for the second, so the dictionary has to be filled before bare names
 * can resolve. ChordLibraryLine makes the same choice in reverse through is_definition.
 */
#include "chords/chord_definition.h"

#include "chords/dictionary.h"

#include <climits>
#include <cstring>

namespace {

constexpr int max_base_fret = 20;
constexpr int max_fret = 4;
constexpr int max_finger = 4;
constexpr std::size_t max_name_bytes = chord_name_size - 1;

// Compares characters directly because isspace depends on the locale and is undefined for negative
// char values, which GBK bytes are where char is signed.
bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::size_t skip_white(std::string_view text, std::size_t p)
{
    while (p < text.size() && is_white(text[p]))
        ++p;
    return p;
}

// Blanks and line ends at both ends go; tabs stay. A carriage return counts as
// a line end, so a name read from a CRLF file still matches.
std::string_view trim_name(std::string_view s)
{
    auto edge = [](char c) { return c == ' ' || c == '\n' || c == '\r'; };
    while (!s.empty() && edge(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && edge(s.back()))
        s.remove_suffix(1);
    return s;
}

}   // namespace

int ParseChordNumber(std::string_view text, int& digit_count)
{
    std::size_t i = 0;
    long long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Accumulation stops once the value has passed INT_MAX, so the long long cannot overflow,
        // while i still counts the remaining digits: 99999999999 gives INT_MAX with a digit_count
        // of 11.
        if (value <= INT_MAX)
            value = value * 10 + (text[i] - '0');
        ++i;
    }
    digit_count = static_cast<int>(i);
    if (i == 0)
        return -1;
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// The outputs start as fret -1, finger 0 and used 0, and parsed values are stored only on success.
// "3(4),2" gives fret 3, finger 4 and used 4, leaving the comma to the caller.
int ParseStringEntry(std::string_view text, int& fret, int& finger, int& used)
{
    fret = -1;
    finger = 0;
    used = 0;
    std::size_t p = skip_white(text, 0);
    if (p < text.size() && (text[p] == 'X' || text[p] == 'x')) {
        used = static_cast<int>(p + 1);
        return 1;
    }
    int len = 0;
    const int value = ParseChordNumber(text.substr(p), len);
    if (len == 0 || value > max_fret)
        return 0;
    p += static_cast<std::size_t>(len);
    int f = 0;
    // Fret 0 takes no finger, and the parenthesis must touch the digit. Empty parentheses are
    // accepted, so "3()" is fret 3 with finger 0.
    if (value >= 1 && p < text.size() && text[p] == '(') {
        ++p;
        const int n = ParseChordNumber(text.substr(p), len);
        if (len > 0) {
            if (n > max_finger)
                return 0;
            f = n;
            p += static_cast<std::size_t>(len);
        }
        if (p >= text.size() || text[p] != ')')
            return 0;
        ++p;
    }
    fret = value;
    finger = f;
    used = static_cast<int>(p);
    return 1;
}

int ParseChordDefinition(std::string_view text, char (&name)[chord_name_size], int& base_fret,
                         int (&frets)[chord_string_count], int (&fingers)[chord_string_count], int& fingers_given)
{
    name[0] = '\0';
    fingers_given = 0;

    std::size_t p = skip_white(text, 0);
    const std::size_t eq = text.find('=', p);
    const std::string_view raw = text.substr(p, eq == std::string_view::npos ? std::string_view::npos : eq - p);
    const std::string_view trimmed = trim_name(raw);
    if (trimmed.empty() || trimmed.size() > max_name_bytes)
        return 0;
    // The name is written before the rest is checked, so a later return of 0 leaves it filled.
    // base_fret, frets and fingers are written only after all six entries have parsed.
    std::memcpy(name, trimmed.data(), trimmed.size());
    name[trimmed.size()] = '\0';

    if (eq == std::string_view::npos)
        return 2;
    p = skip_white(text, eq + 1);
    if (p >= text.size())
        return 2;

    int len = 0;
    const int base = ParseChordNumber(text.substr(p), len);
    if (len == 0 || base > max_base_fret)
        return 0;
    p = skip_white(text, p + static_cast<std::size_t>(len));
    if (p >= text.size() || text[p] != ';')
        return 0;
    ++p;

    int parsed_frets[chord_string_count];
    int parsed_fingers[chord_string_count];
    for (int i = 0; i < chord_string_count; ++i) {
        if (i > 0) {
            // Searches for the next comma instead of expecting it at p, so blanks or other bytes
            // after an entry are passed over.
            const std::size_t comma = text.find(',', p);
            if (comma == std::string_view::npos)
                return 0;   // fewer than six entries
            p = comma + 1;
        }
        int used = 0;
        if (!ParseStringEntry(text.substr(p), parsed_frets[i], parsed_fingers[i], used))
            return 0;
        p += static_cast<std::size_t>(used);
    }

    base_fret = base;
    for (int i = 0; i < chord_string_count; ++i) {
        frets[i] = parsed_frets[i];
        fingers[i] = parsed_fingers[i];
        if (parsed_fingers[i] > 0)
            fingers_given = 1;
    }
    return 1;
}

int ChordShapeFromDefinition(std::string_view text, ChordShape& shape)
{
    char name[chord_name_size];
    int base_fret = 1;
    int frets[chord_string_count];
    int fingers[chord_string_count];
    int fingers_given = 0;
    const int result = ParseChordDefinition(text, name, base_fret, frets, fingers, fingers_given);
    if (result == 1) {
        InitChordShape(shape);
        SetChordName(shape, name);
        shape.base_fret = base_fret;
        for (int i = 0; i < chord_string_count; ++i) {
            shape.frets[i] = frets[i];
            shape.fingers[i] = fingers[i];
        }
        shape.is_definition = 1;
        shape.kind = fingers_given ? 2 : 1;
        return 1;
    }
    if (result == 2) {
        const ChordShape* entry = FindDictionaryChord(name);
        if (!entry)
            return 0;
        shape = *entry;
        // The copy must not keep a link into the dictionary list, whose entries
        // FreeChordDictionary deletes.
        shape.next = nullptr;
        return 1;
    }
    return 0;
}

void AppendChordDefinition(std::string& text, const ChordShape& shape)
{
    text += ChordNameView(shape);
    text += '=';
    text += std::to_string(shape.base_fret);
    text += ';';
    for (int i = 0; i < chord_string_count; ++i) {
        if (i > 0)
            text += ',';
        // A negative fret is written as X without its finger, which ParseStringEntry reads back as
        // -1.
        if (shape.frets[i] < 0) {
            text += 'X';
            continue;
        }
        text += std::to_string(shape.frets[i]);
        if (shape.fingers[i] > 0) {
            text += '(';
            text += std::to_string(shape.fingers[i]);
            text += ')';
        }
    }
}

std::string ChordLibraryLine(const ChordShape& shape)
{
    std::string line;
    if (shape.is_definition)
        AppendChordDefinition(line, shape);
    else
        line = ChordNameView(shape);
    return line;
}

void WriteChordDefinition(std::FILE* file, const ChordShape& shape)
{
    const std::string line = ChordLibraryLine(shape) + "\n";
    std::fwrite(line.data(), 1, line.size(), file);
}
