// The score tables and the small operations that make symbols and heads.
#include "notation/score.h"

#include <algorithm>
#include <cstring>

#include "notation/lyrics.h"
#include "notation/music_line.h"
#include "notation/symbol_pool.h"
#include "platform/console.h"

// Keeps the engine-wide score tables and the few operations that fill and empty them. New symbols
// start as copies of symbol_template and enter the vector of current_voice, with symbol_count in
// voice_table deciding how many entries of that vector count. Both the append and the insert path
// first bring vector and count into agreement, then raise them together. The remaining functions
// work out heads, flags and dots from a length, count notes, look up syllables, and reset header
// fields or a whole voice slot.
VoiceRecord voice_table[voice_capacity];
int voice_count = 0;
int current_voice = 0;
std::vector<std::vector<SymbolRecord>> voice_symbols(voice_capacity);
std::vector<std::vector<SymbolRecord>> voice_symbols_backup;
int symbol_count_backup[voice_capacity] = {};
std::vector<std::vector<SymbolRecord>> laid_out_symbols(voice_capacity);
std::vector<SymbolRecord> line_symbols;
SymbolRecord symbol_template;
MeterRecord current_meter;
KeyRecord current_key;
TuneInfo tune_info;
TuneInfo default_tune_info;
std::vector<VoiceLyrics> lyrics_store(voice_capacity);

namespace {

// Indexed by the BAR_* kinds, so the order must follow those constants: kind 4, BAR_RIGHT_REPEAT,
// gives ":|".
const char* const bar_texts[bar_kind_count] = {"", "|", "||", "|:", ":|", "::", "[|", "|]", "[|]", "[:]"};

// The current voice's vector, made to hold exactly symbol_count entries so
// that stale entries of an earlier tune are never reused.
std::vector<SymbolRecord>& current_symbols()
{
    if (voice_symbols.size() < static_cast<std::size_t>(voice_capacity))
        voice_symbols.resize(voice_capacity);
    // An invalid current_voice is changed to 0 for good, so callers must call this before they
    // index voice_table with it.
    if (!is_voice_index(current_voice))
        current_voice = 0;
    auto& symbols = voice_symbols[current_voice];
    int& count = voice_table[current_voice].symbol_count;
    if (count < 0)
        count = 0;
    // The count can only shrink to fit the vector. With a count of 5 and 8 stored entries, the
    // last 3 are dropped; with a count of 8 and 5 entries, the count becomes 5.
    if (count > static_cast<int>(symbols.size()))
        count = static_cast<int>(symbols.size());
    if (count < static_cast<int>(symbols.size()))   // asked at every append; nearly always equal
        recycle_symbols(symbols, static_cast<std::size_t>(count));
    return symbols;
}

}   // namespace

const char* bar_kind_text(int kind) { return kind >= 0 && kind < bar_kind_count ? bar_texts[kind] : ""; }

void reset_symbol_template()
{
    symbol_template = SymbolRecord{};
    symbol_template.ymin_f = 12.0f;
    symbol_template.ymax_f = 12.0f;
    // -1 marks a symbol without a voice; append_symbol and insert_symbol replace it for NOTE only,
    // so other types keep -1.
    symbol_template.voice = -1;
    symbol_template.xpos_index = -1;
    // Letters count from A = 0, so 2 is C.
    symbol_template.key_root = 2;
    symbol_template.key_root_acc = 0;
}

int append_symbol(int type)
{
    auto& symbols = current_symbols();
    VoiceRecord& v = voice_table[current_voice];
    // Only a message: the symbol is still stored and counted.
    if (v.symbol_count >= max_symbols)
        lorv::console_write("over maxsyms\n");
    // The template has no heads, so nothing comes from the kept storage.
    SymbolRecord& s = symbol_template.heads.empty() ? symbols.emplace_back(symbol_template)
                                                    : append_symbol_copy(symbols, symbol_template);
    s.type = type;
    s.default_length = v.meter.default_length;
    s.clef_type = v.key.clef_type;
    if (type == NOTE)
        s.voice = current_voice;
    // The count before the increment is the index of the symbol just added.
    return v.symbol_count++;
}

int insert_symbol(int type, int position)
{
    auto& symbols = current_symbols();
    VoiceRecord& v = voice_table[current_voice];
    if (v.symbol_count >= max_symbols)
        lorv::console_write("over maxsyms\n");
    position = std::clamp(position, 0, v.symbol_count);
    SymbolRecord s = symbol_template;
    s.type = type;
    if (position < v.symbol_count) {
        // The new symbol takes length unit and clef from the symbol it pushes back, since the
        // voice's current state may already reflect later changes.
        s.default_length = symbols[position].default_length;
        s.clef_type = symbols[position].clef_type;
    } else {
        // Nothing follows at the end: the voice's own state is what follows.
        s.default_length = v.meter.default_length;
        s.clef_type = v.key.clef_type;
    }
    if (type == NOTE)
        s.voice = current_voice;
    symbols.insert(symbols.begin() + position, std::move(s));
    ++v.symbol_count;
    return position;
}

