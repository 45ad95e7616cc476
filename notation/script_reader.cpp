// The engine's line source, the header fields and the meter, length and key
// readers.
#include "notation/script_reader.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <string>
#include <utility>

#include "notation/diagnostics.h"
#include "notation/engine.h"
#include "notation/input_limits.h"
#include "notation/lyrics.h"
#include "notation/music_line.h"
#include "notation/script_lines.h"
#include "notation/tab_parser.h"
#include "notation/voices.h"
#include "platform/gbk.h"
#include "platform/numbers.h"
#include "platform/text_buffer.h"

// Turns a text buffer into classified script lines and header values. next_script_line takes one
// line through read_buffer_line, classify_script_line picks the handler, and the handler records
// the line in ScriptLineList before control returns with the line's kind. Field lines end in
// parse_info_field, which only stores their text; set_meter, set_default_length and parse_key turn
// such text into numbers in a separate call. The position in the buffer, the line count, the
// current voice and the pending tokens are shared globals, so the handlers depend on being run in
// script order. With no buffer set, reading reports the end at once.
CCrystalTextBuffer* ParseSourceBuffer = nullptr;
// Index of the next buffer line to take. read_buffer_line advances it before looking at the line's
// content, so an empty line is passed like any other.
int script_line_cursor = 0;
// Raised once for each line taken by next_script_line or read_history; the "%!" test relies on the
// first line having number 1.
int line_number = 0;
// Text of the last V: field. It is kept apart from TuneInfo, and each V: line overwrites it.
char voice_field_text[tune_field_capacity] = {};
int xref_number = 0;
int title_count = 0;
// 1 after a key that begins with H, 0 after any other key. parse_key leaves it alone when the text
// is only a clef.
int bagpipe_key = 0;

namespace {

bool is_space(char c) { return c == ' ' || c == '\t'; }

std::string_view skip_leading_blanks(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && is_space(s[i]))
        ++i;
    return s.substr(i);
}

// Returns a view into s, so the result lives only as long as the text it was cut from.
std::string_view cut_at_percent(std::string_view s)
{
    std::size_t p = s.find('%');
    return p == std::string_view::npos ? s : s.substr(0, p);
}

