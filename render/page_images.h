#pragma once
// Pictures of the laid-out score, as the page view and the screen editor draw
// it, for the render_score tool and the pixel tests: each page of the paged
// layout, or the continuous line of screen editing, as an image. The score is
// the one the last engine run left; zoom is device pixels per point.
//
// aa_factor 2, 4 or 8 draws each picture through the supersampling renderer
// (grey levels, black ink on white); 1, or any other factor, draws directly
// in the score's colours.
#include <QImage>
#include <vector>

namespace lorv {
class DeviceContext;
}

// Paginates and draws every page (at most 100), white pages with their frame.
std::vector<QImage> render_page_images(float zoom, int aa_factor = 1);
// Pixels one picture may hold, with the supersampling renderer's samples
// counted: 128 MB at 32 bits.
constexpr long long largest_picture_pixels = 1LL << 25;
// The continuous line of every voice (with its staff-end symbol), as tall as
// the rows and as wide as the line, cut at max_width pixels and cut further
// to largest_picture_pixels.
QImage render_continuous_image(float zoom, int max_width = 30000, int aa_factor = 1);
// Every page drawn on dc (a printer page each, zoom device pixels per point);
// new_page is called between pages. Returns the page count.
int draw_all_pages(lorv::DeviceContext& dc, float zoom, void (*new_page)(void*), void* context);
