// The stored layout as the hit tests and views read it: rows of the
// continuous line, device spans, beam groups and the pages' lines.
#include <cmath>
#include <string>

#include "engine/engine_entry.h"
#include "platform/device_context_painter.h"
#include "render/output.h"
#include "score_run.h"

namespace {

class LayoutGeometry : public ScoreRun {
protected:
    // The layout that the queries read is stored as a by-product of drawing, so the line is drawn
    // once into a throwaway bitmap. Its 64 by 64 pixels have no bearing on the tests, which look
    // at the stored layout and not at the picture.
    void lay_out_line(const std::string& script)
    {
        run(script);
        auto bitmap = lorv::create_bitmap(64, 64, 32);
        lorv::ImageDeviceContext dc(bitmap);
        draw_continuous(dc);
    }
};

// The queries must answer for rows, pages and lines that do not exist: voice -1, an empty symbol
// list, zero sizes. An empty range is one whose first is greater than its last, so a loop from
// first to last runs zero times.
TEST_F(LayoutGeometry, NothingLaidOutGivesEmptyAnswers)
{
    EXPECT_EQ(row_count(), 0);
    // Covers a negative row, the first rows while none is laid out, the row just past the table's
    // capacity, and one far beyond it.
    for (int row : {-1, 0, 1, display_row_capacity, 1 << 30}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(row_voice(row), -1);
        EXPECT_TRUE(row_symbols(row).empty());
        EXPECT_EQ(row_origin(row).origin_y, 0);
        const SymbolRange none = symbols_in_device_span(row, 0, 1000);
        EXPECT_GT(none.first, none.last);
    }
    EXPECT_EQ(page_count(), 0);
    const LineRange lines = page_lines(1);
    EXPECT_GT(lines.first, lines.last);
    EXPECT_EQ(paged_line_height(1), 0);
    EXPECT_EQ(continuous_extent().width, 0);
}

TEST_F(LayoutGeometry, RowsOfTheContinuousLine)
{
    lay_out_line("X:1\nM:4/4\nL:1/8\nK:C\nV:1\nCDEF GABc|c8|\nV:2 clef=bass\nC,8|C,8|\n");
    ASSERT_EQ(row_count(), 2);
    EXPECT_EQ(row_voice(0), 0);
    EXPECT_EQ(row_voice(1), 1);
    EXPECT_EQ(row_voice(2), -1);
    EXPECT_TRUE(row_symbols(2).empty());
    float right = 0;
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const auto symbols = row_symbols(row);
        ASSERT_FALSE(symbols.empty());
        EXPECT_EQ(symbols.back().type, STAFF_END);
        // Symbol positions count from the row's origin, so the origin is added before rows are
        // compared. The rightmost staff end gives the width of the whole line.
        right = std::max(right, symbols.back().x + row_origin(row).origin_x);
    }
    // Heights grow upwards: the second row lies lower and has the smaller origin. The depth is
    // therefore the top of the first row minus the bottom of the last.
    EXPECT_LT(row_origin(1).origin_y, row_origin(0).origin_y);
    EXPECT_FLOAT_EQ(continuous_extent().width, right);
    EXPECT_FLOAT_EQ(continuous_extent().depth, row_origin(0).top_y - row_origin(1).bottom_y);
}

TEST_F(LayoutGeometry, DeviceSpansAndBeamGroups)
{
    lay_out_line("X:1\nM:4/4\nL:1/8\nK:C\nCDEF GABc|c8|\n");
    ASSERT_EQ(row_count(), 1);
    const auto symbols = row_symbols(0);
    const int n = static_cast<int>(symbols.size());
    const float origin = row_origin(0).origin_x;

    // The whole row, nothing past its end.
    const SymbolRange all = symbols_in_device_span(0, -100000, 100000);
    EXPECT_EQ(all.first, 0);
    EXPECT_EQ(all.last, n - 1);
    const SymbolRange past = symbols_in_device_span(0, 100000, 100010);
    EXPECT_GT(past.first, past.last);

    // One device pixel over each note finds that note alone (zoom 1).
    int notes = 0;
    // The bounds leave out the first and the last symbol of the row, the last being the staff end.
    for (int k = 1; k + 1 < n; ++k) {
        if (symbols[k].type != NOTE)
            continue;
        SCOPED_TRACE(k);
        ++notes;
        // Floor gives the pixel that contains the note's position; the span of px to px + 1 is one
        // pixel wide.
        const int px = static_cast<int>(std::floor(origin + symbols[k].x));
        const SymbolRange one = symbols_in_device_span(0, px, px + 1);
        EXPECT_EQ(one.first, k);
        EXPECT_EQ(one.last, k);
    }
    // Eight quavers in the first bar and the long c8 in the second.
    EXPECT_EQ(notes, 9);

    // The inner quavers of each group of four widen to their group.
    int inner = 0;
    for (int k = 0; k < n; ++k) {
        // Keeps only notes inside a beam. Each group of four has two of them, which makes the four
        // counted below; the c8 falls out because it starts or ends a group itself.
        if (symbols[k].type != NOTE || symbols[k].beam_start || symbols[k].beam_end)
            continue;
        SCOPED_TRACE(k);
        ++inner;
        const int start = beam_group_start(0, k);
        const int end = beam_group_end(0, k);
        EXPECT_TRUE(symbols[start].beam_start);
        EXPECT_TRUE(symbols[end].beam_end);
        // Four notes with nothing between them, so the last index is three above the first.
        EXPECT_EQ(end - start, 3);
        EXPECT_LE(start, k);
        EXPECT_GE(end, k);
    }
    EXPECT_EQ(inner, 4);
    // Indexes outside the row are cut to it.
    EXPECT_EQ(beam_group_start(0, -5), 0);
    EXPECT_EQ(beam_group_end(0, 1 << 20), n - 1);
}

TEST_F(LayoutGeometry, PagesTakeTheLinesInOrder)
{
    std::string script = "X:1\nT:Pages\nM:4/4\nL:1/4\n%%barsperstaff 1\nK:C\n";
    // With one bar per staff, 60 bars give enough lines to need more than one page.
    for (int bar = 0; bar < 60; ++bar)
        script += "CDEF|\n";
    run(script);
    auto bitmap = lorv::create_bitmap(64, 64, 32);
    lorv::ImageDeviceContext dc(bitmap);
    const int pages = paginate(dc);
    ASSERT_GT(pages, 1);
    EXPECT_EQ(page_count(), pages);
    const float room = current_format.pageheight - current_format.topmargin - current_format.botmargin;
    // Pages and lines are numbered from 1. Each page has to begin at next, the line after the
    // previous page's last, so no line is skipped or placed twice; after the loop next is one past
    // the line count.
    int next = 1;
    for (int p = 1; p <= pages; ++p) {
        SCOPED_TRACE(p);
        const LineRange lines = page_lines(p);
        EXPECT_EQ(lines.first, next);
        ASSERT_LE(lines.first, lines.last);
        float height = 0;
        for (int line = lines.first; line <= lines.last; ++line) {
            EXPECT_GT(paged_line_height(line), 0);
            height += paged_line_height(line);
        }
        // A page's lines must fit between the top and bottom margins.
        EXPECT_LE(height, room);
        next = lines.last + 1;
    }
    EXPECT_EQ(next, PagedLayout.line_count + 1);
    // Page 0 and the page after the last answer with an empty range.
    EXPECT_GT(page_lines(0).first, page_lines(0).last);
    EXPECT_GT(page_lines(pages + 1).first, page_lines(pages + 1).last);
    EXPECT_EQ(paged_line_height(PagedLayout.line_count + 1), 0);
}

}   // namespace
