// Readers of the items of a tablature line: finger and chord texts,
// decorations and per-head marks, grace groups, string-fret notes, chords,
// rests, lengths and tie kinds.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "notation/diagnostics.h"
#include "notation/music_line.h"
#include "notation/score.h"
#include "notation/tab_parser.h"
#include "notation/user_decorations.h"
#include "platform/console.h"
#include "platform/gbk.h"

namespace {

// Longest length a note may reach; keeps absurd multipliers inside int.
constexpr long long longest_length = 1 << 20;

int line_length() { return static_cast<int>(parse_line.size()); }
// Gives a zero byte outside the line, so the readers can look one or two characters ahead without
// a bounds check. A loop that skips characters still has to test the length itself.
char at(int pos) { return pos >= 0 && pos < line_length() ? parse_line[pos] : '\0'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Strings 1 to 7; parse_tab_basic_note turns the letter into the number with c - 'a' + 1.
bool is_string_letter(char c) { return c >= 'a' && c <= 'g'; }

// Decoration characters before a tablature note.
int tab_deco_code(char c)
{
    switch (c) {
    case '.':
        return 2;
    case 'H':
        return 5;
    case 'S':
        return 12;
    case 'I':
        return 200;
    case ':':
        return 201;
    case ';':
        return 202;
    case '+':
        return 203;
    case '\'':
        return 204;
    case 'X':
        return 205;
    case 'u':
        return 206;
    case 'v':
        return 207;
    case 'T':
        return 208;
    case '&':
        return 209;
    case '#':
        return 210;
    case 'L':
        return 211;
    case 'V':
        return 212;
    case 'U':
        return 213;
    case 'A':
        return 214;
    case 'B':
        return 215;
    case 'P':
        return 216;
    default:
        return 0;
    }
}

// Marks in front of a head inside a chord.
int head_mark_code(char c)
{
    switch (c) {
    case 'L':
        return 211;
    case '#':
        return 210;
    case '*':
        return 209;
    case 'T':
        return 208;
    case 'X':
        return 205;
    case '\'':
        return 204;
    case '+':
        return 203;
    case ';':
        return 202;
    case ':':
        return 201;
    case '.':
        return 2;
    case 'H':
        return 5;
    case 'S':
        return 12;
    default:
        return 0;
    }
}

// A code joins the list once (free texts always); a strum mark replaces the
// strum mark before it and goes to the end. Ten decorations at most.
void add_tab_decoration(std::vector<int>& codes, std::vector<std::string>& texts, int code, std::string text)
{
    if (code != deco_free_text && std::find(codes.begin(), codes.end(), code) != codes.end())
        return;
    if (is_strum_code(code)) {
        for (std::size_t k = 0; k < codes.size();) {
            if (is_strum_code(codes[k])) {
                codes.erase(codes.begin() + static_cast<long>(k));
                texts.erase(texts.begin() + static_cast<long>(k));
            } else {
                ++k;
            }
        }
    }
    keep_decoration(codes, texts, code, std::move(text));
}

// After a grace group that cannot be read: the rest of the group is skipped.
void skip_grace_group()
{
    while (parse_cursor < line_length() && at(parse_cursor) != '}')
        ++parse_cursor;
    if (at(parse_cursor) == '}')
        ++parse_cursor;
}

// The pending chord text into the symbol: "^" (an annotation) gives kind 0,
// "*" kind 1 (a chord name shown as text), anything else kind 2 (a chord name
// shown as a diagram when one is known).
void take_pending_texts(SymbolRecord& s)
{
    // The view points into pending_gchord, so the text must be copied before that string is
    // cleared. For example "^slow" is stored as "slow" with kind 0, and an empty text gives kind 2
    // with nothing in it. Clearing both texts keeps them from reaching a second symbol.
    std::string_view text = pending_gchord;
    s.text_kind = 2;
    if (!text.empty() && (text[0] == '^' || text[0] == '*')) {
        s.text_kind = text[0] == '^' ? 0 : 1;
        text.remove_prefix(1);
    }
    lorv::gbk_copy(s.text, sizeof s.text, text);
    lorv::gbk_copy(s.text2, sizeof s.text2, pending_finger);
    pending_gchord.clear();
    pending_finger.clear();
}

}   // namespace

int parse_tab_gchord()
{
    // A quote followed by "_" belongs to parse_guitar_finger. The two readers test the same
    // character in opposite ways, so just one of them accepts a given text.
    if (at(parse_cursor) != '"' || at(parse_cursor + 1) == '_')
        return 0;
    return parse_gchord();
}

// Reads a finger text into pending_finger, where it waits for the next note or rest. Returns 1
// even after an error, because the cursor has moved; 0 means there was no finger text here.
int parse_guitar_finger()
{
    if (at(parse_cursor) != '"' || at(parse_cursor + 1) != '_')
        return 0;
    const int start = parse_cursor;
    if (!pending_finger.empty())
        print_warning("Overwrite unused guitar finger", "");
    pending_finger.clear();
    int pos = parse_cursor + 2;
    for (;;) {
        if (pos >= line_length()) {
            parse_cursor = pos;
            // Reported at the opening quote. The part read so far stays pending.
            syntax_error("EOL reached while parsing guitar finger", start);
            return 1;
        }
        const char c = parse_line[pos];
        if (c == '"') {
            parse_cursor = pos + 1;
            return 1;
        }
        // The closing quote is tested first, so a text of exactly finger_text_limit bytes is still
        // accepted. A longer one keeps its first finger_text_limit bytes.
        if (static_cast<int>(pending_finger.size()) >= finger_text_limit) {
            syntax_error("String for guitar finger too long", pos);
            // The rest of the text is no music: it is passed over.
            const std::size_t close = parse_line.find('"', pos);
            parse_cursor = close == std::string::npos ? line_length() : static_cast<int>(close) + 1;
            return 1;
        }
        pending_finger += c;
        ++pos;
    }
}

int parse_tab_deco(std::vector<int>& codes, std::vector<std::string>& texts)
{
    int n = 0;
    const int len = line_length();
    // Places this reading is the first to pass: the run from each ends where this one does.
    std::vector<int> first_seen;
    while (parse_cursor < len) {
        // Read before from here and nothing more to keep: the run is skipped.
        const int known_end = known_decoration_run_end(DecorationReader::tablature, parse_cursor);
        if (known_end >= 0 && static_cast<int>(codes.size()) >= max_decorations) {
            parse_cursor = known_end;
            break;
        }
        if (known_end < 0)
            first_seen.push_back(parse_cursor);
        const char c = parse_line[parse_cursor];
        if (const int code = tab_deco_code(c)) {
            add_tab_decoration(codes, texts, code, {});
            ++parse_cursor;
            ++n;
            continue;
        }
        if (c != '!')
            break;
        const std::size_t close = decoration_name_close(parse_cursor);
        if (close == std::string::npos)
            break;
        std::string name = parse_line.substr(parse_cursor + 1, close - parse_cursor - 1);
        parse_cursor = static_cast<int>(close) + 1;
        ++n;
        // Names are compared as written here; CODA is no built-in name.
        int code = name == "CODA" ? 0 : decoration_code_for_name(name);
        if (!code)
            code = user_decoration_code(name);
        if (code)
            add_tab_decoration(codes, texts, code, {});
        else
            add_tab_decoration(codes, texts, deco_free_text, std::move(name));
    }
    for (const int position : first_seen)
        remember_decoration_run_end(DecorationReader::tablature, position, parse_cursor);
    return n;
}

int parse_tie_kind()
{
    if (at(parse_cursor) != '-')
        return 0;
    // Only a second "-" two places on can make a tie with a kind. In "-a3" that place holds "3",
    // so the tie is plain and only the "-" is used up.
    if (at(parse_cursor + 2) != '-') {
        ++parse_cursor;
        return TIE_PLAIN;
    }
    switch (at(parse_cursor + 1)) {
    case 'H':
        parse_cursor += 3;
        return TIE_HAMMER_ON;
    case 'P':
        parse_cursor += 3;
        return TIE_PULL_OFF;
    case 'S':
        parse_cursor += 3;
        return TIE_SLIDE;
    case ')':
    case ']':
        // "-)-" and "-]-": a plain tie; the sign after it is read on its own.
        ++parse_cursor;
        return TIE_PLAIN;
    default:
        // This 0 comes with the cursor past the "-" and the character after it, unlike the 0
        // above, which leaves the cursor in place.
        syntax_error("Unexpected tie Type", parse_cursor);
        parse_cursor += 2;
        return 0;
    }
}

// Reads all multipliers first and then all divisors: with a default length of 8, "*3/2" gives 24
// and then 12. In "/2*3" the "*3" is not read here.
int parse_tab_len()
{
    long long n = is_voice_index(current_voice) ? voice_table[current_voice].meter.default_length : 0;
    if (n <= 0)
        lorv::console_printf("!!! parse_len:  got len=%d\n", static_cast<int>(n));
    while (at(parse_cursor) == '*') {
        ++parse_cursor;
        // "*0" counts as "*1", as a staff length's digit 0 does.
        const long long factor = is_digit(at(parse_cursor)) ? std::max(parse_uint(), 1) : 2;
        // Clamping after each factor keeps the next product inside long long and the result inside
        // int. A "*" without digits doubles.
        n = std::clamp(n * factor, -longest_length, longest_length);
    }
    while (at(parse_cursor) == '/') {
        const int slash = parse_cursor;
        ++parse_cursor;
        // A "/" without digits halves, so "//" gives a quarter.
        const int d = is_digit(at(parse_cursor)) ? parse_uint() : 2;
        // "/0" divides by nothing: reported like a divisor that does not divide.
        if (d == 0 || n % d != 0) {
            // The length reached so far is kept, so "/3" on a length of 8 leaves 8. Divisors after
            // the bad one are not read.
            syntax_error("Bad length divisor", slash);
            break;
        }
        n /= d;
    }
    return static_cast<int>(n);
}

// Reads string letter, fret and length in that order: "c12/2" is string 3, fret 12, half the
// default length. The three results are written only on success.
int parse_tab_basic_note(int& string, int& length, int& fret_code)
{
    const char c = at(parse_cursor);
    if (!is_string_letter(c)) {
        syntax_error("Expecting note(abcdefg)", parse_cursor);
        // The unreadable character is stepped over so that a failed reading still moves forward.
        if (parse_cursor < line_length())
            ++parse_cursor;
        return 0;
    }
    ++parse_cursor;
    const char f = at(parse_cursor);
    if (is_digit(f)) {
        fret_code = fret_code_base + parse_uint();
    } else if (f == 'x') {
        fret_code = fret_code_muted;
        ++parse_cursor;
    } else {
        syntax_error("Unexpected symbol in chord,it should be digit or x", parse_cursor);
        return 0;
    }
    string = c - 'a' + 1;
    length = parse_tab_len();
    return 1;
}

// Returns how many marks were stored; entries from there on are not written. Marks beyond the
// limit are still passed over, so the cursor ends at the head.
int parse_head_marks(int marks[head_mark_limit])
{
    int kept = 0;
    while (const int code = head_mark_code(at(parse_cursor))) {
        if (kept < head_mark_limit)
            marks[kept++] = code;
        ++parse_cursor;
    }
    return kept;
}

// Fills the parallel lists strings, frets and ties with grace.count entries each. An empty "{}"
// returns 0 like a missing group, but the cursor has moved past it. After an error the group comes
// back empty.
int parse_tab_grace_sequence(TabGraceGroup& grace)
{
    grace = TabGraceGroup{};
    if (at(parse_cursor) != '{')
        return 0;
    ++parse_cursor;
    for (;;) {
        const char c = at(parse_cursor);
        // Must come before the letter test, where the zero byte at the line end would pass for an
        // unexpected symbol.
        if (parse_cursor >= line_length()) {
            syntax_error("Unbalanced grace note sequence", parse_cursor);
            grace = TabGraceGroup{};
            return 0;
        }
        if (c == '}') {
            ++parse_cursor;
            return grace.count;
        }
        int string = 0, length = 0, fret = 0;
        if (!is_string_letter(c)) {
            // The cursor goes past the closing brace, so the note after a bad group can still be
            // read.
            syntax_error("Unexpected symbol in grace note sequence", parse_cursor);
            skip_grace_group();
            grace = TabGraceGroup{};
            return 0;
        }
        if (!parse_tab_basic_note(string, length, fret)) {
            skip_grace_group();
            grace = TabGraceGroup{};
            return 0;
        }
        const int tie = at(parse_cursor) == '-' ? parse_tie_kind() : 0;
        // A group keeps thirty grace notes; further ones are read and dropped.
        if (grace.count < max_grace_notes) {
            grace.strings.push_back(string);
            grace.frets.push_back(fret);
            grace.ties.push_back(tie);
            ++grace.count;
        }
    }
}

int parse_tab_note()
{
    const int start = parse_cursor;
    const std::string gchord_before = pending_gchord;
    const std::string finger_before = pending_finger;
    auto give_up = [&] {
        parse_cursor = start;
        pending_gchord = gchord_before;
        pending_finger = finger_before;
        return 0;
    };

    // Read before as part of a group that no note followed: it fails again.
    if (at(start) == '{' && inside_failed_grace_group(start))
        return give_up();
    TabGraceGroup grace;
    parse_tab_grace_sequence(grace);
    if (at(start) == '{' && parse_cursor >= line_length())
        return 0;   // an unbalanced group used the line up; it was reported
    const int grace_end = parse_cursor;
    parse_tab_gchord();
    parse_guitar_finger();
    std::vector<int> codes;
    std::vector<std::string> texts;
    parse_tab_deco(codes, texts);
    parse_tab_gchord();
    parse_guitar_finger();

    const bool chord = at(parse_cursor) == '[';
    if (chord)
        ++parse_cursor;
    const char c = at(parse_cursor);
    bool hidden = false;
    const int type = note_item_type(c, is_string_letter(c) || (chord && (c == '(' || c == ')')), hidden);
    if (!type) {
        if (grace_end > start)
            remember_failed_grace_group(start, grace_end);
        return give_up();
    }

    const int idx = append_symbol(type);
    auto sym = [idx]() -> SymbolRecord& { return voice_symbols[current_voice][idx]; };
    sym().decorations.count = static_cast<int>(codes.size());
    sym().decorations.codes = std::move(codes);
    sym().decorations.texts = std::move(texts);
    if (grace.count > 0) {
        sym().grace.count = grace.count;
        sym().grace.style = 1;
        sym().grace.pitches = grace.strings;
        sym().grace.accidentals = grace.frets;
        sym().grace.ties = grace.ties;
    }
    take_pending_texts(sym());

    if (type == REST) {
        ++parse_cursor;
        sym().hidden = hidden ? 1 : 0;
        add_note_head(sym());
        sym().heads[0].length = parse_tab_len();
        sym().head_count = 1;
        if (chord && at(parse_cursor) == ']')
            ++parse_cursor;
    } else {
        int slur_starts = 0, slur_ends = 0;
        for (;;) {
            NoteHead head;
            if (chord && at(parse_cursor) == '(') {
                head.slur_start = ++slur_starts;
                ++parse_cursor;
            }
            if (chord)
                head.mark_count = parse_head_marks(head.marks);
            if (!parse_tab_basic_note(head.pitch, head.length, head.accidental)) {
                remove_last_symbol();
                return 0;
            }
            take_pending_tie(head);
            if (!chord) {
                sym().heads.push_back(head);
                break;
            }
            if (at(parse_cursor) == '-')
                head.tie = parse_tie_kind();
            if (at(parse_cursor) == ')') {
                head.slur_end = ++slur_ends;
                ++parse_cursor;
            }
            if (at(parse_cursor) == '-')
                head.tie = parse_tie_kind();
            sym().heads.push_back(head);
            if (at(parse_cursor) == ']') {
                ++parse_cursor;
                break;
            }
            if (parse_cursor >= line_length()) {
                syntax_error("Chord not closed", parse_cursor);
                break;
            }
        }
        SymbolRecord& s = sym();
        s.head_count = static_cast<int>(s.heads.size());
        // Every head of a chord sounds as long as its last head.
        const int chord_length = s.heads.back().length;
        for (NoteHead& h : s.heads)
            h.length = chord_length;
        hold_pending_ties(s);
    }

    SymbolRecord& s = sym();
    apply_broken_rhythm(s, start);
    s.clef_offset = 0;
    s.length = s.heads[0].length;
    identify_note_head(s, start);
    return type;
}
