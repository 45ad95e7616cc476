/*
 * Holds the one registered output behind a lookup that falls back to the silent sink, and measures
 * text through whichever of the two is current.
 */
#include "notation/text_output.h"

#include <cmath>

namespace {

// Keeps notation usable (tests, tools) when no graphics layer is linked.
SilentTextOutput silent_output;
TextOutput* registered_output = nullptr;

}   // namespace

TextOutput& text_output() { return registered_output ? *registered_output : silent_output; }

void set_text_output(TextOutput* output) { registered_output = output; }

float device_text_units(std::string_view text)
{
    TextOutput& out = text_output();
    const float divisor = out.zoom() * out.scale_x() * out.font_size();
    if (!std::isfinite(divisor) || divisor == 0.0f)
        return 0.0f;
    // An extent of 48 with zoom 1, scale 1 and font size 16 gives 3 units.
    const float units = out.text_extent(text) / divisor;
    return std::isfinite(units) ? units : 0.0f;
}
