// Lyric lines: one syllable per note of the music line above, Chinese
// characters one syllable each unless joined with "~".
#include "notation/lyrics.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "notation/engine_hooks.h"
#include "notation/music_line.h"
#include "notation/score.h"
#include "notation/text_measure.h"
#include "platform/gbk.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
// "-" is left out because read_word has to look at the character before it to tell a literal
// hyphen from a syllable break.
bool ends_word(char c) { return is_blank(c) || c == '*' || c == '_' || c == '|'; }

// Size of the GBK character at pos: 2 for a lead byte with a trail byte after
// it, else 1 (a lone lead byte at the end counts as one byte).
int char_size(std::string_view text, std::size_t pos)
{
    auto lead = static_cast<unsigned char>(text[pos]);
    if (!lorv::gbk_is_lead(lead) || pos + 1 >= text.size())
        return 1;
    auto trail = static_cast<unsigned char>(text[pos + 1]);
    return trail >= 0x40 && trail != 0x7F && trail != 0xFF ? 2 : 1;
}

bool is_ascii_punct(unsigned char c)
{
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

// Collects one word from pos; pos ends behind it.
std::string read_word(std::string_view text, std::size_t& pos)
{
    std::string word;
    bool holds_double = false;
    while (pos < text.size()) {
        char c = text[pos];
        if (ends_word(c))
            break;
        if (c == '-') {
            if (!word.empty() && text[pos - 1] == '\\') {
                // "\-" is a literal hyphen in place of the backslash.
                word.back() = '-';
                ++pos;
                continue;
            }
            break;
        }
        int size = char_size(text, pos);
        if (size == 2) {
            int mark_size = 0;
            int mark = classify_break_char(text, pos, mark_size);
            if (mark_size != 2) {
                if (holds_double)
                    break;
                holds_double = true;
            } else if (is_opening_mark(mark)) {
                if (holds_double)
                    break;
            } else {
                holds_double = true;
            }
            word.append(text.substr(pos, 2));
            pos += 2;
            continue;
        }
        if (c == '~') {
            holds_double = false;
            ++pos;
            continue;
        }
        if (holds_double && !is_ascii_punct(static_cast<unsigned char>(c)))
            break;
        word += c;
        ++pos;
    }
    if (pos < text.size() && text[pos] == '-') {
        ++pos;
        word += '^';
    }
    return word;
}

// Notes before a symbol of a voice, carried from one lyric line to the next:
// a long score has a lyric line under every music line, and counting from
// the first symbol each time made it quadratic. A hook call, another vector
// or an earlier symbol starts the count again.
struct NoteCount {
    const SymbolRecord* symbols = nullptr;
    unsigned hook_calls = 0;
    int upto = 0;
    int notes = 0;
};
NoteCount note_counts[voice_capacity];

int notes_before(const std::vector<SymbolRecord>& syms, int voice, int first)
{
    NoteCount& c = note_counts[voice];
    if (c.symbols != syms.data() || c.hook_calls != engine_hook_calls || first < c.upto)
        c = NoteCount{syms.data(), engine_hook_calls, 0, 0};
    c.notes += count_notes_in_range(syms, c.upto, first);
    c.upto = first;
    return c.notes;
}

// "*" and "~" that no "\" protects stand for blanks; trailing blanks go.
std::string syllable_text(const std::string& token)
{
    std::string out = token;
    for (std::size_t i = 0; i < out.size(); ++i)
        if ((out[i] == '*' || out[i] == '~') && (i == 0 || token[i - 1] != '\\'))
            out[i] = ' ';
    while (!out.empty() && is_blank(out.back()))
        out.pop_back();
    return out;
}

}   // namespace

void forget_lyric_note_counts(int voice)
{
    if (voice < 0)
        std::fill(std::begin(note_counts), std::end(note_counts), NoteCount{});
    else if (voice < voice_capacity)
        note_counts[voice] = NoteCount{};
}

int parse_lyrics(std::string_view line)
{
    if (line.size() < 2 || (line[0] != 'w' && line[0] != 'W') || line[1] != ':')
        return 0;
    if (!is_voice_index(current_voice))
        return 1;
    const int voice = current_voice;
    const std::vector<SymbolRecord>& syms = voice_symbols[voice];
    const int count = std::min(voice_table[voice].symbol_count, static_cast<int>(syms.size()));
    const int first = std::clamp(first_line_symbol, 0, count);

    VoiceLyrics& lyrics = lyrics_store[voice];
    if (static_cast<int>(lyrics.size()) < lyric_line_index + 1)
        lyrics.resize(lyric_line_index + 1);
    LyricLine& verse = lyrics[lyric_line_index];
    const int notes_before_line = notes_before(syms, voice, first);
    int ordinal = notes_before_line;
    verse.resize(ordinal);

    parse_line.assign(line);
    std::string_view text = std::string_view(parse_line).substr(2);
    std::size_t pos = 0;
    int s = first - 1;
    while (pos < text.size()) {
        while (pos < text.size() && is_blank(text[pos]))
            ++pos;
        if (pos >= text.size())
            break;
        const int token_pos = static_cast<int>(pos) + 2;
        std::string token;
        char c = text[pos];
        if (c == '*' || c == '-' || c == '_' || c == '|') {
            token = c == '-' ? "^" : std::string(1, c);
            ++pos;
        } else {
            token = read_word(text, pos);
        }
        ++s;
        if (token == "|") {
            while (s < count && syms[s].type != BAR) {
                if (syms[s].type == NOTE)
                    ++ordinal;
                ++s;
            }
            if (s >= count) {
                syntax_error("Not enough bar lines for |", token_pos);
                break;
            }
            continue;
        }
        while (s < count && syms[s].type != NOTE)
            ++s;
        if (s >= count) {
            syntax_error("Not enough notes for words", token_pos);
            break;
        }
        if (static_cast<int>(verse.size()) < ordinal + 1)
            verse.resize(ordinal + 1);
        verse[ordinal] = syllable_text(token);
        ++ordinal;
    }
    verse.resize(notes_before_line + count_notes_in_range(syms, first, count));
    ++lyric_line_index;
    return 1;
}
