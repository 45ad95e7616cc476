#pragma once
// The graphics layer as the notation's drawing and measuring output (the
// tune heading, user decorations and device text widths draw through it).
#include "notation/text_output.h"

struct SymbolRecord;

// Registers the graphics layer with set_text_output; called at start-up and
// by whoever draws a score without the application (tools, tests).
void register_graphics_text_output();
// Whether the notation's text output is the graphics layer now.
bool graphics_text_output_in_use();

// The numbered-notation key text ("1=" and the tonic) and meter, drawn by the
// jianpu drawing; width_out in units of the font size. Returns 0.
int draw_jianpu_key(float x, float y, const SymbolRecord& key, float& width_out);
void draw_jianpu_timesig(float x, const SymbolRecord& symbol);
