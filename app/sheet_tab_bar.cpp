/*
 * Draws a strip of slanted tabs along the bottom of a host widget, one for each child widget of
 * the host that is not a window, and shows the child whose tab is picked. No list of tabs or
 * active tab is stored: the host's children are read afresh, and the first one not hidden counts
 * as active. CreateBar attaches the bar and filters the host's events, so a host resize runs
 * RecalcLayout, which places the strip, the children above it and then the inside of the strip.
 * Painting, hit testing and scrolling share tab_area_ and scroll_offset_, and tab changes reach
 * the host as messages. CScrollSheetTabBar adds a horizontal scroll bar with a draggable splitter,
 * and a marker that follows the mouse while a tab is held.
 */
#include "app/sheet_tab_bar.h"

#include "app/view_messages.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace {

const QColor grip_dark(128, 128, 128);
const QColor splitter_grey(192, 192, 192);

}   // namespace

// ---- CSheetTabBar -------------------------------------------------------------

CSheetTabBar::CSheetTabBar() : QWidget(nullptr)
{
    setObjectName(QStringLiteral("sheet_tab_bar"));
    setFocusPolicy(Qt::ClickFocus);
    // Moves must arrive without a pressed button too, or the cursor would not change over the
    // grip.
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
}

CSheetTabBar::~CSheetTabBar()
{
    if (host_)
        host_->removeEventFilter(this);
}

