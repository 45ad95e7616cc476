// The output drivers: the layout of a tune line by line and the drawing of
// every shown voice by its style's drawer, and the redraw from what they keep.
//
// laid_out_symbols: each row takes the records of its line_symbols before it
// is drawn, and is drawn in place; the marks that the drawing passes consume
// (slur and hairpin counts, tuplet numbers, ending texts) are given back from
// a list taken when the row was stored, while the geometry the drawing
// computed (stems, beam stem ends, gchord bases, decoration extents) stays. A
// redraw draws the row in place the same way, so every redraw sees the marks
// again and the hit tests always see the geometry drawn last. A row that
// someone else changed since is drawn from a copy instead.
#include "render/output.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "notation/diagnostics.h"
#include "notation/engine_flags.h"
#include "notation/engine_hooks.h"
#include "notation/engine_setup.h"
#include "notation/format.h"
#include "notation/output_channel.h"
#include "platform/console.h"
#include "render/geometry.h"
#include "render/graphics.h"
#include "render/jianpu_draw.h"
#include "render/jianpu_widths.h"
#include "render/line_break.h"
#include "render/score_layout.h"
#include "render/spacing.h"
#include "render/staff_draw.h"
#include "render/staff_seams.h"
#include "render/system_draw.h"
#include "render/tab_draw.h"
#include "render/text_output_bridge.h"

int RowVoice[voice_capacity] = {};
int selected_voice_count = 0;
int first_selected_voice = -1;
int first_line_flag = 1;
int first_meter_flag = 1;
RowOrigin VoiceRowOrigins[display_row_capacity] = {};
int RowSymbolCount[display_row_capacity] = {};
int last_row = -1;
int lent_row = -1;
PagedLayoutTables PagedLayout;

ScoreViewHooks& score_view_hooks()
{
    static ScoreViewHooks hooks;
    return hooks;
}

