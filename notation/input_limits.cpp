/*
 * Clamps a number to a range and warns with the end that was used; the float form goes through the
 * double one, and lo must not exceed hi.
 */
#include "notation/input_limits.h"

#include <cmath>
#include <string>

#include "notation/diagnostics.h"
#include "platform/numbers.h"

namespace {

void report(std::string_view what, const std::string& used)
{
    std::string message(what);
    message += " out of range, using ";
    print_warning(message, used);
}

}   // namespace

float keep_in_range(double value, float lo, float hi, std::string_view what)
{
    // NaN compares false with both ends and would pass the tests below, so it is caught first and
    // becomes lo.
    if (std::isnan(value)) {
        report(what, lorv::format_general(lo));
        return lo;
    }
    if (value < lo) {
        report(what, lorv::format_general(lo));
        return lo;
    }
    if (value > hi) {
        report(what, lorv::format_general(hi));
        return hi;
    }
    // Narrowed only after the tests, so the conversion cannot overflow.
    return static_cast<float>(value);
}

float keep_in_range(float value, float lo, float hi, std::string_view what)
{
    return keep_in_range(static_cast<double>(value), lo, hi, what);
}

int keep_in_range(int value, int lo, int hi, std::string_view what)
{
    if (value < lo || value > hi) {
        const int used = value < lo ? lo : hi;
        report(what, std::to_string(used));
        return used;
    }
    return value;
}
