/*
 * Runs a panel of credit items that rise over a tiled background, and the dialog that holds it
 * with two links and an OK button. A timer tick begins the next item when its turn has come,
 * shifts the column in work_ up, paints the current item at the bottom, and merges the column with
 * the tiles into composite_, which a repaint copies to the screen. work_ is cleared with a fill
 * colour that the merge treats as see-through, so both must agree. The dialog sets items, speed,
 * colours and tile before it starts the scrolling.
 */
#include "app/dialogs/studio_dlg.h"

#include "platform/fonts.h"
#include "platform/gbk.h"
#include "ui/dialog_template.h"
#include "ui/hyperlink_control.h"
#include "ui/icon_button.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "platform/device_pixels.h"

CreditsKind credits_kind(const QString& item)
{
    // back() may not be called on an empty string, so this test has to come first.
    if (item.isEmpty())
        return CreditsKind::empty;
    switch (item.back().unicode()) {
    case 9:
        return CreditsKind::title;
    case 10:
        return CreditsKind::line_feed;
    case 13:
        return CreditsKind::heading;
    case '^':
        return CreditsKind::picture;
    default:
        return CreditsKind::plain;
    }
}

CreditsStyle credits_style(CreditsKind kind)
{
    // The colour index points into the panel's colours_, where entry 0 is the background, so texts
    // use 1 to 4. The picture's -1 is no valid index: callers must branch on the kind before using
    // it.
    switch (kind) {
    case CreditsKind::title:
        return {21, true, 1};
    case CreditsKind::line_feed:
        return {19, true, 2};
    case CreditsKind::heading:
        return {17, true, 3};
    case CreditsKind::picture:
        return {0, false, -1};
    default:
        return {15, false, 4};
    }
}

QString credits_text(const QString& item)
{
    const CreditsKind kind = credits_kind(item);
    // Plain items carry no marker and stay whole, while "guitar^" becomes "guitar", the name the
    // picture source is asked for.
    return kind == CreditsKind::plain || kind == CreditsKind::empty ? item : item.left(item.size() - 1);
}

