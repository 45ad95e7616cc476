// The widths of chord texts and lyric syllables kept from one layout to the
// next: a layout in another font, zoom or text gets the widths that measuring
// afresh gives, never those kept for what was shown before.
#include <string>
#include <vector>

#include "platform/device_context_painter.h"
#include "render/layout_geometry.h"
#include "render/score_layout.h"
#include "render/text_measure_cache.h"
#include "score_run.h"

namespace {

struct Widths {
    std::vector<float> left, right;
    bool operator==(const Widths&) const = default;
};

class TextMeasureCache : public ScoreRun {
protected:
    void TearDown() override
    {
        forget_measured_texts();
        ScoreRun::TearDown();
    }

    // The side widths of the first row after a continuous layout of script.
    Widths lay_out(const std::string& script, float zoom = 1)
    {
        run(script);
        auto bitmap = lorv::create_bitmap(64, 64, 32);
        lorv::ImageDeviceContext dc(bitmap);
        ViewPlacement placement;
        placement.zoom = zoom;
        draw_continuous(dc, placement);
        Widths w;
        for (const SymbolRecord& s : row_symbols(0)) {
            w.left.push_back(s.left_width);
            w.right.push_back(s.right_width);
        }
        return w;
    }
    Widths lay_out_afresh(const std::string& script, float zoom = 1)
    {
        forget_measured_texts();
        return lay_out(script, zoom);
    }
};

std::string score(const std::string& fonts, const std::string& words = "Hal-le-lu-jah_ praise the long night")
{
    return "X:1\n" + fonts +
        "M:4/4\nL:1/8\nK:C\n\"Am7\"A2 \"G/B\"B2 \"C\"c2 \"Dsus4\"d2|\"E\"e2 f2 g2 a2|\nw:" + words + "\n";
}

TEST_F(TextMeasureCache, KeptWidthsAreThoseOfTheFontAndTextLaidOut)
{
    struct Case {
        const char* what;
        std::string before, after;
        float zoom_before = 1, zoom_after = 1;
    };
    const Case cases[] = {
        {"vocal font size", score("%%vocalfont Times-Roman 13\n"), score("%%vocalfont Times-Roman 24\n")},
        {"vocal font face", score("%%vocalfont Times-Roman 18\n"), score("%%vocalfont Courier 18\n")},
        {"vocal font weight", score("%%vocalfont Times-Roman 18 400\n"), score("%%vocalfont Times-Roman 18 900\n")},
        {"vocal font italic", score("%%vocalfont Times-Roman 18 400 0\n"), score("%%vocalfont Times-Roman 18 400 1\n")},
        {"chord font size", score("%%gchordfont Helvetica 10\n"), score("%%gchordfont Helvetica 22\n")},
        {"syllables", score("", "la la la la"), score("", "Wide-ly wan-der-ing sy-lla-bles")},
        {"zoom", score(""), score(""), 1, 3.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forget_measured_texts();
        const Widths before = lay_out(c.before, c.zoom_before);
        ASSERT_FALSE(before.left.empty());
        // Each in turn after the other has been kept: both as measured afresh.
        const Widths after = lay_out(c.after, c.zoom_after);
        EXPECT_EQ(after, lay_out_afresh(c.after, c.zoom_after));
        EXPECT_EQ(lay_out(c.before, c.zoom_before), lay_out_afresh(c.before, c.zoom_before));
        // The change shows in the widths, or the case proves nothing.
        if (c.zoom_before == c.zoom_after) {
            EXPECT_NE(before, after);
        }
    }
}

}   // namespace
