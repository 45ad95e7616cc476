// Edit operations on a voice's symbols and their write-back into the script.
//
// Besides the symbols an edit names, the script must keep saying what memory
// holds about their neighbours: a beam that the new blank ends, the line end
// that moves to a new last symbol, a tie whose end note changed, a
// broken-rhythm sign ("c>d") whose two notes are no longer next to each
// other. After each edit these derived fields are settled in memory the way
// the parser would read the text, and the tokens whose text depends on them
// are written again.
#include "editing/edit_ops.h"

#include <algorithm>
#include <set>
#include <string>

#include "engine/edit_state.h"
#include "notation/format.h"
#include "notation/line_writers.h"
#include "notation/music_line.h"
#include "notation/score.h"
#include "notation/script_lines.h"
#include "notation/symbol_writer.h"
#include "platform/console.h"
#include "platform/text_buffer.h"
#include "render/jianpu_prepare.h"
#include "render/layout_geometry.h"
#include "render/tab_counts.h"

namespace {

// ---- Voices and columns ---------------------------------------------------------

bool real_voice(int voice) { return voice >= 0 && voice < voice_count && voice < scratch_voice; }

int symbol_count(int voice)
{
    return std::min<int>(voice_table[voice].symbol_count, static_cast<int>(voice_symbols[voice].size()));
}

std::vector<SymbolRecord>& symbols(int voice) { return voice_symbols[voice]; }

// Columns before the staff end: 0..editable_end - 1.
int editable_end(int voice)
{
    const int n = symbol_count(voice);
    return n > 0 && symbols(voice)[n - 1].type == STAFF_END ? n - 1 : n;
}

int last_editable(int voice) { return editable_end(voice) - 1; }

// A key after a clef or key, and a beat piece of numbered notation, belong
// to the symbol before them: one script token for all.
bool joins_previous(const std::vector<SymbolRecord>& s, int i)
{
    if (i <= 0 || i >= static_cast<int>(s.size()))
        return false;
    return s[i].beat_piece || (s[i].type == KEYSIG && (s[i - 1].type == KEYSIG || s[i - 1].type == CLEF));
}

int unit_start(int voice, int column)
{
    const auto& s = symbols(voice);
    while (column > 0 && joins_previous(s, column))
        --column;
    return column;
}

int unit_end(int voice, int column)
{
    const auto& s = symbols(voice);
    const int n = symbol_count(voice);
    while (column + 1 < n && joins_previous(s, column + 1))
        ++column;
    return column;
}

bool writable(int type) { return type == NOTE || type == REST || type == BAR; }
bool note_or_rest(int type) { return type == NOTE || type == REST; }

// ---- The voice's tokens in script order ------------------------------------------

int token_voice(const ScriptLine& line, const ScriptToken& token)
{
    return token.voice >= 0 ? token.voice : line.voice;
}

bool mixed_line(const ScriptLine& line)
{
    for (const ScriptToken& t : line.tokens)
        if (t.voice >= 0 && t.voice != line.voice)
            return true;
    return false;
}

struct Unit {
    int first = 0, last = 0;     // columns
    int line = -1, token = -1;   // its token, -1 when it has none
};

// The symbol units of the voice with their tokens, found as LocateScriptToken
// finds them, in one pass.
std::vector<Unit> voice_units(int voice)
{
    std::vector<Unit> units;
    const auto& s = symbols(voice);
    const int end = editable_end(voice);
    for (int c = 0; c < end; ++c) {
        if (joins_previous(s, c)) {
            units.back().last = c;
            continue;
        }
        units.push_back(Unit{c, c, -1, -1});
    }
    std::size_t ordinal = 0;
    for (int n = 0; n < static_cast<int>(ScriptLineList.size()) && ordinal < units.size(); ++n) {
        const ScriptLine& line = ScriptLineList[n];
        if (line.tune_index != score_tune_index)
            continue;
        if (line.kind == 3) {
            const bool mixed = mixed_line(line);
            if (mixed || line.voice == voice) {
                int budget = mixed ? static_cast<int>(line.tokens.size()) : line.editable_count;
                for (int t = 0; t < static_cast<int>(line.tokens.size()) && budget > 0 && ordinal < units.size(); ++t) {
                    const ScriptToken& token = line.tokens[t];
                    if (!IsSymbolTokenKind(token.kind) || token_voice(line, token) != voice)
                        continue;
                    units[ordinal].line = n;
                    units[ordinal].token = t;
                    ++ordinal;
                    --budget;
                }
                // A count the tokens do not fill locates nothing.
                if (!mixed)
                    for (; budget > 0 && ordinal < units.size(); --budget)
                        ++ordinal;
            }
        }
        if (line.untokened_voice == voice)
            ordinal += static_cast<std::size_t>(std::max(line.untokened_units, 0));
    }
    return units;
}

// The voice's symbols and its script units correspond one to one. They do
// not when symbols were made that the script does not hold and that are not
// marked as beat pieces: edits there would write into the wrong tokens, so
// they are refused.
bool voice_in_step(int voice)
{
    const auto& s = symbols(voice);
    const int end = editable_end(voice);
    int units = 0;
    for (int c = 0; c < end; ++c) {
        if (s[c].type == JIANPU_CONTINUATION && !s[c].beat_piece)
            return false;
        if (!joins_previous(s, c))
            ++units;
    }
    int counted = 0;
    for (const ScriptLine& line : ScriptLineList) {
        if (line.tune_index != score_tune_index)
            continue;
        if (line.kind == 3) {
            if (mixed_line(line)) {
                for (const ScriptToken& t : line.tokens)
                    if (IsSymbolTokenKind(t.kind) && token_voice(line, t) == voice)
                        ++counted;
            } else if (line.voice == voice) {
                counted += line.editable_count;
            }
        }
        if (line.untokened_voice == voice)
            counted += std::max(line.untokened_units, 0);
    }
    return counted == units;
}

// ---- Broken rhythm ---------------------------------------------------------------

struct SignRun {
    std::size_t start, end;
};

// Runs of ">" or "<" that are broken-rhythm signs (not hairpin signs of a
// staff line), outside texts in quotes, between "!" signs and inline fields.
std::vector<SignRun> sign_runs(std::string_view text, bool tab)
{
    std::vector<SignRun> runs;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"' || c == '!') {
            const std::size_t close = text.find(c, i + 1);
            i = close == std::string_view::npos ? text.size() : close + 1;
            continue;
        }
        if (c == '[' && i + 2 < text.size() && text[i + 1] >= 'A' && text[i + 1] <= 'Z' && text[i + 2] == ':') {
            const std::size_t close = text.find(']', i);
            i = close == std::string_view::npos ? text.size() : close + 1;
            continue;
        }
        if (!tab && c == '(' && i + 1 < text.size() && (text[i + 1] == '<' || text[i + 1] == '>')) {
            i += 2;
            continue;
        }
        if (c == '<' || c == '>') {
            if (!tab && i + 1 < text.size() && text[i + 1] == ')') {
                i += 2;
                continue;
            }
            std::size_t j = i;
            while (j < text.size() && text[j] == c)
                ++j;
            runs.push_back({i, j});
            i = j;
            continue;
        }
        ++i;
    }
    return runs;
}

