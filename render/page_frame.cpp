/*
 * Draws what surrounds the music on a page: white ground, emblem, header and page number.
 * begin_page runs before the page's lines and leaves the origin moved for them, while end_page
 * runs after them and goes back to the page corner. Both take the page from
 * PagedLayout.current_page, so the caller sets that first.
 */
#include "render/page_frame.h"

#include <algorithm>
#include <string>

#include "notation/format.h"
#include "notation/output_channel.h"
#include "render/glyphs.h"
#include "render/graphics.h"
#include "render/output.h"

const char* const page_header_text = "Lorv";

namespace {

constexpr float header_baseline = 19.845f;
constexpr float header_size = 14.175f;
constexpr float emblem_scale = 8;
constexpr float emblem_left = 28.35f;
constexpr float emblem_below = 56.7f;
constexpr float top_offset_limit = 85.05f;

// A page number outside the table gives no offset instead of reading past the array.
float current_top_offset()
{
    const int page = PagedLayout.current_page;
    if (page < 1 || page > paged_page_capacity)
        return 0;
    return PagedLayout.page_top_offset[page];
}

}   // namespace

void draw_page_background()
{
    const FormatParams& f = current_format;
    ps_gsave();
    // Drawn from the page corner whatever the origin was; ps_grestore brings the caller's origin
    // back.
    graphics.trans_x = 0;
    graphics.trans_y = 0;
    ps_moveto(0, 0);
    ps_newpath();
    ps_rlineto(f.pagewidth, 0);
    ps_rlineto(0, -f.pageheight);
    ps_rlineto(-f.pagewidth, 0);
    ps_rlineto(0, f.pageheight);
    ps_setrgbcolor(255, 255, 255);
    ps_fill();
    ps_setrgbcolor(0, 0, 0);
    ps_grestore();
}

void begin_page()
{
    const FormatParams& f = current_format;
    draw_page_background();

    // On a 600 by 800 page this gives x 271.65 and y -456.7.
    const float ex = f.pagewidth * 0.5f - emblem_left;
    const float ey = -(f.pageheight * 0.5f + emblem_below);
    ps_gsave();
    ps_translate(ex, ey);
    ps_scale(emblem_scale, emblem_scale);
    draw_page_emblem(0);
    ps_scale(1 / emblem_scale, 1 / emblem_scale);
    ps_translate(-ex, -ey);
    ps_grestore();

    ps_setfont(header_size, f.textfont.face);
    ps_translate(f.pagewidth * 0.5f, -header_baseline);
    if (page_header_text[0] != '\0')
        ps_cshow(page_header_text);
    // Undone by hand, since the moves below must start from the page's left edge and outlast this
    // function.
    ps_translate(-f.pagewidth * 0.5f, header_baseline);

    skip_vertical(f.topmargin);
    skip_vertical(std::min(current_top_offset(), top_offset_limit));
    block_height = 0;
    ps_translate(f.leftmargin, 0);
}

void end_page()
{
    const FormatParams& f = current_format;
    if (!f.showpagenumber)
        return;
    // The origin stays at the corner afterwards, so no music can follow without a restore by the
    // caller.
    graphics.trans_x = 0;
    graphics.trans_y = 0;
    ps_moveto(f.pagewidth * 0.5f, f.botmargin - f.pageheight - f.textfont.size);
    ps_setfont_spec(f.partsfont);
    ps_cshow(std::to_string(PagedLayout.current_page));
}
