#pragma once
// Numbers read from a script or a format file are kept, where they are read,
// to a range the engine can compute with: a page, a font or a count beyond it
// would overflow the layout's int and float arithmetic or draw nothing.
#include <string_view>

// Lengths in points. Wide enough for any paper and any layout distance.
constexpr float largest_length = 20000.0f;
constexpr float smallest_page_size = 72.0f;    // one inch
constexpr float largest_page_size = 3400.0f;   // 1.2 m, the long side of A0
constexpr float largest_font_size = 1000.0f;
// The music's scale and the other factors of the format.
constexpr float smallest_scale = 0.05f;
constexpr float largest_scale = 20.0f;
constexpr float largest_factor = 100.0f;
// Bar numbers, bar counts and other counts of a script.
constexpr int largest_count = 1000000;
// Either number of a meter.
constexpr int largest_meter_number = 1000;

// value within [lo, hi]; when it was outside (or not a number) the nearer end,
// with "+++ <what> out of range, using <end>" on the console.
float keep_in_range(float value, float lo, float hi, std::string_view what);
int keep_in_range(int value, int lo, int hi, std::string_view what);
// A double (as the number readers give it) into a float within [lo, hi].
float keep_in_range(double value, float lo, float hi, std::string_view what);
