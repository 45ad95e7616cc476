// A standardtab page through the whole pipeline (engine, layout, page view):
// six lines, frets between them, the rhythm under them, chord names over them.
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "page_pixels.h"
#include "render/tab_draw.h"
#include "score_run.h"

namespace {

class TabPixels : public ScoreRun {
protected:
    void TearDown() override
    {
        set_tab_chord_diagram(nullptr);
        ScoreRun::TearDown();
    }

    QImage page(const std::string& text)
    {
        run(text);
        return first_page_image(zoom);
    }

    static std::string fixture(const char* name)
    {
        std::ifstream in(std::string(LORV_TEST_DATA) + "/tab/" + name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // The rows of the first system's six lines, top to bottom.
    static std::vector<int> tab_rows(const QImage& image) { return line_rows(image, 6); }

    static int ink_in(const QImage& image, int y1, int y2)
    {
        int n = 0;
        for (int y = std::max(y1, 0); y < std::min(y2, image.height()); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += ink(image, x, y);
        return n;
    }

    const float zoom = 4;
};

TEST_F(TabPixels, StandardtabPage)
{
    const std::string text = fixture("standard.abc");
    ASSERT_FALSE(text.empty());
    const QImage plain = page(text);
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(console.text().find("Syntax error"), std::string::npos) << console.text();
    const std::vector<int> rows = tab_rows(plain);
    ASSERT_EQ(rows.size(), 6u);
    const float unit = zoom * current_format.scale;
    EXPECT_NEAR(rows[1] - rows[0], current_format.tabstringsep * unit, 1.0f);

    // Fret numbers between the lines (more ink than the lines' own rows), the
    // rhythm under the bottom line, chord names and texts over the top line.
    int between = 0;
    for (int k = 0; k + 1 < 6; ++k)
        between += ink_in(plain, rows[k] + 2, rows[k + 1] - 1);
    EXPECT_GT(between, 400);
    const int rhythm = static_cast<int>((current_format.tabstringsep + current_format.tabstemheight) * unit);
    EXPECT_GT(ink_in(plain, rows[5] + 2, rows[5] + rhythm + 2), 300);
    const int over = static_cast<int>((current_format.gchordspace + 2 * current_format.gchordfont.size) * unit);
    EXPECT_GT(ink_in(plain, rows[0] - over, rows[0] - 1), 100);

    // Known chord names become diagrams, drawn over the lines only.
    set_tab_chord_diagram([](const char* name, float x, float base) {
        if (std::string(name) != "C" && std::string(name) != "G")
            return false;
        ps_moveto(x, base);
        ps_newpath();
        ps_rlineto(12, 0);
        ps_rlineto(0, 12);
        ps_rlineto(-12, 0);
        ps_rlineto(0, -12);
        ps_fill();
        return true;
    });
    const QImage diagrams = page(text);
    ASSERT_EQ(diagrams.size(), plain.size());
    int changed = 0, lowest = 0;
    for (int y = 0; y <= rows[5] + rhythm; ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != diagrams.pixel(x, y)) {
                ++changed;
                lowest = std::max(lowest, y);
            }
    EXPECT_GT(changed, static_cast<int>(2 * 12 * 12 * unit * unit * 0.8f));
    EXPECT_LT(lowest, rows[0]);
}

}   // namespace
