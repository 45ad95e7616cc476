// The music-line loop: items become symbols of the current voice and tokens
// of the line; signs between items (ties, slurs, tuplets, hairpins, broken
// rhythm) act on the voice's last note; fields of the tune body are applied.
#include "notation/music_line.h"

#include <cstdlib>
#include <string>

#include "notation/engine.h"
#include "notation/format.h"
#include "notation/jianpu_key_label.h"
#include "notation/score.h"
#include "notation/script_lines.h"
#include "notation/script_reader.h"
#include "notation/tab_parser.h"
#include "notation/voices.h"
#include "platform/gbk.h"

namespace {

// Set while a text is parsed into the scratch voice: its inline voice fields
// must not move the parse into a real voice.
bool scratch_parse_active = false;

int line_length() { return static_cast<int>(parse_line.size()); }
char at(int pos) { return pos >= 0 && pos < line_length() ? parse_line[pos] : '\0'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Neither this nor voice() checks current_voice, so the entry points must make sure it is a valid
// index first.
std::vector<SymbolRecord>& symbols() { return voice_symbols[current_voice]; }
VoiceRecord& voice() { return voice_table[current_voice]; }

bool line_ends_ignored() { return !line_ends_honoured(current_format); }

// A sign between items that acts on the voice's last note.
void read_sign()
{
    const int pos = parse_cursor;
    const char c = at(pos);
    const char next = at(pos + 1);
    // Null when the voice has no note or rest yet; each sign that needs one reports that and still
    // moves the cursor on.
    SymbolRecord* last = parser_symbol_at(last_note_index);
    if (pos >= line_length() || c == '\0') {
        syntax_error("Unexpected end of line", pos);
        parse_cursor = line_length();
        return;
    }
    switch (c) {
    case '!':
    case '*':
        ++parse_cursor;
        return;
    case '(':
        // The character after "(" decides: a digit makes a tuplet, "<" or ">" a hairpin, and
        // anything else a slur that waits for the next note.
        if (is_digit(next)) {
            read_tuplet_sign();
        } else if (next == '<') {
            pending_hairpin = 1;
            parse_cursor += 2;
        } else if (next == '>') {
            pending_hairpin = 2;
            parse_cursor += 2;
        } else {
            ++pending_slur_count;
            ++parse_cursor;
        }
        return;
    case ')':
        if (last)
            ++last->slur_ends;
        else
            syntax_error("Unexpected symbol", pos);
        ++parse_cursor;
        return;
    case '-':
        // A tie is counted as a slur start as well. pending_tie makes take_note add the matching
        // two ends to the next note, so in "c-c" the first note has one start of each kind and the
        // second one end of each.
        if (last) {
            ++last->slur_starts;
            ++last->tie_starts;
            voice().pending_tie = 1;
        } else {
            syntax_error("Unexpected symbol", pos);
        }
        ++parse_cursor;
        return;
    case '<':
    case '>': {
        // "<)" and ">)" end a hairpin and must be tested before the broken rhythm, which begins
        // with the same characters.
        if (next == ')') {
            if (last)
                last->hairpin_end = c == '<' ? 1 : 2;
            else
                syntax_error("Unexpected symbol", pos);
            parse_cursor += 2;
            return;
        }
        read_broken_rhythm_sign();
        return;
    }
    default: {
        char message[40];
        std::snprintf(message, sizeof message, "Unexpected symbol '%c'", c);
        syntax_error(message, pos);
        ++parse_cursor;
        return;
    }
    }
}

// The note or rest just appended takes the pending signs.
void take_note(int idx, int type, bool rests_always_beam)
{
    SymbolRecord& s = symbols()[idx];
    // A rest that does not beam leaves the open beam and last_beam_index alone, so in a staff
    // voice the beam of "cdz" still ends at the d.
    const bool beamable = type == NOTE || rests_always_beam || voice().style == STYLE_JIANPU;
    if (beamable) {
        if (!beam_open) {
            s.beam_start = 1;
            beam_open = 1;
        }
        last_beam_index = idx;
    }
    // Rests take none of these signs, which go on waiting: in "(zc" the slur starts at the c.
    if (type == NOTE) {
        s.slur_starts += pending_slur_count;
        pending_slur_count = 0;
        s.hairpin_start = pending_hairpin;
        pending_hairpin = 0;
        if (voice().pending_tie)
            ++s.slur_ends, ++s.tie_ends;
        voice().pending_tie = 0;
    }
    // A rest can begin a tuplet too. The pending values are cleared at once, so only the first
    // note or rest of the group carries them.
    s.tuplet_p = pending_tuplet.p;
    s.tuplet_q = pending_tuplet.q;
    s.tuplet_r = pending_tuplet.r;
    pending_tuplet = PendingTuplet{};
    last_note_index = idx;
}

int apply_escape()
{
    // A field of the tune body: its symbols go to the voice in force.
    int kind = parse_info_field(escape_text);
    int made = kind ? handle_inside_field(kind) : 0;
    // The field may have switched voices, and the loop goes on with the state of the voice now
    // current.
    sync_parser_voice();
    return made;
}

}   // namespace

SymbolRecord* parser_symbol_at(int index)
{
    // The index is checked against the voice's own count and against the vector, so a stale index
    // or a count that is out of step gives nullptr.
    if (index < 0 || index >= voice().symbol_count || index >= static_cast<int>(symbols().size()))
        return nullptr;
    return &symbols()[index];
}

void parser_end_beam_at(int index)
{
    if (SymbolRecord* s = parser_symbol_at(index))
        s->beam_end = 1;
    // Closed even when the index names no symbol, so the next beamable note starts a new beam.
    beam_open = 0;
}

// The caller has checked the digit after "(". Each number is a single digit; a q left out stays 0
// and an r left out equals p. So "(3" gives 3, 0, 3, "(3:2:4" gives 3, 2, 4 and "(3::2" gives 3,
// 0, 2.
void read_tuplet_sign()
{
    pending_tuplet.p = at(parse_cursor + 1) - '0';
    pending_tuplet.q = 0;
    pending_tuplet.r = pending_tuplet.p;
    parse_cursor += 2;
    if (at(parse_cursor) == ':') {
        ++parse_cursor;
        if (is_digit(at(parse_cursor)))
            pending_tuplet.q = at(parse_cursor++) - '0';
        if (at(parse_cursor) == ':') {
            ++parse_cursor;
            if (is_digit(at(parse_cursor)))
                pending_tuplet.r = at(parse_cursor++) - '0';
        }
    }
}

bool read_broken_rhythm_sign()
{
    const int pos = parse_cursor;
    const char c = at(pos);
    int n = 0;
    // The whole run is consumed before the note is looked for, so the cursor has moved on in the
    // failing case too. For ">>" n is 2 and the direction 1.
    while (at(parse_cursor) == c)
        ++n, ++parse_cursor;
    if (!parser_symbol_at(last_note_index)) {
        syntax_error(c == '>' ? "No note before > sign" : "No note before < sign", pos);
        return false;
    }
    double_note(last_note_index, n, c == '>' ? 1 : -1);
    return true;
}

int parse_music_item()
{
    // Most items are notes, rests and blanks: at a pitch letter, an
    // accidental or a rest letter none of the readers before the note reader
    // can match, and at a blank none before the blank reader.
    const char c = at(parse_cursor);
    if (is_note_char(c) || c == 'z' || c == 'Z')
        return parse_note();
    if ((c == ' ' || c == '\t') && parse_space())
        return item_space;
    if (parse_gchord())
        return item_gchord;
    if (parse_bar())
        return item_bar;
    if (parse_space())
        return item_space;
    // Must come before parse_escape, which would read the two backslashes as an escape with empty
    // text.
    if (parse_double_backslash())
        return item_double_backslash;
    if (int e = parse_escape())
        return e;
    return parse_note();
}

int parse_line_items(std::string_view line, const LineReaders& readers)
{
    sync_parser_voice();
    lyric_line_index = 0;
    // Compared with the count after the loop, this tells whether the line added any symbol.
    first_line_symbol = voice().symbol_count;
    parse_line.assign(line);
    parse_cursor = 0;
    line_symbol_count = 0;
    struct LineMemoryScope {
        // The destructor ends the line memory on every way out, an exception included.
        LineMemoryScope() { start_line_memory(); }
        ~LineMemoryScope() { end_line_memory(); }
    } memory;
    // The builder keeps a view of parse_line, not a copy, so the string must not change until
    // finish has run.
    LineTokenBuilder tokens(parse_line);
    int last_code = item_none;
    const int len = line_length();
    while (parse_cursor < len) {
        const int start = parse_cursor;
        const int code = readers.item();
        last_code = code;
        switch (code) {
        case item_gchord:
        case item_finger:
            tokens.leading_text(start);
            break;
        case item_escape:
        case item_escape_open:
        case item_escape_open_breakall: {
            // An unclosed escape is kept as text and never applied. A field counts as one editable
            // symbol however many it appends: a key change that makes a CLEF and two KEYSIG
            // symbols adds 1.
            int made = code == item_escape ? readers.escape() : 0;
            if (made > 0)
                ++line_symbol_count;
            tokens.field(start, parse_cursor, made > 0 ? TOKEN_INLINE_FIELD : TOKEN_TEXT);
            break;
        }
        case item_double_backslash:
            if (voice().symbol_count > 0 && !line_ends_ignored()) {
                // The sign ends the line at the symbol before it. The open beam is closed there
                // too, so that it does not run on into the next line.
                if (SymbolRecord* s = parser_symbol_at(voice().symbol_count - 1))
                    s->line_end = 1;
                if (beam_open)
                    parser_end_beam_at(last_note_index);
            }
            break;
        case item_note:
        case item_rest:
            ++line_symbol_count;
            tokens.symbol(start, parse_cursor, code);
            // The reader has just appended the symbol, so it is the voice's last one.
            take_note(voice().symbol_count - 1, code, readers.rests_always_beam);
            break;
        case item_bar:
            ++line_symbol_count;
            tokens.symbol(start, parse_cursor, TOKEN_BAR);
            break;
        case item_space:
            break;
        default:
            // A reader that failed after reporting has consumed what it read.
            if (parse_cursor != start)
                break;
            // The sign belongs to the note that follows, so its token has to begin here, before
            // the sign reader moves the cursor.
            if (at(start) == '(')
                tokens.leading_text(start);
            readers.sign();
            // Never stand still.
            if (parse_cursor == start)
                ++parse_cursor;
            break;
        }
        if (beam_open && (code == item_bar || code == item_space))
            parser_end_beam_at(last_beam_index);
    }
    tokens.finish();

    if (voice().symbol_count > first_line_symbol) {
        SymbolRecord* last = parser_symbol_at(voice().symbol_count - 1);
        // A line that stops in an open escape gets no line end, so the music runs on into the next
        // line.
        if (last && last_code != item_escape_open && !line_ends_ignored())
            last->line_end = 1;
        // Without a line end the beam stays open and can go on in the next line.
        if (last && beam_open && last->line_end)
            parser_end_beam_at(last_note_index);
    }
    return 3;
}

int parse_music_line(std::string_view line)
{
    // parse_line_items uses current_voice as an index without a check, so an invalid one falls
    // back to the first voice.
    if (!is_voice_index(current_voice))
        current_voice = 0;
    return parse_line_items(line, {parse_music_item, read_sign, apply_escape, false});
}

int add_meter_symbol()
{
    int idx = append_symbol(TIMESIG);
    SymbolRecord& s = symbols()[idx];
    const MeterRecord& m = voice().meter;
    s.value_a = m.numerator;
    s.value_b = m.denominator;
    s.value_c = m.kind;
    lorv::gbk_copy(s.text, sizeof s.text, m.text);
    return 1;
}

int add_key_symbols(int old_clef, int old_signature, int new_clef, int new_signature)
{
    int count = 0;
    // The index is kept, not a reference, because a later append may move the records.
    int last_key = -1;
    auto keysig = [&](int n, int first_natural, int type) {
        int idx = append_symbol(KEYSIG);
        SymbolRecord& s = symbols()[idx];
        s.value_a = 1;
        s.value_b = n;
        s.value_c = first_natural;
        s.value_d = type;
        last_key = idx;
        ++count;
    };
    if (new_clef != old_clef) {
        int idx = append_symbol(CLEF);
        symbols()[idx].value_a = new_clef;
        symbols()[idx].value_b = 1;
        ++count;
    }
    const int b = std::abs(old_signature), d = std::abs(new_signature);
    // A signature above zero counts sharps and one below zero flats; zero goes with the sharps.
    const int e = old_signature >= 0 ? ACC_SHARP : ACC_FLAT;
    const int f = new_signature >= 0 ? ACC_SHARP : ACC_FLAT;
    if (e == f) {
        // With the same accidental, fewer of them means naturals from the first one dropped: from
        // 4 sharps to 2 this is keysig(4, 3, f). From 2 to 4 it is keysig(4, 100, f), and equal
        // signatures append nothing.
        if (b > d)
            keysig(b, d + 1, f);
        else if (b < d)
            keysig(d, 100, f);
    } else {
        // When the accidental changes, the old signature is cancelled from its first sign and the
        // new one follows: from 2 sharps to 1 flat gives keysig(2, 1, e) and then keysig(1, 100,
        // f).
        keysig(b, 1, e);
        keysig(d, 100, f);
    }
    // A change of clef alone appends no KEYSIG, so there is nothing to carry the label.
    if (last_key >= 0)
        set_jianpu_key_label(symbols()[last_key], new_signature);
    return count;
}

int handle_inside_field(int kind)
{
    // A field that comes before any voice exists opens voice "1" to act on. A scratch parse must
    // not create a real voice, so it is left out.
    if (voice_count == 0 && !scratch_parse_active)
        current_voice = switch_voice("1");
    if (!is_voice_index(current_voice))
        return 0;
    switch (kind) {
    case LINE_METER:
        set_meter(tune_info.m, voice().meter);
        return add_meter_symbol();
    case LINE_LENGTH:
        set_default_length(tune_info.l, voice().meter);
        return 0;
    case LINE_KEY: {
        // A copy, because parse_key changes the voice's key in place and the symbols depend on the
        // difference between old and new.
        KeyRecord old = voice().key;
        parse_key(tune_info.k, voice().key, false);
        const KeyRecord& k = voice().key;
        return add_key_symbols(old.clef_type, old.signature, k.clef_type, k.signature);
    }
    case LINE_VOICE:
        if (!scratch_parse_active)
            current_voice = switch_voice(voice_field_text);
        return 0;
    default:
        return 0;
    }
}

int parse_into_scratch_voice(int voice_index, std::string_view text)
{
    if (!is_voice_index(voice_index))
        return -1;
    const int remembered = current_voice;
    // Done while the real voice is still current, so that its pending signs are the ones put aside
    // when the scratch voice takes over.
    sync_parser_voice();
    current_voice = scratch_voice;
    // Forgotten before the sync that loads it, so nothing from an earlier scratch parse acts on
    // this text.
    parser_forget_voice(scratch_voice);
    sync_parser_voice();
    voice_symbols[scratch_voice].clear();
    if (voice_index != scratch_voice)
        voice_table[scratch_voice] = voice_table[voice_index];
    VoiceRecord& v = voice_table[scratch_voice];
    v.symbol_count = 0;
    v.shown_on_line = 0;
    v.pending_tie = 0;
    v.selected = 0;
    ClearPendingTokens();
    line_symbol_count = 0;
    // The real voices' line state stays as the engine run left it.
    const int saved_first = first_line_symbol, saved_lyric = lyric_line_index;
    // A chord text waiting for the real voice's next note must not land on a scratch symbol, nor
    // one left over here on a real note.
    const std::string saved_gchord = pending_gchord;
    pending_gchord.clear();
    scratch_parse_active = true;
    int result;
    try {
        result = v.style == STYLE_TAB ? parse_tab_music_line(text) : parse_music_line(text);
    } catch (...) {
        // Left set, the flag would make later V: fields of the real tune have no effect.
        scratch_parse_active = false;
        current_voice = remembered;
        throw;
    }
    scratch_parse_active = false;
    // The line parse has overwritten both values for the scratch line.
    first_line_symbol = saved_first;
    lyric_line_index = saved_lyric;
    pending_gchord = saved_gchord;
    current_voice = remembered;
    // Called after current_voice is back, this brings the real voice's pending signs and note
    // indexes into force again.
    sync_parser_voice();
    return result;
}
