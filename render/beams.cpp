// Beam groups of a staff line (see beams.h).
#include "render/beams.h"

#include <algorithm>
#include <cmath>

#include "notation/engine_flags.h"
#include "notation/score.h"
#include "notation/script_reader.h"
#include "render/glyphs.h"
#include "render/graphics.h"

namespace {

bool note_or_rest(const SymbolRecord& s) { return s.type == NOTE || s.type == REST; }

int line_count() { return static_cast<int>(line_symbols.size()); }

// The group's indexes cut to the line, so a stale or foreign record never
// reads past it.
bool group_range(const BeamGeometry& beam, int& first, int& last)
{
    // On an empty line last becomes -1, so the result is false and callers must not index with
    // first or last.
    first = std::max(beam.start, 0);
    last = std::min(beam.end, line_count() - 1);
    return first <= last;
}

int largest_flags(int first, int last)
{
    int f = 0;
    for (int i = first; i <= last; ++i)
        if (note_or_rest(line_symbols[i]))
            f = std::max(f, line_symbols[i].flags);
    return f;
}

// Shortest stem from the outer head to the beam line, before the beams.
float minimum_stem(const SymbolRecord& s)
{
    // The base length shrinks as flags grow because compute_beam adds the room for the extra beams
    // on top: a single head needs 18.6 units in total with one flag, 19.9 with two and 23.2 with
    // three.
    const bool chord = s.head_count > 1;
    if (s.flags >= 3)
        return chord ? 7.0f : 10.0f;
    if (s.flags == 2)
        return chord ? 8.0f : 12.0f;
    return chord ? 12.0f : 16.0f;
}

}   // namespace

float staff_line_snap(float y)
{
    // Adding 600, a multiple of 6, keeps the cast's argument positive for ordinary heights, so
    // truncation acts as floor. The result is the nearest multiple of 6, a tie going down: y = 10
    // gives n = 7, m = 12 and an offset of 2, while y = 9 gives m = 6 and -3.
    const int n = static_cast<int>(y + 597.999f) - 600;
    const int r = ((n % 6) + 6) % 6;
    const int m = r == 0 ? n : n + 6 - r;
    return static_cast<float>(m) - y;
}

float snap_flat_beam(int direction, int flags, float b)
{
    // Distance from the main beam's outer edge to the inner edge of the innermost beam; b is the
    // outer edge and t the inner one.
    const float inner = (flags - 1) * beam_spacing + beam_thickness;
    float e = 0, f = 0;
    if (direction == 1) {
        const float t = b - inner;
        if (t > 26)
            return b;
        e = staff_line_snap(b - 0.25f);
        f = staff_line_snap(t + 0.25f);
    } else {
        const float t = b + inner;
        if (t < -2)
            return b;
        e = staff_line_snap(t - 0.25f);
        f = staff_line_snap(b + 0.25f);
    }
    // The edge that needs the smaller move wins, and it ends a quarter unit past its line. With
    // stems up, one flag and b = 20, t is 17.4, e is -1.75 and f is 0.35, so b becomes 20.35 and
    // the lower edge 17.75, just across the line at 18.
    return e * e <= f * f ? b + e : b + f;
}

