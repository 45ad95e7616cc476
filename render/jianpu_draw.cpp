// The jianpu line pass and the drawing of its notes, rests and continuation
// beats: digits, octave dots, underlines, dashes, augmentation dots,
// accidentals, grace notes and beam lines.
#include "render/jianpu_draw.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "notation/diagnostics.h"
#include "notation/engine_flags.h"
#include "notation/format.h"
#include "notation/text_measure.h"
#include "platform/console.h"
#include "render/beams.h"
#include "render/geometry_range.h"
#include "render/glyphs.h"
#include "render/graphics.h"
#include "render/jianpu_prepare.h"
#include "render/jianpu_ties.h"
#include "render/jianpu_widths.h"
#include "render/layout_geometry.h"
#include "render/output.h"
#include "render/spacing.h"
#include "render/staff_draw.h"
#include "render/staff_texts.h"
#include "render/ties_slurs.h"

namespace {

// Walks the symbols of a line in order, draws each beat at its stored x, then runs the passes that
// use what the walk left behind. draw_jianpu_voice drives this: beats go through draw_line_beat to
// draw_jianpu_note, which stacks the heads through draw_jianpu_head and hands back the height
// where a chord text may stand. That height is kept in the symbol, so chord texts must come after
// the walk. The current beam group is file-level state, reset at the start of each line pass.
// Drawing and height measuring share the pitch helpers, so a digit and the space kept for it agree
// on the octave.
const FormatParams& fmt() { return current_format; }
float font_size() { return current_format.jianpufont.size; }

// C++ division cuts toward zero, so a negative quotient with a remainder is lowered by one: -1 / 7
// is 0 in C++ but -1 here. jianpu_octave needs this for pitches below -33, where its dividend
// turns negative.
int floor_div(int a, int b)
{
    const int q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The caller has already scaled the coordinate system, so x and y are in scaled units. A value
// outside the five accidentals draws nothing.
void draw_accidental(int accidental, float x, float y)
{
    switch (accidental) {
    case ACC_SHARP:
        draw_sharp(x, y);
        break;
    case ACC_NATURAL:
        draw_natural(x, y);
        break;
    case ACC_FLAT:
        draw_flat(x, y);
        break;
    case ACC_DOUBLE_SHARP:
        draw_double_sharp(x, y);
        break;
    case ACC_DOUBLE_FLAT:
        draw_double_flat(x, y);
        break;
    default:
        break;
    }
}

void horizontal_line(float x, float y, float length)
{
    ps_moveto(x, y);
    ps_rlineto(length, 0);
}

void disc(float x, float y, float r)
{
    ps_moveto(x, y);
    ps_fill_circle(r);
}

// Heights of the underlines of a length class, lowest first.
int underline_heights(int length_class, float y0, float b, float out[4])
{
    const int n = jianpu_underline_count(length_class);
    // The last entry lies at y0 and each earlier one 2b lower. Three lines give y0 - 4b, y0 - 2b,
    // y0. The count is at most 4, which is what the out array holds.
    for (int k = 0; k < n; ++k)
        out[k] = y0 - 2.0f * b * static_cast<float>(n - 1 - k);
    return n;
}

// Lines are H wide and centred on x, the same centre as the digit. A class without underlines
// draws nothing, so callers need not test for it.
void draw_underlines(float x, int length_class, float H)
{
    float heights[4];
    const int n = underline_heights(length_class, -fmt().jpbeamnotespace, fmt().jpbeamspace, heights);
    for (int k = 0; k < n; ++k)
        horizontal_line(x - H / 2, heights[k], H);
}

// ---- Line-pass state ----------------------------------------------------------
BeamGeometry beam;
// True from the first symbol of a group for which compute_beam succeeded until the symbol at
// beam.end has been drawn. The contents of beam matter only while this is true.
bool in_beam_group = false;

// Draws one beat and stores its results in the symbol. Symbols must be passed in ascending order,
// because the beam group opened at one index is closed at a later one.
void draw_line_beat(int i)
{
    SymbolRecord& s = line_symbols[i];
    // Space wanted and space present are both taken against the previous symbol in the line. The
    // first symbol has no neighbour, so its own left width and its x stand in.
    const float need = i == 0 ? s.left_width : s.left_width + line_symbols[i - 1].right_width;
    const float room = i == 0 ? s.x : s.x - line_symbols[i - 1].x;
    // A symbol that both starts and ends a group stands alone and gets no joined lines. If
    // compute_beam returns false, the group is not opened either.
    if (s.beam_start && !s.beam_end && compute_beam(i, beam))
        in_beam_group = true;
    float gchord_base = 0;
    const int result = draw_jianpu_note(s.x, need, room, s, in_beam_group ? 0 : 1, gchord_base);
    // draw_jianpu_chord_texts reads this height later in the same line pass.
    s.gchord_base = gchord_base;
    s.decorations.extent = static_cast<float>(result);
    // The joined lines wait until the last symbol of the group is drawn. Testing with >= closes
    // the group even if the index equal to beam.end was skipped, for instance as a hidden symbol.
    if (in_beam_group && i >= beam.end) {
        in_beam_group = false;
        draw_jianpu_beam_lines(beam);
    }
}

// Sets chord texts above the notes and rests in the draw range. It adds to the gchord_base left by
// draw_line_beat, so it must run once after the walk; a second run without a new walk would raise
// the texts again.
void draw_jianpu_chord_texts()
{
    ps_setfont_spec(fmt().gchordfont);
    const float size = fmt().gchordfont.size;
    const int n = static_cast<int>(line_symbols.size());
    for (int i = std::max(draw_first, 0); i <= draw_last && i < n; ++i) {
        SymbolRecord& s = line_symbols[i];
        if ((s.type != NOTE && s.type != REST) || s.text[0] == '\0')
            continue;
        std::string_view text(s.text);
        // These texts belong to draw_below_annotations, which draw_jianpu_voice calls near its
        // end.
        if (annotation_below(text))
            continue;
        const std::vector<std::string> lines = split_gchord_lines(text);
        float w = 0;
        // A text of several lines is measured line by line and the widest one counts, so all its
        // lines share one left edge.
        if (lines.size() == 1) {
            text_width(text, nullptr, w, nullptr, true, true);
        } else {
            for (const std::string& line : lines) {
                float lw = 0;
                text_width(line, nullptr, lw, nullptr, true, true);
                w = std::max(w, lw);
            }
        }
        // Widths come back for a font of size 1, hence the factor.
        w *= size;
        // The text starts left of the note by 0.4 of its width, but by no more than 8: a width of
        // 10 shifts it by 4, a width of 30 by 8 instead of 12.
        const float indent = std::min(0.4f * w, 8.0f);
        s.gchord_base += fmt().gchordspace;
        const int k = static_cast<int>(lines.size());
        // The last line stands on the base and earlier ones above it. With three lines the first
        // is at base + 2 size.
        for (int m = 0; m < k; ++m)
            draw_text_with_accidentals(lines[m], s.x - indent, s.gchord_base + static_cast<float>(k - 1 - m) * size);
    }
}

}   // namespace

// ---- Pitch and length ---------------------------------------------------------
int jianpu_digit(int pitch)
{
    // Adding 7 after the first remainder keeps the result in 0..6 for negative sums too. Pitch 16
    // gives 715 % 7 = 1; pitch 22 gives 721 % 7 = 0, which is shown as 7.
    const int r = ((pitch + 699) % 7 + 7) % 7;
    return r == 0 ? 7 : r;
}

// Pitch 22 gives 55 / 7 = 7 and so octave 0, pitch 23 gives 56 / 7 = 8 and so 1, pitch 15 gives 48
// / 7 = 6 and so -1.
int jianpu_octave(int pitch) { return floor_div(pitch + 33, 7) - 7; }

const char* jianpu_head_text(const SymbolRecord& symbol, int head)
{
    static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7"};
    if (symbol.type != NOTE && symbol.type != JIANPU_CONTINUATION)
        return "0";
    // A head index outside the symbol's used heads reads as a rest instead of reaching past them.
    if (head < 0 || head >= used_heads(symbol))
        return "0";
    const int pitch = symbol.heads[head].pitch;
    if (pitch > 500)
        return "X";
    return digits[jianpu_digit(pitch)];
}

// Rounds a length down to its class. A length under 3, zero and negative ones included, falls into
// the longest class.
int jianpu_length_class(int length)
{
    if (length < 3)
        return 384;
    if (length < 6)
        return 3;
    if (length < 12)
        return 6;
    if (length < 24)
        return 12;
    if (length < 48)
        return 24;
    if (length < 96)
        return 48;
    if (length >= 384)
        return 384;
    // From 96 on the classes are 48 apart: 200 gives 96 + 48 * 2 = 192. Dotted short lengths fall
    // to their base value, so 36 is class 24 and keeps one underline.
    return 96 + 48 * ((length - 96) / 48);
}

int jianpu_underline_count(int length_class)
{
    switch (length_class) {
    case 3:
        return 4;
    case 6:
        return 3;
    case 12:
        return 2;
    case 24:
        return 1;
    default:
        return 0;
    }
}

// One dash for each 48 beyond the first: class 96 has 1, 144 has 2, 192 has 3 and 384 has 7. Class
// 48 and shorter have none.
int jianpu_dash_count(int length_class) { return length_class >= 96 ? std::min((length_class - 48) / 48, 7) : 0; }

// The result is above zero for every count, so callers can divide by it to undo the scale. Four
// heads give 0.5.
float jianpu_chord_scale(int head_count)
{
    if (output_mode == OutputMode::continuous || head_count <= 1)
        return 1;
    if (head_count == 2)
        return 0.75f;
    return 2.0f / static_cast<float>(head_count);
}

// ---- Heights and widths -------------------------------------------------------
float jianpu_head_height(const SymbolRecord& symbol, int i)
{
    const float S = font_size();
    int o = 0;
    // Only symbols that show a pitched digit have an octave. A plain rest or continuation goes on
    // with octave 0, and other symbol types take a flat 1.5 S.
    if (symbol.type == NOTE || shows_digit(symbol)) {
        if (i >= 0 && i < used_heads(symbol))
            o = jianpu_octave(symbol.heads[i].pitch);
    } else if (symbol.type != REST && symbol.type != JIANPU_CONTINUATION) {
        return 1.5f * S;
    }
    int dots = 0;
    int lines = 0;
    // Head 0 counts only dots above it. Its low dots and underlines hang below the baseline and
    // add nothing to the height. Higher heads have their lower marks inside the stack, so both
    // directions and the underlines count.
    if (i == 0) {
        dots = o >= 1 && o <= 7 ? o : 0;
    } else {
        const int a = std::abs(o);
        dots = a >= 1 && a <= 7 ? a : 0;
        // The length must match exactly here, unlike in jianpu_length_class: a head of length 36
        // adds no underline height.
        const int length = i >= 0 && i < used_heads(symbol) ? symbol.heads[i].length : 0;
        switch (length) {
        case 3:
            lines = 4;
            break;
        case 6:
            lines = 3;
            break;
        case 12:
            lines = 2;
            break;
        case 24:
            lines = 1;
            break;
        default:
            break;
        }
    }
    return S + 2.0f * static_cast<float>(dots) * fmt().jpoctavedotspace + static_cast<float>(lines) * fmt().jpbeamspace;
}

float jianpu_symbol_top(const SymbolRecord& symbol)
{
    const int n = used_heads(symbol);
    if (output_mode == OutputMode::continuous) {
        float sum = 0;
        for (int h = 0; h < n; ++h)
            sum += jianpu_head_height(symbol, h);
        return sum;
    }
    // Outside continuous mode the stack is squeezed, so at most two heads are summed. Two plain
    // heads of height S give 2S * 2/3 = 4S/3.
    float sum = jianpu_head_height(symbol, 0);
    if (n >= 2)
        sum += jianpu_head_height(symbol, 1);
    if (n == 2)
        sum *= 2.0f / 3.0f;
    return sum;
}

float jianpu_note_width(const SymbolRecord& symbol)
{
    const int length = symbol.length;
    // Counts cells of one digit width: the digit, its dots, and one cell for each dash of the
    // lengths named below. Length 96 without dots takes 2 cells, length 192 takes 4.
    int n = symbol.dots + 1;
    if (length >= 96 && length <= 143)
        n = symbol.dots + 2;
    else if (length >= 144 && length <= 191)
        n = symbol.dots + 3;
    else if (length == 192)
        n = symbol.dots + 4;
    return jianpu_digit_width() * static_cast<float>(n);
}

// ---- One digit ----------------------------------------------------------------
void draw_jianpu_head(float x, float, float, const SymbolRecord& symbol, int head, int level)
{
    if (measure_only)
        return;
    const FormatParams& f = fmt();
    const float S = font_size();
    const float H = S / 2;
    const int heads = used_heads(symbol);
    const float v = jianpu_chord_scale(heads);
    const float yl = static_cast<float>(level) * 4.0f * S / 3.0f;

    ps_gsave();
    ps_setfont_spec(f.jianpufont);
    ps_setfont_width(S, H);

    // A continuation beat without a digit is a single dash at half the digit height. The early
    // return needs its own ps_grestore to balance the save above.
    if (symbol.type == JIANPU_CONTINUATION && !shows_digit(symbol)) {
        if (level == 0) {
            ps_setlinewidth(f.jpextendthickness);
            horizontal_line(x - H / 2, H + yl, H);
        }
        ps_grestore();
        return;
    }

    // The last head of a chord is lifted by one unit on the page: for two heads 1 / 0.75 is added,
    // and the scale of 0.75 turns that back into 1.
    const float ytext = (v != 1 && head == heads - 1) ? yl + 1 / v : yl;
    ps_moveto(x, ytext);
    ps_cshow(jianpu_head_text(symbol, head));

    ps_setlinewidth(f.jpbeamthickness);
    const int c = jianpu_length_class(symbol.length);
    const int u = jianpu_underline_count(c);
    const float b = f.jpbeamspace;
    if (level == 0) {
        // Cancels the chord scale, so that underlines and dashes keep the same distances under a
        // chord as under a single digit.
        ps_scale(1, 1 / v);
        draw_underlines(x, c, H);
        const int dashes = jianpu_dash_count(c);
        if (dashes > 0) {
            ps_setlinewidth(f.jpextendthickness);
            // Dashes and the gaps between them are both H long. The first spans x + 1.5 H to x +
            // 2.5 H, the second x + 3.5 H to x + 4.5 H.
            for (int k = 0; k < dashes; ++k)
                horizontal_line(x + (1.5f + 2.0f * static_cast<float>(k)) * H, H, H);
            ps_setlinewidth(f.jpbeamthickness);
        }
        ps_scale(1, v);
    }

    // An X head has no real pitch, so an octave worked out from it would set meaningless dots.
    const bool x_head = head >= 0 && head < heads && symbol.heads[head].pitch > 500;
    if ((symbol.type == NOTE || shows_digit(symbol)) && head >= 0 && head < heads && !x_head) {
        const int o = jianpu_octave(symbol.heads[head].pitch);
        const float r = S * 0.05f * f.jpoctavedotsize;
        // The spacing is cut to a whole number before doubling, so a setting of 2.6 puts the dots
        // 4 apart.
        const float step = 2.0f * std::trunc(f.jpoctavedotspace);
        if (o > 0 && o <= 7) {
            const float hi = S + yl + f.jphighoctavenotespace;
            for (int k = 0; k < o; ++k)
                disc(x, hi + step * static_cast<float>(k), r);
        } else if (o < 0 && o >= -7) {
            // Low dots start under the lowest underline. With three underlines that line lies 4b
            // below the first one, which is the (2u - 2) b term. This must stay in step with
            // underline_heights.
            const float lo = u == 0
                ? yl - f.jplowoctavenotespace
                : yl - f.jpbeamnotespace - static_cast<float>(2 * u - 2) * b - f.jplowoctavebeamspace;
            for (int k = 0; k < -o; ++k)
                disc(x, lo - step * static_cast<float>(k), r);
        }
    }

    if (level == 0 && symbol.dots > 0) {
        ps_setlinewidth(f.jpbeamthickness);
        // At these two lengths the dashes already show the extra half, so no disc is drawn, though
        // the position still moves on.
        const bool shown_by_dash = symbol.length == 144 || symbol.length == 288;
        float xd = x + f.jprhythmdotxshift * H;
        const float yd = f.jprhythmdotyshift * S + yl;
        for (int k = 0; k < symbol.dots; ++k) {
            if (!shown_by_dash)
                disc(xd, yd, f.jprhythmdotsize);
            // The underline is repeated below each dot, so the value line runs on beneath a dotted
            // short note. It needs the same undoing of the chord scale as under the digit.
            ps_scale(1, 1 / v);
            draw_underlines(xd, c, H);
            ps_scale(1, v);
            xd += f.jprhythmdotspace * H;
        }
    }

    if (head >= 0 && head < heads && symbol.type == NOTE) {
        const int accidental = symbol.heads[head].accidental;
        const float a = f.jpaccscale;
        // A scale of zero or less draws no accidental, which also keeps the divisions below from
        // dividing by zero.
        if (accidental >= ACC_SHARP && accidental <= ACC_DOUBLE_FLAT && a > 0) {
            ps_scale(a, a);
            // The position is divided by a because the scale applies to it as well. The glyph thus
            // lands at x - H and 0.75 S above the head's level, whatever its size.
            draw_accidental(accidental, (x - H) / a, (0.75f * S + yl) / a);
            ps_scale(1 / a, 1 / a);
        }
    }
    ps_grestore();
}

// ---- Grace notes --------------------------------------------------------------
void draw_jianpu_graces(float x, float, float, const SymbolRecord& symbol)
{
    const GraceNotes& g = symbol.grace;
    // The stored count is held to the pitches present, so the loops below cannot run past them.
    // Missing accidentals read as 0 through accidental_of.
    const int count = std::clamp(g.count, 0, static_cast<int>(g.pitches.size()));
    if (count == 0 || measure_only)
        return;
    const FormatParams& f = fmt();
    const float S = font_size();
    const float scale = f.jpgracescale;
    const float gs = S * scale;
    FontSpec grace_font = f.jianpufont;
    grace_font.size = gs;
    const auto accidental_of = [&](int k) { return k < static_cast<int>(g.accidentals.size()) ? g.accidentals[k] : 0; };

    // The small font is set inside a save and restore, so measuring with it leaves the caller's
    // font as it was.
    ps_gsave();
    ps_setfont_spec(grace_font);
    float zero = 0;
    text_width("0", nullptr, zero, nullptr, false, false);
    ps_grestore();
    const float gw = zero * gs;
    const float t = f.jpoctavedotspace * scale * 1.5f;
    const float rg = S * 0.05f * f.jpoctavedotsize * scale;
    const float yu = f.jpgraceyshift * gs;

    bool main_accidental = false;
    for (int h = 0; h < used_heads(symbol); ++h)
        main_accidental = main_accidental || symbol.heads[h].accidental != 0;
    // Graces before the note move left by a further digit width when a main head carries an
    // accidental, which stands in that space.
    const float a = main_accidental ? std::trunc(gw) : 0;

    std::vector<float> position(count);
    if (g.style == 1) {
        // Filled from the last grace, nearest the note, back to the first. With x = 100, a digit
        // width of 6, a shift factor of 1 and no accidentals, two graces stand at 94 and 88. An
        // accidental on the last one moves the first to 82.
        float p = std::trunc(x - gw * f.jpgracexshift - a);
        for (int k = count - 1; k >= 0; --k) {
            position[k] = p;
            p = std::trunc(p - gw);
            if (accidental_of(k) != 0)
                p = std::trunc(p - gw);
        }
    } else {
        float p = std::trunc(x + gw * f.jpgracexshift);
        for (int k = 0; k < count; ++k) {
            position[k] = p;
            p = std::trunc(p + gw);
            if (accidental_of(k) != 0)
                p = std::trunc(p + gw);
        }
    }

    // Finds the largest number of low octave dots in the group. All digits are raised by that
    // amount, so they share one baseline and the dots have room above the value lines.
    int lowest = 0;
    for (int k = 0; k < count; ++k) {
        const int o = jianpu_octave(g.pitches[k]);
        if (o < 0 && o >= -7 && g.pitches[k] <= 500)
            lowest = std::max(lowest, -o);
    }
    const float yg = std::trunc(2.0f * static_cast<float>(lowest) * t + yu);

    for (int k = 0; k < count; ++k) {
        const int pitch = g.pitches[k];
        ps_gsave();
        ps_setfont_spec(grace_font);
        ps_moveto(position[k], yg);
        static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7"};
        ps_cshow(pitch > 500 ? "X" : digits[jianpu_digit(pitch)]);
        const int o = pitch > 500 ? 0 : jianpu_octave(pitch);
        if (o > 0 && o <= 7) {
            const float hi = yg + f.jphighoctavenotespace + gs;
            for (int d = 0; d < o; ++d)
                disc(position[k], hi + 2 * t * static_cast<float>(d), rg);
        } else if (o < 0 && o >= -7) {
            const float lo = yg - f.jplowoctavenotespace;
            for (int d = 0; d < -o; ++d)
                disc(position[k], lo - 2 * t * static_cast<float>(d), rg);
        }
        const float as = f.jpaccscale * scale;
        const int acc = accidental_of(k);
        if (acc >= ACC_SHARP && acc <= ACC_DOUBLE_FLAT && as > 0) {
            ps_scale(as, as);
            draw_accidental(acc, (position[k] - gw) / as, (yg + gs) / as);
            ps_scale(1 / as, 1 / as);
        }
        ps_grestore();
    }

    const float left = position[0] - gw / 2;
    const float right = position[count - 1] + gw / 2;
    horizontal_line(left, yu, right - left);
    horizontal_line(left, yu - t, right - left);
    // The hook leaves the middle of the lower line, drops half the small font size and bends
    // toward the main note: right for graces before it, left for graces after it.
    const float m = (position[0] + position[count - 1]) / 2;
    const float yh = yu - t;
    ps_moveto(m, yh);
    const float end_x = g.style == 1 ? m + gs / 2 : m - gs / 2;
    ps_curveto(m, yh, m, yh - gs / 2, end_x, yh - gs / 2);
}

// ---- Beam lines -----------------------------------------------------------------
void draw_jianpu_beam_lines(const BeamGeometry& group)
{
    if (measure_only)
        return;
    const int n = static_cast<int>(line_symbols.size());
    // The group is cut to the symbols present; an empty line leaves first above last and draws
    // nothing.
    const int first = std::max(group.start, 0);
    const int last = std::min(group.end, n - 1);
    if (first > last)
        return;
    const FormatParams& f = fmt();
    ps_gsave();
    ps_setlinewidth(f.jpbeamthickness);
    const auto line = [](int a, int z, float y) {
        const float x1 = line_symbols[a].stem_x;
        const float x2 = line_symbols[z].stem_x;
        ps_moveto(x1, y);
        ps_lineto(x2, y);
    };
    line(first, last, -f.jpbeamnotespace);
    for (int k = 2; k <= 4; ++k) {
        // Level k lies 2 (k - 1) jpbeamspace below the first line, the same spacing as
        // underline_heights uses for single notes.
        const float y = -(f.jpbeamnotespace + 2.0f * static_cast<float>(k - 1) * f.jpbeamspace);
        int open = -1;
        int previous = -1;
        for (int i = first; i <= last; ++i) {
            const SymbolRecord& s = line_symbols[i];
            // Bars and other symbols inside the group neither end a run nor serve as its end
            // point.
            if (s.type != NOTE && s.type != REST)
                continue;
            const bool deep = s.flags >= k;
            if (open < 0 && deep) {
                open = i;
            } else if (open >= 0 && !deep) {
                // The run ends at the last note or rest that still had the level. With flags 1, 2,
                // 2, 1 the second line opens at the second note, and the fourth note closes it at
                // the third.
                line(open, previous, y);
                open = -1;
            }
            if (open >= 0 && i == last) {
                line(open, i, y);
                open = -1;
            }
            previous = i;
        }
        // The group's last symbol is no note or rest: the run ends at the
        // last one.
        if (open >= 0)
            line(open, previous, y);
    }
    ps_grestore();
}

// ---- One note, rest or continuation -------------------------------------------
int draw_jianpu_note(float x, float need, float room, const SymbolRecord& symbol, int, float& gchord_base_out)
{
    // Graces come before the chord scale is set, so a chord does not squeeze them.
    if (symbol.grace.count > 0)
        draw_jianpu_graces(x, need, room, symbol);
    const int n = used_heads(symbol);
    const float v = jianpu_chord_scale(n);
    ps_scale(1, v);
    for (int j = 0; j < n; ++j)
        draw_jianpu_head(x, need, room, symbol, jianpu_head_at_level(symbol, j), j);
    // Undone before the decorations, whose heights are in unscaled units.
    ps_scale(1, 1 / v);
    float top = 0;
    draw_decorations_above(x, const_cast<SymbolRecord&>(symbol), top);
    const float S = font_size();
    if (output_mode == OutputMode::continuous)
        gchord_base_out = static_cast<float>(std::max(n, 1)) * S;
    else
        gchord_base_out = n >= 2 ? 2 * S : S;
    // A chord text stands clear of the decorations (a fermata, a trill).
    if (top > jianpu_decorations_floor(symbol))
        gchord_base_out = std::max(gchord_base_out, top);
    return 1;
}

// ---- The line pass --------------------------------------------------------------
void draw_jianpu_voice(lorv::DeviceContext*, float below, float& bottom_out, int, float& done_out)
{
    // State left from the previous voice or line must not leak in: an open beam group would
    // otherwise join symbols of this one.
    beam = BeamGeometry{};
    in_beam_group = false;
    lyric_lines = 0;
    const int n = static_cast<int>(line_symbols.size());
    // Must precede the loop, which reads draw_first and draw_last.
    set_draw_range(n);
    const FormatParams& f = fmt();
    const float S = font_size();

    int note_counter = lyric_note_counter_start(count_script_notes_in_range);
    for (int i = std::max(draw_first, 0); i <= draw_last && i < n; ++i) {
        SymbolRecord& s = line_symbols[i];
        if (is_script_note(s))
            ++note_counter;
        // Runs before the hidden test, so hidden notes still advance the counter and are noted for
        // the lyrics.
        note_lyric_lines(s, note_counter);
        if (s.hidden)
            continue;
        switch (s.type) {
        case HIDDEN:
            break;
        case NOTE:
        case REST:
        case JIANPU_CONTINUATION:
            draw_line_beat(i);
            break;
        case BAR: {
            if (s.value_b != 0)
                record_ending(i);
            // The bar is stretched vertically in proportion to the font: size 20 gives a factor of
            // 1, size 30 gives 1.5. A size of zero is skipped, since the scale could not be
            // undone.
            const float k = 0.05f * S;
            if (k > 0) {
                ps_scale(1, k);
                draw_jianpu_bar(s.x, s);
                ps_scale(1, 1 / k);
            }
            break;
        }
        case CLEF:
            if (s.value_a != CLEF_TREBLE && s.value_a != CLEF_BASS && s.value_a != CLEF_ALTO)
                internal_error("unknown clef type", false);
            // No clef is drawn in this notation. The value is only kept for the voice, and the
            // index test guards the table.
            if (is_voice_index(current_voice))
                voice_table[current_voice].key.clef_type = s.value_a;
            break;
        case TIMESIG:
            ps_setfont_spec(f.jianpufont);
            draw_jianpu_timesig(s.x, s);
            break;
        case KEYSIG: {
            // Of a key change only the last signature is shown.
            if ((i + 1 < n && line_symbols[i + 1].type == KEYSIG) || measure_only)
                break;
            ps_setfont_spec(f.jianpufont);
            float width = 0;
            const int signature = draw_jianpu_key(s.x + f.jpkeysigxshift, f.jpkeysigyshift, s, width);
            if (is_voice_index(current_voice))
                voice_table[current_voice].key.signature = signature;
            break;
        }
        case STAFF_END:
            draw_staff_end_mark(s.x, s.y, 24);
            break;
        default:
            lorv::console_printf(">>> cannot draw symbol type %d\n", s.type);
            break;
        }
    }

    // Bar numbers and endings belong to the line as a whole, so only the first selected voice
    // draws them.
    const bool top_voice = current_voice == first_selected_voice;
    draw_jianpu_tuplets();
    if (top_voice)
        draw_bar_numbers();
    if (is_voice_index(current_voice) && voice_table[current_voice].show_gchords)
        draw_jianpu_chord_texts();
    draw_jianpu_ties();
    draw_jianpu_slurs();
    draw_hairpins(f.jpwedgeyshift, f.jpwedgespread);
    if (top_voice)
        draw_endings();
    // Cleared for every voice, including those that did not draw their endings, so that none carry
    // over to the next pass.
    ending_count = 0;

    // Annotations below keep clear of the octave dots and value lines under the digits.
    const float marks_bottom = -0.5f * f.jianpufont.size;
    float note_bottom = marks_bottom;
    if (is_voice_index(current_voice) && voice_table[current_voice].show_gchords)
        draw_below_annotations(note_bottom);
    // The lyrics receive a bottom only if an annotation went below the starting height. At font
    // size 20 that height is -10: an annotation reaching -25 passes -25, otherwise 0 is passed.
    bottom_out = draw_line_lyrics(below, note_bottom < marks_bottom ? note_bottom : 0);
    done_out = 0;
}

void clear_beams_in_range(int start, int end, std::vector<SymbolRecord>& symbols)
{
    if (end < start)
        return;
    const int size = static_cast<int>(symbols.size());
    start = std::max(start, 0);
    end = std::min(end, size - 1);
    for (int i = start; i <= end; ++i) {
        SymbolRecord& s = symbols[i];
        if (s.type == NOTE || s.type == REST) {
            // With both flags set, draw_line_beat sees a group that ends where it starts and opens
            // no beam for it.
            s.beam_start = 1;
            s.beam_end = 1;
        }
    }
}
