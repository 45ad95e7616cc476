#pragma once
// Inline text markup and text widths. Texts may begin with "$" font codes
// ($F'face', $S'size', $By/$Bn, $Iy/$In, $Uy/$Un, $Oy/$On), annotations with
// "@" placement codes (@du, @dr, @dd, @dl, @x'dx', @y'dy'), and "\ddd" gives
// the single byte ddd (below 256). Widths are in units of the font size:
// from the built-in table while measuring, from the device otherwise.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct FontSpec;

// Text widths come from char_width_table instead of the device (measuring runs).
extern int table_metrics;

// Width of each byte in units of the font size; 0.5 for every byte that is not
// printable ASCII (so a GBK character counts 1.0).
extern const std::array<float, 256> char_width_table;

// A spec whose every field is "not set": empty face, size -1, the rest -1.
FontSpec empty_partial_font_spec();

// Reads the "$" codes at the start of text into spec (reset to a partial spec
// first). has_font tells whether a code was taken. rest, when given, receives
// the text after the codes with its decimal escapes decoded. A size that is not
// a positive number leaves the size unset.
void parse_font_prefix(std::string_view text, std::string* rest, FontSpec& spec, bool& has_font);

// Reads the "@" codes at the start of an annotation. direction (0 above,
// 1 right, 2 below, 3 left), dx and dy start at 0; rest, when given, receives
// the text after the codes.
void parse_placement_prefix(std::string_view text, std::string* rest, int& direction, float& dx, float& dy);

// Replaces each backslash with three decimal digits of a value below 256 by
// that byte; anything else is copied. Both bytes of a GBK character are copied
// as they are, so a trail byte is never read as a backslash.
std::string decode_decimal_escapes(std::string_view text);

// Width of text (after its "$" codes, which are not applied) in units of the
// font size. With table_metrics set this is tex_text_width. core_only measures
// the text without leading and trailing punctuation and gives the width of the
// part before it in *prefix_width (0 when not given or when table_metrics is
// set). Without use_device each byte counts 0.5. Returns out_text's length.
int text_width(std::string_view text, std::string* out_text, float& width, float* prefix_width, bool core_only,
               bool use_device);

// The measuring form: out_text receives the text with parentheses escaped,
// braces dropped and the backslash forms turned into their bytes and escapes;
// width sums char_width_table over what is shown. Returns the bytes consumed.
int tex_text_width(std::string_view text, std::string* out_text, float& width);

// Width of one byte: the table when table_metrics is set or without
// use_device, else the device extent in units of the font size.
float char_width(unsigned char c, bool use_device);

// At position of text: an ASCII punctuation character gives size 1 and index
// -1; one of the 31 GBK punctuation marks size 2 and its index (returned too);
// anything else size 0 and index -1.
int classify_break_char(std::string_view text, std::size_t position, int& size);
// True for the opening quotes and brackets of the mark list (odd index >= 7).
bool is_opening_mark(int index);
// The part of text from its first to its last character that is not
// punctuation. All punctuation (or empty) gives start = text size, length 0.
void find_text_core(std::string_view text, int& start, int& length);

// The text font at the FontSpec's size and box flag (not its face), unless measuring.
void select_vocal_font(const FontSpec& spec);

// Lines of a "begintext" block and the texts of the text-block symbols made.
constexpr int text_line_capacity = 100;
constexpr std::size_t text_line_max_bytes = 999;
extern std::array<std::string, text_line_capacity> text_lines;
extern int text_line_count;
extern std::vector<std::string> text_blocks;

// Stores one block line, cut to 999 bytes on a character boundary; a line
// beyond the 100th is dropped.
void add_text_line(std::string_view line);
// Empties the block lines (before a block is read).
void clear_text_lines();
// Empties the block lines and the block texts (at the start of a run, when the
// symbols that index text_blocks are gone).
void reset_text_store();
// Turns the stored lines into a text-block symbol (type 30) of the current
// voice; mode 3 (obeylines) keeps the lines as the block's text. Nothing when
// no line is stored.
void emit_text_block(int mode);