bool starts_with(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// Kind of a field letter, 0 when the letter is no field.
int field_kind(char letter)
{
    // Letters that have no case here, 'w' among them, give 0. A line starting with such a letter
    // and a colon is therefore no field and goes on to the lyrics and music readers when those are
    // allowed.
    switch (letter) {
    case 'A':
    case 'B':
    case 'D':
    case 'E':
    case 'G':
    case 'N':
    case 'R':
    case 'Z':
        return LINE_FIELD;
    case 'C':
        return LINE_COMPOSER;
    case 'H':
        return LINE_HISTORY;
    case 'I':
        return LINE_INFO;
    case 'K':
        return LINE_KEY;
    case 'L':
        return LINE_LENGTH;
    case 'M':
        return LINE_METER;
    case 'O':
        return LINE_ORIGIN;
    case 'P':
        return LINE_PARTS;
    case 'Q':
        return LINE_TEMPO;
    case 'S':
        return LINE_SOURCE;
    case 'T':
        return LINE_TITLE;
    case 'V':
        return LINE_VOICE;
    case 'X':
        return LINE_XREF;
    default:
        return 0;
    }
}

// Only for fields of tune_field_capacity bytes, since that size is passed for each target.
void store(char* field, std::string_view value) { lorv::gbk_copy(field, tune_field_capacity, value); }

// Units of the current voice's symbols from index first on, the measure of
// what a line made; only the line's own symbols are looked at, so a script of
// many lines costs what its lines cost.
int current_voice_units_from(int first)
{
    if (!is_voice_index(current_voice))
        return 0;
    return CountSymbolUnits(voice_symbols[current_voice], first, voice_table[current_voice].symbol_count);
}

int current_voice_symbol_count() { return is_voice_index(current_voice) ? voice_table[current_voice].symbol_count : 0; }

// The bytes the reader cut off a long line go last into the line's record,
// as plain text, so its tokens still join to the buffer line and a rewrite of
// the line keeps them.
void keep_beyond_cut(std::size_t record, std::string&& beyond_cut)
{
    // The index test also covers an empty list, where size() - 1 wraps to a huge value.
    // editable_count is not touched, so the extra text never counts as a symbol.
    if (!beyond_cut.empty() && record < ScriptLineList.size())
        ScriptLineList[record].tokens.push_back(ScriptToken{TOKEN_TEXT, std::move(beyond_cut)});
}

// Records one line read as a whole into a single token of kind 0.
void record_whole_line(std::string_view raw, int kind, int voice, std::string_view name)
{
    // AppendScriptLine takes whatever tokens are pending, so leftovers must go first or they would
    // be recorded as part of this line.
    ClearPendingTokens();
    AppendScriptToken(raw, TOKEN_TEXT);
    AppendScriptLine(kind, voice, name);
}

// Runs the "%%" command first and records the line afterwards, because only the change in the
// voice's symbol count tells whether it made a symbol. It returns LINE_PSEUDO even when the record
// itself is of kind LINE_MUSIC.
int read_pseudo_comment(const std::string& raw)
{
    const std::string word = pseudo_comment_word(raw);
    const bool carries_symbol = word == "skip" || word == "begintext";
    const int voice_before = current_voice;
    const int count_before = current_voice_symbol_count();
    handle_pseudo_comment(raw);
    // The two counts can be compared only if the command left the voice unchanged; after a switch
    // they would belong to different voices.
    const bool made = carries_symbol && current_voice == voice_before && current_voice_symbol_count() > count_before;
    // A "%%" line that made no symbol (a skip outside a tune body, a skipped
    // or empty text block) has no editable token, so no later symbol of the
    // voice is counted against it.
    ClearPendingTokens();
    if (made) {
        AppendScriptToken(raw, word == "skip" ? TOKEN_SKIP : TOKEN_TEXT_BLOCK);
        // AppendScriptLine copies this into editable_count, so it has to be set before the call:
        // the one token stands for the one symbol.
        line_symbol_count = 1;
        AppendScriptLine(LINE_MUSIC, current_voice, word);
    } else {
        AppendScriptToken(raw, TOKEN_TEXT);
        AppendScriptLine(LINE_PSEUDO, 0, word);
    }
    if (word == "begintext") {
        // The block's lines were consumed while the command was handled, so they are recorded
        // here, after their "%%begintext" line, to keep one record per buffer line in buffer
        // order.
        const auto& lines = last_text_block.lines;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Only a closed block ends with its end line. In an unclosed block the last line is
            // ordinary text and is named "textblock" like the others.
            const bool end = last_text_block.closed && i + 1 == lines.size();
            record_whole_line(lines[i], LINE_PSEUDO, 0, end ? "endtext" : "textblock");
            if (i < last_text_block.beyond_cut.size())
                keep_beyond_cut(ScriptLineList.size() - 1, std::move(last_text_block.beyond_cut[i]));
        }
        // Emptied once recorded, so the same lines cannot be recorded again for a later block.
        last_text_block = TextBlockLines{};
    }
    return LINE_PSEUDO;
}

// The lines after an H: line up to a blank line, a field line or the end.
int read_history(std::string& line)
{
    std::string beyond_cut;
    for (;;) {
        // The caller's line is overwritten on each round. On return it holds the line that ended
        // the history, which matches the returned kind.
        if (!read_buffer_line(line, beyond_cut))
            return LINE_END;
        ++line_number;
        const std::string& raw = line;   // nothing writes the line while raw is read
        if (is_blank_line(raw)) {
            record_whole_line(raw, LINE_BLANK, 0, "");
            keep_beyond_cut(ScriptLineList.size() - 1, std::move(beyond_cut));
            return LINE_BLANK;
        }
        if (is_field_line(raw)) {
            // The field that ends the history is stored and recorded here, since the cursor has
            // already passed it and it will not be read a second time.
            const int kind = parse_info_field(raw);
            record_whole_line(raw, kind, 0, field_first_word(raw));
            keep_beyond_cut(ScriptLineList.size() - 1, std::move(beyond_cut));
            if (kind != LINE_HISTORY)
                return kind;
            continue;   // a further H: line: its own continuation follows
        }
        // Anything that is neither blank nor a field counts as history text, including lines that
        // begin with "%".
        record_whole_line(raw, LINE_HISTORY, 1, "");
        keep_beyond_cut(ScriptLineList.size() - 1, std::move(beyond_cut));
    }
}

