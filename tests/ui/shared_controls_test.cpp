// The dialogs' shared controls: the hyperlink's address rules and messages,
// the icon button's layout, the gradient caption and the label.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QUrl>
#include <vector>

#include "ui/gradient_caption_button.h"
#include "ui/hyperlink_control.h"
#include "ui/icon_button.h"
#include "ui/label_control.h"

namespace {

// Replaces the two static hooks of the hyperlink, so no browser starts and no message box blocks
// the run. Addresses passed to the opener and messages shown are recorded in order.
class HyperlinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CHyperlinkControl::set_opener([this](const QUrl& url) {
            opened.push_back(url.toString());
            // The test chooses the opener's answer: false plays a system that could not open the
            // address.
            return open_result;
        });
        CHyperlinkControl::set_message_hook([this](const QString& text) { messages.push_back(text); });
    }
    // Both hooks capture this fixture and outlive it as statics, so they are emptied before it is
    // destroyed.
    void TearDown() override
    {
        CHyperlinkControl::set_opener({});
        CHyperlinkControl::set_message_hook({});
    }
    std::vector<QString> opened;
    std::vector<QString> messages;
    bool open_result = true;
};

TEST_F(HyperlinkTest, OpensOnlyWebAndMailAddresses)
{
    // Scheme case does not matter. Files, scripts, shares and programs are turned away, as are a
    // scheme with nothing after it, a host with a blank in it and an address wrapped in quotes
    // with a command behind it.
    const std::pair<const char*, bool> rows[] = {
        {"http://example.org/", true},
        {"https://example.org/a?b=c", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"mailto:someone@example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/", false},
        {"smb://server/share", false},
        {"C:\\Windows\\system32\\cmd.exe", false},
        {"notepad.exe", false},
        {"http://", false},
        {"mailto:", false},
        {"", false},
        {"http://exa mple.org/", false},
        {"\"http://example.org\" & calc", false},
    };
    for (const auto& [address, accepted] : rows) {
        SCOPED_TRACE(address);
        // The list is emptied per row, so the size check below tells whether this address alone
        // reached the opener.
        opened.clear();
        CHyperlinkControl link;
        const int result = link.GotoURL(QString::fromLatin1(address));
        // A result above 32 means success, the convention of the Windows ShellExecute call. A
        // refused address must give a code at or below 32 and must not reach the opener.
        EXPECT_EQ(result > 32, accepted);
        EXPECT_EQ(opened.size(), accepted ? 1u : 0u);
        if (!accepted) {
            EXPECT_EQ(result, CHyperlinkControl::refused);
        }
    }
}

TEST_F(HyperlinkTest, ClickMarksVisitedOrReports)
{
    {
        CHyperlinkControl link;
        link.SetURL(QStringLiteral("https://example.org/"));
        // With no caption set, PreSubclassWindow takes the address for both the text and the tool
        // tip, so SetURL has to come first.
        link.PreSubclassWindow();
        EXPECT_EQ(link.text(), QStringLiteral("https://example.org/"));
        EXPECT_EQ(link.toolTip(), QStringLiteral("https://example.org/"));
        EXPECT_EQ(link.current_colour(), QColor(0, 0, 238));
        link.resize(200, 20);
        // The link reacts to the left button being released; the point (3, 3) lies inside the 200
        // by 20 control.
        QMouseEvent press(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&link, &press);
        // Visited state and colour change after the opener has reported success; the second block
        // shows that a failure leaves the link unvisited.
        EXPECT_TRUE(link.visited());
        EXPECT_EQ(link.current_colour(), QColor(85, 26, 139));
        EXPECT_TRUE(messages.empty());
    }
    {
        open_result = false;
        CHyperlinkControl link;
        // The reverse of the first block: no address is set, so PreSubclassWindow takes it from
        // the caption.
        link.setText(QStringLiteral("http://example.org/"));
        link.PreSubclassWindow();
        EXPECT_EQ(link.GetURL(), QStringLiteral("http://example.org/"));
        link.resize(200, 20);
        QMouseEvent press(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&link, &press);
        EXPECT_FALSE(link.visited());
        // Exactly one message is expected, made of a fixed heading and the text that error_text
        // gives for open_failed.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0],
                  QStringLiteral("Unable to open hyperlink:\n\n") +
                      CHyperlinkControl::error_text(CHyperlinkControl::open_failed));
    }
}

