// Header, voice, chord and lyric lines written into the script, with the line
// model and the script buffer changed in step.
#include "notation/line_writers.h"

#include <algorithm>
#include <string>
#include <vector>

#include "notation/script_lines.h"
#include "notation/script_reader.h"
#include "notation/symbol_writer.h"
#include "platform/gbk.h"
#include "platform/text_buffer.h"

namespace {

int line_count() { return static_cast<int>(ScriptLineList.size()); }

// The whole text becomes one text token. name is the key FindScriptLine searches by: a voice id
// for V: lines, gchord for chord lines. The tune index is not set here; replace_line carries over
// the old one.
ScriptLine plain_line(int kind, int voice, std::string_view name, std::string_view text)
{
    ScriptLine line;
    line.kind = kind;
    line.voice = voice;
    lorv::gbk_copy(line.name, sizeof line.name, name);
    line.tokens.push_back(ScriptToken{TOKEN_TEXT, std::string(text)});
    return line;
}

std::string line_text(int n)
{
    std::string text;
    if (n >= 0 && n < line_count())
        for (const ScriptToken& t : ScriptLineList[n].tokens)
            text += t.text;
    return text;
}

bool replace_line(int n, const ScriptLine& line)
{
    if (n < 0 || n >= line_count())
        return false;
    // The new line comes without its tune's index, by which last_tune_start finds the tune, so the
    // old one is put back. The model changes first, as the buffer line is then rewritten by its
    // number alone.
    const int tune = ScriptLineList[n].tune_index;
    ScriptLineList[n] = line;
    ScriptLineList[n].tune_index = tune;
    return RewriteBufferLine(n);
}

bool insert_line_after(int n, const ScriptLine& line)
{
    // The model goes first because the buffer text is taken from its new line n + 1. When the
    // buffer refuses the line, the model's copy is removed, so both keep the same line count.
    if (InsertScriptLineAfter(n, line) < 0)
        return false;
    if (InsertBufferLineAfter(n, line_text(n + 1)))
        return true;
    RemoveScriptLine(n + 1);
    return false;
}

bool remove_line(int n)
{
    // The buffer goes first here, and the model line goes only once the buffer line is gone. Lines
    // after n then move up by one, so callers must correct the numbers they hold.
    if (n < 0 || n >= line_count() || !DeleteBufferLine(n))
        return false;
    RemoveScriptLine(n);
    return true;
}

// Groups the changes of one writer into one undo step.
class UndoGroup {
public:
    UndoGroup()
    {
        if (ScriptEditBuffer)
            ScriptEditBuffer->BeginUndoGroup(false);
    }
    ~UndoGroup()
    {
        if (ScriptEditBuffer)
            ScriptEditBuffer->FlushUndoGroup();
    }
    UndoGroup(const UndoGroup&) = delete;
    UndoGroup& operator=(const UndoGroup&) = delete;
};

bool buffer_in_step()
{
    return ScriptEditBuffer && ScriptEditBuffer->GetLineCount() == line_count() && line_count() > 0;
}

// The first header: the lines up to and including the first K: line (the
// whole script when it has none).
int header_end()
{
    // The result is the number of the K: line itself, so header_line's test leaves that line out
    // while ReadHeaderFields runs up to and including it.
    const int k = FindScriptLine(LINE_KEY, "", 0, 0);
    return k < 0 ? line_count() : k;
}

// The n-th line of kind inside the header before its K: line, -1 when none.
int header_line(int kind, int n)
{
    const int found = FindScriptLine(kind, "", 0, n);
    return found >= 0 && found < header_end() ? found : -1;
}

// The text of a field line after its letter and colon, without leading blanks.
std::string field_value(int n)
{
    const std::string text = line_text(n);
    std::size_t p = text.find(':');
    p = p == std::string::npos ? text.size() : p + 1;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t'))
        ++p;
    return text.substr(p);
}

void set_field(char* field, const std::string& value) { lorv::gbk_copy(field, tune_field_capacity, value); }

std::string field_line(const char* prefix, const char* value) { return std::string(prefix) + value; }

// Replaces the first header line of kind with text, or inserts it after pos.
bool put_header_line(int kind, const char* prefix, const char* value, int& pos)
{
    // pos is the line after which the next new field goes. It moves to the line replaced or
    // inserted here, so fields added one after another keep their order.
    const int n = header_line(kind, 0);
    const ScriptLine line = plain_line(kind, 0, "", field_line(prefix, value));
    if (n >= 0) {
        pos = n;
        return replace_line(n, line);
    }
    if (!insert_line_after(pos, line))
        return false;
    ++pos;
    return true;
}

// ---- V: lines -------------------------------------------------------------

struct VoiceWord {
    std::string key;
    std::string text;   // the word as written
};

// The words after "V:" as the voice reader splits them: a value in double
// quotes may hold blanks.
std::vector<VoiceWord> voice_words(std::string_view text)
{
    // For 1 name="Alto Sax" clef=bass the words have the keys 1, name and clef, and the second
    // keeps its text with quotes and blank. A quote that is never closed takes the rest of the
    // line.
    std::vector<VoiceWord> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        if (i >= text.size())
            break;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '=')
            ++i;
        VoiceWord w;
        w.key = std::string(text.substr(start, i - start));
        if (i < text.size() && text[i] == '=') {
            ++i;
            if (i < text.size() && text[i] == '"') {
                const std::size_t close = text.find('"', i + 1);
                i = close == std::string_view::npos ? text.size() : close + 1;
            } else {
                while (i < text.size() && text[i] != ' ' && text[i] != '\t')
                    ++i;
            }
        }
        w.text = std::string(text.substr(start, i - start));
        words.push_back(std::move(w));
    }
    return words;
}

