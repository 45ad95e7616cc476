// The key text ("1=" and the tonic) and the meter of numbered notation.
#include <cmath>
#include <string>

#include "notation/engine_flags.h"
#include "notation/text_measure.h"
#include "render/glyphs.h"
#include "render/graphics.h"
#include "render/jianpu_draw.h"
#include "render/text_output_bridge.h"

namespace {

// Draws the key and meter texts at the current graphics font size, so the caller must set the font
// first. Widths are measured at size 1 and scaled here, and both functions skip the drawing while
// measuring.
float units_without_device(std::string_view text)
{
    float w = 0;
    text_width(text, nullptr, w, nullptr, false, false);
    return w;
}

}   // namespace

int draw_jianpu_key(float x, float y, const SymbolRecord& key, float& width_out)
{
    static constexpr char letters[] = "ABCDEFG";
    const float size = graphics.font_size;
    y = std::trunc(y);
    // A tonic outside A..G (a key record never set) reads as C.
    const int root = key.key_root >= 0 && key.key_root < 7 ? key.key_root : 2;
    const std::string letter(1, letters[root]);
    const float w1 = units_without_device("1=") * size;
    const float w2 = units_without_device(letter) * size;

    ps_gsave();
    if (!measure_only) {
        ps_moveto(x, y);
        ps_rshow("1=");
        ps_gsave();
        // The accidental sits between "1=" and the letter, raised by the font size. Its glyph has
        // natural size at font size 24. The gap stays the same without an accidental.
        ps_translate(x + w1 + size / 6, y + size);
        ps_scale(size / 24, size / 24);
        if (key.key_root_acc == ACC_FLAT)
            draw_flat(0, 0);
        else if (key.key_root_acc == ACC_SHARP)
            draw_sharp(0, 0);
        ps_grestore();
        ps_moveto(x + w1 + size / 3, y);
        ps_rshow(letter);
    }
    ps_grestore();
    // Computed while measuring too; size 0 yields 0 rather than a division by zero.
    width_out = size > 0 ? (w1 + size / 6 + w2) / size : 0;
    return 0;
}

void draw_jianpu_timesig(float x, const SymbolRecord& symbol)
{
    const float size = graphics.font_size;
    ps_setfont_width(2 * size / 3, size / 2);
    ps_translate(0, -size / 6);
    // The fraction is drawn only if draw_timesig_sign reports that it drew no sign. The shift
    // around it is undone in either case.
    if (!measure_only && !draw_timesig_sign(x, symbol.value_c))
        draw_timesig_fraction(x, symbol.text, std::to_string(symbol.value_b));
    ps_translate(0, size / 6);
}
