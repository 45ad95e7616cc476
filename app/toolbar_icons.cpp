/*
 * Draws the pictures of commands and the application icon with painter calls. paint() maps a
 * command number to small helpers that work on a grid of about 16 by 15 pixels; they share one
 * painter, so the pen, brush and antialiasing left by one step carry over to the next. A number
 * without a drawing gets an empty box and raises a file-wide flag. command_icon() clears that
 * flag, paints once to test it, and caches either a real icon or an empty QIcon.
 * application_icon() stands apart and draws its own sizes.
 */
#include "app/toolbar_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <unordered_map>
#include <unordered_set>

#include "app/frame_commands.h"
#include "platform/device_pixels.h"

namespace {

// The helpers use these colours as pens and fills, so changing one recolours every picture built
// on it; ink also colours the note in the application icon.
const QColor ink(0, 0, 0);
const QColor paper(255, 255, 255);
const QColor blue(0, 64, 160);
const QColor red(176, 0, 0);
const QColor green(0, 120, 0);
const QColor yellow(230, 200, 60);

// The font is sized in pixels, so the glyphs fit the pixel grid whatever the screen's DPI. The
// call leaves its font and a pen in the given colour behind; lines drawn afterwards take that
// colour unless the caller sets the pen again.
void text(QPainter& p, const QRect& r, const QString& s, int pixel_size, bool bold = false, const QColor& colour = ink,
          int flags = Qt::AlignCenter)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixel_size);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(r, flags, s);
}

// The outline cuts the top right corner by 3 pixels, and two short lines turn the cut into a fold.
// QRect::right() is left + width - 1, so QRect(3, 1, 9, 12) runs from x = 3 to 11 and y = 1 to 12.
// The paper fill covers what was drawn before, which lets a second page overlap the first.
void page(QPainter& p, const QRect& r)
{
    p.setPen(ink);
    p.setBrush(paper);
    QPolygon shape;
    shape << r.topLeft() << QPoint(r.right() - 3, r.top()) << QPoint(r.right(), r.top() + 3) << r.bottomRight()
          << r.bottomLeft();
    p.drawPolygon(shape);
    p.drawLine(r.right() - 3, r.top(), r.right() - 3, r.top() + 3);
    p.drawLine(r.right() - 3, r.top() + 3, r.right(), r.top() + 3);
}

// A note of the given value index (0 whole .. 6 sixty-fourth) with its stem up.
void note(QPainter& p, int value, int x = 5, int y = 11)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(ink, 1.2));
    // Whole and half notes (0 and 1) keep a hollow head; from the quarter note (2) on it is
    // filled.
    p.setBrush(value >= 2 ? ink : Qt::transparent);
    p.drawEllipse(QRectF(x - 3.5, y - 2.5, 6.5, 5));
    p.setRenderHint(QPainter::Antialiasing, false);
    // A whole note has no stem, and so no flags either.
    if (value == 0)
        return;
    p.setPen(ink);
    p.drawLine(x + 3, y - 1, x + 3, 1);
    // One flag for each step past the quarter note, 2 pixels apart: value 3 gets one at y = 1,
    // value 6 four at y = 1, 3, 5 and 7. For values 1 and 2 the bound is not positive, so the loop
    // doesn't run.
    for (int f = 0; f < value - 2; ++f) {
        const int fy = 1 + 2 * f;
        p.drawLine(x + 3, fy, x + 7, fy + 3);
        p.drawLine(x + 4, fy, x + 8, fy + 3);
    }
}

// Takes the same value index as note(). Values 0 and 1 draw the same 8 by 3 block and differ only
// in the line: at y = 5 the block hangs below it, at y = 9 it sits on top.
void rest(QPainter& p, int value)
{
    p.setPen(ink);
    p.setBrush(ink);
    switch (value) {
    case 0:
        p.drawLine(2, 5, 13, 5);
        p.fillRect(4, 6, 8, 3, ink);
        break;
    case 1:
        p.drawLine(2, 9, 13, 9);
        p.fillRect(4, 6, 8, 3, ink);
        break;
    case 2: {
        QPolygon z;
        z << QPoint(6, 1) << QPoint(10, 5) << QPoint(7, 8) << QPoint(10, 11) << QPoint(8, 13) << QPoint(5, 10)
          << QPoint(8, 7) << QPoint(5, 4);
        p.drawPolygon(z);
        break;
    }
    default: {
        // Value 3 has one hook and value 6 four, at y = 2, 5, 8 and 11.
        const int hooks = value - 2;
        for (int h = 0; h < hooks; ++h) {
            const int y = 2 + 3 * h;
            p.drawEllipse(QRect(4, y, 3, 3));
            p.drawLine(6, y + 3, 11, y + 1);
        }
        p.drawLine(11, 1, 7, 14);
        break;
    }
    }
}

