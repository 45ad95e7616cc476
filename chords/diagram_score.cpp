/*
 * Draws a chord diagram, or just its name, through the graphics layer in user units with y
 * upwards. Grid and marks go through the layer's calls, while the text of the name goes straight
 * to the device context at the layer's current device point, so a ps_moveto has to come before
 * draw_name. The settings in current_format decide which parts appear and how large they are. Two
 * fonts are created per diagram and deleted once the layer's own font is back in the context.
 */
#include "chords/diagram_score.h"

#include "chords/fingering.h"
#include "notation/engine_flags.h"
#include "notation/format.h"
#include "platform/gbk.h"
#include "render/glyphs.h"
#include "render/graphics.h"
#include "render/tab_curves.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using lorv::DeviceContext;
using lorv::Point;

namespace {

constexpr int max_rows = 24;   // guards the grid loop against a corrupt shape

// Device coordinates truncated towards zero; sizes from an extreme format stay
// within what an int and the device can hold.
constexpr float device_limit = 1.0e8f;
// Converting a NaN or an out-of-range float to int is undefined, and clamp lets a NaN through, so
// NaN is tested first.
int to_int(float v) { return std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, -device_limit, device_limit)); }

bool is_root(char c) { return c >= 'A' && c <= 'G'; }
bool is_accidental(char c) { return c == 'b' || c == '#'; }

struct NameSegment {
    std::string text;
    char accidental = 0;   // 'b' flat, '#' sharp, 0 none
};

// A root letter with its accidental ("Bb", or "bB") starts a segment shown as
// the sign and then the letter; everything else joins the current segment.
std::vector<NameSegment> split_name(std::string_view name)
{
    // Starts with one empty segment so that text before the first accidental has somewhere to go;
    // it stays empty when the name opens with such a root. "Bbm7/Eb" gives an empty segment, then
    // a flat with "Bm7/", then a flat with "E".
    std::vector<NameSegment> segments(1);
    for (std::size_t i = 0; i < name.size();) {
        const char c = name[i];
        const char next = i + 1 < name.size() ? name[i + 1] : '\0';
        if (is_root(c) && is_accidental(next)) {
            segments.push_back({std::string(1, c), next});
            i += 2;
        } else if (is_accidental(c) && is_root(next)) {
            segments.push_back({std::string(1, next), c});
            i += 2;
        } else if (lorv::gbk_is_lead(static_cast<unsigned char>(c)) && i + 1 < name.size()) {
            // A GBK trail byte can equal an ASCII letter, so both bytes are taken together and the
            // second is not tested as a root.
            segments.back().text.append(name.substr(i, 2));   // never split a character
            i += 2;
        } else {
            segments.back().text += c;
            ++i;
        }
    }
    return segments;
}

lorv::FontRef chord_font(float height, bool numbers)
{
    const FontSpec& spec = current_format.gchordfont;
    lorv::FontRequest request;
    request.face = std::string(spec.face, strnlen(spec.face, sizeof spec.face));
    // Fonts of any size are drawn, the largest scaled from a smaller one.
    request.height = to_int(height);
    // Numbers share the face of the format's chord font but are always weight 400, italic and not
    // underlined.
    request.weight = numbers ? 400 : spec.weight;
    request.italic = numbers ? true : spec.italic != 0;
    request.underline = numbers ? false : spec.underline != 0;
    return lorv::create_font(request);
}

struct DiagramFonts {
    lorv::FontRef name;
    lorv::FontRef number;
};

// The name centred on the current point, its bottom on it; the accidental
// glyphs are drawn through the layer at the chord font's size.
void draw_name(DeviceContext& dc, const DiagramFonts& fonts, std::string_view name)
{
    dc.select_font(fonts.name);
    const int X = graphics.dev_x;
    const int Y = graphics.dev_y;
    const float t = static_cast<float>(dc.text_extent(name).cy);
    const float s = static_cast<float>(dc.text_extent("0").cx);

    const std::vector<NameSegment> segments = split_name(name);
    std::vector<float> text_widths;
    float total = 0;
    for (const NameSegment& seg : segments) {
        text_widths.push_back(static_cast<float>(dc.text_extent(seg.text).cx));
        // Each accidental takes half the width of "0". With s 10 and a letter 12 wide, "Bb" totals
        // 17, so drawing starts 8.5 left of X.
        total += text_widths.back() + (seg.accidental ? 0.5f * s : 0.0f);
    }
    float pos = static_cast<float>(X) - total / 2;
    // Text is placed by its top, one text height above the current point; flip_y decides whether
    // up means a smaller or a larger device y.
    const int top = graphics.flip_y ? to_int(Y - t) : to_int(Y + t);
    const int glyph_y = graphics.flip_y ? to_int(Y - 0.8f * t) : to_int(Y + 0.8f * t);
    const float glyph_scale = current_format.gchordfont.size / 24;
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const NameSegment& seg = segments[k];
        if (seg.accidental) {
            ps_gsave();
            ps_scale(glyph_scale, glyph_scale);
            float ux = 0, uy = 0;
            // Converted after ps_scale, so that ux and uy are in the scaled user units in force
            // when the glyph is drawn.
            ps_device_to_user(to_int(pos + 0.15f * s), glyph_y, ux, uy);
            if (seg.accidental == 'b')
                draw_flat(ux, uy);
            else
                draw_sharp(ux, uy);
            ps_grestore();
            // The restore puts the layer's own font back in.
            dc.select_font(fonts.name);
            pos += 0.5f * s;
        }
        if (!seg.text.empty())
            dc.text_out(Point{to_int(pos), top}, seg.text);
        pos += text_widths[k];
    }
}

