// Decorations stacked above a jianpu symbol (also the staff and jianpu bars
// and the decoration picker's preview).
#include <algorithm>
#include <cmath>
#include <string>

#include "notation/engine_flags.h"
#include "notation/format.h"
#include "notation/text_measure.h"
#include "notation/user_decorations.h"
#include "render/geometry_range.h"
#include "render/glyphs.h"
#include "render/graphics.h"
#include "render/jianpu_draw.h"
#include "render/jianpu_widths.h"

namespace {

// This code is also above user_decoration_first_code, so it has to be tested before the user
// codes.
constexpr int text_decoration_code = 500;
// Code 16 stands for user_decorations[0], code 18 for user_decorations[2].
constexpr int user_decoration_first_code = 16;

// Width a slide reaches left of the heads near the decoration's height.
float slide_width(const SymbolRecord& s, float top)
{
    float w = 5;
    for (int i = 0; i < used_heads(s); ++i) {
        const NoteHead& h = s.heads[i];
        // Heads 10 or more above top do not widen the slide. With clef_offset 0 and pitch 20 a
        // head lies at 6, so for a top of 20 it counts, 6 being below 30.
        if (static_cast<float>(s.clef_offset + 3 * h.pitch - 54) >= top + 10)
            continue;
        // A head displaced to the left has a negative x_offset and needs more room: -8 without an
        // accidental gives 13. The widest head decides, and the result is at least 5.
        const float c = h.accidental != ACC_NONE
            ? 4.0f - static_cast<float>(h.x_offset) + static_cast<float>(h.shift)
            : 5.0f - static_cast<float>(h.x_offset) + (s.head_kind == 3 ? 2.5f : 0.0f);
        w = std::max(w, c);
    }
    return w;
}

float heads_height(const SymbolRecord& s)
{
    float sum = 0;
    for (int h = 0; h < used_heads(s); ++h)
        sum += jianpu_head_height(s, h);
    return sum;
}

void draw_text_decoration(float x, const SymbolRecord& symbol, const std::string& text, float& top)
{
    const FormatParams& f = current_format;
    const float S = f.jianpufont.size;
    ps_gsave();
    ps_setfont_spec(f.jianpufont);
    std::string placed;
    int direction = 0;
    float dx = 0;
    float dy = 0;
    // The placement prefix comes off first, as the font prefix is looked for in what remains.
    parse_placement_prefix(text, &placed, direction, dx, dy);
    std::string shown;
    FontSpec partial;
    bool has_font = false;
    parse_font_prefix(placed, &shown, partial, has_font);
    // A negative size means that the prefix gave none; the size of the font just set is used then.
    const float z = has_font && partial.size >= 0 ? partial.size : graphics.font_size;
    // Directions 0 to 3 place the text above, right of, below and left of the note and leave top
    // alone. Only the default case draws at top and sets a new one.
    switch (direction) {
    case 0:
        ps_moveto(x + dx, dy + S);
        ps_cshow(shown);
        break;
    case 1:
        ps_moveto(x + jianpu_note_width(symbol) + dx, dy);
        ps_rshow(shown);
        break;
    case 2:
        ps_moveto(x + dx, dy - z);
        ps_cshow(shown);
        break;
    case 3:
        ps_moveto(x - jianpu_note_width(symbol) + dx, dy);
        ps_lshow(shown);
        break;
    default:
        ps_moveto(x + dx, top + dy);
        ps_cshow(shown);
        top = z + dy + S + heads_height(symbol);
        break;
    }
    ps_grestore();
}

void draw_user_decoration_above(float x, const SymbolRecord& symbol, int code, float& top)
{
    const int index = code - user_decoration_first_code;
    // The index is checked against the number of definitions and the array's capacity, so an
    // unknown code draws nothing.
    if (index < 0 || index >= user_decoration_count || index >= user_decoration_capacity)
        return;
    const UserDecoration& u = user_decorations[index];
    const float w = static_cast<float>(u.width);
    const float h = static_cast<float>(u.height);
    // Only position 0 stacks and raises top by the height. Positions 1 to 3 sit right of, over and
    // left of the note, centred on half of top: with top 30 and height 10 they are drawn at 15 - 5
    // = 10.
    switch (u.position) {
    case 0:
        draw_user_decoration(u, x - w / 2, top);
        top += h;
        break;
    case 1:
        draw_user_decoration(u, x + jianpu_note_width(symbol), top / 2 - h / 2);
        break;
    case 2:
        draw_user_decoration(u, x - w / 2, top / 2 - h / 2);
        break;
    case 3:
        draw_user_decoration(u, x - w - 5, top / 2 - h / 2);
        break;
    default:
        draw_user_decoration(u, x, top);
        break;
    }
}

void show_paren(const char* text, float x, bool ending)
{
    ps_gsave();
    ps_setfont_spec(current_format.jianpufont);
    ps_moveto(x, 0);
    // An ending text has its right edge at x, any other its left edge.
    if (ending)
        ps_lshow(text);
    else
        ps_rshow(text);
    ps_grestore();
}

}   // namespace

