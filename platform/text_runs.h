#pragma once
// Texts of one font, measured and shaped once. Layout measures the same
// syllables, chord names and numbers thousands of times and every page draws
// them again; shaping a text costs far more than drawing its glyphs, so both
// the advance and the positioned glyphs are kept per font and GBK text.
#include "platform/device_context_objects.h"

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lorv {

class FontTexts {
public:
    explicit FontTexts(const QFont& font);

    const QFont& font() const { return font_; }
    int ascent() const { return ascent_; }
    // Ascent plus descent in pixels.
    int cell() const { return cell_; }

    // Advance width in pixels, as QFontMetrics::horizontalAdvance gives it.
    int width(std::string_view gbk_text);

    // Device pixels that the text drawn with its cell's top-left at `at` may
    // set: the advance box widened by a margin for glyphs that overhang it
    // (italics, accents above the ascent, wide stretched glyphs) and for the
    // underline. Generous on purpose: it only decides what is surely unseen.
    QRect ink_bounds(QPoint at, std::string_view gbk_text);

    // Draws the text as QPainter::drawText(QPoint(at.x, at.y + ascent), text)
    // would, with the painter's pen, from glyphs shaped once. The font is set
    // on the painter only when the painter holds another one.
    void draw(QPainter& painter, QPoint at, std::string_view gbk_text);

    // Entries held now (widths and shaped texts); bounded by max_entries.
    std::size_t entries() const { return texts_.size(); }
    static constexpr std::size_t max_entries = 8192;

private:
    struct Shaped {
        // Baseline at y 0, pen starting at x 0; one run per font engine
        // (the CJK fallback of a Latin face gives a second run).
        QList<QGlyphRun> runs;
        bool shaped = false;
        // Texts the shaped route cannot reproduce (control characters,
        // underlined fonts) are drawn by drawText.
        bool plain_draw = false;
    };
    struct Entry {
        int width = -1;
        std::unique_ptr<Shaped> shaped;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    Entry& entry(std::string_view gbk_text);
    const Shaped& shaped(Entry& e, std::string_view gbk_text);

    QFont font_;
    int ascent_ = 0;
    int cell_ = 0;
    int margin_x_ = 0;
    int margin_y_ = 0;
    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> texts_;
};

// The table of a font that create_font made (shared by every font object of
// the same request). The tables are bounded; a table that is dropped stays
// alive for whoever still holds it.
std::shared_ptr<FontTexts> font_texts(const Font& font);

}  // namespace lorv
