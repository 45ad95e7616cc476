// The script line model and the lookup from a symbol to its token.
#include "notation/script_lines.h"

#include <algorithm>
#include <utility>

#include "notation/music_line.h"
#include "notation/score.h"
#include "platform/gbk.h"

// Holds the script as lines cut into tokens, and turns a symbol index of a voice into the line and
// token that carry its text. While a line is read, its tokens collect in pending_tokens;
// AppendScriptLine then copies them into a new ScriptLine. A lookup counts symbol units up to the
// wanted symbol and walks the music lines of the current tune until their editable tokens reach
// that count. The answer is left in found_line_index and found_token_index, plain positions that
// an insertion or removal further up puts out of step.
std::vector<ScriptLine> ScriptLineList;
std::vector<ScriptToken> pending_tokens;
int found_line_index = -1;
int found_token_index = -1;
int score_tune_index = 0;

namespace {

// Token lists of the lines let go, emptied and kept for the lines read next:
// a run makes a list for every script line, and one that keeps its storage
// spares the allocation, the free and the moves of its tokens. The kept
// lists hold room for at most kept_token_bound tokens (about 2.6 MB), so a
// huge script leaves no more than that behind.
constexpr std::size_t kept_token_bound = 1 << 16;

struct KeptTokenLists {
    std::vector<std::vector<ScriptToken>> lists;
    std::size_t room = 0;   // tokens the kept lists have room for
};

KeptTokenLists& kept_token_lists()
{
    static KeptTokenLists kept;
    return kept;
}

void keep_token_lists()
{
    KeptTokenLists& kept = kept_token_lists();
    for (ScriptLine& line : ScriptLineList) {
        const std::size_t room = line.tokens.capacity();
        if (room == 0 || kept.room + room > kept_token_bound)
            continue;
        line.tokens.clear();
        kept.lists.push_back(std::move(line.tokens));
        kept.room += room;
    }
}

// A kept list (empty) in place of the empty pending one, when there is one.
void take_kept_token_list()
{
    KeptTokenLists& kept = kept_token_lists();
    if (kept.lists.empty())
        return;
    kept.room -= kept.lists.back().capacity();
    pending_tokens.swap(kept.lists.back());
    kept.lists.pop_back();
}

}   // namespace

void ClearScriptLines()
{
    keep_token_lists();
    ScriptLineList.clear();
    pending_tokens.clear();
    score_tune_index = 0;
}

void ClearPendingTokens()
{
    pending_tokens.clear();
    line_symbol_count = 0;
}

int AppendScriptToken(std::string_view line, int first, int last, int kind)
{
    const int size = static_cast<int>(line.size());
    first = std::max(first, 0);
    last = std::min(last, size - 1);
    ScriptToken& token = pending_tokens.emplace_back();
    token.kind = kind;
    if (last >= first)
        token.text.assign(line.substr(first, last - first + 1));
    return static_cast<int>(pending_tokens.size());
}

int AppendScriptToken(std::string_view text, int kind)
{
    pending_tokens.push_back(ScriptToken{kind, std::string(text)});
    return static_cast<int>(pending_tokens.size());
}

void SplitTrailingComment(std::string_view line, std::string& out)
{
    std::size_t p = line.find('%');
    out = p == std::string_view::npos ? std::string() : std::string(line.substr(p));
}

void AppendCommentToken(std::string_view text) { AppendScriptToken(text, TOKEN_TEXT); }

int AppendScriptLine(int kind, int voice, std::string_view name)
{
    ScriptLine& line = ScriptLineList.emplace_back();
    line.kind = kind;
    line.voice = voice;
    lorv::gbk_copy(line.name, sizeof line.name, name);
    line.editable_count = line_symbol_count;
    // The line takes the pending list as it is; the next line's tokens go
    // into a kept list.
    line.tokens.swap(pending_tokens);
    take_kept_token_list();
    line.tune_index = score_tune_index;
    return static_cast<int>(ScriptLineList.size());
}

void TokenText(const ScriptToken& token, std::string& out) { out = token.text; }

bool IsSymbolTokenKind(int kind)
{
    return (kind >= TOKEN_NOTE && kind <= TOKEN_KEYSIG) || kind == TOKEN_INLINE_FIELD || kind == TOKEN_TEXT_BLOCK ||
        kind == TOKEN_SKIP;
}

