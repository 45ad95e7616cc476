#include "platform/device_context_raster.h"

#include "platform/device_context_image_paper.h"

#include <QPainterPathStroker>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace lorv::raster {

namespace {

bool white(Rgb c) { return qGray(c.r, c.g, c.b) >= 128; }

quint16 rgb16(Rgb c) { return static_cast<quint16>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3)); }

// The bits of the bytes that pixels [x0, x1) (x0 < x1) touch: the first and
// last byte and the masks of their bits inside the run.
struct MonoRun {
    int first, last;
    uchar first_mask, last_mask;
};

MonoRun mono_bytes(int x0, int x1)
{
    MonoRun r{x0 >> 3, (x1 - 1) >> 3, static_cast<uchar>(0xFF >> (x0 & 7)),
              static_cast<uchar>(0xFF << (7 - ((x1 - 1) & 7)))};
    if (r.first == r.last)
        r.first_mask = r.last_mask = static_cast<uchar>(r.first_mask & r.last_mask);
    return r;
}

// Bytes [0, n) of p set to value.
void fill_bytes(uchar* p, int n, uchar value)
{
    // The spans of a supersampled note head cover a few whole bytes: two
    // overlapping stores of 4 or 8 bytes cost less than a call to memset.
    if (n >= 4 && n <= 16) {
        if (n <= 8) {
            const std::uint32_t v = 0x01010101u * value;
            std::memcpy(p, &v, 4);
            std::memcpy(p + n - 4, &v, 4);
        } else {
            const std::uint64_t v = 0x0101010101010101ull * value;
            std::memcpy(p, &v, 8);
            std::memcpy(p + n - 8, &v, 8);
        }
        return;
    }
    if (n < 4) {
        for (int i = 0; i < n; ++i)
            p[i] = value;
        return;
    }
    std::memset(p, value, static_cast<std::size_t>(n));
}

void mono_run(uchar* line, int x0, int x1, bool bit)
{
    // Whole bytes at once, masks at the ends.
    if (x0 >= x1)
        return;
    const MonoRun r = mono_bytes(x0, x1);
    auto put = [&](int at, uchar mask) { line[at] = static_cast<uchar>(bit ? (line[at] | mask) : (line[at] & ~mask)); };
    put(r.first, r.first_mask);
    if (r.last > r.first) {
        fill_bytes(line + r.first + 1, r.last - r.first - 1, bit ? 0xFF : 0x00);
        put(r.last, r.last_mask);
    }
}

// Bits [x0, x1) of a one-bit row take their values from the byte set.
void mono_pattern_run(uchar* line, int x0, int x1, uchar set)
{
    if (x0 >= x1)
        return;
    const MonoRun r = mono_bytes(x0, x1);
    auto put = [&](int at, uchar mask) { line[at] = static_cast<uchar>((line[at] & ~mask) | (set & mask)); };
    put(r.first, r.first_mask);
    if (r.last > r.first) {
        if (r.last > r.first + 1)
            std::memset(line + r.first + 1, set, static_cast<std::size_t>(r.last - r.first - 1));
        put(r.last, r.last_mask);
    }
}

// The image's bits, stride and format, read once per shape: asking the image
// for its bits checks for sharing every time, which showed in every span.
struct Surface {
    uchar* bits;
    qsizetype stride;
    QImage::Format format;
};

Surface surface_of(QImage& image) { return Surface{image.bits(), image.bytesPerLine(), image.format()}; }

void put_pixel(QImage::Format format, uchar* line, int x, Rgb c)
{
    switch (format) {
    case QImage::Format_Mono:
        mono_run(line, x, x + 1, white(c));
        break;
    case QImage::Format_RGB16:
        reinterpret_cast<quint16*>(line)[x] = rgb16(c);
        break;
    case QImage::Format_BGR888:
        line[x * 3] = c.b;
        line[x * 3 + 1] = c.g;
        line[x * 3 + 2] = c.r;
        break;
    default:
        reinterpret_cast<QRgb*>(line)[x] = qRgb(c.r, c.g, c.b);
        break;
    }
}

