// The sheet-tab bar: hit tests, scrolling, letter cycling, switching and its
// messages, the splitter and the forwarded view scroll bar.
#include "app/sheet_tab_bar.h"
#include "app/view_messages.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The defaulted comparison lets whole lists of messages be compared, so a test checks their
// number, order and parameters at once.
struct Message {
    unsigned msg;
    lorv::MessageWParam w;
    lorv::MessageLParam l;
    bool operator==(const Message&) const = default;
};

// The bar's parent, recording what the bar sends it.
class Host : public QWidget, public lorv::MessageTarget {
public:
    void OnMessage(unsigned msg, lorv::MessageWParam w, lorv::MessageLParam l) override
    {
        // Messages are kept in order of arrival, and tests clear the list after their set-up to
        // see only what follows.
        messages.push_back({msg, w, l});
    }
    std::vector<Message> messages;
};

// The bar sends widget pointers as integer parameters; these two casts build the expected values
// in the same way.
lorv::MessageWParam W(QWidget* w) { return reinterpret_cast<lorv::MessageWParam>(w); }
lorv::MessageLParam L(QWidget* w) { return reinterpret_cast<lorv::MessageLParam>(w); }

class SheetTabBarTest : public testing::Test {
protected:
    void SetUp() override
    {
        host.resize(500, 300);
        // A fatal failure in SetUp keeps the test body from running, so tests can rely on a
        // created bar.
        ASSERT_TRUE(bar->CreateBar(&host, QColor(212, 208, 200)));
        // "Apple" and "avocado" share an initial in different case for the letter tests, and the
        // empty caption makes the bar fall back to "Sheet".
        for (const char* caption : {"Apple", "Banana", "avocado", ""}) {
            auto* sheet = new QWidget(&host);
            sheet->setWindowTitle(QString::fromUtf8(caption));
            // With the sheets hidden no tab is active at the start, which is why the first switch
            // in a test reports a null old sheet.
            sheet->hide();
            sheets.push_back(sheet);
        }
        // The layout is computed again because the sheets were added after the bar was created.
        bar->RecalcLayout(&host);
    }
    // Widths are measured with the bar's own font and displayed caption, so the tests hold for
    // whatever font the platform supplies.
    int width_of(int k) const { return QFontMetrics(bar->tab_font()).horizontalAdvance(bar->GetTabCaption(sheets[k])); }
    // A point in the tab area rx pixels after its scrolled start.
    QPoint at(int rx) const
    {
        // The scroll offset is zero or negative, so adding it follows the tabs as they move left.
        // A given rx thus means the same spot of a tab at any scroll position.
        return QPoint(bar->GetTabAreaRect().left() + bar->scroll_offset() + rx, bar->strip_height() / 2);
    }

    Host host;
    CScrollSheetTabBar* bar = new CScrollSheetTabBar;
    std::vector<QWidget*> sheets;
};

TEST_F(SheetTabBarTest, SiblingsAreTheParentsOtherChildrenInOrder)
{
    EXPECT_EQ(bar->siblings(), sheets);
    EXPECT_EQ(bar->GetTabCaption(sheets[3]), QStringLiteral("Sheet"));
    EXPECT_EQ(bar->GetTabCaption(sheets[0]), QStringLiteral("Apple"));
    EXPECT_EQ(bar->GetFirstVisibleSibling(), nullptr);
    // Laid out: the strip along the bottom, the sheets above it.
    const int h = bar->strip_height();
    EXPECT_EQ(bar->geometry(), QRect(0, 300 - h, 500, h));
    EXPECT_EQ(sheets[2]->geometry(), QRect(0, 0, 500, 300 - h));
    // Qt holds back resize events for a hidden widget, so the host is shown before the resize that
    // must lay out the bar and sheets again.
    host.show();
    host.resize(420, 200);
    EXPECT_EQ(bar->geometry(), QRect(0, 200 - h, 420, h));
    EXPECT_EQ(sheets[0]->geometry(), QRect(0, 0, 420, 200 - h));
}