// cut is the line without its comment and is what gets parsed; raw and tail keep the comment, so
// that the recorded tokens still add up to the whole line.
int read_music_or_lyrics(const std::string& raw, std::string_view cut, const std::string& tail)
{
    ClearPendingTokens();
    if (parse_lyrics(cut) == 1) {
        // verse_count only grows: it holds the highest lyric line index seen for the voice, so a
        // later group with fewer lyric lines does not lower it.
        if (is_voice_index(current_voice) && voice_table[current_voice].verse_count < lyric_line_index)
            voice_table[current_voice].verse_count = lyric_line_index;
        AppendScriptToken(raw, TOKEN_TEXT);
        AppendScriptLine(LINE_LYRICS, current_voice, "");
        return LINE_LYRICS;
    }
    // Music before any voice exists goes into a voice "1". This must come before voice_before is
    // taken, or creating that voice would look like a switch inside the line.
    if (voice_count == 0)
        current_voice = switch_voice("1");
    const int voice_before = current_voice;
    const int count_before = current_voice_symbol_count();
    ClearPendingTokens();
    const int kind = is_tab_music_line(cut) ? parse_tab_music_line(cut) : parse_music_line(cut);
    AppendCommentToken(tail);
    // Recorded under the voice the line ended in, which is why AssignTokenVoices below is given
    // the starting voice separately.
    AppendScriptLine(kind, current_voice, "");
    // A line that stays in one voice and holds no "[V:" leaves every token
    // in the line's voice, as its tokens are made.
    if (current_voice != voice_before || raw.find("[V:") != std::string::npos)
        AssignTokenVoices(ScriptLineList.back(), voice_before);
    if (current_voice == voice_before) {
        ScriptLine& recorded = ScriptLineList.back();
        // A line that took back symbols made none of its own.
        const int made = current_voice_symbol_count() >= count_before ? current_voice_units_from(count_before) : 0;
        // Symbols made beyond the line's editable tokens are noted so that later lookups by symbol
        // index stay aligned. If a line makes 5 units but has 3 editable tokens, untokened_units
        // becomes 2.
        if (made > recorded.editable_count) {
            recorded.untokened_units = made - recorded.editable_count;
            recorded.untokened_voice = current_voice;
        }
    }
    return kind;
}

}   // namespace

// Returns false only when there is nothing left to read. An empty line, or one without characters,
// gives true with both strings empty, so callers must not take an empty line for the end.
bool read_buffer_line(std::string& line, std::string& beyond_cut)
{
    line.clear();
    beyond_cut.clear();
    if (!ParseSourceBuffer)
        return false;
    if (script_line_cursor < 0 || script_line_cursor >= ParseSourceBuffer->GetLineCount())
        return false;
    const int n = script_line_cursor++;
    const int length = std::max(ParseSourceBuffer->GetLineLength(n), 0);
    const char* chars = ParseSourceBuffer->GetLineChars(n);
    if (!chars || length == 0)
        return true;
    const std::string_view whole(chars, static_cast<std::size_t>(length));
    // Only a line over the limit is scanned: a cut by byte count could end
    // on a lead byte and leave the rest to begin with its trail byte.
    const std::size_t cut = length <= script_line_limit ? whole.size() : lorv::gbk_boundary(whole, script_line_limit);
    line.assign(whole.substr(0, cut));
    // line and beyond_cut together are always the whole buffer line; beyond_cut stays empty for a
    // line within the limit.
    beyond_cut.assign(whole.substr(cut));
    return true;
}

