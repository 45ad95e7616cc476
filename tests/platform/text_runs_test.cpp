// Texts drawn from shaped runs and the clip test against QPainter::drawText
// drawn the plain way, pixel for pixel.
#include "platform/text_runs.h"

#include "platform/device_context_painter.h"
#include "platform/fonts.h"
#include "platform/gbk.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace lorv;

namespace {

struct Style {
    BkMode mode;
    Point origin;   // viewport origin
    Rect clip;      // device clip, empty for none
    Rgb ink{200, 30, 60};
    Rgb paper{20, 200, 90};
};

// The drawing as paint_text did it before texts were cached: metrics, GBK
// conversion and shaping on every call.
void draw_plain(QImage& image, const Font& font, const Style& style, Point at, std::string_view gbk)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!style.clip.empty())
        p.setClipRect(QRect(style.clip.left, style.clip.top, style.clip.width(), style.clip.height()));
    p.setWorldTransform(QTransform::fromTranslate(style.origin.x, style.origin.y));
    const QFontMetrics metrics(font.qfont);
    const QString text = gbk_to_qstring(gbk);
    if (style.mode == BkMode::Opaque)
        p.fillRect(QRect(at.x, at.y, metrics.horizontalAdvance(text), metrics.ascent() + metrics.descent()),
                   QColor(style.paper.r, style.paper.g, style.paper.b));
    p.setFont(font.qfont);
    p.setPen(QColor(style.ink.r, style.ink.g, style.ink.b));
    p.drawText(QPoint(at.x, at.y + metrics.ascent()), text);
}

struct Pair {
    Pair(int w, int h, int bpp, const Style& style)
        : ours(create_bitmap(w, h, bpp)), plain(create_bitmap(w, h, bpp)), dc(ours), style(style)
    {
        dc.fill_rect(Rect{0, 0, w, h}, stock_brush(StockObject::WhiteBrush));
        plain->image = dc.surface_image()->copy();
        dc.set_text_color(style.ink);
        dc.set_bk_color(style.paper);
        dc.set_bk_mode(style.mode);
        dc.set_viewport_org(style.origin);
        if (!style.clip.empty())
            dc.set_device_clip(style.clip);
    }
    void draw(const FontRef& font, Point at, std::string_view gbk)
    {
        dc.select_font(font);
        dc.text_out(at, gbk);
        draw_plain(plain->image, *font, style, at, gbk);
    }
    // The first differing pixel, or "" when the pictures are the same.
    std::string difference()
    {
        const QImage& a = *dc.surface_image();
        const QImage& b = plain->image;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    return "pixel " + std::to_string(x) + "," + std::to_string(y);
        return "";
    }
    bool untouched()
    {
        const QImage& a = *dc.surface_image();
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != qRgb(255, 255, 255))
                    return false;
        return true;
    }
    BitmapRef ours, plain;
    ImageDeviceContext dc;
    Style style;
};

FontRef font_of(const char* gbk_face, int height, int weight = 400, bool italic = false, int width = 0,
                bool underline = false)
{
    return create_font(FontRequest{gbk_face, height, width, weight, italic, underline});
}

const char* const heiti = "\xba\xda\xcc\xe5";    // 黑体
const char* const songti = "\xcb\xce\xcc\xe5";   // 宋体

