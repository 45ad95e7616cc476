// Decoration codes and the reader of the decorations before a note or bar.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "notation/music_line.h"
#include "notation/score.h"
#include "notation/user_decorations.h"

// clang-format off
const DecorationCode decoration_code_table[15] = {
    {1, '~', nullptr},     {2, '.', "STACC"},   {3, 'J', "SLIDE"},  {4, 'M', "EMBAR"},
    {5, 'H', "HOLD"},      {6, 'u', "UPBOW"},   {7, 'v', "DOWNBOW"}, {8, 'R', "ROLL"},
    {9, 'T', "TRILL"},     {10, 'K', "HAT"},    {11, 'k', "ATT"},   {12, 'S', "SEGNO"},
    {13, 0, "("},          {14, 0, ")"},        {15, 0, "CODA"},
    // clang-format on
};

namespace {

// Asked for nearly every character of a music line: one look-up, the first
// entry of a letter winning as in the table. Made at start-up (the table is
// constant), so a call has no first-use check.
const std::array<unsigned char, 256> codes_by_letter = [] {
    std::array<unsigned char, 256> codes{};
    for (const DecorationCode& d : decoration_code_table) {
        unsigned char& code = codes[static_cast<unsigned char>(d.letter)];
        if (d.letter != 0 && code == 0)
            code = static_cast<unsigned char>(d.code);
    }
    return codes;
}();

}   // namespace

int decoration_code_for_letter(char c) { return codes_by_letter[static_cast<unsigned char>(c)]; }

int decoration_code_for_name(std::string_view name)
{
    for (const DecorationCode& d : decoration_code_table)
        if (d.name && name == d.name)
            return d.code;
    return 0;
}

char decoration_letter(int code)
{
    for (const DecorationCode& d : decoration_code_table)
        if (d.code == code)
            return d.letter;
    return 0;
}

const char* decoration_name(int code)
{
    for (const DecorationCode& d : decoration_code_table)
        if (d.code == code)
            return d.name;
    return nullptr;
}

int user_decoration_code(std::string_view name)
{
    for (int i = 0; i < user_decoration_count && i < user_decoration_limit; ++i) {
        std::string bare;
        for (char c : user_decorations[i].name)
            if (c != '!')
                bare += c;
        if (bare == name)
            return deco_user_base + i;
    }
    return 0;
}

void keep_decoration(std::vector<int>& codes, std::vector<std::string>& texts, int code, std::string text)
{
    if (static_cast<int>(codes.size()) >= max_decorations)
        return;
    codes.push_back(code);
    texts.push_back(std::move(text));
}

std::size_t decoration_name_close(int position)
{
    const std::size_t window = std::min<std::size_t>(parse_line.size(), position + 101);
    return std::string_view(parse_line).substr(0, window).find('!', position + 1);
}

int parse_deco(std::vector<int>& codes, std::vector<std::string>& texts)
{
    int n = 0;
    const int len = static_cast<int>(parse_line.size());
    // Most notes have none: nothing read, nothing worth remembering.
    if (parse_cursor >= len ||
        (parse_line[parse_cursor] != '!' && decoration_code_for_letter(parse_line[parse_cursor]) == 0))
        return 0;
    // Places this reading is the first to pass: the run from each ends where this one does.
    // Kept between calls (the reader does not nest): most calls see one place.
    static std::vector<int> first_seen;
    first_seen.clear();
    while (parse_cursor < len) {
        // Read before from here and nothing more to keep: the run is skipped.
        const int known_end = known_decoration_run_end(DecorationReader::music, parse_cursor);
        if (known_end >= 0 && static_cast<int>(codes.size()) >= max_decorations) {
            parse_cursor = known_end;
            break;
        }
        if (known_end < 0)
            first_seen.push_back(parse_cursor);
        char c = parse_line[parse_cursor];
        if (int code = decoration_code_for_letter(c)) {
            keep_decoration(codes, texts, code, {});
            ++parse_cursor;
            ++n;
            continue;
        }
        if (c != '!')
            break;
        const std::size_t close = decoration_name_close(parse_cursor);
        if (close == std::string::npos)
            break;
        std::string name = parse_line.substr(parse_cursor + 1, close - parse_cursor - 1);
        parse_cursor = static_cast<int>(close) + 1;
        ++n;
        std::string upper = name;
        for (char& u : upper)
            if (u >= 'a' && u <= 'z')
                u = static_cast<char>(u - 'a' + 'A');
        if (int code = decoration_code_for_name(upper))
            keep_decoration(codes, texts, code, {});
        else if (int user = user_decoration_code(name))
            keep_decoration(codes, texts, user, {});
        else
            keep_decoration(codes, texts, deco_free_text, name);
    }
    for (int position : first_seen)
        remember_decoration_run_end(DecorationReader::music, position, parse_cursor);
    return n;
}