namespace {

// Classifies and records the line just read; a history line reads on.
int classify_script_line(int parse_flag, std::string& line)
{
    ClearPendingTokens();
    const std::string& raw = line;   // nothing writes the line while raw is read

    // The order of the tests matters: "%!" and "%%" lines also begin with '%', so both must be
    // tested before the general comment case at the end.
    if (line_number == 1 && is_first_line_magic(raw)) {
        record_whole_line(raw, LINE_MAGIC, 0, "");
        return LINE_MAGIC;
    }
    if (is_blank_line(raw)) {
        record_whole_line(raw, LINE_BLANK, 0, "");
        return LINE_BLANK;
    }
    if (is_pseudo_comment(raw))
        return read_pseudo_comment(raw);

    if (!raw.empty() && raw[0] != '%' && raw[0] != '\\') {
        std::string tail;
        SplitTrailingComment(raw, tail);
        const std::string_view cut = cut_at_percent(raw);
        const int kind = parse_info_field(cut);
        if (kind) {
            // Must happen before read_history, which reads the following lines into the same
            // string and so invalidates raw and cut.
            record_whole_line(raw, kind, 0, field_first_word(cut));
            if (kind == LINE_HISTORY)
                return read_history(line);
            return kind;
        }
        // Outside a tune body (parse_flag 0), text that is no field is kept as a comment record
        // and never parsed as music.
        if (parse_flag)
            return read_music_or_lyrics(raw, cut, tail);
        record_whole_line(raw, LINE_COMMENT, 0, "");
        return LINE_COMMENT;
    }
    record_whole_line(raw, LINE_COMMENT, 0, "");
    return LINE_COMMENT;
}

}   // namespace

// Returns the kind of the last line consumed. That is usually the line just read, but an H: line
// pulls in its continuation, so one call can add several records and return the kind of the line
// that ended the history, or LINE_END.
int next_script_line(int parse_flag, std::string& line)
{
    std::string beyond_cut;
    if (!read_buffer_line(line, beyond_cut))
        return LINE_END;
    ++line_number;
    // Every path records the line it was given first.
    const std::size_t record = ScriptLineList.size();
    const int kind = classify_script_line(parse_flag, line);
    keep_beyond_cut(record, std::move(beyond_cut));
    return kind;
}

bool is_blank_line(std::string_view line) { return is_blank_text(line); }
bool is_pseudo_comment(std::string_view line) { return starts_with(line, "%%"); }
bool is_comment_line(std::string_view line) { return !line.empty() && (line[0] == '%' || line[0] == '\\'); }
bool is_first_line_magic(std::string_view line) { return starts_with(line, "%!"); }

bool is_field_line(std::string_view line)
{
    line = skip_leading_blanks(line);
    return line.size() >= 2 && line[1] == ':' && field_kind(line[0]) != 0;
}

// The command word of a "%%" line: both "%%skip 10" and "%% skip 10" give "skip". Empty when
// nothing follows the percent signs.
std::string pseudo_comment_word(std::string_view line)
{
    std::size_t i = 0;
    while (i < line.size() && (line[i] == '%' || is_space(line[i])))
        ++i;
    std::size_t j = i;
    while (j < line.size() && !is_space(line[j]))
        ++j;
    return std::string(line.substr(i, j - i));
}

// The first word of a field's value, used as the name of the line's record: "K: G dor" gives "G".
// A line starting with "|:" is a repeat bar and gives an empty name.
std::string field_first_word(std::string_view line)
{
    line = skip_leading_blanks(line);
    if (line.size() < 2 || line[1] != ':' || line[0] == '|')
        return {};
    std::string_view value = skip_leading_blanks(line.substr(2));
    std::size_t j = 0;
    while (j < value.size() && !is_space(value[j]))
        ++j;
    return std::string(value.substr(0, j));
}

