/*
 * Draws the dialogs' icons and a page diagram with vector shapes, so no image files are needed.
 * The drawing functions share one 16 by 16 coordinate space and a small palette, and draw_icon
 * picks among them by id. dialog_icon first draws into a throwaway pixmap to learn whether the id
 * is known, then returns an icon that repeats the drawing for the screen at hand. dialog_tree_icon
 * joins two fixed pixmaps for the normal and the selected state. page_diagram_pixmap stands apart
 * and scales its shapes to the size it is given.
 */
#include "ui/dialog_icons.h"

#include "platform/device_pixels.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

namespace ids = dialog_icon_ids;

const QColor ink(0, 0, 0);
const QColor paper(255, 255, 255);
const QColor blue(0, 80, 176);
const QColor red(200, 0, 0);
const QColor green(0, 140, 0);
const QColor folder(232, 196, 72);
const QColor grey(128, 128, 128);

// Round caps and joins keep the thick strokes of ticks, crosses and arrows from ending in hard
// corners. The caps reach half the pen width past the end points, so those points stay clear of
// the icon's border.
QPen round_pen(const QColor& c, double width) { return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

void draw_ok(QPainter& p)
{
    p.setPen(round_pen(green, 2.6));
    p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
}

void draw_cancel(QPainter& p)
{
    p.setPen(round_pen(red, 2.6));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(3.5, 12.5), QPointF(12.5, 3.5));
}

void draw_save(QPainter& p)   // a diskette
{
    // Outlines lie on half coordinates: a pen 1 wide centred on 1.5 covers exactly the pixel from
    // 1 to 2, so edges stay crisp despite antialiasing.
    p.setPen(QPen(ink, 1));
    p.setBrush(blue);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(paper);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    // fillRect ignores the pen, so the shutter gets no outline.
    p.fillRect(QRectF(9, 2.5, 1.5, 3), ink);
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(3.5, 9.5, 9, 5));
}

void draw_open(QPainter& p)   // an open folder
{
    p.setPen(QPen(ink, 1));
    // The darker back goes first, and the front flap is painted over its lower part; in the other
    // order the folder would look closed.
    p.setBrush(folder.darker(115));
    p.drawPolygon(QPolygonF({QPointF(1.5, 3.5), QPointF(6.5, 3.5), QPointF(7.5, 5.5), QPointF(13.5, 5.5),
                             QPointF(13.5, 13.5), QPointF(1.5, 13.5)}));
    p.setBrush(folder);
    p.drawPolygon(QPolygonF({QPointF(4.5, 8.5), QPointF(15.5, 8.5), QPointF(13.5, 13.5), QPointF(1.5, 13.5)}));
}

void draw_clear(QPainter& p)   // an eraser
{
    p.setPen(QPen(ink, 1));
    p.setBrush(QColor(240, 120, 140));
    p.drawPolygon(QPolygonF({QPointF(7.5, 2.5), QPointF(14.5, 8.5), QPointF(9.5, 13.5), QPointF(2.5, 7.5)}));
    p.setBrush(paper);
    p.drawPolygon(QPolygonF({QPointF(5, 10), QPointF(9.5, 13.5), QPointF(6.5, 13.5), QPointF(3.5, 11)}));
    p.drawLine(QPointF(1.5, 14.5), QPointF(14.5, 14.5));
}

void draw_add(QPainter& p)
{
    p.setPen(round_pen(green, 3));
    p.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
    p.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
}

void draw_remove(QPainter& p)
{
    p.setPen(round_pen(red, 3));
    p.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
}

// One outline serves both directions, so the two arrows are exact mirror images.
void draw_arrow(QPainter& p, bool up)
{
    p.setPen(QPen(blue.darker(130), 1));
    p.setBrush(blue);
    QPolygonF a({QPointF(8, 1.5), QPointF(14.5, 8), QPointF(10.5, 8), QPointF(10.5, 14.5), QPointF(5.5, 14.5),
                 QPointF(5.5, 8), QPointF(1.5, 8)});
    // The flip is about the middle of the 16-unit height: the tip at y 1.5 moves to 14.5, and the
    // shoulders at 8 stay where they are.
    if (!up)
        for (QPointF& point : a)
            point.setY(16 - point.y());
    p.drawPolygon(a);
}

