#pragma once
// Tablature music lines. A note names a string (letter "a" = 1 .. "g" = 7) and
// a fret; the parser keeps the string in the head's pitch and the fret code
// (fret + 97, or 217 for "x") in its accidental, and a head's tie is its kind
// (1 plain, 2 hammer-on, 3 pull-off, 4 slide). Bars, blanks, escapes, inline
// fields, broken rhythm, tuplets and slurs are read as in staff lines.
#include <string>
#include <string_view>
#include <vector>

struct KeyRecord;

// ---- Styles -------------------------------------------------------------------
// 1 when name is a tablature style (the key's clef type is set to its code
// 50..63), else 0. Names are compared exactly.
int tab_clef_type(const char* name, KeyRecord& key);
// The voice's display style is tablature.
bool is_tab_voice(int voice);
// 1 when every voice whose selected flag is set is a tablature voice.
int all_selected_voices_tab();

// ---- Codes ----------------------------------------------------------------------
constexpr int fret_code_base = 97;     // fret 0
constexpr int fret_code_muted = 217;   // "x": the fret of the chord in force
constexpr int tab_string_limit = 7;    // strings "a" .. "g"

constexpr int TIE_PLAIN = 1;
constexpr int TIE_HAMMER_ON = 2;   // "-H-"
constexpr int TIE_PULL_OFF = 3;    // "-P-"
constexpr int TIE_SLIDE = 4;       // "-S-"

// Tablature marks (decoration codes).
constexpr int TAB_DECO_FIRST = 200;
constexpr int TAB_STRUM_DOWN = 212;       // "V"
constexpr int TAB_STRUM_UP = 213;         // "U"
constexpr int TAB_ARPEGGIO_UP = 214;      // "A"
constexpr int TAB_ARPEGGIO_DOWN = 215;    // "B"
constexpr int TAB_STRUM_CONTINUE = 216;   // "P"
inline bool is_strum_code(int code) { return code >= TAB_STRUM_DOWN && code <= TAB_STRUM_CONTINUE; }

// Per-head marks in chords: at most this many are kept per head.
constexpr int head_mark_limit = 3;
constexpr int finger_text_limit = 50;   // characters of a pending finger text

// ---- Parser state ---------------------------------------------------------------
// The finger text ("_" text) waiting for the next note or rest.
extern std::string pending_finger;

// ---- Entry points ---------------------------------------------------------------
// Whether the line belongs to a tablature voice: the voice of its first
// "[V:...]" field (made or selected by switch_voice; 0 when the "]" is
// missing), else the current voice.
int is_tab_music_line(std::string_view line);
// Parses a music line of a tablature voice into the current voice and fills
// the pending tokens. Returns 3.
int parse_tab_music_line(std::string_view line);

// ---- Item readers (at parse_cursor) ------------------------------------------
// Item codes as parse_music_item gives them, and 10 for a finger text.
constexpr int item_finger = 10;
int parse_tab_music_item();
// A quoted text that does not begin with "_" into pending_gchord; 1 when the
// cursor stood at such a text.
int parse_tab_gchord();
// A quoted text that begins with "_" into pending_finger (without the "_").
int parse_guitar_finger();
// Tablature decorations into codes / texts (at most ten); returns the number read.
int parse_tab_deco(std::vector<int>& codes, std::vector<std::string>& texts);
struct TabGraceGroup {
    int count = 0;
    std::vector<int> strings;
    std::vector<int> frets;   // fret codes
    std::vector<int> ties;    // tie kinds, 0 none
};
// "{...}": string-fret notes with optional ties; returns the count (0 for an
// empty group or one that could not be read).
int parse_tab_grace_sequence(TabGraceGroup& grace);
// A note, chord or rest; returns 2 (NOTE), 3 (REST) or 0.
int parse_tab_note();
// Up to three per-head marks in front of a chord head, further ones read and
// dropped; returns the number kept.
int parse_head_marks(int marks[head_mark_limit]);
// A string letter with its fret digits or "x" and the length; 1, or 0 after
// reporting (the cursor has moved past what was rejected).
int parse_tab_basic_note(int& string, int& length, int& fret_code);
// The length after a note: the default length, multiplied by each "*" with
// its digits (2 without), divided by each "/" with its digits (2 without).
int parse_tab_len();
// At "-": the tie kind (1 plain, 2 "-H-", 3 "-P-", 4 "-S-"; 0 after
// reporting an unknown kind).
int parse_tie_kind();
