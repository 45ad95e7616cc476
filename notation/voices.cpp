// Voice declarations: the id of a "V:" text makes or selects a voice, its
// key=value options change it every time the text is read.
#include "notation/voices.h"

#include <algorithm>
#include <string>

#include "notation/diagnostics.h"
#include "notation/engine.h"
#include "notation/format_file.h"
#include "notation/input_limits.h"
#include "notation/music_line.h"
#include "notation/score.h"
#include "notation/tab_parser.h"
#include "platform/gbk.h"
#include "platform/numbers.h"

namespace {

// The highest slot a declared voice may take: the last one is the scratch voice.
constexpr int last_declarable_slot = declarable_voices - 1;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Both members are views into the declaration text and are valid only as long as that text is.
struct VoiceWord {
    std::string_view key;
    std::string_view value;
};

// The next word of a declaration: the key runs to "=" or a blank; after "=" a
// double-quoted value may hold blanks (the closing quote is consumed).
bool next_voice_word(std::string_view text, std::size_t& pos, VoiceWord& word)
{
    while (pos < text.size() && is_blank(text[pos]))
        ++pos;
    if (pos >= text.size())
        return false;
    std::size_t start = pos;
    // Given name="Er hu" clef=bass, the first call yields name with the value Er hu, the second
    // clef with bass. A word without "=" is returned with an empty value.
    while (pos < text.size() && !is_blank(text[pos]) && text[pos] != '=')
        ++pos;
    word.key = text.substr(start, pos - start);
    word.value = {};
    if (pos < text.size() && text[pos] == '=') {
        ++pos;
        if (pos < text.size() && text[pos] == '"') {
            std::size_t open = ++pos;
            std::size_t close = text.find('"', open);
            // Without a closing quote the value takes the rest of the text, and any options in it
            // are not seen as such.
            if (close == std::string_view::npos)
                close = text.size();
            word.value = text.substr(open, close - open);
            pos = close < text.size() ? close + 1 : close;
        } else {
            std::size_t vstart = pos;
            while (pos < text.size() && !is_blank(text[pos]))
                ++pos;
            word.value = text.substr(vstart, pos - vstart);
        }
    }
    // Whatever sticks to a closing quote belongs to no option.
    while (pos < text.size() && !is_blank(text[pos]))
        ++pos;
    return true;
}

// MIDI programs and volumes are 7-bit values; the script text stays as written.
int midi_value(std::string_view text) { return std::clamp(lorv::parse_int(text), 0, 127); }

bool key_is(std::string_view key, const char* longname, const char* shortname)
{
    // The null test must come first, since a string_view cannot be compared with a null pointer;
    // "play" has no short form and passes one.
    return key == longname || (shortname && key == shortname);
}

void apply_clef_option(VoiceRecord& v, std::string_view value)
{
    // In a tablature voice the value is ignored and the clef type stays. Options apply in the
    // order written, so "style=tab clef=bass" keeps the tablature clef.
    if (v.style == STYLE_TAB) {
        v.key.octave_shift = 0;
        return;
    }
    struct ClefName {
        const char* name;
        int type;
    };
    static const ClefName names[] = {{"treble", CLEF_TREBLE}, {"bass", CLEF_BASS}, {"alto", CLEF_ALTO}};
    for (const ClefName& c : names) {
        std::string_view n = c.name;
        if (value.substr(0, n.size()) != n)
            continue;
        // What follows the name must be empty or one of four octave marks. An octave is seven
        // steps, so "bass-8" gives the bass clef with a shift of -7, and "+16" gives 14.
        std::string_view rest = value.substr(n.size());
        int shift;
        if (rest.empty())
            shift = 0;
        else if (rest == "+8")
            shift = 7;
        else if (rest == "-8")
            shift = -7;
        else if (rest == "+16")
            shift = 14;
        else if (rest == "-16")
            shift = -14;
        else
            break;
        v.key.clef_type = c.type;
        v.key.octave_shift = shift;
        return;
    }
    // A known name with another ending, such as "treble+4", also gets here through the break and
    // is tried as a tablature clef before the warning. The copy supplies the terminating zero that
    // c_str needs and a view lacks.
    std::string name(value);
    if (tab_clef_type(name.c_str(), v.key)) {
        v.key.octave_shift = 0;
        return;
    }
    print_warning("Unknown clef in voice spec: ", value);
    // The clef type keeps its earlier value; only the shift is reset.
    v.key.octave_shift = 0;
}

void apply_option(VoiceRecord& v, const VoiceWord& w)
{
    std::string_view k = w.key;
    if (key_is(k, "name", "nm")) {
        lorv::gbk_copy(v.name, sizeof v.name, w.value);
    } else if (key_is(k, "sname", "snm")) {
        lorv::gbk_copy(v.short_name, sizeof v.short_name, w.value);
    } else if (key_is(k, "style", "st")) {
        if (w.value == "jianpu") {
            v.style = STYLE_JIANPU;
        } else if (w.value == "tab") {
            v.style = STYLE_TAB;
            // The style brings its own clef, so a declaration needs no clef option for it.
            v.key.clef_type = CLEF_STANDARDTAB;
        } else {
            // Any other value, an empty one included, selects the staff style.
            v.style = STYLE_STAFF;
        }
    } else if (key_is(k, "instrument", "ins")) {
        v.instrument = midi_value(w.value);
    } else if (key_is(k, "volumn", "vol")) {
        v.volume = midi_value(w.value);
    } else if (key_is(k, "play", nullptr)) {
        v.play = lorv::parse_int(w.value);
    } else if (key_is(k, "staves", "stv")) {
        // A group counts voices: never more than the table holds.
        v.staves = keep_in_range(lorv::parse_int(w.value), 0, voice_capacity, "staves");
    } else if (key_is(k, "brace", "brc")) {
        v.brace = keep_in_range(lorv::parse_int(w.value), 0, voice_capacity, "brace");
    } else if (key_is(k, "bracket", "brk")) {
        v.bracket = keep_in_range(lorv::parse_int(w.value), 0, voice_capacity, "bracket");
    } else if (key_is(k, "gchords", "gch")) {
        parse_bool_word(w.value, v.show_gchords);
    } else if (key_is(k, "space", "spc")) {
        float space = 0;
        if (parse_unit_length(w.value, space)) {
            // One field holds both kinds of spacing: a signed length is stored as it is, an
            // unsigned one with 2000 added. A parsed length of 30 is stored as 2030, while "+30"
            // stays 30 and "-30" stays -30. A length that cannot be parsed leaves the old spacing.
            bool relative = !w.value.empty() && (w.value[0] == '+' || w.value[0] == '-');
            v.space = relative ? space : space + 2000.0f;
        }
    } else if (key_is(k, "clef", "cl")) {
        apply_clef_option(v, w.value);
    } else if (key_is(k, "stems", "stm")) {
        if (w.value == "up")
            v.stems = 1;
        else if (w.value == "down")
            v.stems = -1;
        else if (w.value == "free")
            v.stems = 0;
        else
            print_warning("Unknown stem setting in voice spec: ", w.value);
    } else {
        print_warning("Unknown option in voice spec: ", k);
    }
}

}   // namespace

