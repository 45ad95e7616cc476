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

int line_count() { return static_cast<int>(line_symbols.size()); }
bool valid(int i) { return i >= 0 && i < line_count(); }
bool note_or_rest(const SymbolRecord& s) { return s.type == NOTE || s.type == REST; }
bool is_note(int i) { return valid(i) && line_symbols[i].type == NOTE; }
int heads_of(const SymbolRecord& s) { return std::min<int>(s.head_count, static_cast<int>(s.heads.size())); }
bool outside_drawn_range(int i) { return i < draw_first || i > draw_last; }
// Pieces with neither end on screen are skipped, except while measuring.
bool hidden_piece(int i, int j) { return !measure_only && outside_drawn_range(i) && outside_drawn_range(j); }

struct TabTiePair {
    int from_head;
    int to_head;
    int kind;   // tie kind of the pair: 0 for chord slurs
};

void draw_tab_tie_pair(int i, int j, int type, const TabTiePair& pair)
{
    const SymbolRecord& a = line_symbols[i];
    const SymbolRecord& b = line_symbols[j];
    const float s = current_format.tabstringsep;
    float x1 = a.x, x2 = b.x;
    if (type == 2) {
        const int bar = next_closing_bar(i);
        x2 = bar == i ? a.x + 30 : line_symbols[bar].x;
    } else if (type == 1) {
        x1 = line_symbols[previous_opening_bar(i)].x;
    }
    const int l1 = tab_string_line(a.heads[pair.from_head].pitch);
    const int l2 = tab_string_line(b.heads[pair.to_head].pitch);
    const float y1 = (7.0f - static_cast<float>(l1)) * s;
    const float y2 = (7.0f - static_cast<float>(l2)) * s;
    // A chord's next string close above: the curve starts clear of its fret.
    if (heads_of(a) >= 2 && next_string_up(a, l1) == l1 + 1)
        x1 += s / 2;
    if (heads_of(b) >= 2 && next_string_up(b, l2) == l2 + 1)
        x2 -= s / 2;
    const float h = std::clamp(std::trunc(0.15f * (x2 - x1) + 8), 0.0f, 50.0f);
    const float offset = tab_text_offset();
    make_slur_curve(x1, y1, x2, y2, 1, h, -(offset + 2));
    const char* letter = pair.kind == TIE_HAMMER_ON ? "H"
                         : pair.kind == TIE_PULL_OFF ? "P"
                         : pair.kind == TIE_SLIDE    ? "S"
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
    if (!is_note(i) || !is_note(j) || hidden_piece(i, j))
        return;
    const SymbolRecord& a = line_symbols[i];
    const SymbolRecord& b = line_symbols[j];
    const int na = heads_of(a), nb = heads_of(b);
    std::vector<TabTiePair> pairs;
    if (type == 0) {
        for (int c = 0; c < na; ++c) {
            if (a.heads[c].tie < 1)
                continue;
            for (int e = 0; e < nb; ++e)
                if (b.heads[e].pitch == a.heads[c].pitch) {
                    pairs.push_back({c, e, a.heads[c].tie});
                    break;
                }
        }
        for (int level = 1; level <= na; ++level)
            for (int c = 0; c < na; ++c) {
                if (a.heads[c].slur_start != level)
                    continue;
                int match = -1;
                for (int e = 0; e < nb; ++e)
                    if (b.heads[e].slur_end == level)
                        match = e;
                if (match >= 0)
                    pairs.push_back({c, match, 0});
            }
    } else {
        const bool out = type == 2;
        for (int c = 0; c < na; ++c) {
            const NoteHead& h = a.heads[c];
            const int number = out ? h.slur_start : h.slur_end;
            if (number >= 1 && number <= na)
                pairs.push_back({c, c, 0});
            if (out ? h.tie >= 1 : h.tied_from != 0)
                pairs.push_back({c, c, out ? h.tie : 0});
        }
    }
    for (const TabTiePair& p : pairs)
        draw_tab_tie_pair(i, j, type, p);
}

}  // namespace

