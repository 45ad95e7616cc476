/*
 * Does the arithmetic behind the character panel: codes to escapes, points to grid cells and back
 * to rectangles, typed text to numbers, and a placement to a preview point. The panel state builds
 * its string from these escapes, and nothing here touches a window.
 */
#include "editing/char_decoration.h"

#include <charconv>
#include <cstdio>

std::string EncodeCharEscape(int code)
{
    // The remainder keeps the sign of a negative code, so 256 is added and the remainder taken
    // again: -1 becomes 255.
    code = ((code % 256) + 256) % 256;
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\%03d", code);
    return buffer;
}

int char_grid_code_at(const CharGridBox& grid, int x, int y)
{
    if (grid.width < char_grid_side || grid.height < char_grid_side)
        return -1;
    if (x < grid.left || y < grid.top || x >= grid.left + grid.width || y >= grid.top + grid.height)
        return -1;
    const int column = (x - grid.left) * char_grid_side / grid.width;
    const int row = (y - grid.top) * char_grid_side / grid.height;
    return char_grid_code(row, column);
}

CharGridBox char_grid_cell(const CharGridBox& grid, int code)
{
    code = ((code % char_grid_cells) + char_grid_cells) % char_grid_cells;
    const int row = code / char_grid_side, column = code % char_grid_side;
    // Both edges come from the index, so neighbours share them and spare pixels are spread: at
    // width 20, cell 3 runs from 3 to 5.
    const int left = grid.left + column * grid.width / char_grid_side;
    const int right = grid.left + (column + 1) * grid.width / char_grid_side;
    const int top = grid.top + row * grid.height / char_grid_side;
    const int bottom = grid.top + (row + 1) * grid.height / char_grid_side;
    return {left, top, right - left, bottom - top};
}

void CharDecorationPanelState::open(const CharDecorationDefaults& d)
{
    // Clears every field first, but glyph_code stays, so the string becomes the escape of the cell
    // still selected.
    decoration = TextDecoration{};
    decoration.font = d.font;
    decoration.size = d.size;
    decoration.position = d.position;
    decoration.x_offset = d.x_offset;
    decoration.y_offset = d.y_offset;
    decoration.text = EncodeCharEscape(glyph_code);
}

void CharDecorationPanelState::pick(int code, bool add)
{
    if (code < 0 || code >= char_grid_cells)
        return;
    glyph_code = code;
    if (add)
        decoration.text += EncodeCharEscape(code);
    else
        decoration.text = EncodeCharEscape(code);
}

CharDecorationDefaults CharDecorationPanelState::defaults() const
{
    return {decoration.font, decoration.size, decoration.position, decoration.x_offset, decoration.y_offset};
}

bool read_panel_number(std::string_view text, int& field)
{
    // The sign counts among the four characters: "-1234" reads as -123. Text after the digits is
    // ignored.
    text = text.substr(0, 4);
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() + i)
        return false;
    field = negative ? -value : value;
    return true;
}

PreviewPoint char_preview_point(int position, int a, int b, int square, int text_height, int dx, int dy)
{
    // Placement rules with y upwards, turned to device rows at the end.
    int x = a + dx, up = 0;
    switch (position) {
    case 1:
        x += text_height / 2 + square / 2;
        up = text_height - square / 2 - dy;
        break;
    case 2:
        up = -square / 2 - dy;
        break;
    case 3:
        x -= square / 2 + text_height / 2;
        up = text_height - square / 2 - dy;
        break;
    default:
        up = square / 2 + text_height - dy;
        break;
    }
    // up grows upwards, device rows downwards. Above, with square 20, text height 40 and dy 0, up
    // is 50: the text's bottom meets the square's top edge at b - 10.
    return {x, b - up};
}
