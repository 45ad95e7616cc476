#include "platform/text_runs.h"

#include "platform/fonts.h"
#include "platform/gbk.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace lorv {

namespace {
std::size_t ink_bytes_held = 0;
}   // namespace

std::size_t FontTexts::ink_bytes() { return ink_bytes_held; }

struct FontTexts::Shaped {
    ~Shaped() { ink_bytes_held -= ink.capacity() * sizeof(Span); }
    // Baseline at y 0, pen starting at x 0; one run per font engine (the CJK
    // fallback of a Latin face gives a second run).
    QList<QGlyphRun> runs;
    // Texts the shaped route cannot reproduce (control characters,
    // decorated fonts) are drawn by drawText.
    bool plain_draw = false;
    // The pixels the runs set, as rows of spans relative to the cell's
    // top-left: glyphs land on whole pixels, so one drawing serves every
    // integer position. Made at the second blit.
    struct Span {
        int y, left, right;   // right exclusive
    };
    std::vector<Span> ink;
    QRect ink_box;   // around the spans, in the same frame
    bool ink_made = false;
    bool ink_usable = false;
    // Blits asked for before the spans were made: a text drawn only once
    // (a title) is cheaper drawn by the painter.
    int blits_asked = 0;
};

FontTexts::FontTexts(const QFont& font) : font_(font)
{
    // The engine draws nothing past its largest size.
    if (const int pixels = font.pixelSize(); pixels > largest_engine_pixels) {
        scale_ = (pixels + largest_engine_pixels - 1) / largest_engine_pixels;
        font_.setPixelSize((pixels + scale_ / 2) / scale_);
    }
    const QFontMetrics metrics(font_);
    const FontVerticalMetrics vertical = font_vertical_metrics(font_);
    ascent_ = vertical.ascent * scale_;
    cell_ = (vertical.ascent + vertical.descent) * scale_;
    // Ink beyond the advance box is a fraction of an em for italics and
    // accents; a whole cell plus the widest advance (which grows with the
    // font's stretch) leaves room to spare.
    margin_x_ = cell_ + std::max(0, metrics.maxWidth()) * scale_ + 2;
    margin_y_ = cell_ + 2;
    char_widths_.fill(-1);
}

FontTexts::~FontTexts() = default;

FontTexts::Text& FontTexts::text(std::string_view gbk_text)
{
    if (auto it = texts_.find(gbk_text); it != texts_.end())
        return it->second;
    if (texts_.size() >= max_entries)
        texts_.clear();
    Text& t = texts_.emplace(std::string(gbk_text), Text{}).first->second;
    t.width = QFontMetrics(font_).horizontalAdvance(gbk_to_qstring(gbk_text)) * scale_;
    return t;
}

int FontTexts::width(std::string_view gbk_text)
{
    if (gbk_text.size() == 1 && static_cast<unsigned char>(gbk_text[0]) < 0x80) {
        int& w = char_widths_[static_cast<unsigned char>(gbk_text[0])];
        if (w < 0)
            w = QFontMetrics(font_).horizontalAdvance(gbk_to_qstring(gbk_text)) * scale_;
        return w;
    }
    return text(gbk_text).width;
}

QRect FontTexts::ink_bounds(QPoint at, const Text& text) const
{
    return QRect(at.x() - margin_x_, at.y() - margin_y_, text.width + 2 * margin_x_, cell_ + 2 * margin_y_);
}

FontTexts::Shaped& FontTexts::shaped(Text& text, std::string_view gbk_text)
{
    if (text.shaped)
        return *text.shaped;
    text.shaped = std::make_unique<Shaped>();
    Shaped& s = *text.shaped;
    // drawText lays tabs and line breaks out its own way, and draws the
    // underline of a text across its whole advance.
    const bool control = std::any_of(gbk_text.begin(), gbk_text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
    if (control || font_.underline() || font_.overline() || font_.strikeOut()) {
        s.plain_draw = true;
        return s;
    }
    QTextLayout layout(gbk_to_qstring(gbk_text), font_);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);   // the painter's default direction
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return s;
    }
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    const qreal baseline = line.y() + line.ascent();
    s.runs = layout.glyphRuns();
    for (QGlyphRun& run : s.runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF& p : positions)
            p.ry() -= baseline;
        run.setPositions(positions);
    }
    return s;
}