// Where the symbol's own item begins in a note or rest token: after the
// chord text and the slur, tuplet and sign characters that lead into it.
std::size_t body_start(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            const std::size_t close = text.find('"', i + 1);
            i = close == std::string_view::npos ? text.size() : close + 1;
            continue;
        }
        if (c == '(') {
            ++i;
            while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == ':'))
                ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == ')' || c == '-' || c == '<' || c == '>')
            ++i;
        else
            break;
    }
    return i;
}

std::string strip_signs(std::string_view text, bool tab)
{
    std::string out;
    std::size_t from = 0;
    for (const SignRun& r : sign_runs(text, tab)) {
        out += text.substr(from, r.start - from);
        from = r.end;
    }
    out += text.substr(from);
    return out;
}

struct TokenRef {
    int line, token;
    bool operator<(const TokenRef& o) const { return line != o.line ? line < o.line : token < o.token; }
};

// A broken-rhythm sign between two notes or rests: the giver's length and the
// receiver's carry come from it.
struct BrokenPair {
    int giver = -1, receiver = -1;       // columns; receiver -1 when none followed
    std::vector<TokenRef> sign_tokens;   // tokens holding the signs
    std::vector<int> sign_units;         // their units (-1 for plain tokens)
};

std::vector<BrokenPair> broken_pairs(int voice, const std::vector<Unit>& units)
{
    std::vector<BrokenPair> pairs;
    const bool tab = voice_table[voice].style == STYLE_TAB;
    const auto& s = symbols(voice);
    BrokenPair pending;
    bool has_sign = false;
    auto note_sign = [&](TokenRef ref, int unit) {
        has_sign = true;
        pending.sign_tokens.push_back(ref);
        pending.sign_units.push_back(unit);
    };
    auto scan_plain = [&](int line, int from, int to) {
        const ScriptLine& l = ScriptLineList[line];
        for (int t = std::max(from, 0); t < to && t < static_cast<int>(l.tokens.size()); ++t) {
            const ScriptToken& token = l.tokens[t];
            if (IsSymbolTokenKind(token.kind))
                continue;
            if (!sign_runs(token.text, tab).empty())
                note_sign({line, t}, -1);
        }
    };
    TokenRef previous{-1, -1};
    for (int u = 0; u < static_cast<int>(units.size()); ++u) {
        const Unit& unit = units[u];
        if (unit.line < 0)
            continue;
        // Plain text between the previous token and this one.
        if (previous.line >= 0) {
            if (previous.line == unit.line) {
                scan_plain(unit.line, previous.token + 1, unit.token);
            } else {
                scan_plain(previous.line, previous.token + 1,
                           static_cast<int>(ScriptLineList[previous.line].tokens.size()));
                for (int n = previous.line + 1; n < unit.line; ++n) {
                    const ScriptLine& l = ScriptLineList[n];
                    if (l.kind == 3 && l.voice == voice && l.tune_index == score_tune_index && !mixed_line(l))
                        scan_plain(n, 0, static_cast<int>(l.tokens.size()));
                }
                scan_plain(unit.line, 0, unit.token);
            }
        }
        previous = {unit.line, unit.token};
        const std::string& text = ScriptLineList[unit.line].tokens[unit.token].text;
        const std::vector<SignRun> runs = sign_runs(text, tab);
        const int type = s[unit.first].type;
        if (!note_or_rest(type)) {
            if (!runs.empty())
                note_sign({unit.line, unit.token}, u);
            continue;
        }
        const std::size_t body = body_start(text);
        bool lead = false, tail = false;
        for (const SignRun& r : runs)
            (r.start < body ? lead : tail) = true;
        if (lead)
            note_sign({unit.line, unit.token}, u);
        if (has_sign && pending.giver >= 0) {
            pending.receiver = unit.first;
            pairs.push_back(pending);
        }
        pending = BrokenPair{};
        has_sign = false;
        pending.giver = unit.first;
        if (tail)
            note_sign({unit.line, unit.token}, u);
    }
    if (has_sign && pending.giver >= 0)
        pairs.push_back(pending);
    return pairs;
}

// ---- Numbered-notation beat pieces ------------------------------------------------------

SymbolRecord merged_symbol(int voice, int column) { return script_symbol(voice, column); }

// New long notes and rests of a numbered-notation voice are split into beats
// as the display splits them after every engine run (a symbol split before
// is not split again). Returns the new column of every old column, empty when
// nothing was split.
std::vector<int> split_new_beats(int voice)
{
    std::vector<int> moved;
    if (voice_table[voice].style != STYLE_JIANPU)
        return moved;
    auto& s = symbols(voice);
    s.resize(symbol_count(voice));
    const int end = editable_end(voice);
    std::vector<SymbolRecord> out;
    out.reserve(s.size());
    bool split = false;
    for (int c = 0; c < static_cast<int>(s.size()); ++c) {
        moved.push_back(static_cast<int>(out.size()));
        if (c >= end || s[c].beat_piece || (c + 1 < end && s[c + 1].beat_piece)) {
            out.push_back(s[c]);
            continue;
        }
        std::vector<SymbolRecord> one{s[c]};
        const int n = split_jianpu_symbols(one, 1);
        int pieces_length = 0;
        for (int k = 0; k < n; ++k)
            pieces_length += one[k].length;
        // The display drops what is left below a beat; the script keeps it.
        if (pieces_length != s[c].length) {
            out.push_back(s[c]);
            continue;
        }
        split = split || n > 1;
        out.insert(out.end(), one.begin(), one.begin() + n);
    }
    if (!split)
        return {};
    s = std::move(out);
    voice_table[voice].symbol_count = static_cast<int>(s.size());
    return moved;
}

// The beat pieces of the note at column made again from the note as written,
// so that they carry what the edit changed in it.
void resplit_unit(int voice, int column, const SymbolRecord& whole)
{
    auto& s = symbols(voice);
    int last = column;
    while (last + 1 < editable_end(voice) && s[last + 1].beat_piece)
        ++last;
    if (last == column)
        return;
    std::vector<SymbolRecord> one{whole};
    const int n = split_jianpu_symbols(one, 1);
    if (n != last - column + 1)
        return;
    std::copy(one.begin(), one.begin() + n, s.begin() + column);
}

