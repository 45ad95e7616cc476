// Symbol writers and the token and buffer-line operations of screen edits.
#include "notation/symbol_writer.h"

#include <cstdio>
#include <numeric>

#include "notation/format.h"
#include "notation/music_line.h"
#include "notation/script_lines.h"
#include "notation/tab_convert.h"
#include "notation/tab_parser.h"
#include "notation/user_decorations.h"
#include "platform/gbk.h"
#include "platform/text_buffer.h"

// Turns symbol records back into script text, puts that text into the token model and copies whole
// lines of it into the text buffer. WriteVoiceSymbol picks the staff or the tablature writer;
// UpdateSymbolToken first merges the beat pieces of a column into one symbol, then replaces the
// text of the token that LocateScriptToken finds. Token edits change only ScriptLineList, so the
// buffer shows them after RewriteBufferLine has joined the tokens of that line. The buffer
// operations work on ScriptEditBuffer and return false while it is null. They use one line index
// for the buffer and ScriptLineList alike, so both must stay in step.
CCrystalTextBuffer* ScriptEditBuffer = nullptr;

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Writes "\ddd" for the byte c.
void append_escape(std::string& out, unsigned char c)
{
    // The code is decimal and padded to three digits: a double quote (34) becomes \034.
    char code[8];
    std::snprintf(code, sizeof code, "\\%03u", static_cast<unsigned>(c));
    out += code;
}

const char* accidental_text(int code)
{
    switch (code) {
    case ACC_SHARP:
        return "^";
    case ACC_NATURAL:
        return "=";
    case ACC_FLAT:
        return "_";
    case ACC_DOUBLE_SHARP:
        return "^^";
    case ACC_DOUBLE_FLAT:
        return "__";
    default:
        return "";
    }
}

// The length of a head over the default length: "", "2", "3/2", "/", "//",
// "1/3"; the tablature form multiplies with "*".
void append_length(std::string& out, int length, int default_length, bool tab)
{
    // Example: length 12 over default 8 reduces to 3/2 and gives "3/2" on a staff and "*3/2" in
    // tablature; 2 over 8 reduces to 1/4 and gives "//". The slash forms carry no "*" in either
    // notation.
    int n = length, d = default_length;
    if (d <= 0 || n <= 0) {
        // Nothing a reader could scale: the default length stands.
        return;
    }
    NormaliseFraction(n, d);
    const char* times = tab ? "*" : "";
    char text[48];
    if (d == 1) {
        // A factor of 1 is the default length itself and is left unwritten.
        if (n < 2)
            return;
        std::snprintf(text, sizeof text, "%s%d", times, n);
    } else if (n == 1 && d == 2) {
        std::snprintf(text, sizeof text, "/");
    } else if (n == 1 && d == 4) {
        std::snprintf(text, sizeof text, "//");
    } else {
        std::snprintf(text, sizeof text, "%s%d/%d", times, n, d);
    }
    out += text;
}

void append_quoted(std::string& out, std::string_view prefix, std::string_view text)
{
    // The prefix stays outside the escaping because it is a sign for the reader, while a quote
    // inside text would end the string early.
    out += '"';
    out += prefix;
    out += escape_delimited_text(text, '"');
    out += '"';
}

// A free text between "!" signs that a reader would take for a named
// decoration gets its first byte escaped, so it stays a free text.
std::string free_decoration_text(std::string_view text, bool tab)
{
    // Name lookup ignores case on a staff but not in tablature, so only the staff form is raised
    // to capitals before the test. User decorations are looked up with the text as given.
    std::string body = escape_delimited_text(text, '!');
    std::string upper(text);
    if (!tab)
        for (char& c : upper)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
    const bool taken = decoration_code_for_name(upper) != 0 || user_decoration_code(text) != 0;
    // A body that already starts with a backslash had its first byte escaped above and needs no
    // second escape.
    if (taken && !text.empty() && body.compare(0, 1, "\\") != 0) {
        std::string escaped;
        append_escape(escaped, static_cast<unsigned char>(body[0]));
        body = escaped + body.substr(1);
    }
    return body;
}