// Leaves symbol.head_count alone; only the heads vector grows.
int add_note_head(SymbolRecord& symbol)
{
    take_pooled_heads(symbol);
    symbol.heads.push_back(NoteHead{});
    return static_cast<int>(symbol.heads.size());
}

// Lengths between two plain values take the flags of the lower one: a dotted eighth, 36, lies in
// 24..47 and gets 1 flag.
int note_flag_count(int length)
{
    if (length >= 48)
        return 0;
    if (length >= 24)
        return 1;
    if (length >= 12)
        return 2;
    if (length >= 6)
        return 3;
    return length >= 3 ? 4 : 0;
}

void identify_note_head(SymbolRecord& symbol, int position)
{
    // A symbol without a length of its own is judged by its first head.
    int a = symbol.length;
    if (a == 0 && !symbol.heads.empty())
        a = symbol.heads[0].length;
    // base becomes the largest plain note value not above the length; the dots are then read from
    // the ratio of the two.
    int base = 384;
    int kind = 1;
    if (a >= 384) {
        base = 384;
        kind = 3;
    } else if (a >= 192) {
        base = 192;
        kind = 3;
    } else if (a >= 96) {
        base = 96;
        kind = 2;
    } else if (a >= 48)
        base = 48;
    else if (a >= 24)
        base = 24;
    else if (a >= 12)
        base = 12;
    else if (a >= 6)
        base = 6;
    else if (a >= 3)
        base = 3;
    else {
        // With base 384 no dot test below can match so short a length, so the second message
        // follows as well.
        syntax_error("Cannot identify head for note", position);
        base = 384;
        kind = 3;
    }
    symbol.head_kind = kind;
    symbol.flags = note_flag_count(a);
    // One, two or three dots make 3/2, 7/4 or 15/8 of the base. Cross-multiplying keeps this exact
    // in integers: for 84 the base is 48, and 4 * 84 = 336 = 7 * 48 gives two dots.
    if (a == base)
        symbol.dots = 0;
    else if (2 * a == 3 * base)
        symbol.dots = 1;
    else if (4 * a == 7 * base)
        symbol.dots = 2;
    else if (8 * a == 15 * base)
        symbol.dots = 3;
    else {
        syntax_error("Cannot handle note length for note", position);
        symbol.dots = 0;
    }
}

// An empty or reversed range gives 0.
int count_notes_in_range(const std::vector<SymbolRecord>& symbols, int start, int end)
{
    start = std::max(start, 0);
    end = std::min(end, static_cast<int>(symbols.size()));
    int count = 0;
    for (int i = start; i < end; ++i)
        if (symbols[i].type == NOTE)
            ++count;
    return count;
}

std::string get_lyric_syllable(int voice, int lyric_line, int note)
{
    if (voice < 0 || lyric_line < 0 || note < 0)
        return {};
    if (static_cast<std::size_t>(voice) >= lyrics_store.size())
        return {};
    const VoiceLyrics& lines = lyrics_store[voice];
    if (static_cast<std::size_t>(lyric_line) >= lines.size())
        return {};
    const LyricLine& line = lines[lyric_line];
    if (static_cast<std::size_t>(note) >= line.size())
        return {};
    return line[note];
}

// Ends each listed text at its first byte, leaving the bytes behind it. The x field is not
// touched.
void init_tune_info(TuneInfo& info)
{
    for (char* f : {info.a, info.b, info.d, info.g, info.h, info.i, info.n, info.o, info.r, info.s, info.t[0],
                    info.t[1], info.t[2], info.p, info.z, info.q})
        f[0] = '\0';
    info.composer_count = 0;
    std::strcpy(info.k, "C");
    std::strcpy(info.m, "none");
}

void restore_tune_info()
{
    char x[tune_field_capacity];
    // The whole record is overwritten next, so x is saved first and put back afterwards; all other
    // fields return to the defaults.
    std::memcpy(x, tune_info.x, sizeof x);
    tune_info = default_tune_info;
    std::memcpy(tune_info.x, x, sizeof x);
}

// Clears contents only: id, names, key, meter and the other settings in the voice record stay. An
// invalid index does nothing.
void clear_voice_slot(int voice)
{
    if (!is_voice_index(voice))
        return;
    if (static_cast<std::size_t>(voice) < voice_symbols.size())
        recycle_symbols(voice_symbols[voice]);
    if (static_cast<std::size_t>(voice) < lyrics_store.size())
        lyrics_store[voice].clear();
    forget_lyric_note_counts(voice);
    // Must go to zero along with the vector, because symbol_count is what decides how many symbols
    // the voice has.
    voice_table[voice].symbol_count = 0;
    voice_table[voice].verse_count = 0;
}
