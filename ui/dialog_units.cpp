/*
 * Scales dialog units to pixels and rounds each number by itself: 5 units across at an average
 * width of 6 are 7.5, so 8 pixels.
 */
#include "ui/dialog_units.h"

QRect dialog_rect(const QFontMetrics& metrics, int x, int y, int w, int h)
{
    const double bx = metrics.averageCharWidth() / 4.0, by = metrics.height() / 8.0;
    return QRect(qRound(x * bx), qRound(y * by), qRound(w * bx), qRound(h * by));
}

QRect dialog_rect(const QFont& font, int x, int y, int w, int h) { return dialog_rect(QFontMetrics(font), x, y, w, h); }