TEST_F(SheetTabBarTest, TabHitTestsMeetAtSharedEdges)
{
    // Each tab takes its caption's width plus 23 pixels. A shared edge belongs to the tab on its
    // left: w0 + 23 still hits tab 0 and w0 + 24 hits tab 1, while rx 0, the first tab's own left
    // edge, hits none.
    const int w0 = width_of(0), w1 = width_of(1), w2 = width_of(2), w3 = width_of(3);
    const int end = w0 + w1 + w2 + w3 + 4 * 23;
    struct Case {
        int rx;
        int tab;   // -1 none
    } cases[] = {{0, -1}, {1, 0}, {w0 + 23, 0}, {w0 + 24, 1}, {w0 + w1 + 46, 1}, {w0 + w1 + 47, 2}, {end, 3}};
    for (int offset : {0, -16}) {
        // At offset 0 a step left does nothing, so the first round runs unscrolled; the second
        // takes one step right to -16.
        bar->OnTabScroll(offset == 0 ? scroll_code::line_left : scroll_code::line_right);
        ASSERT_EQ(bar->scroll_offset(), offset);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "offset " << offset << " rx " << c.rx);
            const QPoint p = at(c.rx);
            // Depending on the font, far tabs may lie outside the tab area, where the hit test
            // gives none; such points are skipped.
            if (!bar->GetTabAreaRect().contains(p))
                continue;
            EXPECT_EQ(bar->TabFromPoint(p), c.tab < 0 ? nullptr : sheets[c.tab]);
        }
    }
    // Outside the tab area (over the tab scroller) there is no tab.
    EXPECT_EQ(bar->TabFromPoint(QPoint(bar->GetTabAreaRect().left() - 1, 5)), nullptr);
}

TEST_F(SheetTabBarTest, TabScrollingStopsAtZeroAndBeforeTheTotalWidth)
{
    bar->OnTabScroll(scroll_code::line_left);
    EXPECT_EQ(bar->scroll_offset(), 0);
    bar->OnTabScroll(scroll_code::page_right);   // other codes do not move
    EXPECT_EQ(bar->scroll_offset(), 0);
    const int total = bar->total_tab_width();
    for (int i = 0; i < 100; ++i)
        bar->OnTabScroll(scroll_code::line_right);
    // Scrolling stops before the step that would reach the total width. With a step of 16 and a
    // total of 200 it stops at -192, since 192 is below 200 and 208 is not.
    EXPECT_LT(-bar->scroll_offset(), total);
    EXPECT_GE(-bar->scroll_offset() + CSheetTabBar::line_step, total);
    // The keyboard scrolls too.
    const int before = bar->scroll_offset();
    QTest::keyClick(bar, Qt::Key_Left);
    EXPECT_EQ(bar->scroll_offset(), before + CSheetTabBar::line_step);
}

TEST_F(SheetTabBarTest, LettersCycleThroughTabsWithThatInitial)
{
    // The steps build on each other. The search starts after the active tab and wraps, ignoring
    // case: 'a' shows Apple, 'A' goes on to avocado and the next 'a' comes round to Apple. 's'
    // finds the fallback caption "Sheet", and 'z' matches nothing and leaves it active.
    struct Step {
        QChar key;
        int shown;
    } steps[] = {{'a', 0}, {'A', 2}, {'a', 0}, {'b', 1}, {'s', 3}, {'z', 3}};
    for (const Step& s : steps) {
        SCOPED_TRACE(QString(s.key).toStdString());
        bar->SelectByLetter(s.key);
        EXPECT_EQ(bar->GetFirstVisibleSibling(), sheets[s.shown]);
        // isHidden is used because the host is not shown, so isVisible would be false for the
        // chosen sheet too.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(sheets[k]->isHidden(), k != s.shown);
    }
    // Typing the initial of the active tab alone changes nothing and sends nothing.
    host.messages.clear();
    bar->SelectByLetter('b');
    EXPECT_EQ(host.messages,
              (std::vector<Message>{{kSheetTabChangingMessage, W(sheets[3]), L(sheets[1])},
                                    {kSheetTabChangedMessage, W(sheets[1]), 0}}));
    host.messages.clear();
    bar->SelectByLetter('B');
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(bar->GetFirstVisibleSibling(), sheets[1]);
}