void append_decorations(std::string& out, const SymbolDecorations& d, bool tab)
{
    static const char tab_marks[] = "I:;+'XuvT&#LVUABP";   // codes 200..216
    // Both the stored count and the real size of codes limit the loop, so a count that is too high
    // cannot read past the list.
    const int n = std::min<int>(d.count, static_cast<int>(d.codes.size()));
    for (int k = 0; k < n; ++k) {
        const int code = d.codes[k];
        if (code == 1 && !tab) {
            out += '~';
        } else if (code >= 2 && code <= 15) {
            // CODA has no name in tablature lines; it never comes from one.
            if (!(tab && code == 15))
                out += std::string("!") + decoration_name(code) + "!";
        } else if (code >= deco_user_base && code < deco_user_base + user_decoration_count && code < 200) {
            // The signs around the name are added below; one kept inside it would close the
            // decoration too soon. The bound of 200 in the condition leaves the tablature mark
            // codes to the next branch.
            std::string bare;
            for (char c : user_decorations[code - deco_user_base].name)
                if (c != '!')
                    bare += c;
            out += "!" + bare + "!";
        } else if (tab && code >= TAB_DECO_FIRST && code <= TAB_STRUM_CONTINUE) {
            out += tab_marks[code - TAB_DECO_FIRST];
        } else if (code == deco_free_text) {
            // Texts are matched to codes by index. A code without an entry there is written with
            // an empty text.
            const std::string text = k < static_cast<int>(d.texts.size()) ? d.texts[k] : std::string();
            out += "!" + free_decoration_text(text, tab) + "!";
        }
    }
}

void append_tuplet(std::string& out, const SymbolRecord& s)
{
    // A symbol that starts no tuplet has p at zero and writes nothing. With q set all three
    // numbers appear, as in "(3:2:3"; without it the short "(3" is enough.
    if (s.tuplet_p <= 0)
        return;
    char text[40];
    if (s.tuplet_q != 0)
        std::snprintf(text, sizeof text, "(%d:%d:%d", s.tuplet_p, s.tuplet_q, s.tuplet_r);
    else
        std::snprintf(text, sizeof text, "(%d", s.tuplet_p);
    out += text;
}

void append_bar(std::string& out, const SymbolRecord& s, bool tab)
{
    if (s.text[0])
        append_quoted(out, "", s.text);
    append_decorations(out, s.decorations, tab);
    out += bar_kind_text(s.value_a);
    // Only one digit is written for an ending, so 10 appears as "0". Zero or less means that the
    // bar has no ending.
    if (s.value_b > 0) {
        // An ending after a bar sign is its digit; standing alone it is "[n".
        const int digit = s.value_b == 10 ? 0 : s.value_b % 10;
        if (s.value_a == BAR_NONE)
            out += '[';
        out += static_cast<char>('0' + digit);
    }
}

// Bounded so that a corrupt count cannot make a text without end; a script
// never holds more than this many of one sign at one symbol.
void append_repeated(std::string& out, const char* text, int times, int limit = 4096)
{
    // A zero or negative count writes nothing. The writers rely on this when they pass a
    // difference such as slur_starts - tie_starts, or octave - 1.
    for (int i = 0; i < times && i < limit; ++i)
        out += text;
}

// A head written between brackets even when it is alone, so that its own tie
// and slur marks are read back.
bool needs_brackets(const SymbolRecord& s, int heads)
{
    if (heads > 1)
        return true;
    if (heads == 1) {
        const NoteHead& h = s.heads[0];
        return h.tie != 0 || h.slur_start != 0 || h.slur_end != 0 || h.mark_count > 0;
    }
    return false;
}

int used_heads(const SymbolRecord& s)
{
    return std::max(0, std::min<int>(s.head_count, static_cast<int>(s.heads.size())));
}

char head_mark_letter(int code)
{
    switch (code) {
    case 211:
        return 'L';
    case 210:
        return '#';
    case 209:
        return '*';
    case 208:
        return 'T';
    case 205:
        return 'X';
    case 204:
        return '\'';
    case 203:
        return '+';
    case 202:
        return ';';
    case 201:
        return ':';
    case 2:
        return '.';
    case 5:
        return 'H';
    case 12:
        return 'S';
    default:
        return 0;
    }
}

}   // namespace

