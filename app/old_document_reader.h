#pragma once
// Scores of the older binary format: a tagged header, a numbered-notation
// part kept as a letter-and-digit text (Jianpu) and a guitar-tablature part
// of bit-packed measures (CGuitaBase). The reader works on the whole file in
// memory and checks every length against what is left, so no file, however
// broken, reads past its end. Texts are kept as the file's 8-bit (GBK) bytes.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Thrown by the archive when a read would pass the end of the file.
struct OldArchiveEnd {};

// Little-endian reader of the old archive's values.
class OldArchive {
public:
    explicit OldArchive(std::string_view bytes) : bytes_(bytes) {}
    std::uint8_t byte();
    std::uint16_t word();
    std::int32_t int32();
    float float32();
    // Raw bytes; count is checked against what is left before anything is made.
    std::string bytes(std::size_t count);
    // Length-prefixed string (a byte, else 0xFF and 16 bits, else 0xFFFF and
    // 32 bits; 0xFFFE in the 16-bit place marks UTF-16, turned into GBK).
    std::string string();
    std::size_t left() const { return bytes_.size() - at_; }

private:
    std::size_t length();
    std::string_view bytes_;
    std::size_t at_ = 0;
};

struct JianpuElement {
    enum Kind { note = 0, bracket = 1, grace = 2, y_note = 3, bar_prefix = 8, bar_suffix = 9 };
    std::string text;   // the bytes typed for it
    int kind = note;
    int value = 0;        // scale degree 0..7 (0 a rest), or a marker's code
    int accidental = 0;   // -1 flat, 0, +1 sharp
    int octave = 0;       // -2..+2
    int length = 48;      // in 1/192 of a whole note
    bool dotted = false;
    int closing_slurs = 0;
    int opening_slurs = 0;
    std::string annotation;   // from braces after the note
};

struct JianpuBar {
    std::vector<JianpuElement> elements;
    bool complete = false;   // its notes fill the bar length exactly
    int prefix = 0;          // bar-line codes 0..9
    int suffix = 0;
};

struct Jianpu {
    std::int32_t unused = 1;
    std::int32_t bar_length = 192;   // in 1/192 of a whole note
    int beat_length = 48;
    std::string text;
    std::vector<JianpuElement> elements;
    std::vector<JianpuBar> bars;

    // Parses text into elements; false (and no elements) for an invalid text.
    bool ParseText();
    // Groups the elements into bars.
    void BuildBars();
    void Serialize(OldArchive& archive);
};

struct ChordDiagram {
    int root = 0;           // 0..15
    int kind = 0;           // 0..15
    int third = 0;          // kept
    int frets_shown = 3;    // 3..6
    int base_fret = 0;      // 0..31
    int string_flags = 0;   // bit i for string i
    std::array<bool, 6> has_entry{};
    std::array<int, 6> fret{};                   // 0..7
    std::array<int, 6> finger{};                 // 0..7
    int barre_count = 0;                         // 0..2 kept
    std::array<std::array<int, 4>, 2> barre{};   // four 3-bit values each
    std::string name;                            // at most 16 bytes kept

    void Serialize(OldArchive& archive);
};

struct CNote {
    enum Kind { fretted = 0, stroke = 1, stroke2 = 2, extension = 3, rest = 4, stroke3 = 5 };
    static constexpr std::uint8_t muted = 120;
    int kind = fretted;      // 0..7
    int duration_code = 2;   // length = 192 / 2^code
    int tuplet = 0;          // 0..3
    int link = 0;            // 0..7
    bool dotted = false;
    bool has_diagram = false;
    std::array<std::uint8_t, 6> frets{};   // 0 not played, fret + 1, or muted
    int first_string = 0;                  // 0..15
    int last_string = 0;
    std::string text;
    ChordDiagram diagram;

    void Serialize(OldArchive& archive);
};

struct CPeriod {
    std::vector<CNote> notes;
    bool copy = false;
    int code = 0;   // 4-bit code, kept
    bool has_diagram = false;
    bool has_extra = false;
    int extra = 0;
    int numerator = 4;
    int denominator = 4;
    ChordDiagram diagram;
    std::string text;

    void Serialize(OldArchive& archive);
};

struct CGuitaBase {
    std::vector<CPeriod> periods;
    int trailer1 = 4, trailer2 = 4;
    void Serialize(OldArchive& archive);
};

struct OldDocument {
    std::string title, text1, text3, text10;
    std::string key = "C";
    std::string meter = "4/4";
    std::array<std::string, 4> authors;   // tags 6, 7, 8, 22
    std::string instruction;              // tag 20, an "I:" text
    std::string singer;                   // tag 21
    std::array<std::int32_t, 23> numbers{};
    float number18 = 100.0f;
    Jianpu jianpu;
    CGuitaBase guitar;
    OldDocument() { numbers[19] = 10; }
};

enum class OldReadResult {
    not_old,   // wrong magic or version
    read,
    script,   // a script document ("%LORV2")
    broken,   // an old document that ends early or holds impossible counts
};

// Fills doc (reset first) from the bytes of a whole file.
OldReadResult ReadOldDocument(std::string_view file, OldDocument& doc);
