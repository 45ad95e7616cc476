/*
 * Draws a chord grid upwards from its bottom-left corner in device pixels, where y grows
 * downwards, so upward offsets are subtracted from y. The context's font, pen, brush and
 * background mode are saved first, then grid, base fret, fingers or dots, marks and name are
 * drawn, and the saved state is put back before the two fonts are deleted. Finger numbers and the
 * barre come from ChordDisplayFingers and FindChordBarre, in that order because the second takes
 * the first one's result.
 */
#include "chords/diagram_dc.h"

#include "chords/fingering.h"

#include <string>

using lorv::Point;

namespace {

constexpr int dc_rows = 4;

int px(float v) { return static_cast<int>(v); }

Point pt(float x, float y) { return Point{px(x), px(y)}; }

void line(lorv::DeviceContext& dc, float x1, float y1, float x2, float y2)
{
    dc.move_to(pt(x1, y1));
    dc.line_to(pt(x2, y2));
}

enum class Align { Left, Centre, Right };

// The platform drew these with bottom-aligned text; the context draws from the
// top left of the cell, so the extent places them.
void text_at_bottom(lorv::DeviceContext& dc, float x, float bottom, Align align, const std::string& text)
{
    const lorv::Size size = dc.text_extent(text);
    int left = px(x);
    if (align == Align::Centre)
        left -= size.cx / 2;
    else if (align == Align::Right)
        left -= size.cx;
    dc.text_out(Point{left, px(bottom) - size.cy}, text);
}

// The centre is truncated once and r applied on both sides, so the box is 2r wide wherever the
// centre falls.
void circle(lorv::DeviceContext& dc, float cx, float cy, int r)
{
    const Point c = pt(cx, cy);
    dc.ellipse(lorv::Rect{c.x - r, c.y - r, c.x + r, c.y + r});
}

// One pixel wide diagonal from (x0, y0) to (x1, y1), as a filled outline.
void diagonal(lorv::DeviceContext& dc, int x0, int y0, int x1, int y1)
{
    dc.move_to(Point{x0, y0});
    dc.line_to(Point{x0 + 1, y0});
    dc.line_to(Point{x1 + 1, y1});
    dc.line_to(Point{x1, y1});
    dc.line_to(Point{x0, y0});
}

lorv::FontRef times_font(float height, bool italic)
{
    lorv::FontRequest request;
    request.face = "Times New Roman";
    request.height = px(height);
    request.weight = 400;
    request.italic = italic;
    return lorv::create_font(request);
}

}   // namespace

void DrawChordDiagramDC(lorv::DeviceContext& dc, int x0, int y0, const ChordShape& shape,
                        const ChordDiagramOptions& options)
{
    const float h = options.cell_height;
    const float w = options.cell_width;
    const float x = static_cast<float>(x0);
    const float y = static_cast<float>(y0);

    const lorv::FontRef number_font = times_font(h, true);
    const lorv::FontRef name_font = times_font(1.3f * h, false);
    const lorv::FontRef old_font = dc.select_font(number_font);
    const lorv::PenRef old_pen = dc.select_pen(lorv::stock_pen(lorv::StockObject::BlackPen));
    const lorv::BrushRef old_brush = dc.select_brush(lorv::stock_brush(lorv::StockObject::BlackBrush));
    const lorv::BkMode old_bk = dc.set_bk_mode(lorv::BkMode::Transparent);

    for (int i = 0; i <= dc_rows; ++i)
        line(dc, x, y - i * h, x + 5 * w, y - i * h);
    for (int i = 0; i < chord_string_count; ++i)
        line(dc, x + i * w, y, x + i * w, y - dc_rows * h);

    // The label's bottom sits on the lower edge of the top row, which spans y - 4h to y - 3h, and
    // its right edge ends 0.4w left of the grid.
    if (shape.base_fret > 0)
        text_at_bottom(dc, x - 0.4f * w, y - 3 * h, Align::Right, std::to_string(shape.base_fret));

    if (options.show_fingers) {
        int fingers[chord_string_count];
        ChordDisplayFingers(shape, fingers);
        const ChordBarre barre = FindChordBarre(shape, fingers);
        if (barre.present) {
            // Centre of the barre's row: for fret 1 it is y - 3.5h, the middle of the top row. The
            // arrow runs from the barre's string to string 1 at the right edge.
            const float yb = y - (dc_rows - barre.fret + 0.5f) * h;
            const float end = x + 5 * w;
            line(dc, x + barre.string * w, yb, end, yb);
            line(dc, end, yb, end - 0.8f * w, yb + 0.3f * w);
            line(dc, end, yb, end - 0.8f * w, yb - 0.3f * w);
            text_at_bottom(dc, end + 3, yb + 0.5f * h, Align::Left, "1");
        }
        // With a barre the arrow already stands for finger 1, so only fingers 2 and up get a
        // number.
        const int lowest_shown = barre.present ? 2 : 1;
        for (int j = 0; j < chord_string_count; ++j)
            if (fingers[j] >= lowest_shown)
                text_at_bottom(dc, x + j * w, y - (dc_rows - shape.frets[j]) * h, Align::Centre,
                               std::to_string(fingers[j]));
    } else {
        const int r = px(0.4f * w);
        for (int j = 0; j < chord_string_count; ++j)
            if (shape.frets[j] > 0)
                circle(dc, x + j * w, y - (dc_rows - shape.frets[j] + 0.5f) * h, r);
    }

    if (options.show_marks) {
        const float ym = y - 4.3f * h;
        const int r = px(0.4f * w);
        const float half = 0.3f * w;   // the X is 0.6 w across
        for (int j = 0; j < chord_string_count; ++j) {
            const float cx = x + j * w;
            if (shape.frets[j] == 0) {
                // The hollow brush leaves just the pen's outline for an open string. Black must be
                // back before a later muted string fills its X with the current brush.
                dc.select_brush(lorv::stock_brush(lorv::StockObject::HollowBrush));
                circle(dc, cx, ym, r);
                dc.select_brush(lorv::stock_brush(lorv::StockObject::BlackBrush));
            } else if (shape.frets[j] < 0) {
                // Both diagonals are traced in the same direction, so the area where they cross
                // has winding number 2 and is filled; alternate filling would leave a hole there.
                const lorv::FillMode old_fill = dc.set_poly_fill_mode(lorv::FillMode::Winding);
                dc.begin_path();
                diagonal(dc, px(cx - half), px(ym - half), px(cx + half), px(ym + half));
                diagonal(dc, px(cx + half), px(ym - half), px(cx - half), px(ym + half));
                dc.end_path();
                dc.fill_path();
                dc.set_poly_fill_mode(old_fill);
            }
        }
    }

    if (options.show_name) {
        dc.select_font(name_font);
        // Makes room for the marks when they are shown: with h 10 and y 100 the name's bottom is
        // at 60, or at 55 with marks.
        const float bottom = y - dc_rows * h - (options.show_marks ? 0.5f * h : 0.0f);
        text_at_bottom(dc, x + 2.5f * w, bottom, Align::Centre, std::string(ChordNameView(shape)));
    }

    dc.set_bk_mode(old_bk);
    dc.select_brush(old_brush);
    dc.select_pen(old_pen);
    dc.select_font(old_font);
    lorv::delete_object(number_font);
    lorv::delete_object(name_font);
}
