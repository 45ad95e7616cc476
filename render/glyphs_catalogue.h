#pragma once
// Every glyph routine with a sample call, for the glyph sheet and the tests
// that walk all glyphs. Samples draw about the origin: staff-frame glyphs on
// a staff whose bottom line is y = 0, the others at (0, 12), with the glyph
// anchor at (0, 12) for the forms that read it.
#include <functional>
#include <vector>

struct GlyphSample {
    const char* name;
    bool on_staff;   // drawn in the staff frame
    std::function<void()> draw;
};

const std::vector<GlyphSample>& glyph_samples();
