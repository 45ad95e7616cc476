/*
 * Writes part of a voice as phone ringtone key text in one of four formats and cuts that text into
 * pages. ring_voice_symbols supplies a copy of the voice and ring_range an inclusive index range;
 * build_ring_text then reduces each note or rest with QuantizeRingNote, spells it with ring_token
 * and sets it in the columns given by ring_layout, between a title and two closing lines.
 * paginate_ring_text works on any finished text and needs only a way to measure its wrapped
 * height. Lengths are ticks, 48 to a quarter.
 */
#include "midi/ringtone.h"

#include <algorithm>

#include "notation/tab_convert.h"
#include "notation/tab_parser.h"
#include "platform/gbk.h"

namespace {

// Titles and the closing lines are placed in a 50-column field.
constexpr int text_columns = 50;
// A tablature voice is written on the guitar's staff, an octave (7 steps)
// above the strings' sound; tab_to_pitch gives two octaves above the sound.
constexpr int tab_written_shift = 7;
constexpr int lowest_octave = -3, highest_octave = 3;

// Indexed by the value of RingFormat, so the order must follow that enumeration.
const char* const compatibility_lines_utf8[ring_format_count] = {
    "适用于Nokia(诺基亚)(3210/3310/8250)",
    "适用于Siemens(西门子)C25/C2588/3508i/3518i",
    "适用于Motorola(摩托罗拉)V998++/V3688X/L2000i/T189",
    "适用于Ericsson(爱立信) GH398以后所有机型",
};
const char* const credit_line_utf8 = "由Lorv乐谱编辑器生成";

// Rounds down for a positive b, where plain division rounds towards zero: -1 / 7 gives -1, so the
// note just below middle C falls in the octave below.
int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

void append_spaces(std::string& out, int count)
{
    if (count > 0)
        out.append(static_cast<std::size_t>(count), ' ');
}

// Knows plain values only; dots are written by the caller, and any other length gives an empty
// code.
const char* nokia_duration(int length)
{
    switch (length) {
    case 192:
        return "1";
    case 96:
        return "2";
    case 48:
        return "4";
    case 24:
        return "8";
    case 12:
        return "16";
    case 6:
        return "32";
    default:
        return "";
    }
}

const char* siemens_duration(int length)
{
    switch (length) {
    case 192:
        return "(1/1)";
    case 96:
        return "(1/2)";
    case 48:
        return "(1/4)";
    case 24:
        return "(1/8)";
    case 12:
        return "(1/16)";
    case 6:
        return "(1/32)";
    default:
        return "";
    }
}

// A dot raises the code by one for halves, quarters and eighths; a whole note has one code with or
// without it, and sixteenths and thirty-seconds share code 1.
const char* motorola_duration(int length, bool dotted)
{
    switch (length) {
    case 192:
        return "8";
    case 96:
        return dotted ? "7" : "6";
    case 48:
        return dotted ? "5" : "4";
    case 24:
        return dotted ? "3" : "2";
    case 12:
    case 6:
        return "1";
    default:
        return "";
    }
}

}   // namespace

// Token width times tokens per line stays within the 50 text columns: 48 for the first format, 50
// for the others.
RingLayout ring_layout(RingFormat format)
{
    switch (format) {
    case RingFormat::nokia:
        return {6, 8};
    case RingFormat::siemens:
        return {10, 5};
    case RingFormat::motorola:
        return {5, 10};
    case RingFormat::ericsson:
        return {5, 10};
    }
    return {5, 10};
}

// Returns the scale step, 1 (c) to 7 (b), or 0 for anything but a note. On return pitch holds the
// octave relative to middle C, no longer a pitch, and length a plain note value.
int QuantizeRingNote(int type, int& pitch, int& length)
{
    int step = 0;
    if (type == NOTE) {
        // Pitch 30 gives 29 mod 7 = 1, a c; pitch 29 gives 0, which becomes 7, a b. The added 7
        // keeps the remainder of a low pitch from going negative.
        step = ((pitch - 1) % 7 + 7) % 7;
        if (step == 0)
            step = 7;
        pitch = floor_div(pitch - middle_c_pitch, 7);
    } else if (type == REST) {
        pitch = 0;
    } else {
        return 0;
    }
    // Takes the largest bound not above the length, so a triplet quarter of 32 becomes 24. Lengths
    // under 3 or from 192 up pass unchanged.
    if (length >= 3 && length < 192) {
        static const int bounds[] = {3, 6, 12, 24, 48, 96};
        int bucket = 3;
        for (int b : bounds)
            if (length >= b)
                bucket = b;
        // Between a dotted half and a whole note the whole note is nearer.
        length = length >= 144 ? 192 : bucket;
    }
    return step;
}

std::string ring_token(RingFormat format, int step, int octave, int length, bool sharp, bool dotted)
{
    const bool note = step >= 1 && step <= 7;
    octave = std::clamp(octave, lowest_octave, highest_octave);
    std::string t;
    switch (format) {
    case RingFormat::nokia:
        t += nokia_duration(length);
        if (!note)
            return t + "-";
        if (dotted)
            t += '.';
        if (sharp)
            t += '#';
        t += "cdefgab"[step - 1];
        // This format has three octave digits, so everything above the middle octave shares 3.
        t += octave < 0 ? '1' : octave == 0 ? '2' : '3';
        return t;
    case RingFormat::siemens:
        if (!note)
            return std::string("P") + siemens_duration(length);
        // Step 7 is H, the German name of b.
        t += "CDEFGAH"[step - 1];
        if (sharp)
            t += "Is";
        t += octave < 0 ? '1' : octave == 0 ? '2' : octave == 1 ? '3' : '4';
        t += siemens_duration(length);
        return t;
    case RingFormat::motorola:
        if (!note)
            return std::string("R") + motorola_duration(length, dotted);
        t += "CDEFGAB"[step - 1];
        if (octave < 0)
            t += '-';
        else if (octave > 0)
            t += '+';
        if (sharp)
            t += '#';
        t += motorola_duration(length, dotted);
        return t;
    case RingFormat::ericsson:
        if (!note)
            return "p";
        if (octave > 0)
            t += '+';
        if (sharp)
            t += '#';
        // Letter case is the only mark of length here: capitals for anything longer than a
        // quarter.
        t += (length > quarter_length ? "CDEFGAB" : "cdefgab")[step - 1];
        return t;
    }
    return t;
}

