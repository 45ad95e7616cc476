#pragma once
// Number reading and writing that never depends on the user's locale, with the
// prefix rules of C's atoi/atof/sscanf on the texts scripts and files hold:
// leading white space, an optional sign, the longest number that follows, and
// trailing junk ignored.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lorv {

struct ParsedInt {
    int value = 0;
    std::size_t used = 0;   // bytes consumed, including the leading blanks; 0 when no digits
};
struct ParsedDouble {
    double value = 0.0;
    std::size_t used = 0;
};

// atoi: 0 when no number; values beyond int saturate.
int parse_int(std::string_view text);
ParsedInt parse_int_prefix(std::string_view text);
// atof: decimal point only, optional exponent (no hexadecimal, "inf" or
// "nan"); 0.0 when no number. Too large saturates at the largest double.
double parse_double(std::string_view text);
ParsedDouble parse_double_prefix(std::string_view text);

// sscanf("%d") / sscanf("%f"): nothing when no number could be read.
std::optional<int> scan_int(std::string_view text);
std::optional<double> scan_double(std::string_view text);

// printf("%.*f") with a decimal point whatever the locale.
std::string format_fixed(double value, int decimals);
// printf("%g") (six significant digits) with a decimal point.
std::string format_general(double value);

}   // namespace lorv
