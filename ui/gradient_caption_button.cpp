/*
 * Paints a push button as a caption bar: a gradient, one column at a time, then the text in one or
 * two parts. paintEvent gets the colours from column_colour and the parts from split_caption,
 * which are static and depend only on their arguments.
 */
#include "ui/gradient_caption_button.h"

#include <QPainter>

CGradientCaptionButton::CGradientCaptionButton(QWidget* parent) : CGradientCaptionButton(QString(), parent) {}

CGradientCaptionButton::CGradientCaptionButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

QColor CGradientCaptionButton::column_colour(int x, int width, QColor start, QColor end)
{
    // Keeps the division below from dividing by zero.
    if (width <= 0)
        return start;
    // The cast drops the fraction: from 0 to 128 over 3 columns, column 1 is 42.67 and becomes 42.
    auto component = [x, width](int a, int b) {
        return static_cast<int>(a + x * (static_cast<double>(b - a) / width));
    };
    return QColor(component(start.red(), end.red()), component(start.green(), end.green()),
                  component(start.blue(), end.blue()));
}

std::pair<QString, QString> CGradientCaptionButton::split_caption(const QString& text)
{
    // The search starts at 1, so a tab in front does not split the caption.
    const int tab = text.indexOf(QLatin1Char('\t'), 1);
    if (tab < 0)
        return {text, QString()};
    return {text.left(tab), text.mid(tab + 1)};
}

void CGradientCaptionButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    const QString caption = text();
    if (caption.isEmpty()) {
        p.fillRect(r, palette().color(QPalette::Button));
        return;
    }
    for (int x = r.left(); x <= r.right(); ++x)
        p.fillRect(QRect(x, r.top(), 1, r.height()), column_colour(x - r.left(), r.width(), start_, end_));
    p.setPen(text_);
    const auto [left, right] = split_caption(caption);
    const QFont normal = font();
    QFont bold = normal;
    bold.setWeight(QFont::Bold);
    // The right part goes first, so the bold left part is drawn over it where the two meet.
    if (!right.isEmpty()) {
        p.setFont(normal);
        p.drawText(QRect(r.left(), r.top() + 1, r.width() - 2, r.height() - 1), Qt::AlignRight | Qt::AlignTop, right);
    }
    p.setFont(bold);
    p.drawText(QRect(r.left() + 2, r.top() + 1, r.width() - 2, r.height() - 1), Qt::AlignLeft | Qt::AlignTop, left);
}
