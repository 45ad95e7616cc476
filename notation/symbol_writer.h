#pragma once
// Symbols back into script text: the writers produce the text of one symbol
// that the music-line and tablature parsers read back into the same symbol,
// the token operations put it into the script line model, and the buffer
// operations rebuild the lines of the script's text buffer from the model.
// The operations here open no undo group: one user action is grouped by the
// caller (BeginScriptUndoGroup / EndScriptUndoGroup of the edit operations).
#include <string>
#include <string_view>
#include <vector>

#include "notation/score.h"

class CCrystalTextBuffer;

// The script buffer that screen edits write into (the document's buffer);
// line n of it is ScriptLineList entry n. Null: every buffer operation fails.
extern CCrystalTextBuffer* ScriptEditBuffer;

// Makes buffer the edited script for a scope and puts the previous one back.
class ScriptEditBufferScope {
public:
    explicit ScriptEditBufferScope(CCrystalTextBuffer* buffer) : saved_(ScriptEditBuffer) { ScriptEditBuffer = buffer; }
    ~ScriptEditBufferScope() { ScriptEditBuffer = saved_; }
    ScriptEditBufferScope(const ScriptEditBufferScope&) = delete;
    ScriptEditBufferScope& operator=(const ScriptEditBufferScope&) = delete;

private:
    CCrystalTextBuffer* saved_;
};

// ---- Pieces ---------------------------------------------------------------
// Diatonic steps a K: clef name with "+8" / "-8" adds to every letter: -7 for
// clef types 1 and 4, +7 for 2 and 5, else 0.
int ClefOctaveShift(int clef_type);
// The octave shift the parser added to the letters of symbol in voice: the K:
// clef's, or for a plain clef the shift of the voice's clef= option.
int written_octave_shift(int voice, const SymbolRecord& symbol);
// A pitch as a letter with octave marks: 16 "C", 9 "C,", 23 "c", 30 "c'".
void pitch_to_note_text(int pitch, std::string& out);
// n / d in lowest terms (d > 0 afterwards); returns the divisor used. A zero d
// leaves both as they are and returns 0.
int NormaliseFraction(int& n, int& d);
// Text for the inside of "..." (quote '"') or !...! (quote '!'): the quote
// byte becomes a three-digit escape, which the text drawing decodes back.
// Texts of symbols hold script text, so escapes already in them stay.
std::string escape_delimited_text(std::string_view text, char quote);

// ---- Writers --------------------------------------------------------------
// One symbol of a staff or jianpu voice; octave_shift is taken off every
// pitch (written_octave_shift for symbols of the score).
void WriteStaffSymbol(const SymbolRecord& symbol, std::string& out, int octave_shift);
void WriteStaffSymbol(const SymbolRecord& symbol, std::string& out);
// One symbol of a tablature voice.
void WriteTabSymbol(const SymbolRecord& symbol, std::string& out);
// The writer of the voice's display style.
void WriteVoiceSymbol(int voice, const SymbolRecord& symbol, std::string& out);

// The symbol at column as the script holds it: a numbered-notation note or
// rest together with the beat pieces the display split off it (their
// lengths, the tie, hairpin end, closing decoration and line end of the last).
SymbolRecord script_symbol(int voice, int column);
// The same over symbols[column] and the beat pieces after it (up to count).
SymbolRecord merge_beat_pieces(const std::vector<SymbolRecord>& symbols, int column, int count);
// The tie of head h of script_symbol(voice, column), without the copy; 0 for
// a head or column it does not have.
int script_head_tie(int voice, int column, int h);

// ---- Tokens ---------------------------------------------------------------
// NOTE, REST or BAR: the text of script_symbol replaces its token (kind = its type);
// a "\\" line break the old token held is kept after it. Returns 1 written,
// 0 for a type that has no writer (the token stays), -1 when the voice or
// column is invalid or no token is found (nothing changes).
int UpdateSymbolToken(int voice, int column);
// The same with the text of symbol written for the symbol at column (a
// numbered-notation note together with the beat pieces split off it).
int UpdateSymbolToken(int voice, int column, const SymbolRecord& symbol);
// A "\\" line break in a token's text outside texts in quotes and between
// "!" signs.
bool token_holds_line_break(std::string_view text);
// Removes the symbol's token (a clef with its keys share one) from its line;
// returns 1 when located, 0 (nothing changed) otherwise.
int DeleteSymbolToken(int voice, int column);

// ---- Buffer lines -----------------------------------------------------------
// Buffer line n becomes the joined tokens of ScriptLineList entry n.
bool RewriteBufferLine(int n);
// Removes buffer line n with its line end (the last line: with the line end
// before it; the only line: its text).
bool DeleteBufferLine(int n);
// A new buffer line of text before line n (n = line count appends).
bool InsertBufferLineBefore(int n, std::string_view text);
// A new buffer line of text after line n.
bool InsertBufferLineAfter(int n, std::string_view text);
