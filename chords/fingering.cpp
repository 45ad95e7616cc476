/*
 * Turns the frets of a chord shape into finger numbers and finds the barre those numbers imply.
 * ComputeChordFingers ranks the pressed strings by fret, then picks a rule from how many there are
 * and how many share the lowest fret. ChordDisplayFingers puts stored fingers ahead of that
 * calculation. FindChordBarre works on whichever finger array it is handed, so the array must be
 * filled first.
 */
#include "chords/fingering.h"

#include <algorithm>

int ChordFitsFourFrets(const ChordShape& shape)
{
    int largest = 3;
    for (int f : shape.frets)
        largest = std::max(largest, f);
    return largest < 5 ? 1 : 0;
}

namespace {

struct Pressed {
    int fret;
    int string;
};

}   // namespace

int ComputeChordFingers(const ChordShape& shape, int (&fingers)[chord_string_count])
{
    // Defined even when the rules give nothing: the drawers read it regardless.
    for (int& f : fingers)
        f = 0;
    // Has to come before the counting below: count has slots up to fret 4, so a fret of 5 would
    // index past its end.
    if (!ChordFitsFourFrets(shape))
        return 0;

    Pressed p[chord_string_count];
    int n = 0;
    int count[5] = {};   // strings pressed per fret 1..4
    for (int j = 0; j < chord_string_count; ++j) {
        const int fret = shape.frets[j];
        // Open strings (0) and negative frets take no finger and stay out of the ranking.
        if (fret > 0) {
            p[n++] = {fret, j};
            ++count[fret];
        }
    }
    // Strings are visited in order, so a stable sort by fret keeps string order
    // within a fret. (std::sort on six entries trips a false array-bounds warning.)
    for (int i = 1; i < n; ++i)
        for (int k = i; k > 0 && p[k - 1].fret > p[k].fret; --k)
            std::swap(p[k - 1], p[k]);
    if (n == 0)
        return 1;

    // k is a rank in the sorted order, not a string; p[k].string leads back to the output index.
    auto set = [&](int k, int finger) { fingers[p[k].string] = finger; };
    const int f0 = p[0].fret;
    const int c0 = count[f0];

    switch (n) {
    case 1:
        set(0, f0);
        break;
    // Frets 2 and 3 give fingers 2 and 3, frets 2 and 4 give 2 and 4, frets 1 and 4 give 1 and 3.
    case 2:
        set(0, f0);
        set(1, p[1].fret - f0 >= 2 ? f0 + 2 : f0 + 1);
        break;
    case 3:
        if (f0 == 1) {
            set(0, 1);
            if (count[1] == 3) {
                set(1, 1);
                set(2, 1);
            } else if (count[1] == 2) {
                if (p[2].fret >= 3) {
                    set(1, 1);
                    set(2, p[2].fret);
                } else {
                    set(1, 2);
                    set(2, 3);
                }
            } else if (p[1].fret >= 3) {
                set(1, 3);
                set(2, 4);
            } else {
                set(1, 2);
                // x32010 ranks as frets 1, 2, 3 with the fret 3 string at a lower index than the
                // fret 2 one, so the fingers are 1, 2, 3. At a higher index, or on fret 4, the
                // last string gets finger 4.
                if (count[2] == 2)
                    set(2, 3);
                else if (p[2].fret == 3 && p[2].string < p[1].string)
                    set(2, 3);
                else
                    set(2, 4);
            }
        } else {
            // 320003 has one string on fret 2 and gets 2, 3, 4; xx0232 has two there and gets 1,
            // 2, 3.
            const int d = c0 > 1 ? 1 : 2;
            set(0, d);
            set(1, d + 1);
            set(2, d + 2);
        }
        break;
    case 4:
        set(0, 1);
        if (c0 == 1) {
            set(1, 2);
            set(2, 3);
            set(3, 4);
        } else if (c0 == 2) {
            set(1, 1);
            // xx3211 has its third rank one fret above the barre, so the last two fingers are 2
            // and 3; a gap of two frets skips finger 2 and gives 3 and 4.
            const bool close = p[2].fret - f0 < 2;
            set(2, close ? 2 : 3);
            set(3, close ? 3 : 4);
        } else if (c0 == 3) {
            set(1, 1);
            set(2, 1);
            set(3, p[3].fret - f0 + 1);
        } else {
            for (int k = 1; k < 4; ++k)
                set(k, 1);
        }
        break;
    case 5:
        set(0, 1);
        // These rules let only the lowest fret share a finger, so one string there would leave
        // four others for three fingers.
        if (c0 < 2)
            return 0;
        if (c0 == 2) {
            set(1, 1);
            set(2, 2);
            set(3, 3);
            set(4, 4);
        } else if (c0 == 3) {
            set(1, 1);
            set(2, 1);
            const bool close = p[3].fret - f0 < 2;
            set(3, close ? 2 : 3);
            set(4, close ? 3 : 4);
        } else if (c0 == 4) {
            for (int k = 1; k < 4; ++k)
                set(k, 1);
            set(4, p[4].fret - f0 + 1);
        } else {
            for (int k = 1; k < 5; ++k)
                set(k, 1);
        }
        break;
    default:   // six
        set(0, 1);
        if (c0 < 3)
            return 0;
        // 133211: the three strings on fret 1 take finger 1, the one on fret 2 takes 2, and the
        // two on fret 3 take 3 and 4, lower index first.
        if (c0 == 3) {
            set(1, 1);
            set(2, 1);
            set(3, 2);
            set(4, 3);
            set(5, 4);
        } else if (c0 == 4) {
            for (int k = 1; k < 4; ++k)
                set(k, 1);
            const bool close = p[4].fret - f0 < 2;
            set(4, close ? 2 : 3);
            set(5, close ? 3 : 4);
        } else if (c0 == 5) {
            for (int k = 1; k < 5; ++k)
                set(k, 1);
            set(5, p[5].fret - f0 + 1);
        } else {
            for (int k = 1; k < 6; ++k)
                set(k, 1);
        }
        break;
    }
    return 1;
}

void ChordDisplayFingers(const ChordShape& shape, int (&fingers)[chord_string_count])
{
    if (shape.kind == 2) {
        for (int j = 0; j < chord_string_count; ++j)
            fingers[j] = shape.fingers[j];
        return;
    }
    ComputeChordFingers(shape, fingers);
}

ChordBarre FindChordBarre(const ChordShape& shape, const int (&fingers)[chord_string_count])
{
    ChordBarre barre;
    int ones = 0;
    for (int j = 0; j < chord_string_count; ++j) {
        if (fingers[j] != 1)
            continue;
        // Only the first match sets string and fret. Fingers 1 3 4 2 1 1 on 133211 give string 0,
        // fret 1, and ones ends at 3.
        if (ones++ == 0) {
            barre.string = j;
            barre.fret = shape.frets[j];
        }
    }
    barre.present = ones > 1;
    return barre;
}