void dots(QPainter& p, int count, int x = 8)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    note(p, 2, 4, 11);
    // note() leaves an ink pen behind, which would outline the small dots and make them larger.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    for (int i = 0; i < count; ++i)
        p.drawEllipse(QRect(x + 1 + 3 * i, 10, 2, 2));
}

// A jianpu digit with its marks: underlines and dashes for the value, dots
// above or below for the octave, dots after it. colour tells the palette's
// groups apart (notes black, values blue, octaves green, dots red).
void jianpu_digit(QPainter& p, const QString& digit, int underlines, int dashes, int above, int below, int dot_count,
                  const QColor& colour = ink)
{
    const bool marked = above > 0 || below > 0 || underlines > 0;
    // The digit gives way to its marks. Octave dots or underlines shrink it from 11 to 9 pixels,
    // dots above push its box down to y = 3, and dashes move the box to the left edge and narrow
    // it to 6 pixels, which frees x = 7 onward for them.
    const QRect r(dashes > 0 ? 0 : 4, above > 0 ? 3 : marked ? 1 : 2, dashes > 0 ? 6 : 8, marked ? 9 : 10);
    text(p, r, digit, marked ? 9 : 11, true, colour);
    p.setPen(colour);
    for (int u = 0; u < underlines; ++u)
        p.drawLine(r.left(), 10 + 2 * u, r.right(), 10 + 2 * u);
    // Each dash is 2 pixels long with a gap of 1: three of them take x = 7 to 8, 10 to 11 and 13
    // to 14.
    for (int d = 0; d < dashes; ++d)
        p.drawLine(7 + 3 * d, 7, 8 + 3 * d, 7);
    const int cx = r.center().x();
    // A single dot sits at y = 1, a pair at y = 0 and 2; both stay above the digit's box, which
    // starts at y = 3 in this case.
    for (int a = 0; a < above; ++a)
        p.fillRect(cx, above > 1 ? 2 * a : 1, 2, 1, colour);
    for (int b = 0; b < below; ++b)
        p.fillRect(cx, 11 + 2 * b, 2, 1, colour);
    for (int d = 0; d < dot_count; ++d)
        p.fillRect(r.right() + 1 + 2 * d - (dot_count > 2 ? d : 0), 8, 1, 2, colour);
}

// Each kind is put together from the three lambdas, left to right. Kind 3 opens a repeat with the
// dots at its right, 4 closes one with the dots at its left, and 5 does both in one sign. A thick
// stroke is 3 pixels wide, so thick(7) in kind 5 covers x = 7 to 9 and leaves x = 10 free before
// thin(11). Any other kind draws nothing and doesn't raise the placeholder flag.
void bar_line(QPainter& p, int kind)
{
    p.setPen(ink);
    p.setBrush(ink);
    auto thin = [&](int x) { p.drawLine(x, 1, x, 13); };
    auto thick = [&](int x) { p.fillRect(x, 1, 3, 13, ink); };
    auto colon = [&](int x) {
        p.fillRect(x, 5, 2, 2, ink);
        p.fillRect(x, 9, 2, 2, ink);
    };
    switch (kind) {
    case 1:
        thin(7);
        break;
    case 2:
        thin(6);
        thin(9);
        break;
    case 3:
        thick(4);
        thin(8);
        colon(10);
        break;
    case 4:
        colon(4);
        thin(7);
        thick(9);
        break;
    case 5:
        colon(1);
        thin(5);
        thick(7);
        thin(11);
        colon(13);
        break;
    case 6:
        thick(4);
        thin(9);
        break;
    case 7:
        thin(5);
        thick(8);
        break;
    default:
        break;
    }
}

void ending(QPainter& p, int number)
{
    p.setPen(ink);
    p.drawLine(2, 3, 2, 12);
    p.drawLine(2, 3, 14, 3);
    text(p, QRect(3, 4, 10, 10), QString::number(number) + QLatin1Char('.'), 9, true);
}