bool written_by_voice_writer(const std::string& key)
{
    static const char* const keys[] = {"style",      "st",  "name",   "nm",  "sname",   "snm", "play",
                                       "instrument", "ins", "volumn", "vol", "bracket", "brk"};
    for (const char* k : keys)
        if (key == k)
            return true;
    return false;
}

std::string voice_text_value(const char* text)
{
    const std::string_view value = text;
    if (value.find_first_of(" \t\"") == std::string_view::npos && !value.empty())
        return std::string(value);
    return "\"" + escape_delimited_text(value, '"') + "\"";
}

std::string voice_line_text(const VoiceRecord& v, std::string_view old_line)
{
    std::string body(old_line);
    std::string comment;
    if (const std::size_t percent = body.find('%'); percent != std::string::npos) {
        comment = body.substr(percent);
        body.resize(percent);
        while (!body.empty() && (body.back() == ' ' || body.back() == '\t'))
            body.pop_back();
    }
    const std::size_t colon = body.find(':');
    std::vector<VoiceWord> words =
        voice_words(colon == std::string::npos ? std::string_view() : std::string_view(body).substr(colon + 1));
    std::string text = std::string("V:") + v.id;
    text += " style=";
    text += v.style == STYLE_JIANPU ? "jianpu" : v.style == STYLE_TAB ? "tab" : "staff";
    if (v.name[0])
        text += " name=" + voice_text_value(v.name);
    if (v.short_name[0])
        text += " sname=" + voice_text_value(v.short_name);
    text += " play=" + std::to_string(v.play);
    if (v.play != 0) {
        text += " instrument=" + std::to_string(v.instrument);
        text += " volumn=" + std::to_string(v.volume);
    }
    if (v.bracket > 0)
        text += " bracket=" + std::to_string(v.bracket);
    // Every other option stays as the line had it: a bass voice stays a bass voice.
    for (std::size_t w = 1; w < words.size(); ++w)
        if (!written_by_voice_writer(words[w].key))
            text += " " + words[w].text;
    if (!comment.empty())
        text += " " + comment;
    return text;
}

// First line of the tune whose voices the tables hold: the X: line that
// opens it, else 0.
int last_tune_start()
{
    int first_body = -1;
    for (int n = 0; n < line_count(); ++n)
        if (ScriptLineList[n].tune_index == score_tune_index) {
            first_body = n;
            break;
        }
    if (first_body < 0)
        return 0;
    for (int n = first_body; n >= 0; --n)
        if (ScriptLineList[n].kind == LINE_XREF)
            return n;
    return 0;
}

// ---- Lyrics ------------------------------------------------------------------