int ClefOctaveShift(int clef_type)
{
    switch (clef_type) {
    case CLEF_TREBLE_UP8:
    case CLEF_BASS_UP8:
        return -7;
    case CLEF_TREBLE_DOWN8:
    case CLEF_BASS_DOWN8:
        return 7;
    default:
        return 0;
    }
}

int written_octave_shift(int voice, const SymbolRecord& symbol)
{
    // A shift that comes from the clef type itself wins. Otherwise the key's own octave shift
    // applies, but only while the symbol still stands under the clef of that key; under another
    // clef it is 0.
    const int from_key = ClefOctaveShift(symbol.clef_type);
    if (from_key != 0 || !is_voice_index(voice))
        return from_key;
    const KeyRecord& key = voice_table[voice].key;
    return key.clef_type == symbol.clef_type ? key.octave_shift : 0;
}

void pitch_to_note_text(int pitch, std::string& out)
{
    // Pitches are staff steps counted from middle C. Seven steps above it give octave 1 and "c",
    // fourteen give "c'". One step below gives quotient 0 and remainder -1, corrected to octave -1
    // and index 6, hence "B,".
    out.clear();
    // Floor division, so pitches far below the staff get letter and marks right.
    const int steps = pitch - middle_c_pitch;
    int octave = steps / 7;
    int k = steps % 7;
    if (k < 0) {
        k += 7;
        --octave;
    }
    static const char letters[] = "CDEFGAB";
    if (octave >= 1) {
        out += static_cast<char>(letters[k] - 'A' + 'a');
        append_repeated(out, "'", octave - 1);
    } else {
        out += letters[k];
        append_repeated(out, ",", -octave);
    }
}

// Reduces n/d in place and moves the sign to the numerator: 2/-4 becomes -1/2 and the result is 2,
// the common divisor. A zero denominator returns 0 and leaves both numbers as they were.
int NormaliseFraction(int& n, int& d)
{
    if (d == 0)
        return 0;
    if (d < 0) {
        d = -d;
        n = -n;
    }
    const int g = std::gcd(n, d);
    if (g > 1) {
        n /= g;
        d /= g;
    }
    return g;
}

