#include "render/page_images.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "notation/engine_flags.h"
#include "notation/format.h"
#include "platform/device_context_painter.h"
#include "render/antialias.h"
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

bool supersampled(int aa_factor) { return aa_factor == 2 || aa_factor == 4 || aa_factor == 8; }

// The picture of draw over the w x h pixels of target through the
// supersampling renderer, at the zoom of the pass already started on target;
// a null image when the renderer made none.
QImage antialiased_picture(lorv::DeviceContext& target, int w, int h, int aa_factor,
                           std::function<void(lorv::DeviceContext&)> draw)
{
    const lorv::BitmapRef picture =
        render_antialiased(target, lorv::Rect{0, 0, w, h}, aa_factor, graphics_layer_scene(std::move(draw)));
    graphics.dc = nullptr;
    return picture ? std::move(picture->image) : QImage();
}

// The screen editor's settings before it draws the continuous line.
void start_continuous_pass()
{
    ps_reset_gdi_objects();
    first_line_flag = 1;
    first_meter_flag = 1;
    bar_number_counter = current_format.barnumberfirst;
    current_voice = 0;
}

}  // namespace

std::vector<QImage> render_page_images(float zoom, int aa_factor)
{
    std::vector<QImage> pages;
    const int w = pixels(current_format.pagewidth, zoom);
    const int h = pixels(current_format.pageheight, zoom);
    auto bitmap = lorv::create_bitmap(w, h, 32);
    lorv::ImageDeviceContext dc(bitmap);
    start_pass(&dc, zoom);
    const int count = paginate_score(&dc);
    for (int p = 1; p <= count; ++p) {
        start_pass(&dc, zoom);
        if (supersampled(aa_factor)) {
            QImage picture =
                antialiased_picture(dc, w, h, aa_factor, [p](lorv::DeviceContext& d) { draw_paged_page(p, &d); });
            if (!picture.isNull()) {
                pages.push_back(std::move(picture));
                continue;
            }
            start_pass(&dc, zoom);
        }
        dc.fill_rect(lorv::Rect{0, 0, w, h}, lorv::create_solid_brush(ground));
        draw_paged_page(p, &dc);
        pages.push_back(bitmap->image.copy());
    }
    graphics.dc = nullptr;
    return pages;
}

QImage render_continuous_image(float zoom, int max_width, int aa_factor)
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
    start_continuous_pass();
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
    QImage picture;
    if (supersampled(aa_factor)) {
        // The renderer's own target: its pictures have this depth.
        auto target = lorv::create_bitmap(1, 1, 32);
        lorv::ImageDeviceContext target_dc(target);
        start_pass(&target_dc, zoom);
        picture = antialiased_picture(target_dc, w, h, aa_factor, [](lorv::DeviceContext& d) {
            start_continuous_pass();
            redraw_stored_layout(&d);
        });
    }
    if (picture.isNull()) {
        auto bitmap = lorv::create_bitmap(w, h, 32);
        lorv::ImageDeviceContext dc(bitmap);
        dc.fill_rect(lorv::Rect{0, 0, w, h}, lorv::stock_brush(lorv::StockObject::WhiteBrush));
        start_pass(&dc, zoom);
        start_continuous_pass();
        redraw_stored_layout(&dc);
        ps_unselect_gdi_objects();
        graphics.dc = nullptr;
        picture = bitmap->image.copy();
    }
    output_mode = saved_mode;
    current_format.barsperstaff = saved_bars;
    return picture;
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