std::string lyric_text(int voice, int verse, int first_note, int count)
{
    std::string text = "w: ";
    for (int o = first_note; o < first_note + count; ++o) {
        std::string syllable = get_lyric_syllable(voice, verse, o);
        // A blank syllable (a typed "*") holds its note as an empty one does:
        // blanks alone would be skipped and the later syllables move up.
        if (syllable.find_first_not_of(" \t") == std::string::npos) {
            text += "* ";
            continue;
        }
        const bool hyphen = syllable.back() == '^';
        if (hyphen)
            syllable.pop_back();
        bool last_double = false;
        for (std::size_t i = 0; i < syllable.size();) {
            const bool lead = lorv::gbk_is_lead(static_cast<unsigned char>(syllable[i])) && i + 1 < syllable.size();
            if (lead) {
                if (last_double)
                    text += '~';
                text += syllable.substr(i, 2);
                i += 2;
            } else {
                // A hyphen inside a syllable ("a\-b" typed) would end it.
                if (syllable[i] == '-')
                    text += '\\';
                text += syllable[i];
                ++i;
            }
            last_double = lead;
        }
        if (hyphen)
            text += '-';
        else if (!last_double)
            text += ' ';
    }
    return text;
}

// The comment the script line ends with ("%" on), which the rewrite keeps.
std::string comment_of(int n)
{
    std::string old;
    for (const ScriptToken& t : ScriptLineList[n].tokens)
        old += t.text;
    std::string comment;
    SplitTrailingComment(old, comment);
    return comment;
}

// One past the verse's last syllable that is not empty.
int overflow_end(int voice, int verse)
{
    if (static_cast<std::size_t>(voice) >= lyrics_store.size())
        return 0;
    const auto& verses = lyrics_store[voice];
    if (verse >= static_cast<int>(verses.size()))
        return 0;
    const auto& syllables = verses[verse];
    int end = static_cast<int>(syllables.size());
    while (end > 0 && syllables[end - 1].empty())
        --end;
    return end;
}

int note_tokens_of(const ScriptLine& line, int voice)
{
    // A token with a voice of its own counts for that voice; a negative one means the voice of the
    // line.
    int count = 0;
    for (const ScriptToken& t : line.tokens)
        if (t.kind == TOKEN_NOTE && (t.voice >= 0 ? t.voice : line.voice) == voice)
            ++count;
    return count;
}

int editable_in(const ScriptLine& line)
{
    int count = 0;
    for (const ScriptToken& t : line.tokens)
        if (IsSymbolTokenKind(t.kind))
            ++count;
    return count;
}

}   // namespace

std::string one_line_text(std::string_view text)
{
    // CR and LF are never the second byte of a GBK character.
    if (text.find_first_of("\r\n") == std::string_view::npos)
        return std::string(text);
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        const std::size_t first = line.find_first_not_of(" \t");
        if (first != std::string_view::npos) {
            line = line.substr(first, line.find_last_not_of(" \t") - first + 1);
            if (!out.empty())
                out += ' ';
            out += line;
        }
        start = end + 1;
    }
    return out;
}

void ReadHeaderFields(TuneInfo& out)
{
    out = TuneInfo{};
    const int end = header_end();
    // Extra titles and composers are passed over once the arrays are full. The single fields take
    // the first line that has a value, so an empty one does not block a later one.
    int titles = 0;
    for (int n = 0; n < line_count() && n <= end; ++n) {
        const int kind = ScriptLineList[n].kind;
        const std::string value = field_value(n);
        if (n == end && kind == LINE_KEY) {
            set_field(out.k, value);
            break;
        }
        switch (kind) {
        case LINE_TITLE:
            if (titles < 3)
                set_field(out.t[titles++], value);
            break;
        case LINE_COMPOSER:
            if (out.composer_count < 5)
                set_field(out.c[out.composer_count++], value);
            break;
        case LINE_SOURCE:
            if (!out.s[0])
                set_field(out.s, value);
            break;
        case LINE_INFO:
            if (!out.i[0])
                set_field(out.i, value);
            break;
        case LINE_METER:
            if (!out.m[0])
                set_field(out.m, value);
            break;
        case LINE_XREF:
            if (!out.x[0])
                set_field(out.x, value);
            break;
        default:
            break;
        }
    }
}