void sharp(QPainter& p, int x)
{
    p.setPen(ink);
    p.drawLine(x + 1, 2, x + 1, 13);
    p.drawLine(x + 4, 1, x + 4, 12);
    p.fillRect(x, 5, 6, 2, ink);
    p.fillRect(x, 9, 6, 2, ink);
}

void flat(QPainter& p, int x)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(ink, 1.3));
    p.drawLine(QPointF(x + 1, 1), QPointF(x + 1, 13));
    // The bowl starts and ends on the stem, at y = 9 and y = 13. drawPath() also fills with the
    // current brush; paint() sets none before it comes here, so a brush set earlier would change
    // the look.
    QPainterPath bowl;
    bowl.moveTo(x + 1, 9);
    bowl.cubicTo(x + 4, 6, x + 7, 8, x + 1, 13);
    p.drawPath(bowl);
    p.setRenderHint(QPainter::Antialiasing, false);
}

// Codes 1 to 5 are sharp, natural, flat, double sharp and double flat; the last is two flats set 6
// pixels apart.
void accidental(QPainter& p, int code)
{
    switch (code) {
    case 1:
        sharp(p, 5);
        break;
    case 2:
        p.setPen(ink);
        p.drawLine(5, 1, 5, 10);
        p.drawLine(10, 4, 10, 13);
        p.fillRect(5, 4, 6, 2, ink);
        p.fillRect(5, 9, 6, 2, ink);
        break;
    case 3:
        flat(p, 5);
        break;
    case 4:
        p.setPen(QPen(ink, 2));
        p.drawLine(4, 4, 11, 11);
        p.drawLine(4, 11, 11, 4);
        break;
    case 5:
        flat(p, 2);
        flat(p, 8);
        break;
    default:
        break;
    }
}

// The beam is 9 pixels wide from x = 5, so it ends exactly on the second stem at x = 13. With beam
// and slur both off, two loose notes remain, which the crossed-out pictures build on.
void beamed_pair(QPainter& p, bool beam, bool slur)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(ink);
    p.setBrush(ink);
    p.drawEllipse(QRectF(1, 10, 5, 4));
    p.drawEllipse(QRectF(9, 10, 5, 4));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawLine(5, 11, 5, 3);
    p.drawLine(13, 11, 13, 3);
    if (beam)
        p.fillRect(5, 3, 9, 2, ink);
    if (slur) {
        p.setRenderHint(QPainter::Antialiasing, true);
        // With the ink brush still set, drawPath() would fill the arc. The control point at y = -2
        // pulls the curve only halfway from its ends at y = 2, so its top lies at y = 0, still
        // inside the picture.
        p.setBrush(Qt::NoBrush);
        QPainterPath arc;
        arc.moveTo(2, 2);
        arc.quadTo(8, -2, 14, 2);
        p.drawPath(arc);
        p.setRenderHint(QPainter::Antialiasing, false);
    }
}

void cross(QPainter& p, int x, int y, const QColor& colour = red)
{
    p.setPen(QPen(colour, 2));
    p.drawLine(x, y, x + 4, y + 4);
    p.drawLine(x, y + 4, x + 4, y);
}

// An empty sign gives a plain glass. Any other sign draws the horizontal stroke, and only "+" adds
// the vertical one, so "-" needs no case of its own.
void magnifier(QPainter& p, const QString& sign)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(ink, 1.5));
    p.setBrush(paper);
    p.drawEllipse(QRectF(1.5, 1.5, 8, 8));
    p.setPen(QPen(ink, 2.5));
    p.drawLine(QPointF(9, 9), QPointF(14, 14));
    p.setRenderHint(QPainter::Antialiasing, false);
    if (!sign.isEmpty()) {
        p.setPen(ink);
        p.drawLine(3, 5, 7, 5);
        if (sign == QLatin1String("+"))
            p.drawLine(5, 3, 5, 7);
    }
}

