/*
 * Builds a list of tempo changes by walking the script lines and counting how many units of one
 * reference voice precede each tempo line. Each count is then turned into a tick by finding the
 * unit of that number among the voice's laid-out symbols, so both counts must follow the same
 * rules. Tempo fields are evaluated by lending the engine's global tempo variables to its own
 * reader and restoring them, so nothing else may use those globals meanwhile. A last pass scales
 * the list to the engine's current tempo.
 */
#include "midi/tempo_map.h"

#include "midi/playback.h"
#include "notation/engine.h"
#include "notation/score.h"
#include "notation/script_lines.h"
#include "notation/script_reader.h"
#include "render/jianpu_prepare.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

int token_voice(const ScriptLine& line, const ScriptToken& t) { return t.voice >= 0 ? t.voice : line.voice; }

// Symbol units of voice v that a script line made (counted as the script
// line model counts them), or (notes_only) its notes.
int units_of(const ScriptLine& line, int v, bool notes_only)
{
    // editable_count covers the whole line, so it serves only when no token names another voice. A
    // mixed line, or a count of notes, goes token by token.
    int n = 0;
    if (line.kind == LINE_MUSIC) {
        bool mixed = false;
        for (const ScriptToken& t : line.tokens)
            mixed = mixed || (t.voice >= 0 && t.voice != line.voice);
        if (!mixed && !notes_only) {
            n = line.voice == v ? line.editable_count : 0;
        } else {
            for (const ScriptToken& t : line.tokens) {
                if (token_voice(line, t) != v)
                    continue;
                n += notes_only ? t.kind == TOKEN_NOTE : IsSymbolTokenKind(t.kind);
            }
        }
    }
    // Added whatever the line's kind; a negative count adds nothing.
    if (!notes_only && line.untokened_voice == v)
        n += std::max(line.untokened_units, 0);
    return n;
}

// The text after "Q:" of a tempo line, without a comment.
std::string tempo_field(const ScriptLine& line)
{
    // Tokens are joined first, so a field split over several of them is still found whole. Without
    // "Q:" the result is empty.
    std::string text;
    for (const ScriptToken& t : line.tokens)
        text += t.text;
    const std::size_t q = text.find("Q:");
    text = q == std::string::npos ? std::string() : text.substr(q + 2);
    const std::size_t comment = text.find('%');
    if (comment != std::string::npos)
        text.resize(comment);
    return text;
}

struct Tempo {
    int num, bpm, den;
};

// A tempo field read by the engine's own reader, from the tempo in force; the
// engine's tempo values and the field of the tune are left as they were.
Tempo read_tempo(const std::string& field, Tempo from)
{
    const int saved_num = tempo_unit_num, saved_bpm = tempo_bpm, saved_den = tempo_unit_den;
    const std::string saved_text = tempo_text;
    char saved_q[sizeof tune_info.q];
    std::memcpy(saved_q, tune_info.q, sizeof saved_q);

    // The reader starts from the tempo in force, so any value it does not set carries over.
    tempo_unit_num = from.num;
    tempo_bpm = from.bpm;
    tempo_unit_den = from.den;
    // Zeroing the buffer and copying at most its size less one keeps the field terminated; a
    // longer one is cut.
    std::memset(tune_info.q, 0, sizeof tune_info.q);
    std::memcpy(tune_info.q, field.data(), std::min(field.size(), sizeof tune_info.q - 1));
    parse_tempo_string();
    const Tempo got{tempo_unit_num, tempo_bpm, tempo_unit_den};

    tempo_unit_num = saved_num;
    tempo_bpm = saved_bpm;
    tempo_unit_den = saved_den;
    tempo_text = saved_text;
    std::memcpy(tune_info.q, saved_q, sizeof saved_q);
    return got;
}

// The engine's conversion takes no arguments, so the tempo is passed through its globals.
long long microseconds(Tempo t)
{
    const int saved_num = tempo_unit_num, saved_bpm = tempo_bpm, saved_den = tempo_unit_den;
    tempo_unit_num = t.num;
    tempo_bpm = t.bpm;
    tempo_unit_den = t.den;
    const long long us = score_microseconds_per_quarter();
    tempo_unit_num = saved_num;
    tempo_bpm = saved_bpm;
    tempo_unit_den = saved_den;
    return us;
}

// A key signature right after a clef or another key signature shares its unit: CLEF, KEYSIG,
// KEYSIG, NOTE are two units, starting at indices 0 and 3.
bool joins_previous_unit(const std::vector<SymbolRecord>& s, std::size_t i)
{
    return i > 0 && s[i].type == KEYSIG && (s[i - 1].type == KEYSIG || s[i - 1].type == CLEF);
}