bool WriteHeaderLines(const TuneInfo& header)
{
    if (!buffer_in_step())
        return false;
    // A line break in a text would start a line the header never meant: the
    // next line read as a field of its own (a second K:, a lost L:).
    TuneInfo h = header;
    for (char* field : {h.t[0], h.t[1], h.c[0], h.c[1], h.c[2], h.c[3], h.c[4], h.s, h.i, h.m, h.k})
        set_field(field, one_line_text(field));
    UndoGroup group;
    bool ok = true;
    int pos = 0;
    // Titles.
    const int t0 = header_line(LINE_TITLE, 0);
    if (h.t[0][0]) {
        const ScriptLine line = plain_line(LINE_TITLE, 0, "", field_line("T: ", h.t[0]));
        if (t0 >= 0) {
            pos = t0;
            ok &= replace_line(t0, line);
        } else {
            const int x = header_line(LINE_XREF, 0);
            const int after = x >= 0 ? x : 0;
            ok &= insert_line_after(after, line);
            pos = after + 1;
        }
    } else {
        if (t0 > 0)
            ok &= remove_line(t0);
        pos = 0;
    }
    const int second = header_line(LINE_TITLE, h.t[0][0] ? 1 : 0);
    if (h.t[1][0]) {
        const ScriptLine line = plain_line(LINE_TITLE, 0, "", field_line("T: ", h.t[1]));
        const int t1 = header_line(LINE_TITLE, 1);
        if (t1 >= 0) {
            pos = t1;
            ok &= replace_line(t1, line);
        } else if (insert_line_after(pos, line)) {
            ++pos;
        } else {
            ok = false;
        }
    } else if (second > 0) {
        ok &= remove_line(second);
        if (pos >= second)
            pos = std::max(0, pos - 1);
    }
    // Composers: composer i is the i-th C: line; lines beyond the count go.
    const int composers = std::clamp(h.composer_count, 0, 5);
    for (int n = header_line(LINE_COMPOSER, composers); n >= 0; n = header_line(LINE_COMPOSER, composers)) {
        if (!remove_line(n)) {
            ok = false;
            break;
        }
        if (pos >= n)
            pos = std::max(0, pos - 1);
    }
    int kept = 0;
    for (int i = 0; i < composers; ++i) {
        const int n = header_line(LINE_COMPOSER, kept);
        if (!h.c[i][0]) {
            // A cleared composer takes its line with it.
            if (n >= 0 && remove_line(n) && pos >= n)
                pos = std::max(0, pos - 1);
            continue;
        }
        const ScriptLine line = plain_line(LINE_COMPOSER, 0, "", field_line("C: ", h.c[i]));
        if (n >= 0) {
            ok &= replace_line(n, line);
            pos = n;
        } else if (insert_line_after(pos, line)) {
            ++pos;
        } else {
            ok = false;
        }
        ++kept;
    }
    // Source, information, meter.
    const struct {
        int kind;
        const char* prefix;
        const char* value;
    } fields[] = {{LINE_SOURCE, "S: ", h.s}, {LINE_INFO, "I: ", h.i}, {LINE_METER, "M: ", h.m}};
    for (const auto& f : fields) {
        if (f.value[0]) {
            ok &= put_header_line(f.kind, f.prefix, f.value, pos);
        } else {
            const int n = header_line(f.kind, 0);
            if (n > 0) {
                ok &= remove_line(n);
                if (pos >= n)
                    pos = std::max(0, pos - 1);
            }
        }
    }
    // The key ends the header; it is written also when empty.
    const int k = FindScriptLine(LINE_KEY, "", 0, 0);
    const ScriptLine key = plain_line(LINE_KEY, 0, "", field_line("K: ", h.k));
    if (k >= 0)
        ok &= replace_line(k, key);
    else
        ok &= insert_line_after(pos, key);
    return ok;
}

bool WriteVoiceLines()
{
    if (!buffer_in_step())
        return false;
    UndoGroup group;
    bool ok = true;
    const int start = last_tune_start();
    for (int v = 0; v < voice_count && v < scratch_voice; ++v) {
        VoiceRecord& voice = voice_table[v];
        const int n = FindScriptLine(LINE_VOICE, voice.id, start, 0);
        if (n < 0)
            continue;
        // The names as the written line gives them back.
        lorv::gbk_copy(voice.name, sizeof voice.name, one_line_text(voice.name));
        lorv::gbk_copy(voice.short_name, sizeof voice.short_name, one_line_text(voice.short_name));
        ok &= replace_line(n, plain_line(LINE_VOICE, 0, voice.id, voice_line_text(voice, line_text(n))));
    }
    return ok;
}