namespace {

int voices_in_table() { return std::clamp(voice_count, 0, voice_capacity); }

int symbol_count_of(int v)
{
    if (static_cast<std::size_t>(v) >= voice_symbols.size())
        return 0;
    return std::clamp(voice_table[v].symbol_count, 0, static_cast<int>(voice_symbols[v].size()));
}

bool drawing() { return !measure_only; }

// What the drivers share for one line.
struct OutputRun {
    lorv::DeviceContext* target = nullptr;
    bool continuous = false;
    bool paged = false;
    bool redraw = false;
    float width = 0;   // W
    float scale = 1;
};

struct LineSetup {
    int line = 0;    // L, from 1
    int start = 0;   // e: first column after the absorbed changes
    int end = 0;
    float start_width = 0;   // S
    float line_width = 0;    // lw
    float indent = 0;
    float staffsep = 0;
};

void start_run(OutputRun& run)
{
    run.continuous = output_mode == OutputMode::continuous;
    run.paged = output_mode == OutputMode::paged;
    run.width = current_format.staffwidth;
    run.scale = is_valid_format_scale(current_format.scale) ? current_format.scale : 1.0f;
    prev_shrink_factor = 0.1f;
    prev_stretch_factor = 0;
    if (run.continuous) {
        current_format.continueall = 1;
        if (drawing()) {
            run.width = 100000;
            run.scale = 1;
        }
    }
}

// The voices' meter and key as the tune starts.
void reset_voice_records(bool continuous, int meter_shown)
{
    for (int v = 0; v < voices_in_table(); ++v) {
        VoiceRecord& voice = voice_table[v];
        voice.meter = current_meter;
        // A voice keeps the clef and octave it was declared with; a tablature
        // voice keeps its whole record (the clef type is its style).
        if (voice.style != STYLE_TAB)
            voice.key = voice.key_start;
        voice.meter.shown = meter_shown;
        if (continuous)
            voice.carry_bar_kind = 0;
    }
}

// Steps that open a line: the line starts, the line end, the x positions.
void open_line(const OutputRun& run, LineSetup& line, int c, int stored_end)
{
    output_line_number = line.line;
    line.indent = run.paged && first_line_flag ? current_format.indent : 0;
    const float available = run.width / run.scale - line.indent;
    const bool by_width = run.paged || measure_only || output_mode == OutputMode::measuring;
    const OutputLine opened = prepare_output_line(c, available, by_width, stored_end < 0);
    line.start = opened.start;
    line.start_width = opened.start_width;
    line.end = stored_end >= 0 ? stored_end : opened.end;
    if (line.start == 0)
        line.end = 0;
    if (run.redraw && log_level > 5)
        lorv::console_printf("output posits %d to %d\n", line.start, line.end - 1);
    line.line_width = set_line_x_positions(line.start, line.end, available - line.start_width);
    merge_repeat_bars(line.start, line.end);
    // The carried bars are already in the stored record and the snapshots.
    if (!run.redraw)
        carry_line_end_bars(line.start, line.end);
    line.staffsep = selected_voice_count > 1 ? current_format.sysstaffsep : current_format.systemsep;
}

// Whether anything but bars and hidden symbols of the voice stands in the
// columns [first, stop): what copy_line_symbols would copy after the line-start
// symbols, read in place (nothing that copy changes is a type).
bool line_has_content(int voice, int first, int stop)
{
    if (!is_voice_index(voice) || static_cast<std::size_t>(voice) >= voice_symbols.size())
        return false;
    const std::vector<SymbolRecord>& own = voice_symbols[voice];
    for (int c = first; c != 0 && c != stop; c = xpos_list[c].next) {
        const int index = xpos_list[c].symbol_index[voice];
        if (index < 0 || index >= static_cast<int>(own.size()))
            continue;
        if (own[index].type != HIDDEN && own[index].type != BAR)
            return true;
    }
    return false;
}

// A voice is shown on the line when anything but bars and hidden symbols
// follows its line-start symbols.
void visibility_pass(const LineSetup& line)
{
    const bool tracing = log_level > 10;
    if (tracing)
        print_xpos_list();
    for (int v = 0; v < voices_in_table(); ++v) {
        VoiceRecord& voice = voice_table[v];
        if (tracing) {
            const int n = copy_line_symbols(v, line.start, line.end, line.start_width);
            apply_bar_rewrites(v, line.start, line.end);
            print_symbol_list(0, n, line_symbols);
        }
        voice.shown_on_line = voice.selected && line_has_content(v, line.start, line.end);
    }
}

// What the drawing passes consume in one record of a stored row, as stored.
// Nothing else in a row changes while it is drawn but the geometry that is
// kept anyway (keep_drawn_geometry).
struct ConsumedMarks {
    int index = 0;
    int slur_starts = 0, slur_ends = 0;
    int hairpin_start = 0, hairpin_end = 0;
    int tuplet_p = 0;
    int value_d = 0;       // the last bar's number, cleared by a redraw
    char text_start = 0;   // an ending's text, emptied when the ending is noted
};

// The consumed marks of each stored row and the row they were taken from: a
// row changed by anyone else is no longer drawn in place.
struct RowMarks {
    const SymbolRecord* data = nullptr;
    std::size_t size = 0;
    std::vector<ConsumedMarks> marks;
};
RowMarks row_marks[display_row_capacity];

bool has_consumable_marks(const SymbolRecord& s)
{
    return s.slur_starts != 0 || s.slur_ends != 0 || s.hairpin_start != 0 || s.hairpin_end != 0 || s.tuplet_p != 0 ||
        (s.type == BAR && s.value_b != 0);
}

void note_consumed_marks(int row, const std::vector<SymbolRecord>& stored)
{
    RowMarks& kept = row_marks[row];
    kept.data = stored.data();
    kept.size = stored.size();
    kept.marks.clear();
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const SymbolRecord& s = stored[i];
        if (!has_consumable_marks(s) && i + 1 != stored.size())
            continue;
        kept.marks.push_back(ConsumedMarks{static_cast<int>(i), s.slur_starts, s.slur_ends, s.hairpin_start,
                                           s.hairpin_end, s.tuplet_p, s.value_d, s.text[0]});
    }
}

bool marks_fit_row(int row, const std::vector<SymbolRecord>& stored)
{
    return row_marks[row].data == stored.data() && row_marks[row].size == stored.size() && !stored.empty();
}

void give_back_consumed_marks(int row, std::vector<SymbolRecord>& symbols)
{
    for (const ConsumedMarks& m : row_marks[row].marks) {
        SymbolRecord& s = symbols[static_cast<std::size_t>(m.index)];
        s.slur_starts = m.slur_starts;
        s.slur_ends = m.slur_ends;
        s.hairpin_start = m.hairpin_start;
        s.hairpin_end = m.hairpin_end;
        s.tuplet_p = m.tuplet_p;
        s.value_d = m.value_d;
        s.text[0] = m.text_start;
    }
}

