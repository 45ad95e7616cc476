// Parser state of the music lines, kept per voice, the per-run reset and the
// syntax report.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "notation/engine.h"
#include "notation/lyrics.h"
#include "notation/music_line.h"
#include "notation/score.h"
#include "platform/console.h"

// Keeps the parser's working state in globals that belong to one voice at a time, with the other
// voices' state parked in saved_states. After current_voice changes, sync_parser_voice must run
// before these globals are used, since it stores the old owner's values and loads the new one's.
// Beside this, start_line_memory and end_line_memory bracket the parsing of a line: between them
// decoration and grace results are remembered by position, and syntax_error prints a repeated
// message once and counts the rest.
std::string parse_line;
int parse_cursor = 0;
int first_line_symbol = 0;
int lyric_line_index = 0;
int line_symbol_count = 0;
std::string pending_gchord;
PendingTies pending_ties;
int broken_rhythm_carry = 0;
PendingTuplet pending_tuplet;
int beam_open = 0;
int last_note_index = -1;
int last_beam_index = -1;
int pending_slur_count = 0;
int pending_hairpin = 0;
std::string escape_text;
int syntax_error_count = 0;

namespace {

// Valid only while active is set; outside a line the lookups answer unknown and the remember calls
// do nothing.
struct LineMemory {
    bool active = false;
    std::vector<int> decoration_run_end[2];   // per reader and position, -1 unknown
    int failed_grace_open = -1, failed_grace_close = -1;
};
LineMemory line_memory;

// The syntax messages of the line being parsed, each once, in the order met.
struct LineError {
    std::string message;
    int repeats = 0;   // after the one printed
};
std::vector<LineError> line_errors;
// Kept apart from line_number, which may have moved on by the time the repeats are printed.
int line_errors_line = 0;

std::vector<int>& run_ends(DecorationReader reader)
{
    return line_memory.decoration_run_end[reader == DecorationReader::music ? 0 : 1];
}

bool known_position(DecorationReader reader, int position)
{
    return line_memory.active && position >= 0 && position < static_cast<int>(run_ends(reader).size());
}

}   // namespace

namespace {

// globals_state fills this by position, so the order of the fields must match its list. The
// defaults are the state of a voice with nothing pending; -1 means no such symbol.
struct VoiceParseState {
    PendingTies ties;
    int carry = 0;
    PendingTuplet tuplet;
    int beam_open = 0;
    int last_note = -1;
    int last_beam = -1;
    int slurs = 0;
    int hairpin = 0;
};

// The entry of state_owner is out of date while the globals hold that voice; read the globals for
// it instead.
std::array<VoiceParseState, voice_capacity> saved_states;
// The voice whose state the globals hold.
int state_owner = 0;

VoiceParseState globals_state()
{
    return {pending_ties,    broken_rhythm_carry, pending_tuplet,     beam_open,
            last_note_index, last_beam_index,     pending_slur_count, pending_hairpin};
}

void load_globals(const VoiceParseState& s)
{
    pending_ties = s.ties;
    broken_rhythm_carry = s.carry;
    pending_tuplet = s.tuplet;
    beam_open = s.beam_open;
    last_note_index = s.last_note;
    last_beam_index = s.last_beam;
    pending_slur_count = s.slurs;
    pending_hairpin = s.hairpin;
}

// The index is checked against both the count and the vector, as the remembered symbol may be gone
// by now. The beam is closed in the state even if no symbol can be marked.
void end_beam(int voice, VoiceParseState& s)
{
    if (s.beam_open && s.last_beam >= 0 && s.last_beam < voice_table[voice].symbol_count &&
        s.last_beam < static_cast<int>(voice_symbols[voice].size()))
        voice_symbols[voice][s.last_beam].beam_end = 1;
    s.beam_open = 0;
    s.last_beam = -1;
}

}   // namespace

// Does nothing when the owner is already current, so it is cheap to call repeatedly. An invalid
// current_voice leaves the globals with their present owner.
void sync_parser_voice()
{
    if (!is_voice_index(current_voice) || current_voice == state_owner)
        return;
    if (is_voice_index(state_owner))
        saved_states[state_owner] = globals_state();
    state_owner = current_voice;
    load_globals(saved_states[state_owner]);
}

void parser_end_voice_beam(int voice)
{
    if (!is_voice_index(voice))
        return;
    // The owner's live values are in the globals, so they are copied out, changed and loaded back;
    // a parked voice is changed in place.
    if (voice == state_owner) {
        VoiceParseState s = globals_state();
        end_beam(voice, s);
        load_globals(s);
    } else {
        end_beam(voice, saved_states[voice]);
    }
}

void parser_forget_voice(int voice)
{
    if (!is_voice_index(voice))
        return;
    saved_states[voice] = VoiceParseState{};
    // Without this the owner's old values would remain in the globals and be saved again at the
    // next switch.
    if (voice == state_owner)
        load_globals(saved_states[voice]);
}

