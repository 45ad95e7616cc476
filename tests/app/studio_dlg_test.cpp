/*
 * Drives the scrolling credits panel tick by tick, then checks the dialog that hosts it. The tests
 * set the text, start scrolling and call OnTimer themselves, so durations are counted in ticks
 * instead of time. A change of next_item() marks the start of an item, and the rendered image is
 * scanned for exact colours. The fixture shares one 200 x 120 panel whose picture source knows a
 * single name. The high-density test hands itself over to a run at ratio 2.
 */
#include "app/dialogs/studio_dlg.h"

#include <gtest/gtest.h>

#include "tests/pixel_ratio_child.h"

namespace {

// Ticks until the next item begins, at most limit.
int ticks_to_next(CCreditsStatic& panel, int limit = 1000)
{
    // The start of an item is seen as a change of this index. A list whose index comes back to the
    // same value runs to limit and yields -1.
    const int start = panel.next_item();
    for (int n = 1; n <= limit; ++n) {
        panel.OnTimer();
        if (panel.next_item() != start)
            return n;
    }
    return -1;
}

// One pixel of exactly this colour is enough. Blended edge pixels do not count, so a text has to
// show at least one pixel in its full colour.
bool shows(const QImage& image, QColor colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

class Credits : public ::testing::Test {
protected:
    Credits()
    {
        panel.resize(200, 120);
        panel.SetPictureSource([](const QString& name) {
            if (name != QLatin1String("box"))
                return QImage();
            // The 7 rows are what the scrolling test counts on: a picture's share of its ticks
            // there is 6 + 17.
            QImage image(30, 7, QImage::Format_RGB32);
            image.fill(Qt::green);
            return image;
        });
    }
    CCreditsStatic panel;
};

TEST(CreditsItems, TheLastCharacterChoosesKindFontAndColour)
{
    struct Case {
        const char* name;
        QString item;
        CreditsKind kind;
        int height;
        bool bold;
        int colour;
        QString text;
    };
    // In "X\tY" the tab is not the last character, so the item is plain and keeps it in its text,
    // while "X\t" loses it and becomes a title.
    const Case cases[] = {
        {"title", QStringLiteral("X\t"), CreditsKind::title, 21, true, 1, "X"},
        {"line feed", QStringLiteral("X\n"), CreditsKind::line_feed, 19, true, 2, "X"},
        {"heading", QStringLiteral("X\r"), CreditsKind::heading, 17, true, 3, "X"},
        {"picture", QStringLiteral("box^"), CreditsKind::picture, 0, false, -1, "box"},
        {"plain", QStringLiteral("X\tY"), CreditsKind::plain, 15, false, 4, "X\tY"},
        {"empty", QString(), CreditsKind::empty, 15, false, 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(credits_kind(c.item), c.kind);
        const CreditsStyle style = credits_style(c.kind);
        EXPECT_EQ(style.pixel_height, c.height);
        EXPECT_EQ(style.bold, c.bold);
        EXPECT_EQ(style.colour_index, c.colour);
        EXPECT_EQ(credits_text(c.item), c.text);
    }
}

TEST_F(Credits, SeparatorsCutTheTextAndSpeedsAreChosenByIndex)
{
    panel.SetCredits(QStringLiteral("a||b|"), u'|');
    // Two neighbouring separators enclose an empty item, and a separator at the end adds one more,
    // so three separators give four items.
    EXPECT_EQ(panel.items(), (QStringList{"a", "", "b", ""}));
    EXPECT_EQ(panel.interval(), 40);
    panel.SetSpeed(2, 25);
    EXPECT_EQ(panel.interval(), 25);
    // Index 1 brings back the initial interval of 40 although 25 was set just before and 0 is
    // passed here.
    panel.SetSpeed(1, 0);
    EXPECT_EQ(panel.interval(), 40);
    panel.SetSpeed(0, 0);
    EXPECT_EQ(panel.interval(), 70);

    // Without items StartScrolling returns 0 and the panel stays at rest.
    CCreditsStatic empty;
    EXPECT_EQ(empty.StartScrolling(), 0);
    EXPECT_FALSE(empty.scrolling());
    EXPECT_EQ(panel.StartScrolling(), 1);
    EXPECT_TRUE(panel.scrolling());
}

TEST_F(Credits, ItemsRiseForTheHeightOfTheLastTextDrawn)
{
    // Seven items: empty, X, empty, Y, Z, box and W. The table has seven rows too, because its
    // first row is the state before any item and W is checked after the loop.
    panel.SetCredits(QStringLiteral("|X\t||Y|Z\r|box^|W"), u'|');
    ASSERT_EQ(panel.StartScrolling(), 1);
    struct Step {
        const char* now;
        int ticks;
    };
    const Step steps[] = {
        {"", 15},      // before any item: the first begins at the fifteenth tick
        {"", 15},      // an empty item is a gap of 15 before any text
        {"X\t", 21},   // a title holds 21 ticks
        {"", 21},      // and so does the gap after it
        {"Y", 15},
        {"Z\r", 17},
        // A picture holds the sequence until it has risen by its 7 rows (the
        // tick it began on is its first), then a gap as tall as the last text.
        {"box^", 6 + 17},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        // The text is checked before ticking, so each row pairs the item now on show with the
        // ticks until its successor begins.
        EXPECT_EQ(panel.current_text(), s.now);
        EXPECT_EQ(ticks_to_next(panel), s.ticks);
    }
    EXPECT_EQ(panel.current_text(), "W");
    EXPECT_FALSE(panel.first_pass());
    // W has index 6, the last one, so the index has already wrapped when W begins and the first
    // pass counts as over.
    EXPECT_EQ(panel.next_item(), 0) << "the list repeats from its first item";
    ticks_to_next(panel);
    EXPECT_EQ(panel.current_text(), "");
}

TEST_F(Credits, TheColumnWidensOnlyInTheFirstPassAndNeverBeyondThePanel)
{
    panel.SetCredits(QStringLiteral("a|bbbb\t"), u'|');
    panel.StartScrolling();
    ticks_to_next(panel);
    const int narrow = panel.column_width();
    EXPECT_GT(narrow, 0);
    ticks_to_next(panel);
    const int wide = panel.column_width();
    EXPECT_GT(wide, narrow);
    EXPECT_LT(wide, 200);
    for (int i = 0; i < 200; ++i)
        panel.OnTimer();
    ASSERT_FALSE(panel.first_pass());
    // SetCredits without a new StartScrolling does not open another first pass, so even 80 wide
    // letters leave the column as it was.
    panel.SetCredits(QStringLiteral("a|") + QString(80, u'W') + u'\t', u'|');
    for (int i = 0; i < 200; ++i)
        panel.OnTimer();
    EXPECT_EQ(panel.column_width(), wide) << "after the first pass the column keeps its width";

    CCreditsStatic fresh;
    fresh.resize(60, 80);
    fresh.SetCredits(QString(80, u'W') + u'\t', u'|');
    fresh.StartScrolling();
    // The result is ignored: with one item the index returns to 0, so the loop can use up its 1000
    // ticks, far more than the item needs to begin.
    ticks_to_next(fresh);
    EXPECT_EQ(fresh.column_width(), 60);
}

TEST_F(Credits, TextsAndPicturesShowInTheirColoursOverTheTiles)
{
    panel.SetCredits(QStringLiteral("X\t|box^|nope^"), u'|');
    panel.StartScrolling();
    // The title begins at tick 15 and holds 21 ticks, so after 30 it is well in view and the
    // picture has not begun.
    for (int i = 0; i < 30; ++i)
        panel.OnTimer();
    EXPECT_TRUE(shows(panel.shown(), QColor(255, 0, 0))) << "a title in red";
    ticks_to_next(panel);
    ASSERT_EQ(panel.current_text(), "box^");
    // Seven ticks are enough to bring all 7 rows of the picture into view.
    for (int i = 0; i < 7; ++i)
        panel.OnTimer();
    EXPECT_TRUE(shows(panel.shown(), QColor(0, 255, 0)));
    ticks_to_next(panel);
    EXPECT_EQ(panel.current_text(), "nope^");
    panel.OnTimer();
    EXPECT_FALSE(panel.picture_showing()) << "a missing picture is drawn as its text";

    // Over tiles, the key colour of the column is see-through.
    CCreditsStatic tiled;
    tiled.resize(200, 120);
    tiled.SetTransparent(true);
    ASSERT_EQ(tiled.SetBackgroundBitmap(QStringLiteral("tile")), 1);
    EXPECT_EQ(tiled.SetBackgroundBitmap(QStringLiteral("missing")), 0);
    // Set again after the failed call, so the drawing below does not depend on what that call left
    // behind.
    tiled.SetBackgroundBitmap(QStringLiteral("tile"));
    tiled.SetCredits(QStringLiteral("X\t"), u'|');
    tiled.StartScrolling();
    for (int i = 0; i < 30; ++i)
        tiled.OnTimer();
    EXPECT_FALSE(shows(tiled.shown(), QColor(192, 192, 192)));
    EXPECT_TRUE(shows(tiled.shown(), QColor(255, 0, 0)));
}

// On a screen of ratio 2 the panel's picture has the screen's pixels: twice
// the panel's size, with texts and pictures drawn at that resolution (their
// edges fall inside the 2 x 2 blocks of a logical pixel).
TEST(CreditsOnHighDensityScreens, DrawInDevicePixels)
{
    // The checks below run when the ratio is not 0; otherwise run_at_ratio(2) supplies the result.
    if (lorv_test::child_ratio() == 0)
        return lorv_test::run_at_ratio(2);
    CCreditsStatic panel;
    panel.resize(200, 120);
    panel.SetCredits(QStringLiteral("Studio\t|staff^|Lorv\t"), u'|');
    panel.StartScrolling();
    for (int i = 0; i < 160; ++i)
        panel.OnTimer();
    const QImage& shown = panel.shown();
    ASSERT_EQ(shown.devicePixelRatio(), 2);
    ASSERT_EQ(shown.size(), QSize(400, 240));
    // Ink is what is neither the panel's ground nor the pictures' silver.
    const QRgb ground = shown.pixel(0, 0), silver = qRgb(192, 192, 192);
    const auto paper = [&](QRgb p) { return p == ground || p == silver; };
    int inked = 0, flat = 0;
    // Steps of two visit each 2 x 2 block once: 400 x 240 pixels make 200 x 120 blocks, one for
    // each logical pixel.
    for (int y = 0; y + 1 < shown.height(); y += 2)
        for (int x = 0; x + 1 < shown.width(); x += 2) {
            const QRgb p[4] = {shown.pixel(x, y), shown.pixel(x + 1, y), shown.pixel(x, y + 1),
                               shown.pixel(x + 1, y + 1)};
            if (paper(p[0]) && paper(p[1]) && paper(p[2]) && paper(p[3]))
                continue;
            ++inked;
            flat += p[1] == p[0] && p[2] == p[0] && p[3] == p[0];
        }
    // Keeps the share below from resting on a handful of blocks, and rules out a division by zero.
    ASSERT_GT(inked, 200);
    // A picture drawn at logical size and then doubled would have a share of 1.0. Solid insides of
    // letters are flat at any resolution, so some flat blocks are allowed: 699 of 1000 pass, 700
    // do not.
    EXPECT_LT(static_cast<double>(flat) / inked, 0.7) << flat << " of " << inked << " inked blocks are one colour";
    EXPECT_TRUE(shows(shown, QColor(255, 255, 255))) << "the staff picture";
}

TEST(StudioInfoDlg, CaptionsLinksAndAScrollingPanel)
{
    CStudioInfoDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("工作室介绍"));
    ASSERT_NE(dlg.credits(), nullptr);
    // The dialog is never shown here, so scrolling has to start during construction.
    EXPECT_TRUE(dlg.credits()->scrolling());
    EXPECT_EQ(dlg.credits()->interval(), 10);
    EXPECT_EQ(dlg.credits()->colour(0), QColor(0, 0, 255));
    EXPECT_EQ(dlg.credits()->items(), studio_credits_text().split(u'|'));
    for (int id : {CStudioInfoDlg::IDC_HOME, CStudioInfoDlg::IDC_MAIL, CStudioInfoDlg::IDOK})
        EXPECT_NE(dlg.control(id), nullptr) << id;
}

}   // namespace
