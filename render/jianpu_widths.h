#pragma once
// Widths of the symbols of a jianpu voice, from the width of a digit in the
// jianpu font instead of the staff head sizes.
#include <vector>

#include "notation/score.h"

// Width d of a digit: the width of "0" in the jianpu font (measured inside a
// saved graphics state) times the font size.
float jianpu_digit_width();
// wl and wr (and the four further width fields) of every symbol of a jianpu
// voice in [first, end), cut to the vector.
void set_jianpu_symbol_widths(int first, int end, std::vector<SymbolRecord>& symbols, int voice);
