#pragma once
// The numbered-notation beat split: before a view shows the score, the
// symbols of every jianpu voice are rewritten into beat pieces. A note longer
// than a beat becomes its digit and continuation symbols (type 20, drawn as
// dashes), a long rest repeated quarter rests, and dotted long values plain
// beat multiples (with a tail piece for what a double dot adds). The script text is not changed; the split stays until
// the next engine run.
#include <vector>

#include "notation/score.h"

// Rewrites the symbol vectors of all jianpu voices (symbol_count follows).
void split_jianpu_beats();
// The split of one vector's first count symbols; returns the new count.
int split_jianpu_symbols(std::vector<SymbolRecord>& symbols, int count);

// A NOTE that the script wrote. Lyric syllables are indexed by the notes as
// parsed, so nothing the split inserts may count as one: its pieces are
// continuation symbols or rests and carry no voice index.
inline bool is_script_note(const SymbolRecord& s) { return s.type == NOTE && s.voice >= 0; }
// value_a of a continuation symbol that shows the digit again: the tail that
// a double dot adds to a long note (plain continuations are dashes).
constexpr int jianpu_digit_tail = 1;
inline bool shows_digit(const SymbolRecord& s)
{
    return s.type == JIANPU_CONTINUATION && s.value_a == jianpu_digit_tail;
}
// Script notes with index in [start, end), both clamped to the vector.
int count_script_notes_in_range(const std::vector<SymbolRecord>& symbols, int start, int end);