std::string escape_delimited_text(std::string_view text, char quote)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A two-byte GBK character is copied whole, so its second byte is never compared with the
        // quote. A lead byte at the very end of the text has no partner and is handled as a single
        // byte.
        if (lorv::gbk_is_lead(c) && i + 1 < text.size()) {
            out += text.substr(i, 2);
            ++i;
            continue;
        }
        // Only the delimiter is escaped. Backslashes pass through unchanged, so an escape already
        // in the text stays an escape.
        if (c == static_cast<unsigned char>(quote))
            append_escape(out, c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

// The parts go out in a fixed order: hairpin and slur openings, tuplet, quoted text, grace notes,
// decorations, heads with lengths, then slur closings, ties, hairpin end and the blank that ends a
// beam. Symbols that are not a note, rest or bar get only the opening and closing signs.
void WriteStaffSymbol(const SymbolRecord& s, std::string& out, int octave_shift)
{
    out.clear();
    if (s.hairpin_start == 1)
        out += "(<";
    else if (s.hairpin_start == 2)
        out += "(>";
    // The slur counts include the ties, which have a sign of their own further down. With
    // slur_starts 2 and tie_starts 1 this writes one "(" here and one "-" after the heads.
    append_repeated(out, "(", s.slur_starts - s.tie_starts);
    std::string letter;
    if (s.type == NOTE || s.type == REST) {
        append_tuplet(out, s);
        if (s.text[0])
            append_quoted(out, "", s.text);
        if (s.grace.count > 0) {
            out += '{';
            if (s.grace.style == 0)
                out += '@';
            // The accidentals list may be shorter than the pitches; grace notes beyond its end are
            // written without an accidental.
            const int n = std::min<int>(s.grace.count, static_cast<int>(s.grace.pitches.size()));
            for (int g = 0; g < n; ++g) {
                if (g < static_cast<int>(s.grace.accidentals.size()))
                    out += accidental_text(s.grace.accidentals[g]);
                pitch_to_note_text(s.grace.pitches[g] - octave_shift, letter);
                out += letter;
            }
            out += '}';
        }
        append_decorations(out, s.decorations, false);
        const int heads = used_heads(s);
        // A rest is never put in brackets, so the marks of a single head are written for notes
        // only.
        const bool brackets = s.type == NOTE && needs_brackets(s, heads);
        if (brackets)
            out += '[';
        for (int h = 0; h < heads; ++h) {
            const NoteHead& head = s.heads[h];
            if (brackets && head.slur_start > 0)
                out += '(';
            if (s.type == REST) {
                out += s.hidden ? '@' : 'z';
            } else {
                out += accidental_text(head.accidental);
                // Pitches above 500 are not turned into a letter and octave marks; "X" stands in
                // their place, and the length still follows.
                if (head.pitch > 500)
                    out += 'X';
                else {
                    pitch_to_note_text(head.pitch - octave_shift, letter);
                    out += letter;
                }
            }
            append_length(out, head.length, s.default_length, false);
            if (brackets && head.tie)
                out += '-';
            if (brackets && head.slur_end > 0)
                out += ')';
        }
        if (brackets)
            out += ']';
    } else if (s.type == BAR) {
        append_bar(out, s, false);
    }
    // Ties that end here have no closing sign, so they are only taken off the slur count.
    append_repeated(out, ")", s.slur_ends - s.tie_ends);
    append_repeated(out, "-", s.tie_starts);
    if (s.hairpin_end == 1)
        out += "<)";
    else if (s.hairpin_end == 2)
        out += ">)";
    // The blank ends the beam in the script; without it the next note would be read as joined to
    // this one. UpdateSymbolToken drops it again where the line end does the same work.
    if ((s.type == NOTE || s.type == REST) && s.beam_end)
        out += ' ';
}

void WriteStaffSymbol(const SymbolRecord& symbol, std::string& out)
{
    // Without a voice only the shift of the clef type is known. A key with its own octave shift
    // needs WriteVoiceSymbol, which passes the voice on.
    WriteStaffSymbol(symbol, out, ClefOctaveShift(symbol.clef_type));
}

void WriteTabSymbol(const SymbolRecord& s, std::string& out)
{
    out.clear();
    append_repeated(out, "(", s.slur_starts - s.tie_starts);
    std::string piece;
    if (s.type == NOTE || s.type == REST) {
        append_tuplet(out, s);
        if (s.text[0]) {
            std::string_view text = s.text;
            std::string body;
            // A plain chord name that begins like a prefix keeps that byte escaped.
            if (s.text_kind == 2 && (text[0] == '^' || text[0] == '*' || text[0] == '_')) {
                append_escape(body, static_cast<unsigned char>(text[0]));
                text.remove_prefix(1);
            }
            body += escape_delimited_text(text, '"');
            out += '"';
            out += s.text_kind == 0 ? "^" : s.text_kind == 1 ? "*" : "";
            out += body;
            out += '"';
        }
        if (s.text2[0])
            append_quoted(out, "_", s.text2);
        if (s.grace.count > 0) {
            out += '{';
            const int n = std::min<int>(s.grace.count,
                                        static_cast<int>(std::min(s.grace.pitches.size(), s.grace.accidentals.size())));
            for (int g = 0; g < n; ++g) {
                fret_text(s.grace.pitches[g], s.grace.accidentals[g], piece);
                out += piece;
                if (g < static_cast<int>(s.grace.ties.size()) && s.grace.ties[g] > 0) {
                    tie_kind_text(s.grace.ties[g], piece);
                    out += piece;
                }
            }
            out += '}';
        }
        append_decorations(out, s.decorations, true);
        const int heads = used_heads(s);
        const bool brackets = s.type == NOTE && needs_brackets(s, heads) &&
            (heads > 1 || s.heads[0].mark_count > 0 || s.heads[0].slur_start || s.heads[0].slur_end);
        if (brackets)
            out += '[';
        for (int h = 0; h < heads; ++h) {
            const NoteHead& head = s.heads[h];
            if (brackets && head.slur_start > 0)
                out += '(';
            if (brackets)
                for (int m = 0; m < head.mark_count && m < head_mark_limit; ++m)
                    if (const char c = head_mark_letter(head.marks[m]))
                        out += c;
            if (s.type == REST) {
                out += s.hidden ? '@' : 'z';
            } else {
                fret_text(head.pitch, head.accidental, piece);
                out += piece;
            }
            append_length(out, head.length, s.default_length, true);
            if (head.tie > 0 && s.type == NOTE) {
                tie_kind_text(head.tie, piece);
                out += piece;
            }
            if (brackets && head.slur_end > 0)
                out += ')';
        }
        if (brackets)
            out += ']';
    } else if (s.type == BAR) {
        append_bar(out, s, true);
        // Tablature marks such as ":" must not join the bar sign.
        out += ' ';
    }
    append_repeated(out, ")", s.slur_ends - s.tie_ends);
    append_repeated(out, "-", s.tie_starts);
    if ((s.type == NOTE || s.type == REST) && s.beam_end)
        out += ' ';
}

void WriteVoiceSymbol(int voice, const SymbolRecord& symbol, std::string& out)
{
    // An index that is no voice falls back to the staff form, and written_octave_shift accepts
    // such an index as well.
    if (is_voice_index(voice) && voice_table[voice].style == STYLE_TAB)
        WriteTabSymbol(symbol, out);
    else
        WriteStaffSymbol(symbol, out, written_octave_shift(voice, symbol));
}

// ---- Tokens ---------------------------------------------------------------

namespace {

bool valid_column(int voice, int column)
{
    return is_voice_index(voice) && column >= 0 && column < voice_table[voice].symbol_count &&
        column < static_cast<int>(voice_symbols[voice].size());
}

// The last editable token of the line is this one.
bool last_editable_token(const ScriptLine& line, int token)
{
    // Tokens of other kinds may still follow; they do not stop this one from being the last symbol
    // of the line.
    for (int t = token + 1; t < static_cast<int>(line.tokens.size()); ++t)
        if (IsSymbolTokenKind(line.tokens[t].kind))
            return false;
    return true;
}

// A staff rest does not take part in beams, but a blank after it ends the
// beam of the note before it; the blank is written when that note's beam ends.
bool rest_closes_previous_beam(int voice, int column)
{
    // Searches backwards past other rests to the nearest note, whose beam_end decides. A bar in
    // between, or no note at all, means that there is no beam to close.
    const auto& syms = voice_symbols[voice];
    for (int c = column - 1; c >= 0; --c) {
        if (syms[c].type == BAR)
            return false;
        if (syms[c].type == NOTE)
            return syms[c].beam_end != 0;
    }
    return false;
}

}   // namespace

SymbolRecord script_symbol(int voice, int column)
{
    // A bad column gives a default record rather than an error, so callers that must tell the two
    // apart check the column first, as UpdateSymbolToken does.
    if (!valid_column(voice, column))
        return SymbolRecord{};
    const auto& s = voice_symbols[voice];
    return merge_beat_pieces(s, column, std::min<int>(voice_table[voice].symbol_count, static_cast<int>(s.size())));
}

namespace {

// The last beat piece that belongs to the symbol at column, or column.
int last_beat_piece(const std::vector<SymbolRecord>& s, int column, int count)
{
    int last = column;
    for (int c = column + 1; c < count && s[c].beat_piece; ++c)
        last = c;
    return last;
}

}   // namespace

// Gives the tie that script_symbol would show for head h, without building the merged copy. A bad
// column or head index gives 0, the same as no tie.
int script_head_tie(int voice, int column, int h)
{
    if (!valid_column(voice, column) || h < 0)
        return 0;
    const auto& s = voice_symbols[voice];
    const SymbolRecord& first = s[column];
    if (h >= static_cast<int>(first.heads.size()))
        return 0;
    const int count = std::min<int>(voice_table[voice].symbol_count, static_cast<int>(s.size()));
    const int last = last_beat_piece(s, column, count);
    // As merge_beat_pieces: the tail's tie, where it has one, is the unit's.
    if (last != column && h < static_cast<int>(s[last].heads.size()) && s[last].heads[h].tie)
        return s[last].heads[h].tie;
    return first.heads[h].tie;
}

// Joins a symbol and the beat pieces directly after it into the one unit that the script holds.
// The caller must pass a valid column and a count within s. Pieces of length 4 and 2 give a unit
// of length 6, in the record and in each of its heads. Without following pieces the result is a
// plain copy.
SymbolRecord merge_beat_pieces(const std::vector<SymbolRecord>& s, int column, int count)
{
    SymbolRecord m = s[column];
    int last = column;
    int total = m.length;
    for (int c = column + 1; c < count && s[c].beat_piece; ++c) {
        total += s[c].length;
        last = c;
    }
    if (last == column)
        return m;
    m.length = total;
    for (NoteHead& h : m.heads)
        h.length = total;
    const SymbolRecord& tail = s[last];
    for (std::size_t h = 0; h < m.heads.size() && h < tail.heads.size(); ++h)
        if (tail.heads[h].tie)
            m.heads[h].tie = tail.heads[h].tie;
    if (tail.hairpin_end)
        m.hairpin_end = tail.hairpin_end;
    // The unit ends where its last piece ends, so the line end is taken from the tail even when
    // the first piece has another value.
    m.line_end = tail.line_end;
    // Of the later pieces' decorations only this code is carried over; the rest of the unit's
    // decorations are those of its first piece.
    constexpr int close_paren = 14;
    for (int c = column + 1; c <= last; ++c)
        for (int code : s[c].decorations.codes)
            if (code == close_paren && static_cast<int>(m.decorations.codes.size()) < max_decorations) {
                m.decorations.codes.push_back(code);
                // An empty text goes with the code, so that texts and codes grow together;
                // append_decorations matches them by index.
                m.decorations.texts.emplace_back();
                m.decorations.count = static_cast<int>(m.decorations.codes.size());
            }
    return m;
}

namespace {

std::size_t skip_quoted(std::string_view text, std::size_t i, char quote)
{
    const std::size_t close = text.find(quote, i + 1);
    return close == std::string_view::npos ? text.size() : close + 1;
}

// End of the note or rest item in a staff token: its leading chord texts,
// slur and tuplet signs, grace group and decorations, then the pitch or
// chord with octave marks and length. npos when the text is not read.
std::size_t staff_item_end(std::string_view text)
{
    const std::string_view shorthand = ".~HIJKLMNOPQRSTUVWhijklmnopqrstuvw";
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"' || c == '!')
            i = skip_quoted(text, i, c);
        else if (c == '{')
            i = skip_quoted(text, i, '}');
        else if (std::string_view("()-:<> \t0123456789").find(c) != std::string_view::npos ||
                 shorthand.find(c) != std::string_view::npos)
            ++i;
        else
            break;
    }
    if (i >= text.size() || text[i] == '+')
        return std::string_view::npos;
    if (text[i] == '[') {
        i = text.find(']', i);
        if (i == std::string_view::npos)
            return i;
        ++i;
    } else {
        while (i < text.size() && (text[i] == '^' || text[i] == '_' || text[i] == '='))
            ++i;
        if (i >= text.size())
            return std::string_view::npos;
        ++i;
        while (i < text.size() && (text[i] == ',' || text[i] == '\''))
            ++i;
    }
    while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '/'))
        ++i;
    return i;
}