namespace {

bool joins_previous_unit(const std::vector<SymbolRecord>& symbols, int i)
{
    // A beat piece of numbered notation has no text of its own either.
    if (i > 0 && symbols[i].beat_piece)
        return true;
    return i > 0 && symbols[i].type == KEYSIG && (symbols[i - 1].type == KEYSIG || symbols[i - 1].type == CLEF);
}

// Position (among all tokens) of editable token number k of a line, -1 when
// the line has fewer.
int token_voice(const ScriptLine& line, const ScriptToken& token)
{
    return token.voice >= 0 ? token.voice : line.voice;
}

// Editable tokens of the line that belong to voice.
int editable_tokens_of(const ScriptLine& line, int voice)
{
    bool mixed = false;
    for (const ScriptToken& t : line.tokens)
        if (t.voice >= 0 && t.voice != line.voice)
            mixed = true;
    if (!mixed)
        return line.voice == voice ? line.editable_count : 0;
    int count = 0;
    for (const ScriptToken& t : line.tokens)
        if (IsSymbolTokenKind(t.kind) && token_voice(line, t) == voice)
            ++count;
    return count;
}

// Position (among all tokens) of editable token number k of voice in a
// line, -1 when the line has fewer.
int editable_token_position(const ScriptLine& line, int voice, int k)
{
    for (int t = 0; t < static_cast<int>(line.tokens.size()); ++t)
        if (IsSymbolTokenKind(line.tokens[t].kind) && token_voice(line, line.tokens[t]) == voice && k-- == 0)
            return t;
    return -1;
}

// The voice that an inline "[V:id ...]" in text selects, else current.
int switched_voice(std::string_view text, int current)
{
    for (std::size_t p = text.find("[V:"); p != std::string_view::npos; p = text.find("[V:", p + 1)) {
        std::size_t i = p + 3;
        while (i < text.size() && text[i] == ' ')
            ++i;
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != ']')
            ++j;
        const std::string_view id = text.substr(i, j - i);
        for (int v = 0; v < voice_count && v < voice_capacity; ++v)
            if (id == std::string_view(voice_table[v].id))
                current = v;
    }
    return current;
}

}   // namespace

int CountSymbolUnits(const std::vector<SymbolRecord>& symbols, int end) { return CountSymbolUnits(symbols, 0, end); }

int CountSymbolUnits(const std::vector<SymbolRecord>& symbols, int first, int end)
{
    end = std::min(end, static_cast<int>(symbols.size()));
    int units = 0;
    for (int i = std::max(first, 0); i < end; ++i)
        if (!joins_previous_unit(symbols, i))
            ++units;
    return units;
}

void AssignTokenVoices(ScriptLine& line, int start_voice)
{
    int voice = start_voice;
    bool mixed = false;
    for (ScriptToken& t : line.tokens) {
        if (!IsSymbolTokenKind(t.kind)) {
            voice = switched_voice(t.text, voice);
            continue;
        }
        t.voice = voice;
        if (voice != line.voice)
            mixed = true;
        voice = switched_voice(t.text, voice);
    }
    if (!mixed)
        for (ScriptToken& t : line.tokens)
            t.voice = -1;
}

int FindMusicLine(int voice)
{
    found_token_index = -1;
    for (int n = 0; n < static_cast<int>(ScriptLineList.size()); ++n) {
        const ScriptLine& line = ScriptLineList[n];
        if (line.kind == 3 && line.voice == voice && line.tune_index == score_tune_index) {
            found_line_index = n;
            return 1;
        }
    }
    found_line_index = -1;
    return 0;
}

int LocateScriptToken(int voice, int symbol_index)
{
    ScriptTokenWalk walk;
    return LocateScriptTokenFrom(voice, symbol_index, walk);
}

