#pragma once
// The in-memory score: symbol, voice, header and lyric records and the
// engine-wide tables that one engine run rebuilds from the script.
//
// Units: durations count 192 per whole note; pitches are diatonic steps with
// middle C = 16; texts are GBK bytes in fixed, zero-terminated fields.
#include <string>
#include <vector>

// ---- Units and limits -------------------------------------------------------
constexpr int whole_length = 192;
constexpr int quarter_length = 48;

constexpr int voice_capacity = 50;   // the last slot is the scratch voice
constexpr int scratch_voice = voice_capacity - 1;
// Voices a script can declare (slots 0..scratch_voice-1); a further V: id
// shares the last slot.
constexpr int declarable_voices = scratch_voice;
constexpr int max_symbols = 2000;   // per voice; more are accepted with a message

constexpr int max_decorations = 10;   // per symbol, further ones are dropped
constexpr int max_grace_notes = 30;   // per group

constexpr int placeholder_pitch = 1000;   // X and x
constexpr int middle_c_pitch = 16;

// Field capacities in bytes (capacity - 1 characters and the zero).
constexpr int symbol_text_capacity = 41;
constexpr int symbol_text2_capacity = 21;
constexpr int meter_text_capacity = 32;
constexpr int voice_id_capacity = 33;
constexpr int voice_name_capacity = 81;
constexpr int voice_short_name_capacity = 82;
constexpr int carry_label_capacity = 84;
constexpr int tune_field_capacity = 301;
constexpr int verse_y_count = 10;

// ---- Symbol types -----------------------------------------------------------
constexpr int SYMBOL_NONE = 0;   // the template
constexpr int HIDDEN = 1;        // former type in saved_type
constexpr int NOTE = 2;          // single note or chord
constexpr int REST = 3;
constexpr int BAR = 4;         // value_a kind, value_b ending, value_d bar number
constexpr int CLEF = 5;        // value_a clef type, value_b 1
constexpr int TIMESIG = 6;     // value_a num, value_b den, value_c meter kind
constexpr int KEYSIG = 7;      // value_a 1, value_b count, value_c first natural, value_d acc type
constexpr int STAFF_END = 8;   // value_a..c 120
constexpr int JIANPU_CONTINUATION = 20;
constexpr int TEXT_BLOCK = 30;      // value_a height in points
constexpr int VERTICAL_SKIP = 31;   // value_a amount in whole points

// Bar kinds (BAR value_a).
constexpr int BAR_NONE = 0;             // ending start "[1" standing alone
constexpr int BAR_SINGLE = 1;           // "|"
constexpr int BAR_DOUBLE = 2;           // "||"
constexpr int BAR_LEFT_REPEAT = 3;      // "|:"
constexpr int BAR_RIGHT_REPEAT = 4;     // ":|"
constexpr int BAR_DOUBLE_REPEAT = 5;    // "::"
constexpr int BAR_THICK_THIN = 6;       // "[|"
constexpr int BAR_THIN_THICK = 7;       // "|]"
constexpr int BAR_THICK_BOTH = 8;       // "[|]"
constexpr int BAR_BRACKET_REPEAT = 9;   // "[:]"
constexpr int bar_kind_count = 10;
// Script text of a bar kind; "" for kinds outside 0..9.
const char* bar_kind_text(int kind);

// Accidental codes.
constexpr int ACC_NONE = 0;
constexpr int ACC_SHARP = 1;
constexpr int ACC_NATURAL = 2;
constexpr int ACC_FLAT = 3;
constexpr int ACC_DOUBLE_SHARP = 4;
constexpr int ACC_DOUBLE_FLAT = 5;

// Meter kinds.
constexpr int METER_NUMBER = 0;
constexpr int METER_C = 1;
constexpr int METER_C_STROKE = 2;
constexpr int METER_THREE = 3;

// Clef types.
constexpr int CLEF_TREBLE = 0;
constexpr int CLEF_TREBLE_UP8 = 1;
constexpr int CLEF_TREBLE_DOWN8 = 2;
constexpr int CLEF_BASS = 3;
constexpr int CLEF_BASS_UP8 = 4;
constexpr int CLEF_BASS_DOWN8 = 5;
constexpr int CLEF_ALTO = 6;
constexpr int CLEF_TENOR = 7;   // also altou1
constexpr int CLEF_ALTOU2 = 8;
constexpr int CLEF_ALTOD1 = 9;
constexpr int CLEF_ALTOD2 = 10;
constexpr int CLEF_TAB_FIRST = 50;
constexpr int CLEF_STANDARDTAB = 61;
constexpr int CLEF_TAB_LAST = 63;