bool InsertGchordLine(std::string_view text)
{
    if (!buffer_in_step())
        return false;
    int n = FindScriptLine(LINE_PSEUDO, "gchord", 0, 0);
    if (n < 0)
        n = FindScriptLine(LINE_PSEUDO, "", 0, 0);
    if (n < 0)
        n = FindScriptLine(LINE_VOICE, "", 0, 0);
    if (n < 0)
        n = 6;
    // A script shorter than that gets the line at its end, in both.
    n = std::min(n, line_count());
    const ScriptLine line = plain_line(LINE_PSEUDO, 0, "gchord", text);
    if (n == line_count()) {
        if (!insert_line_after(n - 1, line))
            return false;
        return true;
    }
    if (InsertScriptLineBefore(n, line) < 0)
        return false;
    if (InsertBufferLineBefore(n, text))
        return true;
    RemoveScriptLine(n);
    return false;
}

bool AddLyricLines(int voice)
{
    if (!is_voice_index(voice) || !buffer_in_step())
        return false;
    const auto& syms = voice_symbols[voice];
    const int count = std::min<int>(voice_table[voice].symbol_count, static_cast<int>(syms.size()));
    int first_note = count;
    for (int c = 0; c < count; ++c)
        if (syms[c].type == NOTE) {
            first_note = c;
            break;
        }
    if (!LocateScriptToken(voice, first_note))
        return false;
    // The locating call leaves its result in shared variables, so the line number is copied before
    // further lookups.
    const int m = found_line_index;
    const int have = CountLyricLines(voice, m + 1);
    const int want = voice_table[voice].verse_count;
    // New lines go below the last lyric line of this music line, or right below the music when it
    // has none. With one line present and three verses, two are added; surplus lines are left
    // alone.
    int after = have == 0 ? m : FindLyricLine(voice, m + 1, have - 1);
    if (after < 0)
        return false;
    for (int i = have; i < want; ++i) {
        if (!insert_line_after(after, plain_line(LINE_LYRICS, voice, "", "w: ")))
            return false;
        ++after;
    }
    return true;
}

bool WriteLyricLine(int voice, int verse)
{
    if (!is_voice_index(voice) || !buffer_in_step() || verse < 0 || verse >= voice_table[voice].verse_count)
        return false;
    const auto& syms = voice_symbols[voice];
    const int count = std::min<int>(voice_table[voice].symbol_count, static_cast<int>(syms.size()));
    std::vector<int> notes;
    for (int c = 0; c < count; ++c)
        if (syms[c].type == NOTE)
            notes.push_back(c);
    bool ok = true;
    const int total = static_cast<int>(notes.size());
    // Every pass covers at least one note, so the walk always ends. Lines are
    // added and replaced only after the line found, so the lookups go on
    // from it: one pass over the script for all the voice's lines.
    ScriptTokenWalk walk;
    for (int i = 0; i < total;) {
        if (!LocateScriptTokenFrom(voice, notes[i], walk)) {
            ok = false;
            ++i;
            continue;
        }
        const int m = found_line_index;
        const int j = std::clamp(note_tokens_of(ScriptLineList[m], voice), 1, total - i);
        // Syllables pushed past the last note stay on the last lyric line:
        // a w: line may hold more words than notes, and the user typed them.
        int written = j;
        if (i + j == total)
            written = std::max(j, overflow_end(voice, verse) - i);
        const std::string text = lyric_text(voice, verse, i, written);
        const int have = CountLyricLines(voice, m + 1);
        bool all_empty = true;
        for (int o = i; o < i + written; ++o)
            all_empty = all_empty && get_lyric_syllable(voice, verse, o).empty();
        if (have <= verse && all_empty) {
            // No syllable for this line and no line for them: none is added.
            i += j;
            continue;
        }
        if (have <= verse) {
            int after = have == 0 ? m : FindLyricLine(voice, m + 1, have - 1);
            for (int k = have; k <= verse && after >= 0; ++k) {
                if (!insert_line_after(after, plain_line(LINE_LYRICS, voice, "", "w: "))) {
                    after = -1;
                    break;
                }
                ++after;
            }
            if (after < 0) {
                ok = false;
                i += j;
                continue;
            }
        }
        const int target = FindLyricLine(voice, m + 1, verse);
        std::string line_text = text;
        if (target >= 0) {
            if (const std::string comment = comment_of(target); !comment.empty())
                line_text += (line_text.back() == ' ' ? "" : " ") + comment;
            // A "W:" line stays one.
            const auto& old_tokens = ScriptLineList[target].tokens;
            if (!old_tokens.empty() && !old_tokens[0].text.empty() && old_tokens[0].text[0] == 'W')
                line_text[0] = 'W';
        }
        if (target < 0 || !replace_line(target, plain_line(LINE_LYRICS, voice, "", line_text)))
            ok = false;
        i += j;
    }
    return ok;
}