// A stored row stands in line_symbols for the time of its drawing, and goes
// back with its marks restored however the drawing ends.
class LentRow {
public:
    explicit LentRow(int row) : row_(row)
    {
        line_symbols.swap(laid_out_symbols[row_]);
        lent_row = row_;
    }
    ~LentRow()
    {
        give_back_consumed_marks(row_, line_symbols);
        line_symbols.swap(laid_out_symbols[row_]);
        lent_row = -1;
    }
    LentRow(const LentRow&) = delete;
    LentRow& operator=(const LentRow&) = delete;

private:
    int row_;
};

// The geometry the drawing computed, back into the stored row.
void keep_drawn_geometry(int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= laid_out_symbols.size())
        return;
    std::vector<SymbolRecord>& stored = laid_out_symbols[row];
    const std::size_t n = std::min(stored.size(), line_symbols.size());
    for (std::size_t i = 0; i < n; ++i) {
        SymbolRecord& to = stored[i];
        const SymbolRecord& from = line_symbols[i];
        to.stem = from.stem;
        to.stem_x = from.stem_x;
        to.stem_end = from.stem_end;
        to.gchord_base = from.gchord_base;
        to.decorations.extent = from.decorations.extent;
        to.finger_text_top = from.finger_text_top;
    }
}

void draw_voice(const OutputRun& run, int v, float below, float staff_length, int group_flag, float& depth,
                float& height)
{
    depth = 0;
    height = 0;
    current_voice = v;
    switch (voice_table[v].style) {
    case STYLE_JIANPU:
        if (run.redraw || !table_metrics)
            draw_jianpu_voice(run.target, below, depth, group_flag, height);
        break;
    case STYLE_TAB:
        draw_tab_symbols(below, staff_length, depth, height);
        break;
    default:
        draw_staff_symbols(below, staff_length, depth, height);
        break;
    }
}

void drawing_pass(const OutputRun& run, const LineSetup& line)
{
    const int L = line.line;
    const int voices = voices_in_table();
    const float sep_half = line.staffsep * 0.5f;
    if (run.paged)
        PagedLayout.voice_extent[L].fill(0);

    int last = 1;
    int first_shown = -1;
    for (int v = 0; v < voices; ++v) {
        if (!voice_table[v].shown_on_line)
            continue;
        last = v + 1;
        if (first_shown < 0)
            first_shown = v;
    }

    float T = 0;
    float A[voice_capacity] = {};
    int k = 0;
    for (int v = 0; v < voices; ++v) {
        VoiceRecord& voice = voice_table[v];
        if (!voice.shown_on_line)
            continue;
        ++k;
        const int row = k - 1;
        // Rows: the continuous layout keeps them; a redraw records their bands.
        const bool row_band = (run.continuous || run.redraw) && row < display_row_capacity;
        const bool row_kept =
            run.continuous && row < display_row_capacity && static_cast<std::size_t>(row) < laid_out_symbols.size();

        int n = 0;
        std::optional<LentRow> lent;
        if (run.redraw && run.continuous) {
            if (row_kept) {
                const std::vector<SymbolRecord>& stored = laid_out_symbols[row];
                n = std::clamp(RowSymbolCount[row], 0, static_cast<int>(stored.size()));
                if (n == static_cast<int>(stored.size()) && marks_fit_row(row, stored))
                    lent.emplace(row);
                else
                    line_symbols.assign(stored.begin(), stored.begin() + n);
            } else {
                line_symbols.clear();
            }
        } else {
            n = copy_line_symbols(v, line.start, line.end, line.start_width);
            apply_bar_rewrites(v, line.start, line.end);
        }
        if (run.redraw && n > 0 && line_symbols[n - 1].type == BAR)
            line_symbols[n - 1].value_d = 0;

        if (run.continuous && k == 1) {
            ps_translate(name_margin_width, 0);
            skip_vertical(line.staffsep);
        }
        if (row_band)
            VoiceRowOrigins[row].top_y = graphics.trans_y;
        if (run.paged)
            PagedLayout.voice_extent[L][v] = graphics.trans_y;

        if (row_kept && drawing()) {
            if (!run.redraw) {
                // The line's records become the row, and it is drawn in place:
                // the row's old storage takes the next line.
                line_symbols.swap(laid_out_symbols[row]);
                note_consumed_marks(row, laid_out_symbols[row]);
                RowSymbolCount[row] = n;
                lent.emplace(row);
            }
            RowVoice[row] = v;
        }
        if (row_kept)
            last_row = row;

        const float h = voice.style == STYLE_TAB ? staff_height(v, 1) : 24;
        const float sep = k == 1 ? current_format.systemsep : line.staffsep;
        skip_vertical((sep * 0.5f + h) * run.scale);

        if (drawing()) {
            ps_gsave();
            ps_scale(run.scale, run.scale);
            ps_setlinewidth(0.8f);
            if (run.paged && line.indent != 0)
                ps_translate(line.indent, 0);
        }
        voice.line_end_x = line.line_width + line.start_width;
        if (row_kept && drawing()) {
            VoiceRowOrigins[row].origin_x = graphics.trans_x;
            VoiceRowOrigins[row].origin_y = graphics.trans_y;
        }

        A[v] = T;
        const float gap = voice.space > 1000 ? voice.space - 2000 : line.staffsep + voice.space;
        const int group = first_shown_in_staff_group(v);
        float depth = 0, height = 0;
        draw_voice(run, v, gap - sep_half, voice.line_end_x, group, depth, height);

        if (v == first_shown) {
            T -= height;
        } else {
            T += height;
            A[v] += height;
        }
        if (v + 1 == last)
            draw_system_frame(line.start, line.end, line.start_width, T, A, h);
        if (v != first_shown)
            T -= height;

        if (drawing())
            ps_grestore();
        skip_vertical(-depth * run.scale);
        T = h + sep_half + T - depth;
        if (voice.style == STYLE_TAB && v == first_shown)
            T -= staff_height(v, 1) - staff_height(v, 0);

        if (row_band)
            VoiceRowOrigins[row].bottom_y = graphics.trans_y;
        if (row_kept && drawing() && !lent)
            keep_drawn_geometry(row);
        if (run.paged)
            PagedLayout.voice_extent[L][v] -= graphics.trans_y;
    }
    if (selected_voice_count > 1)
        skip_vertical((current_format.systemsep - line.staffsep) * 0.5f * run.scale);
}

