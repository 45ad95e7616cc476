/*
 * Checks the conversion between a FormatParams and the values the display pages hold, without
 * opening a dialog. The page values are taken out of the standard format, changed, and handed back
 * through apply_pages, which writes them into a format. Lengths are centimetres on the page and
 * 28.35 times that in the format, and some font heights depend on the scale as well. Values that
 * would spoil the format are turned away at two points: by the setters for single fields, and
 * again by apply_pages for values that were put in directly.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/dialogs/display_pages.h"
#include "notation/format.h"

namespace {

// A fresh copy for every caller, so the tests here leave the global current_format alone.
FormatParams standard()
{
    FormatParams f;
    set_standard_format(f);
    return f;
}

TEST(DisplayPages, StandardFormatShown)
{
    const FormatParams f = standard();
    const PageValues p = page_values_from_format(f);
    EXPECT_FLOAT_EQ(p.leftmargin, 1.8f);   // 1.7999 cm rounded to two decimals
    EXPECT_FLOAT_EQ(p.pagewidth, 21.0f);
    EXPECT_FLOAT_EQ(p.pageheight, 29.7f);
    EXPECT_FLOAT_EQ(p.rightmargin, 1.8f);
    const StyleValues s = style_values_from_format(f);
    EXPECT_EQ(s.tightness, 80);
    // Stands for no bar numbers; the dialog shows it as an entry of its own.
    EXPECT_EQ(s.bar_number_style, -1);
    EXPECT_FLOAT_EQ(s.scale, 0.7f);
    const FontRows rows = font_rows_from_format(f);
    EXPECT_EQ(rows[row_vocal].height, 12);   // 17.142857 x 0.7 rounded
    EXPECT_EQ(rows[row_title].height, 20);
    EXPECT_EQ(rows[row_jianpu].height, 14);
}

TEST(DisplayPages, ApplyStoresEveryPage)
{
    FormatParams f = standard();
    PageValues p = page_values_from_format(f);
    StyleValues s = style_values_from_format(f);
    FontRows rows = font_rows_from_format(f);
    p.rightmargin = 3.0f;
    p.indent = 1.0f;
    s.tightness = 35;
    s.continueall = 0;
    s.bars_per_line = 4;
    s.bar_number_style = 2;
    rows[row_vocal].height = 12;
    rows[row_title].height = 24;
    // Set so that the apply has something to clear.
    f.barnumberfont.box = 1;
    apply_pages(p, s, rows, f);
    EXPECT_NEAR(f.pagewidth, 21.0f * 28.35f, 1e-3);
    EXPECT_NEAR(f.leftmargin, 1.8f * 28.35f, 1e-3);
    // The staff width is derived, not stored from a field: page width less both margins, 21 - 1.8
    // - 3 = 16.2 cm, or about 459.27 in the format.
    EXPECT_NEAR(f.staffwidth, (21.0f - 1.8f - 3.0f) * 28.35f, 1e-2);
    EXPECT_NEAR(f.indent, 28.35f, 1e-3);
    // One tightness on the page feeds both strictness fields as a fraction: 35 becomes 0.35.
    EXPECT_FLOAT_EQ(f.strictness1, 0.35f);
    EXPECT_FLOAT_EQ(f.strictness2, 0.35f);
    EXPECT_EQ(f.continueall, 0);
    EXPECT_EQ(f.barsperstaff, 4);
    EXPECT_EQ(f.barnumbers, 2);
    // The vocal font is stored before scaling, so the 12 shown is divided by the scale 0.7 to give
    // 17.142857; the title's 24 below is stored as it stands.
    EXPECT_NEAR(f.vocalfont.size, 12 / 0.7f, 1e-4);
    EXPECT_FLOAT_EQ(f.titlefont.size, 24.0f);
    EXPECT_EQ(f.barnumberfont.box, 0);   // the rows carry no box
}

TEST(DisplayPages, GuardsOnApply)
{
    struct Case {
        const char* what;
        float right_cm;
        float scale;
        float staffwidth;
        float scale_after;
        float vocal;
    };
    const FormatParams f0 = standard();
    // In the first case 21 - 1.8 - 19.2 leaves no staff, so the old width stays. A scale of 0 or
    // less is dropped and the old 0.7 also serves as the font divisor, while a valid 0.5 is used
    // at once: 12 / 0.5 = 24.
    const Case cases[] = {
        {"margins eat the page", 19.2f, 0.7f, f0.staffwidth, 0.7f, 12 / 0.7f},
        {"scale 0 kept out", 1.8f, 0.0f, f0.staffwidth, 0.7f, 12 / 0.7f},
        {"negative scale kept out", 1.8f, -1.0f, f0.staffwidth, 0.7f, 12 / 0.7f},
        {"new scale divides", 1.8f, 0.5f, f0.staffwidth, 0.5f, 24.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormatParams f = standard();
        PageValues p = page_values_from_format(f);
        StyleValues s = style_values_from_format(f);
        FontRows rows = font_rows_from_format(f);
        p.rightmargin = c.right_cm;
        s.scale = c.scale;
        apply_pages(p, s, rows, f);
        // Rounding a margin to two decimals moves it by at most 0.005 cm, about 0.14 here, so even
        // two such margins stay within 0.3.
        EXPECT_NEAR(f.staffwidth, c.staffwidth, 0.3f);
        EXPECT_GT(f.staffwidth, 0.0f);
        EXPECT_FLOAT_EQ(f.scale, c.scale_after);
        EXPECT_NEAR(f.vocalfont.size, c.vocal, 1e-3);
    }
}

// A page size that never passed the page page keeps the format's page.
TEST(DisplayPages, ApplyKeepsThePageForABadSize)
{
    FormatParams f = standard();
    PageValues p = page_values_from_format(f);
    // Written straight into the fields, past set_page_length, so that apply_pages has to catch
    // them itself.
    p.pagewidth = 0;
    p.pageheight = -29.7f;
    apply_pages(p, style_values_from_format(f), font_rows_from_format(f), f);
    EXPECT_FLOAT_EQ(f.pagewidth, 595.35f);
    EXPECT_FLOAT_EQ(f.pageheight, 841.995f);
    EXPECT_FALSE(set_page_length(p, &PageValues::pagewidth, 0.0f));
    EXPECT_FLOAT_EQ(p.pagewidth, 0.0f);
    EXPECT_TRUE(set_page_length(p, &PageValues::pagewidth, 30.0f));
    // The field chosen decides the range: zero is refused as a page width but taken as a margin.
    EXPECT_TRUE(set_page_length(p, &PageValues::topmargin, 0.0f));
    EXPECT_FLOAT_EQ(p.pagewidth, 30.0f);
}

TEST(DisplayPages, StyleRanges)
{
    struct Case {
        float StyleValues::*field;
        float value;
        bool taken;
    };
    // clang-format off
    const Case cases[] = {
        {&StyleValues::scale, 2.5f, false}, {&StyleValues::scale, 2.0f, true},
        {&StyleValues::scale, 0.1f, true},  {&StyleValues::scale, 0.05f, false},
        {&StyleValues::gchordspace, 25.0f, true}, {&StyleValues::gchordspace, 25.5f, false},
        {&StyleValues::tabstemheight, 0.5f, false}, {&StyleValues::tab_btextspace, 0.0f, true},
        {&StyleValues::chordgridwidth, 20.5f, false},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        StyleValues s;
        // No case uses 7, so a refused value that was written all the same would show. The direct
        // assignment bypasses the range check, which is why 7 can stand even in scale.
        s.*c.field = 7.0f;
        EXPECT_EQ(set_style_length(s, c.field, c.value), c.taken);
        EXPECT_FLOAT_EQ(s.*c.field, c.taken ? c.value : 7.0f);
    }
}

}   // namespace
