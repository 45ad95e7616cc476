#pragma once
// Things attached to a symbol rather than symbols of their own: annotation
// texts above and below the staff, strum and cut marks, links from a chord
// head to the same head of the next chord. Each change is written back into
// the script in one undo group; the caller then requests redraw state 2.
//
// Columns are voice symbol indices (0 .. the last before the staff end).
// Texts are GBK bytes.
#include <functional>
#include <string>
#include <string_view>

// Command identifiers.
constexpr int cmd_annotation_above = 32879, cmd_annotation_below = 32880;
constexpr int cmd_strum_first = 33000, cmd_strum_last = 33005;
constexpr int cmd_link_first = 33006, cmd_link_last = 33009;
constexpr int cmd_add_lyric_line = 33107;

// The symbol's text above the staff (an annotation, cut to 40 characters):
// 1 changed, 0 not (bad column, or the symbol cannot be written back).
// Staff and numbered voices hold one text per symbol, written with its place
// ("^text" above, cut to 39, "_text" below): there an annotation replaces the
// symbol's chord name or other annotation.
int SetAnnotationAbove(int voice, int column, std::string_view text);
// The text below the staff (cut to 20 characters); 1 or 0.
int SetAnnotationBelow(int voice, int column, std::string_view text);

// The decoration code of a strum command (33000..33005): 212 down strum,
// 213 up strum, 215 down arpeggio, 214 up arpeggio, 216 continuation, 2 cut;
// 0 for another identifier.
int strum_code_for(int command);
// Puts the command's mark on the NOTE at column: a strum replaces the strum
// already there (a symbol carries one); strums only in tablature voices; a
// symbol already holding max_decorations codes takes no more. 1 or 0.
int StrumMark(int voice, int column, int command);

// Links head of the symbol at column to the head of the same pitch (string)
// of the symbol after it: 33006 tie, 33007 hammer-on, 33008 pull-off, 33009
// slide (the last three in tablature voices only). 1 or 0.
int LinkHeads(int voice, int column, int head, int command);

// ---- At the caret (EditState) --------------------------------------------------------
// The annotation dialogs: dialog 150 ("Text") for above, 152 for below. The
// hook gets the dialog number and the current text, and returns false on
// Cancel; unset, a modal dialog runs.
std::function<bool(int dialog, std::string& text)>& annotation_dialog_hook();
// The commands 32879/32880, 33000..33005, 33006..33009 and 33107 on the caret
// row's voice and column. Returns 1 when the score changed, 0 when not,
// -1 for another command.
int RunAnnotationCommand(int command);