int LocateScriptTokenFrom(int voice, int symbol_index, ScriptTokenWalk& walk)
{
    found_line_index = -1;
    found_token_index = -1;
    if (!is_voice_index(voice) || static_cast<std::size_t>(voice) >= voice_symbols.size())
        return 0;
    const std::vector<SymbolRecord>& symbols = voice_symbols[voice];
    int c = symbol_index;
    if (c >= static_cast<int>(symbols.size()))
        return 0;
    // Move to the first symbol of a clef-and-key unit; never before symbol 0.
    if (c > 0 && symbols[c].type == KEYSIG) {
        if (symbols[c - 1].type == KEYSIG || symbols[c - 1].type == CLEF)
            --c;
        if (c > 0 && symbols[c - 1].type == CLEF)
            --c;
    }
    // Units add up over consecutive ranges, so the walk counts only the new ones.
    if (c < 0 || c + 1 < walk.symbol || walk.line < 0 || walk.line > static_cast<int>(ScriptLineList.size()))
        walk = ScriptTokenWalk{};
    if (c >= 0) {
        walk.units += CountSymbolUnits(symbols, walk.symbol, c + 1);
        walk.symbol = c + 1;
    }
    const int ordinal = c < 0 ? -1 : walk.units - 1;

    int counted = walk.counted;
    for (int n = walk.line; n < static_cast<int>(ScriptLineList.size()); ++n) {
        const ScriptLine& line = ScriptLineList[n];
        if (line.tune_index != score_tune_index)
            continue;
        const int editable = line.kind == 3 ? editable_tokens_of(line, voice) : 0;
        if (line.kind == 3 && (line.voice == voice || editable > 0)) {
            if (ordinal < 0) {
                found_line_index = n;
                return 1;
            }
            if (ordinal < counted + editable) {
                int position = editable_token_position(line, voice, ordinal - counted);
                if (position < 0)
                    return 0;
                found_line_index = n;
                found_token_index = position;
                walk.line = n;
                walk.counted = counted;
                return 1;
            }
            counted += editable;
        }
        if (line.untokened_voice == voice && line.untokened_units > 0) {
            // Units without a token of their own locate nothing.
            if (ordinal >= 0 && ordinal < counted + line.untokened_units)
                return 0;
            counted += line.untokened_units;
        }
    }
    return 0;
}

int InsertSymbolToken(int voice, int symbol_index, int kind)
{
    if (!LocateScriptToken(voice, symbol_index))
        return 0;
    ScriptLine& line = ScriptLineList[found_line_index];
    int position = found_token_index < 0 ? 0 : found_token_index;
    position = std::min(position, static_cast<int>(line.tokens.size()));
    line.tokens.insert(line.tokens.begin() + position, ScriptToken{kind, {}, voice == line.voice ? -1 : voice});
    if (IsSymbolTokenKind(kind))
        ++line.editable_count;
    return 1;
}

int FindScriptLine(int kind, std::string_view name, int start, int n)
{
    if (n < 0 || start < 0 || start >= static_cast<int>(ScriptLineList.size()))
        return -1;
    for (int i = start; i < static_cast<int>(ScriptLineList.size()); ++i) {
        const ScriptLine& line = ScriptLineList[i];
        if (line.kind != kind)
            continue;
        if (!name.empty() && name != std::string_view(line.name))
            continue;
        if (n-- == 0)
            return i;
    }
    return -1;
}

int CountLyricLines(int voice, int start)
{
    int count = 0;
    for (int i = std::max(start, 0); i < static_cast<int>(ScriptLineList.size()); ++i) {
        const ScriptLine& line = ScriptLineList[i];
        if (line.kind == 3)
            break;
        if (line.kind == 15 && line.voice == voice)
            ++count;
    }
    return count;
}

int FindLyricLine(int voice, int start, int n)
{
    if (n < 0)
        return -1;
    for (int i = std::max(start, 0); i < static_cast<int>(ScriptLineList.size()); ++i) {
        const ScriptLine& line = ScriptLineList[i];
        if (line.kind == 3)
            break;
        if (line.kind == 15 && line.voice == voice && n-- == 0)
            return i;
    }
    return -1;
}

int InsertScriptLineBefore(int n, const ScriptLine& line)
{
    if (n < 0 || n >= static_cast<int>(ScriptLineList.size()))
        return -1;
    ScriptLine copy = line;
    copy.tune_index = ScriptLineList[n].tune_index;
    ScriptLineList.insert(ScriptLineList.begin() + n, std::move(copy));
    return n;
}

int InsertScriptLineAfter(int n, const ScriptLine& line)
{
    if (n < 0 || n >= static_cast<int>(ScriptLineList.size()))
        return -1;
    ScriptLine copy = line;
    copy.tune_index = ScriptLineList[n].tune_index;
    ScriptLineList.insert(ScriptLineList.begin() + n + 1, std::move(copy));
    return n + 1;
}

void RemoveScriptLine(int n)
{
    if (n < 0 || n >= static_cast<int>(ScriptLineList.size()))
        return;
    ScriptLineList.erase(ScriptLineList.begin() + n);
}