// ---- Settling what memory derives from the text -------------------------------------

// Tie ends follow the "-" signs: the next note after a tie sign ends it.
void settle_ties(int voice)
{
    auto& s = symbols(voice);
    bool pending = false;
    for (int c = 0; c < editable_end(voice); ++c) {
        SymbolRecord& sym = s[c];
        if (sym.beat_piece)
            continue;
        if (sym.type == NOTE) {
            const int want = pending ? 1 : 0;
            if (sym.tie_ends != want) {
                sym.slur_ends = std::max(0, sym.slur_ends + want - sym.tie_ends);
                sym.tie_ends = want;
            }
            pending = false;
        }
        if (note_or_rest(sym.type) && sym.tie_starts > 0)
            pending = true;
    }
}

// A head is tied from the previous note when that note holds a tied head of
// the same pitch.
void settle_tied_from(int voice)
{
    auto& s = symbols(voice);
    std::vector<int> tied;
    for (int c = 0; c < editable_end(voice); ++c) {
        SymbolRecord& sym = s[c];
        if (sym.type != NOTE || sym.beat_piece)
            continue;
        const int heads = std::min<int>(sym.head_count, static_cast<int>(sym.heads.size()));
        for (int h = 0; h < heads; ++h)
            sym.heads[h].tied_from = std::find(tied.begin(), tied.end(), sym.heads[h].pitch) != tied.end() ? 1 : 0;
        tied.clear();
        // A tie leaves from the last beat piece of a split note (the unit's
        // heads are this symbol's, with the last piece's ties).
        for (int h = 0; h < heads; ++h)
            if (script_head_tie(voice, c, h) > 0)
                tied.push_back(sym.heads[h].pitch);
    }
}

bool beamable(int voice, const SymbolRecord& s)
{
    const int style = voice_table[voice].style;
    return s.type == NOTE || (s.type == REST && (style == STYLE_JIANPU || style == STYLE_TAB));
}

// Beams as the parser forms them: a beam starts at the first beamable symbol
// after an ended one; bars and line ends end it; a symbol marked as a beam
// start ends the beam before it. Columns whose beam end was
// raised are returned, their text needs the blank.
std::vector<int> settle_beams(int voice)
{
    std::vector<int> changed;
    auto& s = symbols(voice);
    const bool tab = voice_table[voice].style == STYLE_TAB;
    bool open = false;
    int last_beam = -1, last_note = -1;
    auto end_at = [&](int c) {
        if (c >= 0 && !s[c].beam_end) {
            s[c].beam_end = 1;
            changed.push_back(c);
        }
        open = false;
    };
    for (int c = 0; c < editable_end(voice); ++c) {
        SymbolRecord& sym = s[c];
        if (sym.beat_piece) {
            // The script's note ends where its last piece ends.
            if (sym.line_end && open)
                end_at(last_note);
            continue;
        }
        if (beamable(voice, sym)) {
            // A symbol that starts a group of its own ends the open one.
            if (sym.beam_start && open)
                end_at(last_beam);
            sym.beam_start = open ? 0 : 1;
            open = true;
            last_beam = c;
        }
        if (note_or_rest(sym.type))
            last_note = c;
        if (sym.type == BAR || (tab && sym.type == TIMESIG)) {
            if (open)
                end_at(last_beam);
        } else if (beamable(voice, sym) && sym.beam_end) {
            open = false;
        }
        if (sym.line_end && open)
            end_at(last_note);
    }
    // The layout's grouping, which every drawing applies to the voice: a
    // note without flags stands alone and ends the group before it. Written
    // out as blanks, the script says the same.
    const int style = voice_table[voice].style;
    bool pending_start = false;
    int last_beamable = -1;
    for (int c = 0; c < editable_end(voice); ++c) {
        SymbolRecord& sym = s[c];
        if (sym.beat_piece || !(sym.type == NOTE || (style != STYLE_STAFF && sym.type == REST)))
            continue;
        const int flags = style == STYLE_TAB ? tab_flag_count(sym.length) : note_flag_count(sym.length);
        if (pending_start) {
            sym.beam_start = 1;
            pending_start = false;
        }
        if (flags > 0) {
            last_beamable = c;
            continue;
        }
        if (last_beamable >= 0)
            end_at(last_beamable);
        sym.beam_start = 1;
        end_at(c);
        pending_start = true;
        last_beamable = c;
    }
    return changed;
}

bool open_escape_ends_line(const ScriptLine& line)
{
    for (int t = static_cast<int>(line.tokens.size()) - 1; t >= 0; --t) {
        const std::string& text = line.tokens[t].text;
        if (text.empty() || text[0] == '%')
            continue;
        return !IsSymbolTokenKind(line.tokens[t].kind) && text[0] == '\\' && text.find('\\', 1) == std::string::npos;
    }
    return false;
}

// Line ends as the parser marks them: the last symbol a line made, and the
// symbol before a "\\". Columns whose mark changed are returned.
std::vector<int> settle_line_ends(int voice, const std::vector<Unit>& units)
{
    std::vector<int> changed;
    auto& s = symbols(voice);
    const bool honoured = line_ends_honoured(current_format);
    for (std::size_t u = 0; u < units.size(); ++u) {
        const Unit& unit = units[u];
        if (unit.line < 0)
            continue;
        const ScriptLine& line = ScriptLineList[unit.line];
        const ScriptToken& token = line.tokens[unit.token];
        // Text blocks and skips are made outside the line parser; mixed lines
        // end in another voice.
        if (token.kind == TOKEN_TEXT_BLOCK || token.kind == TOKEN_SKIP || mixed_line(line))
            continue;
        const bool last_on_line = u + 1 >= units.size() || units[u + 1].line != unit.line;
        const bool want =
            honoured && (token_holds_line_break(token.text) || (last_on_line && !open_escape_ends_line(line)));
        for (int c = unit.first; c <= unit.last; ++c) {
            const int value = c == unit.last && want ? 1 : 0;
            if (s[c].line_end != value) {
                s[c].line_end = value;
                changed.push_back(c);
            }
        }
    }
    return changed;
}

// ---- Writing ---------------------------------------------------------------------

