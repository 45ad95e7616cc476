// What a standardtab note shows: frets, duration dashes, grace notes, chord
// strokes; and the decorations and strum marks of every tablature symbol.
#include <algorithm>
#include <cmath>
#include <string>

#include "notation/diagnostics.h"
#include "notation/engine_flags.h"
#include "notation/format.h"
#include "notation/music_line.h"
#include "notation/score.h"
#include "notation/tab_parser.h"
#include "notation/text_measure.h"
#include "notation/user_decorations.h"
#include "platform/console.h"
#include "render/decorations_draw.h"
#include "render/geometry.h"
#include "render/glyphs.h"
#include "render/graphics.h"
#include "render/tab_curves.h"
#include "render/tab_draw.h"
#include "render/ties_slurs.h"

// Guards the warning for a note's heads alone; the one for grace notes does not look at it.
int diapason_warned = 0;

namespace {

// "×" (GBK) for a muted string.
constexpr const char* muted_fret_text = "\xA1\xC1";

// String 1 gives 5s, the top line, and string 6 gives 0. A seventh string would fall at -s, below
// the lines.
float string_y(int string) { return (6.0f - static_cast<float>(string)) * current_format.tabstringsep; }

int heads_of(const SymbolRecord& s) { return std::min<int>(s.head_count, static_cast<int>(s.heads.size())); }

int grace_count(const SymbolRecord& s)
{
    const GraceNotes& g = s.grace;
    // Limited by both arrays, and never negative, because callers index pitches and accidentals
    // with the same j. The ties may be fewer, so grace_tie checks its own bound and takes a
    // missing one as none.
    return std::max(0, std::min({g.count, static_cast<int>(g.pitches.size()), static_cast<int>(g.accidentals.size())}));
}

int grace_tie(const SymbolRecord& s, int j) { return j < static_cast<int>(s.grace.ties.size()) ? s.grace.ties[j] : 0; }

// "H", "P" or "S" for a hammer-on, pull-off or slide; nullptr otherwise.
const char* tie_letter(int kind)
{
    switch (kind) {
    case TIE_HAMMER_ON:
        return "H";
    case TIE_PULL_OFF:
        return "P";
    case TIE_SLIDE:
        return "S";
    default:
        return nullptr;
    }
}

// Half the width of a fret number in the tablature font, user units; 0 while
// measuring (the ties are drawn only when drawing).
float fret_half_width(int fret_code)
{
    // Also keeps a zero scale or zoom out of the division below.
    if (measure_only || !graphics.dc || graphics.scale_x == 0 || graphics.zoom == 0)
        return 0;
    ps_setfont_spec(current_format.tabfont);
    const int cw = graphics.dc->text_extent(fret_text(fret_code)).cx;
    // Converts device pixels to user units. A text 24 pixels wide at scale 2 and zoom 1.5 gives 24
    // / (2 * 2 * 1.5) = 4.
    return static_cast<float>(cw) / (2 * std::fabs(graphics.scale_x) * graphics.zoom);
}

void show_tie_letter(int kind, float x, float y)
{
    const char* letter = tie_letter(kind);
    if (!letter || measure_only)
        return;
    ps_gsave();
    ps_setfont_spec(current_format.tabfont);
    ps_moveto(x, y);
    ps_cshow(letter);
    ps_grestore();
}

void draw_strum(float x, const SymbolRecord& s, int code)
{
    if (measure_only || s.type != NOTE || heads_of(s) < 2 || tab_style() != TAB_STANDARD)
        return;
    const float sep = current_format.tabstringsep;
    const float low = (6.0f - static_cast<float>(highest_string(s))) * sep - 2;
    const float high = (6.0f - static_cast<float>(lowest_string(s))) * sep + 1;
    // With showstroke the frets are visible and the mark moves 5 to their left; without it the
    // mark stands in their place.
    const float xs = current_format.showstroke ? x - 5 : x;
    switch (code) {
    // The down marks point up the page, towards string 1, and the up marks point down it.
    case TAB_STRUM_DOWN:
        draw_arrow(xs, low, xs, high);
        break;
    case TAB_STRUM_UP:
        draw_arrow(xs, high, xs, low);
        break;
    case TAB_ARPEGGIO_DOWN:
        draw_wavy_arrow(xs, low, xs, high);
        break;
    case TAB_ARPEGGIO_UP:
        draw_wavy_arrow(xs, high, xs, low);
        break;
    // A strum code that is none of the four gets a plain line without a head.
    default:
        ps_moveto(xs, low);
        ps_lineto(xs, high);
        break;
    }
}

}   // namespace

std::string fret_text(int fret_code)
{
    return fret_code == fret_code_muted ? std::string(muted_fret_text) : std::to_string(fret_code - fret_code_base);
}

