#pragma once
// Writing a FormatParams record as a format file ("*.fmt"), in the notation
// the format-file reader (notation/format_file.h) reads back: numbers always
// with a decimal point, whatever the user's locale. Also the conversions the
// display-parameters pages apply to a record, with the guards that keep the
// layout's divisors and widths sound.
#include <cstdio>
#include <string>
#include <string_view>

#include "notation/format.h"

// One font line: "  <keyword padded to 14> \"face\" size weight italic
// underline charset[ box]\n", the size with one decimal.
std::string format_font_spec_line(std::string_view keyword, const FontSpec& spec);
// The whole file text: an empty line, the name line, then one line per
// written keyword (no "end" line; the jianpu, wedge and a few tablature
// metrics are not written and keep their values when read back).
std::string format_file_text(const FormatParams& fmt);

// The same, written to an open text file. False when writing failed.
bool WriteFontSpecLine(std::FILE* file, const char* keyword, FontSpec spec);
bool WriteFormatFile(std::FILE* file, FormatParams fmt);

// Points per centimetre and back, as the pages show lengths.
constexpr double points_per_cm = 28.35;
constexpr double cm_per_point = 0.03527336860670194;

// staffwidth = pagewidth - leftmargin - right_margin (points). A result below
// one point (the reader's smallest staff width) or not finite is refused:
// false, staffwidth unchanged.
bool set_staff_width_from_right_margin(FormatParams& fmt, float right_margin);

// A font row of the font page: height in points, scaled rows multiplied by the
// format's scale (rounded), unscaled rows cut to an integer; face cut to 31.
LogFont font_row_from_spec(const FontSpec& spec, bool scaled, float scale);
// Back into spec with box 0: scaled rows divided by scale. A scale that is not
// above zero is not divided by (the height is taken as it is); a height that
// is not above zero leaves the size unchanged.
void apply_font_row(FontSpec& spec, const LogFont& row, bool scaled, float scale);