// Writes the columns marked in rewrite (and whatever broken-rhythm signs tie
// to them), after settling memory. boundary: columns at which an insertion or
// deletion happened; a sign whose two notes lie on both sides of one is
// dropped. Returns 1, or -1 before any change when a token is missing.
int settle_and_write(int voice, std::vector<char> rewrite, std::vector<int> boundaries, std::set<int> extra_lines = {})
{
    int end = editable_end(voice);
    rewrite.resize(static_cast<std::size_t>(std::max(end, 0)), 0);
    // Long notes the edit made are split into beats as the display splits
    // them; the marks and boundaries follow their symbols.
    const std::vector<int> moved = split_new_beats(voice);
    if (!moved.empty()) {
        std::vector<char> remapped(static_cast<std::size_t>(editable_end(voice)), 0);
        for (int c = 0; c < end; ++c)
            if (rewrite[c])
                remapped[moved[c]] = 1;
        rewrite = std::move(remapped);
        for (int& b : boundaries)
            b = b < end ? moved[b] : editable_end(voice);
        end = editable_end(voice);
    }
    settle_ties(voice);
    settle_tied_from(voice);
    std::vector<Unit> units = voice_units(voice);
    for (int c : settle_line_ends(voice, units))
        rewrite[c] = 1;
    for (int c : settle_beams(voice))
        rewrite[c] = 1;

    // Broken-rhythm signs touching the written symbols go, and both their
    // notes are written with full lengths.
    std::vector<BrokenPair> pairs = broken_pairs(voice, units);
    std::vector<char> active(pairs.size(), 0);
    auto marked = [&](int c) { return c >= 0 && c < end && rewrite[c]; };
    for (std::size_t p = 0; p < pairs.size(); ++p)
        for (int b : boundaries)
            if (pairs[p].giver < b && (pairs[p].receiver < 0 || pairs[p].receiver >= b))
                active[p] = 1;
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t p = 0; p < pairs.size(); ++p) {
            const BrokenPair& pair = pairs[p];
            bool touch = active[p] || marked(pair.giver) || marked(pair.receiver);
            for (int u : pair.sign_units)
                touch = touch || (u >= 0 && marked(units[u].first) && writable(symbols(voice)[units[u].first].type));
            if (!touch)
                continue;
            active[p] = 1;
            for (int c : {pair.giver, pair.receiver})
                if (c >= 0 && c < end && !rewrite[c]) {
                    rewrite[c] = 1;
                    grew = true;
                }
        }
    }
    // Every token to write must exist before anything changes.
    for (int c = 0; c < end; ++c) {
        if (!rewrite[c] || !writable(symbols(voice)[c].type) || symbols(voice)[c].beat_piece)
            continue;
        const SymbolRecord& s = symbols(voice)[c];
        if (note_or_rest(s.type) && std::min<int>(s.head_count, static_cast<int>(s.heads.size())) < 1)
            return -1;
        if (!LocateScriptToken(voice, c) || found_token_index < 0)
            return -1;
    }
    std::set<int> lines = std::move(extra_lines);
    for (int c = 0; c < end; ++c) {
        if (!rewrite[c] || symbols(voice)[c].beat_piece)
            continue;
        const SymbolRecord whole = merged_symbol(voice, c);
        if (UpdateSymbolToken(voice, c, whole) == 1)
            lines.insert(found_line_index);
        resplit_unit(voice, c, whole);
    }
    const bool tab = voice_table[voice].style == STYLE_TAB;
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        if (!active[p])
            continue;
        for (std::size_t k = 0; k < pairs[p].sign_tokens.size(); ++k) {
            const int u = pairs[p].sign_units[k];
            if (u >= 0 && rewrite[units[u].first] && writable(symbols(voice)[units[u].first].type))
                continue;   // written anew, without the sign
            const TokenRef ref = pairs[p].sign_tokens[k];
            ScriptToken& token = ScriptLineList[ref.line].tokens[ref.token];
            token.text = strip_signs(token.text, tab);
            lines.insert(ref.line);
        }
    }
    for (int n : lines)
        RewriteBufferLine(n);
    return 1;
}

// Where new tokens for symbols inserted before column position go: line and
// token index. false when the voice has no place for them.
bool token_insert_point(int voice, int position, int& line, int& index)
{
    const int end = editable_end(voice);
    if (end == 0) {
        if (!FindMusicLine(voice))
            return false;
        line = found_line_index;
        index = std::max(0, static_cast<int>(ScriptLineList[line].tokens.size()) - 1);
        return true;
    }
    if (position >= end) {
        if (!LocateScriptToken(voice, end - 1) || found_token_index < 0)
            return false;
        line = found_line_index;
        const ScriptToken& token = ScriptLineList[line].tokens[found_token_index];
        // A text block or skip line holds its symbol alone.
        if (token.kind == TOKEN_TEXT_BLOCK || token.kind == TOKEN_SKIP)
            return false;
        index = found_token_index + 1;
        return true;
    }
    // After the token of the symbol before position, on that symbol's line.
    auto after_previous = [&] {
        if (position == 0 || !LocateScriptToken(voice, position - 1) || found_token_index < 0)
            return false;
        const ScriptToken& before = ScriptLineList[found_line_index].tokens[found_token_index];
        if (before.kind == TOKEN_TEXT_BLOCK || before.kind == TOKEN_SKIP)
            return false;
        line = found_line_index;
        index = found_token_index + 1;
        return true;
    };
    // Before a change that a whole field line made, or before a skip line.
    if (!LocateScriptToken(voice, position) || found_token_index < 0)
        return after_previous();
    const ScriptToken& token = ScriptLineList[found_line_index].tokens[found_token_index];
    if (token.kind == TOKEN_TEXT_BLOCK || token.kind == TOKEN_SKIP)
        return after_previous();
    line = found_line_index;
    index = found_token_index;
    return true;
}

void insert_token(int voice, int line, int index, int kind, std::string text = {})
{
    ScriptLine& l = ScriptLineList[line];
    index = std::clamp(index, 0, static_cast<int>(l.tokens.size()));
    l.tokens.insert(l.tokens.begin() + index, ScriptToken{kind, std::move(text), voice == l.voice ? -1 : voice});
    if (IsSymbolTokenKind(kind))
        ++l.editable_count;
}

int token_kind_for(int type) { return IsSymbolTokenKind(type) ? type : TOKEN_TEXT; }

// The symbol as it sits at its new place: length unit and clef of the
// symbol it is put before, the voice as lyric voice of a note.
void adapt_to_place(int voice, SymbolRecord& s, const SymbolRecord& next)
{
    s.default_length = next.default_length;
    s.clef_type = next.clef_type;
    if (note_or_rest(s.type))
        s.clef_offset = clef_offset_for(s.clef_type);
    s.voice = s.type == NOTE ? voice : -1;
    // What the voice's reader gives a note or rest that its texts do not set.
    if (note_or_rest(s.type)) {
        if (voice_table[voice].style == STYLE_TAB) {
            if (!s.text[0])
                s.text_kind = 2;
        } else {
            s.text_kind = 0;
            s.text2[0] = 0;
        }
    }
    // A rest's text holds only its length.
    if (s.type == REST)
        for (NoteHead& h : s.heads) {
            h.pitch = 0;
            h.accidental = 0;
        }
}

