// The tablature line pass: lines, symbols by type, the rhythm groups, then
// ties, slurs and tuplets, chord diagrams and texts above, finger texts below.
#include "render/tab_draw.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "notation/engine_flags.h"
#include "notation/format.h"
#include "notation/tab_parser.h"
#include "notation/text_measure.h"
#include "platform/console.h"
#include "platform/device_context.h"
#include "render/geometry.h"
#include "render/graphics.h"
#include "render/output.h"
#include "render/staff_draw.h"
#include "render/staff_texts.h"
#include "render/tab_counts.h"
#include "render/tab_rhythm.h"
#include "render/ties_slurs.h"

namespace {

int line_count() { return static_cast<int>(line_symbols.size()); }
bool note_or_rest(const SymbolRecord& s) { return s.type == NOTE || s.type == REST; }
// The stored count is cut to the array's size, so loops up to this value stay inside heads.
int heads_of(const SymbolRecord& s) { return std::min<int>(s.head_count, static_cast<int>(s.heads.size())); }

// Whether a note shows its frets (a strummed chord may show its arrow alone).
bool shows_frets(const SymbolRecord& s) { return current_format.showstroke || !has_strum_mark(s) || heads_of(s) < 2; }

TabChordDiagram& chord_diagram()
{
    // Built on first use, so a function can be registered at start-up whatever order the files are
    // initialised in.
    static TabChordDiagram draw;
    return draw;
}

// The drawn range cut to the line.
bool drawn_range(int& first, int& last)
{
    // The range can come out empty, with first greater than last; callers must test the result
    // before using either.
    first = std::max(draw_first, 0);
    last = std::min(draw_last, line_count() - 1);
    return first <= last;
}

// Only standardtab shows what a note holds; the other styles show its ties.
void draw_line_note(int i)
{
    // Order within the note: graces, frets and dashes, gap strokes, then the stem. A strummed
    // chord whose frets are hidden loses its gap strokes too but keeps its stem.
    SymbolRecord& s = line_symbols[i];
    const int n = line_count();
    const float space = i + 1 < n ? line_symbols[i + 1].x - s.x : s.right_width;
    // The first symbol has nothing before it, so its room is measured from the line's start.
    // fret_number_gaps works out the same value and must change with this one.
    const float room = i == 0 ? s.x : s.x - line_symbols[i - 1].x;
    const bool frets = shows_frets(s);
    if (s.grace.count > 0)
        draw_tab_graces(s.x, space, room, s);
    draw_standardtab_note(s.x, space, room, s, frets);
    if (frets)
        draw_chord_gap_lines(s.x, s);
    draw_chord_stem(s.x, s);
}

// Called for each note and rest in order, with group and in_group kept by the caller between
// calls. A symbol marked beam_start opens a group, and the call that reaches group.end draws it,
// so the rhythm comes after the frets of its last note. A group of one symbol opens and closes in
// the same call.
void rhythm_grouping(int i, int beat, BeamGeometry& group, bool& in_group)
{
    const SymbolRecord& s = line_symbols[i];
    if (s.beam_start)
        in_group = open_rhythm_group(i, group) == 1;
    if (in_group && i >= group.end) {
        draw_rhythm_group(group, beat);
        in_group = false;
    }
}

// The chord names of a standardtab voice: a diagram for a plain chord name
// that a chord list knows, else the text, its first line lowest.
void draw_chords_above(int first, int last)
{
    const float s = current_format.tabstringsep;
    const float size = current_format.gchordfont.size;
    // Five spaces up is the top line; gchordspace is the distance above it.
    const float base = 5 * s + current_format.gchordspace;
    ps_setfont_spec(current_format.gchordfont);
    for (int i = first; i <= last; ++i) {
        SymbolRecord& sym = line_symbols[i];
        if (!note_or_rest(sym) || sym.text[0] == '\0')
            continue;
        // When no list knows the name the call returns false and the text is drawn instead. When a
        // diagram is drawn, gchord_base keeps the value that draw_tab_symbols took from the
        // decorations.
        if (sym.text_kind == 2 && draw_tab_chord_diagram(sym.text, sym.x, base))
            continue;
        const std::vector<std::string> lines = split_gchord_lines(sym.text);
        float w = 0;
        for (const std::string& line : lines) {
            float lw = 0;
            text_width(line, nullptr, lw, nullptr, false, true);
            w = std::max(w, lw);
        }
        // The text starts left of the note by 40 percent of its widest line, at most 8 units. A
        // width of 10 gives 4, while 30 would give 12 and is cut to 8.
        const float indent = std::min(0.4f * w * size, 8.0f);
        sym.gchord_base = base;
        for (std::size_t k = 0; k < lines.size(); ++k)
            draw_text_with_accidentals(lines[k], sym.x - indent, base + static_cast<float>(k) * size);
    }
}

// Finger texts below the rhythm; returns the new bottom.
float draw_finger_texts(int first, int last, float bottom)
{
    const float size = current_format.gchordfont.size;
    const float space = current_format.tab_btextspace;
    int most_lines = 0;
    bool font_set = false;
    for (int i = first; i <= last; ++i) {
        SymbolRecord& sym = line_symbols[i];
        if (!note_or_rest(sym) || sym.text2[0] == '\0')
            continue;
        // The font is set at the first text found, so a line without finger texts leaves it alone.
        if (!font_set)
            ps_setfont_spec(current_format.gchordfont);
        font_set = true;
        const std::vector<std::string> lines = split_gchord_lines(sym.text2);
        float w = 0;
        if (lines.size() == 1) {
            text_width(lines[0], nullptr, w, nullptr, false, true);
        } else {
            for (const std::string& line : lines) {
                float sum = 0;
                for (char c : line)
                    sum += char_width(static_cast<unsigned char>(c), true);
                w = std::max(w, sum);
            }
        }
        const float indent = std::min(0.4f * w * size, 8.0f);
        // Each text hangs from the same incoming bottom, whatever its neighbours hold. With bottom
        // -30, size 12 and space 4 the first line lies at -46 and a second at -58.
        const float top = bottom - size - space;
        sym.finger_text_top = top;
        for (std::size_t m = 0; m < lines.size(); ++m)
            draw_text_with_accidentals(lines[m], sym.x - indent, top - static_cast<float>(m) * size);
        most_lines = std::max(most_lines, static_cast<int>(lines.size()));
    }
    // The symbol with the most lines decides. In the same example two lines give -30 - 24 - 4 =
    // -58, the base of the lower line.
    if (most_lines > 0)
        bottom -= static_cast<float>(most_lines) * size + space;
    return bottom;
}

}   // namespace