// The vertical offset (staff steps × 3) the parser gives notes and rests under
// clef_type, against the treble staff; tablature clefs count as treble.
inline int clef_offset_for(int clef_type)
{
    switch (clef_type) {
    case CLEF_BASS:
    case CLEF_BASS_UP8:
    case CLEF_BASS_DOWN8:
        return -6;
    case CLEF_ALTO:
        return -3;
    case CLEF_TENOR:
        return 3;
    case CLEF_ALTOU2:
        return 9;
    case CLEF_ALTOD1:
        return -9;
    case CLEF_ALTOD2:
        return -15;
    default:
        return 0;
    }
}

// Semitones that the 8 above or below a clef moves the sound of its notes.
inline int clef_octave_semitones(int clef_type)
{
    switch (clef_type) {
    case CLEF_TREBLE_UP8:
    case CLEF_BASS_UP8:
        return 12;
    case CLEF_TREBLE_DOWN8:
    case CLEF_BASS_DOWN8:
        return -12;
    default:
        return 0;
    }
}

// Display styles of a voice.
constexpr int STYLE_STAFF = 0;
constexpr int STYLE_JIANPU = 1;
constexpr int STYLE_TAB = 2;

// ---- Records ----------------------------------------------------------------
struct NoteHead {
    int pitch = 0;   // diatonic step; tablature: string 1..7
    int length = 0;
    int accidental = 0;   // 0..5; tablature: fret + 97, or 217 for "x"
    int slur_start = 0;
    int slur_end = 0;
    int tie = 0;   // tablature: 1 plain, 2 hammer-on, 3 pull-off, 4 slide
    int tied_from = 0;
    float x_offset = 0;   // layout: head offset, fractional points
    float shift = 0;      // layout: displacement or accidental width
    int mark_count = 0;   // 0..3
    int marks[3] = {};
};

struct GraceNotes {
    int count = 0;
    int style = 0;   // 1, or 0 when the group held "@"
    std::vector<int> pitches;
    std::vector<int> accidentals;
    std::vector<int> ties;   // tablature only
};

struct SymbolDecorations {
    int count = 0;
    float extent = 0;
    std::vector<int> codes;
    std::vector<std::string> texts;   // parallel to codes; text of code 500
};

struct SymbolRecord {
    int type = 0;
    int saved_type = 0;
    std::vector<NoteHead> heads;
    int head_count = 0;
    int length = 0;
    int reserved = 0;
    int beam_start = 0;
    int beam_end = 0;
    int slur_starts = 0;
    int slur_ends = 0;
    // Of slur_starts: "-" tie signs after the note; of slur_ends: the ends of
    // such ties. They are drawn as slurs and written back as "-".
    int tie_starts = 0;
    int tie_ends = 0;
    int hairpin_start = 0;
    int hairpin_end = 0;
    int clef_offset = 0;
    float x = 0;
    float y = 0;
    int ymin = 0, ymax = 0, yavg = 0;
    float ymin_f = 0, ymax_f = 0;
    float layout_c = 0, layout_d = 0;
    int stem = 0;
    int flags = 0;
    int dots = 0;
    int head_kind = 0;   // 1 filled, 2 open, 3 whole or breve
    int line_end = 0;
    GraceNotes grace;
    SymbolDecorations decorations;
    float stem_x = 0;
    float stem_end = 0;
    int value_a = 0, value_b = 0, value_c = 0, value_d = 0;
    int layout_e = 0;
    int hidden = 0;
    float left_width = 0, right_width = 0;
    float pl = 0, pr = 0, xl = 0, xr = 0;
    int tuplet_p = 0, tuplet_q = 0, tuplet_r = 0;
    float gchord_base = 0;
    char text[symbol_text_capacity] = {};
    int text_kind = 0;
    float finger_text_top = 0;
    char text2[symbol_text2_capacity] = {};
    int voice = 0;
    int xpos_index = 0;
    float time = 0;
    int default_length = 0;
    int clef_type = 0;
    int key_root = 0;       // KEYSIG tonic letter, A = 0 .. G = 6
    int key_root_acc = 0;   // 1 sharp, 2 none, 3 flat
    // 1: a piece the numbered-notation beat split made for display; the
    // script holds it within the symbol before it (one unit with it).
    int beat_piece = 0;
};

struct MeterRecord {
    int numerator = 0;
    int denominator = 0;
    int kind = 0;             // METER_*
    int length_suffix = 0;    // -1 "l", 1 "s", else 0
    int default_length = 0;   // units
    int shown = 0;            // 0 for "none"
    char text[meter_text_capacity] = {};
};

struct KeyRecord {
    int clef_type = 0;
    int reserved = 0;
    int signature = 0;                    // sharps, negative for flats, -7..7
    int octave_shift = 0;                 // diatonic steps added to every letter
    int tonic_letter = 0;                 // A 0 .. G 6
    int tonic_accidental = 0;             // 1 sharp, 2 none, 3 flat
    int transpose_shift = 0;              // diatonic shift of the transposition
    int accidental_corrections[7] = {};   // per letter A..G, -2..2
};

