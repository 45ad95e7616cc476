#include "chord_test_support.h"

#include "chords/diagram_score.h"
#include "notation/engine_flags.h"
#include "notation/format.h"
#include "platform/device_context_recording.h"
#include "render/graphics.h"

#include <string>
#include <vector>

namespace {

using lorv::RecordingDeviceContext;

std::vector<std::string> calls(const RecordingDeviceContext& dc, const std::string& name)
{
    std::vector<std::string> out;
    for (const lorv::RecordedCall& c : dc.calls_named(name))
        out.push_back(c.str());
    return out;
}

// Scale 1, zoom 1, y flipped: user (x, y) is device (x, -y). Cells 8 wide and
// 10 high, grid corner at user (100, -100), so row lines lie at device y 100,
// 90, 80, 70 and strings at x 100, 108, ..., 140. The chord font is 12 pixels
// high (6 per byte on the recording device), the number font 10 (5 per byte).
class DiagramScoreTest : public WithDictionary {
protected:
    void SetUp() override
    {
        WithDictionary::SetUp();
        saved_format_ = current_format;
        saved_measure_ = measure_only;
        measure_only = 0;
        ps_init();
        graphics.dc = &dc_;
        FormatParams& f = current_format;
        f.chordgridheight = 10;
        f.chordgridwidth = 8;
        f.showpattern = 1;
        f.showfinger = 0;
        f.showcheck = 1;
        f.showname = 1;
        set_font_spec(f.gchordfont, "Arial", 12, 0, 700, 0, 0, 0);
    }
    void TearDown() override
    {
        ps_init();
        current_format = saved_format_;
        measure_only = saved_measure_;
        WithDictionary::TearDown();
    }

    RecordingDeviceContext dc_;
    FormatParams saved_format_;
    int saved_measure_ = 0;
};

TEST_F(DiagramScoreTest, GridDotsMarksAndNameOfC)
{
    ps_setfont(9, "Arial");   // the layer's own font, selected into the context
    ASSERT_NE(graphics.font, nullptr);
    dc_.clear();
    DrawChordDiagram(100, -100, *FindDictionaryChord("C"));
    const std::vector<std::string> lines = calls(dc_, "LineTo");
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 10),
              (std::vector<std::string>{"LineTo 140 100", "LineTo 140 90", "LineTo 140 80", "LineTo 140 70",
                                        "LineTo 100 70", "LineTo 108 70", "LineTo 116 70", "LineTo 124 70",
                                        "LineTo 132 70", "LineTo 140 70"}));
    // Three rows whatever the frets: no fourth row line at 60.
    for (const std::string& m : calls(dc_, "MoveTo"))
        EXPECT_NE(m, "MoveTo 100 60");
    // Dots of radius 2.5 in rows 3, 2, 1 of strings 5, 4, 2; open circles of
    // radius 2 over strings 3 and 1 at 3.3 rows up.
    EXPECT_EQ(calls(dc_, "Ellipse"),
              (std::vector<std::string>{"Ellipse 105 92 110 97", "Ellipse 113 82 118 87", "Ellipse 129 72 134 77",
                                        "Ellipse 122 65 126 69", "Ellipse 138 65 142 69"}));
    // Muted string 6: the two strokes of its cross.
    EXPECT_EQ(calls(dc_, "FillPath").size(), 2u);
    // No base fret number for 1; the name centred on 120, bottom half a row above the marks.
    EXPECT_EQ(calls(dc_, "TextOut"), (std::vector<std::string>{"TextOut 117 53 \"C\""}));
    // Handed back with the layer's own font.
    EXPECT_EQ(dc_.selected_font(), graphics.font);
}

TEST_F(DiagramScoreTest, LeavesTheContextsFontWhenTheLayerHasNone)
{
    const lorv::FontRef before = dc_.selected_font();
    DrawChordDiagram(100, -100, *FindDictionaryChord("G"));
    EXPECT_EQ(dc_.selected_font(), before);
}