// The pixels of one pattern row, repeated over the width of the widest span
// drawn with it (the page's emblem fills a few hundred pixels a row): a span
// copies its part rather than lay the pattern pixel by pixel. Null for spans
// wider than the tile may grow.
const QRgb* pattern_tile(const std::array<std::uint8_t, 8>& rows, QRgb on, QRgb off, int row, int width)
{
    constexpr int widest = 4096;
    struct Tile {
        std::array<std::uint8_t, 8> rows{};
        QRgb on = 0, off = 0;
        int width = 0;   // pixels a row, a multiple of 8, plus 8 for the phase
        std::vector<QRgb> pixels;
    };
    thread_local Tile tile;
    if (width > widest)
        return nullptr;
    if (tile.rows != rows || tile.on != on || tile.off != off || tile.width < width + 8) {
        tile.rows = rows;
        tile.on = on;
        tile.off = off;
        tile.width = std::max(tile.width, (width + 15) & ~7);
        tile.pixels.resize(static_cast<std::size_t>(tile.width) * 8);
        for (int r = 0; r < 8; ++r)
            for (int x = 0; x < tile.width; ++x)
                tile.pixels[static_cast<std::size_t>(r * tile.width + x)] =
                    (rows[static_cast<std::size_t>(r)] & (0x80 >> (x & 7))) ? on : off;
    }
    return tile.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(tile.width);
}

void span(const Surface& surface, const QRect& clip, int y, int x0, int x1, const Ink& ink)
{
    if (y < clip.top() || y > clip.bottom())
        return;
    x0 = std::max(x0, clip.left());
    x1 = std::min(x1, clip.right() + 1);
    if (x0 >= x1)
        return;
    uchar* line = surface.bits + static_cast<qsizetype>(y) * surface.stride;
    if (ink.pattern) {
        const std::uint8_t row = ink.rows[static_cast<std::size_t>(y & 7)];
        if (ink.paper) {
            if ((row == 0xFF && ink.paper->holds(y, x0, x1, ink.background)) ||
                (row == 0x00 && ink.paper->holds(y, x0, x1, ink.text)))
                return;
            ink.paper->drawn(QRect(x0, y, x1 - x0, 1));
        }
        switch (surface.format) {
        case QImage::Format_Mono: {
            // The pattern's columns line up with the bits of a byte, so the
            // bits the span sets are one byte repeated.
            const uchar set = static_cast<uchar>((white(ink.background) ? row : 0) | (white(ink.text) ? ~row : 0));
            mono_pattern_run(line, x0, x1, set);
            break;
        }
        case QImage::Format_RGB16: {
            const quint16 on = rgb16(ink.background), off = rgb16(ink.text);
            quint16* pixels = reinterpret_cast<quint16*>(line);
            for (int x = x0; x < x1; ++x)
                pixels[x] = (row & (0x80 >> (x & 7))) ? on : off;
            break;
        }
        case QImage::Format_BGR888:
            for (int x = x0; x < x1; ++x)
                put_pixel(surface.format, line, x, (row & (0x80 >> (x & 7))) ? ink.background : ink.text);
            break;
        default: {
            const QRgb on = qRgb(ink.background.r, ink.background.g, ink.background.b),
                       off = qRgb(ink.text.r, ink.text.g, ink.text.b);
            if (const QRgb* tile = pattern_tile(ink.rows, on, off, y & 7, x1 - x0)) {
                std::memcpy(reinterpret_cast<QRgb*>(line) + x0, tile + (x0 & 7),
                            static_cast<std::size_t>(x1 - x0) * sizeof(QRgb));
                break;
            }
            // The row's eight pixels once, then copied along the span.
            QRgb eight[8];
            for (int k = 0; k < 8; ++k)
                eight[k] = (row & (0x80 >> k)) ? on : off;
            QRgb* pixels = reinterpret_cast<QRgb*>(line);
            int x = x0;
            for (; x < x1 && (x & 7); ++x)
                pixels[x] = eight[x & 7];
            for (; x + 8 <= x1; x += 8)
                std::memcpy(pixels + x, eight, sizeof eight);
            for (; x < x1; ++x)
                pixels[x] = eight[x & 7];
            break;
        }
        }
        return;
    }
    switch (surface.format) {
    case QImage::Format_Mono:
        mono_run(line, x0, x1, white(ink.colour));
        break;
    case QImage::Format_RGB16:
        std::fill(reinterpret_cast<quint16*>(line) + x0, reinterpret_cast<quint16*>(line) + x1, rgb16(ink.colour));
        break;
    case QImage::Format_BGR888:
        for (int x = x0; x < x1; ++x)
            put_pixel(surface.format, line, x, ink.colour);
        break;
    default: {
        const QRgb value = qRgb(ink.colour.r, ink.colour.g, ink.colour.b);
        // White, every page's background, is one byte repeated.
        if (value == 0xFFFFFFFFu)
            std::memset(line + static_cast<qsizetype>(x0) * 4, 0xFF, static_cast<std::size_t>(x1 - x0) * 4);
        else
            std::fill(reinterpret_cast<QRgb*>(line) + x0, reinterpret_cast<QRgb*>(line) + x1, value);
        break;
    }
    }
}