int CSheetTabBar::strip_height() const
{
    // The strip follows the style's scroll bar thickness but is at least 17 pixels high, so a
    // scroll bar fits into it.
    return std::max(17, QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

QRect CSheetTabBar::GetStripRect(QWidget* parent) const
{
    if (!parent)
        return {};
    const QRect client = parent->rect();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. A host 400 high with a
    // strip of 17 gives top 399 + 1 - 17 = 383, so the strip covers rows 383 to 399.
    const int h = strip_height();
    return QRect(client.left(), client.bottom() + 1 - h, client.width(), h);
}

// Attaches the bar to its host, once: a null parent or a second call returns false and changes
// nothing.
bool CSheetTabBar::CreateBar(QWidget* parent, QColor colour)
{
    if (!parent || host_)
        return false;
    background_ = colour;
    host_ = parent;
    setParent(parent);
    setGeometry(GetStripRect(parent));

    const int h = strip_height();
    font_ = QFont(QStringLiteral("Arial"));
    // Integer arithmetic: a strip of 17 gives a font of 13 pixels.
    font_.setPixelSize(std::max(1, h * 8 / 10));
    font_.setWeight(QFont::Light);

    scroll_left_ = new QToolButton(this);
    scroll_right_ = new QToolButton(this);
    scroll_left_->setArrowType(Qt::LeftArrow);
    scroll_right_->setArrowType(Qt::RightArrow);
    for (QToolButton* b : {scroll_left_, scroll_right_}) {
        b->setAutoRepeat(true);
        // The buttons take no focus, so the arrow and letter keys keep going to the bar.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(false);
    }
    connect(scroll_left_, &QToolButton::clicked, this, [this] { OnTabScroll(scroll_code::line_left); });
    connect(scroll_right_, &QToolButton::clicked, this, [this] { OnTabScroll(scroll_code::line_right); });
    scroll_left_->setGeometry(0, 0, h, h);
    scroll_right_->setGeometry(h, 0, h, h);
    // Two square buttons and a gap of 2 pixels come before the tabs: with a height of 17 the tab
    // area starts at x = 36. layout_strip later moves only the right edge, so this left edge
    // stays.
    tab_area_ = QRect(2 * h + 2, 0, std::max(0, width() - (2 * h + 2)), h);

    parent->installEventFilter(this);
    show();
    return true;
}

// Lists the sheets in the order of the host's child list, hidden ones included. That order is also
// the order of the tabs.
std::vector<QWidget*> CSheetTabBar::siblings() const
{
    std::vector<QWidget*> result;
    for (QWidget* w = GetFirstSibling(); w; w = GetNextSibling(w))
        result.push_back(w);
    return result;
}

QWidget* CSheetTabBar::GetFirstSibling() const { return GetNextSibling(nullptr); }

// Null starts at the first child, any other widget just after itself. A widget that is not a child
// of the host ends the walk with null.
QWidget* CSheetTabBar::GetNextSibling(QWidget* window) const
{
    if (!host_)
        return nullptr;
    const QObjectList& children = host_->children();
    auto it = children.begin();
    if (window) {
        it = std::find(children.begin(), children.end(), window);
        if (it == children.end())
            return nullptr;
        ++it;
    }
    for (; it != children.end(); ++it) {
        auto* w = qobject_cast<QWidget*>(*it);
        // Popups and dialogs owned by the host are windows, not sheets.
        if (w && w != this && !w->isWindow())
            return w;
    }
    return nullptr;
}

QWidget* CSheetTabBar::GetFirstVisibleSibling() const
{
    for (QWidget* w : siblings())
        if (!w->isHidden())
            return w;
    return nullptr;
}

QString CSheetTabBar::GetTabCaption(QWidget* window) const
{
    const QString title = window ? window->windowTitle() : QString();
    return title.isEmpty() ? QStringLiteral("Sheet") : title;
}

int CSheetTabBar::caption_width(QWidget* window) const
{
    return QFontMetrics(font_).horizontalAdvance(GetTabCaption(window));
}

// A tab advances by its caption width plus 23. The same step is used in tab_start, TabFromPoint
// and PaintBar, and all four must change together or clicks would miss the drawn tabs.
int CSheetTabBar::total_tab_width() const
{
    int total = 0;
    for (QWidget* w : siblings())
        total += caption_width(w) + 23;
    return total;
}

// Gives the x of the caption, relative to tab_area_ and with scrolling included. A widget that is
// not a sheet gets the position after the last tab, so GetTabRect checks membership first.
int CSheetTabBar::tab_start(QWidget* window) const
{
    int x = scroll_offset_ + 17;
    for (QWidget* w : siblings()) {
        if (w == window)
            return x;
        x += caption_width(w) + 23;
    }
    return x;
}

QRect CSheetTabBar::GetTabRect(QWidget* window) const
{
    const std::vector<QWidget*> all = siblings();
    if (!window || std::find(all.begin(), all.end(), window) == all.end())
        return {};
    const int x = tab_start(window);
    const int w = caption_width(window);
    // The slanted shape reaches 19 pixels beyond the caption on both sides at its top, hence - 19
    // and + 38. Neighbours advance by only 23, so their rectangles overlap by about 15 pixels.
    return QRect(tab_area_.left() + x - 19, 0, w + 38, strip_height());
}

QWidget* CSheetTabBar::TabFromPoint(QPoint point) const
{
    if (!tab_area_.contains(point))
        return nullptr;
    // Undoes the scrolling, so the loop can work with unscrolled tab positions.
    const int rx = point.x() - scroll_offset_ - tab_area_.left();
    int d = 15;
    for (QWidget* w : siblings()) {
        const int width = caption_width(w);
        // The ranges meet without gap or overlap, ignoring the slanted edges. With captions 40
        // wide the first tab takes 1 to 63; then d becomes 78 and the second starts at 64.
        if (d - 15 < rx && rx <= d + width + 8)
            return w;
        d += width + 23;
    }
    return nullptr;
}

void CSheetTabBar::send_to_parent(unsigned msg, lorv::MessageWParam wParam, lorv::MessageLParam lParam)
{
    // A host that is not a MessageTarget is skipped silently; the tabs still switch.
    if (auto* target = dynamic_cast<lorv::MessageTarget*>(host_))
        lorv::send_message(target->handle(), msg, wParam, lParam);
}

// Switches sheets between two messages: the changing message carries the old and the new sheet
// while the old one is still shown, the changed message the new one after the switch. Null or the
// already active sheet sends nothing.
void CSheetTabBar::ActivateTab(QWidget* window)
{
    // Must be read before show(): afterwards two sheets are unhidden, and the first of them could
    // be the new one.
    QWidget* old = GetFirstVisibleSibling();
    if (!window || window == old)
        return;
    send_to_parent(kSheetTabChangingMessage, reinterpret_cast<lorv::MessageWParam>(old),
                   reinterpret_cast<lorv::MessageLParam>(window));
    window->show();
    if (old)
        old->hide();
    update();
    send_to_parent(kSheetTabChangedMessage, reinterpret_cast<lorv::MessageWParam>(window), 0);
}

bool CSheetTabBar::CompareLetter(QChar key, QWidget* window) const
{
    const QString caption = GetTabCaption(window);
    // GetTabCaption replaces an empty title by "Sheet", so an untitled sheet answers to S.
    return !caption.isEmpty() && caption.at(0).toUpper() == key.toUpper();
}

void CSheetTabBar::SelectByLetter(QChar key)
{
    const std::vector<QWidget*> all = siblings();
    if (all.empty())
        return;
    QWidget* active = GetFirstVisibleSibling();
    const auto at = std::find(all.begin(), all.end(), active);
    // The search begins after the active tab and wraps, so pressing a letter again steps through
    // the tabs that share it. With Apple, Bass, Alto and Apple active, "a" starts at index 1,
    // passes Bass and picks Alto.
    const std::size_t start = at == all.end() ? 0 : static_cast<std::size_t>(at - all.begin()) + 1;
    for (std::size_t k = 0; k < 2 * all.size(); ++k) {
        QWidget* w = all[(start + k) % all.size()];
        if (!CompareLetter(key, w))
            continue;
        // The search has come round to the active tab, so no other tab matches and nothing
        // changes.
        if (w != active) {
            ActivateTab(w);
            EnsureTabVisible(w);
        }
        return;
    }
}

// Scrolls in line steps until the tab's centre lies near the middle of the tab area. The first
// loop brings it to the middle or left of it, the second back to the middle or just right of it.
void CSheetTabBar::EnsureTabVisible(QWidget* window)
{
    if (GetTabRect(window).isEmpty())
        return;
    const int centre = tab_area_.left() + (tab_area_.width()) / 2;
    auto tab_centre = [&] { return GetTabRect(window).center().x(); };
    while (tab_centre() > centre) {
        const int before = tab_centre();
        OnTabScroll(scroll_code::line_right);
        // OnTabScroll refuses a step beyond its limits; without this test the loop would then
        // never end.
        if (tab_centre() == before)
            break;
    }
    while (tab_centre() < centre) {
        const int before = tab_centre();
        OnTabScroll(scroll_code::line_left);
        if (tab_centre() == before)
            break;
    }
}

void CSheetTabBar::OnTabScroll(int code)
{
    const int delta = code == scroll_code::line_left ? line_step : code == scroll_code::line_right ? -line_step : 0;
    const int offset = scroll_offset_ + delta;
    // scroll_offset_ is 0 or negative: 0 shows the first tab at the left, and it may go down to
    // just short of the total tab width. A step past either limit is dropped whole, not shortened.
    // With no tabs the second test fails, so nothing scrolls.
    if (offset <= 0 && -offset < total_tab_width()) {
        scroll_offset_ = offset;
        update();
    }
}

void CSheetTabBar::RecalcLayout(QWidget* parent)
{
    if (!parent)
        return;
    const QRect strip = GetStripRect(parent);
    setGeometry(strip);
    // Hidden sheets are sized as well, so ActivateTab can show one without a new layout. The
    // strip's top is the height left above it; a host lower than the strip would make it negative,
    // so it is held at 0.
    for (QWidget* w : siblings())
        w->setGeometry(0, 0, strip.width(), std::max(0, strip.top()));
    layout_strip();
    update();
}

void CSheetTabBar::layout_strip() { tab_area_.setRight(width() - 1); }

void CSheetTabBar::draw_tab(QPainter& painter, QWidget* window, int x, bool active)
{
    const int h = strip_height();
    const int w = caption_width(window);
    // The tab is a trapezoid with its wide side up: the top edge reaches 19 pixels beyond the
    // caption, the bottom edge 4.
    const QPolygon shape({QPoint(x - 19, 0), QPoint(x - 4, h - 1), QPoint(x + w + 4, h - 1), QPoint(x + w + 19, 0)});
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(active ? QBrush(Qt::white) : QBrush(background_));
    painter.drawPolygon(shape);
    painter.setPen(Qt::black);
    painter.drawText(QRect(x - 4, 0, w + 8, h), Qt::AlignCenter | Qt::TextSingleLine, GetTabCaption(window));
    if (active) {
        // The active tab merges with the view above it.
        painter.setPen(Qt::white);
        painter.drawLine(x - 18, 0, x + w + 18, 0);
    }
}

void CSheetTabBar::PaintBar(QPainter& painter)
{
    const int h = strip_height();
    painter.save();
    painter.setClipRect(tab_area_);
    // From here x counts from the left of tab_area_, as tab_start does.
    painter.translate(tab_area_.topLeft());
    painter.fillRect(QRect(0, 0, tab_area_.width(), h), background_);
    painter.setFont(font_);

    QWidget* active = GetFirstVisibleSibling();
    int x = scroll_offset_ + 17;
    // The active tab's place is kept so that it can be drawn again last, over its neighbours'
    // slanted sides and the grip.
    int active_x = 0;
    for (QWidget* w : siblings()) {
        draw_tab(painter, w, x, false);
        if (w == active)
            active_x = x;
        x += caption_width(w) + 23;
    }
    // The grip: a raised mark after the last tab.
    const int gx = std::min(x, tab_area_.width());
    painter.setPen(Qt::white);
    painter.drawLine(gx, 1, gx + h, 1);
    painter.drawLine(gx, 1, gx, 3);
    painter.setPen(grip_dark);
    painter.drawLine(gx, 3, gx + h, 3);
    painter.drawLine(gx + h, 1, gx + h, 3);
    // Stored in widget coordinates, undoing the translation, because the mouse handlers test it
    // against event positions. It is renewed only by painting.
    grip_rect_ = QRect(tab_area_.left() + gx, 1, h + 1, 3);

    if (active)
        draw_tab(painter, active, active_x, true);
    painter.restore();
}

void CSheetTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    PaintBar(painter);
}

void CSheetTabBar::resizeEvent(QResizeEvent*) { layout_strip(); }

void CSheetTabBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    if (grip_rect_.contains(p) && !QWidget::mouseGrabber()) {
        grip_drag_ = true;
        // Global coordinates are needed because the bar itself moves during the drag, which would
        // shift local positions.
        grip_drag_start_ = event->globalPosition().toPoint();
        grip_drag_offset_ = 0;
        grabMouse();
        return;
    }
    if (tab_area_.contains(p)) {
        if (QWidget* w = TabFromPoint(p)) {
            ActivateTab(w);
            w->update();
        }
    }
}

