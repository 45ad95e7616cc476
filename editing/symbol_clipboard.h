#pragma once
// Copy, cut and paste of symbols through the clipboard under the private
// format "LorvSymbol": the display style of the source voice, the symbol
// count, then per symbol its fields as 32-bit little-endian words (floats as
// their bit patterns) with the texts as a length and their bytes.
//
// Clipboard data may come from any program: a stream is read whole and
// checked against the model's limits before anything of the score changes.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "notation/score.h"

// The format's name and the MIME type it travels under.
inline constexpr const char* symbol_clipboard_name = "LorvSymbol";
inline constexpr const char* symbol_clipboard_mime = "application/x-lorv-symbol";

// Limits a stream must keep (beyond them it is refused).
constexpr int clipboard_max_heads = 32;

// The stream of the NOTE, REST and BAR symbols among symbols (others are left
// out) of a voice of that display style.
std::string encode_symbols(int style, const std::vector<SymbolRecord>& symbols);

struct DecodedSymbols {
    int style = 0;
    std::vector<SymbolRecord> symbols;   // template copies filled from the stream
};
// Reads a whole stream. False (out untouched) for a stream that ends early,
// holds bytes after its last symbol, a negative or too large count or text
// length, a type other than NOTE, REST and BAR, a NOTE or REST without heads
// or a BAR with heads, more heads than clipboard_max_heads, more than
// max_grace_notes graces, max_decorations decorations or 3 marks on a head,
// or values the writers cannot write (lengths, slur counts, bar kinds out of
// range). Texts longer than their fields keep what fits.
bool decode_symbols(std::string_view bytes, DecodedSymbols& out);

// ---- Commands (EditState, the caret row's voice) ------------------------------
// The selected NOTE, REST and BAR symbols as a stream; empty without a range
// selection.
std::string copy_selection_bytes();
// Pastes a stream at the caret: refused (0, nothing changed, caret unmoved)
// when it cannot be read, holds no symbol or comes from a voice of another
// display style; else, in one undo group, the range selection is deleted and
// the symbols are inserted; the caret then stands after them. 1 done, -1 when
// the insertion failed (the score is restored).
int paste_symbol_bytes(std::string_view bytes);

// The clipboard side (Qt): copy_selection_bytes onto the clipboard under the
// format; cut then deletes the selection in one undo group. Returns 1 done,
// 0 nothing to copy. After a cut or a paste that returned nonzero the caller
// requests redraw state 2.
int CopySymbols(bool cut);
// Reads the clipboard's data of the format and pastes it (paste_symbol_bytes).
int PasteSymbols();
// Whether the clipboard holds data of the format (paste update handler).
bool ClipboardHasSymbols();
// Where "Failed to open Clipboard!" and "Failed to get Clipboard data!" go:
// a warning box unless set (tests catch them here).
std::function<void(const char* message)>& clipboard_message_hook();