// How a band's rows are written: solid colour into 32-bit pixels and solid
// mask bits directly, anything else span by span. Worked out once per shape.
struct BandInk {
    enum { general, colour32, mask } kind = general;
    QRgb value = 0;
    bool bit = false;
};

BandInk band_ink(QImage::Format format, const Ink& ink)
{
    BandInk b;
    if (!ink.pattern && format == QImage::Format_RGB32) {
        b.kind = BandInk::colour32;
        b.value = qRgb(ink.colour.r, ink.colour.g, ink.colour.b);
    } else if (!ink.pattern && format == QImage::Format_Mono) {
        b.kind = BandInk::mask;
        b.bit = white(ink.colour);
    }
    return b;
}

// Rows [y0, y1] of columns [x0, x1), inside the clip: a stem, a bar line,
// the paper or a run of a shape's rows over the same columns, with the mask
// bytes' masks worked out once for all the rows.
// Inlined: a shape's rows are mostly bands of one row, where a call showed.
[[gnu::always_inline]] inline void band(const Surface& surface, const QRect& clip, int y0, int y1, int x0, int x1,
                                        const BandInk& b, const Ink& ink)
{
    uchar* line = surface.bits + static_cast<qsizetype>(y0) * surface.stride;
    switch (b.kind) {
    case BandInk::colour32:
        for (int y = y0; y <= y1; ++y, line += surface.stride) {
            // White, every page's background, is one byte repeated.
            if (b.value == 0xFFFFFFFFu)
                std::memset(line + static_cast<qsizetype>(x0) * 4, 0xFF, static_cast<std::size_t>(x1 - x0) * 4);
            else
                std::fill(reinterpret_cast<QRgb*>(line) + x0, reinterpret_cast<QRgb*>(line) + x1, b.value);
        }
        return;
    case BandInk::mask: {
        const int first = x0 >> 3, last = (x1 - 1) >> 3;
        if (last - first > 1) {
            for (int y = y0; y <= y1; ++y, line += surface.stride)
                mono_run(line, x0, x1, b.bit);
            return;
        }
        // One or two bytes a row: most spans of a supersampled stem or head.
        uchar head = static_cast<uchar>(0xFF >> (x0 & 7));
        uchar tail = static_cast<uchar>(0xFF << (7 - ((x1 - 1) & 7)));
        if (first == last)
            head = tail = static_cast<uchar>(head & tail);
        for (int y = y0; y <= y1; ++y, line += surface.stride) {
            if (b.bit) {
                line[first] = static_cast<uchar>(line[first] | head);
                line[last] = static_cast<uchar>(line[last] | tail);
            } else {
                line[first] = static_cast<uchar>(line[first] & ~head);
                line[last] = static_cast<uchar>(line[last] & ~tail);
            }
        }
        return;
    }
    case BandInk::general:
        for (int y = y0; y <= y1; ++y)
            span(surface, clip, y, x0, x1, ink);
        return;
    }
}

// Crossings of one scanline with the polygon edges, with their directions.
struct Edge {
    double x0, y0, x1, y1;   // y0 < y1
    int dir;
};
struct Crossing {
    double x;
    int dir;
};

}   // namespace

Ink solid(Rgb colour)
{
    Ink ink;
    ink.colour = colour;
    return ink;
}