// Moves a trailing article to the front: "Kesh Jig, The" becomes "The Kesh Jig". Only the first
// comma is looked at, so a title with an earlier comma stays as it is.
std::string format_title(std::string_view title)
{
    std::size_t comma = title.find(',');
    if (comma == std::string_view::npos)
        return std::string(title);
    if (copy_trimmed(title.substr(comma + 1)) == "The")
        return "The " + std::string(title.substr(0, comma));
    return std::string(title);
}

int parse_xref_number(std::string_view text)
{
    if (text.empty()) {
        print_warning("xref string is empty");
        return 0;
    }
    // One character that is not a digit rejects the whole text, so "12a" gives 0 rather than 12,
    // and a sign is refused too.
    for (char c : text)
        if (c < '0' || c > '9') {
            print_warning("xref string has invalid symbols: ", text);
            return 0;
        }
    return lorv::parse_int(text);
}

// Returns 0 when the line is no field, which callers use to go on to other readers. Otherwise it
// stores the value, without comment and outer blanks, and returns the field's kind. Nothing is
// interpreted here except the X: number and the title's article.
int parse_info_field(std::string_view line)
{
    line = cut_at_percent(skip_leading_blanks(line));
    if (line.size() < 2 || line[1] != ':')
        return 0;
    const int kind = field_kind(line[0]);
    if (!kind)
        return 0;
    const std::string value = copy_trimmed(line.substr(2));
    // Fields read outside a tune go to the defaults, those inside it to the tune's own record. X:
    // is the exception and always goes to tune_info.
    TuneInfo& info = in_tune ? tune_info : default_tune_info;
    switch (line[0]) {
    case 'A':
        store(info.a, value);
        break;
    case 'B':
        store(info.b, value);
        break;
    case 'C':
        // At most five composer lines are kept. Further ones are dropped with a warning, and the
        // line still counts as a field.
        if (info.composer_count >= 5) {
            print_warning("Too many composer lines");
        } else {
            store(info.c[info.composer_count], value);
            ++info.composer_count;
        }
        break;
    case 'D':
        store(info.d, value);
        break;
    // Recognised, so the line is not read as music, but its value is not kept.
    case 'E':
        break;
    case 'G':
        store(info.g, value);
        break;
    case 'H':
        store(info.h, value);
        break;
    case 'I':
        store(info.i, value);
        break;
    case 'K':
        store(info.k, value);
        break;
    case 'L':
        store(info.l, value);
        break;
    case 'M':
        store(info.m, value);
        break;
    case 'N':
        store(info.n, value);
        break;
    case 'O':
        store(info.o, value);
        break;
    case 'P':
        store(info.p, value);
        break;
    case 'Q':
        store(info.q, value);
        break;
    case 'R':
        store(info.r, value);
        break;
    case 'S':
        store(info.s, value);
        break;
    case 'T':
        // The count stops at 3, so a fourth title replaces the third instead of writing past the
        // array.
        title_count = std::min(title_count + 1, 3);
        store(info.t[title_count - 1], format_title(value));
        break;
    case 'V':
        lorv::gbk_copy(voice_field_text, sizeof voice_field_text, value);
        break;
    case 'X':
        store(tune_info.x, value);
        xref_number = parse_xref_number(value);
        break;
    case 'Z':
        store(info.z, value);
        break;
    default:
        break;
    }
    return kind;
}

// ---- Meter and unit length ---------------------------------------------------