TEST(TextRuns, CachedRunsDrawTheSamePixelsAsDrawText)
{
    const char* const texts[] = {
        "Hg",
        "0123456789",
        "Allegro moderato (f)",
        "\xd6\xd0\xce\xc4\xb8\xe8\xb4\xca",                 // 中文歌词
        "1=C \xb5\xf7 4/4 Am7 \xa1\xa2\xa1\xb0x\xa1\xb1",   // mixed, with CJK punctuation
        "p\xa8\xa2ng \xa8\xa4 W\xa8\xa6",                   // pinyin accents (GBK Latin)
        "  lead and trail  ",
        "tab\there",   // drawn by drawText
    };
    struct FontCase {
        const char* name;
        const char* face;
        int weight;
        bool italic;
        int width;   // average character width, 0 natural
        bool underline;
    };
    const FontCase fonts[] = {
        {"Times", "Times New Roman", 400, false, 0, false},
        {"Times bold italic", "Times New Roman", 700, true, 0, false},
        {"Arial", "Arial", 400, false, 0, false},
        {"Helvetica bold", "Helvetica", 700, false, 0, false},
        {"Courier", "Courier New", 400, false, 0, false},
        {"Heiti", heiti, 400, false, 0, false},
        {"Songti italic", songti, 400, true, 0, false},
        {"Arial narrow", "Arial", 400, false, 3, false},
        {"Times wide", "Times New Roman", 400, false, 30, false},
        {"Arial underlined", "Arial", 400, false, 0, true},
    };
    const int heights[] = {6, 9, 13, 17, 24, 31, 40};
    const int formats[] = {1, 16, 24, 32};
    const Style styles[] = {
        {BkMode::Transparent, Point{0, 0}, Rect{}},
        {BkMode::Opaque, Point{0, 0}, Rect{}, rgb_black, rgb_white},
        {BkMode::Transparent, Point{-7, 5}, Rect{3, 2, 500, 60}, rgb_black},
        {BkMode::Opaque, Point{3, 0}, Rect{}, rgb_white, Rgb{90, 90, 90}},
    };
    for (int bpp : formats)
        for (const Style& style : styles)
            for (const FontCase& f : fonts)
                for (int h : heights) {
                    SCOPED_TRACE(testing::Message() << bpp << " bpp, mode " << int(style.mode) << ", origin "
                                                    << style.origin.x << ", " << f.name << " " << h << " px");
                    Pair pair(520, 2 * h + 30, bpp, style);
                    const FontRef font = font_of(f.face, h, f.weight, f.italic, f.width, f.underline);
                    int y = 2;
                    for (const char* text : texts) {
                        // Once shaped on the first call, once from the cache,
                        // overlapping the first so their inks meet.
                        pair.draw(font, Point{4, y}, text);
                        pair.draw(font, Point{9, y + h / 2}, text);
                        y = 2 + (y + 3) % 20;
                    }
                    EXPECT_EQ(pair.difference(), "");
                }
}

// Texts slide across each edge of the clip and of the bitmap: what reaches
// inside shows exactly as drawText shows it (italic overhang included), and
// a text wholly outside leaves every pixel alone.
TEST(TextRuns, TextsAcrossTheClipEdgesDrawTheirInsidePixels)
{
    const FontRef fonts[] = {font_of("Times New Roman", 24, 700, true), font_of(heiti, 17),
                             font_of("Arial", 40, 400, false, 60)};
    const char* const text = "fAj\xd6\xd0Wf";
    const Rect clip{60, 40, 160, 90};
    for (const FontRef& font : fonts)
        for (const BkMode mode : {BkMode::Transparent, BkMode::Opaque})
            for (int bpp : {1, 32}) {
                const Size extent = [&] {
                    ImageDeviceContext probe;
                    probe.select_font(font);
                    return probe.text_extent(text);
                }();
                // Each edge of the box from a little beyond the clip to just inside
                // it: overhanging ink is the difference.
                std::vector<Point> at_clip{{clip.left - extent.cx - 2 * extent.cy, 50}, {clip.left - 4, 50}};
                for (int d = -8; d <= 1; ++d) {
                    at_clip.push_back({clip.left - extent.cx + d, 50});
                    at_clip.push_back({clip.right - d, 50});
                    at_clip.push_back({80, clip.top - extent.cy + d});
                    at_clip.push_back({80, clip.bottom - d});
                }
                for (const Point at : at_clip) {
                    SCOPED_TRACE(testing::Message() << bpp << " bpp, mode " << int(mode) << ", at " << at.x << ","
                                                    << at.y << ", cell " << extent.cy);
                    Pair pair(220, 130, bpp, Style{mode, Point{0, 0}, clip});
                    pair.draw(font, at, text);
                    EXPECT_EQ(pair.difference(), "");
                }
                // The bitmap's own edges, with the viewport moved.
                for (const Point at : {Point{-extent.cx + 2, 10}, Point{215, 10}, Point{30, -extent.cy + 1},
                                       Point{30, 128}, Point{-extent.cx - 200, 10}}) {
                    SCOPED_TRACE(testing::Message()
                                 << bpp << " bpp, mode " << int(mode) << ", at " << at.x << "," << at.y);
                    Pair pair(220, 130, bpp, Style{mode, Point{-3, 4}, Rect{}});
                    pair.draw(font, Point{at.x + 3, at.y - 4}, text);
                    EXPECT_EQ(pair.difference(), "");
                }
                // Far outside: nothing at all changes.
                Pair far(220, 130, bpp, Style{mode, Point{0, 0}, clip});
                for (const Point at : {Point{-3000, 50}, Point{5000, 50}, Point{80, -4000}, Point{80, 9000},
                                       Point{clip.left - extent.cx - 3 * extent.cy - 300, 50}})
                    far.draw(font, at, text);
                EXPECT_TRUE(far.untouched());
            }
}