// What the token holds after the symbol's own text that the reader skipped
// (a decoration no note took, a stray letter), with the blanks around it;
// the slur ends and tie after the item are the symbol's and are left out.
// Empty when there is nothing such, or the text is one we do not read
// (broken-rhythm signs and line breaks there are handled by their owners).
std::string skipped_tail(std::string_view token)
{
    const std::size_t end = staff_item_end(token);
    if (end == std::string_view::npos)
        return {};
    std::string kept;
    bool foreign = false;
    for (std::size_t i = end; i < token.size();) {
        const char c = token[i];
        if (c == '"' || c == '!') {
            const std::size_t next = skip_quoted(token, i, c);
            kept.append(token, i, next - i);
            foreign = true;
            i = next;
            continue;
        }
        // Pieces of notes or chords (a chord cut by blanks) and signs that
        // others own: the token is not ours to split.
        if (std::string_view("<>\\%[]{}+^_=,'/0123456789ABCDEFGabcdefgzZxX").find(c) != std::string_view::npos)
            return {};
        if (c != ')' && c != '-')
            kept += c;
        foreign = foreign || (c != ' ' && c != '\t' && c != ')' && c != '-');
        ++i;
    }
    // Kept text that no blank parts from the next token would reach its note.
    if (!foreign || kept.empty() || (kept.back() != ' ' && kept.back() != '\t'))
        return {};
    return kept;
}

}   // namespace

