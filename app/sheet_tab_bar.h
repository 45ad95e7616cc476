#pragma once
// The strip of sheet tabs along the bottom of the host view: one tab per
// sibling window (every child of the parent but the strip, in creation
// order), only the active sibling shown. The parent hears of every switch
// (kSheetTabChangingMessage before, kSheetTabChangedMessage after) when it is
// a lorv::MessageTarget. CScrollSheetTabBar adds the active view's horizontal
// scroll bar at the right, with a splitter between it and the tabs.
//
// Pixels are the strip's own; H is the strip's height. Tab k starts at
// x_k = tab-area left + scroll offset + 17 + the sum over earlier tabs of
// (caption width + 23), and is drawn as the trapezoid x_k - 19 .. x_k + w + 19
// at the top narrowing to x_k - 4 .. x_k + w + 4 at the bottom.
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <vector>

#include "platform/messages.h"

class QPainter;
class QScrollBar;
class QTimer;
class QToolButton;

class CSheetTabBar : public QWidget {
public:
    static constexpr int control_id = 12562;
    static constexpr int line_step = 16;   // pixels per tab-scroll line

    CSheetTabBar();
    ~CSheetTabBar() override;

    // Makes the strip a child of parent along its bottom, filled with colour,
    // and follows the parent's size from then on. False when parent is null
    // or the strip has one already.
    virtual bool CreateBar(QWidget* parent, QColor colour);

    // Scrolls the tabs until the window's tab is as near the tab area's
    // centre as line steps get it.
    virtual void EnsureTabVisible(QWidget* window);
    // Activates the next tab, cyclically after the active one, whose caption
    // starts with key (both upper-cased); nothing when that is the active one.
    virtual void SelectByLetter(QChar key);
    // The bounding box of the window's tab; empty for a window with no tab.
    virtual QRect GetTabRect(QWidget* window) const;
    virtual QRect GetTabAreaRect() const { return tab_area_; }
    // Shows window and hides the one shown so far, with the messages around
    // it; nothing for null or the window already shown.
    virtual void ActivateTab(QWidget* window);
    virtual QWidget* GetFirstVisibleSibling() const;
    // The window's title, "Sheet" when it is empty.
    virtual QString GetTabCaption(QWidget* window) const;
    virtual bool CompareLetter(QChar key, QWidget* window) const;
    // The sibling whose tab is under the point (strip pixels), or null.
    virtual QWidget* TabFromPoint(QPoint point) const;
    virtual QWidget* GetFirstSibling() const;
    virtual QWidget* GetNextSibling(QWidget* window) const;
    // Strip at the parent's bottom, siblings above it.
    virtual void RecalcLayout(QWidget* parent);
    virtual QRect GetStripRect(QWidget* parent) const;

    // The tab scroll bar's codes: line left and line right move by a line.
    void OnTabScroll(int code);
    int scroll_offset() const { return scroll_offset_; }   // 0 or negative
    int total_tab_width() const;
    int strip_height() const;
    QRect grip_rect() const { return grip_rect_; }
    const QFont& tab_font() const { return font_; }
    std::vector<QWidget*> siblings() const;

protected:
    virtual void PaintBar(QPainter& painter);
    // The tab area (and what shares the strip with it) for the strip's width.
    virtual void layout_strip();
    int caption_width(QWidget* window) const;
    // x_k of the window's tab relative to the tab area's left (a window
    // without a tab: after the last).
    int tab_start(QWidget* window) const;
    void send_to_parent(unsigned msg, lorv::MessageWParam wParam, lorv::MessageLParam lParam);
    void draw_tab(QPainter& painter, QWidget* window, int x, bool active);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QWidget* host_ = nullptr;
    QToolButton* scroll_left_ = nullptr;   // the two-arrow tab scroller
    QToolButton* scroll_right_ = nullptr;
    QFont font_;
    QColor background_;
    QRect tab_area_;
    QRect grip_rect_;
    bool grip_drag_ = false;
    QPoint grip_drag_start_;
    int grip_drag_offset_ = 0;
    int scroll_offset_ = 0;
};

class CScrollSheetTabBar : public CSheetTabBar {
public:
    static constexpr int splitter_width = 5;
    static constexpr int min_scroll_bar_width = 8;
    static constexpr int hold_timer_id = 1000;    // 500 ms
    static constexpr int track_timer_id = 1001;   // 10 ms

    CScrollSheetTabBar();
    ~CScrollSheetTabBar() override;

    bool CreateBar(QWidget* parent, QColor colour) override;
    void RecalcLayout(QWidget* parent) override;

    void ShowScrollBar(bool show);
    // The host's child views use it as their horizontal scroll bar; its
    // scrolling reaches the parent as kWmHScroll.
    QScrollBar* GetScrollBar() const { return view_bar_; }
    QRect GetSplitterRect() const;
    double splitter_ratio() const { return ratio_; }   // the scroll bar's share of the strip
    // Splitter dragged to x (strip pixels): ratio 1 - x / width, laid out again.
    void SetSplitterPosition(int x);

    // Press and hold on a tab shows a marker that follows the mouse over the
    // tabs; the press changes no tab order.
    void BeginPressTracking(QPoint point);
    void TrackPress(QPoint point);
    void EndPressTracking(QPoint point);
    bool marker_shown() const { return marker_shown_; }
    QWidget* marker_tab() const { return marker_tab_; }
    // What the two timers do when they fire.
    void OnHoldTimer(QPoint mouse);
    void OnTrackTimer(QPoint mouse);

protected:
    void PaintBar(QPainter& painter) override;
    void layout_strip() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void forward_scroll(int code);

    QWidget* marker_tab_ = nullptr;
    bool marker_shown_ = false;
    QWidget* press_tab_ = nullptr;
    double ratio_ = 0.4;
    QScrollBar* view_bar_ = nullptr;
    bool splitter_drag_ = false;
    QPoint splitter_drag_start_;
    QTimer* hold_timer_ = nullptr;
    QTimer* track_timer_ = nullptr;
};