// Needs the draw range to be set already. It repeats the choices made when the notes are drawn, so
// a change to where or when a fret number appears must be made here too.
std::vector<TabLineGap> fret_number_gaps()
{
    std::vector<TabLineGap> gaps;
    int first = 0, last = -1;
    if (tab_style() != TAB_STANDARD || !drawn_range(first, last))
        return gaps;
    const float size = current_format.tabfont.size;
    ps_gsave();
    ps_setfont_spec(current_format.tabfont);
    const auto add = [&](float x, int string, int fret_code) {
        // Strings outside 1 to 6 have no line to interrupt and show no number.
        if (string < 1 || string > 6)
            return;
        float w = 0;
        text_width(fret_text(fret_code), nullptr, w, nullptr, false, true);
        // The width is per unit of font size. At 0.5 and size 14 the number is 7 wide, so the gap
        // reaches 3.5 + 1 = 4.5 to each side.
        const float half = w * size / 2 + 1;
        gaps.push_back(TabLineGap{6 - string, x - half, x + half});
    };
    for (int i = first; i <= last; ++i) {
        const SymbolRecord& sym = line_symbols[i];
        if (sym.type != NOTE)
            continue;
        if (sym.grace.count > 0) {
            const float room = i == 0 ? sym.x : sym.x - line_symbols[i - 1].x;
            // This is empty when the graces do not fit, so graces that are not drawn leave no
            // holes.
            const std::vector<float> xs = tab_grace_positions(sym.x, room, sym);
            for (std::size_t j = 0; j < xs.size(); ++j)
                add(xs[j], sym.grace.pitches[j], sym.grace.accidentals[j]);
        }
        // The same test as in draw_line_note: a chord that shows its arrow alone keeps its lines
        // whole.
        if (shows_frets(sym))
            for (int h = 0; h < heads_of(sym); ++h)
                add(sym.x, sym.heads[h].pitch, sym.heads[h].accidental);
    }
    ps_grestore();
    return gaps;
}

