// Ties (with the letters of hammer-ons, pull-offs and slides), slurs and
// tuplets of a tablature line. Curves lie above the fret numbers of the
// strings they join.
#include <algorithm>
#include <cmath>
#include <vector>

#include "notation/engine_flags.h"
#include "notation/format.h"
#include "notation/score.h"
#include "notation/tab_parser.h"
#include "render/glyphs.h"
#include "render/graphics.h"
#include "render/staff_draw.h"
#include "render/tab_draw.h"
#include "render/ties_slurs.h"

namespace {

// Draws the curves and tuplet marks of a tablature line from line_symbols. Ties and slurs work
// through callbacks: for_each_tie_step and pair_slurs walk the line and hand index pairs to the
// functions here, which filter them, derive end points from string numbers and pass the shape to
// make_slur_curve. Tuplets are found by a direct scan instead. Curve calls for ties and slurs are
// made in measuring passes too, while tie letters and tuplets are skipped there.
int line_count() { return static_cast<int>(line_symbols.size()); }
bool valid(int i) { return i >= 0 && i < line_count(); }
bool note_or_rest(const SymbolRecord& s) { return s.type == NOTE || s.type == REST; }
bool is_note(int i) { return valid(i) && line_symbols[i].type == NOTE; }
int heads_of(const SymbolRecord& s) { return std::min<int>(s.head_count, static_cast<int>(s.heads.size())); }

// Type 2 draws the piece from the first note to the next closing bar, type 1 the piece from the
// previous opening bar to the second note; other types join the notes directly.
void draw_tab_tie_pair(int i, int j, int type, const TiePair& pair)
{
    const SymbolRecord& a = line_symbols[i];
    const SymbolRecord& b = line_symbols[j];
    const float s = current_format.tabstringsep;
    float x1 = a.x, x2 = b.x;
    if (type == 2) {
        const int bar = next_closing_bar(i);
        // When the search returns i itself there is no bar to run to, and the curve gets a fixed
        // length of 30.
        x2 = bar == i ? a.x + 30 : line_symbols[bar].x;
    } else if (type == 1) {
        x1 = line_symbols[previous_opening_bar(i)].x;
    }
    const int l1 = tab_string_line(a.heads[pair.from_head].pitch);
    const int l2 = tab_string_line(b.heads[pair.to_head].pitch);
    // String l has its line at (6 - l) * s, so this is one string distance above it: 6 * s for
    // string 1, s for string 6.
    const float y1 = (7.0f - static_cast<float>(l1)) * s;
    const float y2 = (7.0f - static_cast<float>(l2)) * s;
    // A chord's next string close above: the curve starts clear of its fret.
    if (heads_of(a) >= 2 && next_string_up(a, l1) == l1 + 1)
        x1 += s / 2;
    if (heads_of(b) >= 2 && next_string_up(b, l2) == l2 + 1)
        x2 -= s / 2;
    // The height grows with the width and is cut to a whole number: a width of 50 gives 15, and
    // from 280 on it stays at 50.
    const float h = std::clamp(std::trunc(0.15f * (x2 - x1) + 8), 0.0f, 50.0f);
    const float offset = tab_text_offset();
    make_slur_curve(x1, y1, x2, y2, 1, h, -(offset + 2));
    // A plain tie has no letter and leaves the pointer null.
    const char* letter = pair.kind == TIE_HAMMER_ON ? "H"
        : pair.kind == TIE_PULL_OFF                 ? "P"
        : pair.kind == TIE_SLIDE                    ? "S"
                                                    : nullptr;
    if (letter && !measure_only) {
        ps_gsave();
        ps_setfont_spec(current_format.tabfont);
        ps_moveto((x1 + x2) / 2, h / 2 + y2 - offset - 2);
        ps_cshow(letter);
        ps_grestore();
    }
}

void draw_tab_ties_at(int i, int j, int type)
{
    // Both indices must be notes even for a piece that ends at a bar, because draw_tab_tie_pair
    // reads the heads of both.
    if (!is_note(i) || !is_note(j) || curve_piece_hidden(i, j))
        return;
    for (const TiePair& p : tie_pairs_at(i, j, type))
        draw_tab_tie_pair(i, j, type, p);
}

}   // namespace

void draw_tab_ties() { for_each_tie_step(draw_tab_ties_at); }

void draw_tab_slurs() { pair_slurs(draw_tab_slur_range); }

void draw_tab_slur_range(int i, int j, int level)
{
    const int n = slur_piece_notes(i, j);
    // A negative count means that this piece gets no curve.
    if (n >= 0)
        draw_tab_slur_between(i, j, n, level);
}

void draw_tab_slur_between(int i, int j, int n, int level)
{
    if (!valid(i) || !valid(j))
        return;
    const float s = current_format.tabstringsep;
    const SymbolRecord& a = line_symbols[i];
    const SymbolRecord& b = line_symbols[j];
    // Both ends share the height of the higher one, so the slur is level. Lowest strings 2 and 4
    // give 5 * s and 3 * s, and 5 * s is used.
    const float y =
        std::max((7.0f - static_cast<float>(lowest_string(a))) * s, (7.0f - static_cast<float>(lowest_string(b))) * s);
    const float span = b.x - a.x;
    // From four notes on, the arc starts higher but grows more slowly: a span of 100 gives 24
    // instead of 23, a span of 200 gives 36 instead of 38.
    const float h = std::clamp(n < 4 ? 0.15f * span + 8 : 0.12f * span + 12, 0.0f, 50.0f);
    // Every nesting level lifts the curve by 3, which keeps nested slurs apart.
    make_slur_curve(a.x, y, b.x, y, 1, h, 3.0f * static_cast<float>(level) - (tab_text_offset() + 2));
}

void draw_tab_tuplets()
{
    if (measure_only)
        return;
    const int count = line_count();
    const float s = current_format.tabstringsep;
    const bool standard = tab_style() == TAB_STANDARD;
    for (int i = 0; i < count; ++i) {
        const SymbolRecord& a = line_symbols[i];
        // Only the symbol that opens a tuplet carries a positive tuplet_p, so the others are
        // passed over.
        if (!note_or_rest(a) || a.tuplet_p <= 0)
            continue;
        const SymbolRecord& b = line_symbols[tuplet_last_symbol(i, a.tuplet_r)];
        if (standard) {
            const float xa = a.x - 2, xb = b.x + 2;
            // The stems end at -s - tabstemheight; the bracket lies 5 below that.
            const float y = -s - 5 - current_format.tabstemheight;
            const float xm = (xa + xb) / 2;
            // A gap of 8 is left for the number. With symbols at 100 and 140, the pieces run from
            // 98 to 116 and from 142 to 124.
            draw_line(xa, y, xm - 4, y);
            draw_line(xb, y, xm + 4, y);
            ps_gsave();
            ps_setfont(8, current_format.tabfont.face);
            draw_number(xm, y - 4, a.tuplet_p);
            ps_grestore();
        } else {
            // In the other styles the tuplet goes above the staff, as a curve one string distance
            // over the top line with the number inside it.
            make_slur_curve(a.x + 2, 6 * s, b.x, 6 * s, 1, 10, 0);
            draw_number((a.x + b.x) / 2, 6 * s + 5, a.tuplet_p);
        }
    }
}
