/*
 * Tests the marker that points at a tab by drawing a small black triangle on a screen, and the
 * combo box that lists font faces. The marker asks a TabMarkerHost for tab geometry and paints
 * through a screen object; here the host is a fake with fixed tabs, and the screen is either an
 * image or an overlay on a real window. Start, SetValue and Reset merely change the marker's
 * state, and the picture follows at the next Draw, which also takes back the previous triangle.
 * The combo tests feed it a list of faces through a callback, then let it ask the system.
 */
#include "ui/font_combo.h"
#include "ui/screen_marker.h"

#include <gtest/gtest.h>

namespace {

// Tabs 40 wide from x = 10 + 40 * i - scroll; the visible area starts at 10.
class FakeBar : public TabMarkerHost {
public:
    int scroll = 0;
    QPoint origin{100, 200};
    QRect GetTabRect(int tab) const override { return QRect(10 + 40 * tab - scroll, 12, 40, 20); }
    QRect GetTabAreaRect() const override { return QRect(10, 12, 300, 20); }
    QPoint ClientToScreen(const QPoint& p) const override { return p + origin; }
};

// The colour depends on the position, so pixels put back in the wrong place would show. Blue is
// 128 throughout, so no pixel of the picture is black and a black one must come from the marker.
QImage screen_picture()
{
    QImage image(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, 128));
    return image;
}

TEST(ScreenMarker, DrawsATriangleAboveTheTabAndPutsThePixelsBack)
{
    const QImage before = screen_picture();
    ImageMarkerScreen screen(before, QPoint(0, 0));
    FakeBar bar;
    ScreenMarker marker;
    EXPECT_FALSE(marker.IsActive());
    marker.Start(1, 2);
    EXPECT_TRUE(marker.IsActive());
    marker.Draw(bar, screen);

    // Tab 2 starts at client x 90: the tip is at (190, 211), the base row at y 205.
    const QImage& now = screen.image();
    // Client (90, 12) is screen (190, 212). The triangle is 7 wide around x 190 and 7 high, ending
    // at y 211, one row above the tab.
    EXPECT_EQ(marker.shown_rect(), QRect(187, 205, 7, 7));
    EXPECT_EQ(now.pixel(190, 211), qRgb(0, 0, 0));
    EXPECT_EQ(now.pixel(187, 205), qRgb(0, 0, 0));
    EXPECT_EQ(now.pixel(193, 205), qRgb(0, 0, 0));
    EXPECT_EQ(now.pixel(187, 211), before.pixel(187, 211));   // beside the tip
    EXPECT_EQ(now.pixel(190, 212), before.pixel(190, 212));

    // The count of screen operations shows whether Draw touched the screen at all, which the
    // pixels alone could not tell.
    const int drawn = screen.operations();
    marker.Draw(bar, screen);
    EXPECT_EQ(screen.operations(), drawn);   // same place: nothing redrawn

    marker.SetValue(3);
    // Tab 3 starts at client x 130, screen x 230. The old tip must have its picture pixel again.
    marker.Draw(bar, screen);
    EXPECT_EQ(screen.image().pixel(190, 211), before.pixel(190, 211));
    EXPECT_EQ(screen.image().pixel(230, 211), qRgb(0, 0, 0));

    // Reset by itself leaves the triangle on the screen; the Draw after it removes it, and the
    // image then equals the original in full.
    marker.Reset();
    marker.Draw(bar, screen);
    EXPECT_EQ(screen.image(), before);
    EXPECT_TRUE(marker.shown_rect().isEmpty());
}

TEST(ScreenMarker, TabScrolledPartlyOutIsMarkedAtTheAreaEdge)
{
    // The tip sits at the tab's left edge, pushed right to the area's edge at client x 10 but not
    // past the tab's right edge. With scroll 60 tab 1 spans -10 to 29, so the tip is at 10, screen
    // 110. With scroll 95 it spans -45 to -6, so the tip is at -6, screen 94.
    struct Case {
        const char* name;
        int scroll;
        int tip_x;   // screen
    } cases[] = {
        {"tab in view", 0, 150},
        {"tab starts left of the area", 60, 110},
        {"only the tab's right edge is left", 79, 110},
        {"the tab is gone: never beyond its right edge", 95, 94},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageMarkerScreen screen(screen_picture(), QPoint(0, 0));
        FakeBar bar;
        bar.scroll = c.scroll;
        ScreenMarker marker;
        marker.Start(1, 1);
        marker.Draw(bar, screen);
        EXPECT_EQ(marker.shown_rect().center().x(), c.tip_x);
        EXPECT_EQ(screen.image().pixel(c.tip_x, 211), qRgb(0, 0, 0));
    }
}