void set_tab_chord_diagram(TabChordDiagram draw) { chord_diagram() = std::move(draw); }

// Returns false for a null name or when no function is registered, which callers take as an
// unknown chord.
bool draw_tab_chord_diagram(const char* name, float x, float base)
{
    const TabChordDiagram& draw = chord_diagram();
    return draw && name && draw(name, x, base);
}

// An invalid current voice counts as standardtab.
int tab_style() { return is_voice_index(current_voice) ? voice_table[current_voice].key.clef_type : TAB_STANDARD; }

int tab_string_line(int string)
{
    switch (tab_style()) {
    case 52:
    case 53:
    case 58:
    case 59:
        return 7 - string;
    case 54:
    case 56:
        return string + 1;
    case 55:
    case 57:
        return string + 2;
    default:
        return string;
    }
}

float tab_text_offset() { return tab_style() == TAB_FRENCH ? 0 : current_format.tabstringsep / 4; }

int highest_string(const SymbolRecord& s)
{
    if (s.type != NOTE)
        return 0;
    int h = 0;
    for (int i = 0; i < heads_of(s); ++i)
        h = std::max(h, s.heads[i].pitch);
    return std::min(h, tab_string_limit);
}

int lowest_string(const SymbolRecord& s)
{
    if (s.type != NOTE)
        return tab_string_limit;
    int l = tab_string_limit;
    for (int i = 0; i < heads_of(s); ++i)
        l = std::min(l, s.heads[i].pitch);
    return std::min(l, tab_string_limit);
}

int head_on_string(const SymbolRecord& s, int k)
{
    for (int i = 0; i < heads_of(s); ++i)
        if (s.heads[i].pitch == k)
            return i;
    return -1;
}

int next_string_up(const SymbolRecord& s, int k)
{
    const int style = tab_style();
    const int heads = s.type == NOTE ? heads_of(s) : 0;
    if (style == TAB_FRENCH || style == TAB_GUITAR || style == TAB_STANDARD) {
        // Here 0 stands for nothing found yet, as well as for the result when no string is higher.
        // For a chord on strings 1, 3 and 4 with k = 1 the answer is 3, whatever the order of the
        // heads.
        int best = 0;
        for (int i = 0; i < heads; ++i) {
            const int string = s.heads[i].pitch;
            if (string > k && (best == 0 || string < best))
                best = string;
        }
        return std::min(best, tab_string_limit);
    }
    // Styles that count their lines the other way.
    int b = 0;
    for (int i = 0; i < heads; ++i) {
        const int string = s.heads[i].pitch;
        if (string < 6 - k)
            b = std::max(b, string);
    }
    return b >= 6 ? 0 : 6 - b;
}

int has_strum_mark(const SymbolRecord& s)
{
    const int count = std::min<int>(s.decorations.count, static_cast<int>(s.decorations.codes.size()));
    for (int k = 0; k < count; ++k)
        if (is_strum_code(s.decorations.codes[k]))
            return 1;
    return 0;
}

