#include "engine/engine_entry.h"

#include <algorithm>

#include "chords/score_chords.h"
#include "engine/edit_state.h"
#include "engine/engine_startup.h"
#include "midi/playback.h"
#include "notation/diagnostics.h"
#include "notation/engine.h"
#include "notation/engine_flags.h"
#include "notation/engine_hooks.h"
#include "notation/engine_setup.h"
#include "notation/format.h"
#include "notation/music_line.h"
#include "notation/output_channel.h"
#include "notation/script_lines.h"
#include "notation/script_reader.h"
#include "notation/symbol_writer.h"
#include "notation/user_decorations.h"
#include "platform/text_buffer.h"
#include "render/geometry.h"
#include "render/graphics.h"
#include "render/jianpu_prepare.h"
#include "render/line_break.h"
#include "render/output.h"
#include "render/spacing.h"

namespace {

// saved_format as the caller set it, put back when the run ends.
class SavedFormatGuard {
public:
    SavedFormatGuard() : saved_(saved_format) {}
    ~SavedFormatGuard() { saved_format = saved_; }
    SavedFormatGuard(const SavedFormatGuard&) = delete;
    SavedFormatGuard& operator=(const SavedFormatGuard&) = delete;

private:
    FormatParams saved_;
};

void reset_layout_record()
{
    std::fill(std::begin(RowVoice), std::end(RowVoice), -1);
    selected_voice_count = 0;
    first_selected_voice = -1;
    first_line_flag = 1;
    first_meter_flag = 1;
    std::fill(std::begin(VoiceRowOrigins), std::end(VoiceRowOrigins), RowOrigin{});
    std::fill(std::begin(RowSymbolCount), std::end(RowSymbolCount), 0);
    last_row = -1;
    PagedLayout = PagedLayoutTables{};
    bar_number_counter = 1;
    output_line_number = 0;
    prev_shrink_factor = 0.1f;
    prev_stretch_factor = 0;
    forget_layout_start();
}

void reset_graphics()
{
    ps_init();
    graphics.dc = nullptr;
    graphics.zoom = 1;
    graphics.flip_y = 1;
    graphics.view_off_x = graphics.view_off_y = 0;
    graphics.window_width = 0;
}

}   // namespace

int run_script(CCrystalTextBuffer& buffer, LineBreaking lines)
{
    if (!engine_started())
        start_engine();
    SavedFormatGuard format_guard;
    const OutputMode mode = output_mode;
    if (lines == LineBreaking::one_line) {
        saved_format.continueall = 1;
        saved_format.barsperstaff = 0;
    }
    ParseSourceBuffer = &buffer;
    script_line_cursor = 0;
    int status = script_run_ok;
    try {
        run_engine("NULL");
    } catch (const lorv::EngineError&) {
        // The run has put its message on the console.
        status = script_run_fatal;
    }
    ParseSourceBuffer = nullptr;
    split_jianpu_beats();
    // The views measure with the device's text widths, not the run's table.
    // The mode word stays the caller's: a run inside a view leaves that view
    // in its own mode.
    measure_only = 0;
    table_metrics = 0;
    output_mode = mode;
    reset_graphics();
    forget_layout_start();
    keep_layout_start();
    return status;
}

int run_script(std::string_view text, LineBreaking lines)
{
    CCrystalTextBuffer buffer;
    buffer.LoadFromText(text);
    return run_script(buffer, lines);
}

void reset_engine_state()
{
    engine_hooks() = EngineHooks{};
    score_view_hooks() = ScoreViewHooks{};
    // The hooks, the text output and the data files as a fresh start has
    // them; the tables are then emptied through the hooks.
    start_engine();
    ParseSourceBuffer = nullptr;
    script_line_cursor = 0;
    reset_engine();
    // Symbols that were put into the tables without an allocation are freed too.
    for (auto* table : {&voice_symbols, &voice_symbols_backup, &laid_out_symbols})
        for (auto& symbols : *table)
            symbols.clear();
    for (auto& lyrics : lyrics_store)
        lyrics.clear();
    std::fill(std::begin(symbol_count_backup), std::end(symbol_count_backup), 0);
    line_symbols.clear();
    reset_tune_parser();
    voice_count = 0;
    current_voice = 0;
    current_meter = MeterRecord{};
    current_key = KeyRecord{};
    default_tune_info = TuneInfo{};
    tune_info = TuneInfo{};
    ClearScriptLines();
    ClearScoreChords();
    FontNameTable = FontNameList{};
    select_format_preset();
    spacing_style = SpacingStyle{};
    measure_only = 0;
    table_metrics = 0;
    output_mode = OutputMode::measuring;
    in_tune = in_tune_body = tune_selected = false;
    tempo_bpm = 120;
    tempo_unit_num = 1;
    tempo_unit_den = 4;
    tempo_text.clear();
    page_number = 0;
    reset_layout_record();
    reset_graphics();
    // Playback: nothing sounding, no source bound, every source as made.
    if (!midi_player.IsIdle())
        midi_player.Stop();
    midi_player.Clear();
    for (TrackSource& source : track_sources)
        source = TrackSource{};
    play_row_count = 0;
}

void load_engine_data_files()
{
    load_user_decorations();
    load_hotkeys();
}

bool save_hotkey_file() { return save_hotkeys(); }

void reset_document_state(CCrystalTextBuffer* script)
{
    reset_engine_state();
    ResetEditState();
    ParseSourceBuffer = script;
    ScriptEditBuffer = script;
}