TEST(Hyperlink, ErrorTexts)
{
    // Codes without a text of their own, negative ones included, get a general message with the
    // number in it. The trailing blank in the first row belongs to the expected text.
    const std::pair<int, const char*> rows[] = {
        {26, "A sharing violation occurred. "},
        {2, "The specified file was not found."},
        {31, "There is no application associated\nwith the given filename extension."},
        {0, "The operating system is out\nof memory or resources."},
        {99, "Unknown Error (99) occurred."},
        {-4, "Unknown Error (-4) occurred."},
    };
    for (const auto& [code, text] : rows) {
        SCOPED_TRACE(code);
        EXPECT_EQ(CHyperlinkControl::error_text(code), QString::fromLatin1(text));
    }
}

// The layout is a plain function of sizes and flags, so it can be checked without creating a
// button.
TEST(IconButton, Layout)
{
    const QRect item(0, 0, 80, 24);
    const QSize icon(16, 16);
    struct Row {
        const char* name;
        bool text;
        int alignment;
        bool pressed;
        QRect icon, caption;
    };
    // Without a caption the icon is centred whatever the alignment: (80 - 16) / 2 = 32 and (24 -
    // 16) / 2 = 4. With text on the right the icon starts at 3, so the caption begins at 3 + 16 =
    // 19 and is 80 - 19 = 61 wide. With text below, the icon touches the top and leaves 24 - 16 =
    // 8 rows. Pressing moves both rectangles by one pixel right and down without resizing them.
    const Row rows[] = {
        {"empty caption, icon left", false, 0, false, {32, 4, 16, 16}, item},
        {"empty caption, icon above", false, 1, false, {32, 4, 16, 16}, item},
        {"text, icon left", true, 0, false, {3, 4, 16, 16}, {19, 0, 61, 24}},
        {"text, icon above", true, 1, false, {32, 0, 16, 16}, {0, 16, 80, 8}},
        {"pressed moves icon and text", true, 0, true, {4, 5, 16, 16}, {20, 1, 61, 24}},
        {"pressed, empty caption", false, 0, true, {33, 5, 16, 16}, {1, 1, 80, 24}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const IconButtonLayout layout = icon_button_layout(item, icon, r.text, r.alignment, r.pressed);
        EXPECT_EQ(layout.icon, r.icon);
        EXPECT_EQ(layout.caption, r.caption);
    }
    // An empty icon size reserves no space: the caption gets the whole item, without the margin of
    // 3.
    const IconButtonLayout no_icon = icon_button_layout(item, QSize(), true, 0, false);
    EXPECT_TRUE(no_icon.icon.isEmpty());
    EXPECT_EQ(no_icon.caption, item);
}

TEST(IconButton, StockIcons)
{
    CIconButton ok(QStringLiteral("确定"));
    ok.SetIcon(CIconButton::ok_icon);
    ok.SetFlat(false);
    EXPECT_TRUE(ok.has_icon());
    EXPECT_FALSE(ok.is_flat());
    CIconButton missing;
    // An id with no icon behind it leaves the button without one.
    missing.SetIcon(4242);
    EXPECT_FALSE(missing.has_icon());
    // A drawn button shows its icon: some pixel of it is green.
    ok.resize(80, 24);
    const QImage picture = ok.grab().toImage();
    bool green = false;
    for (int y = 0; y < picture.height() && !green; ++y)
        for (int x = 0; x < 24 && !green; ++x) {
            // The limits are loose because smoothed edges mix the green with the background. The
            // search covers the left 24 columns, so the icon has to be drawn there, beside the
            // text.
            const QColor c = picture.pixelColor(x, y);
            green = c.green() > 100 && c.red() < 80 && c.blue() < 80;
        }
    EXPECT_TRUE(green);
}

TEST(GradientCaption, ColumnsAndText)
{
    // Column x of 4 gets start + (end - start) * x / 4. For x = 1 red is 128 / 4 = 32 and green is
    // 128 - 32 = 96, while blue is equal at both ends. The last column stops a step short of the
    // end colour.
    const QColor expected[] = {{0, 128, 128}, {32, 96, 128}, {64, 64, 128}, {96, 32, 128}};
    for (int x = 0; x < 4; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(CGradientCaptionButton::column_colour(x, 4, {0, 128, 128}, {128, 0, 128}), expected[x]);
    }
    // Drawn: a caption of only a space shows the bare gradient.
    CGradientCaptionButton caption(QStringLiteral(" "));
    caption.resize(4, 10);
    const QImage picture = caption.grab().toImage();
    for (int x = 0; x < 4; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(picture.pixelColor(x, 8), expected[x]);
    }
    // The caption is split at its first tab, and later tabs stay in the right part. A tab at the
    // very start does not split: the whole text, tab included, is the left part.
    const std::pair<const char*, std::pair<const char*, const char*>> rows[] = {
        {"Word\tSecond", {"Word", "Second"}},
        {"Only", {"Only", ""}},
        {"\tLeading tab", {"\tLeading tab", ""}},
        {"a\tb\tc", {"a", "b\tc"}},
    };
    for (const auto& [text, parts] : rows) {
        SCOPED_TRACE(text);
        const auto [left, right] = CGradientCaptionButton::split_caption(QString::fromLatin1(text));
        EXPECT_EQ(left, QString::fromLatin1(parts.first));
        EXPECT_EQ(right, QString::fromLatin1(parts.second));
    }
}

TEST(LabelControl, SettersChainAndDraw)
{
    CLabelControl label;
    // The setters can be chained because they hand back the label itself. The 40-character font
    // name is there to show that the family is cut to 31.
    label.SetText(QStringLiteral("Aa"))
        .SetFontName(QString(40, QLatin1Char('F')))
        .SetFontSize(20)
        .SetFontBold(true)
        .SetFontItalic(true)
        .SetTextColor(QColor(200, 0, 0));
    EXPECT_EQ(label.label_font().family().size(), 31);
    EXPECT_EQ(label.label_font().pointSize(), 20);
    EXPECT_EQ(label.label_font().weight(), QFont::Bold);
    EXPECT_TRUE(label.label_font().italic());
    // Until a background is set, the fill follows the palette's button colour.
    EXPECT_EQ(label.fill_colour(), label.palette().color(QPalette::Button));
    label.SetBkColor(QColor(0, 0, 255));
    EXPECT_EQ(label.fill_colour(), QColor(0, 0, 255));
    label.resize(60, 40);
    const QImage picture = label.grab().toImage();
    // The bottom right corner is away from the glyphs, so it shows the plain background.
    EXPECT_EQ(picture.pixelColor(59, 39), QColor(0, 0, 255));
    bool red = false;
    // A reddish pixel proves that text was drawn in the text colour; the limits allow for edges
    // blended with the blue background.
    for (int y = 0; y < picture.height() && !red; ++y)
        for (int x = 0; x < picture.width() && !red; ++x)
            red = picture.pixelColor(x, y).red() > 150 && picture.pixelColor(x, y).blue() < 100;
    EXPECT_TRUE(red);

    using S = CLabelControl::TextStyle;
    // centre_image centres vertically only as a single line, so a text with a line break loses
    // TextSingleLine and keeps both its lines. Centre and right wrap words just as word_wrap does,
    // while left does not.
    const std::tuple<S, const char*, int> rows[] = {
        {S::centre_image, "one", Qt::AlignCenter | Qt::TextSingleLine},
        {S::centre_image, "two\r\nlines", Qt::AlignCenter},
        {S::centre, "x", Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap},
        {S::right, "x", Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap},
        {S::left, "x", Qt::AlignLeft | Qt::AlignTop},
        {S::word_wrap, "x", Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap},
    };
    for (const auto& [style, text, flags] : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(CLabelControl::text_flags(style, QString::fromLatin1(text)), flags);
    }
}

}   // namespace