void reset_tune_parser()
{
    for (VoiceRecord& v : voice_table) {
        v.symbol_count = 0;
        v.carry_bar_kind = 0;
        v.pending_tie = 0;
        v.verse_count = 0;
    }
    current_voice = 0;
    saved_states.fill(VoiceParseState{});
    forget_lyric_note_counts();
    // Owner, globals and saved states are reset together; otherwise the next switch would store
    // leftovers from the last run under a voice.
    state_owner = 0;
    load_globals(VoiceParseState{});
    lyric_line_index = 0;
    first_line_symbol = 0;
    line_symbol_count = 0;
    pending_gchord.clear();
    escape_text.clear();
    syntax_error_count = 0;
    // A run cut short by a fatal error is not continued by the next run.
    line_errors.clear();
    std::fill(line_start_count.begin(), line_start_count.end(), 0);
}

// Call it once parse_line holds the new line, because the tables are sized from it. The extra slot
// is for the position just past the last character.
void start_line_memory()
{
    // Comes before line_errors_line changes, so that leftover repeats are reported under their own
    // line.
    finish_repeated_syntax_errors();
    line_errors_line = line_number;
    line_memory.active = true;
    for (std::vector<int>& ends : line_memory.decoration_run_end)
        ends.assign(parse_line.size() + 1, -1);
    line_memory.failed_grace_open = line_memory.failed_grace_close = -1;
}

void end_line_memory()
{
    finish_repeated_syntax_errors();
    // The position tables keep their storage for the next line.
    line_memory.active = false;
    for (std::vector<int>& ends : line_memory.decoration_run_end)
        ends.clear();
    line_memory.failed_grace_open = line_memory.failed_grace_close = -1;
}

// Gives -1 both for a position not yet read and for one outside the tables.
int known_decoration_run_end(DecorationReader reader, int position)
{
    return known_position(reader, position) ? run_ends(reader)[position] : -1;
}

void remember_decoration_run_end(DecorationReader reader, int position, int end)
{
    if (known_position(reader, position))
        run_ends(reader)[position] = end;
}

void remember_failed_grace_group(int open, int close)
{
    if (!line_memory.active)
        return;
    line_memory.failed_grace_open = open;
    line_memory.failed_grace_close = close;
}

// The close is one past the final brace, and both braces are excluded: for a group opened at 4
// with close 9, positions 5 to 7 are inside. With both ends at -1 no position matches.
bool inside_failed_grace_group(int position)
{
    return line_memory.active && position > line_memory.failed_grace_open &&
        position < line_memory.failed_grace_close - 1;
}

// The first report is not counted: four equal errors print one full report and then "3 more
// times".
void finish_repeated_syntax_errors()
{
    for (const LineError& e : line_errors)
        if (e.repeats > 0)
            lorv::console_printf("+++ The same syntax error %d more time%s in line %d: %s\n", e.repeats,
                                 e.repeats == 1 ? "" : "s", line_errors_line, e.message.c_str());
    line_errors.clear();
}

// Repeats add to syntax_error_count although they are not printed. Equality is by message alone,
// so a repeat at another position gets no caret of its own. Outside a line's memory every call
// prints.
void syntax_error(std::string_view message, int position)
{
    ++syntax_error_count;
    if (line_memory.active) {
        for (LineError& e : line_errors)
            if (e.message == message) {
                ++e.repeats;
                return;
            }
        line_errors.push_back({std::string(message), 0});
    }
    // At levels 1 and 2 the page numbers are written without a line end, so the report first moves
    // to a fresh line.
    if (log_level <= 2)
        lorv::console_write("\n");
    lorv::console_printf("+++ Syntax error: %.*s\n", static_cast<int>(message.size()), message.data());
    std::string_view line = parse_line;
    int len = static_cast<int>(line.size());
    int caret = -1;
    lorv::console_printf("%4d ", line_number);
    // The number and its space take five columns, hence the 5 in the caret's column.
    if (len < 66 || position <= 64) {
        lorv::console_write(line);
        caret = 5 + position;
    } else {
        // A long line is cut to a window around the error. For length 100 and position 80 it runs
        // from 70 to 100, and the caret stands at 5 + 3 + 80 - 70 = 18.
        int start = std::max(0, position - 10);
        int end = std::min(len, position + 55);
        int prefix = 5;
        if (start > 0) {
            lorv::console_write("...");
            prefix += 3;
        }
        lorv::console_write(line.substr(start, end - start));
        if (end < len)
            lorv::console_write("...");
        caret = prefix + position - start;
    }
    lorv::console_write("\n");
    // Also keeps a negative position from producing a negative count of spaces.
    if (position >= 0 && position < 200) {
        lorv::console_write(std::string(caret, ' '));
        lorv::console_write("^\n");
    }
}
