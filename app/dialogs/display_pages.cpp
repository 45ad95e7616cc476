// The display pages' values and their transfer to and from a format record.
#include "app/dialogs/display_pages.h"

#include <cmath>

#include "notation/format_writer.h"
#include "notation/input_limits.h"

namespace {

// Halves go up at the second decimal: 100 points are 3.527 cm, which becomes floor(352.7 + 0.5) =
// 353 and so 3.53. The way back gives about 100.08 points, so a length that is shown and applied
// again can shift slightly.
float to_cm_rounded(float points)
{
    const double cm = points * cm_per_point;
    return static_cast<float>(std::floor(cm * 100 + 0.5) * 0.01);
}

float to_points(float cm) { return static_cast<float>(cm * points_per_cm); }

}   // namespace

FontSpec FormatParams::*font_of_row(int row)
{
    // Indexed by FontRow, so the entries must keep that enum's order. A row outside the table
    // gives a null pointer; the loops below stay under font_row_count and use the result
    // unchecked.
    static FontSpec FormatParams::*const fonts[font_row_count] = {
        &FormatParams::titlefont, &FormatParams::subtitlefont,  &FormatParams::composerfont, &FormatParams::textfont,
        &FormatParams::vocalfont, &FormatParams::barnumberfont, &FormatParams::barlabelfont, &FormatParams::tempofont,
        &FormatParams::voicefont, &FormatParams::tabfont,       &FormatParams::gchordfont,   &FormatParams::jianpufont};
    return row >= 0 && row < font_row_count ? fonts[row] : nullptr;
}

bool row_is_scaled(int row)
{
    // These four rows show the record's own size; the other eight show it times the scale.
    return row != row_title && row != row_subtitle && row != row_composer && row != row_tempo;
}

PageValues page_values_from_format(const FormatParams& fmt)
{
    PageValues p;
    p.pagewidth = to_cm_rounded(fmt.pagewidth);
    p.pageheight = to_cm_rounded(fmt.pageheight);
    p.topmargin = to_cm_rounded(fmt.topmargin);
    p.leftmargin = to_cm_rounded(fmt.leftmargin);
    // Derived, since the record holds the staff width instead: a page of 600 points with a staff
    // of 500 and a left margin of 50 leaves 50, shown as 1.76 cm.
    p.rightmargin = to_cm_rounded(fmt.pagewidth - fmt.staffwidth - fmt.leftmargin);
    p.botmargin = to_cm_rounded(fmt.botmargin);
    p.topspace = to_cm_rounded(fmt.topspace);
    p.titlespace = to_cm_rounded(fmt.titlespace);
    p.subtitlespace = to_cm_rounded(fmt.subtitlespace);
    p.composerspace = to_cm_rounded(fmt.composerspace);
    p.indent = to_cm_rounded(fmt.indent);
    p.systemsep = to_cm_rounded(fmt.systemsep);
    p.musicspace = to_cm_rounded(fmt.musicspace);
    p.vocalspace = to_cm_rounded(fmt.vocalspace);
    p.sysstaffsep = to_cm_rounded(fmt.sysstaffsep);
    return p;
}

StyleValues style_values_from_format(const FormatParams& fmt)
{
    StyleValues s;
    s.continueall = fmt.continueall;
    // Cut, not rounded; kept on the slider's scale.
    const double t = fmt.strictness1 * 100.0;
    // The finite test comes first because converting a NaN to int is undefined; such a strictness
    // becomes 0. Otherwise 0.756 gives 75, and 1.4 is held at 100. Only strictness1 is read,
    // although apply_pages writes both.
    s.tightness = std::isfinite(t) ? static_cast<int>(std::fmin(100.0, std::fmax(0.0, t))) : 0;
    s.showcheck = fmt.showcheck;
    s.showname = fmt.showname;
    s.showstroke = fmt.showstroke;
    s.tabstringsep = fmt.tabstringsep;
    s.chordgridheight = fmt.chordgridheight;
    s.showfinger = fmt.showfinger;
    s.showpattern = fmt.showpattern;
    s.gchordspace = fmt.gchordspace;
    s.chordgridwidth = fmt.chordgridwidth;
    s.tabstemheight = fmt.tabstemheight;
    s.tab_btextspace = fmt.tab_btextspace;
    s.scale = fmt.scale;
    s.bars_per_line = fmt.barsperstaff;
    s.bar_number_style = fmt.barnumbers;
    return s;
}