// Writes the symbol as it stands in the voice, beat pieces merged. Results are those of the
// overload below.
int UpdateSymbolToken(int voice, int column)
{
    if (!valid_column(voice, column))
        return -1;
    return UpdateSymbolToken(voice, column, script_symbol(voice, column));
}

int UpdateSymbolToken(int voice, int column, const SymbolRecord& s)
{
    if (!valid_column(voice, column))
        return -1;
    if (s.type != NOTE && s.type != REST && s.type != BAR)
        return 0;
    if ((s.type == NOTE || s.type == REST) && used_heads(s) < 1)
        return -1;
    if (!LocateScriptToken(voice, column) || found_token_index < 0)
        return -1;
    ScriptLine& line = ScriptLineList[found_line_index];
    ScriptToken& token = line.tokens[found_token_index];
    std::string text;
    WriteVoiceSymbol(voice, s, text);
    const int style = voice_table[voice].style;
    if (s.type == REST && style == STYLE_STAFF && !s.beam_end && rest_closes_previous_beam(voice, column))
        text += ' ';
    // A bar sign must not join the bar sign or digit that follows: "| |" is
    // two bars, "||" one.
    if (s.type == BAR && found_token_index + 1 < static_cast<int>(line.tokens.size())) {
        const std::string& next = line.tokens[found_token_index + 1].text;
        if (!next.empty() && (next[0] == '|' || next[0] == ':' || next[0] == ']' || is_digit(next[0])) &&
            (text.empty() || text.back() != ' '))
            text += ' ';
    }
    const bool backslash = token_holds_line_break(token.text);
    const bool at_line_end = last_editable_token(line, found_token_index);
    // The line end (or a kept "\\") closes the beam, so the blank is not needed.
    if (!text.empty() && text.back() == ' ' && s.line_end && line_ends_honoured(current_format) &&
        (backslash || at_line_end))
        text.pop_back();
    // Text the reader skipped inside the token is the user's, not the
    // symbol's: it stays after the symbol's new text, with its own blanks.
    const std::string skipped = style == STYLE_STAFF && s.type != BAR ? skipped_tail(token.text) : std::string();
    if (!skipped.empty()) {
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.pop_back();
        text += skipped;
    }
    if (backslash)
        text += "\\\\";
    // Blanks that open the token (after a field or at the line start) are
    // the writer's layout, not the symbol's: they stay.
    const std::size_t lead = std::min(token.text.find_first_not_of(" \t"), token.text.size());
    if (lead > 0)
        text.insert(0, token.text, 0, lead);
    // So do the blanks after a bar sign, which mean nothing to beams.
    if (s.type == BAR && !backslash && !text.empty() && text.back() != ' ') {
        const std::size_t tail = token.text.find_last_not_of(" \t");
        if (tail != std::string::npos && tail + 1 < token.text.size())
            text += token.text.substr(tail + 1);
    }
    if (!IsSymbolTokenKind(token.kind))
        ++line.editable_count;
    token.text = std::move(text);
    token.kind = s.type;
    return 1;
}

