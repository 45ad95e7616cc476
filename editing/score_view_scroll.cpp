// The score view's page grid, zoom, magnifier and scroll bars.
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "editing/score_view.h"
#include "notation/engine_flags.h"
#include "notation/format.h"
#include "render/graphics.h"
#include "render/layout_geometry.h"

QScrollBar* CNotarionView::GetHostScrollBar() const
{
    return services_.host_scroll_bar ? services_.host_scroll_bar() : nullptr;
}

void CNotarionView::SetScrollRange(bool horizontal, int min, int max)
{
    QScrollBar* bar = horizontal ? GetHostScrollBar() : vbar_;
    if (!bar)
        return;
    // Callers pass the plain difference of content and window, which is negative when everything
    // fits: content 300 in a window of 500 gives -200, raised here to min, and the bar ends up
    // disabled.
    max = std::max(min, max);
    bar->setRange(min, max);
    // A bar that cannot scroll is shown disabled.
    bar->setEnabled(max > min);
    bar->setPageStep(horizontal ? 50 : (grid.PageLayoutMode == page_layout_multi ? grid.PagesPerScreen : 50));
    bar->setSingleStep(grid.PageLayoutMode == page_layout_multi && !horizontal ? 1 : 10);
}

void CNotarionView::SetScrollPos(bool horizontal, int position)
{
    if (QScrollBar* bar = horizontal ? GetHostScrollBar() : vbar_) {
        // Signals are blocked so that a position set from code does not come back as a scroll by
        // the user; the blocker lets them through again at the end of the block.
        const QSignalBlocker quiet(bar);
        bar->setSliderPosition(position);
        bar->setValue(position);
    }
}

int CNotarionView::GetScrollPos(bool horizontal) const
{
    const QScrollBar* bar = horizontal ? GetHostScrollBar() : vbar_;
    return bar ? bar->value() : 0;
}

void CNotarionView::ArrangePages(int cw, int ch, float pw, float ph, float scale)
{
    ::ArrangePages(grid, cw, ch, pw, ph, scale);
}

void CNotarionView::ArrangeMultiPage(int cw, int ch, float pw, float ph) { ::ArrangeMultiPage(grid, cw, ch, pw, ph); }

PageHit CNotarionView::HitTestPage(int x, int y) const
{
    ApplyPlacement();
    return ::HitTestPage(grid, page_count(), x, y);
}

// In multi-page mode the vertical bar counts pages from 1. Otherwise both bars count user units: a
// window 900 pixels wide at zoom 1.5 shows 600 units, and a cell width of 1200 at scale 1.5 is
// 800, leaving a horizontal range of 0..200.
void CNotarionView::UpdateScrollBars()
{
    const QSize c = client_size();
    const float z = zoom_ > 0 ? zoom_ : 1;
    const float w = static_cast<float>(c.width()) / z, h = static_cast<float>(c.height()) / z;
    const int pages = page_count();
    if (grid.PageLayoutMode == page_layout_multi) {
        SetScrollRange(true, 0, 0);
        SetScrollRange(false, 1, std::max(pages, 1));
        return;
    }
    // A locked grid keeps its present ranges and offsets.
    if (grid.PageScrollLock != 0)
        return;
    const float scale = grid.PageScale > 0 ? grid.PageScale : 1;
    if (grid.PagesPerRow <= 0) {
        SetScrollRange(true, 0, static_cast<int>(static_cast<float>(grid.CellWidth) / scale - w));
    } else {
        off_x_ = 0;
        SetScrollRange(true, 0, 0);
    }
    if (grid.PageRows <= 0 || grid.PageRows * grid.PagesPerRow < pages) {
        const int columns = std::max(grid.PagesPerRow, 1);
        // Rounded up so that a last, partly filled row counts: 7 pages in 3 columns make (7 + 2) /
        // 3 = 3 rows.
        const int rows = (pages + columns - 1) / columns;
        SetScrollRange(false, 0, static_cast<int>(static_cast<float>(rows * grid.CellHeight) / scale - h));
    } else {
        off_y_ = 0;
        SetScrollRange(false, 0, 0);
    }
}

