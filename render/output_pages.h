#pragma once
// The page view's use of the paged layout: one measuring run that fills
// PagedLayout, the split of its lines into pages, and the drawing of a page.
namespace lorv {
class DeviceContext;
}

// The extra room the first page keeps below the heading.
constexpr float first_page_reserve = 28.35f;

// Lays the tune out in paged mode without drawing (output_mode 2 and
// measure_only for the run; the tune heading first) and splits the lines into
// pages. Returns the page count. target measures the texts; it may be null.
int paginate_score(lorv::DeviceContext* target);
// Splits the lines of PagedLayout into pages whose height is the page less its
// top and bottom margins; page 1 also holds the heading. A layout that needs
// more than 100 pages is reported on the console and keeps the first 100.
int paginate_paged_layout(float heading_height);
// begin_page, the tune heading on page 1, the page's lines, end_page.
void draw_paged_page(int page, lorv::DeviceContext* target);
