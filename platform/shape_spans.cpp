#include "platform/shape_spans.h"

#include <QPainterPath>
#include <algorithm>
#include <optional>
#include <vector>

namespace lorv::raster {

namespace {

// Bounds beside the entry and span counts: the words of all keys together,
// and the spans of one shape (a larger shape is drawn but not kept).
constexpr std::size_t key_words_limit = std::size_t{1} << 18;
constexpr std::size_t one_shape_spans = 4096;
// Open addressing at half load at most, so that a probe always ends.
constexpr std::size_t table_size = shape_cache_entries * 2;
static_assert((table_size & (table_size - 1)) == 0, "the table is indexed by masking");

struct Entry {
    std::uint64_t hash;
    std::uint32_t key_at, key_len, span_at, span_len;
};

struct Cache {
    bool on = true;
    std::size_t hits = 0, misses = 0;
    std::vector<Entry> entries;
    std::vector<std::int32_t> keys;
    std::vector<Span> spans;
    std::vector<std::uint32_t> table;   // entry index + 1; 0 is free

    const Entry* find(std::span<const std::int32_t> key, std::uint64_t hash) const
    {
        if (!on || entries.empty())
            return nullptr;
        for (std::size_t i = hash & (table_size - 1);; i = (i + 1) & (table_size - 1)) {
            const std::uint32_t slot = table[i];
            if (slot == 0)
                return nullptr;
            const Entry& e = entries[slot - 1];
            if (e.hash == hash && e.key_len == key.size() &&
                std::equal(key.begin(), key.end(), keys.begin() + e.key_at))
                return &e;
        }
    }

    void add(std::span<const std::int32_t> key, std::uint64_t hash, std::span<const Span> shape)
    {
        if (!on || shape.size() > one_shape_spans || key.size() > key_words_limit)
            return;
        // Full: start again rather than evict one by one; a page has far
        // fewer distinct shapes than the bound.
        if (entries.size() >= shape_cache_entries || spans.size() + shape.size() > shape_cache_spans ||
            keys.size() + key.size() > key_words_limit)
            clear();
        if (table.empty())
            table.assign(table_size, 0);
        entries.push_back(Entry{hash, static_cast<std::uint32_t>(keys.size()), static_cast<std::uint32_t>(key.size()),
                                static_cast<std::uint32_t>(spans.size()), static_cast<std::uint32_t>(shape.size())});
        keys.insert(keys.end(), key.begin(), key.end());
        spans.insert(spans.end(), shape.begin(), shape.end());
        std::size_t i = hash & (table_size - 1);
        while (table[i] != 0)
            i = (i + 1) & (table_size - 1);
        table[i] = static_cast<std::uint32_t>(entries.size());
    }

