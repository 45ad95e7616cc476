// Decoration codes and the reader of the decorations before a note or bar.
#include <string>

#include "notation/music_line.h"
#include "notation/score.h"
#include "notation/user_decorations.h"

const DecorationCode decoration_code_table[15] = {
    {1, '~', nullptr},     {2, '.', "STACC"},   {3, 'J', "SLIDE"},  {4, 'M', "EMBAR"},
    {5, 'H', "HOLD"},      {6, 'u', "UPBOW"},   {7, 'v', "DOWNBOW"}, {8, 'R', "ROLL"},
    {9, 'T', "TRILL"},     {10, 'K', "HAT"},    {11, 'k', "ATT"},   {12, 'S', "SEGNO"},
    {13, 0, "("},          {14, 0, ")"},        {15, 0, "CODA"},
};

int decoration_code_for_letter(char c) {
    if (c == 0) return 0;
    for (const DecorationCode& d : decoration_code_table)
        if (d.letter == c) return d.code;
    return 0;
}

int decoration_code_for_name(std::string_view name) {
    for (const DecorationCode& d : decoration_code_table)
        if (d.name && name == d.name) return d.code;
    return 0;
}

char decoration_letter(int code) {
    for (const DecorationCode& d : decoration_code_table)
        if (d.code == code) return d.letter;
    return 0;
}

const char* decoration_name(int code) {
    for (const DecorationCode& d : decoration_code_table)
        if (d.code == code) return d.name;
    return nullptr;
}

int user_decoration_code(std::string_view name) {
    for (int i = 0; i < user_decoration_count && i < user_decoration_limit; ++i) {
        std::string bare;
        for (char c : user_decorations[i].name)
            if (c != '!') bare += c;
        if (bare == name) return deco_user_base + i;
    }
    return 0;
}

namespace {

void keep(std::vector<int>& codes, std::vector<std::string>& texts, int code, std::string text) {
    // A symbol keeps ten decorations; further ones are read and dropped.
    if (static_cast<int>(codes.size()) >= max_decorations) return;
    codes.push_back(code);
    texts.push_back(std::move(text));
}

}  // namespace

int parse_deco(std::vector<int>& codes, std::vector<std::string>& texts) {
    int n = 0;
    const int len = static_cast<int>(parse_line.size());
    while (parse_cursor < len) {
        char c = parse_line[parse_cursor];
        if (int code = decoration_code_for_letter(c)) {
            keep(codes, texts, code, {});
            ++parse_cursor;
            ++n;
            continue;
        }
        if (c != '!') break;
        // A name runs to the next "!" within 100 characters.
        std::size_t close = parse_line.find('!', parse_cursor + 1);
        if (close == std::string::npos || static_cast<int>(close) - parse_cursor > 100) break;
        std::string name = parse_line.substr(parse_cursor + 1, close - parse_cursor - 1);
        parse_cursor = static_cast<int>(close) + 1;
        ++n;
        std::string upper = name;
        for (char& u : upper)
            if (u >= 'a' && u <= 'z') u = static_cast<char>(u - 'a' + 'A');
        if (int code = decoration_code_for_name(upper)) keep(codes, texts, code, {});
        else if (int user = user_decoration_code(name)) keep(codes, texts, user, {});
        else keep(codes, texts, deco_free_text, name);
    }
    return n;
}
