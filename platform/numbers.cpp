/*
 * Reading works in two layers: the prefix functions skip blanks, take the sign, measure the number
 * and report the bytes used, and the parse and scan functions reduce that result to a plain value
 * or an optional. Writing goes through std::to_chars, which ignores the locale. No state is kept
 * between calls.
 */
#include "platform/numbers.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <system_error>

namespace lorv {

namespace {

// The white space of the C locale's isspace.
bool is_c_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t skip_space(std::string_view text, std::size_t i)
{
    while (i < text.size() && is_c_space(text[i]))
        ++i;
    return i;
}

// Length of the decimal floating-point number at text[i] (digits, an
// optional point with digits, an optional exponent that has digits); 0 when
// there is no digit in the mantissa.
std::size_t decimal_length(std::string_view text, std::size_t i)
{
    const std::size_t start = i;
    std::size_t digits = 0;
    // Digits on both sides of the point share one count, so "5." and ".5" are numbers and "."
    // alone is not.
    while (i < text.size() && is_digit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent is tried with a second index and accepted only if it has digits: "2e5" has
        // length 3, but "2e" and "2e+x" have length 1.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && is_digit(text[j])) {
            while (j < text.size() && is_digit(text[j]))
                ++j;
            i = j;
        }
    }
    return i - start;
}

}   // namespace

ParsedInt parse_int_prefix(std::string_view text)
{
    ParsedInt result;
    std::size_t i = skip_space(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // A sign without a digit after it leaves used at 0, as if nothing had been read.
    if (i >= text.size() || !is_digit(text[i]))
        return result;
    long long value = 0;
    bool overflow = false;
    while (i < text.size() && is_digit(text[i])) {
        // Adding stops once the value passes INT_MAX + 1, so the long long cannot overflow however
        // many digits follow. The digits are still consumed, so used covers the whole number. The
        // limit is one above INT_MAX because that is the magnitude of INT_MIN.
        if (!overflow) {
            value = value * 10 + (text[i] - '0');
            if (value > static_cast<long long>(INT_MAX) + 1)
                overflow = true;
        }
        ++i;
    }
    if (negative)
        value = -value;
    // "2147483648" does not set the overflow flag but is above INT_MAX, so it gives 2147483647;
    // "-2147483648" fits and is kept as it is.
    if (overflow || value > INT_MAX)
        result.value = negative ? INT_MIN : INT_MAX;
    else if (value < INT_MIN)
        result.value = INT_MIN;
    else
        result.value = static_cast<int>(value);
    result.used = i;
    return result;
}

int parse_int(std::string_view text) { return parse_int_prefix(text).value; }

std::optional<int> scan_int(std::string_view text)
{
    const ParsedInt p = parse_int_prefix(text);
    // The value alone cannot tell "0" from "abc", as both give 0; the bytes used can.
    if (p.used == 0)
        return std::nullopt;
    return p.value;
}

ParsedDouble parse_double_prefix(std::string_view text)
{
    ParsedDouble result;
    std::size_t i = skip_space(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // from_chars refuses a leading plus and would accept "inf" and "nan", so the sign is taken
    // above and only the measured decimal text is passed on.
    const std::size_t n = decimal_length(text, i);
    if (n == 0)
        return result;
    double value = 0.0;
    const char* first = text.data() + i;
    const auto [ptr, ec] = std::from_chars(first, first + n, value, std::chars_format::general);
    // from_chars leaves value untouched in this case, so it is set here: "1e999" becomes DBL_MAX
    // and "1e-999" becomes 0.0. The sign is applied afterwards.
    if (ec == std::errc::result_out_of_range) {
        // Too large saturates, too small is zero: decided by the exponent's sign.
        const std::string_view number = text.substr(i, n);
        const std::size_t e = number.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        value = tiny ? 0.0 : DBL_MAX;
    } else if (ec != std::errc() || ptr != first + n) {
        return result;
    }
    result.value = negative ? -value : value;
    result.used = i + n;
    return result;
}

double parse_double(std::string_view text) { return parse_double_prefix(text).value; }

std::optional<double> scan_double(std::string_view text)
{
    const ParsedDouble p = parse_double_prefix(text);
    if (p.used == 0)
        return std::nullopt;
    return p.value;
}

std::string format_fixed(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    // The largest double has DBL_MAX_10_EXP + 1 = 309 digits before the point. With 2 decimals the
    // buffer holds 318 characters, and the longest text needs 313 with its sign and point.
    std::string buffer(static_cast<std::size_t>(decimals) + DBL_MAX_10_EXP + 8, '\0');
    char* first = buffer.data();
    const auto [ptr, ec] = std::to_chars(first, first + buffer.size(), value, std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return "0";
    buffer.resize(static_cast<std::size_t>(ptr - first));
    return buffer;
}

std::string format_general(double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    char buffer[64];
    // Six significant digits, with trailing zeros dropped: 0.5 gives "0.5" and 1234567 gives
    // "1.23457e+06".
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    if (ec != std::errc())
        return "0";
    return std::string(buffer, ptr);
}

}   // namespace lorv