void FontTexts::draw(QPainter& painter, QPoint at, std::string_view gbk_text, Text& text, bool as_text)
{
    const QPoint baseline(at.x(), at.y() + ascent_);
    const Shaped* s = as_text ? nullptr : &shaped(text, gbk_text);
    if (scale_ > 1) {
        // The painter fills the scaled glyph outlines within its clip only.
        painter.save();
        painter.translate(baseline);
        painter.scale(scale_, scale_);
        if (!s || s->plain_draw) {
            painter.setFont(font_);
            painter.drawText(QPoint(0, 0), gbk_to_qstring(gbk_text));
        } else {
            for (const QGlyphRun& run : s->runs)
                painter.drawGlyphRun(QPointF(0, 0), run);
        }
        painter.restore();
        return;
    }
    if (!s || s->plain_draw) {
        painter.setFont(font_);
        painter.drawText(baseline, gbk_to_qstring(gbk_text));
        return;
    }
    for (const QGlyphRun& run : s->runs)
        painter.drawGlyphRun(baseline, run);
}

namespace {

QPainter& plain_painter(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    return p;
}

bool blit_format(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_RGB16:
    case QImage::Format_BGR888:
        return true;
    case QImage::Format_Mono:
        return image.colorCount() == 2 && image.color(0) == qRgb(0, 0, 0) && image.color(1) == qRgb(255, 255, 255);
    default:
        return false;
    }
}

// The raw pixel that the painter's glyph drawing writes for a pen colour in
// a format: found once by drawing a text and reading it back. Empty when the
// drawing did not write one value over every ink pixel and nothing else.
struct PenPixel {
    bool usable = false;
    std::uint32_t value = 0;
};

std::uint32_t raw_pixel(const QImage& image, int x, int y)
{
    const uchar* line = image.constScanLine(y);
    switch (image.format()) {
    case QImage::Format_RGB32:
        return reinterpret_cast<const std::uint32_t*>(line)[x];
    case QImage::Format_RGB16:
        return reinterpret_cast<const std::uint16_t*>(line)[x];
    case QImage::Format_BGR888:
        return line[3 * x] | (line[3 * x + 1] << 8) | (line[3 * x + 2] << 16);
    case QImage::Format_Mono:
        return (line[x >> 3] >> (7 - (x & 7))) & 1;
    default:
        return 0;
    }
}

// Bits left..right (exclusive, left < right) of a mask row, most
// significant bit leftmost.
void fill_mono(uchar* line, int left, int right, bool set)
{
    const auto apply = [&](int i, unsigned mask) {
        line[i] = static_cast<uchar>(set ? (line[i] | mask) : (line[i] & ~mask));
    };
    const int first = left >> 3, last = (right - 1) >> 3;
    const unsigned head = 0xFFu >> (left & 7);
    const unsigned tail = (0xFFu << (7 - ((right - 1) & 7))) & 0xFFu;
    if (first == last) {
        apply(first, head & tail);
        return;
    }
    apply(first, head);
    if (last > first + 1)
        std::memset(line + first + 1, set ? 0xFF : 0x00, static_cast<std::size_t>(last - first - 1));
    apply(last, tail);
}

// The bit a solid pen of this colour writes into a mask of blit's kind:
// found on a one-row probe, which Qt fills on one thread.
bool mono_pen_bit(Rgb colour)
{
    static std::map<std::uint32_t, bool> bits;
    const std::uint32_t rgb = (colour.r << 16) | (colour.g << 8) | colour.b;
    if (const auto it = bits.find(rgb); it != bits.end())
        return it->second;
    QImage probe(8, 1, QImage::Format_Mono);
    probe.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    probe.fill(0);
    {
        QPainter p(&probe);
        plain_painter(p).fillRect(QRect(0, 0, 8, 1), QColor(colour.r, colour.g, colour.b));
    }
    return bits.emplace(rgb, raw_pixel(probe, 0, 0) != 0).first->second;
}

}   // namespace