struct VoiceRecord {
    char id[voice_id_capacity] = {};
    char name[voice_name_capacity] = {};
    char short_name[voice_short_name_capacity] = {};
    MeterRecord meter;
    MeterRecord meter_start;
    MeterRecord meter_spare;
    KeyRecord key;
    KeyRecord key_start;
    KeyRecord key_spare;
    int stems = 0;
    int staves = 0;
    int brace = 0;
    int bracket = 0;
    int show_gchords = 0;
    int show_fingers = 0;
    int staff_end_added = 0;
    float space = 0;        // 2000 added when written without a sign
    int symbol_count = 0;   // authoritative; the vector may hold more
    int shown_on_line = 0;
    int selected = 0;
    int carry_bar_kind = 0, carry_ending = 0, carry_bar_number = 0;
    float layout_value = 0;
    int pending_tie = 0;
    char carry_label[carry_label_capacity] = {};
    int verse_count = 0;
    float verse_y[verse_y_count] = {};
    float line_end_x = 0;
    int play = 0;
    int instrument = 0;
    int volume = 0;   // 0 becomes 64 at the end of every engine run
    int style = 0;    // STYLE_*
};

// Header fields of a tune; each letter is the script's field letter.
struct TuneInfo {
    char a[tune_field_capacity] = {};
    char b[tune_field_capacity] = {};
    char c[5][tune_field_capacity] = {};   // C1..C5
    int composer_count = 0;
    char d[tune_field_capacity] = {};
    char e[tune_field_capacity] = {};
    char g[tune_field_capacity] = {};
    char h[tune_field_capacity] = {};
    char i[tune_field_capacity] = {};
    char k[tune_field_capacity] = {};
    char l[tune_field_capacity] = {};
    char m[tune_field_capacity] = {};
    char n[tune_field_capacity] = {};
    char o[tune_field_capacity] = {};
    char r[tune_field_capacity] = {};
    char s[tune_field_capacity] = {};
    char t[3][tune_field_capacity] = {};   // T1..T3
    char p[tune_field_capacity] = {};
    char x[tune_field_capacity] = {};
    char z[tune_field_capacity] = {};
    char q[tune_field_capacity] = {};
};

// Per voice, per lyric line, per note ordinal: one syllable ("^" at the end
// is a hyphen, "_" alone an extender, "" none).
using LyricLine = std::vector<std::string>;
using VoiceLyrics = std::vector<LyricLine>;

// ---- Engine tables ----------------------------------------------------------
extern VoiceRecord voice_table[voice_capacity];
extern int voice_count;
extern int current_voice;
// Sized to voice_capacity before any run, so every voice index is valid.
extern std::vector<std::vector<SymbolRecord>> voice_symbols;
extern std::vector<std::vector<SymbolRecord>> voice_symbols_backup;
extern int symbol_count_backup[voice_capacity];
extern std::vector<std::vector<SymbolRecord>> laid_out_symbols;
extern std::vector<SymbolRecord> line_symbols;
extern SymbolRecord symbol_template;
extern MeterRecord current_meter;
extern KeyRecord current_key;
extern TuneInfo tune_info;
extern TuneInfo default_tune_info;
extern std::vector<VoiceLyrics> lyrics_store;

// ---- Operations -------------------------------------------------------------
void reset_symbol_template();
// Appends a template copy of the type to the current voice; returns its index
// (the old symbol count). Entries beyond symbol_count are dropped first.
int append_symbol(int type);
// Inserts a template copy at position (clamped to 0..symbol_count) of the
// current voice; returns the position it went to.
int insert_symbol(int type, int position);
// Appends one zeroed head; returns the new number of heads.
int add_note_head(SymbolRecord& symbol);
// Head kind, flags and dots from the length; errors through syntax_error.
void identify_note_head(SymbolRecord& symbol, int position);
// Flags of a note of that length (192 = whole), as its head is identified:
// 1 from an eighth to 4 from a 64th; 0 from a quarter up and below a 64th.
int note_flag_count(int length);
// NOTE symbols with index in [start, end), both clamped to the vector.
int count_notes_in_range(const std::vector<SymbolRecord>& symbols, int start, int end);
// The syllable, or "" for any index out of range.
std::string get_lyric_syllable(int voice, int lyric_line, int note);
void init_tune_info(TuneInfo& info);
void restore_tune_info();
// Empties the symbols and lyrics a slot holds, for a voice made afresh.
void clear_voice_slot(int voice);
// True for a valid voice index of the tables (0..voice_capacity-1).
inline bool is_voice_index(int voice) { return voice >= 0 && voice < voice_capacity; }