std::vector<float> tab_grace_positions(float x, float room, const SymbolRecord& note)
{
    const int c = grace_count(note);
    if (c == 0)
        return {};
    // Each grace note needs 7 units and the group 13 more. Two graces with room 27 give f = 1 and
    // stand at x - 17 and x - 10; room 18 gives 0.67 and squeezes them to about x - 11.3 and x -
    // 6.7; room 16 gives 0.59, which is too little.
    float f = room / static_cast<float>(7 * c + 13);
    if (f <= 0.6f)
        return {};
    // Extra room does not spread the graces further.
    f = std::min(f, 1.0f);
    std::vector<float> xs(c);
    xs[c - 1] = x - 10 * f;
    for (int j = c - 2; j >= 0; --j)
        xs[j] = xs[j + 1] - 7 * f;
    return xs;
}

void draw_fret_text(float x, int string, int fret_code)
{
    if (measure_only)
        return;
    const float size = current_format.tabfont.size;
    const std::string text = fret_text(fret_code);
    ps_setfont_spec(current_format.tabfont);
    // Lowering the baseline by half the font size puts the number about the middle of its line.
    ps_moveto(x, string_y(string) - size / 2);
    ps_cshow(text);
}

void draw_standardtab_note(float x, float space, float room, const SymbolRecord& note, bool frets)
{
    (void)room;
    const float s = current_format.tabstringsep;
    if (frets) {
        for (int i = 0; i < heads_of(note); ++i) {
            const NoteHead& h = note.heads[i];
            // Strings above 6 have no line in this style and are skipped with a warning; a string
            // below 1 is skipped silently.
            if (h.pitch > 6) {
                if (!diapason_warned)
                    print_warning("Warning: diapasons are ignored in standardtab");
                diapason_warned = 1;
                continue;
            }
            if (h.pitch >= 1)
                draw_fret_text(x, h.pitch, h.accidental);
        }
    }
    // A half note or longer: one dash per further quarter across its space.
    if (note.length > 95 && !measure_only) {
        // A length of 96 gives n = 2 and one dash, 144 two and 192 three. With space 50 and s = 10
        // a half note's step is 20, so its dash starts at x + 20, midway between the bottom and
        // top lines.
        const int n = note.length / 48;
        const float step = (space - s) / static_cast<float>(n);
        for (int i = 1; i < n; ++i) {
            ps_gsave();
            ps_setlinewidth(1.5f);
            ps_moveto(x + static_cast<float>(i) * step, 2.5f * s);
            ps_rlineto(5, 0);
            ps_grestore();
        }
    }
}

void draw_tab_graces(float x, float space, float room, const SymbolRecord& note)
{
    (void)space;
    const int c = grace_count(note);
    if (c == 0)
        return;
    const float s = current_format.tabstringsep;
    const std::vector<float> xs = tab_grace_positions(x, room, note);
    // The count is known to be above zero here, so an empty result can only mean too little room.
    if (xs.empty()) {
        lorv::console_printf("warning: no room for too many graces,the graces are ignored\n");
        return;
    }

    int highest = 0;
    for (int j = 0; j < c; ++j) {
        const int string = note.grace.pitches[j];
        // Taken before the test for strings above 6, so a skipped seventh string still pushes the
        // beams down.
        highest = std::max(highest, std::min(string, tab_string_limit));
        if (string > 6) {
            print_warning("Warning: diapasons are ignored in standardtab,only 6 courses");
            continue;
        }
        if (string >= 1)
            draw_fret_text(xs[j], string, note.grace.accidentals[j]);
    }
    if (!measure_only) {
        const float x1 = xs[0] - 3, x2 = xs[c - 1] + 3;
        // The upper beam lies one space less 2 units under the line of the lowest-placed grace.
        // With highest = 3 and s = 10 that line is at 30 and the beams at 22 and 18.
        const float y = (5.0f - static_cast<float>(highest)) * s + 2;
        ps_moveto(x1, y);
        ps_lineto(x2, y);
        ps_moveto(x1, y - 4);
        ps_lineto(x2, y - 4);
        ps_moveto((x1 + x2) / 2, y - 4);
        ps_rcurveto(0, 0, -0.1f * s, -0.5f * s, (x2 - x1) / 2, -0.5f * s);
    }
    for (int j = 0; j < c; ++j) {
        const int kind = grace_tie(note, j);
        if (kind < 1)
            continue;
        const float y1 = string_y(note.grace.pitches[j]);
        float x2, y2;
        // Stays -1 when the tie has no fret number to end at, and the end is then not pulled back.
        int to_fret = -1;
        if (j + 1 < c) {
            x2 = xs[j + 1];
            y2 = string_y(note.grace.pitches[j + 1]);
            to_fret = note.grace.accidentals[j + 1];
        } else {
            x2 = x;
            const int string = note.grace.pitches[j];
            const int head = head_on_string(note, string);
            // The last grace ties to the main note's head on the same string, or else to its
            // lowest-numbered string. A note without heads gives no match, so to_fret stays -1.
            const int to_string = head >= 0 ? string : lowest_string(note);
            y2 = string_y(to_string);
            const int to_head = head_on_string(note, to_string);
            if (to_head >= 0)
                to_fret = note.heads[to_head].accidental;
        }
        // The tie runs from beside one fret number to beside the next (where
        // the numbers stand closer than that, it ends above the second), and
        // rises no more than a short tie can carry.
        constexpr float gap = 1, shortest = 3;
        const float x1 = xs[j] + fret_half_width(note.grace.accidentals[j]) + gap;
        if (to_fret >= 0)
            x2 -= fret_half_width(to_fret) + gap;
        // With graces at 10 and 20, half widths of 3 and the gap of 1, the tie would run from 14
        // to 16; the minimum length moves its end to 17. The height is then limited to 1 + 3 = 4.
        x2 = std::max(x2, x1 + shortest);
        make_slur_curve(x1, y1, x2, y2, 1, std::min(1.5f * s, 1 + x2 - x1), 0.8f * s);
        show_tie_letter(kind, (x1 + x2) / 2, y2 + 0.75f * s + 0.8f * s);
    }
}

