// Grace-note groups of staff notes (see grace_notes.h).
#include "render/grace_notes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "notation/engine_flags.h"
#include "notation/score.h"
#include "notation/script_reader.h"
#include "render/glyphs.h"

namespace {

// How far the main note's accidentals reach left of its x.
float left_extent(const SymbolRecord& note)
{
    // Starting at 0 keeps the result from going negative when every head is shifted to the right.
    float p = 0;
    const int heads = std::min<int>(note.head_count, static_cast<int>(note.heads.size()));
    for (int i = 0; i < heads; ++i) {
        const NoteHead& h = note.heads[i];
        // A head without an accidental still counts when it is displaced to the left. For an
        // undisplaced head with shift 9, a sharp reaches 9 and a flat or natural 7.
        float e = h.accidental != ACC_NONE ? static_cast<float>(h.shift - h.x_offset) : static_cast<float>(-h.x_offset);
        if (h.accidental == ACC_NATURAL || h.accidental == ACC_FLAT)
            e -= 2;
        p = std::max(p, e);
    }
    return p;
}

void draw_small_accidental(int accidental, float x, float y)
{
    switch (accidental) {
    case ACC_SHARP:
        draw_small_sharp(x, y);
        break;
    case ACC_NATURAL:
        draw_small_natural(x, y);
        break;
    case ACC_FLAT:
        draw_small_flat(x, y);
        break;
    case ACC_DOUBLE_SHARP:
        draw_small_double_sharp(x, y);
        break;
    case ACC_DOUBLE_FLAT:
        draw_small_double_flat(x, y);
        break;
    default:
        break;
    }
}

void draw_ledger_stroke(float x, float gy)
{
    // Draws one stroke at most. A position off the six-unit grid is in a space and takes the line
    // on its staff side: -9 gives -6, and 33 gives 30.
    const int t = static_cast<int>(gy);
    if (t < -5)
        draw_short_stroke(x, static_cast<float>(t % 6 == 0 ? t : t + 3));
    else if (t >= 30)
        draw_short_stroke(x, static_cast<float>(t % 6 == 0 ? t : t - 3));
}

}   // namespace

void draw_grace_notes(float x, float /*need*/, float /*room*/, const SymbolRecord& note)
{
    const GraceNotes& grace = note.grace;
    const int n = std::min({grace.count, static_cast<int>(grace.pitches.size()), max_grace_notes});
    if (n <= 0 || measure_only)
        return;
    const bool before = grace.style != 0;
    const float v = before ? 1.0f : -1.0f;
    const float p = left_extent(note);
    // The accidentals list may be shorter than the pitches; a missing entry counts as none.
    auto has_accidental = [&grace](int i) {
        return i < static_cast<int>(grace.accidentals.size()) && grace.accidentals[i] != ACC_NONE;
    };

    std::vector<float> gx(n), gy(n), top(n);
    // Pitch 18 is the bottom line and each step is 3 units, so 22 gives 12, the middle line,
    // before the clef offset is added.
    for (int i = 0; i < n; ++i)
        gy[i] = 3.0f * (grace.pitches[i] - 18) + note.clef_offset;
    float d = before ? x - (p + 10) : x + p + 10;
    if (before && n == 1)
        d -= lone_grace_extra_room;
    for (int i = n - 1; i >= 0; --i) {
        if (i == n - 1) {
            if (gy[i] >= note.ymax)
                d += 1;
            if (gy[i] < note.ymin - 7 && n == 1)
                d -= 2;
        } else if (gy[i] > gy[i + 1] + 8) {
            d += 1.8f;
        }
        gx[i] = d;
        // An accidental stands to the left of its head, so in a group before the note the next
        // grace to the left needs 10.5 instead of 7.
        const float step = has_accidental(i) ? 10.5f : 7.0f;
        d += before ? -step : step;
    }

    if (n == 1) {
        top[0] = gy[0] + 10;
    } else {
        // Fits a least-squares line through the ideal stem tops, each 2 right of its head and 10
        // above it, to serve as the beam.
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (int i = 0; i < n; ++i) {
            const double px = gx[i] + 2, py = gy[i] + 10;
            sx += px;
            sy += py;
            sxx += px * px;
            sxy += px * py;
        }
        const double den = n * sxx - sx * sx;
        double s = std::fabs(den) > 1e-9 ? (n * sxy - sx * sy) / den : 0;
        s = std::clamp(s, -0.5, 0.5);
        // Worked out after the clamp, so the limited slope still passes through the mean of the
        // stem tops.
        double c = (sy - s * sx) / n;
        if (bagpipe_key) {
            s = 0;
            c = 35;
        }
        // Finds the shortest stem and raises the whole beam until that stem measures 10. For stems
        // at 0 and 7 with heads at 0 and 12, the slope is held to 0.5 and the tops are 14.25 and
        // 17.75. The second stem is only 5.75, so both tops rise by 4.25.
        double m = 100;
        for (int i = 0; i < n; ++i)
            m = std::min(m, s * (gx[i] + 2) + c - gy[i]);
        if (m < 10)
            c += 10 - m;
        for (int i = 0; i < n; ++i)
            top[i] = static_cast<float>(s * (gx[i] + 2) + c);
    }

    for (int i = 0; i < n; ++i) {
        if (n == 1)
            draw_grace_note_slashed(gx[i], gy[i], 10);
        else
            draw_grace_note(gx[i], gy[i], top[i] - gy[i]);
        if (i < static_cast<int>(grace.accidentals.size()))
            draw_small_accidental(grace.accidentals[i], gx[i] - 4.5f, gy[i]);
        draw_ledger_stroke(gx[i], gy[i]);
    }
    if (n > 1) {
        if (bagpipe_key)
            draw_three_strokes(gx[0] + 2, top[0], gx[n - 1] + 2, top[n - 1]);
        else
            draw_two_strokes(gx[0] + 2, top[0], gx[n - 1] + 2, top[n - 1]);
    }

    // The small slur from the lowest grace to the main note.
    int g = 0;
    // The strict comparison keeps the first of several equally low graces.
    for (int i = 1; i < n; ++i)
        if (gy[i] < gy[g])
            g = i;
    float sx = gx[g], sy = gy[g] - 5;
    if (g > 0) {
        sx = gx[g] - 4;
        sy = gy[g] - 4;
    }
    float ex = x - v, ey = note.ymin - 5.0f;
    float b = std::min(0.4f * std::fabs(ex - sx), 3.0f);
    float f = 0.2f, c = b;
    // The lowest grace is well above the main note, so the slur drops to the note's side, clear of
    // its accidentals. With f = 0 the first control point is directly below the start, and c = 0.2
    // * t puts the second level with the end, so the curve arrives flat.
    if (gy[g] > note.ymin + 7) {
        sx = gx[g] - 1;
        sy = gy[g] - 4.5f;
        ex = x - v * (p + 5.5f);
        ey = note.ymin + 1.5f;
        f = 0;
        const float t = sy - ey;
        b = 0.8f * t;
        c = 0.2f * t;
    }
    // Limits the rise to 4 when the main note is far above. The end is taken from the old sy, so
    // it must be set before sy changes.
    if (ey > sy + 4) {
        ey = sy + 4;
        sx = gx[g] + 2 * v;
        sy = gy[g] - 4;
    }
    // The control points lie at f and 0.8 of the way along the chord, lowered by b and c to make
    // the sag.
    draw_curve(sx, sy, f * ex + (1 - f) * sx, f * ey + (1 - f) * sy - b, 0.8f * ex + 0.2f * sx,
               0.8f * ey + 0.2f * sy - c, ex, ey);
}
