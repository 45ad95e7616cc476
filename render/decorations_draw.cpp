// Decorations of a staff note, stacked one above the other (see
// decorations_draw.h).
#include "render/decorations_draw.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "notation/engine_flags.h"
#include "notation/format.h"
#include "notation/score.h"
#include "notation/text_measure.h"
#include "notation/user_decorations.h"
#include "render/glyphs.h"
#include "render/graphics.h"

namespace {

constexpr int text_decoration_code = 500;
constexpr int user_decoration_first_code = 16;

// One pitch step is 3 units, half a staff space: with clef_offset 0, pitch 18 is the bottom line
// and 22 gives 12, the middle line.
float head_y(const SymbolRecord& s, const NoteHead& h) { return s.clef_offset + 3.0f * h.pitch - 54; }

// The base y of the decorations that sit above the note: over the highest head,
// or over the stem's end when the stem points up.
float above(const SymbolRecord& s, float over_head, float over_stem)
{
    return s.stem == 1 ? s.stem_end + over_stem : s.ymax + over_head;
}

// Width that a slide reaches left of the note's lowest heads.
float slide_width(const SymbolRecord& s)
{
    float w = 5;
    const int heads = std::min<int>(s.head_count, static_cast<int>(s.heads.size()));
    for (int i = 0; i < heads; ++i) {
        const NoteHead& h = s.heads[i];
        if (head_y(s, h) - s.ymin >= 10)
            continue;
        float c;
        if (h.accidental != ACC_NONE)
            c = 4.0f - h.x_offset + h.shift;
        else
            c = 5.0f - h.x_offset + (s.head_kind == 3 ? 2.5f : 0.0f);
        w = std::max(w, c);
    }
    return w;
}

}   // namespace

namespace {

// Where the texts placed below a staff note go: each under the note's head
// and down stem and under the one before it, so that none prints over
// another; the lyric line goes under the lowest.
class BelowTexts {
public:
    explicit BelowTexts(const SymbolRecord& note)
    {
        floor_ = static_cast<float>(note.ymin) - 3;
        if (note.stem == -1)
            floor_ = std::min(floor_, note.stem_end);
        floor_ -= 1;
    }

    // The base of the next text of size points, dy over its own place.
    float place(float dy, float size)
    {
        // Capitals stand about 0.75 of the size over the base, descenders
        // reach 0.3 under it.
        const float base = std::min(dy - size, floor_ - 0.75f * size);
        floor_ = base - 0.3f * size;
        any_ = true;
        return base;
    }

    float bottom() const { return any_ ? floor_ : 0; }

private:
    float floor_ = 0;
    bool any_ = false;
};

// A text decoration placed below; its size as drawn.
bool text_below(const std::string& text, float& dy, float& size)
{
    std::string rest;
    int direction = 0;
    float dx = 0;
    parse_placement_prefix(text, &rest, direction, dx, dy);
    if (direction != 2)
        return false;
    FontSpec spec;
    bool has_font = false;
    parse_font_prefix(rest, nullptr, spec, has_font);
    size = has_font && spec.size > 0 ? spec.size : current_format.jianpufont.size;
    return true;
}

}   // namespace

float text_decorations_bottom(const SymbolRecord& note)
{
    BelowTexts below(note);
    const int count = std::min<int>(note.decorations.count, static_cast<int>(note.decorations.codes.size()));
    for (int k = 0; k < count && k < static_cast<int>(note.decorations.texts.size()); ++k) {
        float dy = 0, size = 0;
        if (note.decorations.codes[k] == text_decoration_code && text_below(note.decorations.texts[k], dy, size))
            below.place(dy, size);
    }
    return below.bottom();
}

void draw_text_decoration(float x, const std::string& text, float above_y, const float* below_base)
{
    if (measure_only)
        return;
    ps_setfont_spec(current_format.jianpufont);
    std::string rest;
    int direction = 0;
    float dx = 0, dy = 0;
    parse_placement_prefix(text, &rest, direction, dx, dy);
    FontSpec spec;
    bool has_font = false;
    parse_font_prefix(rest, nullptr, spec, has_font);
    const float size = has_font && spec.size > 0 ? spec.size : graphics.font_size;
    switch (direction) {
    case 1:
        ps_moveto(x + 10 + dx, dy);
        ps_rshow(rest);
        break;
    case 2:
        ps_moveto(x + dx, below_base ? *below_base : dy - size);
        ps_cshow(rest);
        break;
    case 3:
        ps_moveto(x - 10 + dx, dy);
        ps_lshow(rest);
        break;
    default:
        ps_moveto(x + dx, dy + above_y);
        ps_cshow(rest);
        break;
    }
}

namespace {

// A text decoration of a staff note; top: the highest y reached so far,
// raised by a text set above.
void place_text_decoration(float x, const std::string& text, float& top, BelowTexts& below)
{
    float below_dy = 0, below_size = 0;
    if (text_below(text, below_dy, below_size)) {
        const float base = below.place(below_dy, below_size);
        draw_text_decoration(x, text, 30, &base);
        return;
    }
    std::string rest;
    int direction = 0;
    float dx = 0, dy = 0;
    parse_placement_prefix(text, &rest, direction, dx, dy);
    if (direction != 0) {
        draw_text_decoration(x, text, 30);
        return;
    }
    FontSpec spec;
    bool has_font = false;
    parse_font_prefix(rest, nullptr, spec, has_font);
    // The page view shows the text in the jianpu font, whatever its codes say.
    const float size =
        has_font && spec.size > 0 && output_mode != OutputMode::paged ? spec.size : current_format.jianpufont.size;
    const float base = std::max(30.0f, top + 4);
    draw_text_decoration(x, text, base);
    top = std::max(top, base + dy + size);
}

}   // namespace

