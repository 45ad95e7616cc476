#pragma once
// Texts of one font, measured and shaped once. Layout measures the same
// syllables, chord names and numbers thousands of times and every page draws
// them again; shaping a text costs far more than drawing its glyphs, so the
// advance, the positioned glyphs and (for texts drawn again) the pixels they
// set are kept per font and GBK text.
#include "platform/device_context_objects.h"

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lorv {

class FontTexts {
    struct Shaped;

public:
    explicit FontTexts(const QFont& font);
    ~FontTexts();

    // The font drawn (for a font past the engine's largest size, the smaller
    // one that is scaled up).
    const QFont& font() const { return font_; }
    int ascent() const { return ascent_; }
    // Ascent plus descent in pixels.
    int cell() const { return cell_; }

    // A text's row: measured when it is added, shaped when it is first drawn.
    // Valid until the next text is added (a full table starts again empty).
    struct Text {
        int width = 0;   // advance in pixels, as QFontMetrics::horizontalAdvance
        std::unique_ptr<Shaped> shaped;
    };
    Text& text(std::string_view gbk_text);

    // Advance width in pixels, as QFontMetrics::horizontalAdvance gives it.
    int width(std::string_view gbk_text);

    // Device pixels that the text drawn with its cell's top-left at `at` may
    // set: the advance box widened by a margin for glyphs that overhang it
    // (italics, accents above the ascent, wide stretched glyphs) and for the
    // underline. Generous on purpose: it only decides what is surely unseen.
    QRect ink_bounds(QPoint at, const Text& text) const;

    // Draws the text as QPainter::drawText(QPoint(at.x, at.y + ascent), text)
    // would, with the painter's pen, from glyphs shaped once. `text` is the
    // row of gbk_text. With `as_text` it is drawText itself: printers and PDF
    // files keep the characters of a text, not only its glyphs.
    void draw(QPainter& painter, QPoint at, std::string_view gbk_text, Text& text, bool as_text = false);

    // Writes the text's pixels straight into a bitmap of create_bitmap's
    // formats, exactly as draw would set them through a painter clipped to
    // `visible` (device pixels); `at` in device pixels too. The image must
    // not be shared with a painter's copy. False (and nothing written) when
    // this text or image needs the painter. inked, when given, receives the
    // device rectangle the text's pixels lie in (empty for a blank text).
    bool blit(QImage& image, const QRect& visible, QPoint at, std::string_view gbk_text, Text& text, Rgb colour,
              QRect* inked = nullptr);

    // Draws the text into a one-bit bitmap of blit's kind exactly as draw
    // would through a painter clipped to `visible`, by way of an 8-bit
    // scratch of the visible part of its box (device pixels, as blit). Qt
    // fills a one-bit image from several threads, splitting a glyph's spans
    // between them, and two spans within one byte race: a pixel would come
    // and go from run to run. False when the ink may reach past the box
    // (what was written is then a part of what the painter draws).
    bool draw_mono(QImage& image, const QRect& visible, QPoint at, std::string_view gbk_text, Text& text, Rgb colour,
                   QRect* inked = nullptr);
    // Pixels of one scratch band at the most.
    static constexpr long long max_scratch_pixels = 1 << 22;

    // Rows held now; bounded by max_entries.
    std::size_t entries() const { return texts_.size(); }
    static constexpr std::size_t max_entries = 8192;
    // Bytes that the pixel spans of all tables hold; past the budget new
    // texts go through the painter until tables are dropped.
    static std::size_t ink_bytes();
    static constexpr std::size_t ink_budget = std::size_t{32} << 20;
    // Texts whose box (margins included) has more pixels are never kept as
    // spans: finding them would take a picture of the whole box.
    static constexpr long long max_ink_pixels = 1 << 22;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    Shaped& shaped(Text& text, std::string_view gbk_text);
    void make_ink(Shaped& s, const Text& text);

    QFont font_;
    // Fonts past the engine's largest size are drawn at 1 / scale_ of their
    // size and scaled up; their metrics are those of the drawn font, scaled.
    int scale_ = 1;
    int ascent_ = 0;
    int cell_ = 0;
    int margin_x_ = 0;
    int margin_y_ = 0;
    // Layout measures texts character by character too: single ASCII
    // characters skip the table (-1: not measured yet).
    std::array<int, 128> char_widths_;
    std::unordered_map<std::string, Text, Hash, std::equal_to<>> texts_;
};

// The table of a font that create_font made (shared by every font object of
// the same request). The tables are bounded; a table that is dropped stays
// alive for whoever still holds it.
std::shared_ptr<FontTexts> font_texts(const Font& font);

}   // namespace lorv
