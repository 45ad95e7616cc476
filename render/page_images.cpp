#include "render/page_images.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "notation/format.h"
#include "platform/device_context_painter.h"
#include "render/antialias.h"
#include "render/layout_geometry.h"
#include "render/score_layout.h"

namespace {

// Grey ground, as the page view shows what lies outside a page.
constexpr lorv::Rgb ground{150, 150, 150};

// Truncated as the device coordinates are, so the page covers the whole picture.
int pixels(float points, float zoom) { return std::max(1, static_cast<int>(points * zoom)); }

bool supersampled(int aa_factor) { return aa_factor == 2 || aa_factor == 4 || aa_factor == 8; }

// The picture of draw over the w x h pixels of target through the
// supersampling renderer at zoom; a null image when the renderer made none.
QImage antialiased_picture(lorv::DeviceContext& target, float zoom, int w, int h, int aa_factor,
                           std::function<void(lorv::DeviceContext&)> draw)
{
    const GraphicsTargetGuard pass(&target, ViewPlacement{zoom, 0, 0, 0, 1});
    const lorv::BitmapRef picture =
        render_antialiased(target, lorv::Rect{0, 0, w, h}, aa_factor, graphics_layer_scene(std::move(draw)));
    return picture ? std::move(picture->image) : QImage();
}

}   // namespace

std::vector<QImage> render_page_images(float zoom, int aa_factor)
{
    std::vector<QImage> pages;
    const int w = pixels(current_format.pagewidth, zoom);
    const int h = pixels(current_format.pageheight, zoom);
    auto bitmap = lorv::create_bitmap(w, h, 32);
    lorv::ImageDeviceContext dc(bitmap);
    const ViewPlacement placement{zoom, 0, 0, 0, 1};
    const int count = paginate(dc, placement);
    for (int p = 1; p <= count; ++p) {
        if (supersampled(aa_factor)) {
            QImage picture = antialiased_picture(dc, zoom, w, h, aa_factor,
                                                 [p](lorv::DeviceContext& d) { draw_page(p, d, current_placement()); });
            if (!picture.isNull()) {
                pages.push_back(std::move(picture));
                continue;
            }
        }
        dc.fill_rect(lorv::Rect{0, 0, w, h}, lorv::create_solid_brush(ground));
        draw_page(p, dc, placement);
        pages.push_back(bitmap->image.copy());
    }
    return pages;
}

QImage render_continuous_image(float zoom, int max_width, int aa_factor)
{
    // The first pass lays out (and draws what a small window shows); the
    // picture is then drawn again from the stored layout at its full size.
    auto probe = lorv::create_bitmap(64, 64, 32);
    lorv::ImageDeviceContext probe_dc(probe);
    const ViewPlacement placement{zoom, 0, 0, 0, 1};
    const int below = draw_continuous(probe_dc, placement, ContinuousDraw::new_layout);

    int w = std::min(pixels(continuous_extent().width + 30, zoom), max_width);
    int h = std::max(1, below + static_cast<int>(30 * zoom));
    // A long line of many voices would take gigabytes: the picture keeps the
    // start of the line that fits (the views draw a window of it instead).
    const long long samples = supersampled(aa_factor) ? static_cast<long long>(aa_factor) * aa_factor : 1;
    const long long budget = std::max(1LL, largest_picture_pixels / samples);
    if (static_cast<long long>(w) * h > budget) {
        h = static_cast<int>(std::min<long long>(h, budget));
        w = static_cast<int>(std::max(1LL, budget / h));
    }
    QImage picture;
    if (supersampled(aa_factor)) {
        // The renderer's own target: its pictures have this depth.
        auto target = lorv::create_bitmap(1, 1, 32);
        lorv::ImageDeviceContext target_dc(target);
        picture = antialiased_picture(target_dc, zoom, w, h, aa_factor, [](lorv::DeviceContext& d) {
            draw_continuous(d, current_placement(), ContinuousDraw::stored);
        });
    }
    if (picture.isNull()) {
        auto bitmap = lorv::create_bitmap(w, h, 32);
        lorv::ImageDeviceContext dc(bitmap);
        dc.fill_rect(lorv::Rect{0, 0, w, h}, lorv::stock_brush(lorv::StockObject::WhiteBrush));
        draw_continuous(dc, placement, ContinuousDraw::stored);
        picture = bitmap->image.copy();
    }
    return picture;
}

int draw_all_pages(lorv::DeviceContext& dc, float zoom, void (*new_page)(void*), void* context)
{
    const ViewPlacement placement{zoom};
    const int count = paginate(dc, placement);
    for (int p = 1; p <= count; ++p) {
        if (p > 1 && new_page)
            new_page(context);
        draw_page(p, dc, placement);
    }
    return count;
}
