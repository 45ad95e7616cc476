#include "render/page_images.h"

#include <algorithm>
#include <cmath>

#include "notation/engine_flags.h"
#include "notation/format.h"
#include "platform/device_context_painter.h"
#include "render/geometry.h"
#include "render/graphics.h"
#include "render/output.h"
#include "render/output_pages.h"

namespace {

// Grey ground, as the page view shows what lies outside a page.
constexpr lorv::Rgb ground{150, 150, 150};

void start_pass(lorv::DeviceContext* dc, float zoom)
{
    graphics.dc = dc;
    graphics.zoom = zoom;
    graphics.flip_y = 1;
    graphics.view_off_x = 0;
    graphics.view_off_y = 0;
    graphics.trans_x = 0;
    graphics.trans_y = 0;
    graphics.scale_x = 1;
    graphics.scale_y = 1;
    dc->set_bk_mode(lorv::BkMode::Transparent);
}

// Truncated as the device coordinates are, so the page covers the whole picture.
int pixels(float points, float zoom) { return std::max(1, static_cast<int>(points * zoom)); }

}  // namespace

std::vector<QImage> render_page_images(float zoom)
{
    std::vector<QImage> pages;
    const int w = pixels(current_format.pagewidth, zoom);
    const int h = pixels(current_format.pageheight, zoom);
    auto bitmap = lorv::create_bitmap(w, h, 32);
    lorv::ImageDeviceContext dc(bitmap);
    start_pass(&dc, zoom);
    const int count = paginate_score(&dc);
    for (int p = 1; p <= count; ++p) {
        dc.fill_rect(lorv::Rect{0, 0, w, h}, lorv::create_solid_brush(ground));
        start_pass(&dc, zoom);
        draw_paged_page(p, &dc);
        pages.push_back(bitmap->image.copy());
    }
    graphics.dc = nullptr;
    return pages;
}

QImage render_continuous_image(float zoom, int max_width)
{
    const int saved_mode = output_mode;
    output_mode = 1;
    // As the screen editor draws: the continuous row never breaks by bar count.
    const int saved_bars = current_format.barsperstaff;
    current_format.barsperstaff = 0;
    for (int v = 0; v < std::clamp(voice_count, 0, voice_capacity); ++v) {
        append_staff_end(v);
        voice_table[v].carry_bar_kind = 8;
        voice_table[v].carry_ending = 0;
        voice_table[v].carry_bar_number = 0;
    }

    // The first pass lays out (and draws what a small window shows); the
    // picture is then drawn again from the stored layout at its full size.
    auto probe = lorv::create_bitmap(64, 64, 32);
    lorv::ImageDeviceContext probe_dc(probe);
    start_pass(&probe_dc, zoom);
    ps_reset_gdi_objects();
    first_line_flag = 1;
    first_meter_flag = 1;
    bar_number_counter = current_format.barnumberfirst;
    current_voice = 0;
    output_tune(&probe_dc);
    ps_unselect_gdi_objects();
    const float bottom = graphics.trans_y;

    float right = 0;
    for (int r = 0; r <= last_row && r < display_row_capacity; ++r) {
        const int n = std::min(RowSymbolCount[r], static_cast<int>(laid_out_symbols[r].size()));
        if (n > 0)
            right = std::max(right, laid_out_symbols[r][n - 1].x + VoiceRowOrigins[r].origin_x);
    }
    const int w = std::min(pixels(right + 30, zoom), max_width);
    const int h = pixels(-bottom + 30, zoom);
    auto bitmap = lorv::create_bitmap(w, h, 32);
    lorv::ImageDeviceContext dc(bitmap);
    dc.fill_rect(lorv::Rect{0, 0, w, h}, lorv::stock_brush(lorv::StockObject::WhiteBrush));
    start_pass(&dc, zoom);
    ps_reset_gdi_objects();
    first_line_flag = 1;
    first_meter_flag = 1;
    bar_number_counter = current_format.barnumberfirst;
    current_voice = 0;
    redraw_stored_layout(&dc);
    ps_unselect_gdi_objects();
    graphics.dc = nullptr;
    output_mode = saved_mode;
    current_format.barsperstaff = saved_bars;
    return bitmap->image.copy();
}

int draw_all_pages(lorv::DeviceContext& dc, float zoom, void (*new_page)(void*), void* context)
{
    start_pass(&dc, zoom);
    const int count = paginate_score(&dc);
    for (int p = 1; p <= count; ++p) {
        if (p > 1 && new_page)
            new_page(context);
        start_pass(&dc, zoom);
        draw_paged_page(p, &dc);
    }
    graphics.dc = nullptr;
    return count;
}
