#pragma once
// The editing commands of the score view, headless: they act on the caret
// row's voice (EditState) through the edit operations, each as one undo step
// of the script, and request the redraw. Columns are voice symbol indices
// (display index - DisplayOffset of the caret row); every command does
// nothing (0) without a caret voice or with a column outside the voice's
// editable symbols.
#include <string>
#include <string_view>

#include "notation/user_decorations.h"

struct ChordShape;

// ---- Engine restart, undo and redo ----------------------------------------------------
// The engine runs the script buffer again for the view mode in force
// (output_mode paged: the page view's pages; otherwise screen editing's one
// line), which stays in force; caret and selection stay (no head selected),
// the score is laid out anew. 0 without a buffer or when the run failed.
int EngineRestart();
// Undo / redo of the script buffer followed by EngineRestart; 0 (and no
// restart) when there is nothing to undo / redo.
int ScoreUndo();
int ScoreRedo();
bool CanScoreUndo();
bool CanScoreRedo();

// ---- Showing a voice as jianpu or staff -------------------------------------------------
// Tonic shift of a key signature count (-7..7): the steps from C to the
// key's tonic as do.
int key_tonic_shift(int count);
// Whether a pitch's letter carries an accidental of the signature count.
bool key_alters_letter(int count, int pitch);
// Accidental of a head when a voice turns from staff to jianpu (to_jianpu)
// or back, in a key of that count.
int convert_key_accidental(int accidental, int count, bool to_jianpu);
// The caret voice shown as style (STYLE_JIANPU or STYLE_STAFF): pitches and
// accidentals converted by the key, the V: line rewritten with the new style,
// then EngineRestart. 1 done; 0 when nothing could be switched (no caret
// voice, a tablature voice, a style asked other than staff or jianpu, or a
// voice without a V: line to keep the style in). Asking for the style the
// voice has restarts the engine only.
int ShowCaretVoiceAs(int style);

// ---- Decorations ----------------------------------------------------------------------------
// Code of a decoration name ("!STACC!" 2 .. "!CODA!" 15, user decoration i
// 16 + i); 0 for an unknown name.
int decoration_code_of(std::string_view name);
// The decoration dialog's result for the symbol at SelStart: code 1 removes
// the last decoration, another code (2 .. 15, 16 + user decoration) goes
// first. 0 (nothing changed) for code 0, an unknown code, or a symbol that
// already holds as many decorations as a script keeps.
int ApplyDecorationChoice(int code);
// The dialog's initial choice: the first decoration code at SelStart, 0 none.
int DecorationChoiceAtSelection();
// 33114: the last decoration of the symbol at SelStart goes.
int RemoveOneDecoration();
// 33126: every decoration code of the symbol at the caret goes (the texts stay).
int RemoveAllDecorations();
// Whether the column at SelStart is a symbol with a decoration (update of 33114/33126).
bool SelectionHasDecoration();

// A text decoration's text: "@dr"/"@dd"/"@dl" for position 1/2/3, "@x'n'",
// "@y'n'" when not 0, "$f'face'", "$s'size'", "$iy"/"$in", "$by"/"$bn",
// "$uy"/"$un", then text.
struct TextDecoration {
    std::string text, font;
    int x_offset = 0, y_offset = 0, size = 0, position = 0, italic = 0, bold = 0, underline = 0;
};
std::string text_decoration_text(const TextDecoration& d);
// Code 500 with that text first at SelStart.
int ApplyTextDecoration(const TextDecoration& d);

// ---- Decoration hotkeys ----------------------------------------------------------------------
// The first entry of hotkey_table whose key text is the key's display name;
// null when none.
const HotkeyEntry* HotkeyLookup(int virtual_key, bool shift, bool ctrl, bool alt);
// The entry's decoration first on the symbol at SelStart (a text decoration
// when the entry names a font). 1 done, 0 nothing (an unknown decoration name
// is skipped).
int ApplyHotkey(const HotkeyEntry& entry);

// ---- Hairpins and octaves ----------------------------------------------------------------------
// Crescendo (kind 1) or diminuendo (2) from the first to the last note of
// the range selection; 0 with fewer than two notes.
int AddHairpin(int kind);
// Removes the hairpin that starts at the selection's first and ends at its
// last symbol.
int RemoveHairpin();
bool SelectionHasHairpin();
// Every head of the selection's notes up (steps 7) or down (-7); graces stay.
int ShiftSelectionOctave(int steps);
// A range selection in a voice that is not a tablature voice.
bool RangeInPitchedVoice();

// ---- Chords ---------------------------------------------------------------------------------
// The chord panel's choice on the symbol at the caret: name (cut to 40 bytes)
// as its chord text, shown with its diagram or not; a shape whose name the
// score does not define yet gets a "%%gchord" line. shape may be null.
int ApplyChordToCaret(std::string_view name, bool show_diagram, const ChordShape* shape);

// ---- Keyboard text entry -----------------------------------------------------------------------
// The popup's text as script music at the caret; returns the symbols
// inserted (the caller moves the caret by them), 0 none, -1 invalid.
int InsertTextAtCaret(std::string_view gbk_text);
