// Start times of the symbols of a voice and the numbers of its bars.
#include "render/geometry.h"
#include "render/geometry_range.h"

// Walks a voice once, giving each symbol its start time and numbering the bars that complete a
// measure. Notes, rests and continuations advance the running time, scaled inside a tuplet, with
// default_tuplet_q supplying the ratio where none was written. A time signature changes the
// measure length used at later bars.
int default_tuplet_q(int p, int numerator)
{
    switch (p) {
    case 2:
        return 3;
    case 3:
        return 2;
    case 4:
        return 3;
    case 6:
        return 2;
    case 8:
        return 3;
    default:
        return numerator % 3 == 0 ? 3 : 2;
    }
}

int compute_symbol_times(int first, int end, std::vector<SymbolRecord>& symbols, MeterRecord meter)
{
    clamp_range(first, end, symbols);
    int num = meter.numerator;
    int den = meter.denominator;
    float t = 0;
    float factor = 1;
    int remaining = 0;
    int bar_number = 0;
    bool first_bar_seen = false;
    int last_counted = -1;
    for (int i = first; i < end; ++i) {
        SymbolRecord& s = symbols[i];
        s.time = t;
        switch (s.type) {
        case BAR: {
            const float measure = static_cast<float>(measure_length(num, den));
            if (!first_bar_seen) {
                // A pickup keeps the first number; a full first measure counts.
                bar_number = bar_number_counter + (t + 0.001f > measure ? 1 : 0);
                s.value_d = bar_number;
                last_counted = i;
                // Later bars are measured from this one, even if the measure before it was only a
                // pickup. The tolerance of 0.001 absorbs rounding from tuplet fractions.
                first_bar_seen = true;
            } else if (t - symbols[last_counted].time >= measure - 0.001f) {
                ++bar_number;
                // Bars standing together close the measure once, at the last.
                while (i + 1 < end && symbols[i + 1].type == BAR) {
                    symbols[i].value_d = 0;
                    ++i;
                    symbols[i].time = t;
                }
                symbols[i].value_d = bar_number;
                last_counted = i;
            } else {
                // A bar inside a measure gets no number and leaves last_counted alone, so the time
                // before it still counts towards the full measure.
                s.value_d = 0;
            }
            break;
        }
        case NOTE:
        case REST:
        case JIANPU_CONTINUATION:
            // For 3:2:3 the factor is 2/3, so three notes of length 48 advance the time by 96. The
            // count includes this note, and the factor returns to 1 after the last one.
            if (s.tuplet_p > 0) {
                remaining = s.tuplet_r;
                const int q = s.tuplet_q != 0 ? s.tuplet_q : default_tuplet_q(s.tuplet_p, num);
                factor = static_cast<float>(q) / static_cast<float>(s.tuplet_p);
            }
            t += static_cast<float>(s.length) * factor;
            if (remaining > 0) {
                --remaining;
                if (remaining == 0)
                    factor = 1;
            } else {
                factor = 1;
            }
            break;
        case TIMESIG:
            num = s.value_a;
            den = s.value_b;
            break;
        default:
            break;
        }
    }
    return bar_number;
}
