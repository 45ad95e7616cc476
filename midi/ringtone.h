#pragma once
// Ring tones: one voice, or a run of its symbols, as the text that phones of
// four makers take when a melody is typed in by hand, and the pagination that
// prints such a text. Texts are GBK bytes with "\r\n" line ends.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "notation/score.h"

// In the order of the generator's model list.
enum class RingFormat { nokia = 0, siemens = 1, motorola = 2, ericsson = 3 };
constexpr int ring_format_count = 4;

struct RingLayout {
    int token_width;   // columns; a longer token is not cut
    int tokens_per_line;
};
RingLayout ring_layout(RingFormat format);

// Step 1..7 (C..B) of a note, 0 for a rest; pitch comes back as the octave
// (0 from middle C up to B, -1 the octave below, ...), length as the bucket
// the formats know: 3, 6, 12, 24, 48, 96, 192, or unchanged below 3 and from
// 192 up. Other types give step 0 with pitch and length untouched.
int QuantizeRingNote(int type, int& pitch, int& length);

// The token of one quantised note or rest before padding; octave -3..3.
std::string ring_token(RingFormat format, int step, int octave, int length, bool sharp, bool dotted);

// The whole text for the symbols first..last (both included, clipped to the
// vector; an empty range when last < first). Only NOTE and REST symbols
// count; each gives one token from its first head.
std::string build_ring_text(RingFormat format, const std::vector<SymbolRecord>& symbols, int first, int last,
                            std::string_view title);

// The symbols to convert, first..last of the caret row's voice, which holds
// count symbols: all of them for the whole voice; otherwise the selected
// display indices sel_start..sel_end - 1 less the row's display offset, or
// the one symbol at the caret when nothing is selected (sel_end equal to
// sel_start). Clipped to the voice; an empty range has last < first.
struct RingRange {
    int first;
    int last;
};
RingRange ring_range(bool whole_voice, int count, int sel_start, int sel_end, int display_offset);

// A copy of the voice's symbols whose heads hold staff pitches: a staff or
// numbered voice as it is; a tablature voice with every string and fret as
// its pitch on the guitar's written staff (an octave above the sound), a
// sharp as the written accidental. Empty for a voice outside the tables.
std::vector<SymbolRecord> ring_voice_symbols(int voice);

// Printing: the height that bytes take when wrapped (words broken at blanks,
// tabs expanded) into the given width, in device units.
class RingTextMeasure {
public:
    virtual ~RingTextMeasure() = default;
    virtual int wrapped_height(std::string_view bytes, int width) = 0;
};

struct RingPage {
    std::size_t start;   // byte offset
    std::size_t count;   // bytes, at least 1
};
// Each page takes the largest count of the bytes left whose wrapped height
// fits page_height (found by trying everything left first, then bisecting),
// or one byte when none fits. No pages for an empty text.
std::vector<RingPage> paginate_ring_text(std::string_view text, int page_width, int page_height,
                                         RingTextMeasure& measure);
