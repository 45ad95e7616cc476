// The engine run: reset, read every script line, dispatch it through the tune
// state machine.
#include "notation/engine.h"

#include <climits>
#include <cstring>

#include "notation/diagnostics.h"
#include "notation/engine_flags.h"
#include "notation/engine_hooks.h"
#include "notation/format.h"
#include "notation/format_file.h"
#include "notation/heading.h"
#include "notation/music_line.h"
#include "notation/script_lines.h"
#include "notation/text_measure.h"
#include "notation/voices.h"
#include "platform/console.h"
#include "platform/gbk.h"
#include "platform/numbers.h"

bool in_tune = false;
bool in_tune_body = false;
bool tune_selected = false;

int tempo_bpm = 120;
int tempo_unit_num = 1;
int tempo_unit_den = 4;
std::string tempo_text;

TextBlockLines last_text_block;

namespace {

constexpr int text_block_line_limit = 100;

bool is_space(char c) { return c == ' ' || c == '\t'; }

std::string_view first_word(std::string_view s, std::string_view* rest = nullptr)
{
    std::size_t i = 0;
    while (i < s.size() && is_space(s[i]))
        ++i;
    std::size_t j = i;
    while (j < s.size() && !is_space(s[j]))
        ++j;
    if (rest)
        *rest = s.substr(j);
    return s.substr(i, j - i);
}

// A voice of the tune body that symbols may be appended to. Before the first
// voice of a body is made, current_voice names a slot that the next voice
// declaration empties, so nothing is appended then.
bool body_voice_ready() { return in_tune_body && voice_count > 0 && current_voice >= 0 && current_voice < voice_count; }

void open_tune()
{
    write_output_buffer(output_stream);
    restore_tune_info();
    in_tune = true;
    in_tune_body = false;
    tune_selected = false;
    title_count = 0;
    clear_text_lines();
    init_output_position();
    current_format = script_format;
    current_meter.default_length = 0;
}

// The body's K: or M: line appends clef, key or meter symbols that have no
// token of their own; the line's record tells the lookup to skip them.
void apply_inside_field(int kind)
{
    // A field before any voice makes voice "1" (handle_inside_field) and goes
    // into it, as a music line there would.
    const bool had_voice = voice_count > 0;
    const int voice_before = current_voice;
    const int count_before = had_voice && is_voice_index(voice_before) ? voice_table[voice_before].symbol_count : 0;
    handle_inside_field(kind);
    const int voice = current_voice;
    if (!is_voice_index(voice) || (had_voice && voice != voice_before) || ScriptLineList.empty())
        return;
    // Only the field's own symbols are counted: a body of many fields stays linear.
    const int count_after = voice_table[voice].symbol_count;
    const int made =
        count_after >= count_before ? CountSymbolUnits(voice_symbols[voice], count_before, count_after) : 0;
    if (made > 0) {
        ScriptLine& line = ScriptLineList.back();
        line.untokened_units += made;
        line.untokened_voice = voice;
    }
}

void start_header_body(std::FILE* stream)
{
    parse_key(tune_info.k, current_key, true);
    set_meter(tune_info.m, current_meter);
    set_default_length(tune_info.l, current_meter);
    ensure_usable_meter(current_meter);
    draw_tune_heading(stream);
    voice_count = 0;
    ++score_tune_index;
    // Voices of the body are made afresh: no slot keeps an earlier tune's
    // symbols or lyrics.
    for (int v = 0; v < voice_capacity; ++v)
        clear_voice_slot(v);
    call_hook(engine_hooks().reset_output_lines);
}

}   // namespace

void start_tune_output()
{
    if (tune_selected)
        return;
    tune_selected = true;
    log_level = 0;
    clear_output_buffer();
    ++tunes_started;
    tune_start_pending = true;
    skip_topspace();
}

int run_engine(std::string_view name)
{
    const OutputMode saved_mode = output_mode;
    output_mode = OutputMode::measuring;
    measure_only = 1;
    table_metrics = 1;

    renew_engine_tables();
    ClearScriptLines();   // also when no earlier run freed the tables
    voice_count = 0;
    current_voice = 0;
    engine_options.glue_mode = 1;

    call_hook(engine_hooks().set_spacing_mode, 1);
    call_hook(engine_hooks().reset_edit_state);
    reset_symbol_template();
    reset_output_state();
    log_level = 0;
    reset_text_store();
    script_format = saved_format;
    current_meter.default_length = 0;

    // The scratch file is not needed: the run goes on without it.
    open_output_stream(name);

    struct Finish {
        OutputMode mode;
        ~Finish()
        {
            output_mode = mode;
            close_output_stream();
        }
    } finish{saved_mode};

    reset_tune_parser();
    process_script(output_stream);
    // A picture, random bytes or an empty file: say so rather than show a blank page.
    if (tunes_started == 0)
        print_warning("No tune found in the script");

    for (int v = 0; v < voice_count && v < voice_capacity; ++v)
        if (voice_table[v].volume == 0)
            voice_table[v].volume = 64;
    return 0;
}