// The clef in force before column: the nearest CLEF before it, else the
// voice's starting clef.
int clef_before(int voice, int column)
{
    const auto& s = symbols(voice);
    for (int c = column - 1; c >= 0; --c)
        if (s[c].type == CLEF)
            return s[c].value_a;
    return voice_table[voice].key_start.clef_type;
}

// After a clef went away, the symbols it governed take the clef before it.
void reclef_from(int voice, int column)
{
    auto& s = symbols(voice);
    const int clef = clef_before(voice, column);
    for (int c = column; c < symbol_count(voice); ++c) {
        if (s[c].type == CLEF)
            return;
        s[c].clef_type = clef;
        if (note_or_rest(s[c].type))
            s[c].clef_offset = clef_offset_for(clef);
    }
    // No clef follows: the voice ends in that clef.
    KeyRecord& key = voice_table[voice].key;
    if (key.clef_type != clef) {
        key.clef_type = clef;
        key.octave_shift = clef == voice_table[voice].key_start.clef_type ? voice_table[voice].key_start.octave_shift
                                                                          : ClefOctaveShift(clef);
    }
}

// Slurs that notes of [from, to] open and do not close would lose their "("
// with the notes, leaving a lone ")": the first note after the range opens
// them instead, and where that note is the one that closes them both signs
// go (a slur over one note is no slur). Returns that note's column, or -1
// when nothing changed.
int carry_open_slurs(int voice, int from, int to)
{
    // Numbered notation keeps a split note's ")" on its last beat piece.
    if (voice_table[voice].style != STYLE_STAFF)
        return -1;
    auto& s = symbols(voice);
    int open = 0;
    for (int c = from; c <= to; ++c) {
        if (s[c].type != NOTE)
            continue;
        open += s[c].slur_starts - s[c].tie_starts;
        open -= std::min(open, std::max(0, s[c].slur_ends - s[c].tie_ends));
    }
    if (open <= 0)
        return -1;
    for (int c = to + 1; c < editable_end(voice); ++c) {
        SymbolRecord& next = s[c];
        if (next.type != NOTE)
            continue;
        // Its own "(" signs take its ")" signs first.
        const int own_open = next.slur_starts - next.tie_starts;
        const int closes_ours = std::min(open, std::max(0, next.slur_ends - next.tie_ends - own_open));
        next.slur_ends -= closes_ours;
        next.slur_starts += open - closes_ours;
        return c;
    }
    return -1;
}

// Removes the unit starting at column (token and symbols); returns the number
// of symbols removed, 0 when its token could not be found.
int remove_unit(int voice, int column, std::set<int>& lines)
{
    const int first = unit_start(voice, column);
    const int last = unit_end(voice, first);
    const bool clef = symbols(voice)[first].type == CLEF;
    if (!LocateScriptToken(voice, first) || found_token_index < 0)
        return 0;
    const int line = found_line_index;
    if (!DeleteSymbolToken(voice, first))
        return 0;
    lines.insert(line);
    auto& s = symbols(voice);
    s.erase(s.begin() + first, s.begin() + last + 1);
    voice_table[voice].symbol_count -= last - first + 1;
    if (clef)
        reclef_from(voice, first);
    return last - first + 1;
}

// Pairs that an edit removing [from, to] breaks: their surviving notes are
// written again (indices after the removal).
void survivors_of_removal(int voice, int from, int to, int removed, std::vector<char>& rewrite)
{
    const std::vector<Unit> units = voice_units(voice);
    const std::vector<BrokenPair> pairs = broken_pairs(voice, units);
    auto gone = [&](int c) { return c >= from && c <= to; };
    auto after = [&](int c) { return c > to ? c - removed : c; };
    for (const BrokenPair& p : pairs) {
        bool broken = gone(p.giver) || (p.receiver >= 0 && gone(p.receiver));
        for (int u : p.sign_units)
            broken = broken || (u >= 0 && gone(units[u].first));
        if (!broken)
            continue;
        for (int c : {p.giver, p.receiver})
            if (c >= 0 && !gone(c)) {
                const int n = after(c);
                if (n >= static_cast<int>(rewrite.size()))
                    rewrite.resize(n + 1, 0);
                rewrite[n] = 1;
            }
    }
}

// Syllables belong to notes by their ordinal. Removed notes take theirs
// along, inserted notes get none; the voice's w: lines are then written from
// the syllables, so a fresh run pairs them with the same notes.
bool has_lyrics(int voice)
{
    return voice_table[voice].verse_count > 0 && voice < static_cast<int>(lyrics_store.size()) &&
        !lyrics_store[voice].empty();
}

void remove_syllables(int voice, std::vector<int> ordinals)
{
    if (!has_lyrics(voice))
        return;
    std::sort(ordinals.rbegin(), ordinals.rend());
    for (LyricLine& line : lyrics_store[voice])
        for (int o : ordinals)
            if (o >= 0 && o < static_cast<int>(line.size()))
                line.erase(line.begin() + o);
}

void insert_syllables(int voice, int ordinal, int count)
{
    if (!has_lyrics(voice) || count <= 0)
        return;
    for (LyricLine& line : lyrics_store[voice])
        if (ordinal < static_cast<int>(line.size()))
            line.insert(line.begin() + ordinal, static_cast<std::size_t>(count), std::string());
}

void rewrite_lyrics(int voice)
{
    if (!has_lyrics(voice))
        return;
    for (int k = 0; k < voice_table[voice].verse_count; ++k)
        WriteLyricLine(voice, k);
}

}   // namespace

// ---- Symbols in memory only ---------------------------------------------------------

int AppendVoiceSymbol(int voice, int type)
{
    if (!is_voice_index(voice))
        return -1;
    auto& s = symbols(voice);
    s.resize(symbol_count(voice));
    SymbolRecord sym = symbol_template;
    sym.type = type;
    sym.default_length = voice_table[voice].meter.default_length;
    sym.clef_type = voice_table[voice].key.clef_type;
    if (type == NOTE)
        sym.voice = voice;
    s.push_back(std::move(sym));
    voice_table[voice].symbol_count = static_cast<int>(s.size());
    return voice_table[voice].symbol_count - 1;
}

int RemoveLastVoiceSymbol(int voice)
{
    if (!is_voice_index(voice) || symbol_count(voice) <= 0)
        return -1;
    auto& s = symbols(voice);
    s.resize(symbol_count(voice) - 1);
    voice_table[voice].symbol_count = static_cast<int>(s.size());
    return voice_table[voice].symbol_count;
}