// Works from top, the height already taken by the stack. The side and middle placements leave it
// alone, while a decoration above raises it even when measuring, so both passes stack alike.
void place_user_decoration(float x, const SymbolRecord& s, int code, float& top)
{
    const int u = code - user_decoration_first_code;
    // The code comes from the script; only loaded records are drawn.
    if (u < 0 || u >= user_decoration_capacity || u >= user_decoration_count)
        return;
    const UserDecoration& deco = user_decorations[u];
    const float w = static_cast<float>(deco.width);
    // Centres the height on 13.5: a height of 20 gives 3.5.
    const float middle = 13.5f - deco.height / 2.0f;
    float ax, ay;
    switch (deco.position) {
    case 1:
        ax = x + s.right_width - w / 2;
        ay = middle;
        break;
    case 2:
        ax = x - w / 2;
        ay = middle;
        break;
    case 3:
        ax = x - w - 5;
        ay = middle;
        break;
    default:   // 0, and the placements the staff has no rule for: above
        ax = x - w / 2;
        // Starts at 27 or 4 over the stack, then claims 10 units whatever the record's height.
        // From an empty stack the first sits at 27 and sets top to 37, and the second goes to 41.
        ay = std::max(27.0f, top + 4);
        top = std::max(top, ay + 10);
        break;
    }
    if (!measure_only)
        draw_user_decoration(deco, ax, ay);
}

int draw_note_decorations(float x, const SymbolRecord& note, float& top_out)
{
    float top = -1000;
    BelowTexts below(note);
    const bool up = note.stem == 1;
    const float ax = graphics.glyph_anchor_x;
    const bool draw = !measure_only;
    auto at_least = [](float& y, float v) {
        if (v > y)
            y = v;
    };
    auto raise = [&top](float v) {
        if (v > top)
            top = v;
    };

    const int count = std::min<int>(note.decorations.count, static_cast<int>(note.decorations.codes.size()));
    for (int k = 0; k < count; ++k) {
        const int code = note.decorations.codes[k];
        float y = 0;
        switch (code) {
        case 2: {
            const int s = up ? -1 : 1;
            int iy = static_cast<int>(note.y + 6 * s);
            iy = std::max(iy, static_cast<int>(top + 3));
            if (iy % 6 == 0 && iy >= 0 && iy <= 24)
                iy += 3 * s;
            y = static_cast<float>(iy);
            raise(y);
            if (draw)
                draw_deco_stacc(ax, y);
            break;
        }
        case 3:
            if (draw)
                draw_deco_slide(ax, static_cast<float>(note.ymin), slide_width(note));
            break;
        case 4:
            y = std::max(above(note, 6, 4), 28.0f);
            at_least(y, top + 3);
            raise(y + 2);
            if (draw)
                draw_deco_embar(ax, y);
            break;
        case 1:
        case 10:
        case 11:
            y = std::max(above(note, 9, 5), 30.0f);
            at_least(y, top + 4);
            raise(y + 2);
            if (draw) {
                if (code == 1)
                    draw_deco_tilde(ax, y);
                else if (code == 10)
                    draw_deco_hat(ax, y);
                else
                    draw_deco_att(ax, y);
            }
            break;
        case 8:
            if (up) {
                y = std::min(note.y - 5, -2.0f);
                if (draw)
                    draw_deco_roll_below(ax, y);
            } else {
                const bool on_line = static_cast<int>(note.y) % 6 == 0;
                y = note.y + (note.dots > 0 && on_line ? 6 : 5);
                y = std::max(y, 26.0f);
                at_least(y, top + 1);
                raise(y + 8);
                if (draw)
                    draw_deco_roll_above(ax, y);
            }
            break;
        case 5:
            y = std::max(above(note, 6, 4), 27.0f);
            at_least(y, top + 4);
            raise(y + 12);
            if (draw)
                draw_deco_hold(ax, y);
            break;
        case 9:
            y = std::max(above(note, 7, 5), 30.0f);
            at_least(y, top + 1);
            raise(y + 8);
            if (draw)
                draw_deco_trill(ax, y);
            break;
        case 6:
        case 7:
            y = std::max(above(note, 8, 4), 21.0f);
            at_least(y, top + 4);
            raise(y + 10);
            if (draw) {
                if (code == 6)
                    draw_deco_upbow(ax, y);
                else
                    draw_deco_downbow(ax, y);
            }
            break;
        case 12:
        case 15:
            y = std::max(above(note, 6, 4), 27.0f);
            at_least(y, top + 4);
            raise(y + 23);
            if (draw) {
                if (code == 12)
                    draw_deco_segno(x, y);
                else
                    draw_deco_coda(x, y);
            }
            break;
        case 13:
            if (draw) {
                select_text_font(24, 0);
                ps_moveto(x - note.left_width, 0);
                ps_rshow("(");
                ps_moveto(x, 0);
            }
            break;
        case 14:
            if (draw) {
                select_text_font(24, 0);
                ps_moveto(x + note.right_width, 0);
                ps_lshow(")");
                ps_moveto(x, 0);
            }
            break;
        case text_decoration_code:
            // A text such as "!p!" is music the page shows and prints too. Set
            // above the note and the decorations under it, it raises their
            // top by its height, so the chord name goes over it.
            top = std::max(top, static_cast<float>(note.ymax));
            if (k < static_cast<int>(note.decorations.texts.size()))
                place_text_decoration(x, note.decorations.texts[k], top, below);
            break;
        default:
            if (code >= user_decoration_first_code && output_mode == OutputMode::continuous)
                place_user_decoration(x, note, code, top);
            break;
        }
    }
    top_out = top;
    return 1;
}