TEST(TextRuns, TablesStayBoundedAndMeasureAsTheMetrics)
{
    const FontRef font = font_of("Arial", 15);
    ImageDeviceContext dc(create_bitmap(64, 32, 32));
    dc.select_font(font);
    const QFontMetrics metrics(font->qfont);
    const std::shared_ptr<FontTexts> table = font_texts(*font);
    for (std::size_t i = 0; i < FontTexts::max_entries + 500; ++i) {
        const std::string text = "w" + std::to_string(i);
        const Size extent = dc.text_extent(text);
        if (i % 997 == 0) {
            EXPECT_EQ(extent.cx, metrics.horizontalAdvance(QString::fromStdString(text))) << text;
            EXPECT_EQ(extent.cy, metrics.ascent() + metrics.descent()) << text;
            dc.text_out(Point{0, 0}, text);
        }
        ASSERT_LE(table->entries(), FontTexts::max_entries);
    }
    EXPECT_GT(table->entries(), 0u);
    // Every font object of one request shares the table.
    EXPECT_EQ(font_texts(*font_of("Arial", 15)), table);
}

TEST(TextRuns, PixelSpansStayWithinTheirBudgetAndAreGivenBackWithTheirTable)
{
    // Wide 40 px Chinese texts: a few tens of kilobytes of spans each.
    const std::string line = "\xd6\xd0\xce\xc4\xb8\xe8\xb4\xca\xd6\xd0\xce\xc4\xb8\xe8\xb4\xca";
    const std::size_t before = FontTexts::ink_bytes();
    {
        Pair pair(600, 60, 32, Style{BkMode::Transparent, Point{0, 0}, Rect{}});
        const FontRef font = font_of(heiti, 40, 700, false, 50);
        std::size_t most = 0;
        // Well past the point where the budget is reached.
        for (int i = 0, past = 0; i < 6000 && past < 300; ++i) {
            const std::string text = line + std::to_string(i);
            pair.dc.select_font(font);
            pair.dc.text_out(Point{0, 0}, text);
            pair.dc.text_out(Point{0, 0}, text);   // the second drawing makes the spans
            most = std::max(most, FontTexts::ink_bytes());
            past += most + (std::size_t{1} << 20) > FontTexts::ink_budget;
        }
        EXPECT_GT(most, FontTexts::ink_budget / 2);
        // One text's spans may cross the budget, no more.
        EXPECT_LT(most, FontTexts::ink_budget + (std::size_t{1} << 20));
        // Past the budget texts still draw, through the painter.
        Pair past(600, 60, 32, Style{BkMode::Transparent, Point{0, 0}, Rect{}});
        past.draw(font, Point{5, 5}, line + "past");
        past.draw(font, Point{5, 5}, line + "past");
        EXPECT_EQ(past.difference(), "");
    }
    // Dropping the tables gives every byte back: all 64 tables are replaced.
    for (int h = 100; h < 100 + 64; ++h) {
        ImageDeviceContext dc(create_bitmap(8, 8, 32));
        dc.select_font(font_of("Arial", h));
        dc.text_extent("x y");
    }
    EXPECT_LE(FontTexts::ink_bytes(), before);
}

}   // namespace

// A text far larger than the picture is drawn by the painter, clipped, every
// time: keeping its spans would take a scratch picture of its whole box.
TEST(TextRuns, HugeTextsAreNotKeptAsSpans)
{
    const FontRef font = font_of("Arial", 2400);
    const std::size_t before = FontTexts::ink_bytes();
    for (const Point at : {Point{-300, -900}, Point{-1200, -400}}) {
        SCOPED_TRACE(testing::Message() << "at " << at.x << "," << at.y);
        Pair pair(300, 200, 32, Style{BkMode::Transparent, Point{0, 0}, Rect{}});
        for (int i = 0; i < 3; ++i)
            pair.draw(font, at, "TAB4");
        EXPECT_EQ(pair.difference(), "");
        EXPECT_FALSE(pair.untouched());
    }
    EXPECT_EQ(FontTexts::ink_bytes(), before);
}

