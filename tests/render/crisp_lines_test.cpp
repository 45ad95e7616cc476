// Staff lines on the pixel grid of the pictures the views show: at every zoom
// and supersampling factor, on pages and on the continuous line.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "crisp_staff.h"
#include "marks_fixture.h"
#include "notation/format.h"
#include "render/page_images.h"
#include "render/staff_draw.h"
#include "score_run.h"

namespace {

using crisp_staff::expect_crisp_staff;

class CrispLines : public ScoreRun {};

constexpr float zooms[] = {0.5f, 0.75f, 1, 1.5f, 2};
constexpr int factors[] = {1, 4};

TEST_F(CrispLines, StaffLinesFillWholeRowsOnPagesAndTheContinuousLine)
{
    // Notes inside the staff: a ledger line is drawn wider and would pass for a staff line.
    run("X:1\nL:1/4\nK:C\nE F G A|B c d e|f e d c|B A G F|]\n");
    for (const float zoom : zooms)
        for (const int factor : factors) {
            SCOPED_TRACE("zoom " + std::to_string(zoom) + ", factor " + std::to_string(factor));
            const std::vector<QImage> pages = render_page_images(zoom, factor);
            ASSERT_FALSE(pages.empty());
            {
                SCOPED_TRACE("page view");
                expect_crisp_staff(pages[0].convertToFormat(QImage::Format_RGB32), zoom, current_format.scale);
            }
            {
                SCOPED_TRACE("continuous line");
                expect_crisp_staff(render_continuous_image(zoom, 30000, factor).convertToFormat(QImage::Format_RGB32),
                                   zoom, 1);
            }
            if (HasFailure())
                return;
        }
}

// Heads on the pixel grid: drawn on a recording context with the grid of a
// factor-4 picture at a zoom that puts the lines off it.
class CrispHeads : public MarksTest {
protected:
    void TearDown() override
    {
        graphics.pixel_grid = 0;
        MarksTest::TearDown();
    }
};

// Device rows covered by the stroke of the recorded FillRect call.
float rect_middle_y(const lorv::RecordedCall& c) { return 0.5f * static_cast<float>(c.args[1] + c.args[3]); }
float rect_middle_x(const lorv::RecordedCall& c) { return 0.5f * static_cast<float>(c.args[0] + c.args[2]); }

TEST_F(CrispHeads, HeadsSitOnTheirSnappedLinesAndKeepTheirStems)
{
    constexpr float zoom = 4 * 1.37f;
    graphics.zoom = zoom;
    graphics.pixel_grid = 4;
    ps_setlinewidth(0.8f);
    ps_moveto(0, 0);
    draw_staff_lines(200);
    const auto lines = rec.calls_named("FillRect");
    ASSERT_EQ(lines.size(), 5u);
    // Device middles of the snapped lines at y = 0, 6, ... 24 (no y flip here).
    std::vector<float> line_y;
    for (const auto& c : lines)
        line_y.push_back(rect_middle_y(c));
    std::sort(line_y.begin(), line_y.end());

    float largest_shift = 0;
    for (int pitch = 18; pitch <= 26; ++pitch) {   // E on the bottom line to f on the top one
        SCOPED_TRACE("pitch " + std::to_string(pitch));
        line_symbols.clear();
        SymbolRecord& s = note(50, pitch, 48, 1);
        rec.clear();
        draw_note(s.x, 5, 50, s, 1, s.gchord_base);
        const int y = static_cast<int>(head_y(pitch));
        const float expected = y % 6 == 0
            ? line_y[static_cast<std::size_t>(y / 6)]
            : 0.5f * (line_y[static_cast<std::size_t>(y / 6)] + line_y[static_cast<std::size_t>(y / 6 + 1)]);
        largest_shift = std::max(largest_shift, std::fabs(expected - static_cast<float>(y) * zoom));
        // The head's outline starts at its anchor.
        const auto& calls = rec.calls();
        const auto path = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.name == "BeginPath"; });
        ASSERT_NE(path, calls.end());
        ASSERT_NE(path, calls.begin());
        const auto& anchor = *(path - 1);
        ASSERT_EQ(anchor.name, "MoveTo");
        EXPECT_NEAR(static_cast<float>(anchor.args[1]), expected, 1.0f);
        // The stem, a stroke of whole pixels, stands 3.5 right of the anchor.
        const auto stems = rec.calls_named("FillRect");
        ASSERT_EQ(stems.size(), 1u);
        EXPECT_NEAR(rect_middle_x(stems[0]), static_cast<float>(anchor.args[0]) + 3.5f * zoom, 1.0f);
    }
    // The fixture shows the fault: some line lies well off its exact place.
    EXPECT_GE(largest_shift, 1.0f);
}

}   // namespace
