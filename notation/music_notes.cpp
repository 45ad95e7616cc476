// Notes, chords, rests and grace notes of a staff or jianpu voice, and the
// broken-rhythm change of a note's length.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <utility>

#include "notation/diagnostics.h"
#include "notation/music_line.h"
#include "notation/score.h"
#include "platform/gbk.h"

namespace {

// Reads one item at parse_cursor into a symbol of the current voice: an optional grace group,
// chord text and decorations, then a rest, a single note or a bracketed chord. parse_note leads,
// and appends the symbol only once the next character proves to start a note or rest;
// parse_basic_note then fills the heads. The readers share parse_line and move parse_cursor past
// what they consume. Ties and borrowed length reach later notes through pending_ties and
// broken_rhythm_carry: double_note changes a finished note and leaves the opposite amount for the
// next symbol parsed.
int line_length() { return static_cast<int>(parse_line.size()); }
// Outside the line this gives '\0', so the readers can look ahead without a range test of their
// own.
char at(int pos) { return pos >= 0 && pos < line_length() ? parse_line[pos] : '\0'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Accidental signs and X do not count as letters here, which makes parse_basic_note refuse an
// accidental followed by X.
bool is_letter(char c) { return is_note_char(c) && c != '^' && c != '=' && c != '_' && c != 'X' && c != 'x'; }

// Accidental at the cursor, consumed: 0 none.
int read_accidental()
{
    char c = at(parse_cursor);
    if (c == '=') {
        ++parse_cursor;
        return ACC_NATURAL;
    }
    if (c == '^') {
        ++parse_cursor;
        if (at(parse_cursor) == '^') {
            ++parse_cursor;
            return ACC_DOUBLE_SHARP;
        }
        return ACC_SHARP;
    }
    if (c == '_') {
        ++parse_cursor;
        if (at(parse_cursor) == '_') {
            ++parse_cursor;
            return ACC_DOUBLE_FLAT;
        }
        return ACC_FLAT;
    }
    return ACC_NONE;
}

// Marks add up and may be mixed, seven pitch steps apiece: two apostrophes and a comma turn 0 into
// 7 + 7 - 7 = 7.
int read_octave_marks(int pitch)
{
    for (;;) {
        char c = at(parse_cursor);
        if (c == '\'')
            pitch += 7;
        else if (c == ',')
            pitch -= 7;
        else
            return pitch;
        ++parse_cursor;
    }
}

constexpr int unbalanced_grace = -1;

// Returns the number of grace notes kept, 0 when no group opens at the cursor, or unbalanced_grace
// when the line ends first. In that last case the group is left empty and the cursor stands at the
// line's end.
int read_grace_group(GraceGroup& grace)
{
    // Emptied in place: asked before every note, and a new group costs more.
    grace.count = 0;
    grace.style = 1;   // as a new group has it
    grace.pitches.clear();
    grace.accidentals.clear();
    if (at(parse_cursor) != '{')
        return 0;
    ++parse_cursor;
    for (;;) {
        char c = at(parse_cursor);
        // This test must come before the symbol test: past the end at() keeps giving '\0', which
        // would be reported as an unexpected symbol without end.
        if (parse_cursor >= line_length()) {
            syntax_error("Unbalanced grace note sequence", parse_cursor);
            grace = GraceGroup{};
            return unbalanced_grace;
        }
        if (c == '}') {
            ++parse_cursor;
            return grace.count;
        }
        if (c == '@') {
            grace.style = 0;
            ++parse_cursor;
            continue;
        }
        if (!is_note_char(c)) {
            syntax_error("Unexpected symbol in grace note sequence", parse_cursor);
            ++parse_cursor;
            continue;
        }
        int acc = read_accidental();
        int pitch = 0;
        char letter = at(parse_cursor);
        // A brace right after an accidental is not consumed, so that the next pass can still close
        // the group on it.
        if (letter != '}' && parse_cursor < line_length()) {
            pitch = numeric_pitch(letter);
            ++parse_cursor;
        } else {
            pitch = numeric_pitch(letter);
        }
        pitch = read_octave_marks(pitch);
        // The length is dropped; the call is made to move the cursor past it.
        parse_len();
        // A group keeps thirty grace notes; further ones are read and dropped.
        if (grace.count < max_grace_notes) {
            grace.pitches.push_back(pitch);
            grace.accidentals.push_back(acc);
            ++grace.count;
        }
    }
}

}   // namespace

// Gives 0 when the character starts neither a note nor a rest. The caller decides note_letter
// because inside a chord a parenthesis may come before the first note.
int note_item_type(char c, bool note_letter, bool& hidden)
{
    hidden = false;
    if (note_letter)
        return NOTE;
    if (c == 'z' || c == 'Z')
        return REST;
    if (c == '@') {
        hidden = true;
        return REST;
    }
    return 0;
}

// Undoes append_symbol for a note that failed halfway. Count and vector shrink together, and a
// reference to the removed symbol is dead afterwards.
void remove_last_symbol()
{
    VoiceRecord& v = voice_table[current_voice];
    if (v.symbol_count > 0)
        --v.symbol_count;
    auto& syms = voice_symbols[current_voice];
    if (static_cast<int>(syms.size()) > v.symbol_count)
        syms.resize(v.symbol_count);
}

// Matches by pitch alone, without the accidental. The list stays as it is, so several heads of a
// chord can be tested against it before hold_pending_ties replaces it.
void take_pending_tie(NoteHead& head)
{
    for (int i = 0; i < pending_ties.count; ++i)
        if (pending_ties.pitches[i] == head.pitch)
            head.tied_from = 1;
}

// Replaces the list, so a tie that found no matching pitch in this note is dropped. Rests do not
// come here, and a tie therefore survives them. Ties beyond parser_tie_limit are not kept.
void hold_pending_ties(const SymbolRecord& note)
{
    pending_ties.count = 0;
    for (const NoteHead& h : note.heads)
        if (h.tie && pending_ties.count < parser_tie_limit)
            pending_ties.pitches[pending_ties.count++] = h.pitch;
}

// Settles the length that double_note took from or gave to the neighbour. With a carry of -24 a
// head of 48 becomes 24; with -48 it would reach 0, so it keeps 48 and an error is reported. The
// carry is cleared either way and cannot reach a second symbol.
void apply_broken_rhythm(SymbolRecord& note, int start)
{
    if (broken_rhythm_carry == 0)
        return;
    for (NoteHead& h : note.heads) {
        if (h.length + broken_rhythm_carry > 0)
            h.length += broken_rhythm_carry;
        else
            syntax_error("> leads to zero or negative note length", start);
    }
    broken_rhythm_carry = 0;
}

// Callers see 0 both for no group and for an unbalanced one; parse_note calls read_grace_group
// itself because it must tell them apart.
int parse_grace_sequence(GraceGroup& grace) { return std::max(read_grace_group(grace), 0); }

// Returns 1 with the three results set, or 0 after reporting an error. Pitch and length are
// written only on success.
int parse_basic_note(int& pitch, int& length, int& accidental)
{
    int start = parse_cursor;
    accidental = read_accidental();
    char c = at(parse_cursor);
    if (accidental != ACC_NONE && !is_letter(c)) {
        syntax_error("Missing note after accidental", start);
        return 0;
    }
    if (!is_note_char(c) || c == '^' || c == '=' || c == '_') {
        syntax_error("Expecting note", parse_cursor);
        // Steps over the offending character so that the caller does not meet it again; at the
        // line's end there is nothing to skip.
        if (parse_cursor < line_length())
            ++parse_cursor;
        return 0;
    }
    ++parse_cursor;
    pitch = read_octave_marks(numeric_pitch(c));
    length = parse_len();
    return 1;
}

// Returns NOTE, REST or 0. A 0 from give_up means that the cursor and chord text are back as they
// were, so the text can be tried as something else. A 0 after a reported error leaves the cursor
// advanced and no symbol in the voice.
int parse_note()
{
    const int start = parse_cursor;
    const std::string gchord_before = pending_gchord;
    auto give_up = [&] {
        parse_cursor = start;
        pending_gchord = gchord_before;
        return 0;
    };

    // Read before as part of a group that no note followed: it fails again.
    if (at(start) == '{' && inside_failed_grace_group(start))
        return give_up();
    // The readers' first tests made here: most notes have none of these.
    GraceGroup grace;
    if (at(parse_cursor) == '{' && read_grace_group(grace) == unbalanced_grace)
        return 0;   // reported; the line is used up
    const int grace_end = parse_cursor;
    // Chord text is accepted on either side of the decorations, hence the same test again after
    // parse_deco.
    if (at(parse_cursor) == '"')
        parse_gchord();
    std::vector<int> codes;
    std::vector<std::string> texts;
    parse_deco(codes, texts);
    if (at(parse_cursor) == '"')
        parse_gchord();

    bool chord = false;
    char open = at(parse_cursor);
    if (open == '+' || open == '[') {
        chord = true;
        ++parse_cursor;
    }
    const char c = at(parse_cursor);
    bool hidden = false;
    const int type = note_item_type(c, is_note_char(c) || (chord && (c == '(' || c == ')')), hidden);
    if (!type) {
        // The group was already read, with its errors reported. Noting its extent lets a later
        // call that starts at a brace inside it give up at once.
        if (grace_end > start)
            remember_failed_grace_group(start, grace_end);
        return give_up();
    }

    const int idx = append_symbol(type);
    // Nothing below appends to the voice or switches it, so the record stays
    // where it is (a failed note removes it and returns at once).
    SymbolRecord& symbol = voice_symbols[current_voice][idx];
    // The count is taken before the vector is moved away; afterwards codes no longer holds the
    // list.
    symbol.decorations.count = static_cast<int>(codes.size());
    symbol.decorations.codes = std::move(codes);
    symbol.decorations.texts = std::move(texts);
    symbol.grace.count = grace.count;
    symbol.grace.style = grace.style;
    symbol.grace.pitches = std::move(grace.pitches);
    symbol.grace.accidentals = std::move(grace.accidentals);
    // The template's text is empty already.
    if (!pending_gchord.empty())
        lorv::gbk_copy(symbol.text, sizeof symbol.text, pending_gchord);
    pending_gchord.clear();

    if (type == REST) {
        ++parse_cursor;
        symbol.hidden = hidden ? 1 : 0;
        // A rest needs a head too, because the common steps at the end read heads[0].
        add_note_head(symbol);
        symbol.heads[0].length = parse_len();
        symbol.head_count = 1;
        if (chord) {
            // A rest inside brackets: the brackets close around it.
            if (at(parse_cursor) == ']' || at(parse_cursor) == '+')
                ++parse_cursor;
        }
    } else {
        int slur_starts = 0, slur_ends = 0;
        for (;;) {
            add_note_head(symbol);
            if (!chord) {
                // A single note is read straight into its head: a copy of a
                // head just written piece by piece stalls behind the stores.
                NoteHead& head = symbol.heads.back();
                if (!parse_basic_note(head.pitch, head.length, head.accidental)) {
                    remove_last_symbol();
                    return 0;
                }
                take_pending_tie(head);
                break;
            }
            NoteHead head;
            if (chord && at(parse_cursor) == '(') {
                // Slur starts and ends are numbered separately from 1 within the chord, so 0 can
                // mean none.
                head.slur_start = ++slur_starts;
                ++parse_cursor;
            }
            if (chord) {
                std::vector<int> more_codes;
                std::vector<std::string> more_texts;
                parse_deco(more_codes, more_texts);
                SymbolDecorations& d = symbol.decorations;
                // Decorations inside the brackets join those of the whole symbol, up to
                // max_decorations. Codes and texts grow in step, since they share an index.
                for (std::size_t i = 0; i < more_codes.size() && d.codes.size() < max_decorations; ++i) {
                    d.codes.push_back(more_codes[i]);
                    d.texts.push_back(more_texts[i]);
                }
                d.count = static_cast<int>(d.codes.size());
            }
            if (!parse_basic_note(head.pitch, head.length, head.accidental)) {
                remove_last_symbol();
                return 0;
            }
            take_pending_tie(head);
            // The tie is looked for before and after the closing parenthesis, so both orders of
            // the two signs work.
            if (at(parse_cursor) == '-')
                head.tie = 1, ++parse_cursor;
            if (at(parse_cursor) == ')')
                head.slur_end = ++slur_ends, ++parse_cursor;
            if (at(parse_cursor) == '-')
                head.tie = 1, ++parse_cursor;
            symbol.heads.back() = head;
            char close = at(parse_cursor);
            if (close == '+' || close == ']') {
                ++parse_cursor;
                break;
            }
            // An unclosed chord is reported but kept with the heads read so far.
            if (parse_cursor >= line_length()) {
                syntax_error("Chord not closed", parse_cursor);
                break;
            }
        }
        symbol.head_count = static_cast<int>(symbol.heads.size());
        // A length after the closing bracket applies to every head: "[CEG]2".
        if (chord && (is_digit(at(parse_cursor)) || at(parse_cursor) == '/')) {
            // parse_len answers in the voice's units, so dividing by the default length turns it
            // into a factor: with a unit of 48, a head of 48 and a result of 96, the head becomes
            // 48 * 96 / 48 = 96. The product is formed in long long to avoid overflow.
            int unit = voice_table[current_voice].meter.default_length;
            int whole = parse_len();
            if (unit > 0)
                for (NoteHead& h : symbol.heads)
                    h.length = static_cast<int>(static_cast<long long>(h.length) * whole / unit);
        }
        hold_pending_ties(symbol);
    }

    // Must precede the copy to symbol.length and identify_note_head, which would otherwise work
    // with the unadjusted length.
    apply_broken_rhythm(symbol, start);
    symbol.clef_offset = clef_offset_for(voice_table[current_voice].key.clef_type);
    // The symbol's length is its first head's.
    symbol.length = symbol.heads[0].length;
    identify_note_head(symbol, start);
    return type;
}

// Lengthens (direction 1) or shortens (-1) a finished symbol by n successive halves. For a length
// of 48 and n = 2 the steps are 24 and 12: direction 1 gives 84 and a carry of -36, so a following
// 48 becomes 12 and the pair still totals 96.
void double_note(int sym_index, int n, int direction)
{
    if (!is_voice_index(current_voice) || sym_index < 0 || sym_index >= voice_table[current_voice].symbol_count ||
        sym_index >= static_cast<int>(voice_symbols[current_voice].size())) {
        internal_error("sym is not NOTE or REST in double_note", false);
        return;
    }
    SymbolRecord& s = voice_symbols[current_voice][sym_index];
    if ((s.type != NOTE && s.type != REST) || s.heads.empty()) {
        internal_error("sym is not NOTE or REST in double_note", false);
        return;
    }
    // The steps come from the first head and apply equally to the others, even if their lengths
    // differ.
    int c = s.heads[0].length;
    int carry = 0;
    for (int i = 0; i < n; ++i) {
        c /= 2;
        s.length += direction * c;
        for (NoteHead& h : s.heads)
            h.length += direction * c;
        carry -= direction * c;
    }
    // The head is identified again because its length has changed.
    identify_note_head(s, parse_cursor);
    broken_rhythm_carry += carry;
}