int compute_beam(int start, BeamGeometry& beam_out)
{
    const int count = line_count();
    if (start < 0 || start >= count)
        return 0;
    // The end is looked up before anything is written, so a group without one leaves the symbols
    // untouched.
    int end = -1;
    for (int i = start; i < count; ++i)
        if (line_symbols[i].beam_end) {
            end = i;
            break;
        }
    if (end < 0)
        return 0;

    // The first symbol decides for the whole group, a stem of 0 counting as up; the loop below
    // overwrites every note's and rest's stem with it.
    const int d = line_symbols[start].stem < 0 ? -1 : 1;
    int k = 0, flags = 0, n = 0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
    for (int i = start; i <= end; ++i) {
        SymbolRecord& s = line_symbols[i];
        if (!note_or_rest(s))
            continue;
        s.stem_x = s.x + 3.5f * d;
        s.stem = d;
        ++k;
        flags = std::max(flags, s.flags);
        if (s.type != NOTE)
            continue;
        // Each note asks for a beam 20 units beyond its ymax, and the sums feed a least-squares
        // line through these points. Rests count in k and flags but do not pull on the line.
        const double x = s.stem_x;
        const double y = s.ymax + 20.0 * d;
        ++n;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        syy += y * y;
    }

    // A group of fewer than two notes (or all at one x) has no slope to fit.
    double a = 0;
    const double den = sxx * n - sx * sx;
    if (n >= 2 && std::fabs(den) > 1e-9)
        a = (sxy * n - sx * sy) / den;
    if (k >= 3 && n > 0) {
        // r is the sum of squared distances left over by the fit; when the notes scatter widely
        // around the line, the slope is damped.
        const double r = syy - a * sxy - sy * (sy - sx * a) / n;
        if (r > 0 && r / (k - 2) > 0.5)
            a = 0.6 * a;
    }
    // Compresses the slope so that it stays within 0.5 either way: 0.5 becomes 0.25, and small
    // slopes hardly change.
    a = a >= 0 ? 0.5 * a / (a + 0.5) : 0.5 * a / (0.5 - a);
    if (k >= 2) {
        // An average rise under 1.2 units per gap between symbols is flattened. k is at least 2
        // here, which keeps the divisor from being zero.
        const double spread = a * (line_symbols[end].stem_x - line_symbols[start].stem_x) / (20.0 * k - 20.0);
        if (spread > -0.06 && spread < 0.06)
            a = 0;
    } else {
        a = 0;
    }
    // With no note at all the beam stands where a note on the middle line
    // would put it.
    double b = n > 0 ? (sy - sx * a) / n : 12.0 + 20.0 * d;
    if (bagpipe_key) {
        a = 0;
        b = -11;
    }

    double shortfall = 0;
    bool any = false;
    for (int i = start; i <= end; ++i) {
        const SymbolRecord& s = line_symbols[i];
        if (s.type != NOTE)
            continue;
        // Room from the outer head to the beam line, including this note's own beams. The worst
        // shortfall moves the entire line, so the slope is kept and stems are only lengthened by
        // this step.
        const double need = minimum_stem(s) + (s.flags - 1) * beam_spacing + beam_thickness;
        const double line = a * s.stem_x + b;
        const double have = d == 1 ? line - s.ymax : s.ymin - line;
        shortfall = any ? std::max(shortfall, need - have) : need - have;
        any = true;
    }
    if (any && shortfall > 0)
        b += d * shortfall;

    // The first note is left out because its graces stand before the beam begins. Each test uses
    // the b already moved by earlier graces, so the pushes do not add up needlessly.
    for (int i = start + 1; i <= end; ++i) {
        const SymbolRecord& s = line_symbols[i];
        if (s.type != NOTE || s.grace.count <= 0)
            continue;
        const double kk = a * (s.x - 10);
        // The count is capped by the size of the pitch array so that the loop cannot read past it.
        const int graces = std::min<int>(s.grace.count, static_cast<int>(s.grace.pitches.size()));
        for (int g = 0; g < graces; ++g) {
            const double gy = s.clef_offset + 3.0 * s.grace.pitches[g] - 54;
            if (d == 1) {
                const double t = gy + 10 - (kk + b - beam_thickness - 2);
                if (t > 0)
                    b += t;
            } else {
                const double t = gy - (kk + b + 9.6);
                if (t < 0)
                    b += t;
            }
        }
    }

    if (std::fabs(a) < 0.01)
        b = snap_flat_beam(d, flags, static_cast<float>(b));

    // Must come after every change of b, or the stems would miss the beam; rests keep their
    // stem_end.
    for (int i = start; i <= end; ++i) {
        SymbolRecord& s = line_symbols[i];
        if (s.type == NOTE)
            s.stem_end = static_cast<float>(b + a * s.stem_x);
    }
    beam_out.start = start;
    beam_out.end = end;
    beam_out.slope = static_cast<float>(a);
    beam_out.intercept = static_cast<float>(b);
    beam_out.thickness = beam_thickness * d;
    beam_out.direction = d;
    return 1;
}

float rest_y_in_beam(float x, int head_kind, const BeamGeometry& beam)
{
    const bool open = head_kind == 2 || head_kind == 3;
    const float h = open ? 4.0f : 11.0f;
    const float g = open ? 4.0f : 9.0f;
    int first = 0, last = -1;
    const int f = group_range(beam, first, last) ? largest_flags(first, last) : 0;
    const float line = beam.slope * x + beam.intercept;
    float y;
    // The rest stays at 12 unless the innermost beam forces it away: with stems up, two flags and
    // a closed head, a line at 30 leaves 12, while one at 20 gives 3.1.
    if (beam.direction == 1)
        y = std::min(line - beam_thickness - (f - 1) * beam_spacing - g, 12.0f);
    else
        y = std::max(h + line + (f - 1) * beam_spacing + beam_thickness, 12.0f);
    if (open)
        y = std::trunc((y + 3) / 6) * 6;
    return y;
}