int InsertVoiceSymbol(int voice, int type, int position)
{
    if (!is_voice_index(voice) || position < 0 || position > symbol_count(voice))
        return -1;
    auto& s = symbols(voice);
    s.resize(symbol_count(voice));
    if (static_cast<int>(s.size()) >= max_symbols)
        lorv::console_printf("over maxsyms\n");
    SymbolRecord sym = symbol_template;
    sym.type = type;
    if (position < static_cast<int>(s.size())) {
        sym.default_length = s[position].default_length;
        sym.clef_type = s[position].clef_type;
    } else {
        sym.default_length = voice_table[voice].meter.default_length;
        sym.clef_type = voice_table[voice].key.clef_type;
    }
    if (type == NOTE)
        sym.voice = voice;
    s.insert(s.begin() + position, std::move(sym));
    voice_table[voice].symbol_count = static_cast<int>(s.size());
    return position;
}

// ---- Heads --------------------------------------------------------------------------

int FindHead(const SymbolRecord& symbol, int pitch)
{
    const int heads = std::min<int>(symbol.head_count, static_cast<int>(symbol.heads.size()));
    for (int h = 0; h < heads; ++h)
        if (symbol.heads[h].pitch == pitch)
            return h;
    return -1;
}

int AddOrUpdateHead(SymbolRecord& symbol, int pitch, int length, int accidental)
{
    if (!note_or_rest(symbol.type)) {
        lorv::console_printf("add head to a none-NOTE symbols\n");
        return -1;
    }
    symbol.heads.resize(std::max(0, std::min<int>(symbol.head_count, static_cast<int>(symbol.heads.size()))));
    int h = FindHead(symbol, pitch);
    if (h < 0) {
        add_note_head(symbol);
        h = static_cast<int>(symbol.heads.size()) - 1;
        symbol.heads[h].pitch = pitch;
    }
    symbol.heads[h].length = length;
    symbol.heads[h].accidental = accidental;
    symbol.head_count = static_cast<int>(symbol.heads.size());
    symbol.length = symbol.heads[0].length;
    return symbol.head_count;
}

// ---- Tokens and write-back ------------------------------------------------------------

int CreateSymbolToken(int voice, int position, int type)
{
    if (!real_voice(voice) || position < 0 || position > symbol_count(voice) - 1 || !voice_in_step(voice))
        return -1;
    int line = -1, index = -1;
    if (!token_insert_point(voice, unit_start(voice, position), line, index))
        return -1;
    insert_token(voice, line, index, token_kind_for(type));
    return 1;
}

int NewBlankSymbol(int voice, int position, int type)
{
    if (!real_voice(voice) || position < 0)
        return -1;
    position = unit_start(voice, std::min(position, symbol_count(voice)));
    if (CreateSymbolToken(voice, position, type) < 0)
        return -1;
    InsertVoiceSymbol(voice, type, position);
    SymbolRecord& s = symbols(voice)[position];
    s.head_count = 0;
    s.heads.clear();
    s.length = 0;
    s.beam_start = 1;
    s.beam_end = 1;
    return position;
}

int WriteBackRange(int voice, int first, int last)
{
    if (!real_voice(voice) || first < 0 || last < first || last > last_editable(voice) || !voice_in_step(voice))
        return -1;
    std::vector<char> rewrite(editable_end(voice), 0);
    // A key after its clef, a beat piece after its note: the unit's token.
    for (int c = first; c <= last; ++c)
        rewrite[unit_start(voice, c)] = 1;
    return settle_and_write(voice, std::move(rewrite), {});
}

// ---- Edits --------------------------------------------------------------------------------

int DeleteHead(int voice, int column, int head)
{
    if (!real_voice(voice) || column < 0 || column > last_editable(voice))
        return -1;
    SymbolRecord& s = symbols(voice)[column];
    const int heads = std::min<int>(s.head_count, static_cast<int>(s.heads.size()));
    if (s.type != NOTE || head < 0 || head >= heads || heads < 2)
        return -1;
    const SymbolRecord before = s;
    s.heads.resize(heads);
    s.heads.erase(s.heads.begin() + head);
    s.head_count = heads - 1;
    s.length = s.heads[0].length;
    if (WriteBackRange(voice, column, column) < 0) {
        symbols(voice)[column] = before;
        return -1;
    }
    return 1;
}

int DeleteSymbol(int voice, int column)
{
    if (!real_voice(voice) || column < 0 || column > last_editable(voice))
        return -1;
    const int first = unit_start(voice, column);
    const int type = symbols(voice)[first].type;
    // A text block or skip stands for lines of its own; the symbol is not deleted alone.
    if (type == TEXT_BLOCK || type == VERTICAL_SKIP)
        return -1;
    // A change made by a whole field line has no token to delete.
    if (!LocateScriptToken(voice, first) || found_token_index < 0)
        return -1;
    return DeleteRange(voice, first, unit_end(voice, first)) < 0 ? -1 : column;
}

int DeleteRange(int voice, int from, int to)
{
    if (to < from) {
        lorv::console_printf("end < from\n ");
        return -1;
    }
    if (!real_voice(voice) || from < 0 || to > last_editable(voice)) {
        lorv::console_printf("from ,end is invalid\n");
        return -1;
    }
    if (!voice_in_step(voice))
        return -1;
    from = unit_start(voice, from);
    to = unit_end(voice, to);
    // What goes: every unit in the range but text blocks and skips, and the
    // clef, key and meter changes that a whole field line made (they have no
    // token of their own; the line stays with them).
    std::vector<int> starts;
    for (int c = from; c <= to; c = unit_end(voice, c) + 1) {
        const int type = symbols(voice)[c].type;
        if (type == TEXT_BLOCK || type == VERTICAL_SKIP)
            continue;
        if (!LocateScriptToken(voice, c) || found_token_index < 0) {
            if (type == CLEF || type == KEYSIG || type == TIMESIG)
                continue;
            return -1;
        }
        starts.push_back(c);
    }
    if (starts.empty())
        return from;
    int removed_total = 0;
    for (int c : starts)
        removed_total += unit_end(voice, c) - c + 1;
    std::vector<char> rewrite(symbol_count(voice) + 1, 0);
    survivors_of_removal(voice, from, to, removed_total, rewrite);
    std::vector<int> removed_notes;
    bool notes_removed = false;
    for (int c : starts)
        for (int k = c; k <= unit_end(voice, c); ++k)
            if (symbols(voice)[k].type == NOTE) {
                removed_notes.push_back(count_notes_in_range(symbols(voice), 0, k));
                notes_removed = true;
            }
    const int slur_heir = carry_open_slurs(voice, from, to);
    if (slur_heir >= 0)
        rewrite[slur_heir - removed_total] = 1;
    // From the last unit down, so the lookups of the earlier ones stay valid.
    std::set<int> lines;
    for (auto it = starts.rbegin(); it != starts.rend(); ++it)
        remove_unit(voice, *it, lines);
    // The symbol before the gap may need the blank that ends its beam.
    for (int c = from - 1; c >= 0; --c)
        if (writable(symbols(voice)[c].type)) {
            rewrite[c] = 1;
            break;
        }
    remove_syllables(voice, removed_notes);
    if (settle_and_write(voice, std::move(rewrite), {from}, std::move(lines)) < 0)
        return -1;
    if (notes_removed)
        rewrite_lyrics(voice);
    return from;
}