TEST_F(SheetTabBarTest, SwitchingTellsTheParentBeforeAndAfter)
{
    bar->ActivateTab(sheets[1]);
    // The changing message carries the old sheet and the new one, the changed message only the new
    // one.
    EXPECT_EQ(host.messages,
              (std::vector<Message>{{kSheetTabChangingMessage, W(nullptr), L(sheets[1])},
                                    {kSheetTabChangedMessage, W(sheets[1]), 0}}));
    host.messages.clear();
    // A click on another tab switches; a click on the active tab sends nothing.
    host.show();
    // Two tab widths plus 5 pixels is a point inside the third tab.
    QTest::mouseClick(bar, Qt::LeftButton, {}, at(width_of(0) + 23 + width_of(1) + 23 + 5));
    EXPECT_EQ(host.messages,
              (std::vector<Message>{{kSheetTabChangingMessage, W(sheets[1]), L(sheets[2])},
                                    {kSheetTabChangedMessage, W(sheets[2]), 0}}));
    EXPECT_TRUE(sheets[1]->isHidden());
    EXPECT_FALSE(sheets[2]->isHidden());
    host.messages.clear();
    // at() reads the scroll offset again, so this hits the same tab even if the switch had
    // scrolled the strip.
    QTest::mouseClick(bar, Qt::LeftButton, {}, at(width_of(0) + 23 + width_of(1) + 23 + 5));
    bar->ActivateTab(nullptr);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(SheetTabBarTest, EnsureVisibleBringsAFarTabTowardsTheCentre)
{
    host.resize(140, 300);   // room for about one tab
    bar->ShowScrollBar(false);
    bar->EnsureTabVisible(sheets[3]);
    const QRect tab = bar->GetTabRect(sheets[3]);
    const int centre = bar->GetTabAreaRect().left() + bar->GetTabAreaRect().width() / 2;
    EXPECT_LT(bar->scroll_offset(), 0);
    // The tab is brought to the centre only to within one scroll step.
    EXPECT_LE(std::abs(tab.center().x() - centre), CSheetTabBar::line_step);
    bar->EnsureTabVisible(sheets[0]);
    // The first tab cannot be centred, as the offset does not rise above 0.
    EXPECT_EQ(bar->scroll_offset(), 0);
}

TEST_F(SheetTabBarTest, SplitterKeepsTheScrollBarWithinLimits)
{
    bar->ShowScrollBar(true);
    const QScrollBar* sb = bar->GetScrollBar();
    const int area_start = 2 * bar->strip_height() + 2;
    // A negative x leaves the splitter alone, so the default share is seen only if that case runs
    // first. Later positions are clamped: 900 gives the same place as 500, which leaves the scroll
    // bar its minimum width, and 0 stops where the tab area starts.
    struct Case {
        const char* name;
        int x;
        int left;
    } cases[] = {
        {"start", -1, 500 - 200},   // the default share 0.4
        {"middle", 250, 250},
        {"far right", 500, 500 - CScrollSheetTabBar::min_scroll_bar_width},
        {"beyond", 900, 500 - CScrollSheetTabBar::min_scroll_bar_width},
        {"far left", 0, area_start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.x >= 0)
            bar->SetSplitterPosition(c.x);
        EXPECT_EQ(sb->geometry().left(), c.left);
        EXPECT_EQ(sb->geometry().right(), 499);
        // With the scroll bar at the far left there is no room for tabs, so this formula does not
        // apply.
        if (c.left - CScrollSheetTabBar::splitter_width - 1 >= area_start) {
            EXPECT_EQ(bar->GetTabAreaRect().right(), c.left - CScrollSheetTabBar::splitter_width - 1);
        }
        // QRect::right is the last pixel inside, so the splitter starts one further on, with no
        // gap or overlap.
        EXPECT_EQ(bar->GetSplitterRect().left(), bar->GetTabAreaRect().right() + 1);
    }
    // Hidden, the tabs take the whole strip.
    bar->ShowScrollBar(false);
    EXPECT_EQ(bar->GetTabAreaRect().right(), 499);
    EXPECT_TRUE(bar->GetSplitterRect().isEmpty());
}

TEST_F(SheetTabBarTest, ViewScrollBarReachesTheParentAsHScroll)
{
    bar->ShowScrollBar(true);
    QScrollBar* sb = bar->GetScrollBar();
    sb->setRange(0, 50);
    sb->setValue(10);
    // Cleared after the range and value are set, so that only the two actions below are counted.
    host.messages.clear();
    sb->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    sb->triggerAction(QAbstractSlider::SliderPageStepSub);
    ASSERT_EQ(host.messages.size(), 2u);
    // The message carries the position after the step, 11 and not 10, with the scroll code in its
    // low 16 bits.
    EXPECT_EQ(host.messages[0], (Message{kWmHScroll, make_scroll_wparam(11, scroll_code::line_right), L(sb)}));
    EXPECT_EQ(host.messages[1].w & 0xFFFF, static_cast<unsigned>(scroll_code::page_left));
}

TEST_F(SheetTabBarTest, PressAndHoldMovesTheMarkerWithoutReordering)
{
    // The second tab starts at w0 + 23, so w0 + 30 lies in it. The timer handlers are called
    // directly with a mouse position, so the test waits for no real time.
    const QPoint first = at(5), second = at(width_of(0) + 30);
    bar->BeginPressTracking(first);
    EXPECT_FALSE(bar->marker_shown());
    bar->OnHoldTimer(second);   // moved off the tab: not yet
    EXPECT_FALSE(bar->marker_shown());
    bar->OnHoldTimer(first);
    EXPECT_TRUE(bar->marker_shown());
    EXPECT_EQ(bar->marker_tab(), sheets[0]);
    bar->TrackPress(second);
    EXPECT_EQ(bar->marker_tab(), sheets[1]);
    // Held beside the tabs (over the view scroll bar), the tabs scroll towards the mouse.
    bar->ShowScrollBar(true);
    const QPoint beside(bar->GetTabAreaRect().right() + 40, 3);
    bar->OnTrackTimer(beside);
    EXPECT_EQ(bar->scroll_offset(), -CSheetTabBar::line_step);
    bar->OnTrackTimer(QPoint(bar->GetTabAreaRect().left() - 5, 3));
    EXPECT_EQ(bar->scroll_offset(), 0);
    bar->OnTrackTimer(at(5));   // over the tabs: no scrolling
    EXPECT_EQ(bar->scroll_offset(), 0);
    // Released over another tab, the press neither reorders the sheets nor switches to one.
    bar->EndPressTracking(second);
    EXPECT_FALSE(bar->marker_shown());
    EXPECT_EQ(bar->siblings(), sheets);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(SheetTabBarTest, GripDragMovesTheStripWithinItsHeight)
{
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    bar->grab();   // painting places the grip
    const QRect grip = bar->grip_rect();
    ASSERT_FALSE(grip.isEmpty());
    const int home_y = bar->y();
    const int h = bar->strip_height();
    auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
        // The global position is worked out at the time of sending, so it takes in how far the bar
        // has already moved.
        const QPointF global = bar->mapToGlobal(QPointF(local));
        QMouseEvent event(type, QPointF(local), global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(bar, &event);
    };
    const QPoint start = grip.center();
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    // An offset outside the strip's height is ignored, not clamped: h + 5 leaves the strip at h -
    // 1, and so does -2, which does not send it home.
    struct Step {
        int dy;
        int y;
    } steps[] = {
        {3, home_y + 3}, {h - 1, home_y + h - 1}, {h + 5, home_y + h - 1}, {-2, home_y + h - 1}, {1, home_y + 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.dy);
        // Positions relative to where the strip started, as the mouse moved on the screen.
        const QPoint local = start + QPoint(0, s.dy - (bar->y() - home_y));
        send(QEvent::MouseMove, local, Qt::LeftButton);
        EXPECT_EQ(bar->y(), s.y);
    }
    send(QEvent::MouseButtonRelease, start, Qt::NoButton);
    // Releasing the button puts the strip back, and the drag sends the parent nothing.
    EXPECT_EQ(bar->y(), home_y);
    EXPECT_TRUE(host.messages.empty());
}

TEST(SheetTabBar, PaintsTabsWithTheActiveOneWhite)
{
    Host host;
    host.resize(400, 200);
    auto* bar = new CScrollSheetTabBar;
    ASSERT_TRUE(bar->CreateBar(&host, QColor(212, 208, 200)));
    auto* a = new QWidget(&host);
    a->setWindowTitle(QStringLiteral("脚本编辑"));
    auto* b = new QWidget(&host);
    b->setWindowTitle(QStringLiteral("页面视图"));
    a->hide();
    b->hide();
    bar->RecalcLayout(&host);
    bar->ActivateTab(b);
    // grab renders the bar without the host being shown.
    const QImage picture = bar->grab().toImage();
    const QRect tab_b = bar->GetTabRect(b), tab_a = bar->GetTabRect(a);
    // Beside the captions, inside the slanted ends: the active tab white, the
    // other in the strip's colour.
    EXPECT_EQ(QColor(picture.pixel(tab_b.left() + 7, 2)), QColor(Qt::white));
    EXPECT_EQ(QColor(picture.pixel(tab_a.left() + 7, 2)), QColor(212, 208, 200));
    // The active tab's frame stays black at its corners; its top edge is white.
    EXPECT_EQ(QColor(picture.pixel(tab_b.left(), 0)), QColor(Qt::black));
    EXPECT_EQ(QColor(picture.pixel(tab_b.center().x(), 0)), QColor(Qt::white));
}

}   // namespace