void CSheetTabBar::mouseMoveEvent(QMouseEvent* event)
{
    if (grip_drag_) {
        const int offset = event->globalPosition().toPoint().y() - grip_drag_start_.y();
        // The strip can only be pushed down, and by at most its height less one, so one row stays
        // inside the host. With a height of 17 the offset runs from 0 to 16; a move outside that
        // range leaves the bar where it is.
        if (offset >= 0 && offset <= strip_height() - 1 && host_) {
            grip_drag_offset_ = offset;
            move(x(), GetStripRect(host_).top() + offset);
        }
        return;
    }
    setCursor(grip_rect_.contains(event->position().toPoint()) ? Qt::SizeVerCursor : Qt::ArrowCursor);
}

void CSheetTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (grip_drag_ && event->button() == Qt::LeftButton) {
        grip_drag_ = false;
        releaseMouse();
        // The pushed-down strip returns to the host's bottom edge.
        RecalcLayout(host_);
    }
}

void CSheetTabBar::keyPressEvent(QKeyEvent* event)
{
    // Keys do nothing while the bar holds the mouse, as during a grip drag or while the marker is
    // shown.
    if (QWidget::mouseGrabber() == this)
        return;
    if (event->key() == Qt::Key_Left)
        OnTabScroll(scroll_code::line_left);
    else if (event->key() == Qt::Key_Right)
        OnTabScroll(scroll_code::line_right);
    else if (!event->text().isEmpty())
        SelectByLetter(event->text().at(0));
    else
        QWidget::keyPressEvent(event);
}