// The two directions mirror each other at x = 8: each x in one is 16 - x in the other, as with the
// curve's start at 2 and 14. A change to one side has to be made to both.
void arrow(QPainter& p, bool right, const QColor& colour = blue)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(colour, 2));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    if (right) {
        path.moveTo(2, 12);
        path.cubicTo(2, 4, 9, 3, 12, 7);
    } else {
        path.moveTo(14, 12);
        path.cubicTo(14, 4, 7, 3, 4, 7);
    }
    p.drawPath(path);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    QPolygonF head;
    if (right)
        head << QPointF(14, 9) << QPointF(9, 9) << QPointF(13, 3);
    else
        head << QPointF(2, 9) << QPointF(7, 9) << QPointF(3, 3);
    p.drawPolygon(head);
    p.setRenderHint(QPainter::Antialiasing, false);
}

// Forms 0 to 2 are the triangle with a different mark at its left: a thick bar, a thin line or a
// bracket. Form 3 is a filled square and returns before the triangle is drawn.
void play(QPainter& p, int form)
{
    p.setPen(green);
    p.setBrush(green);
    QPolygon tri;
    tri << QPoint(5, 2) << QPoint(13, 7) << QPoint(5, 12);
    if (form == 3) {
        p.fillRect(4, 3, 8, 8, QColor(0, 0, 140));
        return;
    }
    p.drawPolygon(tri);
    p.setPen(ink);
    if (form == 0)
        p.fillRect(1, 2, 2, 11, ink);
    if (form == 2) {
        p.drawLine(1, 1, 1, 13);
        p.drawLine(1, 1, 3, 1);
        p.drawLine(1, 13, 3, 13);
    }
    if (form == 1)
        p.drawLine(2, 14, 2, 0);
}

// Set by paint when the command has no drawing of its own.
bool drew_placeholder = false;