FontRows font_rows_from_format(const FormatParams& fmt)
{
    FontRows rows;
    for (int r = 0; r < font_row_count; ++r)
        rows[r] = font_row_from_spec(fmt.*font_of_row(r), row_is_scaled(r), fmt.scale);
    return rows;
}

StyleRange style_range(float StyleValues::*field)
{
    // The member pointer itself is the key. A length not named here falls through to the last
    // range, so a new one with other limits needs its own case.
    if (field == &StyleValues::gchordspace)
        return {0.1f, 25.0f};
    if (field == &StyleValues::tabstemheight)
        return {1.0f, 30.0f};
    if (field == &StyleValues::tab_btextspace)
        return {0.0f, 20.0f};
    if (field == &StyleValues::scale)
        return {0.1f, 2.0f};
    return {0.1f, 20.0f};   // tabstringsep, chordgridheight, chordgridwidth
}

bool set_style_length(StyleValues& style, float StyleValues::*field, float value)
{
    const StyleRange r = style_range(field);
    // NaN compares false against both bounds and would pass without the finite test. The bounds
    // themselves are accepted.
    if (!std::isfinite(value) || value < r.lo || value > r.hi)
        return false;
    style.*field = value;
    return true;
}

StyleRange page_size_range_cm()
{
    // The lower bound is rounded up and the upper one down, so both remain inside the limits in
    // points; ordinary rounding could offer a size that the format refuses.
    return {static_cast<float>(std::ceil(smallest_page_size * cm_per_point * 100) * 0.01),
            static_cast<float>(std::floor(largest_page_size * cm_per_point * 100) * 0.01)};
}

bool set_page_length(PageValues& page, float PageValues::*field, float cm)
{
    if (field == &PageValues::pagewidth || field == &PageValues::pageheight) {
        const StyleRange r = page_size_range_cm();
        if (!std::isfinite(cm) || cm < r.lo || cm > r.hi || !is_valid_page_size(to_points(cm)))
            return false;
    }
    page.*field = cm;
    return true;
}

void apply_pages(const PageValues& page, const StyleValues& style, const FontRows& fonts, FormatParams& fmt)
{
    // The page page refuses a bad size; one that reaches here all the same keeps the old page.
    set_page_width(fmt, to_points(page.pagewidth));
    set_page_height(fmt, to_points(page.pageheight));
    fmt.topmargin = to_points(page.topmargin);
    fmt.leftmargin = to_points(page.leftmargin);
    // The staff width is worked out from the page width and left margin already in fmt, so both
    // must be stored before this call.
    set_staff_width_from_right_margin(fmt, to_points(page.rightmargin));
    fmt.botmargin = to_points(page.botmargin);
    fmt.topspace = to_points(page.topspace);
    fmt.titlespace = to_points(page.titlespace);
    fmt.subtitlespace = to_points(page.subtitlespace);
    fmt.composerspace = to_points(page.composerspace);
    fmt.indent = to_points(page.indent);
    fmt.systemsep = to_points(page.systemsep);
    fmt.musicspace = to_points(page.musicspace);
    fmt.vocalspace = to_points(page.vocalspace);
    fmt.sysstaffsep = to_points(page.sysstaffsep);

    fmt.continueall = style.continueall ? 1 : 0;
    fmt.barsperstaff = style.bars_per_line;
    fmt.barnumbers = style.bar_number_style;
    // One slider sets both values: 75 stores 0.75 in each.
    fmt.strictness1 = fmt.strictness2 = static_cast<float>(style.tightness * 0.01);
    fmt.showstroke = style.showstroke ? 1 : 0;
    fmt.showpattern = style.showpattern ? 1 : 0;
    fmt.showname = style.showname ? 1 : 0;
    fmt.showcheck = style.showcheck ? 1 : 0;
    fmt.showfinger = style.showfinger ? 1 : 0;
    fmt.gchordspace = style.gchordspace;
    fmt.tabstringsep = style.tabstringsep;
    fmt.tabstemheight = style.tabstemheight;
    fmt.tab_btextspace = style.tab_btextspace;
    fmt.chordgridheight = style.chordgridheight;
    fmt.chordgridwidth = style.chordgridwidth;
    set_format_scale(fmt, style.scale);

    // The fonts use fmt.scale rather than style.scale, because a refused scale leaves the former
    // one in fmt. At 0.8 a scaled row showing 16 goes back as 20.
    for (int r = 0; r < font_row_count; ++r)
        apply_font_row(fmt.*font_of_row(r), fonts[r], row_is_scaled(r), fmt.scale);
}