bool InsertAtSymbol(int voice, int column, std::string_view text)
{
    if (!is_voice_index(voice) || !buffer_in_step() || text.empty())
        return false;
    if (!LocateScriptToken(voice, column))
        return false;
    const int n = found_line_index;
    ScriptLine& line = ScriptLineList[n];
    int after = found_token_index;   // the new token goes after this one
    if (column < 0 || after < 0) {
        // Without a token to follow, the text goes before the line's first symbol, or at the end
        // when it has none. The count of symbols is needed because after is also -1 when the first
        // token is itself a symbol, and the text then goes to the very front.
        after = -1;
        for (int t = 0; t < static_cast<int>(line.tokens.size()); ++t)
            if (IsSymbolTokenKind(line.tokens[t].kind)) {
                after = t - 1;
                break;
            }
        if (after == -1 && editable_in(line) == 0)
            after = static_cast<int>(line.tokens.size()) - 1;
    }
    // The buffer counts in characters of the line, the model in tokens, so the lengths up to and
    // including after are added: tokens of 3, 2 and 4 with after = 1 give position 5.
    int position = 0;
    for (int t = 0; t <= after; ++t)
        position += static_cast<int>(line.tokens[t].text.size());
    // The buffer is changed first, so that a refused insertion leaves the model as it was.
    if (!ScriptEditBuffer->InsertText(n, position, text, text_action::paste))
        return false;
    // The model follows: the text is a plain token; line breaks in it split
    // the line as they split the buffer line.
    std::vector<std::string> pieces;
    // The pass at i == text.size() closes the last piece, so pieces is never empty, and a text
    // ending in a line break yields an empty last piece. A '\r' before the break is dropped.
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            std::string piece(text.substr(start, i - start));
            if (!piece.empty() && piece.back() == '\r')
                piece.pop_back();
            pieces.push_back(std::move(piece));
            start = i + 1;
        }
    }
    // The tokens behind the insertion point are copied before the line is cut; they return after
    // the last piece.
    std::vector<ScriptToken> tail(line.tokens.begin() + (after + 1), line.tokens.end());
    line.tokens.resize(after + 1);
    line.tokens.push_back(ScriptToken{TOKEN_TEXT, pieces.front()});
    if (pieces.size() == 1) {
        line.tokens.insert(line.tokens.end(), tail.begin(), tail.end());
        return true;
    }
    line.editable_count = editable_in(line);
    // Copying the line gives the split-off part the same kind, voice and tune index; its tokens
    // and symbol count are then set anew.
    ScriptLine rest = line;
    rest.tokens.clear();
    rest.tokens.push_back(ScriptToken{TOKEN_TEXT, pieces.back()});
    rest.tokens.insert(rest.tokens.end(), tail.begin(), tail.end());
    rest.editable_count = editable_in(rest);
    // Inserting into the list can move its elements and leave the reference line dangling, so the
    // voice is copied and line is not used after this.
    const int line_voice = line.voice;
    int at = n;
    // With three pieces, line n keeps the first, n + 1 becomes a music line holding the second,
    // and n + 2 takes the third with the tail.
    for (std::size_t p = 1; p + 1 < pieces.size(); ++p)
        at = InsertScriptLineAfter(at, plain_line(LINE_MUSIC, line_voice, "", pieces[p]));
    InsertScriptLineAfter(at, rest);
    return true;
}