// In continuous drawing the rows are the voices drawn; slots after them are free.
void clear_rows_from(int row)
{
    for (int r = std::max(row, 0); r < voice_capacity; ++r)
        RowVoice[r] = -1;
    for (int r = std::max(row, 0); r < display_row_capacity; ++r)
        RowSymbolCount[r] = 0;
}

void set_scroll_ranges()
{
    int x_max = 0;
    for (int r = 0; r <= last_row && r < display_row_capacity; ++r) {
        if (static_cast<std::size_t>(r) >= laid_out_symbols.size())
            break;
        const int n = std::min(RowSymbolCount[r], static_cast<int>(laid_out_symbols[r].size()));
        if (n > 0)
            x_max = std::max(x_max, static_cast<int>(laid_out_symbols[r][n - 1].x));
    }
    ScoreViewHooks& hooks = score_view_hooks();
    if (hooks.take_scroll_reset && hooks.take_scroll_reset()) {
        graphics.view_off_x = 0;
        graphics.view_off_y = 0;
    }
    if (hooks.set_scroll_ranges)
        hooks.set_scroll_ranges(x_max, static_cast<int>(-graphics.trans_y));
}

void report_line_limit()
{
    print_warning("Too many lines for the layout: only the first 300 are set", "");
    note_layout_cut_lines();
}

}   // namespace

int collect_selected_voices()
{
    std::fill(std::begin(RowVoice), std::end(RowVoice), -1);
    selected_voice_count = 0;
    first_selected_voice = -1;
    for (int v = 0; v < voices_in_table(); ++v) {
        VoiceRecord& voice = voice_table[v];
        voice.shown_on_line = voice.selected;
        if (!voice.selected)
            continue;
        RowVoice[selected_voice_count++] = v;
        if (first_selected_voice < 0)
            first_selected_voice = v;
    }
    return selected_voice_count;
}

void layout_tune(int& bar_number)
{
    int first_bars = 0;
    for (int v = 0; v < voices_in_table(); ++v) {
        VoiceRecord& voice = voice_table[v];
        if (!voice.shown_on_line)
            continue;
        std::vector<SymbolRecord>& symbols = voice_symbols[v];
        const int n = symbol_count_of(v);
        set_symbol_y(0, n, symbols);
        set_beam_groups(0, n, symbols, voice.style);
        if (voice.style != STYLE_TAB)
            set_stems(0, n, symbols);
        const int bars = compute_symbol_times(0, n, symbols, voice.meter_start);
        if (voice.style == STYLE_JIANPU)
            set_jianpu_symbol_widths(0, n, symbols, v);
        else
            set_staff_symbol_widths(0, n, symbols, v);
        if (v == first_selected_voice)
            first_bars = n > 0 ? bars : 0;
    }
    bar_number = first_bars;
    set_spacing_style(selected_voice_count == 1 ? current_format.strictness1 : current_format.strictness2);
    build_xpos_list();
    set_xpos_widths();
    set_xpos_spacing();
}