namespace {

// Inserts symbols (already adapted) before position with tokens of the given
// kinds and texts; the symbols whose text is to be written are marked.
int insert_symbols(int voice, int position, std::vector<SymbolRecord> run, std::vector<ScriptToken> tokens,
                   bool write_run)
{
    int line = -1, index = -1;
    if (!token_insert_point(voice, position, line, index))
        return -1;
    const int n = static_cast<int>(run.size());
    // Signs that spanned the place now act on the new symbols: their notes
    // are written again (their indices after the insertion).
    std::vector<char> rewrite(symbol_count(voice) + n + 1, 0);
    {
        const std::vector<BrokenPair> pairs = broken_pairs(voice, voice_units(voice));
        for (const BrokenPair& p : pairs)
            if (p.giver < position && (p.receiver < 0 || p.receiver >= position)) {
                rewrite[p.giver] = 1;
                if (p.receiver >= 0)
                    rewrite[p.receiver + n] = 1;
            }
    }
    // Blanks that open the token the run goes before stay at the front: the
    // run takes them.
    if (!tokens.empty() && index >= 0 && index < static_cast<int>(ScriptLineList[line].tokens.size())) {
        std::string& next = ScriptLineList[line].tokens[index].text;
        const std::size_t lead = next.find_first_not_of(" \t");
        if (lead != std::string::npos && lead > 0) {
            tokens.front().text.insert(0, next, 0, lead);
            next.erase(0, lead);
        }
    }
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        ScriptLine& l = ScriptLineList[line];
        const int at = std::clamp(index + static_cast<int>(t), 0, static_cast<int>(l.tokens.size()));
        ScriptToken token = tokens[t];
        token.voice = voice == l.voice ? -1 : voice;
        l.tokens.insert(l.tokens.begin() + at, std::move(token));
        if (IsSymbolTokenKind(tokens[t].kind))
            ++l.editable_count;
    }
    auto& s = symbols(voice);
    s.resize(symbol_count(voice));
    const int notes_before = count_notes_in_range(s, 0, position);
    const int new_notes = count_notes_in_range(run, 0, n);
    s.insert(s.begin() + position, run.begin(), run.end());
    voice_table[voice].symbol_count = static_cast<int>(s.size());
    if (write_run)
        for (int c = position; c < position + n; ++c)
            rewrite[c] = 1;
    for (int c = position - 1; c >= 0; --c)
        if (writable(s[c].type)) {
            rewrite[c] = 1;
            break;
        }
    insert_syllables(voice, notes_before, new_notes);
    if (settle_and_write(voice, std::move(rewrite), {position, position + n}, {line}) < 0)
        return -1;
    if (new_notes > 0)
        rewrite_lyrics(voice);
    return position;
}

}   // namespace

int InsertRun(int voice, int position, const std::vector<SymbolRecord>& run, int first, int last)
{
    if (last < first) {
        lorv::console_printf("end < from\n ");
        return -1;
    }
    if (!real_voice(voice) || position < 0 || position > symbol_count(voice) - 1 || first < 0 ||
        last >= static_cast<int>(run.size())) {
        lorv::console_printf("pos is invalid\n");
        return -1;
    }
    if (symbol_count(voice) + (last - first + 1) >= max_symbols) {
        lorv::console_printf("over maxsyms\n");
        return -1;
    }
    if (!voice_in_step(voice))
        return -1;
    position = unit_start(voice, position);
    const SymbolRecord& next = symbols(voice)[position];
    std::vector<SymbolRecord> copies;
    std::vector<ScriptToken> tokens;
    // Beat pieces of numbered notation go back into their notes; the
    // voice's own split makes them again where it needs them.
    if (run[first].beat_piece)
        return -1;
    for (int i = first; i <= last; ++i) {
        if (run[i].beat_piece)
            continue;
        SymbolRecord s = merge_beat_pieces(run, i, last + 1);
        s.beat_piece = 0;
        // Only what a writer can put into the script can be inserted.
        if (!writable(s.type) ||
            (note_or_rest(s.type) && std::min<int>(s.head_count, static_cast<int>(s.heads.size())) < 1))
            return -1;
        adapt_to_place(voice, s, next);
        copies.push_back(std::move(s));
        tokens.push_back(ScriptToken{token_kind_for(copies.back().type), {}});
    }
    return insert_symbols(voice, position, std::move(copies), std::move(tokens), true);
}

int InsertSymbol(int voice, int position, const SymbolRecord& symbol)
{
    return InsertRun(voice, position, std::vector<SymbolRecord>{symbol}, 0, 0);
}

int InsertScriptFragment(int voice, int position, std::string_view text)
{
    if (!real_voice(voice) || position < 0 || position > symbol_count(voice) - 1 || !voice_in_step(voice))
        return -1;
    position = unit_start(voice, position);
    if (const std::size_t percent = text.find('%'); percent != std::string_view::npos)
        text = text.substr(0, percent);
    if (text.find_first_of("\r\n") != std::string_view::npos)
        return -1;
    // The fragment is read with the length unit and clef in force where it goes.
    VoiceRecord& record = voice_table[voice];
    const VoiceRecord saved = record;
    const SymbolRecord& next = symbols(voice)[position];
    record.meter.default_length = next.default_length;
    if (record.key.clef_type != next.clef_type) {
        record.key.clef_type = next.clef_type;
        record.key.octave_shift = ClefOctaveShift(next.clef_type);
    }
    const int parsed = parse_into_scratch_voice(voice, text);
    record = saved;
    if (parsed < 0)
        return -1;
    std::vector<SymbolRecord> run(voice_symbols[scratch_voice].begin(),
                                  voice_symbols[scratch_voice].begin() +
                                      std::min<int>(voice_table[scratch_voice].symbol_count,
                                                    static_cast<int>(voice_symbols[scratch_voice].size())));
    std::vector<ScriptToken> tokens;
    for (const ScriptToken& t : pending_tokens)
        if (!t.text.empty())
            tokens.push_back(ScriptToken{t.kind, t.text});
    voice_symbols[scratch_voice].clear();
    voice_table[scratch_voice].symbol_count = 0;
    if (run.empty())
        return 0;
    if (symbol_count(voice) + static_cast<int>(run.size()) >= max_symbols) {
        lorv::console_printf("over maxsyms\n");
        return -1;
    }
    for (SymbolRecord& s : run)
        if (s.type == NOTE)
            s.voice = voice;
    const int count = static_cast<int>(run.size());
    return insert_symbols(voice, position, std::move(run), std::move(tokens), false) < 0 ? -1 : count;
}