// Where the voice's music ends.
long long voice_end(const std::vector<SymbolRecord>& s, int count)
{
    long long end = 0;
    for (int i = 0; i < count; ++i) {
        const SymbolRecord& x = s[static_cast<std::size_t>(i)];
        const bool timed = x.type == NOTE || x.type == REST || x.type == JIANPU_CONTINUATION;
        end = std::max(end, static_cast<long long>(x.time) + (timed ? std::max(x.length, 0) : 0));
    }
    return end;
}

// The time of unit (or script note) number n of a voice.
long long time_of(int v, int n, bool notes_only)
{
    if (static_cast<std::size_t>(v) >= voice_symbols.size())
        return 0;
    const std::vector<SymbolRecord>& s = voice_symbols[static_cast<std::size_t>(v)];
    const int count = std::clamp(voice_table[v].symbol_count, 0, static_cast<int>(s.size()));
    int seen = 0;
    for (int i = 0; i < count; ++i) {
        const SymbolRecord& x = s[static_cast<std::size_t>(i)];
        const bool counts = notes_only ? is_script_note(x) : !joins_previous_unit(s, static_cast<std::size_t>(i));
        if (!counts)
            continue;
        // n units precede the tempo line, so the unit numbered n from zero is the first one after
        // it.
        if (seen == n)
            return static_cast<long long>(x.time + 0.5f);
        ++seen;
    }
    // With no unit after the line, the change falls at the end of the music.
    return voice_end(s, count);
}

}   // namespace

std::vector<TempoChange> score_tempo_map()
{
    const int voices = std::clamp(voice_count, 0, voice_capacity);
    int reference = -1;
    for (int v = 0; v < voices && reference < 0; ++v)
        if (voice_table[v].play && voice_table[v].style != STYLE_JIANPU)
            reference = v;
    // Must be settled before the next loop, which fills reference with a jianpu voice.
    const bool notes_only = reference < 0;
    for (int v = 0; v < voices && reference < 0; ++v)
        if (voice_table[v].play)
            reference = v;

    // The tempo lines, and how far the reference voice has come at each.
    struct Mark {
        int units;
        std::string field;
    };
    std::vector<Mark> changes;
    std::string opening;
    bool opening_found = false;
    bool music_seen = false;
    int units = 0;
    for (const ScriptLine& line : ScriptLineList) {
        const bool this_tune = line.tune_index == score_tune_index;
        if (this_tune && reference >= 0) {
            if (line.kind == LINE_MUSIC)
                music_seen = true;
            units += units_of(line, reference, notes_only);
        }
        // Before this tune's music the latest tempo line wins, whichever tune it is in; after it,
        // other tunes' lines are ignored.
        if (line.kind != LINE_TEMPO)
            continue;
        if (this_tune && music_seen) {
            changes.push_back({units, tempo_field(line)});
        } else if (!music_seen) {
            opening = tempo_field(line);
            opening_found = true;
        }
    }
    // Also taken when no voice plays, since music_seen then stays false and no change is recorded.
    if (changes.empty())
        return {{0, score_microseconds_per_quarter()}};

    Tempo tempo{1, 120, 4};
    if (opening_found)
        tempo = read_tempo(opening, tempo);
    std::vector<TempoChange> map{{0, microseconds(tempo)}};
    for (const Mark& m : changes) {
        tempo = read_tempo(m.field, tempo);
        const long long tick = std::max(time_of(reference, m.units, notes_only), map.back().tick);
        const long long us = microseconds(tempo);
        // Of several changes at one tick the last wins. With 500000 at 0 and 600000 at 960, a
        // further 500000 at 960 restores the earlier tempo, so the entry is dropped.
        if (tick == map.back().tick) {
            map.back().microseconds_per_quarter = us;
            if (map.size() > 1 && map[map.size() - 2].microseconds_per_quarter == us)
                map.pop_back();
        } else if (us != map.back().microseconds_per_quarter) {
            map.push_back({tick, us});
        }
    }
    // The engine's tempo is the score's last one unless the tempo controls
    // changed it since the run: then every part of the score moves with it.
    const long long now = score_microseconds_per_quarter();
    // Copied before the loop, which overwrites the entry it came from.
    const long long last = map.back().microseconds_per_quarter;
    if (now != last)
        for (TempoChange& t : map) {
            // Rounded to nearest: with last 500000 and now 400000, an entry of 600000 becomes
            // 480000. The upper limit is what the three bytes of a MIDI tempo event hold.
            const long long scaled = (t.microseconds_per_quarter * now + last / 2) / last;
            t.microseconds_per_quarter = std::clamp<long long>(scaled, 1, 0xFFFFFF);
        }
    return map;
}
