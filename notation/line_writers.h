#pragma once
// Whole lines of the script rewritten from dialogs and editing commands: the
// header fields, the V: lines, "%%gchord" definitions, lyric lines and text
// put in after a symbol. Each writer changes the script line model and the
// script buffer (ScriptEditBuffer) in step, line for line. Header and voice
// lines are written inside one undo group of their own; the others leave the
// grouping to their caller.
#include <string>
#include <string_view>

#include "notation/score.h"

// A text that becomes part of one script line (a header field, a voice's name):
// the lines of a text with line breaks joined by one blank, each line's edge
// blanks trimmed and blank lines dropped. A text without a break comes back as
// it is. The header and V: line writers pass every text through it.
std::string one_line_text(std::string_view text);

// The header fields as the script's first header holds them (the first three
// T:, the C: lines, S:, I:, M: and K: up to the first K: line), for the
// score-parameters dialog; empty fields when the script has none.
void ReadHeaderFields(TuneInfo& out);
// Writes T1, T2, the composers (composer_count of them, up to five), S, I, M
// and K of header into the first header. Fails without a buffer.
bool WriteHeaderLines(const TuneInfo& header);
// Rewrites the V: line of every voice from its record (its names made one
// line first); options the writer does not make (clef, stems, staves, brace,
// gchords, space, ...) stay as written.
bool WriteVoiceLines();
// A "%%gchord" line of text before the first "%%gchord" line (else the first
// "%%" line, else the first V: line, else line 6, else at the end).
bool InsertGchordLine(std::string_view text);
// Empty "w: " lines after the voice's first music line up to its verse_count.
bool AddLyricLines(int voice);
// Verse k of the voice from lyrics_store into its w: lines, one per music line
// of the voice, adding missing w: lines. Syllables past the voice's last note
// go onto its last w: line, so that nothing an insert pushed on is lost.
bool WriteLyricLine(int voice, int verse);
// Text into the symbol's line right after its token (column -1: before the
// line's first symbol token). The model keeps the text as a plain token; what
// it holds becomes symbols at the next engine run.
bool InsertAtSymbol(int voice, int column, std::string_view text);
