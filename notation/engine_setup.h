#pragma once
// Engine options, the per-voice tables' allocation, the symbol backup around
// re-runs, the default format and the note-spacing constants.
#include <string>
#include <vector>

#include "notation/score.h"

struct EngineOptions {
    int format_preset = 0;
    int glue_mode = 1;
    int verbose = 2;
    std::string voice_selection;   // empty: every voice is selected
    std::string transposition;     // empty: no transposition
    int tablature_off = 0;
    int history_text_mode = 1;   // D:, H:, N:, Z: are not collected as text
    int page_framing_off = 0;
    int index_flag = 0;
    int tune_selection_mode = 0;
    int output_page_numbers = 0;
};
extern EngineOptions engine_options;

// Layout and parser trace level; 0 in every run.
extern int log_level;

// Clef, key and meter symbols that begin the next output line, per voice;
// entries from line_start_count[v] on hold nothing meaningful.
constexpr int line_start_capacity = 11;
extern std::vector<std::vector<SymbolRecord>> line_start_symbols;
extern std::vector<int> line_start_count;
extern bool tables_allocated;

struct SpacingStyle {
    float f0p = 0, f5p = 0, f1p = 0;
    float nn_lenp = 0, nn_balp = 0, nn_facp = 0;
    float bn_lenp = 0, bn_balp = 0, bn_ratp = 0;
    float nb_lenp = 0, nb_balp = 0, nb_ratp = 0;
    float f0x = 0, f5x = 0, f1x = 0;
    float nn_lenx = 0, nn_balx = 0, nn_facx = 0;
    float bn_lenx = 0, bn_balx = 0, bn_ratx = 0;
    float nb_lenx = 0, nb_balx = 0, nb_ratx = 0;
};
extern SpacingStyle spacing_style;

void set_option_defaults(int flag);
void alloc_engine_tables();
void free_engine_tables();
// free_engine_tables (when the tables are allocated) and alloc_engine_tables,
// the voice records made afresh once rather than twice.
void renew_engine_tables();
void backup_symbol_tables();
void restore_symbol_tables();
int select_format_preset();
void set_spacing_style(float strictness);