// Removes the token from its line and leaves the symbol record in voice_symbols alone. The tokens
// behind it move down one place, so token indices found earlier no longer hold for them.
int DeleteSymbolToken(int voice, int column)
{
    if (!valid_column(voice, column))
        return 0;
    if (!LocateScriptToken(voice, column) || found_token_index < 0)
        return 0;
    ScriptLine& line = ScriptLineList[found_line_index];
    if (IsSymbolTokenKind(line.tokens[found_token_index].kind) && line.editable_count > 0)
        --line.editable_count;
    line.tokens.erase(line.tokens.begin() + found_token_index);
    return 1;
}

// ---- Buffer lines -------------------------------------------------------------

namespace {

std::string joined_tokens(const ScriptLine& line)
{
    // Tokens are joined without separators, so any blank that the line needs must already be part
    // of a token's text.
    std::string text;
    for (const ScriptToken& t : line.tokens)
        text += t.text;
    return text;
}

}   // namespace

bool RewriteBufferLine(int n)
{
    CCrystalTextBuffer* buffer = ScriptEditBuffer;
    if (!buffer || n < 0 || n >= buffer->GetLineCount() || n >= static_cast<int>(ScriptLineList.size()))
        return false;
    const std::string text = joined_tokens(ScriptLineList[n]);
    // An unchanged line counts as success and causes no edit in the buffer.
    if (std::string_view(buffer->GetLineChars(n), buffer->GetLineLength(n)) == text)
        return true;
    // Deletes only the characters of line n and not its line end, so the numbers of the following
    // lines stay valid. An empty line has nothing to delete, and an empty new text needs no
    // insertion.
    if (buffer->GetLineLength(n) > 0 &&
        !buffer->DeleteText(n, 0, n, buffer->GetLineLength(n), text_action::delete_selection))
        return false;
    return text.empty() || buffer->InsertText(n, 0, text, text_action::paste);
}