namespace {

// sscanf("%d+%d+%d"): the sum of the terms read.
int sum_of_terms(std::string_view text)
{
    // "2+3+2" gives 7. Reading stops at the first term that is not a number or is not followed by
    // '+', and what was summed so far is returned.
    long long sum = 0;
    for (int term = 0; term < 3; ++term) {
        lorv::ParsedInt p = lorv::parse_int_prefix(text);
        if (!p.used)
            break;
        // Three ints cannot overflow a long long; the total is kept below.
        sum += p.value;
        text.remove_prefix(p.used);
        if (text.empty() || text[0] != '+')
            break;
        text.remove_prefix(1);
    }
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

// sscanf("%d %d %d"): the largest of the numbers read, 0 when none.
int largest_of_terms(std::string_view text)
{
    int largest = 0;
    bool any = false;
    for (int term = 0; term < 3; ++term) {
        lorv::ParsedInt p = lorv::parse_int_prefix(text);
        if (!p.used)
            break;
        // The first number is taken as it is, so a lone negative one is returned as negative and
        // not hidden behind the initial 0.
        largest = any ? std::max(largest, p.value) : p.value;
        any = true;
        text.remove_prefix(p.used);
    }
    return largest;
}

}   // namespace

// Reads "C", "C|", "3", "none" or a fraction into meter. On empty text, or a text without a slash
// that is none of the special forms, it warns and leaves meter entirely unchanged.
void set_meter(std::string_view text, MeterRecord& meter)
{
    if (text.empty()) {
        print_warning("Empty meter string");
        return;
    }
    std::string t(text);
    int shown = 1;
    // "none" is counted as 4/4 but marked as not shown.
    if (t == "none") {
        t = "4/4";
        shown = 0;
    }
    int numerator = 0, denominator = 0, kind = METER_NUMBER, unit = 24;
    std::string numerator_text;
    if (t[0] == 'C') {
        numerator = 4;
        denominator = 4;
        kind = t.size() > 1 && t[1] == '|' ? METER_C_STROKE : METER_C;
        numerator_text = "C";
    } else if (t == "3") {
        numerator = 3;
        denominator = 4;
        kind = METER_THREE;
        numerator_text = "3";
    } else {
        const std::size_t slash = t.find('/');
        if (slash == std::string::npos) {
            print_warning("Cannot identify meter, missing /: ", t);
            return;
        }
        numerator_text = t.substr(0, slash);
        if (numerator_text.find('+') != std::string::npos) {
            numerator = sum_of_terms(numerator_text);
        } else {
            numerator = largest_of_terms(numerator_text);
            // A number above 30 is read as digits written together, and the largest of its last
            // three digits is used: 78 gives 8, 128 also gives 8.
            if (numerator > 30) {
                const int n = numerator;
                numerator = std::max({n / 100 % 10, n / 10 % 10, n % 10});
            }
        }
        denominator = lorv::parse_int(std::string_view(t).substr(slash + 1));
        if (numerator <= 0 || denominator <= 0) {
            // The text stays as written; the values become usable ones so that
            // no bar or unit length divides by zero.
            print_warning("Cannot identify meter: ", t);
            if (numerator <= 0)
                numerator = 4;
            if (denominator <= 0)
                denominator = 4;
        } else if (192 % denominator != 0) {
            print_warning("Meter not recognized: ", t);
        }
        // Bar lengths are computed in ints from these.
        numerator = keep_in_range(numerator, 1, largest_meter_number, "meter numerator");
        denominator = keep_in_range(denominator, 1, largest_meter_number, "meter denominator");
        // Lengths are in 192nds of a whole note, so 24 is an eighth and 12 a sixteenth. Meters
        // shorter than 3/4 get the sixteenth: 2/4 gives 8 < 12, so 12; 6/8 gives 24 < 24, which is
        // false, so 24. The C and "3" forms are not shorter than 3/4 and keep the 24 set above.
        unit = 4 * numerator < 3 * denominator ? 12 : 24;
    }
    meter.numerator = numerator;
    meter.denominator = denominator;
    meter.kind = kind;
    meter.shown = shown;
    lorv::gbk_copy(meter.text, sizeof meter.text, numerator_text);
    const char last = t.back();
    meter.length_suffix = last == 'l' ? -1 : (last == 's' ? 1 : 0);
    // A default length that is already set wins over the one derived from the meter; only 0 means
    // unset. A final 's' doubles the derived length and a final 'l' halves it.
    if (meter.default_length == 0) {
        if (last == 's')
            unit *= 2;
        if (last == 'l')
            unit /= 2;
        meter.default_length = unit;
    }
}

// Converts a length such as "1/8" to 192nds: 1 * 192 / 8 = 24, and "3/16" gives 36. Without a
// slash, or with no number after it, the denominator is 1. Text that does not start with a nonzero
// number changes nothing and gives no warning.
void set_default_length(std::string_view text, MeterRecord& meter)
{
    lorv::ParsedInt n = lorv::parse_int_prefix(text);
    if (!n.used || n.value == 0)
        return;
    long long m = 1;
    std::string_view rest = text.substr(n.used);
    if (!rest.empty() && rest[0] == '/') {
        lorv::ParsedInt d = lorv::parse_int_prefix(rest.substr(1));
        if (d.used)
            m = d.value;
    }
    // m > 0 is tested first so that the remainder is never taken by zero. The product is formed in
    // long long, so a large numerator cannot overflow before the range test below.
    const long long length = (m > 0 && 192 % m == 0) ? static_cast<long long>(n.value) * 192 / m : 0;
    // A non-dividing or zero denominator, a negative or absurd length.
    if (length <= 0 || length > 192 * 64) {
        print_warning("Length incompatible with BASE, using 1/8: ", text);
        meter.default_length = 24;
        return;
    }
    meter.default_length = static_cast<int>(length);
}

// Fills in what was never set: 4/4 for an unusable meter, then a default length by the same 3/4
// rule as set_meter. The meter has to be repaired first because the length is derived from it.
void ensure_usable_meter(MeterRecord& meter)
{
    if (meter.numerator <= 0 || meter.denominator <= 0) {
        meter.numerator = 4;
        meter.denominator = 4;
    }
    if (meter.default_length <= 0)
        meter.default_length = 4 * meter.numerator < 3 * meter.denominator ? 12 : 24;
}

// ---- Key and clef ----------------------------------------------------------------

int parse_clef_name(std::string_view word, KeyRecord& key, int& octave_shift)
{
    struct Clef {
        const char* name;
        int type;
    };
    // Longer names first: "altou1" begins with "alto".
    static const Clef clefs[] = {{"treble", CLEF_TREBLE}, {"bass", CLEF_BASS},     {"altou1", CLEF_TENOR},
                                 {"altou2", CLEF_ALTOU2}, {"altod1", CLEF_ALTOD1}, {"altod2", CLEF_ALTOD2},
                                 {"alto", CLEF_ALTO},     {"tenor", CLEF_TENOR}};
    for (const Clef& c : clefs) {
        if (!starts_with(word, c.name))
            continue;
        const std::string_view rest = word.substr(std::strlen(c.name));
        int type = c.type;
        octave_shift = 0;
        // "+8" and "-8" change the clef type only for treble and bass, but set the shift of seven
        // steps for every clef. Any other ending is ignored and gives no shift.
        if (rest == "+8") {
            if (type == CLEF_TREBLE)
                type = CLEF_TREBLE_UP8;
            else if (type == CLEF_BASS)
                type = CLEF_BASS_UP8;
            octave_shift = -7;
        } else if (rest == "-8") {
            if (type == CLEF_TREBLE)
                type = CLEF_TREBLE_DOWN8;
            else if (type == CLEF_BASS)
                type = CLEF_BASS_DOWN8;
            octave_shift = 7;
        }
        key.clef_type = type;
        return 1;
    }
    return 0;
}

// Returns 1 when a key was read and 0 when the text was only a clef. In the second case signature
// and tonic are not written, so without reset the key in force survives a clef change.
int parse_key(std::string_view text, KeyRecord& key, bool reset)
{
    if (reset) {
        key.clef_type = 0;
        key.reserved = 0;
        key.signature = 0;
        key.octave_shift = 0;
        key.tonic_letter = 2;
        key.tonic_accidental = 2;
    }
    int shift = 0;
    if (parse_clef_name(text, key, shift)) {
        key.octave_shift = shift;
        return 0;
    }
    {
        const std::string name(text);
        // tab_clef_type takes a C string, and a string_view need not end in a zero byte, hence the
        // copy.
        if (tab_clef_type(name.c_str(), key)) {
            key.octave_shift = 0;
            return 0;
        }
    }
    bagpipe_key = 0;
    int signature = 0, letter = 2, accidental = 2;
    std::size_t i = 0;
    if (!text.empty()) {
        // signature counts sharps as positive and flats as negative, starting from the major key
        // of the letter; letter runs from 0 for A to 6 for G. Clef names were handled above, so a
        // lower-case first letter is not a tonic.
        switch (text[0]) {
        case 'A':
            signature = 3;
            letter = 0;
            break;
        case 'B':
            signature = 5;
            letter = 1;
            break;
        case 'C':
            signature = 0;
            letter = 2;
            break;
        case 'D':
            signature = 2;
            letter = 3;
            break;
        case 'E':
            signature = 4;
            letter = 4;
            break;
        case 'F':
            signature = -1;
            letter = 5;
            break;
        case 'G':
            signature = 1;
            letter = 6;
            break;
        case 'H':
            bagpipe_key = 1;
            if (text.size() > 1 && text[1] == 'P') {
                ++i;
            } else if (text.size() > 1 && text[1] == 'p') {
                signature = 2;
                letter = 3;
                ++i;
            } else {
                print_warning("unknown bagpipe-like key: ", text);
            }
            break;
        default:
            // Not consumed: the rest is read as words.
            print_warning("Using C because key not recognised: ", text);
            // i is an unsigned 0 here: it wraps around, and the increment after the switch brings
            // it back to 0.
            --i;
            break;
        }
        ++i;
    }
    // An accidental on the tonic moves the signature by seven: F is -1, so F# is 6, and B is 5, so
    // Bb is -2. accidental is 1 for sharp, 2 for none and 3 for flat.
    if (i < text.size() && text[i] == '#') {
        signature += 7;
        accidental = 1;
        ++i;
    } else if (i < text.size() && text[i] == 'b') {
        signature -= 7;
        accidental = 3;
        ++i;
    }
    std::string_view rest = text.substr(std::min(i, text.size()));
    while (true) {
        rest = skip_leading_blanks(rest);
        if (rest.empty())
            break;
        std::size_t end = 0;
        while (end < rest.size() && !is_space(rest[end]))
            ++end;
        // Both spellings are needed: mode words are compared in lower case, clef names exactly as
        // written.
        const std::string original(rest.substr(0, end));
        rest.remove_prefix(end);
        std::string word = original;
        for (char& c : word)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Modes are recognised by three letters and shift the signature from major: "Bbmin" gives
        // -2 - 3 = -5, "Ador" gives 3 - 2 = 1. Minor as a single "m" must match the whole word.
        // Major changes nothing, and the clef tests have empty branches because the calls
        // themselves write into key.
        const std::string head = word.substr(0, 3);
        if (word == "m" || head == "aeo" || head == "min")
            signature -= 3;
        else if (head == "mix")
            signature -= 1;
        else if (head == "dor")
            signature -= 2;
        else if (head == "phr")
            signature -= 4;
        else if (head == "lyd")
            signature += 1;
        else if (head == "loc")
            signature -= 5;
        else if (head == "maj" || head == "ion") {
        } else if (parse_clef_name(original, key, shift)) {
        } else if (tab_clef_type(original.c_str(), key)) {
        } else {
            print_warning("Unknown token in key specifier: ", original);
        }
    }
    // Every key table has seven entries; a key such as B# or Fb locrian would
    // need more accidentals than a signature holds.
    if (signature > 7 || signature < -7) {
        print_warning("Key needs more than seven accidentals, using seven: ", text);
        signature = std::clamp(signature, -7, 7);
    }
    key.octave_shift = shift;
    key.signature = signature;
    key.tonic_letter = letter;
    key.tonic_accidental = accidental;
    return 1;
}
