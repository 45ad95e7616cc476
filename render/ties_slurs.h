#pragma once
// The curve and bracket passes that run after the symbols of a staff line are
// drawn: tuplet brackets, ties and chord slurs, slurs, hairpins and ending
// brackets. They pair the marks of line_symbols and consume them there (counts
// decremented, matched marks cleared); the parsed score is not changed. Marks
// whose partner lies on another line are drawn from the line start or to the
// line end.
#include <vector>

constexpr int ending_capacity = 20;
constexpr int ending_text_capacity = 64;
constexpr int ENDING_TEXT = 10;   // the ending shows its text, not a number

struct EndingEntry {
    float x1 = 0;    // bar that starts the ending
    float x2 = -1;   // bar that ends it; -1 when none on the line
    int number = 0;
    char text[ending_text_capacity] = {};
    int kind = 1;   // 1 closed at the right end, 2 open
};

extern EndingEntry ending_table[ending_capacity];
extern int ending_count;
// Bars counted for the last first ending; the next second ending spans as many.
extern int first_ending_bars;

// The larger of a and b when d > 0, else the smaller.
float extreme_in_direction(int d, float a, float b);
// +1 (above) or -1 (below) for a curve from symbol i to j of line_symbols.
int slur_direction(int i, int j);
// First BAR after i that closes a section (kinds 4..7 or ending 2), else the
// line's last index.
int next_closing_bar(int i);
// Last BAR at or before i that opens a section (kinds 3..7 or ending 2), else
// the index before the line's first NOTE or REST, never below 0.
int previous_opening_bar(int i);
// A curve piece from symbol i to j with neither end in the drawn range; it is
// skipped, except while measuring, where every geometry must still be seen.
bool curve_piece_hidden(int i, int j);
// One curve from (x1, y1) to (x2, y2) as a filled crescent; d is the side
// (+1 above), h the height, s a vertical shift of the whole curve.
void make_slur_curve(float x1, float y1, float x2, float y2, int d, float h, float s);

// Last of the r notes and rests (r below 1 taken as 1) that a tuplet starting
// at i spans, cut at the line end.
int tuplet_last_symbol(int i, int r);
void draw_tuplets();
void draw_tuplet_bracket(int p, int i, int j);

// type 0: between notes i and j; 1: arriving at i from the previous line;
// 2: leaving i to the next line.
struct TiePair {
    int from_head = 0;   // head of i
    int to_head = 0;     // head of j
    int kind = 0;        // the head's tie kind for a tie, 0 for a chord slur
};
// The head pairs that ties and chord slurs join, for notes i and j of the
// line: type 0 ties by pitch, then chord slurs by level; types 1 and 2 each
// head's chord slur end or start, then its tie.
std::vector<TiePair> tie_pairs_at(int i, int j, int type);
// Calls at(i, j, type) for the line's tie steps: into its first note (type
// 1), between neighbouring notes (0) and out of its last note (2).
void for_each_tie_step(void (*at)(int i, int j, int type));
void draw_ties();
void draw_ties_at(int i, int j, int type);
void draw_tie_pairs(int i, int j, int type, const TiePair* pairs, int count);

// Pairs the line's slur starts and ends, innermost first (level counts the
// passes), and calls range(i, j, level) for each piece: a slur across a
// closing bar in two, one that ends or starts off the line from the line
// start or to the line end. The counts are consumed.
void pair_slurs(void (*range)(int i, int j, int level));
// The notes and rests of [i, j] for a slur piece there, or -1 when the piece
// is not drawn (empty, reversed or off the line, or hidden).
int slur_piece_notes(int i, int j);
void draw_slurs();
void draw_slur_range(int i, int j, int level);
void draw_slur_between(int i, int j, int n, int level);

void draw_hairpins(float yshift, float spread);
void draw_hairpin(int i, int j, float yshift, float spread, int kind, bool full);

// Called by the line pass at a BAR with an ending number.
void record_ending(int i);
// Draws the recorded endings and empties the table.
void draw_endings();
