#pragma once
// The music-line parser of staff and jianpu voices: every item of a line
// becomes a SymbolRecord of the current voice and a script token that links
// the symbol to its text. The tablature parser reuses the bar, blank, escape,
// length and broken-rhythm readers and the parser state declared here.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct NoteHead;
struct SymbolRecord;

// ---- Limits (decorations and grace notes per symbol: score.h) -------------
constexpr int parser_tie_limit = 10;       // tied heads carried to the next note
constexpr int parser_gchord_limit = 199;   // characters of a pending chord text

// ---- Decoration codes (one table for parsers, writers and drawing) -------
// 1..15 built-in, 16 + i user decoration i, 200..216 tablature marks, 500 free text.
constexpr int deco_user_base = 16;
constexpr int deco_free_text = 500;
struct DecorationCode {
    int code;
    char letter;        // single-letter form, 0 when none
    const char* name;   // "!NAME!" form without the "!" signs, nullptr when none
};
extern const DecorationCode decoration_code_table[15];
// Code of a single decoration letter ("~", ".", "J", ... "S"), 0 when none.
int decoration_code_for_letter(char c);
// Code of a built-in name compared as given (callers upper-case it first), 0 when none.
int decoration_code_for_name(std::string_view name);
// Letter and name of a built-in code; 0 / nullptr when the code has none.
char decoration_letter(int code);
const char* decoration_name(int code);
// 16 + index of the first user decoration whose name, without its "!" signs,
// equals name; 0 when none.
int user_decoration_code(std::string_view name);

// ---- Parser state (engine globals) ----------------------------------------
extern std::string parse_line;       // the line being parsed
extern int parse_cursor;             // position in parse_line
extern int first_line_symbol;        // current voice's symbol_count when the line began
extern int lyric_line_index;         // w: lines read since the last music line
extern int line_symbol_count;        // editable symbols of this line (ScriptLine editable_count)
extern std::string pending_gchord;   // chord text waiting for a note, rest or bar
struct PendingTies {
    int pitches[parser_tie_limit] = {};
    int count = 0;
};
extern PendingTies pending_ties;
extern int broken_rhythm_carry;   // length change the next note receives
struct PendingTuplet {
    int p = 0, q = 0, r = 0;
};
extern PendingTuplet pending_tuplet;
extern int beam_open;
extern int last_note_index;       // last NOTE or REST of the current voice, -1 none
extern int last_beam_index;       // last beamable symbol of the current voice, -1 none
extern int pending_slur_count;    // "(" signs waiting for the next note
extern int pending_hairpin;       // 1 "(<", 2 "(>" waiting for the next note
extern std::string escape_text;   // the last escape or inline field

// The indexes and pending signs above (last_note_index .. broken_rhythm_carry,
// pending_ties, pending_tuplet, beam_open, pending slurs and hairpin) belong
// to one voice. sync_parser_voice makes them those of current_voice, keeping
// the state of the voice they belonged to, so no sign of one voice acts on
// another voice's symbols. The line parsers call it before they use the state.
void sync_parser_voice();
// Ends the open beam of a voice and forgets its last beamable note (a voice
// switch); fresh state for a slot that was just made.
void parser_end_voice_beam(int voice);
void parser_forget_voice(int voice);
// Syntax errors reported since the last reset_tune_parser.
extern int syntax_error_count;

// ---- What the readers learnt of the line being parsed ---------------------
// A reader that gives up puts the cursor back and the line moves on by one
// byte, so what it read is met again from the next place. What the readers
// learnt of the line keeps each line's cost linear in its length: a failed
// item is not read again from the same place. parse_line_items starts this
// for its line and ends it; outside a line parse nothing is known.
void start_line_memory();
void end_line_memory();
// The end of the run of decorations that starts at position; -1 when unknown.
// The music and the tablature readers know different decorations.
enum class DecorationReader { music, tablature };
int known_decoration_run_end(DecorationReader reader, int position);
void remember_decoration_run_end(DecorationReader reader, int position, int end);
// A grace group from open to close (the byte after its "}") after which no
// note followed: a "{" inside it starts a group ending at the same "}", so the
// same reading follows and fails again.
void remember_failed_grace_group(int open, int close);
bool inside_failed_grace_group(int position);
// Identical syntax messages on one line are reported once: the first as it
// comes, and at the end of the line parse one line with the count of the
// others.
void finish_repeated_syntax_errors();

// ---- Entry points ----------------------------------------------------------
// Parses a music line (already cut at its first "%") into the current voice and
// fills the pending tokens. Returns 3.
int parse_music_line(std::string_view line);
// Parses text as a music line of the given voice into the scratch voice (slot
// voice_capacity - 1) for screen editing; current_voice and the parser state
// of the real voices are kept. Returns the parser's result (3), -1 for a bad voice.
int parse_into_scratch_voice(int voice, std::string_view text);
// Per-run reset of the parser state and of every voice's counters.
void reset_tune_parser();
// Applies an M:, L:, K: or V: field met in the tune body (kinds of the line
// reader: 7, 11, 9, 18) to the current voice; returns the symbols appended.
int handle_inside_field(int kind);
// Reports a syntax error at position of parse_line, with the line and a caret.
void syntax_error(std::string_view message, int position);