// Number ranges are tested first, with the offset in the range becoming the helper's argument,
// then two switches take the single numbers. Every picture returns as soon as it is done, so only
// a number that nothing matched reaches the placeholder at the end. A new command therefore needs
// a return, and must not fall inside an existing range.
void paint(QPainter& p, int c)
{
    p.setPen(ink);
    // Staff palette.
    if (c >= 32790 && c <= 32796)
        return note(p, c - 32790);
    if (c >= 32798 && c <= 32804)
        return rest(p, c - 32798);
    if (c >= 32827 && c <= 32829)
        return dots(p, c - 32826);
    // Jianpu palette.
    if (c >= 32781 && c <= 32788)
        return jianpu_digit(p, QString::number(c == 32788 ? 0 : c - 32780), 0, 0, 0, 0, 0);
    if (c >= 32815 && c <= 32821) {
        // The two tables are read with the same index. 32815 is the digit with three dashes (a
        // whole note), 32818 the bare digit (a quarter) and 32821 the digit with three underlines.
        // Two dashes take a step of their own, so this index is not the value index that note()
        // uses.
        static const int dashes[] = {3, 2, 1, 0, 0, 0, 0};
        static const int lines[] = {0, 0, 0, 0, 1, 2, 3};
        return jianpu_digit(p, QStringLiteral("1"), lines[c - 32815], dashes[c - 32815], 0, 0, 0, blue);
    }
    if (c >= 32830 && c <= 32832)
        return jianpu_digit(p, QStringLiteral("1"), 0, 0, 0, 0, c - 32829, red);
    if (c >= 32822 && c <= 32826) {
        // The octave runs from high to low: 32822 has two dots above, 32824 none, 32826 two below.
        static const int above[] = {2, 1, 0, 0, 0};
        static const int below[] = {0, 0, 0, 1, 2};
        return jianpu_digit(p, QStringLiteral("5"), 0, 0, above[c - 32822], below[c - 32822], 0, green);
    }
    if (c == 32809 || c == 32833) {   // grace note
        note(p, 3, 10, 11);
        p.setPen(ink);
        p.setBrush(ink);
        // A small slashed note is added at the left of the full-size eighth note drawn by note().
        p.drawEllipse(QRect(2, 5, 4, 3));
        p.drawLine(5, 6, 5, 1);
        p.drawLine(2, 5, 7, 1);
        return;
    }
    // Fret palette.
    if (c == 32840)
        return text(p, QRect(0, 0, 16, 15), QStringLiteral("p"), 12, true, blue);
    // The number shown is the offset, 0 to 24. The paper rectangle wipes the middle of the grey
    // string line, so the line shows only at both sides of the number. Two digits need the smaller
    // font: 32851 gives 10 at 9 pixels, 32850 gives 9 at 11.
    if (c >= 32841 && c <= 32865) {
        p.setPen(QColor(120, 120, 120));
        p.drawLine(0, 7, 15, 7);
        p.fillRect(QRect(2, 2, 12, 11), paper);
        return text(p, QRect(0, 0, 16, 15), QString::number(c - 32841), c - 32841 >= 10 ? 9 : 11, true);
    }
    // Bar lines, endings, accidentals, beams and tuplets.
    if (c >= 32764 && c <= 32770)
        return bar_line(p, c - 32763);
    if (c == 32762 || c == 32763)
        return ending(p, c - 32761);
    if (c >= 32810 && c <= 32814)
        return accidental(p, c - 32809);
    switch (c) {
    case 32866:
        return beamed_pair(p, true, false);
    case 32867:
        beamed_pair(p, true, false);
        return text(p, QRect(0, 5, 9, 10), QStringLiteral("4"), 7, true, blue);
    case 32868:
        beamed_pair(p, false, false);
        return cross(p, 7, 2);
    case 32869:
        return beamed_pair(p, false, true);
    case 32870:
        beamed_pair(p, false, true);
        return cross(p, 7, 5);
    case 32871:
    case 32872:
    case 32873:
    case 32874:
        beamed_pair(p, true, false);
        // The four numbers give the odd tuplets 3, 5, 7 and 9; for 32873 it is 3 + 2 * 2 = 7. The
        // figure stands between the stems, under the beam.
        return text(p, QRect(5, 4, 9, 7), QString::number(3 + 2 * (c - 32871)), 7, true, blue);
    // Drop-down buttons of the editing tools: the first choice of each.
    case 32789:
        return bar_line(p, 1);
    case 32915:
        return accidental(p, 1);
    case 32916:
        return beamed_pair(p, true, false);
    default:
        break;
    }
    // Commands.
    switch (c) {
    // From here on the brush is still unset unless a case sets it, so shapes drawn without one are
    // outlines only.
    case 57600:
        return page(p, QRect(3, 1, 9, 12));
    case 57601:
        p.setBrush(yellow);
        p.drawRect(1, 4, 12, 8);
        p.drawRect(1, 3, 5, 1);
        return;
    case 57603:
        p.setBrush(blue);
        p.drawRect(1, 1, 13, 12);
        p.fillRect(4, 2, 7, 4, paper);
        p.fillRect(4, 9, 7, 4, QColor(200, 200, 200));
        return;
    case 57635:   // cut
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(ink, 1.2));
        p.drawLine(5, 1, 9, 9);
        p.drawLine(10, 1, 6, 9);
        p.drawEllipse(QRectF(2, 9, 4, 4));
        p.drawEllipse(QRectF(9, 9, 4, 4));
        return;
    case 57634:   // copy
        page(p, QRect(1, 1, 8, 9));
        page(p, QRect(6, 4, 8, 10));
        return;
    case 57637:   // paste
        p.setBrush(QColor(160, 110, 40));
        p.drawRect(1, 2, 10, 11);
        p.fillRect(4, 1, 4, 3, ink);
        page(p, QRect(6, 5, 8, 9));
        return;
    case 57643:
        return arrow(p, false);
    case 57644:
        return arrow(p, true);
    case 57636:
        return magnifier(p, QString());   // find
    case 57640:
        magnifier(p, QString());
        return text(p, QRect(8, 0, 8, 8), QStringLiteral(">"), 8, true, blue);
    case 37222:
        magnifier(p, QString());
        return text(p, QRect(8, 0, 8, 8), QStringLiteral("<"), 8, true, blue);
    case 57641:   // replace
        text(p, QRect(0, 0, 8, 9), QStringLiteral("a"), 9, true, ink);
        text(p, QRect(7, 5, 9, 10), QStringLiteral("b"), 9, true, red);
        // text() left its red pen set, so this line is red like the "b".
        p.drawLine(5, 11, 8, 11);
        return;
    case 37223:
        p.setPen(QPen(ink, 1, Qt::DotLine));
        p.drawRect(1, 2, 13, 10);
        return text(p, QRect(0, 0, 16, 15), QStringLiteral("A"), 9, true);
    case 37224:
        p.drawRect(1, 3, 13, 8);
        return text(p, QRect(1, 3, 14, 9), QStringLiteral("Ins"), 7, true);
    case 37225:
        page(p, QRect(2, 1, 9, 12));
        return cross(p, 9, 8);
    case 37226:
        p.setBrush(yellow);
        p.drawRect(3, 6, 9, 7);
        p.setBrush(Qt::NoBrush);
        // drawArc() counts in sixteenths of a degree, anticlockwise from three o'clock, so 0 and
        // 180 * 16 give the upper half of the ellipse: here the shackle above the lock's body.
        p.drawArc(QRect(5, 1, 5, 9), 0, 180 * 16);
        return;
    case 57607:
    case 57608:   // print
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(1, 6, 13, 6);
        p.fillRect(4, 1, 7, 5, paper);
        p.drawRect(4, 1, 7, 5);
        p.fillRect(4, 11, 7, 3, paper);
        return;
    case 57664:
    case 57670:
    case 32892:
        p.setRenderHint(QPainter::Antialiasing, true);
        // The three numbers share the question mark, and only the fill sets the first apart from
        // the other two.
        p.setBrush(c == 57664 ? yellow : QColor(80, 150, 230));
        p.drawEllipse(QRectF(1.5, 0.5, 13, 13));
        return text(p, QRect(0, 0, 16, 14), QStringLiteral("?"), 11, true, ink);
    case 38773:
        page(p, QRect(2, 1, 11, 13));
        return text(p, QRect(2, 1, 11, 13), QStringLiteral("T"), 9, true, blue);
    case 38774:
        // Five staff lines at y = 3, 5, 7, 9 and 11; the note comes after them so that its head
        // covers the lines.
        for (int y = 3; y <= 11; y += 2)
            p.drawLine(1, y, 14, y);
        return note(p, 2, 8, 9);
    case 32905:
        p.setBrush(QColor(120, 170, 230));
        p.drawRect(1, 1, 13, 9);
        p.drawLine(7, 11, 7, 12);
        p.drawLine(3, 13, 12, 13);
        return;
    case 33118:
        return magnifier(p, QStringLiteral("+"));
    case 33119:
        return magnifier(p, QStringLiteral("-"));
    case 32888:
        return magnifier(p, QString());
    case 32949: {
        QPolygon arrow_shape;
        arrow_shape << QPoint(4, 1) << QPoint(4, 12) << QPoint(7, 9) << QPoint(9, 14) << QPoint(11, 13) << QPoint(9, 8)
                    << QPoint(12, 8);
        p.setBrush(paper);
        p.drawPolygon(arrow_shape);
        return;
    }
    case 32950:
        note(p, 2, 8, 11);
        return text(p, QRect(0, 0, 7, 8), QStringLiteral("+"), 9, true, green);
    case 32951:
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(QColor(200, 150, 40), 3));
        p.drawLine(3, 12, 12, 3);
        p.setPen(QPen(ink, 1));
        p.drawLine(2, 13, 4, 11);
        return;
    case 32952:
        return cross(p, 4, 4);
    case 32953:
        return text(p, QRect(0, 0, 16, 15), QStringLiteral("la"), 10, true, blue);
    case 38777:
        p.setBrush(paper);
        p.drawRect(0, 3, 15, 9);
        // Four keys, at x = 2, 5, 8 and 11, above one long bar.
        for (int x = 2; x < 14; x += 3)
            p.fillRect(x, 5, 2, 2, ink);
        p.fillRect(3, 9, 9, 1, ink);
        return;
    case 32908:
        return play(p, 0);
    case 32909:
        return play(p, 1);
    case 32910:
        return play(p, 2);
    case 32911:
        return play(p, 3);
    case 32963:
        return text(p, QRect(0, 0, 16, 15), QStringLiteral("x2"), 9, true, blue);
    case 32887:   // ring tone
        p.setBrush(QColor(60, 60, 60));
        p.drawRoundedRect(QRect(4, 0, 7, 14), 2, 2);
        p.fillRect(5, 2, 5, 4, QColor(150, 220, 150));
        return;
    case 32889:
        return page(p, QRect(3, 1, 9, 12));
    case 32890:
        page(p, QRect(0, 2, 7, 10));
        return page(p, QRect(8, 2, 7, 10));
    case 33132:
        // Two lines that meet at the left read as growing louder; the next case meets at the right
        // for growing softer.
        p.setRenderHint(QPainter::Antialiasing, true);
        p.drawLine(1, 7, 14, 3);
        p.drawLine(1, 7, 14, 11);
        return;
    case 33133:
        p.setRenderHint(QPainter::Antialiasing, true);
        p.drawLine(1, 3, 14, 7);
        p.drawLine(1, 11, 14, 7);
        return;
    case 33134:
        // This hairpin stops at x = 10 to leave the lower right corner to the cross.
        p.drawLine(1, 7, 10, 3);
        p.drawLine(1, 7, 10, 11);
        return cross(p, 10, 9);
    case 32944:   // fermata over a note
        note(p, 2, 7, 12);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setBrush(Qt::NoBrush);
        p.setPen(ink);
        p.drawArc(QRect(1, 0, 8, 6), 0, 180 * 16);
        return;
    case 33124:
        note(p, 2, 5, 12);
        return text(p, QRect(7, 0, 9, 9), QStringLiteral("T"), 9, true, blue);
    case 33114:
        note(p, 2, 5, 12);
        // The arc relies on the ink pen that note() leaves behind; this case sets none itself.
        p.drawArc(QRect(0, 0, 7, 5), 0, 180 * 16);
        return cross(p, 10, 1);
    case 33126:
        note(p, 2, 5, 12);
        p.drawArc(QRect(0, 0, 7, 5), 0, 180 * 16);
        cross(p, 9, 1);
        return cross(p, 11, 5);
    case 32878:   // chord diagram
        p.setBrush(paper);
        p.drawRect(3, 3, 10, 10);
        // The inner lines fall at x = 5, 7, 9 and 11; with the frame's sides at 3 and 13 that
        // makes six strings.
        for (int x = 5; x < 13; x += 2)
            p.drawLine(x, 3, x, 13);
        p.drawLine(3, 6, 13, 6);
        p.drawLine(3, 9, 13, 9);
        p.setBrush(ink);
        p.drawEllipse(QRect(6, 6, 2, 2));
        return;
    case 32879:
        // The text stands on the line here and hangs below it in the next case, so the pair
        // differs only by position.
        p.drawLine(0, 11, 15, 11);
        return text(p, QRect(0, 0, 16, 10), QStringLiteral("A"), 9, true, blue);
    case 32880:
        p.drawLine(0, 3, 15, 3);
        return text(p, QRect(0, 5, 16, 10), QStringLiteral("A"), 9, true, blue);
    case 33110:
        p.drawLine(0, 7, 15, 7);
        return text(p, QRect(0, 0, 16, 15), QStringLiteral("ab"), 8, true, blue);
    case 33000:
    case 33001: {
        p.setPen(QPen(ink, 1));
        p.drawLine(7, 1, 7, 13);
        QPolygon head;
        // y grows downward, so the head with its tip at y = 14 points down and the one with its
        // tip at y = 0 points up.
        if (c == 33000)
            head << QPoint(4, 10) << QPoint(10, 10) << QPoint(7, 14);
        else
            head << QPoint(4, 4) << QPoint(10, 4) << QPoint(7, 0);
        p.setBrush(ink);
        p.drawPolygon(head);
        return;
    }
    case 33002:
    case 33003: {
        p.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath wave;
        wave.moveTo(7, 1);
        // Each pass bends right, then left, and returns to x = 7 four pixels lower, so the pieces
        // join smoothly. The passes start at y = 1, 5 and 9, and the wave ends at y = 13.
        for (int y = 1; y < 12; y += 4) {
            wave.quadTo(10, y + 1, 7, y + 2);
            wave.quadTo(4, y + 3, 7, y + 4);
        }
        // The wave is an open path, and a brush would fill its bends.
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
        QPolygon head;
        if (c == 33002)
            head << QPoint(4, 11) << QPoint(10, 11) << QPoint(7, 14);
        else
            head << QPoint(4, 3) << QPoint(10, 3) << QPoint(7, 0);
        p.setBrush(ink);
        p.drawPolygon(head);
        return;
    }
    case 33004:
        return text(p, QRect(0, 0, 16, 15), QStringLiteral("~"), 13, true);
    case 33005:
        return text(p, QRect(0, 0, 16, 15), QStringLiteral("X"), 11, true, red);
    case 33006:
        return beamed_pair(p, false, true);
    case 33007:
        return text(p, QRect(0, 0, 16, 15), QStringLiteral("T"), 11, true);
    case 33008:
        return text(p, QRect(0, 0, 16, 15), QStringLiteral("+"), 13, true);
    case 33009:
        p.setPen(QPen(ink, 2));
        p.drawLine(2, 12, 13, 2);
        return;
    default:
        break;
    }
    // The flag is only ever raised here, never lowered; whoever wants to read it must clear it
    // before painting.
    drew_placeholder = true;
    p.setBrush(Qt::NoBrush);
    p.drawRect(2, 2, 11, 10);
}