void draw_exit(QPainter& p)   // a door with an arrow leaving it
{
    p.setPen(QPen(ink, 1));
    p.setBrush(QColor(170, 110, 60));
    p.drawRect(QRectF(1.5, 1.5, 8, 13));
    p.setBrush(ink);
    p.drawEllipse(QRectF(7, 8, 1.5, 1.5));
    // The arrow comes after the door, so its shaft, starting at x 8 inside the door, lies on top
    // of it.
    p.setPen(round_pen(green, 2));
    p.drawLine(QPointF(8, 5), QPointF(14, 5));
    p.drawPolyline(QPolygonF({QPointF(11.5, 2.5), QPointF(14, 5), QPointF(11.5, 7.5)}));
}

void draw_print(QPainter& p)   // a printer with a sheet
{
    p.setPen(QPen(ink, 1));
    p.setBrush(paper);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(190, 190, 190));
    p.drawRect(QRectF(1.5, 6.5, 13, 6));
    p.setBrush(paper);
    p.drawRect(QRectF(4.5, 10.5, 7, 4));
    p.fillRect(QRectF(12, 8, 1.5, 1.5), green);
}

// A sheet of music: the tree's items; the selected one is open and lit.
void draw_tree_sheet(QPainter& p, bool selected)
{
    p.setPen(QPen(ink, 1));
    // Selection changes the paper and line colours but not the outline, so the sheet does not jump
    // when an item is selected.
    p.setBrush(selected ? QColor(255, 246, 190) : paper);
    p.drawPolygon(QPolygonF(
        {QPointF(2.5, 1.5), QPointF(10.5, 1.5), QPointF(13.5, 4.5), QPointF(13.5, 14.5), QPointF(2.5, 14.5)}));
    p.setPen(QPen(selected ? blue : grey, 1));
    for (double y : {5.5, 8.5, 11.5})
        p.drawLine(QPointF(4, y), QPointF(12, y));
    // The tick is drawn last, over the lines, and runs past the sheet's right edge at 13.5 to x
    // 15.
    if (selected) {
        p.setPen(round_pen(red, 1.6));
        p.drawPolyline(QPolygonF({QPointF(9.5, 10.5), QPointF(11, 12.5), QPointF(15, 7)}));
    }
}

// Returns whether the id has a drawing; for an unknown id the painter is left untouched. Callers
// rely on this to tell a missing icon from an empty picture, so a new icon needs its case here.
// The antialiasing hint is up to the caller.
bool draw_icon(QPainter& p, int id)
{
    switch (id) {
    case ids::ok:
        draw_ok(p);
        return true;
    case ids::cancel:
        draw_cancel(p);
        return true;
    case ids::save:
        draw_save(p);
        return true;
    case ids::open:
        draw_open(p);
        return true;
    case ids::clear:
        draw_clear(p);
        return true;
    case ids::add:
        draw_add(p);
        return true;
    case ids::remove:
        draw_remove(p);
        return true;
    case ids::move_up:
        draw_arrow(p, true);
        return true;
    case ids::move_down:
        draw_arrow(p, false);
        return true;
    case ids::exit:
        draw_exit(p);
        return true;
    case ids::print:
        draw_print(p);
        return true;
    case ids::tree_item:
        draw_tree_sheet(p, false);
        return true;
    case ids::tree_selected:
        draw_tree_sheet(p, true);
        return true;
    default:
        return false;
    }
}

QPixmap icon_pixmap(int id, bool& drawn)
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined contents, so it is cleared before shapes that cover just part of
    // it are drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    drawn = draw_icon(p, id);
    return pixmap;
}

}   // namespace