bool CSheetTabBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == host_) {
        switch (event->type()) {
        case QEvent::Resize:
            RecalcLayout(host_);
            break;
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
            // Tabs are read from the child list at painting, so a repaint is enough to add or drop
            // one.
            update();
            break;
        default:
            break;
        }
    }
    // The host still receives the event; the filter only listens.
    return QWidget::eventFilter(watched, event);
}

// ---- CScrollSheetTabBar ---------------------------------------------------------

CScrollSheetTabBar::CScrollSheetTabBar()
{
    hold_timer_ = new QTimer(this);
    hold_timer_->setInterval(500);
    track_timer_ = new QTimer(this);
    track_timer_->setInterval(10);
    // A timer brings no mouse position, so the cursor's global one is mapped into the bar.
    connect(hold_timer_, &QTimer::timeout, this, [this] { OnHoldTimer(mapFromGlobal(QCursor::pos())); });
    connect(track_timer_, &QTimer::timeout, this, [this] { OnTrackTimer(mapFromGlobal(QCursor::pos())); });
}

CScrollSheetTabBar::~CScrollSheetTabBar() = default;

bool CScrollSheetTabBar::CreateBar(QWidget* parent, QColor colour)
{
    // The base must attach the bar first; if it refuses, no scroll bar is made.
    if (!CSheetTabBar::CreateBar(parent, colour))
        return false;
    view_bar_ = new QScrollBar(Qt::Horizontal, this);
    view_bar_->setFocusPolicy(Qt::NoFocus);
    view_bar_->hide();
    connect(view_bar_, &QScrollBar::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            forward_scroll(scroll_code::line_left);
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            forward_scroll(scroll_code::line_right);
            break;
        case QAbstractSlider::SliderPageStepSub:
            forward_scroll(scroll_code::page_left);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            forward_scroll(scroll_code::page_right);
            break;
        case QAbstractSlider::SliderToMinimum:
            forward_scroll(scroll_code::left);
            break;
        case QAbstractSlider::SliderToMaximum:
            forward_scroll(scroll_code::right);
            break;
        // Dragging sends thumb_track for each move; the release below sends thumb_position and
        // then end_scroll.
        case QAbstractSlider::SliderMove:
            forward_scroll(scroll_code::thumb_track);
            break;
        default:
            break;
        }
    });
    connect(view_bar_, &QScrollBar::sliderReleased, this, [this] {
        forward_scroll(scroll_code::thumb_position);
        forward_scroll(scroll_code::end_scroll);
    });
    RecalcLayout(parent);
    return true;
}