// A command some toolbar shows, which needs a picture even without its own.
bool on_a_toolbar(int command)
{
    // The set is built on the first call from the buttons of these twelve bars and kept for the
    // rest of the run, so buttons that change later are not noticed. A bar added to the program
    // has to be listed here, or its commands without a drawing get no icon at all.
    static const std::unordered_set<int> shown = [] {
        std::unordered_set<int> all;
        for (int bar : {120, 128, 156, 125, 118, 127, 141, 143, 154, 112, 122, 129})
            for (int c : toolbar_buttons(bar))
                all.insert(c);
        return all;
    }();
    return shown.count(command) != 0;
}

}   // namespace

// Paints anew on each call and caches nothing. A number without a drawing still gives an image,
// the empty box, and raises the flag that command_icon() reads.
QImage command_image(int command, qreal pixel_ratio)
{
    return lorv::drawn_image(QSize(toolbar_image_width, toolbar_image_height), pixel_ratio,
                             [command](QPainter& p) { paint(p, command); });
}

// Each command is looked up in a cache that lasts for the whole run, and empty icons are cached
// too, so the test below runs once per command. The cache and the placeholder flag are shared
// without a lock, so calls belong on the GUI thread.
QIcon command_icon(int command)
{
    static std::unordered_map<int, QIcon> cache;
    auto it = cache.find(command);
    if (it == cache.end()) {
        // An earlier command may have left the flag raised, which would make this one look as if
        // it had no drawing.
        drew_placeholder = false;
        // The image is thrown away; only its effect on the flag counts. It has to come before the
        // flag is read in the next statement.
        command_image(command);
        // Menu items without a picture keep the menu's own check mark.
        const bool none = drew_placeholder && !on_a_toolbar(command);
        it = cache
                 .emplace(command,
                          none ? QIcon()
                               : lorv::drawn_icon(QSize(toolbar_image_width, toolbar_image_height),
                                                  [command](QPainter& p) { paint(p, command); }))
                 .first;
    }
    return it->second;
}