TEST(ScreenMarker, CopyTakesValuesButNotThePixels)
{
    ImageMarkerScreen screen(screen_picture(), QPoint(0, 0));
    FakeBar bar;
    ScreenMarker marker;
    marker.Start(1, 2);
    marker.Draw(bar, screen);
    // The saved pixels belong to the marker that drew them. The copy has an empty shown rectangle,
    // so it has nothing of its own to put back.
    const ScreenMarker copy(marker);
    EXPECT_TRUE(copy.IsActive());
    EXPECT_EQ(copy.GetValue(), 2);
    EXPECT_EQ(copy.GetStartValue(), 2);
    EXPECT_TRUE(copy.shown_rect().isEmpty());
}

TEST(ScreenMarker, OverlayOverAWindowShowsAndTakesBackTheMarker)
{
    QWidget window;
    window.resize(300, 200);
    window.show();
    auto* overlay = new OverlayMarkerScreen(&window);
    FakeBar bar;
    // The host works in global coordinates, so its origin is derived from the window's place on
    // the desktop, wherever that is.
    bar.origin = window.mapToGlobal(QPoint(0, 30));
    ScreenMarker marker;
    marker.Start(1, 2);
    marker.Draw(bar, *overlay);
    // Tab 2 starts at client x 90 and the tip is one row above the tab's top at 12; mapping back
    // gives the same point in the window's coordinates.
    const QPoint tip = window.mapFromGlobal(bar.origin + QPoint(90, 11));
    EXPECT_EQ(overlay->image().pixel(tip), qRgb(0, 0, 0));
    // Alpha 0 means the window shows through: outside the triangle the overlay stays transparent,
    // and removing the marker makes its pixels transparent again.
    EXPECT_EQ(qAlpha(overlay->image().pixel(tip + QPoint(0, 1))), 0);

    marker.Reset();
    marker.Draw(bar, *overlay);
    EXPECT_EQ(qAlpha(overlay->image().pixel(tip)), 0);
    EXPECT_EQ(overlay->geometry(), window.rect());
}

TEST(FontCombo, EachFaceOnceInTheOrderReported)
{
    int asked_charset = -1;
    // The list is asked for during construction, with the charset passed in, so asked_charset is
    // set before the first check.
    CFontCombo combo(nullptr, 134, [&](int charset) {
        asked_charset = charset;
        return QStringList{"SimSun", "Arial", "SimSun", "WenQuanYi Micro Hei", "Arial", "arial"};
    });
    EXPECT_EQ(asked_charset, 134);
    // Repeats are dropped by exact comparison, so "Arial" and "arial" both stay, and a face keeps
    // the place of its first appearance.
    const QStringList expected{"SimSun", "Arial", "WenQuanYi Micro Hei", "arial"};
    EXPECT_EQ(combo.faces(), expected);
    ASSERT_EQ(combo.count(), 4);
    for (int i = 0; i < combo.count(); ++i)
        EXPECT_EQ(combo.itemText(i), expected[i]);
    combo.PreSubclassWindow();   // filled again, not appended
    EXPECT_EQ(combo.count(), 4);
}

TEST(FontCombo, SystemFacesAreListed)
{
    CFontCombo combo;
    EXPECT_EQ(combo.charset(), CFontCombo::default_charset);
    EXPECT_GT(combo.count(), 0);
    QStringList faces = combo.faces();
    // removeDuplicates returns how many entries it removed, so 0 proves the list had none. It
    // changes the list, hence the local copy.
    EXPECT_EQ(faces.removeDuplicates(), 0);
}

}   // namespace
