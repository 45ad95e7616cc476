#pragma once
// The full engine run over the script: tables reset, every line read and
// dispatched through the tune state machine, the parsed score left in the
// tables of the score model for layout, editing and playback.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "notation/engine_setup.h"
#include "notation/output_channel.h"
#include "notation/score.h"
#include "notation/script_reader.h"

extern bool in_tune;
extern bool in_tune_body;
extern bool tune_selected;

extern int tempo_bpm;
extern int tempo_unit_num;
extern int tempo_unit_den;
extern std::string tempo_text;

// Every caller passes "NULL". Returns 0. measure_only and table_metrics stay
// set afterwards. A fatal engine error comes back as lorv::EngineError.
int run_engine(std::string_view name);
void reset_engine();
void process_script(std::FILE* stream);
void process_script_line(int kind, std::FILE* stream);
void start_tune_output();
void handle_pseudo_comment(std::string_view line);
// Justification: 1 align, 2 ragged, 3 obeylines, 6 read and discard.
void read_text_block(int justification);
void parse_tempo_string();

// Lines a text block consumed (buffer text as read) and whether "endtext"
// closed it, for the script line model.
struct TextBlockLines {
    std::vector<std::string> lines;
    std::vector<std::string> beyond_cut;   // per line: what read_buffer_line cut off
    bool closed = false;
};
extern TextBlockLines last_text_block;