// Each size is drawn afresh instead of scaled from one image. All positions are in units of u, a
// sixteenth of the side: at 48 pixels u is 3, and the staff lines lie at y = 12, 18, 24, 30 and
// 36.
QIcon application_icon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, and the corners outside the rounded square are
        // never painted.
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        const qreal u = size / 16.0;
        p.setBrush(QColor(250, 246, 232));
        p.setPen(QPen(QColor(120, 90, 40), u * 0.8));
        p.drawRoundedRect(QRectF(0.5 * u, 0.5 * u, 15 * u, 15 * u), 2 * u, 2 * u);
        // The floor of 1 keeps the staff visible at small sizes: at 16 pixels u * 0.5 would be
        // 0.5, while at 64 it gives 2.
        p.setPen(QPen(QColor(90, 90, 90), qMax<qreal>(1, u * 0.5)));
        for (int line = 0; line < 5; ++line)
            p.drawLine(QPointF(2 * u, (4 + 2 * line) * u), QPointF(14 * u, (4 + 2 * line) * u));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.save();
        // Moving the origin to the head's centre first makes the ellipse turn about itself; a
        // negative angle raises its right side. The stem and flag use plain icon coordinates, so
        // restore() must come before them.
        p.translate(6.5 * u, 11 * u);
        p.rotate(-20);
        p.drawEllipse(QRectF(-2.2 * u, -1.5 * u, 4.4 * u, 3 * u));
        p.restore();
        p.setPen(QPen(ink, u * 0.9));
        p.drawLine(QPointF(8.5 * u, 10.5 * u), QPointF(8.5 * u, 2.5 * u));
        p.drawLine(QPointF(8.5 * u, 2.5 * u), QPointF(11.5 * u, 5 * u));
        // Painting has to be finished before the image is turned into a pixmap.
        p.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