void reset_engine()
{
    voice_count = 0;
    set_option_defaults(1);
    call_hook(engine_hooks().set_spacing_mode, 1);
    renew_engine_tables();
    reset_symbol_template();
    reset_output_state();
    log_level = 0;
    engine_options.glue_mode = 1;
}

void process_script(std::FILE* stream)
{
    tune_selected = false;
    in_tune = false;
    in_tune_body = false;
    line_number = 0;
    title_count = 0;
    // Header fields of an earlier run (a deleted "L:" line of the file header)
    // must not reach this one.
    default_tune_info = TuneInfo{};
    init_tune_info(default_tune_info);
    tune_info = default_tune_info;

    std::string line;
    for (;;) {
        const int kind = next_script_line(tune_selected ? 1 : 0, line);
        if (kind != LINE_PSEUDO)
            process_script_line(kind, stream);
        if (kind == LINE_END)
            break;
    }
    if (!engine_options.page_framing_off)
        end_output_block(stream);
    write_output_buffer(stream);
    parse_tempo_string();
}

void process_script_line(int kind, std::FILE* stream)
{
    const bool body_selected = in_tune_body && tune_selected;
    switch (kind) {
    case LINE_END:
        tune_selected = false;
        in_tune = false;
        in_tune_body = false;
        break;
    case LINE_XREF:
        open_tune();
        break;
    case LINE_TITLE:
        if (!in_tune) {
            open_tune();
            lorv::gbk_copy(tune_info.x, tune_field_capacity, "1");
            xref_number = 1;
            title_count = 1;
            // The title opened this tune; it is not a default of later ones.
            for (auto& t : default_tune_info.t)
                t[0] = '\0';
        }
        if (!in_tune_body) {
            start_tune_output();
        } else if (tune_selected) {
            call_hook(engine_hooks().output_tune, stream);
            write_inside_title();
            call_hook(engine_hooks().set_line_start_flags);
        }
        break;
    case LINE_METER:
    case LINE_LENGTH:
        if (body_selected)
            apply_inside_field(kind);
        break;
    case LINE_PARTS:
        if (body_selected) {
            call_hook(engine_hooks().output_tune, stream);
            write_parts();
        }
        break;
    case LINE_KEY:
        if (!in_tune)
            break;
        if (!in_tune_body) {
            start_tune_output();
            if (tune_selected)
                start_header_body(stream);
        } else if (tune_selected) {
            apply_inside_field(kind);
        }
        in_tune_body = true;
        break;
    case LINE_TEMPO:
        if (!in_tune)
            break;
        if (!in_tune_body) {
            start_tune_output();
        } else if (tune_selected) {
            call_hook(engine_hooks().output_tune, stream);
            write_tempo_line(stream);
        }
        break;
    case LINE_VOICE:
        if (body_selected)
            current_voice = switch_voice(voice_field_text);
        break;
    default:
        break;
    }
}

void handle_pseudo_comment(std::string_view text)
{
    std::string line(text);
    if (line.size() >= 2)
        line[0] = line[1] = ' ';
    const std::size_t percent = line.find('%');
    if (percent != std::string::npos)
        line.resize(percent);
    std::string_view value;
    const std::string keyword(first_word(line, &value));

    if (keyword == "skip") {
        // Before any voice of the body the skip makes voice "1" to hold it.
        if (in_tune_body && tune_selected && voice_count == 0)
            current_voice = switch_voice("1");
        if (body_voice_ready()) {
            float points = 0;
            parse_unit_length(value, points);
            const int s = append_symbol(VERTICAL_SKIP);
            voice_symbols[current_voice][s].value_a = static_cast<int>(points);
        }
    } else if (keyword == "begintext") {
        std::string_view rest;
        std::string_view arg = first_word(value, &rest);
        int j = 3;
        if (arg.empty() || arg == "obeylines")
            j = 3;
        else if (arg == "align")
            j = 1;
        else if (arg == "ragged")
            j = 2;
        else if (arg == "skip")
            j = 6;
        else {
            print_warning("bad argument for begintext: ", arg);
            j = 6;
        }
        if (in_tune && !tune_selected)
            j = 6;
        read_text_block(j);
        return;
    } else if (keyword == "gchord") {
        call_hook(engine_hooks().define_score_chord, copy_trimmed(value));
        return;
    }
    if (in_tune) {
        interpret_format_line(line, current_format);
    } else {
        interpret_format_line(line, script_format);
        current_format = script_format;
    }
}

