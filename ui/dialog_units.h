#pragma once
// Dialog units, as dialog templates give their controls' places: a quarter of
// the font's average character width across, an eighth of its height down.
#include <QFont>
#include <QFontMetrics>
#include <QRect>

// The rectangle x, y, w, h in dialog units, in pixels of the font measured.
QRect dialog_rect(const QFontMetrics& metrics, int x, int y, int w, int h);
QRect dialog_rect(const QFont& font, int x, int y, int w, int h);