float jianpu_decorations_floor(const SymbolRecord& symbol)
{
    const FormatParams& f = current_format;
    // With font size 20 and a dot space of 3 the floor is 26, even for a single head of height 20,
    // so decorations clear the room for two octave dots.
    return std::max(heads_height(symbol), f.jianpufont.size + 2 * f.jpoctavedotspace);
}

int draw_decorations_above(float x, SymbolRecord& symbol, float& top_out)
{
    const bool draw = !measure_only;
    float top = jianpu_decorations_floor(symbol);
    float y = 0;
    const SymbolDecorations& deco = symbol.decorations;
    // The count comes from the record and may not fit the array; a negative one becomes 0, one too
    // large is cut to the array's size.
    const int count = std::clamp(deco.count, 0, static_cast<int>(deco.codes.size()));
    for (int k = 0; k < count; ++k) {
        const int code = deco.codes[k];
        // y carries the height of the last staccato dot on to later decorations; yy is this
        // decoration's own height and is dropped after the turn.
        float yy = y;
        switch (code) {
        case 2:
            // With top 26 the dot goes to 29 and top becomes 29; a hold sign after it is placed at
            // max(29, 33) = 33 and raises top to 45. Order in the list is thus the order of
            // stacking.
            y = std::max(y, std::trunc(top + 3));
            top = std::max(top, y);
            if (draw)
                draw_deco_stacc(x, y);
            break;
        case 3:
            if (draw)
                draw_deco_slide(x, top, slide_width(symbol, top));
            break;
        case 4:
            // The fixed 28 keeps the sign from sitting too low over a small symbol. With y 0 and
            // top 26 the result is max(6, 28, 29) = 29, and top becomes 31.
            yy = std::max({y + 6, 28.0f, top + 3});
            top = std::max(top, yy + 2);
            if (draw)
                draw_deco_embar(x, yy);
            break;
        case 1:
        case 10:
        case 11:
            yy = std::max({y + 9, 30.0f, top + 4});
            top = std::max(top, yy + 2);
            if (draw) {
                if (code == 1)
                    draw_deco_tilde(x, yy);
                else if (code == 10)
                    draw_deco_hat(x, yy);
                else
                    draw_deco_att(x, yy);
            }
            break;
        case 8:
        case 9:
            yy = std::max(y, top + 1);
            top = std::max(top, yy + 8);
            if (draw) {
                if (code == 8)
                    draw_deco_roll_above(x, yy);
                else
                    draw_deco_trill(x, yy);
            }
            break;
        case 5:
            yy = std::max(y, top + 4);
            top = std::max(top, yy + 12);
            if (draw)
                draw_deco_hold(x, yy);
            break;
        case 6:
        case 7:
            yy = std::max(y, top + 4);
            top = std::max(top, yy + 10);
            if (draw) {
                if (code == 6)
                    draw_deco_upbow(x, yy);
                else
                    draw_deco_downbow(x, yy);
            }
            break;
        case 12:
        case 15:
            yy = std::max(y, top + 4);
            top = std::max(top, yy + 23);
            if (draw) {
                if (code == 12)
                    draw_deco_segno(x, yy);
                else
                    draw_deco_coda(x, yy);
            }
            break;
        case 13:
            // The parentheses stand beside the symbol on its baseline, so they take no height and
            // leave top as it is.
            if (draw)
                show_paren("(", x - symbol.left_width + jianpu_digit_width(), true);
            break;
        case 14:
            if (draw)
                show_paren(")", x + symbol.right_width - jianpu_digit_width(), false);
            break;
        default:
            // Text and user decorations are handled only when drawing in continuous mode. A
            // measuring pass skips them, so they add nothing to its top, while the built-in signs
            // raise it in both passes.
            if (output_mode != OutputMode::continuous || !draw)
                break;
            if (code == text_decoration_code) {
                top = std::max(top, y);
                // Texts are matched to codes by index; a list shorter than the codes gives an
                // empty text.
                const std::string text = k < static_cast<int>(deco.texts.size()) ? deco.texts[k] : std::string();
                draw_text_decoration(x, symbol, text, top);
            } else if (code >= user_decoration_first_code) {
                draw_user_decoration_above(x, symbol, code, top);
            }
            break;
        }
    }
    top_out = top;
    return 1;
}
