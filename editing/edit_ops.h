#pragma once
// Edit operations on the symbols of one voice with their write-back: every
// change is made on voice_symbols and on the script (the line model and
// ScriptEditBuffer) in step, so that a fresh engine run of the edited script
// gives the symbols in memory again.
//
// Indices are voice symbol indices ("columns"); callers convert display
// indices with DisplayOffset (engine/edit_state.h). Every voice ends with its
// staff-end symbol, so the last editable column of a voice of n symbols is
// n - 2. Invalid indices make an operation return -1 (or 0 where stated) and
// change nothing. A caller brackets one user action:
//   BeginScriptUndoGroup(); <operations>; EndScriptUndoGroup(); redraw (state 2)
// so that it is one undo step of the buffer.
#include <string_view>
#include <vector>

#include "notation/score.h"

// ---- Symbols in memory only ---------------------------------------------------
// A template copy of type appended to the voice; default length and clef type
// from the voice's meter and key. Returns its index, -1 for a bad voice.
int AppendVoiceSymbol(int voice, int type);
// Returns the new count, -1 when the voice has no symbol.
int RemoveLastVoiceSymbol(int voice);
// A template copy inserted at position (0..count); default length and clef
// type from the symbol that then follows. Beyond max_symbols it prints
// "over maxsyms\n" and inserts all the same. Returns position, -1 when invalid.
int InsertVoiceSymbol(int voice, int type, int position);

// ---- Heads --------------------------------------------------------------------
int FindHead(const SymbolRecord& symbol, int pitch);
// NOTE and REST only: the head of that pitch takes length and accidental, or a
// new head is added. Returns the head count, -1 for another type.
int AddOrUpdateHead(SymbolRecord& symbol, int pitch, int length, int accidental);

// ---- Tokens and write-back ------------------------------------------------------
// The empty token of a symbol about to be inserted at position; 1, or -1 (the
// model unchanged) when it cannot be placed.
int CreateSymbolToken(int voice, int position, int type);
// CreateSymbolToken, then InsertVoiceSymbol; the new symbol has no heads,
// length 0, beam start and end 1. Returns the position, or -1 with nothing
// changed when the token could not be made.
int NewBlankSymbol(int voice, int position, int type);
// Regenerates the tokens of columns first..last and rewrites each buffer line
// they lie on once. Notes joined to these by a broken-rhythm sign ("c>d") are
// written too, with their lengths in full, and the sign is dropped. Returns 1,
// or -1 when the range is invalid or a token is missing (then nothing changed).
int WriteBackRange(int voice, int first, int last);

// ---- Edits (memory and script) ----------------------------------------------------
// Removes head (an index into the symbol's heads, the index the hit tests
// give and the head selection shows, whatever the stem) of the symbol at
// column and writes it back. 1, or -1.
int DeleteHead(int voice, int column, int head);
// Removes the symbol (a clef or key with the keys that follow it) and its
// token. Returns column, or -1.
int DeleteSymbol(int voice, int column);
// Removes columns from..to (a range that starts inside a clef group starts at
// its clef; text blocks, vertical skips and the changes made by whole K: or
// M: lines stay). Returns from, or -1.
int DeleteRange(int voice, int from, int to);
// Inserts copies of run[first..last] before column position and writes their
// tokens. Returns position, or -1 (nothing changed) when invalid or over
// max_symbols.
int InsertRun(int voice, int position, const std::vector<SymbolRecord>& run, int first, int last);
// One symbol: InsertRun of it. Returns position, or -1.
int InsertSymbol(int voice, int position, const SymbolRecord& symbol);
// Parses text as music of the voice and inserts its symbols at position.
// Returns the number of symbols inserted, 0 when none, -1 when invalid.
int InsertScriptFragment(int voice, int position, std::string_view text);

// ---- Undo grouping ----------------------------------------------------------------
void BeginScriptUndoGroup();
void EndScriptUndoGroup();

// ---- Small lookups -----------------------------------------------------------------
// Clef type of the nearest CLEF before display index of row; 0 when none.
int ClefBeforeIndex(int row, int index);
// Nearest NOTE before / after index in the voice, -1 when none.
int PrevNote(int index, int voice);
int NextNote(int index, int voice);

// ---- Caret and selection (EditState) --------------------------------------------------
// Deletes the range selection of the caret row and collapses it at its start.
// Returns 1 done, 0 without a range selection, -1 when the delete failed.
int DeleteSelection();
// The keyboard's delete at the caret (head or symbol); 1 done, 0 nothing. The
// caller groups it.
int DeleteAtCaret();
// The delete tool's click: DeleteSymbol inside an undo group of its own.
int DeleteAtCaretByMouse(int row, int index);

// ---- Screen caret <-> script caret ------------------------------------------------------
struct ScriptCaret {
    int column = 0;   // byte in the line
    int line = 0;
};
// Where the script caret goes for the screen caret; (0, 0) without voices or
// caret row.
ScriptCaret GetCaretScriptPosition();
struct SymbolCaret {
    int voice = -1;
    int index = -1;
};
// The voice and symbol index at the script caret (byte column, line); -1, -1
// when the script has no music line.
SymbolCaret GetScriptCaretSymbol(int column, int line);