Ink patterned(const Brush& brush, Rgb text, Rgb background)
{
    Ink ink;
    ink.pattern = true;
    ink.rows = brush.pattern;
    ink.text = text;
    ink.background = background;
    return ink;
}

bool supports(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_RGB16:
    case QImage::Format_BGR888:
    case QImage::Format_RGB32:
        return true;
    default:
        return false;
    }
}

void fill_span(QImage& image, const QRect& clip, int y, int x0, int x1, const Ink& ink)
{
    if (y < clip.top() || y > clip.bottom() || std::max(x0, clip.left()) >= std::min(x1, clip.right() + 1))
        return;
    span(surface_of(image), clip, y, x0, x1, ink);
}

void fill_rect(QImage& image, const QRect& clip, const QRect& r, const Ink& ink)
{
    const QRect area = r.normalized() & clip;
    if (area.isEmpty())
        return;
    const Surface surface = surface_of(image);
    band(surface, clip, area.top(), area.bottom(), area.left(), area.right() + 1, band_ink(surface.format, ink), ink);
}

namespace {

// Scans a path row by row over rows [row_lo, row_hi], handing each run of
// covered pixels [x0, x1) of row y to cover(y, x0, x1).
template <class Cover>
void scan_path(const QPainterPath& path, bool winding, int row_lo, int row_hi, Cover&& cover)
{
    // Kept between calls: a page fills thousands of small shapes.
    thread_local std::vector<Edge> edges;
    thread_local std::vector<const Edge*> active;
    thread_local std::vector<Crossing> crossings;
    edges.clear();
    active.clear();
    double top = 1e300, bottom = -1e300;
    for (const QPolygonF& polygon : path.toSubpathPolygons()) {
        const int n = static_cast<int>(polygon.size());
        for (int i = 0; i < n; ++i) {
            QPointF a = polygon[i], b = polygon[(i + 1) % n];
            if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y()))
                return;
            if (a.y() == b.y())
                continue;
            int dir = 1;
            if (a.y() > b.y()) {
                std::swap(a, b);
                dir = -1;
            }
            edges.push_back(Edge{a.x(), a.y(), b.x(), b.y(), dir});
            top = std::min(top, a.y());
            bottom = std::max(bottom, b.y());
        }
    }
    if (edges.empty())
        return;
    // Rows whose centres the shape can reach.
    const int first = std::max(row_lo, static_cast<int>(std::ceil(std::max(top, -1e9) - 0.5)));
    const int last = std::min(row_hi, static_cast<int>(std::ceil(std::min(bottom, 1e9) - 0.5)) - 1);
    if (first > last)
        return;
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    std::size_t next = 0;
    for (int y = first; y <= last; ++y) {
        const double yc = y + 0.5;
        while (next < edges.size() && edges[next].y0 <= yc) {
            active.push_back(&edges[next]);
            ++next;
        }
        active.erase(std::remove_if(active.begin(), active.end(), [yc](const Edge* e) { return e->y1 <= yc; }),
                     active.end());
        crossings.clear();
        for (const Edge* e : active)
            if (e->y0 <= yc && yc < e->y1)
                crossings.push_back(Crossing{e->x0 + (yc - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0), e->dir});
        std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        int count = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            count += winding ? crossings[i].dir : 1;
            const bool inside = winding ? count != 0 : (count & 1) != 0;
            if (!inside)
                continue;
            // Pixels whose centres lie between the two crossings.
            const double from = std::clamp(crossings[i].x, -1e9, 1e9), to = std::clamp(crossings[i + 1].x, -1e9, 1e9);
            cover(y, static_cast<int>(std::ceil(from - 0.5)), static_cast<int>(std::ceil(to - 0.5)));
        }
    }
}

}   // namespace

QPainterPath element_path(std::span<const PathElement> elements, QPointF offset)
{
    auto at = [offset](Point p) { return QPointF(p.x + offset.x(), p.y + offset.y()); };
    QPainterPath path;
    for (const PathElement& e : elements) {
        switch (e.type) {
        case PathElement::Move:
            path.closeSubpath();
            path.moveTo(at(e.p[0]));
            break;
        case PathElement::Line:
            path.lineTo(at(e.p[0]));
            break;
        case PathElement::Bezier:
            path.cubicTo(at(e.p[0]), at(e.p[1]), at(e.p[2]));
            break;
        }
    }
    path.closeSubpath();
    return path;
}

