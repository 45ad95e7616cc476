#include "platform/text_runs.h"

#include "platform/gbk.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <map>
#include <tuple>

namespace lorv {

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
}

FontTexts::Entry& FontTexts::entry(std::string_view gbk_text)
{
    if (auto it = texts_.find(gbk_text); it != texts_.end())
        return it->second;
    if (texts_.size() >= max_entries)
        texts_.clear();
    return texts_.emplace(std::string(gbk_text), Entry{}).first->second;
}

int FontTexts::width(std::string_view gbk_text)
{
    Entry& e = entry(gbk_text);
    if (e.width < 0)
        e.width = QFontMetrics(font_).horizontalAdvance(gbk_to_qstring(gbk_text));
    return e.width;
}

QRect FontTexts::ink_bounds(QPoint at, std::string_view gbk_text)
{
    const int w = width(gbk_text);
    return QRect(at.x() - margin_x_, at.y() - margin_y_, w + 2 * margin_x_, cell_ + 2 * margin_y_);
}

const FontTexts::Shaped& FontTexts::shaped(Entry& e, std::string_view gbk_text)
{
    if (e.shaped && e.shaped->shaped)
        return *e.shaped;
    if (!e.shaped)
        e.shaped = std::make_unique<Shaped>();
    Shaped& s = *e.shaped;
    s.shaped = true;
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

void FontTexts::draw(QPainter& painter, QPoint at, std::string_view gbk_text)
{
    const Shaped& s = shaped(entry(gbk_text), gbk_text);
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
    using Key = std::tuple<std::string, int, int, int, bool, bool>;
    static std::map<Key, std::shared_ptr<FontTexts>> tables;
    const FontRequest& r = font.request;
    Key key{r.face, r.height, r.width, r.weight, r.italic, r.underline};
    auto it = tables.find(key);
    if (it == tables.end()) {
        // A score uses a handful of fonts per zoom; zooming through many
        // sizes must not grow the tables without end.
        if (tables.size() >= 256)
            tables.clear();
        it = tables.emplace(std::move(key), std::make_shared<FontTexts>(font.qfont)).first;
    }
    return it->second;
}

}  // namespace lorv