void draw_beam_segment(float x1, float x2, float offset, const BeamGeometry& beam)
{
    if (measure_only)
        return;
    // Stems up move inner beams down and stems down move them up, in both cases towards the heads.
    const float shift = beam.direction * offset;
    const float y1 = beam.slope * x1 + beam.intercept - shift;
    const float y2 = beam.slope * x2 + beam.intercept - shift;
    draw_beam(x1, y1, beam.thickness, x2 - x1, y2 - y1);
}

float beam_tuplet_number_y(int direction, float beam_y)
{
    // The number's 12-unit text cell is taller than a staff space: on a beam
    // inside the staff a line would run through the digit, so the number goes
    // under (or over) the staff instead.
    constexpr float cell = 12, staff_top = 24, clearance = 0.5f;
    // With stems up, a beam at 18 puts the number at 24.5 rather than 22, and one at 30 puts it at
    // 34.
    if (direction == -1)
        return std::min(beam_y - 12, -cell - clearance);
    return std::max(beam_y + 4, staff_top + clearance);
}

void draw_beam_tuplet_number(const BeamGeometry& beam, int p, float x)
{
    if (measure_only)
        return;
    show_tuplet_number(x, beam_tuplet_number_y(beam.direction, beam.slope * x + beam.intercept), p);
}

void show_tuplet_number(float x, float y, int p)
{
    if (measure_only)
        return;
    // Put back by hand at the end, so that the caller's value survives whatever the font selection
    // and drawing do to it.
    const int boxed = graphics.boxed;
    ps_gsave();
    select_text_font(12, 0);
    draw_number(x, y, p);
    ps_grestore();
    graphics.boxed = boxed;
}

void draw_beams(const BeamGeometry& beam)
{
    int first = 0, last = -1;
    if (!group_range(beam, first, last))
        return;

    // Tuplets that end inside the group are numbered on the beam; clearing p
    // keeps the bracket pass (and the measuring pass after it) off them.
    for (int j = first; j <= last; ++j) {
        SymbolRecord& s = line_symbols[j];
        if (!note_or_rest(s) || s.tuplet_p <= 0 || s.tuplet_r < 1)
            continue;
        // The tuplet covers tuplet_r symbols counted from j, so one starting at 4 with 3 symbols
        // ends at 6. One that runs past the group keeps its tuplet_p for the bracket pass.
        const int tail = j + s.tuplet_r - 1;
        if (tail > last)
            continue;
        draw_beam_tuplet_number(beam, s.tuplet_p, (s.stem_x + line_symbols[tail].stem_x) / 2);
        s.tuplet_p = 0;
    }

    // Relies on the stem_x values that compute_beam wrote, for rests at the ends of the group too.
    draw_beam_segment(line_symbols[first].stem_x, line_symbols[last].stem_x, 0, beam);

    int first_note = -1;
    for (int i = first; i <= last; ++i)
        if (line_symbols[i].type == NOTE) {
            first_note = i;
            break;
        }
    if (first_note < 0)
        return;
    // Each level joins neighbouring notes with at least that many flags; rests are skipped and do
    // not break a run. Flags beyond four add no further beam.
    for (int level = 2; level <= 4; ++level) {
        const float offset = (level - 1) * beam_spacing;
        int run_first = -1, run_last = -1;
        auto close_run = [&] {
            if (run_first < 0)
                return;
            const float xa = line_symbols[run_first].stem_x;
            // A lone note gets a stub 6 units long, pointing right on the group's first note and
            // left elsewhere, so it stays inside the group: flags 2, 1, 2 give two stubs facing
            // each other.
            if (run_first != run_last)
                draw_beam_segment(xa, line_symbols[run_last].stem_x, offset, beam);
            else if (run_first == first_note)
                draw_beam_segment(xa + 6, xa, offset, beam);
            else
                draw_beam_segment(xa - 6, xa, offset, beam);
            run_first = run_last = -1;
        };
        for (int i = first; i <= last; ++i) {
            const SymbolRecord& s = line_symbols[i];
            if (s.type != NOTE)
                continue;
            if (s.flags >= level) {
                if (run_first < 0)
                    run_first = i;
                run_last = i;
            } else {
                close_run();
            }
        }
        // Draws the run that reaches the group's last note, which no shorter note has closed.
        close_run();
    }
}