void CScrollSheetTabBar::forward_scroll(int code)
{
    // When actionTriggered fires, sliderPosition() already has the new position while value()
    // still has the old one, so the host must be sent sliderPosition().
    send_to_parent(kWmHScroll, make_scroll_wparam(view_bar_->sliderPosition(), code),
                   reinterpret_cast<lorv::MessageLParam>(view_bar_));
}

void CScrollSheetTabBar::ShowScrollBar(bool show)
{
    if (!view_bar_)
        return;
    view_bar_->setVisible(show);
    // layout_strip gives the tabs the full width or leaves room for the bar, depending on whether
    // the bar is hidden, so the layout must follow the change.
    RecalcLayout(host_);
    update();
}

QRect CScrollSheetTabBar::GetSplitterRect() const
{
    if (!view_bar_ || view_bar_->isHidden())
        return {};
    // The splitter fills the gap that layout_strip leaves between the tabs and the scroll bar.
    return QRect(tab_area_.right() + 1, 0, splitter_width, strip_height());
}

void CScrollSheetTabBar::RecalcLayout(QWidget* parent) { CSheetTabBar::RecalcLayout(parent); }

void CScrollSheetTabBar::layout_strip()
{
    CSheetTabBar::layout_strip();
    // The base CreateBar can cause a layout before the scroll bar exists.
    if (!view_bar_)
        return;
    const int w = width();
    // ratio_ is the scroll bar's share of the width, so resizing keeps the proportion: at 600 wide
    // and 0.25 the bar starts at 450. The minimum width may move it left, but the start of the tab
    // area has the last word, so in a narrow strip the bar can be below its minimum.
    int left = w - static_cast<int>(w * ratio_);
    left = std::min(left, w - min_scroll_bar_width);
    left = std::max(left, tab_area_.left());
    view_bar_->setGeometry(left, 0, w - left, strip_height());
    // The base has just set the right edge to the full width, so a hidden bar needs no further
    // change. The lower limit, left - 1, makes an empty area rather than one of negative width.
    if (!view_bar_->isHidden())
        tab_area_.setRight(std::max(tab_area_.left() - 1, left - splitter_width - 1));
}

void CScrollSheetTabBar::SetSplitterPosition(int x)
{
    if (width() <= 0)
        return;
    // x becomes the left edge of the scroll bar: 150 of 600 gives 0.75, and layout_strip computes
    // 600 - 450 = 150 again. Positions outside the bar are clamped.
    ratio_ = std::clamp(1.0 - double(x) / width(), 0.0, 1.0);
    RecalcLayout(host_);
    update();
}