bool DeleteBufferLine(int n)
{
    CCrystalTextBuffer* buffer = ScriptEditBuffer;
    if (!buffer || n < 0 || n >= buffer->GetLineCount())
        return false;
    const int count = buffer->GetLineCount();
    if (n + 1 < count)
        return buffer->DeleteText(n, 0, n + 1, 0, text_action::delete_selection);
    if (n > 0)
        return buffer->DeleteText(n - 1, buffer->GetLineLength(n - 1), n, buffer->GetLineLength(n),
                                  text_action::delete_selection);
    // The only line: the buffer keeps one empty line.
    return buffer->GetLineLength(0) == 0 ||
        buffer->DeleteText(0, 0, 0, buffer->GetLineLength(0), text_action::delete_selection);
}

bool InsertBufferLineBefore(int n, std::string_view text)
{
    CCrystalTextBuffer* buffer = ScriptEditBuffer;
    if (!buffer || n < 0 || n > buffer->GetLineCount())
        return false;
    // An index equal to the line count means appending. There is no line to push down, so the text
    // goes behind the last one; with no lines at all that call gets -1 and returns false.
    if (n == buffer->GetLineCount())
        return InsertBufferLineAfter(n - 1, text);
    return buffer->InsertText(n, 0, std::string(text) + "\r\n", text_action::paste);
}

// The break is inserted before the text, at the end of line n, so the text becomes line n + 1 and
// line n keeps its content. Here n must be an existing line.
bool InsertBufferLineAfter(int n, std::string_view text)
{
    CCrystalTextBuffer* buffer = ScriptEditBuffer;
    if (!buffer || n < 0 || n >= buffer->GetLineCount())
        return false;
    return buffer->InsertText(n, buffer->GetLineLength(n), "\r\n" + std::string(text), text_action::paste);
}

// A "\\" line break in the token's text outside texts in quotes and between
// "!" signs.
bool token_holds_line_break(std::string_view text)
{
    // Holds the sign that opened the current text, or 0 outside one. Only the same sign closes it,
    // so a "!" inside quotes does not start a decoration.
    char open = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (open) {
            if (c == open)
                open = 0;
            continue;
        }
        if (c == '"' || c == '!') {
            open = c;
            continue;
        }
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == '\\')
            return true;
    }
    return false;
}