void CNotarionView::CentrePagePoint(int page, float page_x, float page_y)
{
    if (page < 1)
        return;
    // Offsets of the page at zero scroll; the window centre in user units.
    const float saved_x = graphics.view_off_x, saved_y = graphics.view_off_y;
    ApplyPlacement();
    const ViewOffsets page_offsets = PageViewOffsets(grid, page, 1);
    // The window centre is measured with the scroll at zero, so subtracting it from the page point
    // gives the scroll that brings that point to the centre.
    graphics.view_off_x = graphics.view_off_y = 0;
    const QSize c = client_size();
    float cx = 0, cy = 0;
    ps_device_to_user(c.width() / 2, c.height() / 2, cx, cy);
    graphics.view_off_x = saved_x;
    graphics.view_off_y = saved_y;
    // off_y_ runs from 0 downwards and off_x_ from 0 upwards, which is why the vertical bar gets
    // the negated value. A point at -500 with the centre at -200 gives off_y_ -300 and bar
    // position 300.
    off_y_ = std::min(0.0f, (page_y - page_offsets.y) - cy);
    if (grid.PagesPerRow <= 0) {
        off_x_ = std::max(0.0f, page_x - page_offsets.x - cx);
        SetScrollPos(true, static_cast<int>(off_x_));
    } else {
        off_x_ = 0;
    }
    SetScrollPos(false, static_cast<int>(-off_y_));
    RequestRedraw(RedrawRequest::stored_layout);
}

// In multi-page mode a bar position picks the first page shown and off_y_ is left alone; in the
// grid the position is the distance scrolled and off_y_ its negative.
void CNotarionView::OnVScroll(int code, int thumb)
{
    const int p = vbar_->value(), min = vbar_->minimum(), max = vbar_->maximum();
    int next = p;
    if (grid.PageLayoutMode == page_layout_multi && role_ == Role::page_view) {
        const int a = std::max(grid.PagesPerScreen, 1);
        next = multi_page_scroll_position(code, p, min, max, a, thumb);
        grid.FirstPageShown = first_page_at(next, a);
    } else {
        // The grid ignores thumb_track and higher codes, so it does not redraw while the thumb is
        // being dragged.
        if (code > score_scroll::thumb_position)
            return;
        next = page_grid_scroll_position(code, p, min, max, thumb);
    }
    next = std::clamp(next, min, max);
    SetScrollPos(false, next);
    if (grid.PageLayoutMode != page_layout_multi || role_ != Role::page_view)
        off_y_ = -static_cast<float>(next);
    RequestRedraw(RedrawRequest::stored_layout);
}

void CNotarionView::OnHScroll(int code, int thumb)
{
    QScrollBar* bar = GetHostScrollBar();
    if (!bar)
        return;
    const int p = bar->value(), min = bar->minimum(), max = bar->maximum();
    int next = p;
    switch (code) {
    case 0:
        next = p - 10;
        break;
    case 1:
        next = p + 10;
        break;
    case 2:
        next = p - 50;
        break;
    case 3:
        next = p + 50;
        break;
    case 4:
        next = thumb;
        break;
    default:
        return;
    }
    next = std::clamp(next, min, max);
    SetScrollPos(true, next);
    off_x_ = static_cast<float>(next);
    RequestRedraw(RedrawRequest::stored_layout);
}