void CScrollSheetTabBar::PaintBar(QPainter& painter)
{
    // The base restores the painter, so what follows is drawn in widget coordinates, without its
    // clip.
    CSheetTabBar::PaintBar(painter);
    const QRect splitter = GetSplitterRect();
    if (splitter.isEmpty())
        return;
    painter.fillRect(splitter, splitter_grey);
    painter.setPen(Qt::white);
    painter.drawLine(splitter.left(), 0, splitter.left(), splitter.bottom());
    painter.setPen(grip_dark);
    painter.drawLine(splitter.left() + 1, 0, splitter.left() + 1, splitter.bottom());

    if (marker_shown_ && marker_tab_) {
        const QRect tab = GetTabRect(marker_tab_);
        if (!tab.isEmpty() && tab_area_.intersects(tab)) {
            // A small triangle pointing at where the held tab is.
            const int x = std::clamp(tab.left() + 15, tab_area_.left(), tab_area_.right());
            painter.save();
            painter.setClipRect(tab_area_);
            painter.setPen(Qt::black);
            painter.setBrush(Qt::black);
            painter.drawPolygon(QPolygon({QPoint(x - 4, 0), QPoint(x + 4, 0), QPoint(x, 5)}));
            painter.restore();
        }
    }
}

// Starts both timers at a press. The marker appears only after the hold timer has found the mouse
// on the pressed tab; until then the track timer's ticks do nothing.
void CScrollSheetTabBar::BeginPressTracking(QPoint point)
{
    press_tab_ = TabFromPoint(point);
    marker_tab_ = press_tab_;
    hold_timer_->start();
    track_timer_->start();
}

// The timer repeats until it succeeds or the button is released, so a mouse that left the tab and
// came back still gets the marker at a later tick. The grab then keeps moves coming from outside
// the strip.
void CScrollSheetTabBar::OnHoldTimer(QPoint mouse)
{
    if (press_tab_ && TabFromPoint(mouse) == press_tab_) {
        marker_tab_ = press_tab_;
        marker_shown_ = true;
        grabMouse();
        hold_timer_->stop();
        update();
    }
}

void CScrollSheetTabBar::OnTrackTimer(QPoint mouse)
{
    if (!marker_shown_)
        return;
    // Left or right of the tab area but still level with the strip: there the tabs scroll one step
    // per tick, and the marker takes the tab at the nearer edge.
    const bool outside = !tab_area_.contains(mouse) && mouse.y() >= 0 && mouse.y() < strip_height();
    if (!outside)
        return;
    if (QWidget* w = TabFromPoint(QPoint(std::clamp(mouse.x(), tab_area_.left(), tab_area_.right()), mouse.y())))
        marker_tab_ = w;
    OnTabScroll(mouse.x() > tab_area_.right() ? scroll_code::line_right : scroll_code::line_left);
    update();
}

void CScrollSheetTabBar::TrackPress(QPoint point)
{
    if (!marker_shown_)
        return;
    if (QWidget* w = TabFromPoint(point)) {
        if (w != marker_tab_) {
            marker_tab_ = w;
            update();
        }
    }
}

void CScrollSheetTabBar::EndPressTracking(QPoint point)
{
    hold_timer_->stop();
    track_timer_->stop();
    if (QWidget* w = TabFromPoint(point))
        marker_tab_ = w;
    const bool was_shown = marker_shown_;
    marker_shown_ = false;
    press_tab_ = nullptr;
    // The grab was taken only when the marker appeared, so a short click has none to release.
    if (was_shown && QWidget::mouseGrabber() == this)
        releaseMouse();
    update();
}

void CScrollSheetTabBar::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton && GetSplitterRect().contains(p)) {
        splitter_drag_ = true;
        splitter_drag_start_ = p;
        return;
    }
    // The base goes first: it activates the tab and may start a grip drag, which rules out
    // tracking a held tab.
    CSheetTabBar::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && !grip_drag_ && tab_area_.contains(p))
        BeginPressTracking(p);
}

void CScrollSheetTabBar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (splitter_drag_) {
        SetSplitterPosition(p.x());
        return;
    }
    if (marker_shown_) {
        TrackPress(p);
        return;
    }
    // The base sets the cursor on each move outside a grip drag, so the splitter's cursor must be
    // set after it.
    CSheetTabBar::mouseMoveEvent(event);
    if (!grip_drag_ && !hold_timer_->isActive() && GetSplitterRect().contains(p))
        setCursor(Qt::SizeHorCursor);
}

void CScrollSheetTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (splitter_drag_) {
        splitter_drag_ = false;
        return;
    }
    // Ends the tab tracking before the base handles the release, which finishes a grip drag.
    if (hold_timer_->isActive() || track_timer_->isActive() || marker_shown_)
        EndPressTracking(event->position().toPoint());
    CSheetTabBar::mouseReleaseEvent(event);
}
