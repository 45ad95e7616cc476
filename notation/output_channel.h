#pragma once
// Bookkeeping of the engine's page-oriented output stream: vertical position,
// block height, page counter and the PostScript page framing written to the
// scratch file "NULL". Nothing of the music goes there; without the file the
// run goes on and nothing is written.
#include <cstdio>
#include <string>
#include <string_view>

struct FontSpec;

extern std::FILE* output_stream;   // nullptr when the file could not be opened
extern float output_x;
extern float output_y;
extern float block_height;
extern bool in_page;
extern int page_number;
extern bool output_header_written;
extern int tunes_started;
extern bool tune_start_pending;
extern std::string output_font_text;

// Opens the stream on name in the program's folder (created or emptied);
// false, with the stream null, when that fails. Closing is safe without one;
// it leaves the file's content on disk and the stream null, and keeps the
// file's handle for the next opening of the same path.
bool open_output_stream(std::string_view name);
void close_output_stream();
// Counters and position of a new run (page counter, header flag, block height,
// tunes started, font text; x and y from current_format).
void reset_output_state();

void skip_vertical(float h);
void init_output_position();
void clear_output_buffer();
void end_output_block(std::FILE* stream);
void write_output_buffer(std::FILE* stream);
void write_page_break(std::FILE* stream);
void close_page(std::FILE* stream);
void init_page(std::FILE* stream);
void write_stream_header(std::FILE* stream, std::string_view title);
void write_font_definition(std::FILE* stream, std::string_view face, int index);
void format_font_selection(std::string& out, const FontSpec& spec);