void CNotarionView::OnPageKey(bool page_down)
{
    const float z = zoom_ > 0 ? zoom_ : 1;
    // A page step is nine tenths of the window in user units, so a strip of the old view stays
    // visible: 1000 pixels at zoom 2 give 450.
    const float step = 0.9f * static_cast<float>(client_size().height()) / z;
    if (grid.PageLayoutMode == page_layout_multi) {
        // With 10 pages, 4 per screen and page 5 first, page down goes to 9 and then stops, since
        // 9 + 4 exceeds 10; page up from 3 lands on 1. At either end nothing is redrawn.
        if (!page_down && grid.FirstPageShown >= 2)
            grid.FirstPageShown = std::max(1, grid.FirstPageShown - grid.PagesPerScreen);
        else if (page_down && grid.FirstPageShown + grid.PagesPerScreen <= page_count())
            grid.FirstPageShown += grid.PagesPerScreen;
        else
            return;
        SetScrollPos(false, grid.FirstPageShown);
    } else {
        const float maximum = static_cast<float>(vbar_->maximum());
        if (!page_down && off_y_ < 0)
            off_y_ = std::min(0.0f, off_y_ + step);
        else if (page_down && -off_y_ < maximum)
            off_y_ = std::max(-maximum, off_y_ - step);
        else
            return;
        SetScrollPos(false, static_cast<int>(-off_y_));
    }
    RequestRedraw(RedrawRequest::stored_layout);
}

void CNotarionView::zoom_pages_to(float zoom)
{
    // The zoom must be set and the lock cleared before page_grid_changed, which arranges the pages
    // with zoom_ and whose UpdateScrollBars gives up on a locked grid.
    set_zoom(zoom);
    grid.PageLayoutMode = page_layout_grid;
    grid.PageScrollLock = 0;
    page_grid_changed();
}

void CNotarionView::page_grid_changed()
{
    const QSize c = client_size();
    ArrangePages(c.width(), c.height(), current_format.pagewidth, current_format.pageheight, zoom_);
    UpdateScrollBars();
    RequestRedraw(RedrawRequest::stored_layout);
}

void CNotarionView::OnZoomComboChanged(int entry)
{
    setFocus(Qt::OtherFocusReason);
    const QSize c = client_size();
    if (entry >= 0 && entry < static_cast<int>(zoom_table.size())) {
        ZoomIndex = entry;
        set_zoom(zoom_table[static_cast<std::size_t>(entry)]);
    } else if (entry == zoom_fit_width_entry && current_format.pagewidth > 0) {
        set_zoom(static_cast<float>(c.width()) / current_format.pagewidth);
    } else if (entry == zoom_fit_height_entry && current_format.pageheight > 0) {
        set_zoom(static_cast<float>(c.height()) / current_format.pageheight);
    }
    MultiPageOn = 0;
    // An entry that matches no case keeps the old zoom but still leaves the multi-page mode. The
    // fit entries divide window by page size: 900 pixels for a page 600 wide give 1.5.
    zoom_pages_to(zoom_);
}

void CNotarionView::SetMagnifier(bool on)
{
    MagnifierOn = on ? 1 : 0;
    if (on)
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
}

void CNotarionView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int bar = vbar_->sizeHint().width();
    vbar_->setGeometry(width() - bar, 0, bar, height());
    const QSize c = client_size();
    graphics.window_width = c.width();
    // The picture has the old size and must be drawn again. A layout still pending is left as it
    // is, since replacing it with stored_layout would lose the new layout.
    if (RedrawState == RedrawRequest::current)
        RedrawState = RedrawRequest::stored_layout;
    if (role_ == Role::page_view && c.width() > 0 && c.height() > 0 && output_mode == OutputMode::paged) {
        if (grid.PageLayoutMode == page_layout_multi) {
            ArrangeMultiPage(c.width(), c.height(), current_format.pagewidth, current_format.pageheight);
            set_zoom(grid.PageScale);
        } else {
            ArrangePages(c.width(), c.height(), current_format.pagewidth, current_format.pageheight, zoom_);
        }
    }
    update();
}

void CNotarionView::wheelEvent(QWheelEvent* event)
{
    // A wheel notch is 120 units. The division drops the rest, so a turn of 100 does nothing and
    // -240 moves two lines down.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0 || !vbar_->isEnabled())
        return;
    for (int i = 0; i < std::abs(steps); ++i)
        OnVScroll(steps > 0 ? score_scroll::line_up : score_scroll::line_down, 0);
}