void draw_chord_gap_lines(float x, const SymbolRecord& note)
{
    if (heads_of(note) < 2)
        return;
    const float s = current_format.tabstringsep;
    int b = lowest_string(note);
    for (;;) {
        const int e = next_string_up(note, b);
        // next_string_up cuts its answer to tab_string_limit, so a head above that limit could
        // return the same string again; the second test keeps this loop from running forever.
        if (e == 0 || e <= b)
            break;
        // The stroke crosses the skipped lines and stops half a space short of the sounding ones.
        // For strings 1 and 4 with s = 10 it runs from 45 to 25, across the lines at 40 and 30.
        if (e - b > 1)
            draw_vertical_stroke(x, 5.5f * s - static_cast<float>(b) * s, 5.5f * s - static_cast<float>(e - 1) * s);
        b = e;
    }
}

void draw_chord_stem(float x, const SymbolRecord& note)
{
    const float s = current_format.tabstringsep;
    const int h = highest_string(note);
    // A seventh string is not drawn here: the stem starts under the sixth.
    const float y0 = h >= 6 ? -current_format.tabfont.size / 2 : (4.8f - static_cast<float>(h)) * s;
    draw_vertical_stroke(x, y0, -s);
}

void draw_tab_decorations(float x, const SymbolRecord& symbol, float& top_out)
{
    const float s = current_format.tabstringsep;
    const float above = staff_height(current_voice, 0) + s;
    float top = above;
    const int count = std::min<int>(symbol.decorations.count, static_cast<int>(symbol.decorations.codes.size()));
    for (int k = 0; k < count; ++k) {
        const int code = symbol.decorations.codes[k];
        // User decorations and free texts are handled before the measure_only test, so they are
        // reached while measuring too, but just in continuous output.
        if (code >= deco_user_base && code < TAB_DECO_FIRST) {
            if (output_mode == OutputMode::continuous)
                place_user_decoration(x, symbol, code, top);
            continue;
        }
        if (is_strum_code(code)) {
            draw_strum(x, symbol, code);
            continue;
        }
        if (code == deco_free_text) {
            if (output_mode == OutputMode::continuous) {
                // A free text raises the reported top to the symbol's ymax, which in turn raises
                // the gchord_base set by draw_tab_symbols.
                top = std::max(top, static_cast<float>(symbol.ymax));
                const std::string text =
                    k < static_cast<int>(symbol.decorations.texts.size()) ? symbol.decorations.texts[k] : std::string();
                draw_text_decoration(x, text, staff_height(current_voice, 0));
            }
            continue;
        }
        if (measure_only)
            continue;
        // These signs all stand at the same height and do not raise top, so two of them on one
        // symbol share a place. A code not listed draws nothing.
        switch (code) {
        case 2:
            draw_deco_stacc(x, above);
            break;
        case 5:
            draw_deco_hold(x, above);
            break;
        case 12:
            draw_deco_segno(x, above);
            break;
        case 15:
            draw_deco_coda(x, above);
            break;
        case 204:
            draw_deco_att(x, above);
            break;
        case 208:
            draw_deco_trill(x, above);
            break;
        default:
            break;
        }
    }
    top_out = top;
}