    void clear()
    {
        entries.clear();
        keys.clear();
        spans.clear();
        std::fill(table.begin(), table.end(), 0u);
    }
};

thread_local Cache cache;
// The key of the shape being drawn; kept so that a hit allocates nothing.
thread_local std::vector<std::int32_t> key;

std::uint64_t hash_of(std::span<const std::int32_t> words)
{
    // Two words a step: the keys of note heads are a few dozen words long.
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ words.size();
    std::size_t i = 0;
    for (; i + 1 < words.size(); i += 2) {
        h ^= (static_cast<std::uint64_t>(static_cast<std::uint32_t>(words[i])) << 32) |
            static_cast<std::uint32_t>(words[i + 1]);
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    if (i < words.size()) {
        h ^= static_cast<std::uint32_t>(words[i]);
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    return h;
}

// A point relative to the shape's first, with a tag of two bits, as one key
// word; false when it is too far for the 15 bits each coordinate gets.
bool add_point(Point p, Point first, int tag)
{
    const long long dx = static_cast<long long>(p.x) - first.x, dy = static_cast<long long>(p.y) - first.y;
    if (dx < -16384 || dx > 16383 || dy < -16384 || dy > 16383)
        return false;
    key.push_back(static_cast<std::int32_t>((static_cast<std::uint32_t>(tag) << 30) |
                                            ((static_cast<std::uint32_t>(dx) & 0x7FFFu) << 15) |
                                            (static_cast<std::uint32_t>(dy) & 0x7FFFu)));
    return true;
}

// Paints the spans of the shape in key, scanned by scan(out) in the frame
// whose origin is at when it is not held.
template <class Scan>
void draw(QImage& image, const QRect& clip, QPoint at, const Ink& ink, Scan&& scan)
{
    const std::uint64_t hash = hash_of(key);
    if (const Entry* e = cache.find(key, hash)) {
        ++cache.hits;
        fill_spans(image, clip, at, std::span<const Span>(cache.spans.data() + e->span_at, e->span_len), ink);
        return;
    }
    ++cache.misses;
    thread_local std::vector<Span> scanned;
    scanned.clear();
    scan(scanned);
    cache.add(key, hash, scanned);
    fill_spans(image, clip, at, scanned, ink);
}

}   // namespace

void fill_small_path(QImage& image, const QRect& clip, std::span<const PathElement> elements, Point origin,
                     bool winding, const Ink& ink)
{
    if (elements.empty())
        return;
    const Point first = elements.front().p[0];
    key.clear();
    key.push_back(winding ? 2 : 1);
    bool near = true;
    for (const PathElement& e : elements) {
        // The element's type tags its first point.
        near = near && add_point(e.p[0], first, e.type);
        if (e.type == PathElement::Bezier)
            near = near && add_point(e.p[1], first, 3) && add_point(e.p[2], first, 3);
    }
    // A shape too wide for the key's words is drawn (the same way) but not kept.
    std::optional<ShapeCacheOff> bypass;
    if (!near)
        bypass.emplace();
    draw(image, clip, QPoint(first.x + origin.x, first.y + origin.y), ink, [&](std::vector<Span>& out) {
        path_spans(element_path(elements, QPointF(-first.x, -first.y)), winding, out);
    });
}

void stroke_small(QImage& image, const QRect& clip, std::span<const QPoint> points, int width, const Ink& ink)
{
    if (points.size() != 2 && points.size() != 4)
        return;
    const QPoint first = points.front();
    key.clear();
    key.push_back(3);
    key.push_back(width);
    for (const QPoint& p : points) {
        key.push_back(p.x() - first.x());
        key.push_back(p.y() - first.y());
    }
    draw(image, clip, first, ink, [&](std::vector<Span>& out) {
        auto at = [&](std::size_t i) { return QPointF(points[i] - first); };
        QPainterPath path(QPointF(0, 0));
        if (points.size() == 2)
            path.lineTo(at(1));
        else
            path.cubicTo(at(1), at(2), at(3));
        path_spans(wide_outline(path, width), true, out);
    });
}

void ellipse_small(QImage& image, const QRect& clip, const QRect& box, int pen, const Ink& ink)
{
    key.clear();
    key.push_back(4);
    key.push_back(box.width());
    key.push_back(box.height());
    key.push_back(pen);
    draw(image, clip, box.topLeft(), ink, [&](std::vector<Span>& out) {
        const QRectF outer(0, 0, box.width(), box.height());
        QPainterPath path;
        path.addEllipse(outer);
        if (pen > 0) {
            // The outline: the box less the box moved in by the pen, even-odd.
            const QRectF inner = outer.adjusted(pen, pen, -pen, -pen);
            if (inner.width() > 0 && inner.height() > 0)
                path.addEllipse(inner);
        }
        path_spans(path, pen == 0, out);
    });
}

ShapeCacheUse shape_cache_use()
{
    return ShapeCacheUse{cache.entries.size(), cache.spans.size(), cache.hits, cache.misses};
}

ShapeCacheOff::ShapeCacheOff() : previous_(cache.on) { cache.on = false; }

ShapeCacheOff::~ShapeCacheOff() { cache.on = previous_; }

void clear_shape_cache() { cache.clear(); }

}   // namespace lorv::raster
