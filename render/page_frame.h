#pragma once
// The page of the page view: a white page with the emblem in its middle, a
// one-line header at the top, the margins and, with showpagenumber, the page
// number at the foot. Page coordinates: origin at the top-left corner, x to the
// right, y upwards, so the page covers 0..pagewidth and -pageheight..0.

// The header line drawn at the top of every page (GBK); empty draws none.
extern const char* const page_header_text;

// Background, emblem and header; leaves the origin where the page's first
// line begins (below the top margin and the page's top offset, at the left
// margin).
void begin_page();
// The page number of the current page when showpagenumber is set.
void end_page();
void draw_page_background();