// Settles the draw range, draws the lines, then the symbols from left to right with their rhythm,
// and last what spans several symbols or depends on them. The device's background mode is changed
// for the duration and put back before the end.
void draw_tab_symbols(float below, float staff_length, float& bottom_out, float& done_out)
{
    const float s = current_format.tabstringsep;
    const bool standard = tab_style() == TAB_STANDARD;
    // A quarter note, with 192 as a whole, when no voice gives a metre.
    int beat = 48;
    if (is_voice_index(current_voice))
        beat = rhythm_beat(voice_table[current_voice].meter.numerator, voice_table[current_voice].meter.denominator);
    const int n = line_count();
    // Must come before fret_number_gaps and the symbol loop, which both read draw_first and
    // draw_last.
    set_draw_range(n);

    lorv::BkMode old_mode = lorv::BkMode::Opaque;
    const bool drawing = !measure_only && graphics.dc;
    // With a transparent background, texts do not blank the lines they are written over.
    if (drawing)
        old_mode = graphics.dc->set_bk_mode(lorv::BkMode::Transparent);
    // The lines stop short of every fret number: a struck-through 0 reads as 8.
    if (!measure_only)
        draw_tab_lines_with_gaps(staff_length, s, tab_line_count, fret_number_gaps());

    BeamGeometry group;
    bool in_group = false;
    for (int i = draw_first; i <= draw_last && i < n; ++i) {
        SymbolRecord& sym = line_symbols[i];
        switch (sym.type) {
        case HIDDEN:
            break;
        case NOTE:
            if (standard) {
                draw_line_note(i);
                // Follows the note's own drawing because it may close the group and draw the
                // rhythm at once.
                rhythm_grouping(i, beat, group, in_group);
            }
            break;
        case REST: {
            if (standard)
                rhythm_grouping(i, beat, group, in_group);
            float gchord_base = 0;
            draw_rest(sym.x, sym.y, sym, gchord_base);
            sym.gchord_base = gchord_base;
            break;
        }
        case BAR:
            // Endings are just recorded here; draw_tab_endings needs the line's full set and runs
            // after the loop.
            if (sym.value_b != 0)
                record_ending(i);
            draw_tab_bar(sym.x, sym);
            break;
        case CLEF:
            break;
        case TIMESIG:
            draw_tab_timesig(sym.x, sym);
            // A change of metre within the line applies to the groups drawn from here on.
            beat = rhythm_beat(sym.value_a, sym.value_b);
            break;
        case KEYSIG:
            if (!measure_only)
                draw_tab_clef(sym.x, tab_line_count);
            break;
        case STAFF_END:
            draw_staff_end_mark(sym.x, 0, staff_height(current_voice, 0));
            break;
        default:
            lorv::console_printf(">>> cannot draw symbol type %d\n", sym.type);
            // Leaves the switch and the rest of this pass, so an unknown symbol gets no
            // decorations and its gchord_base is untouched.
            continue;
        }
        float top = 0;
        draw_tab_decorations(sym.x, sym, top);
        // One text height below the top of the decorations. For chord texts in standardtab
        // draw_chords_above replaces this value later.
        sym.gchord_base = top - current_format.gchordfont.size;
    }

    // Bar numbers and endings belong to the whole system, so just the first selected voice draws
    // them.
    const bool top_voice = current_voice == first_selected_voice;
    if (top_voice)
        draw_tab_bar_numbers();
    draw_tab_tuplets();
    draw_tab_ties();
    draw_tab_slurs();

    int first = 0, last = -1;
    const bool any = drawn_range(first, last);
    const VoiceRecord* voice = is_voice_index(current_voice) ? &voice_table[current_voice] : nullptr;
    if (any && standard && voice && voice->show_gchords)
        draw_chords_above(first, last);
    // One space under the bottom line plus the height of the stems. With s = 10, a stem height of
    // 20 and below = 5, bottom_out is -35 when there are no finger texts.
    float bottom = -s - current_format.tabstemheight;
    if (any && standard && voice && voice->show_fingers)
        bottom = draw_finger_texts(first, last, bottom);
    if (top_voice)
        draw_tab_endings();

    if (drawing)
        graphics.dc->set_bk_mode(old_mode);
    bottom_out = bottom - below;
    // Voices other than the first record endings without drawing them, so the count is cleared
    // here for every voice; otherwise they would turn up in the next one drawn.
    ending_count = 0;
    done_out = 0;
}