void draw_tab_ties()
{
    std::vector<int> notes;
    for (int i = 0; i < line_count(); ++i)
        if (line_symbols[i].type == NOTE)
            notes.push_back(i);
    if (notes.empty())
        return;
    draw_tab_ties_at(notes.front(), notes.front(), 1);
    for (std::size_t k = 0; k + 1 < notes.size(); ++k)
        draw_tab_ties_at(notes[k], notes[k + 1], 0);
    draw_tab_ties_at(notes.back(), notes.back(), 2);
}

void draw_tab_slurs()
{
    const int count = line_count();
    for (int level = 0;; ++level) {
        bool matched = false;
        for (int j = 0; j < count; ++j) {
            if (line_symbols[j].slur_starts <= 0)
                continue;
            int a = -1;
            for (int l = j + 1; l < count; ++l) {
                const SymbolRecord& s = line_symbols[l];
                if (s.slur_ends > 0) {
                    a = l;
                    break;
                }
                if (s.slur_starts > 0)   // a nested slur opens first: a later pass
                    break;
            }
            if (a < 0)
                continue;
            const int b = next_closing_bar(j);
            if (b < a) {
                draw_tab_slur_range(j, b, level);
                draw_tab_slur_range(previous_opening_bar(a), a, level);
            } else {
                draw_tab_slur_range(j, a, level);
            }
            --line_symbols[j].slur_starts;
            --line_symbols[a].slur_ends;
            matched = true;
        }
        if (!matched)
            break;
    }
    for (int k = 0; k < count; ++k) {
        if (line_symbols[k].slur_ends > 0)
            draw_tab_slur_range(previous_opening_bar(k), k, 0);
        if (line_symbols[k].slur_starts > 0)
            draw_tab_slur_range(k, next_closing_bar(k), 0);
    }
}

void draw_tab_slur_range(int i, int j, int level)
{
    if (i == j || !valid(i) || !valid(j) || j < i || hidden_piece(i, j))
        return;
    int n = 0;
    for (int k = i; k <= j; ++k)
        if (note_or_rest(line_symbols[k]))
            ++n;
    draw_tab_slur_between(i, j, n, level);
}

void draw_tab_slur_between(int i, int j, int n, int level)
{
    if (!valid(i) || !valid(j))
        return;
    const float s = current_format.tabstringsep;
    const SymbolRecord& a = line_symbols[i];
    const SymbolRecord& b = line_symbols[j];
    const float y = std::max((7.0f - static_cast<float>(lowest_string(a))) * s,
                             (7.0f - static_cast<float>(lowest_string(b))) * s);
    const float span = b.x - a.x;
    const float h = std::clamp(n < 4 ? 0.15f * span + 8 : 0.12f * span + 12, 0.0f, 50.0f);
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
        if (!note_or_rest(a) || a.tuplet_p <= 0)
            continue;
        const int r = std::max(a.tuplet_r, 1);
        int j = i, seen = 0;
        for (int k = i; k < count && seen < r; ++k)
            if (note_or_rest(line_symbols[k])) {
                j = k;
                ++seen;
            }
        const SymbolRecord& b = line_symbols[j];
        if (standard) {
            const float xa = a.x - 2, xb = b.x + 2;
            const float y = -s - 5 - current_format.tabstemheight;
            const float xm = (xa + xb) / 2;
            draw_line(xa, y, xm - 4, y);
            draw_line(xb, y, xm + 4, y);
            ps_gsave();
            ps_setfont(8, current_format.tabfont.face);
            draw_number(xm, y - 4, a.tuplet_p);
            ps_grestore();
        } else {
            make_slur_curve(a.x + 2, 6 * s, b.x, 6 * s, 1, 10, 0);
            draw_number((a.x + b.x) / 2, 6 * s + 5, a.tuplet_p);
        }
    }
}
