#pragma once
// What the four display-setting pages hold, and how it moves between them and
// a FormatParams record. No widgets here: the dialog shows and takes these
// values, the document applies them.
#include <array>

#include "notation/format.h"

// The page page, every length in centimetres.
struct PageValues {
    float pagewidth = 0, pageheight = 0, topmargin = 0, leftmargin = 0;
    float rightmargin = 0;   // not stored: pagewidth - staffwidth - leftmargin
    float botmargin = 0, topspace = 0, titlespace = 0, subtitlespace = 0, composerspace = 0;
    float indent = 0, systemsep = 0, musicspace = 0, vocalspace = 0, sysstaffsep = 0;
};

// The style page; lengths in points.
struct StyleValues {
    int continueall = 0;
    int tightness = 0;   // 0..100, strictness x 100
    int showcheck = 1, showname = 1, showstroke = 1;
    float tabstringsep = 0, chordgridheight = 0;
    int showfinger = 0, showpattern = 0;
    float gchordspace = 0, chordgridwidth = 0, tabstemheight = 0, tab_btextspace = 0;
    float scale = 1.0f;
    int bars_per_line = 0;       // 0 automatic, else 1..10
    int bar_number_style = -1;   // barnumbers: -1 none, 0 first of each line, 1 every bar, n every n-th
};

// The font page's rows, in this order.
enum FontRow {
    row_title,
    row_subtitle,
    row_composer,
    row_text,
    row_vocal,
    row_barnumber,
    row_barlabel,
    row_tempo,
    row_voice,
    row_tab,
    row_gchord,
    row_jianpu,
    font_row_count
};
using FontRows = std::array<LogFont, font_row_count>;
// The record's font behind a row, and whether the row shows it times the scale.
FontSpec FormatParams::*font_of_row(int row);
bool row_is_scaled(int row);

// Each length x 1/28.35, rounded to two decimals.
PageValues page_values_from_format(const FormatParams& fmt);
StyleValues style_values_from_format(const FormatParams& fmt);
FontRows font_rows_from_format(const FormatParams& fmt);

// The permitted range of each style length; a value outside is refused by
// the page and the member keeps its value. Returns false when refused.
struct StyleRange {
    float lo, hi;
};
StyleRange style_range(float StyleValues::*field);
bool set_style_length(StyleValues& style, float StyleValues::*field, float value);

// The page page's width and height, in centimetres: a page the format takes
// (is_valid_page_size), rounded inwards to two decimals. set_page_length
// refuses a width or height outside it and keeps the member's value; the
// other page lengths are taken as they are. Returns false when refused.
StyleRange page_size_range_cm();
bool set_page_length(PageValues& page, float PageValues::*field, float cm);

// Into fmt, in this order: the page lengths (staffwidth from the right
// margin, refused when nothing would be left for the music), the style page
// (the scale refused unless above 0), then the fonts, scaled rows divided by
// the scale just taken. partsfont, wordsfont and indexfont are untouched.
void apply_pages(const PageValues& page, const StyleValues& style, const FontRows& fonts, FormatParams& fmt);