std::string build_ring_text(RingFormat format, const std::vector<SymbolRecord>& symbols, int first, int last,
                            std::string_view title)
{
    static const std::string credit = lorv::utf8_to_gbk(credit_line_utf8);
    const RingLayout layout = ring_layout(format);
    std::string out;
    // Centres the title by its byte count, a double-byte GBK character taking two columns; a title
    // of 10 bytes gets 20 spaces, one wider than the field none.
    append_spaces(out, (text_columns - static_cast<int>(title.size())) / 2);
    out.append(title);
    out += "\r\n\r\n";

    const int n = static_cast<int>(symbols.size());
    // An empty or reversed range simply yields no tokens; title and closing lines are still
    // written.
    first = std::max(first, 0);
    last = std::min(last, n - 1);
    int count = 0;
    for (int i = first; i <= last; ++i) {
        const SymbolRecord& s = symbols[static_cast<std::size_t>(i)];
        if (s.type != NOTE && s.type != REST)
            continue;
        int pitch = 0, length = s.length, accidental = 0;
        // Of a chord only the first head is written, as a token holds one note.
        if (!s.heads.empty()) {
            pitch = s.heads[0].pitch;
            length = s.heads[0].length;
            accidental = s.heads[0].accidental;
        }
        // The length holds the dots; the codes take the plain value and a
        // dot mark. Quantised whole, a dotted half came out a dotted whole.
        if (s.dots > 0 && s.dots < 8)
            length = length * (1 << s.dots) / ((2 << s.dots) - 1);
        // A dotted quarter arrives here as 72 * 2 / 3 = 48, a double-dotted one as 84 * 4 / 7 =
        // 48.
        const int step = QuantizeRingNote(s.type, pitch, length);
        std::string token =
            ring_token(format, s.type == NOTE ? step : 0, pitch, length, accidental == ACC_SHARP, s.dots > 0);
        if (static_cast<int>(token.size()) < layout.token_width)
            token.append(static_cast<std::size_t>(layout.token_width) - token.size(), ' ');
        out += token;
        if (++count == layout.tokens_per_line) {
            out += "\r\n";
            count = 0;
        }
    }

    out += "\r\n\r\n";
    const std::string compatibility = lorv::utf8_to_gbk(compatibility_lines_utf8[static_cast<int>(format)]);
    // Both closing lines are padded on the left so that they end at column 50.
    append_spaces(out, text_columns - static_cast<int>(compatibility.size()));
    out += compatibility;
    out += "\r\n";
    append_spaces(out, text_columns - static_cast<int>(credit.size()));
    out += credit;
    return out;
}

RingRange ring_range(bool whole_voice, int count, int sel_start, int sel_end, int display_offset)
{
    if (whole_voice)
        return {0, count - 1};
    if (sel_start < 0 || sel_end < sel_start)
        return {0, -1};
    // sel_end is exclusive unless it equals sel_start, which means one symbol. A selection of 10
    // to 14 with display offset 8 gives 2 to 5, if the voice has that many symbols.
    const int last = sel_end > sel_start ? sel_end - 1 : sel_end;
    return {std::max(sel_start - display_offset, 0), std::min(last - display_offset, count - 1)};
}

std::vector<SymbolRecord> ring_voice_symbols(int voice)
{
    std::vector<SymbolRecord> out;
    if (voice < 0 || voice >= voice_capacity || static_cast<std::size_t>(voice) >= voice_symbols.size())
        return out;
    const std::vector<SymbolRecord>& source = voice_symbols[static_cast<std::size_t>(voice)];
    const int n = std::clamp(voice_table[voice].symbol_count, 0, static_cast<int>(source.size()));
    // Works on a copy because the tablature conversion below rewrites the symbols in place.
    out.assign(source.begin(), source.begin() + n);
    if (!is_tab_voice(voice))
        return out;
    tab_symbols_to_pitches(out, tab_written_shift);
    return out;
}

std::vector<RingPage> paginate_ring_text(std::string_view text, int page_width, int page_height,
                                         RingTextMeasure& measure)
{
    std::vector<RingPage> pages;
    std::size_t done = 0;
    while (done < text.size()) {
        const std::string_view rest = text.substr(done);
        const std::size_t r = rest.size();
        auto fits = [&](std::size_t n) { return measure.wrapped_height(rest.substr(0, n), page_width) <= page_height; };
        std::size_t n = r;
        if (!fits(r)) {
            // Bisects with lo known to fit (or 0) and hi known not to. This needs a height that
            // never shrinks as text is added.
            std::size_t lo = 0, hi = r;
            while (hi - lo > 1) {
                const std::size_t mid = lo + (hi - lo) / 2;
                if (fits(mid))
                    lo = mid;
                else
                    hi = mid;
            }
            // Takes one byte even when nothing fits, since a page of length 0 would keep the outer
            // loop from ending.
            n = lo == 0 ? 1 : lo;
        }
        // Pages are byte offset and length, and follow each other without gaps; empty text gives
        // no page.
        pages.push_back({done, n});
        done += n;
    }
    return pages;
}