TEST_F(DiagramScoreTest, FingersBarreAndBaseFret)
{
    current_format.showfinger = 1;
    current_format.showcheck = 0;
    current_format.showname = 0;
    ChordShape f = *FindDictionaryChord("F");
    f.base_fret = 5;
    DrawChordDiagram(100, -100, f);
    // Barre arrow across row 1 from string 6 to the right edge.
    const std::string log = dc_.log();
    EXPECT_NE(log.find("MoveTo 100 75\nLineTo 140 75\nMoveTo 140 75\nLineTo 134 72\nMoveTo 140 75\nLineTo 134 77\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(calls(dc_, "TextOut"),
              (std::vector<std::string>{"TextOut 90 70 \"5\"",    // base fret left of row 2's line
                                        "TextOut 141 70 \"1\"",   // the barre's finger
                                        "TextOut 106 90 \"3\"", "TextOut 114 90 \"4\"", "TextOut 122 80 \"2\""}));
    EXPECT_TRUE(calls(dc_, "Ellipse").empty());
    // The numbers are italic, normal weight, half the cell height times the scales.
    bool number_font = false;
    for (const lorv::RecordedCall& c : dc_.calls_named("SelectFont"))
        if (c.text == "Arial" && c.args[1] == 10 && c.args[3] == 400 && c.args[4] == 1)
            number_font = true;
    EXPECT_TRUE(number_font);
}

TEST_F(DiagramScoreTest, NameWithAccidentalsShowsTheSignFirst)
{
    current_format.showpattern = 0;
    for (const char* name : {"Bbm7", "bBm7"}) {
        dc_.clear();
        ChordShape s = make_shape(name, 1, {-1, 1, 3, 1, 2, 1});
        DrawChordDiagram(100, -100, s);
        // Name only, at (100, 100): the flat glyph, then "Bm7" after half a "0".
        // Width 3 x 6 + 3 = 21, so it starts at 89.5; the text at 92.5.
        EXPECT_EQ(calls(dc_, "FillPath").size(), 1u) << name;
        EXPECT_EQ(calls(dc_, "TextOut"), (std::vector<std::string>{"TextOut 92 88 \"Bm7\""})) << name;
    }
    dc_.clear();
    DrawChordDiagram(100, -100, make_shape("C/F#", 1, {}));
    EXPECT_EQ(calls(dc_, "FillPath").size(), 1u);   // the sharp
    EXPECT_EQ(calls(dc_, "TextOut"), (std::vector<std::string>{"TextOut 89 88 \"C/\"", "TextOut 104 88 \"F\""}));
}

// The largest chord font at the editor's factor 8 makes a name thousands of
// pixels high: it keeps that size, as at factor 1, rather than shrink.
TEST_F(DiagramScoreTest, HugeNamesKeepTheirSize)
{
    for (int size : {5600, 100000}) {
        SCOPED_TRACE(testing::Message() << size);
        dc_.clear();
        set_font_spec(current_format.gchordfont, "Arial", static_cast<float>(size), 0, 700, 0, 0, 0);
        DrawChordDiagram(100, -100, *FindDictionaryChord("C"));
        bool name_font = false;
        for (const lorv::RecordedCall& c : dc_.calls_named("SelectFont"))
            name_font = name_font || (c.text == "Arial" && c.args[1] == size && c.args[3] == 700);
        EXPECT_TRUE(name_font) << dc_.log();
    }
}

TEST_F(DiagramScoreTest, NothingWhileMeasuringOrWithoutTarget)
{
    measure_only = 1;
    DrawChordDiagram(100, -100, *FindDictionaryChord("C"));
    EXPECT_TRUE(dc_.calls().empty());
    measure_only = 0;
    graphics.dc = nullptr;
    DrawChordDiagram(100, -100, *FindDictionaryChord("C"));
    EXPECT_TRUE(dc_.calls().empty());
}

}   // namespace