// ---- Undo grouping --------------------------------------------------------------------------

void BeginScriptUndoGroup()
{
    if (ScriptEditBuffer)
        ScriptEditBuffer->BeginUndoGroup(false);
}

void EndScriptUndoGroup()
{
    if (ScriptEditBuffer)
        ScriptEditBuffer->FlushUndoGroup();
}

// ---- Small lookups ---------------------------------------------------------------------------

int ClefBeforeIndex(int row, int index)
{
    if (index < 1)
        return 0;
    const auto laid = row_symbols(row);
    for (int i = std::min<int>(index, static_cast<int>(laid.size())) - 1; i >= 0; --i)
        if (laid[i].type == CLEF)
            return laid[i].value_a;
    return 0;
}

int PrevNote(int index, int voice)
{
    if (!is_voice_index(voice))
        return -1;
    for (int c = std::min(index, symbol_count(voice)) - 1; c >= 0; --c)
        if (symbols(voice)[c].type == NOTE)
            return c;
    return -1;
}

int NextNote(int index, int voice)
{
    if (!is_voice_index(voice))
        return -1;
    for (int c = std::max(index + 1, 0); c < symbol_count(voice); ++c)
        if (symbols(voice)[c].type == NOTE)
            return c;
    return -1;
}

// ---- Caret and selection ------------------------------------------------------------------------

int DeleteSelection()
{
    if (!HasRangeSelection())
        return 0;
    const int voice = CaretVoice();
    if (voice < 0)
        return 0;
    const int offset = DisplayOffset(EditState.EditRow);
    const int start = EditState.SelStart, end = EditState.SelEnd;
    EditState.CaretAnchor = EditState.CaretIndex = start;
    EditState.SelAnchor = EditState.SelActive = start;
    EditState.SelStart = EditState.SelEnd = start;
    return DeleteRange(voice, start - offset, end - offset - 1) < 0 ? -1 : 1;
}

namespace {

// The column a delete at display index of row acts on, -1 for none.
int deletion_column(int row, int index)
{
    const int voice = EditRowVoice(row);
    if (voice < 0)
        return -1;
    int column = index - DisplayOffset(row);
    if (column < 0 || column > last_editable(voice))
        return -1;
    const int type = symbols(voice)[column].type;
    if (type == TEXT_BLOCK || type == VERTICAL_SKIP) {
        ++column;
        if (column > last_editable(voice))
            return -1;
        const int next = symbols(voice)[column].type;
        if (next == TEXT_BLOCK || next == VERTICAL_SKIP)
            return -1;
    }
    return column;
}

}   // namespace

int DeleteAtCaret()
{
    const int column = deletion_column(EditState.EditRow, EditState.CaretIndex);
    if (column < 0)
        return 0;
    const int voice = CaretVoice();
    const SymbolRecord& s = symbols(voice)[column];
    int result;
    if (EditState.CaretHead >= 0 && s.type == NOTE &&
        std::min<int>(s.head_count, static_cast<int>(s.heads.size())) >= 2)
        result = DeleteHead(voice, column, EditState.CaretHead);
    else
        result = DeleteSymbol(voice, column);
    if (result < 0)
        return 0;
    EditState.CaretHead = -1;
    return 1;
}

int DeleteAtCaretByMouse(int row, int index)
{
    const int column = deletion_column(row, index);
    if (column < 0)
        return 0;
    BeginScriptUndoGroup();
    const int result = DeleteSymbol(EditRowVoice(row), column);
    EndScriptUndoGroup();
    return result < 0 ? 0 : 1;
}

// ---- Screen caret <-> script caret ------------------------------------------------------------------

ScriptCaret GetCaretScriptPosition()
{
    ScriptCaret caret;
    const int voice = CaretVoice();
    if (voice_count <= 0 || voice < 0)
        return caret;
    int column = std::min(EditState.CaretIndex - DisplayOffset(EditState.EditRow), last_editable(voice));
    if (!LocateScriptToken(voice, column))
        return caret;
    caret.line = found_line_index;
    if (column >= 0 && found_token_index >= 0) {
        const ScriptLine& line = ScriptLineList[found_line_index];
        for (int t = 0; t < found_token_index; ++t)
            caret.column += static_cast<int>(line.tokens[t].text.size());
    }
    return caret;
}

SymbolCaret GetScriptCaretSymbol(int column, int line)
{
    SymbolCaret result;
    const int count = static_cast<int>(ScriptLineList.size());
    auto music = [&](int n) {
        return n >= 0 && n < count && ScriptLineList[n].kind == 3 && ScriptLineList[n].tune_index == score_tune_index;
    };
    int chosen = music(line) ? line : -1;
    if (chosen < 0) {
        int before = -1, after = -1;
        for (int n = std::min(line, count) - 1; n >= 0; --n)
            if (music(n)) {
                before = n;
                break;
            }
        for (int n = std::max(line + 1, 0); n < count; ++n)
            if (music(n)) {
                after = n;
                break;
            }
        if (before < 0 && after < 0)
            return result;
        if (before < 0)
            chosen = after;
        else if (after < 0)
            chosen = before;
        else
            chosen = line - before <= after - line ? before : after;
    }
    const ScriptLine& l = ScriptLineList[chosen];
    const int voice = l.voice;
    if (!real_voice(voice))
        return result;
    const std::vector<Unit> units = voice_units(voice);
    // The first symbol whose token starts at or after the caret.
    int start = 0;
    int last_unit_on_line = -1;
    for (int t = 0; t < static_cast<int>(l.tokens.size()); ++t) {
        const ScriptToken& token = l.tokens[t];
        if (IsSymbolTokenKind(token.kind) && token_voice(l, token) == voice) {
            for (int u = 0; u < static_cast<int>(units.size()); ++u)
                if (units[u].line == chosen && units[u].token == t) {
                    if (start >= column) {
                        result.voice = voice;
                        result.index = units[u].first;
                        return result;
                    }
                    last_unit_on_line = u;
                    break;
                }
        }
        start += static_cast<int>(token.text.size());
    }
    result.voice = voice;
    if (last_unit_on_line >= 0 && last_unit_on_line + 1 < static_cast<int>(units.size())) {
        result.index = units[last_unit_on_line + 1].first;
    } else if (last_unit_on_line >= 0) {
        result.index = editable_end(voice);
    } else {
        // A line without symbols of the voice: the first unit after it.
        result.index = editable_end(voice);
        for (const Unit& u : units)
            if (u.line > chosen) {
                result.index = u.first;
                break;
            }
    }
    return result;
}