int find_or_make_voice(std::string_view id, bool* made)
{
    if (made)
        *made = false;
    // Stored ids sit in a fixed array, so the search uses an id cut to fit, without splitting a
    // GBK character. An uncut long id would match no entry and make another voice at each use.
    std::string_view cut = id.substr(0, lorv::gbk_boundary(id, voice_id_capacity - 1));
    for (int i = 0; i < voice_count && i < voice_capacity; ++i)
        if (cut == voice_table[i].id)
            return i;
    // *made stays false on this path, so the caller treats the slot as an existing voice and its
    // options change that voice.
    if (voice_count > last_declarable_slot) {
        print_warning("Too many voices, using the last one for: ", id);
        return last_declarable_slot;
    }
    int slot = std::max(voice_count, 0);
    VoiceRecord& v = voice_table[slot];
    lorv::gbk_copy(v.id, sizeof v.id, id);
    v.name[0] = 0;
    v.short_name[0] = 0;
    v.stems = 0;
    v.staves = 0;
    v.brace = 0;
    v.bracket = 0;
    v.show_gchords = 1;
    v.show_fingers = 1;
    v.selected = 1;
    v.play = 1;
    v.space = 0;
    v.layout_value = 0;
    // A new voice starts with copies of the meter and key now in force; options read later change
    // only the voice's own copies.
    v.meter = current_meter;
    v.key = current_key;
    v.symbol_count = 0;
    v.pending_tie = 0;
    v.carry_label[0] = 0;
    // The slot may hold an earlier tune's voice: its symbols and lyrics are not ours.
    clear_voice_slot(slot);
    v.verse_count = 0;
    parser_forget_voice(slot);
    // Raised last, once the slot has been reset.
    voice_count = slot + 1;
    if (made)
        *made = true;
    return slot;
}

int switch_voice(std::string_view text)
{
    if (!tune_selected)
        return 0;
    sync_parser_voice();
    // The id is the whole first word, "=" and all.
    std::size_t id_end = 0;
    while (id_end < text.size() && is_blank(text[id_end]))
        ++id_end;
    std::size_t id_start = id_end;
    while (id_end < text.size() && !is_blank(text[id_end]))
        ++id_end;
    std::size_t pos = id_end;
    VoiceWord word;
    bool made = false;
    // A blank text gives an empty id, which is looked up and stored like any other.
    int j = find_or_make_voice(text.substr(id_start, id_end - id_start), &made);
    VoiceRecord& v = voice_table[j];
    while (next_voice_word(text, pos, word))
        apply_option(v, word);
    // Taken after the options, so that a clef given in the first declaration is part of the
    // starting key. Later declarations change v.key but leave these starting values alone.
    if (made) {
        v.meter_start = v.meter;
        v.key_start = v.key;
    }
    // No beam runs across a voice switch, in the voice left or the voice entered.
    if (is_voice_index(current_voice) && current_voice != j)
        parser_end_voice_beam(current_voice);
    parser_end_voice_beam(j);
    // Symbols appended to the voice from here on have this index or a higher one; for a new voice
    // it is 0.
    first_line_symbol = v.symbol_count;
    return j;
}
