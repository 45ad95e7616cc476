#pragma once
// The engine's line source: reads the script from the document's text buffer
// one line at a time, classifies it, records it in the script line model and
// stores the header fields; plus the readers of meter, unit length and key.
#include <string>
#include <string_view>

#include "notation/score.h"

class CCrystalTextBuffer;

// Line kinds returned by next_script_line (also the ScriptLine kinds).
constexpr int LINE_COMMENT = 1;
constexpr int LINE_MUSIC = 3;
constexpr int LINE_END = 4;
constexpr int LINE_FIELD = 5;   // A: B: D: E: G: N: R: Z:
constexpr int LINE_TITLE = 6;
constexpr int LINE_METER = 7;
constexpr int LINE_PARTS = 8;
constexpr int LINE_KEY = 9;
constexpr int LINE_XREF = 10;
constexpr int LINE_LENGTH = 11;
constexpr int LINE_HISTORY = 12;
constexpr int LINE_BLANK = 13;
constexpr int LINE_LYRICS = 15;
constexpr int LINE_PSEUDO = 16;
constexpr int LINE_TEMPO = 17;
constexpr int LINE_VOICE = 18;
constexpr int LINE_MAGIC = 19;
constexpr int LINE_COMPOSER = 20;
constexpr int LINE_ORIGIN = 21;
constexpr int LINE_INFO = 22;
constexpr int LINE_SOURCE = 23;

constexpr int script_line_limit = 40000;   // longer buffer lines are cut

extern CCrystalTextBuffer* ParseSourceBuffer;
extern int script_line_cursor;
extern int line_number;
extern char voice_field_text[tune_field_capacity];
extern int xref_number;
extern int title_count;
extern int bagpipe_key;

// Copies the next buffer line into line, cut to script_line_limit bytes on a
// character boundary, and the bytes beyond the cut (most lines: none) into
// beyond_cut; false at the end of the buffer or without one.
bool read_buffer_line(std::string& line, std::string& beyond_cut);
// Reads, classifies and records one line; returns its kind.
int next_script_line(int parse_flag, std::string& line);
int parse_info_field(std::string_view line);
std::string field_first_word(std::string_view line);
bool is_field_line(std::string_view line);
bool is_pseudo_comment(std::string_view line);
bool is_comment_line(std::string_view line);
bool is_first_line_magic(std::string_view line);
bool is_blank_line(std::string_view line);
std::string pseudo_comment_word(std::string_view line);
std::string format_title(std::string_view title);
int parse_xref_number(std::string_view text);

void set_meter(std::string_view text, MeterRecord& meter);
void set_default_length(std::string_view text, MeterRecord& meter);
int parse_key(std::string_view text, KeyRecord& key, bool reset);
int parse_clef_name(std::string_view word, KeyRecord& key, int& octave_shift);
// A meter that no reader could give a usable value (nothing read, an empty
// "M:") becomes 4/4 with unit 1/8, so no length or bar divides by zero.
void ensure_usable_meter(MeterRecord& meter);
