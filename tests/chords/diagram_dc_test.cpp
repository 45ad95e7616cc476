#include "chord_test_support.h"

#include "chords/diagram_dc.h"
#include "platform/device_context_painter.h"
#include "platform/device_context_recording.h"

#include <set>
#include <string>

namespace {

using lorv::RecordingDeviceContext;

// Drawing calls only, one per line.
std::string drawing(const RecordingDeviceContext& dc)
{
    static const std::set<std::string> kept = {"MoveTo",    "LineTo",  "Ellipse", "TextOut",
                                               "BeginPath", "EndPath", "FillPath"};
    std::string out;
    for (const lorv::RecordedCall& c : dc.calls())
        if (kept.count(c.name))
            out += c.str() + '\n';
    return out;
}

// Cells 16 wide and 20 high, grid corner at (40, 150): rows lie at y 150, 130,
// 110, 90, 70 and strings at x 40, 56, 72, 88, 104, 120.
const char* const grid = "MoveTo 40 150\nLineTo 120 150\nMoveTo 40 130\nLineTo 120 130\nMoveTo 40 110\nLineTo 120 110\n"
                         "MoveTo 40 90\nLineTo 120 90\nMoveTo 40 70\nLineTo 120 70\n"
                         "MoveTo 40 150\nLineTo 40 70\nMoveTo 56 150\nLineTo 56 70\nMoveTo 72 150\nLineTo 72 70\n"
                         "MoveTo 88 150\nLineTo 88 70\nMoveTo 104 150\nLineTo 104 70\nMoveTo 120 150\nLineTo 120 70\n";

class DiagramDcTest : public WithDictionary {
protected:
    ChordDiagramOptions options(int fingers, int marks, int name) const
    {
        ChordDiagramOptions o;
        o.show_fingers = fingers;
        o.show_marks = marks;
        o.show_name = name;
        o.cell_height = 20;
        o.cell_width = 16;
        return o;
    }
};

TEST_F(DiagramDcTest, DotsMarksAndNameOfC)
{
    RecordingDeviceContext dc;
    const lorv::FontRef font_before = dc.selected_font();
    const lorv::BrushRef brush_before = dc.selected_brush();
    DrawChordDiagramDC(dc, 40, 150, *FindDictionaryChord("C"), options(0, 1, 1));
    const std::string expected = std::string(grid) +
        // Base fret 1, right-aligned at 33.6 with its bottom on row line 90 (text 10 x 20).
        "TextOut 23 70 \"1\"\n"
        // Dots of radius 6 on strings 5, 4, 2 at rows 3, 2, 1.
        "Ellipse 50 114 62 126\nEllipse 66 94 78 106\nEllipse 98 74 110 86\n"
        // String 6 muted: two one-pixel diagonals around (40, 64).
        "BeginPath\nMoveTo 35 59\nLineTo 36 59\nLineTo 45 68\nLineTo 44 68\nLineTo 35 59\n"
        "MoveTo 44 59\nLineTo 45 59\nLineTo 36 68\nLineTo 35 68\nLineTo 44 59\nEndPath\n"
        // Strings 3 and 1 open.
        "Ellipse 82 58 94 70\nEllipse 114 58 126 70\n"
        // The name in the 26-pixel font, centred on 80, bottom 0.5 h above the marks band.
        "TextOut 74 34 \"C\"\n";
    std::string got = drawing(dc);
    // The muted mark is filled with the winding rule.
    EXPECT_NE(dc.log().find("SetPolyFillMode 2\nBeginPath"), std::string::npos);
    const auto fill = got.find("FillPath");
    ASSERT_NE(fill, std::string::npos);
    got.erase(fill, got.find('\n', fill) - fill + 1);
    EXPECT_EQ(got, expected);
    // Open marks are outlines.
    const auto selects = dc.calls_named("SelectBrush");
    ASSERT_GE(selects.size(), 3u);
    EXPECT_EQ(selects[1].args[1], static_cast<int>(lorv::BrushStyle::Hollow));
    // Fonts: italic numbers of the cell height, upright name of 1.3 cells.
    const auto fonts = dc.calls_named("SelectFont");
    ASSERT_GE(fonts.size(), 2u);
    EXPECT_EQ(fonts[0].text, "Times New Roman");
    EXPECT_EQ(fonts[0].args[1], 20);
    EXPECT_EQ(fonts[0].args[4], 1);
    EXPECT_EQ(fonts[1].args[1], 26);
    EXPECT_EQ(fonts[1].args[4], 0);
    // Transparent while drawing; the context is handed back as it came.
    EXPECT_NE(dc.log().find("SetBkMode 1"), std::string::npos);
    EXPECT_EQ(dc.selected_font(), font_before);
    EXPECT_EQ(dc.selected_brush(), brush_before);
    EXPECT_EQ(dc.bk_mode(), lorv::BkMode::Opaque);
}

TEST_F(DiagramDcTest, FingersAndBarreOfF)
{
    RecordingDeviceContext dc;
    DrawChordDiagramDC(dc, 40, 150, *FindDictionaryChord("F"), options(1, 0, 0));
    const std::string expected = std::string(grid) +
        "TextOut 23 70 \"1\"\n"
        // Barre across row 1 (y 80) from string 6, arrowhead at the right edge, its "1" beside it.
        "MoveTo 40 80\nLineTo 120 80\nMoveTo 120 80\nLineTo 107 84\nMoveTo 120 80\nLineTo 107 75\n"
        "TextOut 123 70 \"1\"\n"
        // Fingers 3 and 4 on strings 5 and 4 (row 3), 2 on string 3 (row 2).
        "TextOut 51 110 \"3\"\nTextOut 67 110 \"4\"\nTextOut 83 90 \"2\"\n";
    EXPECT_EQ(drawing(dc), expected);
}

TEST_F(DiagramDcTest, AlwaysFourRowsAndFingersWithoutBarre)
{
    // A with string 6 at row 4 and fingers given: drawn as stored, inside the four rows,
    // and a single finger 1 makes no barre.
    ChordShape a = *FindDictionaryChord("A");
    a.frets[0] = 4;
    a.kind = 2;
    a.fingers[0] = 4;
    a.fingers[2] = 1;
    a.fingers[3] = 2;
    a.fingers[4] = 3;
    a.base_fret = 0;   // not drawn
    RecordingDeviceContext dc;
    DrawChordDiagramDC(dc, 40, 150, a, options(1, 0, 0));
    const std::string expected =
        std::string(grid) + "TextOut 35 130 \"4\"\nTextOut 67 90 \"1\"\nTextOut 83 90 \"2\"\nTextOut 99 90 \"3\"\n";
    EXPECT_EQ(drawing(dc), expected);
}

TEST_F(DiagramDcTest, DrawsPixels)
{
    lorv::ImageDeviceContext dc(lorv::create_bitmap(200, 200, 32));
    dc.fill_rect(lorv::Rect{0, 0, 200, 200}, lorv::stock_brush(lorv::StockObject::WhiteBrush));
    DrawChordDiagramDC(dc, 40, 150, *FindDictionaryChord("C"), options(0, 1, 0));
    const QImage* image = dc.surface_image();
    ASSERT_NE(image, nullptr);
    auto dark = [&](int x, int y) { return qGray(image->pixel(x, y)) < 128; };
    EXPECT_TRUE(dark(56, 120));   // dot on string 5
    EXPECT_TRUE(dark(40, 110));   // string line
    EXPECT_TRUE(dark(80, 150));   // bottom row line
    EXPECT_FALSE(dark(88, 64));   // inside the open-string circle
    EXPECT_TRUE(dark(88, 58));    // its outline
    int x_pixels = 0;             // the muted mark of string 6, around (40, 64)
    for (int y = 57; y < 70; ++y)
        for (int x = 33; x < 48; ++x)
            x_pixels += dark(x, y);
    EXPECT_GE(x_pixels, 15);
    // Its four arms reach the corners (within a pixel: the fill rule decides the edge pixels).
    auto dark_near = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dark(x + dx, y + dy))
                    return true;
        return false;
    };
    EXPECT_TRUE(dark_near(36, 59) && dark_near(44, 59) && dark_near(36, 67) && dark_near(44, 67));
    EXPECT_FALSE(dark(40, 58) || dark(34, 64) || dark(46, 64));   // gaps between the arms
    EXPECT_FALSE(dark(64, 120));                                  // between strings
}

}   // namespace