void fill_path(QImage& image, const QRect& clip, const QPainterPath& path, bool winding, const Ink& ink)
{
    if (clip.isEmpty())
        return;
    // The bits are asked for only when something is drawn: asking detaches a shared image.
    Surface surface{};
    scan_path(path, winding, clip.top(), clip.bottom(), [&](int y, int x0, int x1) {
        if (!surface.bits)
            surface = surface_of(image);
        span(surface, clip, y, x0, x1, ink);
    });
}

void path_spans(const QPainterPath& path, bool winding, std::vector<Span>& out)
{
    scan_path(path, winding, -1000000000, 1000000000, [&](int y, int x0, int x1) {
        if (x0 < x1)
            out.push_back(Span{y, x0, x1});
    });
}

void fill_spans(QImage& image, const QRect& clip, QPoint offset, std::span<const Span> spans, const Ink& ink)
{
    if (clip.isEmpty() || spans.empty())
        return;
    Surface surface{};
    const BandInk how = band_ink(image.format(), ink);
    const long long dx = offset.x(), dy = offset.y();
    const long long top = clip.top(), bottom = clip.bottom(), left = clip.left(), right = clip.right() + 1LL;
    const std::size_t n = spans.size();
    for (std::size_t i = 0; i < n;) {
        // Spans over the same columns on consecutive rows (a stem, a bar
        // line, the sides of a head) are painted as one band.
        const Span& s = spans[i];
        std::size_t j = i + 1;
        while (j < n && spans[j].x0 == s.x0 && spans[j].x1 == s.x1 && spans[j].y == spans[j - 1].y + 1)
            ++j;
        const long long rows = static_cast<long long>(j - i);
        i = j;
        const long long y0 = std::max(s.y + dy, top), y1 = std::min(s.y + dy + rows - 1, bottom);
        const long long x0 = std::max(s.x0 + dx, left), x1 = std::min(s.x1 + dx, right);
        if (y0 > y1 || x0 >= x1)
            continue;
        // The bits are asked for only when something is drawn: asking detaches a shared image.
        if (!surface.bits)
            surface = surface_of(image);
        band(surface, clip, static_cast<int>(y0), static_cast<int>(y1), static_cast<int>(x0), static_cast<int>(x1), how,
             ink);
    }
}

