/*
 * Measures the tune once in paged mode, splits the measured lines into pages, and later draws a
 * single page from that stored result. The measuring run fills PagedLayout through output_tune,
 * and the split turns its line heights into first-line indexes. Drawing relies on those indexes,
 * so pagination has to come first. Both entry points set global output state, put output_mode back
 * at the end and draw between ps_gsave and ps_grestore.
 */
#include "render/output_pages.h"

#include <algorithm>

#include "notation/diagnostics.h"
#include "notation/engine_flags.h"
#include "notation/format.h"
#include "notation/heading.h"
#include "notation/output_channel.h"
#include "render/geometry.h"
#include "render/graphics.h"
#include "render/output.h"
#include "render/page_frame.h"
#include "render/score_layout.h"

namespace {

// The view resets the carried bars before each paged run and page drawing.
void reset_carried_bars()
{
    for (int v = 0; v < std::clamp(voice_count, 0, voice_capacity); ++v) {
        voice_table[v].carry_bar_kind = 8;
        voice_table[v].carry_ending = 0;
        voice_table[v].carry_bar_number = 0;
    }
}

// Sums every voice slot; voices not shown hold 0 and add nothing.
float line_height(int line)
{
    float h = 0;
    for (float e : PagedLayout.voice_extent[line])
        h += e;
    return h;
}

}   // namespace

int paginate_paged_layout(float heading_height)
{
    const FormatParams& f = current_format;
    const float available = f.pageheight - f.topmargin - f.botmargin;
    const int lines = std::clamp(PagedLayout.line_count, 0, paged_line_capacity);
    int pages = 1;
    PagedLayout.page_first_line[1] = 1;
    float remaining = available - heading_height - first_page_reserve;
    int line = 1;
    for (; line <= lines; ++line) {
        const float h = line_height(line);
        // A line taller than a page stays on a page that holds no line yet.
        if (h > remaining && line > PagedLayout.page_first_line[pages]) {
            if (pages == paged_page_capacity) {
                print_warning("Too many pages for the page view: only the first 100 are shown", "");
                note_layout_cut_pages();
                break;
            }
            PagedLayout.page_first_line[++pages] = line;
            remaining = available - h;
        } else {
            remaining -= h;
        }
    }
    // The line after the last page's lines: a stop for the last page.
    PagedLayout.page_first_line[pages + 1] = line;
    PagedLayout.page_top_offset.fill(0);
    PagedLayout.page_count = pages;
    return pages;
}

int paginate_score(lorv::DeviceContext* target)
{
    const OutputMode saved_mode = output_mode;
    output_mode = OutputMode::paged;
    reset_carried_bars();
    measure_only = 1;
    PagedLayout.current_page = 1;
    PagedLayout.line_count = 0;
    first_line_flag = 1;
    first_meter_flag = 1;

    graphics.dc = target;
    ps_reset_gdi_objects();
    ps_gsave();
    current_voice = 0;
    bar_number_counter = current_format.barnumberfirst;
    draw_tune_heading(nullptr);
    // Taken before output_tune, which moves the origin further down.
    const float heading_height = -graphics.trans_y - current_format.topmargin;
    output_tune(target);
    ps_grestore();
    ps_unselect_gdi_objects();
    measure_only = 0;
    output_mode = saved_mode;
    return paginate_paged_layout(heading_height);
}

void draw_paged_page(int page, lorv::DeviceContext* target)
{
    // Leaves before any global state is touched.
    if (page < 1 || page > PagedLayout.page_count)
        return;
    const OutputMode saved_mode = output_mode;
    output_mode = OutputMode::paged;
    // Set before begin_page and the redraw, which both depend on the current page.
    PagedLayout.current_page = page;
    page_number = page;
    reset_carried_bars();
    if (page == 1) {
        first_line_flag = 1;
        first_meter_flag = 1;
    }
    graphics.dc = target;
    ps_reset_gdi_objects();
    ps_gsave();
    current_voice = 0;
    bar_number_counter = current_format.barnumberfirst;
    begin_page();
    if (page == 1)
        draw_tune_heading(nullptr);
    redraw_stored_layout(target);
    end_page();
    ps_grestore();
    ps_unselect_gdi_objects();
    output_mode = saved_mode;
}