void output_tune(lorv::DeviceContext* target)
{
    if (voices_in_table() == 0)
        return;
    OutputRun run;
    run.target = target;
    start_run(run);
    restore_hidden_symbols();
    clear_bar_rewrites();
    forget_carried_note_counts();
    first_meter_flag = 1;
    reset_voice_records(run.continuous, 1);
    select_voices();
    if (collect_selected_voices() == 0)
        return;
    layout_tune(bar_number_counter);
    if (run.continuous && drawing()) {
        clear_rows_from(0);
        last_row = -1;
    }

    int L = 0;
    for (int c = xpos_list[0].next; c != 0;) {
        if (L == paged_line_capacity) {
            report_line_limit();
            break;
        }
        LineSetup line;
        line.line = ++L;
        if (run.paged)
            PagedLayout.voice_snapshot[L].assign(voice_table, voice_table + voices_in_table());
        PagedLayout.line_columns[L][0] = c;
        open_line(run, line, c, -1);
        PagedLayout.line_columns[L][1] = line.end;
        visibility_pass(line);
        drawing_pass(run, line);
        first_line_flag = 0;
        first_meter_flag = 0;
        c = line.end;
    }
    PagedLayout.line_count = L;

    if (run.continuous && drawing() && !table_metrics)
        set_scroll_ranges();
}

void redraw_stored_layout(lorv::DeviceContext* target)
{
    if (voices_in_table() == 0)
        return;
    OutputRun run;
    run.target = target;
    run.redraw = true;
    start_run(run);
    restore_hidden_symbols();
    forget_carried_note_counts();
    reset_voice_records(run.continuous, first_meter_flag);

    int from = 1, to = 1;
    if (run.paged) {
        const int page = PagedLayout.current_page;
        if (page < 1 || page > std::min(PagedLayout.page_count, paged_page_capacity))
            return;
        from = PagedLayout.page_first_line[page];
        const int next = PagedLayout.page_first_line[page + 1];
        to = page < PagedLayout.page_count ? next - 1 : PagedLayout.line_count;
        // A pagination cut at the last page leaves the lines after it unshown.
        if (page == paged_page_capacity && next > from)
            to = next - 1;
        to = std::min({to, PagedLayout.line_count, paged_line_capacity});
        from = std::max(from, 1);
    } else if (PagedLayout.line_count < 1) {
        return;
    }

    for (int L = from; L <= to; ++L) {
        int c = xpos_list[0].next;
        if (run.paged) {
            const std::vector<VoiceRecord>& snapshot = PagedLayout.voice_snapshot[L];
            const int n = std::min(static_cast<int>(snapshot.size()), voices_in_table());
            std::copy(snapshot.begin(), snapshot.begin() + n, voice_table);
            c = PagedLayout.line_columns[L][0];
        }
        if (c <= 0 || c >= static_cast<int>(xpos_list.size()))
            break;
        const int end = PagedLayout.line_columns[L][1];
        if (end < 0 || end >= static_cast<int>(xpos_list.size()))
            break;
        LineSetup line;
        line.line = L;
        open_line(run, line, c, end);
        visibility_pass(line);
        drawing_pass(run, line);
        first_line_flag = 0;
        first_meter_flag = 0;
    }
}

void register_output_hooks()
{
    register_graphics_text_output();
    EngineHooks& hooks = engine_hooks();
    // The engine calls this in the middle of its run, while it still parses the
    // voices: they keep their records and current voice, and no symbol stays
    // hidden in what it parsed.
    hooks.output_tune = [](std::FILE*) {
        const std::vector<VoiceRecord> voices(voice_table, voice_table + voices_in_table());
        const int voice = current_voice;
        output_tune(nullptr);
        restore_hidden_symbols();
        std::copy(voices.begin(), voices.end(), voice_table);
        current_voice = voice;
    };
    hooks.set_line_start_flags = [] {
        first_line_flag = 1;
        first_meter_flag = 1;
    };
    hooks.reset_output_lines = [] {
        output_line_number = 0;
        first_line_flag = 1;
        first_meter_flag = 1;
    };
    hooks.clear_xpos_list = [] { clear_xpos_list(); };
}