namespace {

QFont credits_font(const CreditsStyle& style)
{
    QFont font(QStringLiteral("Arial"));
    // The height must be above zero, as Qt rejects other pixel sizes. The picture style has height
    // 0, so both callers skip this function for pictures.
    font.setPixelSize(style.pixel_height);
    font.setWeight(style.bold ? QFont::Bold : QFont::Thin);
    return font;
}

// The see-through colour of transparent mode. The "guitar" and "staff" pictures are filled with
// the same 192, 192, 192, so a change here must be made there too.
const QColor silver(192, 192, 192);

// The size a picture covers in logical pixels.
QSize logical_size(const QImage& image) { return image.deviceIndependentSize().toSize(); }

// An empty picture of the panel's logical size in device pixels.
QImage device_picture(QSize logical, qreal ratio)
{
    // QImage leaves new pixels uninitialised, so the caller has to fill the whole image. Once the
    // ratio is set, a QPainter on it works in logical coordinates, while scanLine still counts
    // device pixels.
    QImage image(lorv::device_pixels(logical, ratio), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    return image;
}

}   // namespace

// The colours are, in order, background, title, line-feed item, heading and plain text. The
// default picture source asks for the ratio at each call, so a picture fetched later fits the
// screen the panel is on by then.
CCreditsStatic::CCreditsStatic(QWidget* parent)
    : QWidget(parent), colours_{QColor(0, 0, 0), QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 255, 255),
                                QColor(255, 255, 255)},
      pictures_([this](const QString& name) { return studio_picture(name, ratio()); })
{
    // Qt does not erase the widget before a paint, so paintEvent has to cover it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CCreditsStatic::rewind()
{
    // tick_ restarts at 1, not 0: a count of 0 is divisible by any item height and would begin an
    // item at once.
    next_ = 0;
    tick_ = 1;
    scrolled_ = 0;
}

void CCreditsStatic::SetCredits(const QString& text, QChar separator)
{
    // A separator at the end leaves a last, empty item.
    items_ = text.split(separator, Qt::KeepEmptyParts);
    // Splitting keeps at least one item even for an empty text, so items_ is empty only until the
    // first call here. "a|b|" gives "a", "b" and an empty item, which scrolls as a gap.
    rewind();
}

void CCreditsStatic::SetSpeed(int index, int interval_ms)
{
    // An index outside 0 to 2 changes nothing, and an interval of 0 selects the speed but keeps
    // its stored interval. A running timer keeps its old interval until StartScrolling is called
    // again.
    if (index < 0 || index > 2)
        return;
    if (interval_ms != 0)
        intervals_[static_cast<std::size_t>(index)] = interval_ms;
    speed_ = index;
}

void CCreditsStatic::SetColor(int index, QColor colour)
{
    if (index >= 0 && index < 5)
        colours_[static_cast<std::size_t>(index)] = colour;
}

void CCreditsStatic::SetTransparent(bool transparent) { transparent_ = transparent; }

int CCreditsStatic::SetBackgroundBitmap(const QString& name)
{
    // An unknown name also drops the tile set before. The tile is fetched once, at the ratio of
    // this moment.
    tile_ = pictures_ ? pictures_(name) : QImage();
    if (!tile_.isNull())
        tile_ = tile_.convertToFormat(QImage::Format_RGB32);
    return tile_.isNull() ? 0 : 1;
}

// When a tile is present this equals key_colour() in both modes, and compose() relies on that to
// let the tile through. Without a tile no key is applied, so the background colour is used even in
// transparent mode.
QColor CCreditsStatic::fill_colour() const { return transparent_ && !tile_.isNull() ? silver : colours_[0]; }
QColor CCreditsStatic::key_colour() const { return transparent_ ? silver : colours_[0]; }

int CCreditsStatic::StartScrolling()
{
    if (items_.isEmpty())
        return 0;
    // Dropping the surface makes the next tick build a blank one in the current fill colour.
    work_ = QImage();
    // The timer is created once and then only restarted, so a second call does not connect OnTimer
    // twice.
    if (!timer_) {
        timer_ = new QTimer(this);
        connect(timer_, &QTimer::timeout, this, [this] { OnTimer(); });
    }
    timer_->start(interval());
    rewind();
    return 1;
}

qreal CCreditsStatic::ratio() const { return lorv::device_pixel_ratio(this); }

int CCreditsStatic::risen_rows(int ticks) const
{
    // Rounding the total instead of each step keeps fractions from adding up. At a ratio of 1.5
    // the totals are 2, 3, 5, 6, so the column moves by 2, 1, 2, 1 rows.
    return static_cast<int>(std::lround(ticks * (work_.isNull() ? ratio() : work_.devicePixelRatio())));
}

QRect CCreditsStatic::column_rect() const
{
    const int left = (width() - column_width_) / 2;
    return QRect(left, 0, column_width_, height());
}

void CCreditsStatic::OnTimer()
{
    bool measure = false;
    // The count stands still while a picture rises, since a picture takes as many ticks as it is
    // high, not ticks_per_item_.
    if (!picture_showing_ && !items_.isEmpty()) {
        const int c = tick_++;
        // After a rewind with the initial 15 ticks per item, the first item begins on the 15th
        // tick. If it is a title, scroll_step sets 21 in that same tick, so the next item begins
        // 21 ticks later.
        if (ticks_per_item_ > 0 && c % ticks_per_item_ == 0) {
            tick_ = 1;
            current_ = items_[next_++];
            // Read before first_pass_ is cleared below, so the last item of the first pass is
            // measured too. Later passes keep the column width found by then.
            measure = first_pass_;
            if (next_ >= items_.size()) {
                first_pass_ = false;
                next_ = 0;
            }
            scrolled_ = 0;
        }
    }
    scroll_step(measure);
    compose();
    update();
}

void CCreditsStatic::scroll_step(bool measure)
{
    const QSize client = size();
    if (client.isEmpty())
        return;
    const qreal r = ratio();
    // A new size or ratio discards what has risen so far; the current item goes on from its
    // present height.
    if (work_.isNull() || logical_size(work_) != client || work_.devicePixelRatio() != r) {
        work_ = device_picture(client, r);
        work_.fill(fill_colour());
    }
    // The column's device pixels rise by the rows of one logical pixel.
    const int rows = risen_rows(scrolled_ + 1) - risen_rows(scrolled_);
    const int device_width = work_.width(), device_height = work_.height();
    QRect column = column_rect();
    int left = 0, right = device_width;
    // Until an item has been measured the column width is 0 and the full panel width is moved.
    // Afterwards the edges round outwards: a column of 50 in a panel of 101 starts at 25, and at a
    // ratio of 1.5 covers device pixels 37 up to, not including, 113.
    if (column_width_ > 0) {
        left = std::clamp(static_cast<int>(std::floor(column.left() * r)), 0, device_width);
        right = std::clamp(static_cast<int>(std::ceil((column.left() + column.width()) * r)), left, device_width);
    }
    // Rows go from top to bottom because each one reads a row further down that must not be
    // overwritten yet.
    for (int y = 0; y + rows < device_height; ++y) {
        // The writable pointer is taken first, as scanLine may detach work_ from composite_, which
        // shares its data when there is no tile. Both pointers then lie in the same buffer.
        auto* to = reinterpret_cast<QRgb*>(work_.scanLine(y));
        const auto* from = reinterpret_cast<const QRgb*>(work_.constScanLine(y + rows));
        std::copy(from + left, from + right, to + left);
    }
    const QRgb fill = fill_colour().rgb();
    for (int y = std::max(device_height - rows, 0); y < device_height; ++y)
        std::fill(reinterpret_cast<QRgb*>(work_.scanLine(y)) + left, reinterpret_cast<QRgb*>(work_.scanLine(y)) + right,
                  fill);
    ++scrolled_;
    // Where what rose since the item began starts, in logical pixels.
    const qreal top = (device_height - risen_rows(scrolled_)) / r;

    QPainter painter(&work_);
    const CreditsKind kind = credits_kind(current_);
    const CreditsStyle style = credits_style(kind);
    // Runs on the tick that begins the picture. If the source has none, the item falls through to
    // the text part and is shown with its marker.
    if (kind == CreditsKind::picture && !picture_showing_) {
        picture_ = pictures_ ? pictures_(credits_text(current_)) : QImage();
        if (!picture_.isNull()) {
            picture_ = picture_.convertToFormat(QImage::Format_RGB32);
            // This centres the picture whatever the column width is, so widening the column below
            // does not move it. In a panel of 300 with a column of 200, a picture of 120 gets 50 +
            // 200 - 100 - 60 = 90.
            picture_x_ = column.left() + column.width() - column_width_ / 2 - logical_size(picture_).width() / 2;
            picture_y_ = client.height();
            picture_showing_ = true;
        }
    }
    if (picture_showing_) {
        const QSize shown = logical_size(picture_);
        if (measure && column_width_ < shown.width()) {
            column_width_ = std::min(shown.width(), client.width());
            column = column_rect();
        }
        // The picture's rows that have risen, in the picture's own pixels.
        const qreal scale = picture_.devicePixelRatio();
        const int rows_in = std::min(risen_rows(scrolled_), risen_rows(shown.height()));
        // The picture may have another ratio than the panel: at a panel ratio of 2 and a picture
        // ratio of 1, 40 risen rows show 20 picture rows.
        const int source_rows = std::min(picture_.height(), static_cast<int>(std::lround(rows_in * scale / r)));
        const QRectF target(picture_x_, top, shown.width(), rows_in / r);
        if (!transparent_ || !tile_.isNull()) {
            painter.drawImage(target, picture_, QRectF(0, 0, picture_.width(), source_rows));
        } else {
            // The picture's silver pixels leave the surface as it is.
            const QRect device_target(static_cast<int>(std::lround(target.left() * r)),
                                      device_height - risen_rows(scrolled_),
                                      static_cast<int>(std::lround(shown.width() * r)), rows_in);
            for (int y = 0; y < device_target.height(); ++y)
                for (int x = 0; x < device_target.width(); ++x) {
                    const QPoint at(device_target.left() + x, device_target.top() + y);
                    const QPoint from(std::min(static_cast<int>(x * scale / r), picture_.width() - 1),
                                      std::min(static_cast<int>(y * scale / r), picture_.height() - 1));
                    if (work_.rect().contains(at) && picture_.pixelColor(from) != silver)
                        work_.setPixelColor(at, picture_.pixelColor(from));
                }
        }
        // With current_ cleared nothing is drawn until the next item, which begins ticks_per_item_
        // ticks later, a count still set by the last text.
        if (scrolled_ >= shown.height()) {
            picture_ = QImage();
            picture_showing_ = false;
            scrolled_ = 0;
            current_.clear();
            tick_ = 1;
        }
        return;
    }
    // An empty item leaves ticks_per_item_ alone, so its gap is as high as the last text: 19 ticks
    // after a line-feed item.
    if (current_.isEmpty())
        return;
    QString text = current_;
    QColor colour = colours_[4];
    if (kind != CreditsKind::picture) {
        painter.setFont(credits_font(style));
        colour = colours_[static_cast<std::size_t>(style.colour_index)];
        ticks_per_item_ = style.pixel_height;
        text = credits_text(current_);
    }
    if (measure) {
        const int wide = QFontMetrics(painter.font()).horizontalAdvance(text);
        if (column_width_ < wide) {
            column_width_ = std::min(wide, client.width());
            column = column_rect();
        }
    }
    painter.setPen(colour);
    const QRectF box(column.left(), top, column.width(), client.height() - top);
    // Pixels outside the column are not moved by the scroll, so a text drawn there would stay
    // behind.
    painter.setClipRect(box);
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
}

void CCreditsStatic::compose()
{
    if (tile_.isNull()) {
        // The copy shares its pixels with work_ until the next tick writes to it.
        composite_ = work_;
        return;
    }
    composite_ = QImage(work_.size(), QImage::Format_RGB32);
    composite_.setDevicePixelRatio(work_.devicePixelRatio());
    {
        QPainter painter(&composite_);
        const QSize tile = logical_size(tile_), panel = logical_size(composite_);
        // The step is at least 1, so a tile whose logical size rounds to 0 cannot stall the loops.
        for (int y = 0; y < panel.height(); y += std::max(tile.height(), 1))
            for (int x = 0; x < panel.width(); x += std::max(tile.width(), 1))
                painter.drawImage(QPoint(x, y), tile_);
    }
    // The column shows over the tiles except where it has the key colour.
    const QRgb key = key_colour().rgb();
    const qreal r = work_.devicePixelRatio();
    const QRect logical_column = column_rect();
    const int column_left = static_cast<int>(std::floor(logical_column.left() * r));
    // QRect::right() is the last column inside, hence the + 1 before scaling and the - 1 after.
    // The range has to match the one scroll_step moves.
    const int column_right = static_cast<int>(std::ceil((logical_column.right() + 1) * r)) - 1;
    const QRect column =
        QRect(QPoint(column_left, 0), QPoint(column_right, work_.height() - 1)).intersected(work_.rect());
    // Alpha is set on both sides of the comparison so that only the colour decides.
    for (int y = column.top(); y <= column.bottom(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(work_.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(composite_.scanLine(y));
        for (int x = column.left(); x <= column.right(); ++x)
            if ((from[x] | 0xFF000000u) != (key | 0xFF000000u))
                to[x] = from[x];
    }
}

void CCreditsStatic::render_first_page()
{
    work_ = device_picture(size(), ratio());
    work_.fill(fill_colour());
    QPainter painter(&work_);
    int y = 0;
    for (const QString& item : items_) {
        if (y > height())
            break;
        const CreditsKind kind = credits_kind(item);
        if (kind == CreditsKind::picture) {
            const QImage picture = pictures_ ? pictures_(credits_text(item)) : QImage();
            if (!picture.isNull()) {
                const QSize shown = logical_size(picture);
                painter.drawImage(QPoint(width() / 2 - shown.width() / 2, y), picture);
                y += shown.height();
                continue;
            }
        } else if (kind != CreditsKind::empty) {
            const CreditsStyle style = credits_style(kind);
            painter.setFont(credits_font(style));
            painter.setPen(colours_[static_cast<std::size_t>(style.colour_index)]);
        }
        const QString text = kind == CreditsKind::picture ? item : credits_text(item);
        // An empty item, or one that is only a marker, advances by the height of a "W" in the font
        // set last.
        if (text.isEmpty()) {
            y += QFontMetrics(painter.font()).boundingRect(QStringLiteral("W")).height();
            continue;
        }
        const QFontMetrics metrics(painter.font());
        painter.drawText(QRect(0, y, width(), metrics.height()), Qt::AlignHCenter | Qt::TextSingleLine, text);
        y += metrics.height();
    }
}

void CCreditsStatic::paintEvent(QPaintEvent*)
{
    // Scrolling or not, the panel shows its last composition; with no timer
    // that is the still first page.
    if (!scrolling() && composite_.isNull()) {
        // Done once, as composite_ is kept from then on. While a timer runs but has not ticked
        // yet, the plain fill colour is shown instead.
        render_first_page();
        compose();
    }
    QPainter painter(this);
    if (composite_.isNull())
        painter.fillRect(rect(), fill_colour());
    else
        painter.drawImage(0, 0, composite_);
}

// ---- Our pictures ---------------------------------------------------------------------

QImage studio_picture(const QString& name, qreal pixel_ratio)
{
    if (name == QLatin1String("tile")) {
        // A 320 x 240 night-blue field with faint staff lines.
        QImage tile = device_picture(QSize(320, 240), pixel_ratio);
        QPainter p(&tile);
        QLinearGradient sky(0, 0, 0, 240);
        sky.setColorAt(0, QColor(10, 20, 70));
        sky.setColorAt(1, QColor(40, 10, 60));
        p.fillRect(QRect(0, 0, 320, 240), sky);
        p.setPen(QColor(70, 80, 140));
        for (int group = 0; group < 3; ++group)
            for (int line = 0; line < 5; ++line) {
                // The staves start at 30, 110 and 190. As 240 is three times 80, the next tile
                // down continues at 270 with the same spacing.
                const int y = 30 + group * 80 + line * 6;
                p.drawLine(0, y, 320, y);
            }
        return tile;
    }
    if (name == QLatin1String("guitar")) {
        QImage img = device_picture(QSize(120, 90), pixel_ratio);
        img.fill(QColor(192, 192, 192));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(90, 40, 10), 2));
        p.setBrush(QColor(200, 120, 40));
        p.drawEllipse(QRectF(8, 40, 42, 38));
        p.drawEllipse(QRectF(34, 30, 34, 30));
        p.setBrush(QColor(30, 20, 10));
        p.drawEllipse(QRectF(38, 48, 12, 12));
        p.setBrush(QColor(110, 60, 20));
        p.drawRect(QRectF(60, 38, 48, 8));
        p.drawRect(QRectF(106, 34, 10, 16));
        p.setPen(QPen(QColor(230, 230, 230), 1));
        for (int s = 0; s < 3; ++s)
            p.drawLine(QPointF(20, 54.0 + s * 2), QPointF(114, 40.0 + s * 2));
        return img;
    }
    if (name == QLatin1String("staff")) {
        QImage img = device_picture(QSize(150, 50), pixel_ratio);
        img.fill(QColor(192, 192, 192));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 1));
        for (int line = 0; line < 5; ++line)
            p.drawLine(5, 10 + line * 7, 145, 10 + line * 7);
        p.setBrush(Qt::white);
        // Centre heights of the note heads: 31, 24 and 17 lie on staff lines, 20 and 13 between
        // them.
        const int heads[] = {31, 24, 20, 13, 17, 24};
        for (int i = 0; i < 6; ++i) {
            const qreal x = 25 + i * 20;
            p.drawEllipse(QRectF(x, heads[i] - 3, 8, 6));
            p.drawLine(QPointF(x + 8, heads[i]), QPointF(x + 8, heads[i] - 20));
        }
        return img;
    }
    // A null image tells the callers that there is no such picture.
    return {};
}

