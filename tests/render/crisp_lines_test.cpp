// Staff lines on the pixel grid of the pictures the views show: at every zoom
// and supersampling factor, on pages and on the continuous line.
#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "crisp_staff.h"
#include "notation/format.h"
#include "render/page_images.h"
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

}   // namespace