// An unknown id gives a null icon, so isNull on the result tells a caller that there is nothing to
// show.
QIcon dialog_icon(int icon_id)
{
    bool drawn = false;
    // The pixmap is thrown away; the call is made for its drawn flag.
    icon_pixmap(icon_id, drawn);
    if (!drawn)
        return QIcon();
    // Drawn again at each screen ratio, so high-density screens get sharp icons.
    return lorv::drawn_icon(QSize(16, 16), [icon_id](QPainter& p) {
        // The id is captured by value, so the function still has it if it runs after dialog_icon
        // has returned. It sets the hint itself because draw_icon does not.
        p.setRenderHint(QPainter::Antialiasing, true);
        draw_icon(p, icon_id);
    });
}

QIcon dialog_tree_icon()
{
    // Both ids below have a case in draw_icon, so the flag is filled in but not looked at.
    bool drawn = false;
    QIcon icon;
    icon.addPixmap(icon_pixmap(ids::tree_item, drawn), QIcon::Normal, QIcon::Off);
    // Qt's item views ask for the Selected mode when painting a selected item, so the sheet
    // changes without any code in the tree.
    icon.addPixmap(icon_pixmap(ids::tree_selected, drawn), QIcon::Selected, QIcon::Off);
    return icon;
}

QPixmap page_diagram_pixmap(QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    // Below 8 pixels there is no room for margins and staves, so the result stays transparent. An
    // empty size also ends here, before a painter is opened on a null pixmap.
    if (size.width() < 8 || size.height() < 8)
        return pixmap;
    QPainter p(&pixmap);
    // The 5 pixels taken off leave room for the shadow: at width 100 the sheet spans 1.5 to 96.5,
    // and the shadow, moved by 3, ends at 99.5.
    const QRectF sheet(1.5, 1.5, size.width() - 5, size.height() - 5);
    // The shadow must be painted before the sheet, which covers all but its right and lower
    // strips.
    p.fillRect(sheet.translated(3, 3), grey);
    p.setPen(QPen(ink, 1));
    p.setBrush(paper);
    p.drawRect(sheet);
    // Margins dashed, the text bands lined, the staves in grey.
    const double mx = sheet.width() * 0.12, my = sheet.height() * 0.08;
    const QRectF body = sheet.adjusted(mx, my, -mx, -my);
    p.setPen(QPen(blue, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(body);
    // The body is cut into 14 bands, and everything below is placed in these units, so the
    // proportions hold at any size. The short lines sit at bands 1, 2 and 3, the staves start at
    // 4.5.
    const double band = body.height() / 14;
    p.setPen(QPen(ink, 2));
    const double cx = body.center().x();
    p.drawLine(QPointF(cx - body.width() * 0.25, body.top() + band),
               QPointF(cx + body.width() * 0.25, body.top() + band));
    p.setPen(QPen(ink, 1));
    p.drawLine(QPointF(cx - body.width() * 0.15, body.top() + band * 2),
               QPointF(cx + body.width() * 0.15, body.top() + band * 2));
    p.drawLine(QPointF(body.right() - body.width() * 0.3, body.top() + band * 3),
               QPointF(body.right(), body.top() + band * 3));
    p.setPen(QPen(grey, 1));
    for (int staff = 0; staff < 4; ++staff) {
        // Staves are 2.4 bands apart and 4 * 0.28 = 1.12 high, so they do not touch. The last
        // starts at 4.5 + 3 * 2.4 = 11.7 and ends at 12.82, inside the 14 bands; more staves or
        // wider spacing would run over the margin.
        const double top = body.top() + band * (4.5 + staff * 2.4);
        // The first staff is indented by 8 percent of the body width, the others start at the
        // margin.
        const double left = staff == 0 ? body.left() + body.width() * 0.08 : body.left();
        for (int line = 0; line < 5; ++line) {
            const double y = top + line * band * 0.28;
            p.drawLine(QPointF(left, y), QPointF(body.right(), y));
        }
    }
    return pixmap;
}