QString studio_credits_text()
{
    // The last separators leave three empty items, a gap before the title comes round again.
    return QStringLiteral("Lorv\t|"
                          "简谱、五线谱与吉他谱编辑器\n|"
                          "|"
                          "guitar^|"
                          "|"
                          "设计与编写\r|"
                          "Lorv 工作室|"
                          "|"
                          "感谢\r|"
                          "所有试用并提出意见的朋友|"
                          "为我们寄来旧乐谱的老师们|"
                          "|"
                          "staff^|"
                          "|"
                          "我们写软件，也弹吉他。|"
                          "愿每一首歌都能被好好记下来。|"
                          "|"
                          "联系我们\r|"
                          "studio@lorv.example.org|"
                          "|"
                          "|");
}

// ---- The dialog ---------------------------------------------------------------------

namespace {

using K = ControlKind;
// Template 123.
const ControlTemplate template_123[] = {
    {CStudioInfoDlg::IDC_CREDITS, K::own, 7, 7, 185, 117},
    // One dialog unit taller than a line, as a CJK line is taller than the unit.
    {static_control, K::label, 7, 134, 23, 9, "主页："},
    {CStudioInfoDlg::IDC_HOME, K::own, 34, 134, 69, 8},
    {static_control, K::label, 7, 145, 23, 9, "邮箱："},
    {CStudioInfoDlg::IDC_MAIL, K::own, 35, 147, 93, 8},
    {CStudioInfoDlg::IDOK, K::icon_button, 142, 141, 50, 14, "确定", CIconButton::ok_icon, control_default},
};

QWidget* make_studio_control(const ControlTemplate& row, QWidget& owner)
{
    // Every other self-made row becomes a link, so a new kind of control needs its own branch
    // here.
    if (row.id == CStudioInfoDlg::IDC_CREDITS)
        return new CCreditsStatic(&owner);
    return new CHyperlinkControl(&owner);
}

}   // namespace