void FontTexts::make_ink(Shaped& s, const Text& text)
{
    s.ink_made = true;
    if (s.plain_draw || scale_ > 1)
        return;
    // A huge text would need a scratch picture of its whole box: it stays
    // with the painter, which draws only what the clip lets through.
    const long long scratch_pixels =
        static_cast<long long>(text.width + 2 * margin_x_) * static_cast<long long>(cell_ + 2 * margin_y_);
    if (scratch_pixels > max_ink_pixels)
        return;
    // Drawn black on white, with the margins of ink_bounds around the cell;
    // ink on the border would mean the margins were too small.
    QImage scratch(text.width + 2 * margin_x_, cell_ + 2 * margin_y_, QImage::Format_RGB32);
    scratch.fill(qRgb(255, 255, 255));
    {
        QPainter p(&scratch);
        plain_painter(p).setPen(QPen(Qt::black));
        for (const QGlyphRun& run : s.runs)
            p.drawGlyphRun(QPointF(margin_x_, margin_y_ + ascent_), run);
    }
    const QRgb paper = scratch.pixel(0, 0);
    const int w = scratch.width(), h = scratch.height();
    std::vector<Shaped::Span> ink;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        for (int x = 0; x < w;) {
            if (line[x] == paper) {
                ++x;
                continue;
            }
            if (y == 0 || x == 0 || y == h - 1)
                return;
            const int left = x;
            while (x < w && line[x] != paper)
                ++x;
            if (x == w)
                return;
            ink.push_back(Shaped::Span{y - margin_y_, left - margin_x_, x - margin_x_});
        }
    }
    ink.shrink_to_fit();
    for (const Shaped::Span& span : ink)
        s.ink_box |= QRect(span.left, span.y, span.right - span.left, 1);
    s.ink = std::move(ink);
    ink_bytes_held += s.ink.capacity() * sizeof(Shaped::Span);
    s.ink_usable = true;
}

bool FontTexts::blit(QImage& image, const QRect& visible, QPoint at, std::string_view gbk_text, Text& text, Rgb colour,
                     QRect* inked)
{
    if (!blit_format(image))
        return false;
    Shaped& s = shaped(text, gbk_text);
    if (!s.ink_made) {
        if (++s.blits_asked < 2 || ink_bytes_held > ink_budget)
            return false;
        make_ink(s, text);
    }
    if (!s.ink_usable)
        return false;
    if (inked)
        *inked = s.ink_box.translated(at);
    if (s.ink.empty())
        return true;

    static std::map<std::pair<int, std::uint32_t>, PenPixel> pen_pixels;
    const std::uint32_t rgb = (colour.r << 16) | (colour.g << 8) | colour.b;
    auto it = pen_pixels.find({image.format(), rgb});
    if (it == pen_pixels.end() && image.format() == QImage::Format_Mono)
        it = pen_pixels.emplace(std::make_pair(int(image.format()), rgb), PenPixel{true, mono_pen_bit(colour)}).first;
    if (it == pen_pixels.end()) {
        // This very text shows what the painter writes, over a background
        // of zero bits and again over one of ones (the pen may write either).
        const auto probe_over = [&](std::uint32_t background) {
            QImage probe(text.width + 2 * margin_x_, cell_ + 2 * margin_y_, image.format());
            if (image.format() == QImage::Format_Mono)
                probe.setColorTable(image.colorTable());
            probe.fill(background);
            background = raw_pixel(probe, 0, 0);
            {
                QPainter p(&probe);
                plain_painter(p).setPen(QPen(QColor(colour.r, colour.g, colour.b)));
                for (const QGlyphRun& run : s.runs)
                    p.drawGlyphRun(QPointF(margin_x_, margin_y_ + ascent_), run);
            }
            PenPixel pen;
            pen.value = raw_pixel(probe, s.ink.front().left + margin_x_, s.ink.front().y + margin_y_);
            pen.usable = pen.value != background;
            std::size_t span = 0;
            for (int y = 0; y < probe.height() && pen.usable; ++y)
                for (int x = 0; x < probe.width() && pen.usable; ++x) {
                    while (span < s.ink.size() &&
                           (s.ink[span].y + margin_y_ < y ||
                            (s.ink[span].y + margin_y_ == y && s.ink[span].right + margin_x_ <= x)))
                        ++span;
                    const bool inked =
                        span < s.ink.size() && s.ink[span].y + margin_y_ == y && s.ink[span].left + margin_x_ <= x;
                    if (raw_pixel(probe, x, y) != (inked ? pen.value : background))
                        pen.usable = false;
                }
            return pen;
        };
        PenPixel pen = probe_over(0);
        if (!pen.usable)
            pen = probe_over(~0u);
        it = pen_pixels.emplace(std::make_pair(int(image.format()), rgb), pen).first;
    }
    if (!it->second.usable)
        return false;
    const std::uint32_t value = it->second.value;

    const QRect bounds = visible & image.rect();
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (const Shaped::Span& span : s.ink) {
        const int y = at.y() + span.y;
        if (y < bounds.top() || y > bounds.bottom())
            continue;
        const int left = std::max(at.x() + span.left, bounds.left());
        const int right = std::min(at.x() + span.right, bounds.right() + 1);
        if (left >= right)
            continue;
        uchar* line = bits + y * stride;
        switch (image.format()) {
        case QImage::Format_RGB32:
            std::fill(reinterpret_cast<std::uint32_t*>(line) + left, reinterpret_cast<std::uint32_t*>(line) + right,
                      value);
            break;
        case QImage::Format_RGB16:
            std::fill(reinterpret_cast<std::uint16_t*>(line) + left, reinterpret_cast<std::uint16_t*>(line) + right,
                      static_cast<std::uint16_t>(value));
            break;
        case QImage::Format_BGR888:
            for (int x = left; x < right; ++x) {
                line[3 * x] = static_cast<uchar>(value);
                line[3 * x + 1] = static_cast<uchar>(value >> 8);
                line[3 * x + 2] = static_cast<uchar>(value >> 16);
            }
            break;
        default:
            fill_mono(line, left, right, value != 0);
            break;
        }
    }
    return true;
}

