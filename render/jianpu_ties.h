#pragma once
// The curves above the digits of a jianpu line: tuplet brackets, ties between
// consecutive notes and slurs, all bowing upwards. Curves whose partner lies
// on another line run from the line start or to the line end; a slur across a
// closing repeat or second-ending bar is drawn in two pieces.

// Every tuplet of the line (the whole line, not only the drawn range).
void draw_jianpu_tuplets();
// Bracket and number p over symbols first..last; raises their gchord_base.
void draw_jianpu_tuplet(int p, int first, int last);
// Walks the line's NOTEs in pairs.
void draw_jianpu_ties();
// kind 0: from NOTE i to the next NOTE j; 1: into the line's first NOTE i;
// 2: out of the line's last NOTE i.
void draw_jianpu_tie_pair(int i, int j, int kind);
// Pairs slur starts and ends by nesting level (consuming the counts of
// line_symbols).
void draw_jianpu_slurs();
// One slur piece from symbol a to b; end_kind +1 runs to a closing bar or the
// line end, -1 comes from an opening bar or the line start, 0 a whole slur.
void draw_jianpu_slur_range(int a, int b, int level, int end_kind);
