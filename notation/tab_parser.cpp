// Tablature styles and the music-line loop of tablature voices. The loop is
// the staff loop with the differences of tablature: finger texts, rests that
// beam like notes, ties with a kind, and no hairpins.
#include "notation/tab_parser.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "notation/diagnostics.h"
#include "notation/music_line.h"
#include "notation/score.h"
#include "notation/script_lines.h"
#include "notation/script_reader.h"
#include "notation/voices.h"

std::string pending_finger;

namespace {

struct TabStyle {
    const char* name;
    int clef_type;
};

// clang-format off
constexpr TabStyle tab_styles[] = {
    {"frenchtab", 50},    {"guitartab", 51},   {"spanishtab", 51},  {"italiantab", 52},
    {"italian7tab", 53},  {"spanish5tab", 54}, {"banjo5tab", 54},   {"spanish4tab", 55},
    {"banjo4tab", 55},    {"ukuleletab", 55},  {"french5tab", 56},  {"french4tab", 57},
    {"italian5tab", 58},  {"italian4tab", 59}, {"china7tab", 60},   {"standardtab", 61},
    {"china5tab", 62},    {"china4tab", 63},
    // clang-format on
};

int line_length() { return static_cast<int>(parse_line.size()); }
char at(int pos) { return pos >= 0 && pos < line_length() ? parse_line[pos] : '\0'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

VoiceRecord& voice() { return voice_table[current_voice]; }

// A finger text left over from an earlier engine run must not reach this
// run's first note. Runs restart the line count and empty the line list.
void forget_finger_of_earlier_run()
{
    static int last_line_number = 0;
    static std::size_t last_line_count = 0;
    if (line_number < last_line_number || ScriptLineList.size() < last_line_count)
        pending_finger.clear();
    last_line_number = line_number;
    last_line_count = ScriptLineList.size();
}

// Every inline voice field of the line makes or updates its voice first; the
// voice the line starts in stays current.
void declare_inline_voices(std::string_view line)
{
    const int keep = current_voice;
    std::size_t pos = 0;
    while ((pos = line.find("[V:", pos)) != std::string_view::npos) {
        const std::size_t close = line.find(']', pos + 3);
        if (close == std::string_view::npos)
            break;
        switch_voice(copy_trimmed(line.substr(pos + 3, close - pos - 3)));
        pos = close + 1;
    }
    current_voice = keep;
    sync_parser_voice();
}

void report_unexpected(int pos)
{
    char message[48];
    std::snprintf(message, sizeof message, "Unexpected tablature symbol '%c'", at(pos));
    syntax_error(message, pos);
}

// "-" after a note: a single head takes the kind, a chord starts a tie that
// the next note ends (drawn as a slur).
void read_tie(SymbolRecord* last)
{
    const int pos = parse_cursor;
    if (!last) {
        syntax_error("Unexpected tablature symbol", pos);
        ++parse_cursor;
        return;
    }
    const int kind = parse_tie_kind();
    if (last->head_count == 1 && !last->heads.empty()) {
        NoteHead& head = last->heads[0];
        head.tie = kind;
        pending_ties.count = 0;
        if (kind > 0) {
            pending_ties.pitches[0] = head.pitch;
            pending_ties.count = 1;
        }
    } else {
        ++last->slur_starts;
        ++last->tie_starts;
        voice().pending_tie = 1;
    }
}

// A sign between items that acts on the voice's last note.
void read_sign()
{
    const int pos = parse_cursor;
    const char c = at(pos);
    const char next = at(pos + 1);
    SymbolRecord* last = parser_symbol_at(last_note_index);
    if (pos >= line_length()) {
        syntax_error("Unexpected end of line", pos);
        parse_cursor = line_length();
        return;
    }
    switch (c) {
    case '!':
    case '*':
        ++parse_cursor;
        return;
    case '(':
        if (is_digit(next)) {
            read_tuplet_sign();
        } else {
            // "(<" and "(>" are no hairpins here: the "(" starts a slur.
            ++pending_slur_count;
            ++parse_cursor;
        }
        return;
    case ')':
        if (last && last_note_index >= 1)
            ++last->slur_ends;
        else
            syntax_error("Unexpected tablature symbol", pos);
        ++parse_cursor;
        return;
    case '-':
        read_tie(last);
        return;
    case '<':
    case '>':
        if (read_broken_rhythm_sign())
            last->hidden = 0;
        return;
    default:
        report_unexpected(pos);
        ++parse_cursor;
        return;
    }
}

// An inline field of the tune body. K: is read but not applied; M: and K:
// end an open beam like a bar. Returns the symbols appended.
int apply_escape()
{
    const int kind = parse_info_field(escape_text);
    if ((kind == LINE_METER || kind == LINE_KEY) && beam_open)
        parser_end_beam_at(last_beam_index);
    const int made = kind && kind != LINE_KEY ? handle_inside_field(kind) : 0;
    sync_parser_voice();
    return made;
}

// Rests beam like notes in tablature (the rhythm is drawn under the strings).
const LineReaders tab_line_readers = {parse_tab_music_item, read_sign, apply_escape, true};

}   // namespace

int tab_clef_type(const char* name, KeyRecord& key)
{
    if (!name)
        return 0;
    for (const TabStyle& style : tab_styles)
        if (std::strcmp(name, style.name) == 0) {
            key.clef_type = style.clef_type;
            return 1;
        }
    return 0;
}

bool is_tab_voice(int voice) { return is_voice_index(voice) && voice_table[voice].style == STYLE_TAB; }

int all_selected_voices_tab()
{
    for (int v = 0; v < voice_count && v < voice_capacity; ++v)
        if (voice_table[v].selected && voice_table[v].style != STYLE_TAB)
            return 0;
    return 1;
}

int is_tab_music_line(std::string_view line)
{
    const std::size_t open = line.find("[V:");
    if (open == std::string_view::npos)
        return is_tab_voice(current_voice) ? 1 : 0;
    const std::size_t close = line.find(']', open + 3);
    if (close == std::string_view::npos)
        return 0;
    const int v = switch_voice(copy_trimmed(line.substr(open + 3, close - open - 3)));
    return is_tab_voice(v) ? 1 : 0;
}

int parse_tab_music_line(std::string_view line)
{
    if (!is_voice_index(current_voice))
        current_voice = 0;
    if (current_voice == scratch_voice) {
        // An edit's text: its finger texts are its own, and it makes no voices.
        const std::string kept = pending_finger;
        pending_finger.clear();
        const int result = parse_line_items(line, tab_line_readers);
        pending_finger = kept;
        return result;
    }
    forget_finger_of_earlier_run();
    declare_inline_voices(line);
    return parse_line_items(line, tab_line_readers);
}

int parse_tab_music_item()
{
    if (at(parse_cursor) == '"') {
        if (at(parse_cursor + 1) == '_') {
            parse_guitar_finger();
            return item_finger;
        }
        parse_tab_gchord();
        return item_gchord;
    }
    if (parse_bar())
        return item_bar;
    if (parse_space())
        return item_space;
    if (parse_double_backslash())
        return item_double_backslash;
    if (const int e = parse_escape())
        return e;
    return parse_tab_note();
}