// Past about 16,000 pixels the toolkit's ascent overflows, and past 65,535
// the font engine draws nothing; such texts must keep their true box, or the
// clip test drops them, and their ink.
TEST(TextRuns, TextsBeyondTheToolkitsMetricsKeepTheirBoxAndInk)
{
    QFont reference("Liberation Sans");
    reference.setPixelSize(4096);
    const QFontMetrics at_reference(reference);
    for (int pixels : {20000, 40000, 100000, 300000, 2000000}) {
        SCOPED_TRACE(testing::Message() << pixels << " px");
        QFont huge = reference;
        huge.setPixelSize(pixels);
        const FontVerticalMetrics m = font_vertical_metrics(huge);
        const double k = pixels / 4096.0;
        EXPECT_NEAR(m.ascent, at_reference.ascent() * k, k + 1);
        EXPECT_NEAR(m.descent, at_reference.descent() * k, k + 1);
        // The middle of a huge "I" covers the whole picture.
        const FontRef font = font_of("Arial", m.ascent + m.descent);
        ImageDeviceContext dc(create_bitmap(64, 64, 32));
        dc.fill_rect(Rect{0, 0, 64, 64}, stock_brush(StockObject::WhiteBrush));
        dc.select_font(font);
        dc.set_text_color(Rgb{0, 0, 0});
        dc.set_bk_mode(BkMode::Transparent);
        const Size extent = dc.text_extent("I");
        ASSERT_GT(extent.cy, pixels / 2);
        EXPECT_NEAR(extent.cx, at_reference.horizontalAdvance("I") * k, 0.01 * extent.cx);
        dc.text_out(Point{32 - extent.cx / 2, 32 - extent.cy / 2}, "I");
        EXPECT_EQ(dc.surface_image()->pixel(32, 32), qRgb(0, 0, 0));
    }
}

// The toolkit fills a one-bit picture from several threads and loses bits
// where two of them write one byte, so masks take their text through a
// scratch: the bits must be those of the same text drawn in colour, in every
// band of a tall text and across the clip.
TEST(TextRuns, MasksTakeTheBitsOfTheTextDrawnInColour)
{
    struct Case {
        const char* name;
        int height;
        Rect clip;   // empty for none
        Point at;
    };
    const Case cases[] = {
        {"small", 24, Rect{}, Point{5, 3}},
        {"small clipped", 24, Rect{9, 6, 40, 20}, Point{5, 3}},
        {"several bands", 1500, Rect{}, Point{10, 10}},
        {"several bands clipped", 1500, Rect{200, 300, 2300, 1500}, Point{10, 10}},
        {"beyond the top left", 1500, Rect{}, Point{-700, -500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FontRef font = font_of("Arial", c.height, 700);
        const char* const text = "WMmiW";
        const Size extent = [&] {
            ImageDeviceContext probe;
            probe.select_font(font);
            return probe.text_extent(text);
        }();
        const int w = extent.cx + 20, h = extent.cy + 20;
        ImageDeviceContext mask(create_bitmap(w, h, 1));
        mask.fill_rect(Rect{0, 0, w, h}, stock_brush(StockObject::WhiteBrush));
        mask.set_text_color(rgb_black);
        mask.set_bk_mode(BkMode::Transparent);
        if (!c.clip.empty())
            mask.set_device_clip(c.clip);
        mask.select_font(font);
        mask.text_out(c.at, text);

        QImage colour(w, h, QImage::Format_RGB32);
        colour.fill(qRgb(255, 255, 255));
        draw_plain(colour, *font, Style{BkMode::Transparent, Point{0, 0}, c.clip, rgb_black}, c.at, text);
        const QImage& bits = *mask.surface_image();
        long long inked = 0, differ = 0;
        for (int y = 0; y < h; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
            const uchar* line = bits.constScanLine(y);
            for (int x = 0; x < w; ++x) {
                const bool ink = row[x] != qRgb(255, 255, 255);
                const bool black = ((line[x >> 3] >> (7 - (x & 7))) & 1) == 0;
                inked += ink;
                differ += ink != black;
            }
        }
        EXPECT_GT(inked, 0);
        EXPECT_EQ(differ, 0);
    }
}
