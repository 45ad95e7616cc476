#pragma once
// The character decoration panel without its window: the 256 cells of the
// character grid, the panel's settings as a text decoration, the escapes its
// string holds and where the preview places the text.
#include <string>
#include <string_view>

#include "editing/score_commands.h"

// A backslash and the code as three decimal digits ("\007", "\065", "\200");
// codes are taken modulo 256.
std::string EncodeCharEscape(int code);

constexpr int char_grid_side = 16;   // cells across and down
constexpr int char_grid_cells = char_grid_side * char_grid_side;

// The grid's frame in device pixels (y downwards).
struct CharGridBox {
    int left = 0, top = 0, width = 0, height = 0;
};
// Code of the cell in row (0 at the top) and column, both 0..15.
constexpr int char_grid_code(int row, int column) { return column + char_grid_side * row; }
// The code under the device point, -1 outside the grid (or a grid too small
// for one pixel per cell).
int char_grid_code_at(const CharGridBox& grid, int x, int y);
// Cell rectangle of a code 0..255: cell edges at i * extent / 16.
CharGridBox char_grid_cell(const CharGridBox& grid, int code);

// What the view remembers between panels.
struct CharDecorationDefaults {
    std::string font = "MAESTRO";   // GBK face
    int size = 40;
    int position = 0;   // 0 above, 1 right, 2 below, 3 left
    int x_offset = 0, y_offset = 0;
};

// The panel's fields. The decoration string holds plain text and escapes.
struct CharDecorationPanelState {
    int glyph_code = 0;          // selected cell 0..255
    TextDecoration decoration;   // text = the decoration string

    // A new panel: the remembered settings, the string = the escape of cell 0;
    // italic, bold and underline off.
    void open(const CharDecorationDefaults& defaults);
    // A click on a cell: with add the escape is appended to the string, else
    // the string becomes that escape alone. Codes outside 0..255 are ignored.
    void pick(int code, bool add);
    // What the view keeps when the panel closes.
    CharDecorationDefaults defaults() const;
};

// A number field of the panel (size, x, y): the first 4 characters read as
// a decimal integer after optional blanks and sign; false (field unchanged)
// when they hold no number.
bool read_panel_number(std::string_view text, int& field);

// Reference point of the preview text (horizontally centred, its top) in
// device pixels, y downwards: (a, b) the preview's centre, square the note
// square's side, text_height the text height, (dx, dy) the offsets (a
// positive dy lowers the text, as in the view).
struct PreviewPoint {
    int x = 0, y = 0;
};
PreviewPoint char_preview_point(int position, int a, int b, int square, int text_height, int dx, int dy);
