#pragma once
// Small shapes drawn through a cache of their spans. Device points are
// integers, so a shape drawn again at another integer offset covers the same
// pixels shifted: a score repeats its note heads, stems and beams thousands of
// times. Each shape is scanned in a frame whose origin is its first point, cached
// or not, so a hit and a miss set the same pixels. The cache is per thread and
// bounded; shapes larger than shape_cache_side go the plain clipped way.
#include "platform/device_context.h"
#include "platform/device_context_raster.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace lorv::raster {

// Largest extent of a cached shape's points (strokes: plus the pen), device pixels.
inline constexpr int shape_cache_side = 512;

// Fills a closed path whose device points are the elements' points plus
// origin; elements start with a Move.
void fill_small_path(QImage& image, const QRect& clip, std::span<const PathElement> elements, Point origin,
                     bool winding, const Ink& ink);
// A wide round-capped stroke along a line (two points) or a cubic (four), device points.
void stroke_small(QImage& image, const QRect& clip, std::span<const QPoint> points, int width, const Ink& ink);
// An ellipse inside box (device pixels, right and bottom edges excluded):
// filled when pen is 0, else its outline pen pixels wide inside the box.
void ellipse_small(QImage& image, const QRect& clip, const QRect& box, int pen, const Ink& ink);

// What the calling thread's cache holds.
struct ShapeCacheUse {
    std::size_t entries = 0, spans = 0, hits = 0, misses = 0;
};
ShapeCacheUse shape_cache_use();
inline constexpr std::size_t shape_cache_entries = 4096;
inline constexpr std::size_t shape_cache_spans = std::size_t{1} << 18;

// While alive, the calling thread's cache is neither read nor added to
// (what it holds stays), for comparing cached drawing with uncached drawing.
class ShapeCacheOff {
public:
    ShapeCacheOff();
    ~ShapeCacheOff();
    ShapeCacheOff(const ShapeCacheOff&) = delete;
    ShapeCacheOff& operator=(const ShapeCacheOff&) = delete;

private:
    bool previous_;
};

// Empties the calling thread's cache.
void clear_shape_cache();

}   // namespace lorv::raster
