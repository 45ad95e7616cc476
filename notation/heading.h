#pragma once
// The tune heading above the first staff: titles, composer lines with the
// origin, the information line, the tempo as a metronome mark, the parts line
// and, for numbered notation, key and meter. Every vertical move goes through
// skip_vertical, so the heading counts into the block height while measuring;
// nothing is drawn while measure_only is set.
#include <cstdio>
#include <string>
#include <string_view>

struct MeterRecord;

// The whole heading of the current tune (at its header K: line, and before a
// page-mode redraw).
void draw_tune_heading(std::FILE* stream);
// Skips topspace when a tune's output starts, unless page framing is off.
void skip_topspace();
// A T: line inside a tune body: reserves the subtitle's room.
void write_inside_title();
// A P: line inside a tune body.
void write_parts();
// A Q: line inside a tune body.
void write_tempo_line(std::FILE* stream);
// The metronome mark of a Q: text ("1/4=120", "C=100", "3/8=60", "\"Allegro\"", ...)
// with the default length of meter for the C forms.
void write_tempo(std::FILE* stream, std::string_view text, const MeterRecord& meter);
// The numbered-notation key and meter of the tune at the current point.
void draw_heading_key_meter();
// A copy of text with the lower-case letters of its single-byte characters in
// capitals; double-byte characters stay as they are.
std::string make_upper(std::string_view text);