bool FontTexts::draw_mono(QImage& image, const QRect& visible, QPoint at, std::string_view gbk_text, Text& text,
                          Rgb colour, QRect* inked)
{
    if (image.format() != QImage::Format_Mono || !blit_format(image))
        return false;
    const QRect bounds = ink_bounds(at, text);
    const QRect box = bounds & visible & image.rect();
    QRect written;
    if (inked)
        *inked = QRect();
    if (box.isEmpty())
        return true;
    const bool bit = mono_pen_bit(colour);
    const int band_rows = static_cast<int>(std::clamp<long long>(max_scratch_pixels / box.width(), 1, box.height()));
    QImage scratch(box.width(), band_rows, QImage::Format_Grayscale8);
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    bool clear = true;
    for (int top = box.top(); top <= box.bottom(); top += band_rows) {
        const int rows = std::min(band_rows, box.bottom() + 1 - top);
        scratch.fill(255);
        {
            QPainter p(&scratch);
            plain_painter(p).setPen(QPen(Qt::black));
            p.translate(-box.left(), -top);
            draw(p, at, gbk_text, text);
        }
        for (int r = 0; r < rows; ++r) {
            const int y = top + r;
            const uchar* from = scratch.constScanLine(r);
            uchar* line = bits + y * stride;
            for (int x = 0; x < box.width();) {
                if (from[x] == 255) {
                    ++x;
                    continue;
                }
                const int left = x;
                while (x < box.width() && from[x] != 255)
                    ++x;
                // Ink on an edge of the box that is not the clip's means the
                // margins were too small for this text.
                if ((left == 0 && box.left() > visible.left() && box.left() == bounds.left()) ||
                    (x == box.width() && box.right() == bounds.right() && box.right() < visible.right()) ||
                    (y == bounds.top() && y > visible.top()) || (y == bounds.bottom() && y < visible.bottom()))
                    clear = false;
                fill_mono(line, box.left() + left, box.left() + x, bit);
                written |= QRect(box.left() + left, y, x - left, 1);
            }
        }
    }
    if (inked)
        *inked = written;
    return clear;
}

std::shared_ptr<FontTexts> font_texts(const Font& font)
{
    static std::map<FontRequest, std::shared_ptr<FontTexts>, FontRequestLess> tables;
    auto it = tables.find(font.request);
    if (it == tables.end()) {
        // A score uses a handful of fonts per zoom; zooming through many
        // sizes must not grow the tables without end.
        if (tables.size() >= 64)
            tables.clear();
        it = tables.emplace(font.request, std::make_shared<FontTexts>(font.qfont)).first;
    }
    return it->second;
}

}   // namespace lorv
