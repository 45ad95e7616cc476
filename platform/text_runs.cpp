#include "platform/text_runs.h"

#include "platform/fonts.h"
#include "platform/gbk.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <map>

namespace lorv {

struct FontTexts::Shaped {
    // Baseline at y 0, pen starting at x 0; one run per font engine (the CJK
    // fallback of a Latin face gives a second run).
    QList<QGlyphRun> runs;
    // Texts the shaped route cannot reproduce (control characters,
    // decorated fonts) are drawn by drawText.
    bool plain_draw = false;
};

FontTexts::FontTexts(const QFont& font) : font_(font)
{
    const QFontMetrics metrics(font_);
    ascent_ = metrics.ascent();
    cell_ = metrics.ascent() + metrics.descent();
    // Ink beyond the advance box is a fraction of an em for italics and
    // accents; a whole cell plus the widest advance (which grows with the
    // font's stretch) leaves room to spare.
    margin_x_ = cell_ + std::max(0, metrics.maxWidth()) + 2;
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
    t.width = QFontMetrics(font_).horizontalAdvance(gbk_to_qstring(gbk_text));
    return t;
}

int FontTexts::width(std::string_view gbk_text)
{
    if (gbk_text.size() == 1 && static_cast<unsigned char>(gbk_text[0]) < 0x80) {
        int& w = char_widths_[static_cast<unsigned char>(gbk_text[0])];
        if (w < 0)
            w = QFontMetrics(font_).horizontalAdvance(gbk_to_qstring(gbk_text));
        return w;
    }
    return text(gbk_text).width;
}

QRect FontTexts::ink_bounds(QPoint at, const Text& text) const
{
    return QRect(at.x() - margin_x_, at.y() - margin_y_, text.width + 2 * margin_x_, cell_ + 2 * margin_y_);
}

const FontTexts::Shaped& FontTexts::shaped(Text& text, std::string_view gbk_text)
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

void FontTexts::draw(QPainter& painter, QPoint at, std::string_view gbk_text, Text& text)
{
    const Shaped& s = shaped(text, gbk_text);
    const QPoint baseline(at.x(), at.y() + ascent_);
    if (s.plain_draw) {
        painter.setFont(font_);
        painter.drawText(baseline, gbk_to_qstring(gbk_text));
        return;
    }
    for (const QGlyphRun& run : s.runs)
        painter.drawGlyphRun(baseline, run);
}

std::shared_ptr<FontTexts> font_texts(const Font& font)
{
    static std::map<FontRequest, std::shared_ptr<FontTexts>, FontRequestLess> tables;
    auto it = tables.find(font.request);
    if (it == tables.end()) {
        // A score uses a handful of fonts per zoom; zooming through many
        // sizes must not grow the tables without end.
        if (tables.size() >= 256)
            tables.clear();
        it = tables.emplace(font.request, std::make_shared<FontTexts>(font.qfont)).first;
    }
    return it->second;
}

}  // namespace lorv
