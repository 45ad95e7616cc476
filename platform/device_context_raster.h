#pragma once
// Our own aliased rasterizer for image-backed contexts: spans written straight
// into the bits of masks and colour bitmaps. The toolkit's painter is slow on
// one-bit images (the supersampled masks are up to 64 times the window), and
// one rasterizer for every format keeps masks and direct renders alike.
// A pixel is covered when its centre lies inside the shape.
#include "platform/device_context.h"
#include "platform/device_context_objects.h"

#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <span>
#include <vector>

namespace lorv {
class PaperRows;
}

namespace lorv::raster {

// What a span is painted with: a colour, or an 8 x 8 pattern whose set bits
// take the background colour and clear bits the text colour, aligned to
// device pixels.
struct Ink {
    bool pattern = false;
    Rgb colour;
    std::array<std::uint8_t, 8> rows{};
    Rgb text, background;
    // Patterns only, when given: the bitmap's paper. A pattern row of one
    // colour over pixels known to hold it is skipped (the page's emblem is
    // mostly white rows on white paper); the rows written are noted there.
    PaperRows* paper = nullptr;
};

Ink solid(Rgb colour);
Ink patterned(const Brush& brush, Rgb text, Rgb background);

// True for the formats these routines write (masks, 16, 24 and 32 bits).
bool supports(const QImage& image);

// Pixels [x0, x1) of row y, clipped to clip.
void fill_span(QImage& image, const QRect& clip, int y, int x0, int x1, const Ink& ink);
void fill_rect(QImage& image, const QRect& clip, const QRect& r, const Ink& ink);
// A path in device coordinates, curves flattened; winding or even-odd rule.
void fill_path(QImage& image, const QRect& clip, const QPainterPath& path, bool winding, const Ink& ink);
// A context's path as the toolkit's, every subpath closed and every point
// moved by offset.
QPainterPath element_path(std::span<const PathElement> elements, QPointF offset);
// Covered pixels [x0, x1) of row y, in the frame a shape was scanned in.
struct Span {
    int y, x0, x1;
    friend bool operator==(const Span&, const Span&) = default;
};
// The spans of a whole path (no clip), rows top to bottom, appended to out;
// the same pixels as fill_path.
void path_spans(const QPainterPath& path, bool winding, std::vector<Span>& out);
// Spans moved by offset, clipped and painted.
void fill_spans(QImage& image, const QRect& clip, QPoint offset, std::span<const Span> spans, const Ink& ink);

// One pixel wide, from a up to but not including b.
void thin_line(QImage& image, const QRect& clip, QPoint a, QPoint b, const Ink& ink);
// A wide stroke with round caps and joins, and the outline it fills (winding).
QPainterPath wide_outline(const QPainterPath& path, int width);
void wide_stroke(QImage& image, const QRect& clip, const QPainterPath& path, int width, const Ink& ink);
// One pixel wide along a path (curves flattened), end point excluded.
void thin_stroke(QImage& image, const QRect& clip, const QPainterPath& path, const Ink& ink);

}   // namespace lorv::raster