CStudioInfoDlg::CStudioInfoDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("工作室介绍"));
    setModal(true);
    // SimSun where it is installed, else the CJK face that stands in for it,
    // so the dialog units are measured on the glyphs shown.
    QFont simsun;
    simsun.setFamilies(lorv::font_families(lorv::qstring_to_gbk(QStringLiteral("宋体"))));
    simsun.setPointSize(10);
    setFont(simsun);
    const DialogControls controls = build_dialog_controls(*this, template_123, make_studio_control);
    credits_ = controls.as<CCreditsStatic>(IDC_CREDITS);
    home_ = controls.as<CHyperlinkControl>(IDC_HOME);
    mail_ = controls.as<CHyperlinkControl>(IDC_MAIL);
    ok_ = controls.as<CIconButton>(IDOK);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    // The size leaves 7 units beyond the controls: the panel ends at 7 + 185 = 192 of 199, the
    // button at 141 + 14 = 155 of 162.
    setFixedSize(dialog_size(*this, 199, 162));

    // StartScrolling comes last: it does nothing without items and reads the interval only then.
    // Speed 2 with interval 0 keeps the preset 10 ms, so a title's 21 ticks take about 210 ms. The
    // blue background shows only if the tile is missing, as transparent mode otherwise fills with
    // silver.
    credits_->SetCredits(studio_credits_text(), u'|');
    credits_->SetSpeed(2, 0);
    credits_->SetColor(0, QColor(0, 0, 255));
    credits_->SetTransparent(true);
    credits_->SetBackgroundBitmap(QStringLiteral("tile"));
    credits_->StartScrolling();
    home_->setText(QStringLiteral("lorv.example.org"));
    home_->SetURL(QStringLiteral("https://lorv.example.org/"));
    mail_->setText(QStringLiteral("studio@lorv.example.org"));
    mail_->SetURL(QStringLiteral("mailto:studio@lorv.example.org"));
    mail_->SetUnderline(false);
}

QWidget* CStudioInfoDlg::control(int id) const
{
    switch (id) {
    case IDC_CREDITS:
        return credits_;
    case IDC_HOME:
        return home_;
    case IDC_MAIL:
        return mail_;
    case IDOK:
        return ok_;
    default:
        return nullptr;
    }
}