void thin_line(QImage& image, const QRect& clip, QPoint a, QPoint b, const Ink& ink)
{
    const long long dx = std::llabs(static_cast<long long>(b.x()) - a.x());
    const long long dy = std::llabs(static_cast<long long>(b.y()) - a.y());
    if (dx == 0 && dy == 0)
        return;
    const int sx = b.x() > a.x() ? 1 : -1, sy = b.y() > a.y() ? 1 : -1;
    if (dy == 0) {
        fill_span(image, clip, a.y(), sx > 0 ? a.x() : b.x() + 1, sx > 0 ? b.x() : a.x() + 1, ink);
        return;
    }
    if (dx == 0) {
        // A vertical line (every stem at output size): its rows inside the
        // clip directly, without stepping.
        if (a.x() < clip.left() || a.x() > clip.right())
            return;
        const int lo = static_cast<int>(std::max<long long>(sy > 0 ? a.y() : b.y() + 1LL, clip.top()));
        const int hi = static_cast<int>(std::min<long long>(sy > 0 ? b.y() : a.y() + 1LL, clip.bottom() + 1LL));
        if (lo >= hi)
            return;
        const Surface surface = surface_of(image);
        if (!ink.pattern && surface.format == QImage::Format_RGB32) {
            const QRgb value = qRgb(ink.colour.r, ink.colour.g, ink.colour.b);
            uchar* line = surface.bits + static_cast<qsizetype>(lo) * surface.stride;
            for (int y = lo; y < hi; ++y, line += surface.stride)
                reinterpret_cast<QRgb*>(line)[a.x()] = value;
            return;
        }
        for (int y = lo; y < hi; ++y)
            span(surface, clip, y, a.x(), a.x() + 1, ink);
        return;
    }
    // Step i along the major axis puts the minor coordinate at the rounded
    // exact value, so the steps inside the clip can be found directly and a
    // line far outside costs nothing.
    const bool x_major = dx >= dy;
    const long long steps = x_major ? dx : dy;
    const long long minor = x_major ? dy : dx;
    auto step_range = [&](long long from, int dir, int lo, int hi, long long& i0, long long& i1) {
        // Steps whose major coordinate from + dir * i lies in [lo, hi].
        long long a0 = dir > 0 ? lo - from : from - hi;
        long long a1 = dir > 0 ? hi - from : from - lo;
        i0 = std::max(i0, a0);
        i1 = std::min(i1, a1 + 1);
    };
    long long i0 = 0, i1 = steps;
    if (x_major)
        step_range(a.x(), sx, clip.left(), clip.right(), i0, i1);
    else
        step_range(a.y(), sy, clip.top(), clip.bottom(), i0, i1);
    // The minor axis bounds the steps too (with a step of slack for rounding).
    {
        const long long from = x_major ? a.y() : a.x();
        const int dir = x_major ? sy : sx;
        const long long lo = x_major ? clip.top() : clip.left(), hi = x_major ? clip.bottom() : clip.right();
        if (minor == 0) {
            // An axis-parallel line: it is inside the clip across, or nowhere.
            if (from < lo || from > hi)
                return;
        } else {
            // The minor coordinate is i * per rounded, so it reaches a row
            // half a pixel before i * per does: half a pixel over per steps.
            const double per = static_cast<double>(minor) / static_cast<double>(steps);
            const double m0 = dir > 0 ? (lo - from - 0.5) / per : (from - hi - 0.5) / per;
            const double m1 = dir > 0 ? (hi - from + 0.5) / per : (from - lo + 0.5) / per;
            i0 = std::max(i0, static_cast<long long>(std::floor(std::max(m0, -1e18))) - 1);
            i1 = std::min(i1, static_cast<long long>(std::ceil(std::min(m1, 1e18))) + 2);
        }
    }
    if (std::max(i0, 0LL) >= i1)
        return;
    const Surface surface = surface_of(image);
    // The minor step m = round(i * minor / steps) (halves up) kept as a
    // quotient and remainder rather than divided out at every pixel.
    const long long den = 2 * steps;
    long long i = std::max(i0, 0LL);
    long long m = (2 * i * minor + steps) / den, r = (2 * i * minor + steps) % den;
    for (; i < i1; ++i) {
        const long long x = a.x() + (x_major ? sx * i : sx * m);
        const long long y = a.y() + (x_major ? sy * m : sy * i);
        if (x >= clip.left() && x <= clip.right() && y >= clip.top() && y <= clip.bottom()) {
            if (ink.pattern)
                span(surface, clip, static_cast<int>(y), static_cast<int>(x), static_cast<int>(x) + 1, ink);
            else
                put_pixel(surface.format, surface.bits + static_cast<qsizetype>(y) * surface.stride,
                          static_cast<int>(x), ink.colour);
        }
        r += 2 * minor;
        if (r >= den) {
            r -= den;
            ++m;
        }
    }
}

QPainterPath wide_outline(const QPainterPath& path, int width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path);
}

void wide_stroke(QImage& image, const QRect& clip, const QPainterPath& path, int width, const Ink& ink)
{
    fill_path(image, clip, wide_outline(path, width), true, ink);
}

void thin_stroke(QImage& image, const QRect& clip, const QPainterPath& path, const Ink& ink)
{
    for (const QPolygonF& polygon : path.toSubpathPolygons()) {
        for (int i = 0; i + 1 < polygon.size(); ++i) {
            const QPointF a = polygon[i], b = polygon[i + 1];
            if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y()))
                return;
            thin_line(image, clip, QPoint(static_cast<int>(std::lround(a.x())), static_cast<int>(std::lround(a.y()))),
                      QPoint(static_cast<int>(std::lround(b.x())), static_cast<int>(std::lround(b.y()))), ink);
        }
    }
}

}   // namespace lorv::raster
