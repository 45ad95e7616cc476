// Engine options, table allocation and the note-spacing constants.
#include "notation/engine_setup.h"

#include "notation/engine_hooks.h"
#include "notation/format.h"
#include "notation/script_lines.h"
#include "notation/symbol_pool.h"
#include "platform/console.h"

EngineOptions engine_options;
int log_level = 0;
std::vector<std::vector<SymbolRecord>> line_start_symbols(voice_capacity);
std::vector<int> line_start_count(voice_capacity, 0);
bool tables_allocated = false;
SpacingStyle spacing_style;

void set_option_defaults(int /*flag*/) { engine_options = EngineOptions{}; }

namespace {

void reset_voice_records()
{
    for (auto& v : voice_table)
        v = VoiceRecord{};
}

void allocate_tables(bool reset_voices)
{
    laid_out_symbols.resize(voice_capacity);
    voice_symbols.resize(voice_capacity);
    lyrics_store.resize(voice_capacity);
    line_start_symbols.resize(voice_capacity);
    if (reset_voices)
        reset_voice_records();
    // Only the first line_start_count entries are ever read, and each line
    // sets them afresh: earlier records stay rather than being made anew.
    for (auto& starts : line_start_symbols)
        starts.resize(line_start_capacity);
    line_start_count.assign(voice_capacity, 0);
    tables_allocated = true;
}

}   // namespace

void alloc_engine_tables() { allocate_tables(true); }

void renew_engine_tables()
{
    if (!tables_allocated) {
        alloc_engine_tables();
        return;
    }
    free_engine_tables();   // leaves the voice records as new
    allocate_tables(false);
}

// The outer vectors keep voice_capacity entries (emptied), so that an index
// of a voice stays valid for readers between a free and the next allocation.
void free_engine_tables()
{
    if (!tables_allocated)
        return;
    recycle_symbols(line_symbols);
    for (auto& v : laid_out_symbols)
        recycle_symbols(v);
    for (auto& v : voice_symbols)
        recycle_symbols(v);
    for (auto& v : lyrics_store)
        v.clear();
    call_hook(engine_hooks().clear_xpos_list);
    reset_voice_records();
    line_start_count.assign(voice_capacity, 0);
    call_hook(engine_hooks().clear_score_chords);
    ClearScriptLines();
    tables_allocated = false;
}

namespace {

// Whether voice_symbols_backup holds a backup that no restore has taken yet.
bool backup_pending = false;

}   // namespace

void backup_symbol_tables()
{
    for (int v = 0; v < voice_count && v < voice_capacity; ++v)
        symbol_count_backup[v] = voice_table[v].symbol_count;
    voice_symbols_backup = voice_symbols;
    backup_pending = true;
}

// The backup serves the one return to screen editing after the page view was
// entered (every entry makes a new one), so its records are moved back rather
// than copied: a large score is then held twice (tables and rows), not three
// times. A second restore without a backup in between keeps the tables.
void restore_symbol_tables()
{
    if (!backup_pending)
        return;
    for (auto& symbols : voice_symbols)
        recycle_symbols(symbols);
    voice_symbols = std::move(voice_symbols_backup);
    voice_symbols_backup = std::vector<std::vector<SymbolRecord>>(voice_symbols.size());
    backup_pending = false;
    if (voice_symbols.size() < static_cast<std::size_t>(voice_capacity))
        voice_symbols.resize(voice_capacity);
    for (int v = 0; v < voice_count && v < voice_capacity; ++v) {
        int count = symbol_count_backup[v];
        int held = static_cast<int>(voice_symbols[v].size());
        voice_table[v].symbol_count = count < 0 ? 0 : (count > held ? held : count);
    }
}

int select_format_preset()
{
    set_standard_format(current_format);
    add_format_fonts(current_format);
    saved_format = current_format;
    script_format = current_format;
    return 1;
}

void set_spacing_style(float s)
{
    SpacingStyle& st = spacing_style;
    float a = 1.0f - s;
    st.f0p = 0.4f * a * a;
    st.f0x = 0.6f * a * a;
    st.f5p = 0.6f;
    st.f5x = 0.7f;
    st.f1p = 1.0f;
    st.f1x = 1.0f;
    st.nn_lenp = 40;
    st.nn_lenx = 90;
    st.nn_balp = 1.0f;
    st.nn_balx = 1.0f;
    st.nn_facp = 1.0f;
    st.nn_facx = 1.0f;
    st.bn_lenp = 30;
    st.bn_lenx = 50;
    st.bn_balp = 0.2f;
    st.bn_balx = 0.2f;
    st.bn_ratp = 0.12f;
    st.bn_ratx = 0.1f;
    st.nb_lenp = 30;
    st.nb_lenx = 55;
    st.nb_balp = 0.9f;
    st.nb_balx = 0.9f;
    st.nb_ratp = 0.1f;
    st.nb_ratx = 0.1f;
    if (log_level >= 4)
        lorv::console_printf("Set style parameters, strictness %.2f (f0p=%.3f, f0x=%.3f)\n", s, st.f0p, st.f0x);
}
