#pragma once
// The script line model: one ScriptLine per buffer line, and for music lines
// the tokens whose texts join back to the line, one editable token per symbol
// unit (a CLEF or KEYSIG followed by KEYSIGs counts once). Screen editing
// finds a symbol's text through it.
#include <string>
#include <string_view>
#include <vector>

// Token kinds: plain text, the symbol types of the score model, an inline
// field that made symbols, and the "%%" lines that carry a symbol.
constexpr int TOKEN_TEXT = 0;
constexpr int TOKEN_NOTE = 2;
constexpr int TOKEN_REST = 3;
constexpr int TOKEN_BAR = 4;
constexpr int TOKEN_CLEF = 5;
constexpr int TOKEN_TIMESIG = 6;
constexpr int TOKEN_KEYSIG = 7;
constexpr int TOKEN_INLINE_FIELD = 19;
constexpr int TOKEN_TEXT_BLOCK = 30;
constexpr int TOKEN_SKIP = 31;

struct ScriptToken {
    int kind = 0;
    std::string text;
    // The voice of the token's symbol when a line switches voices inside
    // ("[V:1] c4 [V:2] D4"); -1: the line's voice.
    int voice = -1;
};

constexpr int script_line_name_capacity = 256;

struct ScriptLine {
    int kind = 0;   // line kind of the reader
    int voice = 0;
    char name[script_line_name_capacity] = {};
    int editable_count = 0;
    std::vector<ScriptToken> tokens;
    // Symbol units the line made that have no token of their own (a K: or M:
    // line in a tune body, units a music line made beyond its tokens), for
    // untokened_voice. They count in the lookup and locate no token.
    int untokened_units = 0;
    int untokened_voice = -1;
    // The tune body the line belongs to (score_tune_index when it was read).
    // Only lines of the body whose voices the tables hold link to symbols:
    // a voice slot of an earlier tune is the same index but another voice.
    int tune_index = 0;
};

extern std::vector<ScriptLine> ScriptLineList;
extern std::vector<ScriptToken> pending_tokens;
extern int found_line_index;
extern int found_token_index;
// Counts the tune bodies begun in this run (the engine raises it at each
// header K: line, when the voices are made afresh).
extern int score_tune_index;

void ClearScriptLines();
void ClearPendingTokens();
// Appends the characters first..last (inclusive) of line; empty when last is
// before first, and both are cut to the line. Returns the new token count.
int AppendScriptToken(std::string_view line, int first, int last, int kind);
// Appends a token of that text.
int AppendScriptToken(std::string_view text, int kind);
// The comment tail from the first "%" to the end ("" when none).
void SplitTrailingComment(std::string_view line, std::string& out);
void AppendCommentToken(std::string_view text);
// Appends a line with editable_count = line_symbol_count and the pending
// tokens, which it takes (none are pending after); returns the new number of
// lines. name must not lie in ScriptLineList (the list may grow first).
int AppendScriptLine(int kind, int voice, std::string_view name);
void TokenText(const ScriptToken& token, std::string& out);

bool IsSymbolTokenKind(int kind);
// Symbol units of symbols [0, end) of a vector (KEYSIGs after a CLEF or KEYSIG
// join it).
int CountSymbolUnits(const std::vector<struct SymbolRecord>& symbols, int end);
// The units of symbols [first, end): what a line appended, counted without
// going over the symbols before it.
int CountSymbolUnits(const std::vector<struct SymbolRecord>& symbols, int first, int end);

// After a music line that began in start_voice: gives the editable tokens
// the voice their inline "[V:" fields switched to, when that is not the line's.
void AssignTokenVoices(ScriptLine& line, int start_voice);

int FindMusicLine(int voice);
int LocateScriptToken(int voice, int symbol_index);
// Where a walk over one voice's symbols in rising order stands: each lookup
// goes on from the line the last one found instead of from the first line.
struct ScriptTokenWalk {
    int line = 0;      // the line the last lookup found
    int counted = 0;   // editable units of the voice before that line
    int symbol = 0;    // symbols whose units are in `units`
    int units = 0;
};
// LocateScriptToken for symbol_index at or after the walk's last one, while
// the lines up to the last one found stay as they were; any other lookup
// starts the walk again from the first line.
int LocateScriptTokenFrom(int voice, int symbol_index, ScriptTokenWalk& walk);
int InsertSymbolToken(int voice, int symbol_index, int kind);
int FindScriptLine(int kind, std::string_view name, int start, int n);
int CountLyricLines(int voice, int start);
int FindLyricLine(int voice, int start, int n);

// An inserted line belongs to the tune body of the line it is put next to.
int InsertScriptLineBefore(int n, const ScriptLine& line);
int InsertScriptLineAfter(int n, const ScriptLine& line);
void RemoveScriptLine(int n);