void read_text_block(int justification)
{
    select_vocal_font(current_format.textfont);
    clear_text_lines();
    last_text_block = TextBlockLines{};
    std::string line, beyond_cut;
    for (int n = 0; n < text_block_line_limit; ++n) {
        if (!read_buffer_line(line, beyond_cut))
            break;   // the end of the script closes the block
        ++line_number;
        last_text_block.lines.push_back(line);
        last_text_block.beyond_cut.push_back(beyond_cut);
        std::string_view text = line;
        if (text.size() >= 2 && text[0] == '%' && text[1] == '%')
            text.remove_prefix(2);
        if (first_word(text) == "endtext") {
            last_text_block.closed = true;
            break;
        }
        if (justification != 6)
            add_text_line(text);
    }
    if (justification != 6 && body_voice_ready())
        emit_text_block(justification);
    else
        clear_text_lines();
}

// ---- Tempo ------------------------------------------------------------------------

namespace {

struct TempoWord {
    int bpm = 0, num = 0, den = 0;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The C form: "C=b" or "C/n=b".
bool read_c_form(std::string_view w, TempoWord& out)
{
    std::size_t p = 1;
    if (p < w.size() && w[p] == '/') {
        ++p;
        int n = 2;
        if (p < w.size() && is_digit(w[p])) {
            lorv::ParsedInt d = lorv::parse_int_prefix(w.substr(p));
            n = d.value;
            p += d.used;
        }
        const int unit = voice_count > 0 && is_voice_index(current_voice)
            ? voice_table[current_voice].meter.default_length
            : current_meter.default_length;
        if (n <= 0 || unit % n != 0)
            lorv::console_printf("Bad length divisor in tempo: %.*s\n", static_cast<int>(w.size()), w.data());
    }
    if (p + 1 >= w.size() || w[p] != '=' || !is_digit(w[p + 1]))
        return false;
    out.bpm = lorv::parse_int(w.substr(p + 1));
    return true;
}

// "%d/%d=%d": the values read before the first mismatch.
bool read_unit_form(std::string_view w, TempoWord& out)
{
    const std::string_view word = w;
    lorv::ParsedInt a = lorv::parse_int_prefix(w);
    if (!a.used)
        return false;
    out.num = a.value;
    w.remove_prefix(a.used);
    if (w.empty() || w[0] != '/')
        return true;
    lorv::ParsedInt b = lorv::parse_int_prefix(w.substr(1));
    if (!b.used)
        return true;
    out.den = b.value;
    if (b.value <= 0)   // the default unit stands in for it
        lorv::console_printf("Bad length divisor in tempo: %.*s\n", static_cast<int>(word.size()), word.data());
    w.remove_prefix(1 + b.used);
    if (w.empty() || w[0] != '=')
        return true;
    lorv::ParsedInt c = lorv::parse_int_prefix(w.substr(1));
    if (c.used)
        out.bpm = c.value;
    return true;
}

}   // namespace

void parse_tempo_string()
{
    std::string_view q(tune_info.q, strnlen(tune_info.q, tune_field_capacity));
    std::size_t i = 0;
    while (i < q.size()) {
        while (i < q.size() && q[i] == ' ')
            ++i;
        if (i >= q.size())
            break;
        if (q[i] == '"') {
            std::size_t close = q.find('"', i + 1);
            std::size_t end = close == std::string_view::npos ? q.size() : close;
            std::string_view inner = q.substr(i + 1, end - i - 1);
            if (!inner.empty())
                tempo_text = std::string(inner);
            i = close == std::string_view::npos ? q.size() : close + 1;
            continue;
        }
        std::size_t j = i;
        while (j < q.size() && q[j] != ' ')
            ++j;
        std::string_view w = q.substr(i, j - i);
        i = j;
        TempoWord t;
        bool valid = false;
        if (w.find('=') != std::string_view::npos) {
            if (w[0] == 'C' || w[0] == 'c')
                valid = read_c_form(w, t);
            else if (is_digit(w[0]))
                valid = read_unit_form(w, t);
        } else if (is_digit(w[0])) {
            t.bpm = lorv::parse_int(w);
            valid = true;
        }
        if (!valid)
            continue;
        tempo_bpm = t.bpm ? t.bpm : 120;
        tempo_unit_num = t.num ? t.num : 1;
        tempo_unit_den = t.den ? t.den : 4;
    }
    if (tempo_bpm == 0)
        tempo_bpm = 120;
    if (tempo_unit_num == 0)
        tempo_unit_num = 1;
    if (tempo_unit_den == 0)
        tempo_unit_den = 4;
    // Playback divides by (unit num x bpm x 192) / unit den; a tempo that makes
    // that zero, negative or too large for an int is replaced by 1/4=120.
    const long long ticks = static_cast<long long>(tempo_unit_num) * tempo_bpm * 192;
    if (tempo_bpm < 0 || tempo_unit_num < 0 || tempo_unit_den < 0 || ticks > INT_MAX || ticks / tempo_unit_den < 1) {
        print_warning("Tempo out of range, using 1/4=120: ", q);
        tempo_bpm = 120;
        tempo_unit_num = 1;
        tempo_unit_den = 4;
    }
}