void number_at(DeviceContext& dc, const DiagramFonts& fonts, float x, float y, int n)
{
    dc.select_font(fonts.number);
    draw_number(x, y, n);
}

}   // namespace

void DrawChordDiagram(float x, float y, const ChordShape& shape)
{
    DeviceContext* target = graphics.dc;
    if (measure_only || !target)
        return;
    const FormatParams& f = current_format;
    const float h = f.chordgridheight;
    const float w = f.chordgridwidth;
    // The two axis scales are added here and halved in the font heights below, which gives their
    // mean: scales 2 and 4 with zoom 1 turn a size of 12 into 36.
    const float scales = graphics.scale_x + graphics.scale_y;

    DiagramFonts fonts;
    fonts.name = chord_font(scales * graphics.zoom * f.gchordfont.size * 0.5f, false);
    fonts.number = chord_font(scales * graphics.zoom * h * 0.5f, true);
    const lorv::FontRef before = target->selected_font();
    const std::string_view name = ChordNameView(shape);

    if (!f.showpattern) {
        ps_moveto(x, y);
        draw_name(*target, fonts, name);
    } else {
        // At least three rows, more when a string needs it: a highest fret of 2 gives 3 rows, a
        // highest fret of 4 gives 4.
        int n = 3;
        for (int fret : shape.frets)
            n = std::max(n, fret);
        n = std::min(n, max_rows);

        for (int i = 0; i <= n; ++i) {
            ps_moveto(x, y + i * h);
            ps_rlineto(5 * w, 0);
        }
        for (int i = 0; i < chord_string_count; ++i) {
            ps_moveto(x + i * w, y);
            ps_rlineto(0, n * h);
        }

        // Base fret 1 stays unlabelled here, while DrawChordDiagramDC labels it as well.
        if (shape.base_fret > 1)
            number_at(*target, fonts, x - w, y + (n - 1) * h, shape.base_fret);

        if (f.showfinger) {
            int fingers[chord_string_count];
            ChordDisplayFingers(shape, fingers);
            const ChordBarre barre = FindChordBarre(shape, fingers);
            if (barre.present) {
                // Rows count down from the top: with 3 rows the centre for fret 1 is y + 2.5h and
                // for fret 3 it is y + 0.5h. The dots below use the same formula.
                const float yb = y + (n - barre.fret + 0.5f) * h;
                draw_arrow(x + barre.string * w, yb, x + 5 * w, yb);
                number_at(*target, fonts, x + 5 * w + 3, yb - 0.5f * h, 1);
            }
            const int lowest_shown = barre.present ? 2 : 1;
            for (int j = 0; j < chord_string_count; ++j)
                if (fingers[j] >= lowest_shown)
                    number_at(*target, fonts, x + j * w, y + (n - shape.frets[j]) * h, fingers[j]);
        } else {
            for (int j = 0; j < chord_string_count; ++j)
                if (shape.frets[j] > 0)
                    draw_dot(x + j * w, y + (n - shape.frets[j] + 0.5f) * h, 0.25f * h);
        }

        if (f.showcheck) {
            // Circles of radius 0.2h centred 0.3h above the grid reach up to 0.5h, which is where
            // the name's bottom goes when marks are shown.
            const float ym = y + (n + 0.3f) * h;
            for (int j = 0; j < chord_string_count; ++j) {
                if (shape.frets[j] == 0) {
                    ps_moveto(x + j * w, ym);
                    ps_stroke_circle(0.2f * h);
                } else if (shape.frets[j] < 0) {
                    draw_cross_mark(x + j * w, ym, 0.5f * h, 0.4f);
                }
            }
        }

        if (f.showname) {
            ps_moveto(x + 2.5f * w, y + n * h + (f.showcheck ? 0.5f * h : 0.0f));
            draw_name(*target, fonts, name);
        }
    }

    // Hand the context back with the layer's font (a restore may have made a
    // new one) and drop ours.
    target->select_font(graphics.font ? graphics.font : before);
    lorv::delete_object(fonts.name);
    lorv::delete_object(fonts.number);
}