// ---- Item readers (at parse_cursor; advance only on success) --------------
// Item codes of parse_music_item.
enum MusicItem {
    item_none = 0,
    item_note = 2,
    item_rest = 3,
    item_bar = 4,
    item_gchord = 9,
    item_space = 101,
    item_escape = 103,
    item_escape_open = 104,
    item_double_backslash = 105,
    item_escape_open_breakall = 106,
};
int parse_music_item();
int parse_gchord();
int parse_bar();
int parse_space();
int parse_double_backslash();
int parse_escape();
int parse_deco(std::vector<int>& codes, std::vector<std::string>& texts);
// Shared by the music and tablature decoration readers: a decoration goes
// into the lists unless the symbol holds max_decorations already (further
// ones are read and dropped), and a "!" at position opens a name that the
// next "!" within 100 characters closes (its position; npos when none).
void keep_decoration(std::vector<int>& codes, std::vector<std::string>& texts, int code, std::string text);
std::size_t decoration_name_close(int position);
struct GraceGroup {
    int count = 0;
    int style = 1;
    std::vector<int> pitches;
    std::vector<int> accidentals;
};
int parse_grace_sequence(GraceGroup& grace);
int parse_basic_note(int& pitch, int& length, int& accidental);
// The length that follows a note: the voice's default length, multiplied by
// digits and divided by each "/" (a zero or non-dividing divisor is reported).
int parse_len();
int parse_uint();
int parse_note();
// ---- Note reading shared by the music and tablature note readers --------
// The symbol a note item begins at its character c: NOTE when note_letter
// (one of the voice's note letters, or a slur sign inside a chord), REST for
// "z" and "Z", a hidden REST for "@"; 0 for none.
int note_item_type(char c, bool note_letter, bool& hidden);
// Drops the current voice's last symbol: a note that could not be read.
void remove_last_symbol();
// A head of the pitch that a tie of the last note carries is tied from it.
void take_pending_tie(NoteHead& head);
// The tied heads of a note are carried to the next one.
void hold_pending_ties(const SymbolRecord& note);
// The length change of a broken rhythm waiting for this note goes to every
// head; a change to no length is reported at start.
void apply_broken_rhythm(SymbolRecord& note, int start);
// Broken rhythm: n signs in direction +1 (">") or -1 ("<") on symbol sym.
void double_note(int sym, int n, int direction);
int numeric_pitch(char letter);
// A pitch letter, accidental or placeholder ("CDEFGABcdefgab^=_Xx"). Asked
// for nearly every item, so it is a table look-up the callers inline.
inline constexpr std::array<bool, 256> note_char_table = [] {
    std::array<bool, 256> chars{};
    for (char n : std::string_view("CDEFGABcdefgab^=_Xx"))
        chars[static_cast<unsigned char>(n)] = true;
    return chars;
}();
inline bool is_note_char(char c) { return note_char_table[static_cast<unsigned char>(c)]; }

// Appends the CLEF and KEYSIG symbols that a key change needs to the current
// voice; returns the number appended. The last KEYSIG carries the jianpu key
// label of the new signature.
int add_key_symbols(int old_clef, int old_signature, int new_clef, int new_signature);
// Appends a TIMESIG symbol for the current voice's meter; returns 1.
int add_meter_symbol();

// ---- The line loop shared by the music and tablature line parsers -------
// What differs between the two loops.
struct LineReaders {
    int (*item)();            // the next item's code (parse_music_item, parse_tab_music_item)
    void (*sign)();           // a sign between items that acts on the last note
    int (*escape)();          // applies escape_text; returns the symbols appended
    bool rests_always_beam;   // else only in jianpu voices
};
// Parses a line into the current voice (a valid index) with the readers:
// items become symbols and tokens, notes and rests take the pending signs,
// bars and blanks end the open beam, "\" and the line's end mark a line end.
// Returns 3.
int parse_line_items(std::string_view line, const LineReaders& readers);
// The current voice's symbol at index, or nullptr when the index names none.
SymbolRecord* parser_symbol_at(int index);
// Marks the end of the open beam at the symbol at index and closes it.
void parser_end_beam_at(int index);
// At "(" and a digit: the tuplet "(p", "(p:q" or "(p:q:r" into pending_tuplet.
void read_tuplet_sign();
// At ">" or "<": the run of the same signs is a broken rhythm between the
// voice's last note and the next. False, reported, when there is no last note.
bool read_broken_rhythm_sign();

// ---- Token building shared by the music and tablature line parsers -------
// Follows the items of one line and appends the line's ScriptTokens, so that
// the tokens joined give the line and each symbol has one token: optional
// chord text and "(" signs, the symbol, then blanks, ")" and "-" up to the
// next symbol. Positions are offsets into the line.
class LineTokenBuilder {
public:
    explicit LineTokenBuilder(std::string_view line) : line_(line) {}
    // A symbol item (note, rest, bar) from start to end (exclusive).
    void symbol(int start, int end, int kind);
    // A chord or finger text, or a "(" sign, at start: it begins the next
    // symbol's token.
    void leading_text(int start);
    // An inline field or escape from start to end (exclusive) with its kind.
    void field(int start, int end, int kind);
    // Everything after the last item.
    void finish();

private:
    void close_symbol(int upto);
    std::string_view line_;
    int unassigned_ = 0;    // start of the text no token holds yet
    int token_start_ = 0;   // start of the symbol token being collected
    int kind_ = 0;
    bool collecting_ = false;
};
