/*
 * Decodes an old binary score from memory into an OldDocument. ReadOldDocument checks the magic
 * and version, reads the tagged header values, then passes one shared OldArchive to the Serialize
 * methods of the parts, which pass it on to their members. The archive's position only moves
 * forward, so fields must be read in exactly the file's order, and values that are not kept must
 * still be read past. A read beyond the end throws OldArchiveEnd, which ReadOldDocument turns into
 * broken. The numbered notation takes further passes: ParseText turns its text into elements, and
 * BuildBars groups these into bars.
 */
#include "app/old_document_reader.h"

#include "platform/gbk.h"

#include <QString>
#include <cstring>

std::uint8_t OldArchive::byte()
{
    if (left() < 1)
        throw OldArchiveEnd{};
    return static_cast<std::uint8_t>(bytes_[at_++]);
}

std::uint16_t OldArchive::word()
{
    // Read in a statement of its own, because C++ does not fix which operand of | is evaluated
    // first. The bytes 34 12 must give 0x1234.
    const std::uint16_t low = byte();
    return static_cast<std::uint16_t>(low | (byte() << 8));
}

std::int32_t OldArchive::int32()
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(byte()) << (8 * i);
    return static_cast<std::int32_t>(value);
}

float OldArchive::float32()
{
    const auto bits = static_cast<std::uint32_t>(int32());
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string OldArchive::bytes(std::size_t count)
{
    if (count > left())
        throw OldArchiveEnd{};
    std::string out(bytes_.substr(at_, count));
    at_ += count;
    return out;
}

std::size_t OldArchive::length()
{
    const std::uint8_t first = byte();
    if (first < 0xFF)
        return first;
    const std::uint16_t wide = word();
    if (wide < 0xFFFF)
        return wide;
    // Taken as unsigned: a negative count becomes a huge one and fails the caller's check against
    // left().
    return static_cast<std::uint32_t>(int32());
}

std::string OldArchive::string()
{
    std::size_t count = byte();
    if (count == 0xFF) {
        const std::uint16_t wide = word();
        // The bytes FF FE FF 05 announce five UTF-16 characters: 0xFF leads to the 16-bit place,
        // 0xFFFE marks the encoding, and length() then reads the 5.
        if (wide == 0xFFFE) {
            const std::size_t characters = length();
            // Checked before the characters are read, so a huge count costs nothing.
            if (characters > left() / 2)
                throw OldArchiveEnd{};
            std::u16string utf16(characters, u'\0');
            for (char16_t& c : utf16)
                c = word();
            return lorv::qstring_to_gbk(QString::fromUtf16(utf16.data(), static_cast<qsizetype>(utf16.size())));
        }
        count = wide < 0xFFFF ? wide : static_cast<std::uint32_t>(int32());
    }
    return bytes(count);
}

namespace {

constexpr int start_length = 48;

// What the letters have set so far. It holds for the digits that follow until an unlisted
// character or a bracket resets it; only opening_slurs is used up by one digit. In "S12 3" the 1
// and 2 get length 12, and the 3 after the space gets 48 again.
struct Attributes {
    int length = start_length, octave = 0, accidental = 0, kind = JianpuElement::note;
    bool dotted = false;
    int opening_slurs = 0;
};

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The end of a braced text starting at open ("{"); a missing "}" runs to the end.
std::size_t brace_end(const std::string& text, std::size_t open)
{
    const std::size_t close = text.find('}', open + 1);
    return close == std::string::npos ? text.size() : close + 1;
}

// Elements that take no time in the bar count as 0. A dotted 48 gives 72, and the lengths
// ParseText sets are even, so the division loses nothing.
long long sounding(const JianpuElement& e)
{
    if (e.kind != JianpuElement::note && e.kind != JianpuElement::y_note)
        return 0;
    return e.dotted ? e.length * 3LL / 2 : e.length;
}

}   // namespace

bool Jianpu::ParseText()
{
    elements.clear();
    Attributes a;
    const std::string& t = text;
    std::size_t i = 0;
    while (i < t.size()) {
        const std::size_t start = i;
        const char c = upper(t[i++]);
        if (c == '(') {
            ++a.opening_slurs;
        } else if ((c >= '0' && c <= '7') ||
                   ((c == '8' || c == '9') &&
                    (a.kind == JianpuElement::bar_prefix || a.kind == JianpuElement::bar_suffix))) {
            JianpuElement e;
            e.kind = a.kind;
            e.value = c - '0';
            e.accidental = a.accidental;
            e.octave = a.octave;
            e.length = a.length;
            e.dotted = a.dotted;
            e.opening_slurs = a.opening_slurs;
            // Closing slurs count only directly after the digit; a ")" met on its own falls to the
            // default case below and resets the attributes.
            while (i < t.size() && t[i] == ')') {
                ++e.closing_slurs;
                ++i;
            }
            if (i < t.size() && t[i] == '{') {
                const std::size_t end = brace_end(t, i);
                // Leaves out the closing brace when there is one: "5{la}" and "5{la" both give
                // "la".
                const std::size_t inner_end = end > i + 1 && end <= t.size() && t[end - 1] == '}' ? end - 1 : end;
                e.annotation = t.substr(i + 1, inner_end - (i + 1));
                i = end;
            }
            e.text = t.substr(start, i - start);
            elements.push_back(std::move(e));
            a.opening_slurs = 0;
        } else if (c == '8' || c == '9') {
            // A bar-line digit outside a marker means nothing.
        } else if (c == 'B') {
            // B needs a character after it. As the last one it makes the whole text invalid, and
            // the elements already found are dropped.
            if (i >= t.size()) {
                elements.clear();
                return false;
            }
            const char next = t[i++];
            if (next == '(' || next == ')') {
                JianpuElement e;
                e.kind = JianpuElement::bracket;
                e.value = next == '(' ? 1 : 2;
                if (i < t.size() && t[i] == '{')
                    i = brace_end(t, i);
                e.text = t.substr(start, i - start);
                elements.push_back(std::move(e));
                a = Attributes{};
            }
        } else {
            // A letter overwrites what an earlier one set in the same field: "SA1" has length 24,
            // and "XX1" is still one octave up. Lengths are in 1/192 of a whole note, so 12 is a
            // sixteenth and three of 16 fill a quarter.
            switch (c) {
            case 'A':
                a.length = 24;
                break;
            case 'D':
                a.length = 6;
                break;
            case 'E':
                a.length = 96;
                break;
            case 'H':
                a.length = 16;
                break;
            case 'Q':
                a.length = 192;
                break;
            case 'S':
                a.length = 12;
                break;
            case 'W':
                a.length = 144;
                break;
            case 'C':
                a.octave = -1;
                break;
            case 'V':
                a.octave = -2;
                break;
            case 'X':
                a.octave = 1;
                break;
            case 'Z':
                a.octave = 2;
                break;
            case 'F':
                a.accidental = -1;
                break;
            case 'R':
                a.accidental = 1;
                break;
            case 'T':
                a.dotted = true;
                break;
            case 'G':
                a.kind = JianpuElement::grace;
                break;
            case 'Y':
                a.kind = JianpuElement::y_note;
                break;
            case 'P':
                a.kind = JianpuElement::bar_prefix;
                break;
            case 'N':
                a.kind = JianpuElement::bar_suffix;
                break;
            default:
                // Spaces and other unlisted characters end the run of attributes. A bar-line
                // marker needs this before the next note: in "P1 5" the 1 is a prefix code and the
                // 5 a note.
                a = Attributes{};
                break;
            }
        }
    }
    return true;
}

// Closes a bar when the running length reaches bar_length, or at a suffix marker. With a
// bar_length of 192, "1234N2" gives one complete bar of four quarters with suffix 2.
void Jianpu::BuildBars()
{
    bars.clear();
    JianpuBar bar;
    int pending_prefix = 0;
    long long sum = 0;
    auto end_bar = [&](int suffix) {
        if (bar.elements.empty())
            return;   // the prefix waits for the next bar
        long long filled = 0;
        for (const JianpuElement& e : bar.elements)
            filled += sounding(e);
        // Counted from the bar's own elements, so a bar that a marker closes early is stored as
        // not complete.
        bar.complete = filled == bar_length;
        bar.prefix = pending_prefix;
        bar.suffix = suffix;
        pending_prefix = 0;
        bars.push_back(std::move(bar));
        bar = JianpuBar{};
    };
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const JianpuElement& e = elements[i];
        if (e.kind == JianpuElement::bar_prefix) {
            // Kept until a bar ends: a later prefix replaces it, and one met in the middle of a
            // bar still goes to that bar.
            pending_prefix = e.value;
            continue;
        }
        if (e.kind == JianpuElement::bar_suffix) {
            end_bar(e.value);
            continue;
        }
        bar.elements.push_back(e);
        sum += sounding(e);
        // Only an element that takes time may fill a bar. Without the first test, a grace note or
        // bracket could close one when bar_length is 0.
        if (sounding(e) > 0 && sum == bar_length) {
            sum = 0;
            if (i + 1 < elements.size() && elements[i + 1].kind == JianpuElement::bracket)
                bar.elements.push_back(elements[++i]);
            int suffix = 0;
            // Taken here, because once the bar is closed the marker would meet an empty bar and
            // its code would be lost.
            if (i + 1 < elements.size() && elements[i + 1].kind == JianpuElement::bar_suffix)
                suffix = elements[++i].value;
            end_bar(suffix);
        }
    }
    // Notes left over at the end still make a bar; with none left this does nothing.
    end_bar(0);
}

void Jianpu::Serialize(OldArchive& archive)
{
    // bar_length must be known before BuildBars uses it. An invalid text does not make the file
    // broken: bars stays empty and reading goes on.
    unused = archive.int32();
    bar_length = archive.int32();
    text = archive.string();
    bars.clear();
    if (ParseText())
        BuildBars();
    elements.clear();
}

void ChordDiagram::Serialize(OldArchive& archive)
{
    const std::uint8_t first = archive.byte();
    root = first & 0x0F;
    kind = first >> 4;
    third = archive.byte();
    const std::uint8_t frets = archive.byte();
    // The low two bits give 3 to 6 frets, the next five the base fret: 0x06 means 5 frets and base
    // fret 1.
    frets_shown = (frets & 3) + 3;
    base_fret = (frets >> 2) & 0x1F;
    string_flags = archive.byte();
    // The low six bits tell which strings have a byte of their own below, the top two count the
    // barres: 0x45 means strings 0 and 2 and one barre.
    const std::uint8_t entries = archive.byte();
    for (int s = 0; s < 6; ++s) {
        has_entry[s] = (entries >> s) & 1;
        fret[s] = finger[s] = 0;
        if (has_entry[s]) {
            const std::uint8_t b = archive.byte();
            // Three bits each: 0x13 is fret 3, finger 2.
            fret[s] = b & 7;
            finger[s] = (b >> 3) & 7;
        }
    }
    // Two bits can say 3 while there are two entries: the third is read past
    // so the stream stays in step, and dropped.
    const int count = entries >> 6;
    barre_count = count < 2 ? count : 2;
    barre = {};
    for (int b = 0; b < count; ++b) {
        const std::uint16_t packed = archive.word();
        if (b < 2)
            for (int v = 0; v < 4; ++v)
                barre[b][v] = (packed >> (3 * v)) & 7;
    }
    // The field holds 16 bytes; a longer name is read past and cut (whole characters).
    name = lorv::gbk_cut(archive.bytes(archive.byte()), 16);
}

void CNote::Serialize(OldArchive& archive)
{
    // Kind, duration and tuplet, from the top bit down: 0x08 is a fretted note with duration code
    // 2, a quarter.
    const std::uint8_t a = archive.byte();
    kind = a >> 5;
    duration_code = (a >> 2) & 7;
    tuplet = a & 3;
    const std::uint8_t b = archive.byte();
    link = b >> 5;
    dotted = (b >> 4) & 1;
    has_diagram = (b >> 3) & 1;
    frets = {};
    first_string = last_string = 0;
    // The bytes that follow depend on kind: one per string for a fretted note, one holding both
    // ends for a stroke, none for the other kinds.
    if (kind == fretted) {
        const int count = b & 7;
        for (int k = 0; k < count; ++k) {
            const std::uint8_t s = archive.byte();
            const int string = s >> 5;
            // Adding 1 keeps 0 free for a string not played, and five bits reach at most 32 this
            // way, so no fret can be taken for muted. 0x43 is string 2, fret 3, stored as 4.
            // Strings 6 and 7 are read but dropped.
            const int code = s & 0x1F;
            if (string <= 5)
                frets[string] = code == 27 ? muted : static_cast<std::uint8_t>(code + 1);
        }
    } else if (kind == stroke || kind == stroke2 || kind == stroke3) {
        const std::uint8_t range = archive.byte();
        first_string = range >> 4;
        last_string = range & 0x0F;
    }
    text = archive.bytes(archive.byte());
    diagram = ChordDiagram{};
    if (has_diagram)
        diagram.Serialize(archive);
}

void CPeriod::Serialize(OldArchive& archive)
{
    const int count = archive.byte();
    notes.assign(static_cast<std::size_t>(count), CNote{});
    for (CNote& note : notes)
        note.Serialize(archive);
    const std::uint8_t f = archive.byte();
    copy = f & 1;
    code = (f >> 1) & 0x0F;
    has_diagram = (f >> 5) & 1;
    has_extra = (f >> 4) & 1;
    extra = has_extra ? archive.byte() : 0;
    const std::uint8_t t = archive.byte();
    // The upper five bits are the numerator, the lower three a power of two: 0x22 gives 4/4.
    numerator = t >> 3;
    denominator = 1 << (t & 7);
    diagram = ChordDiagram{};
    text.clear();
    // The stream holds a diagram or text here only for a copy; has_diagram alone adds no bytes.
    if (copy) {
        if (has_diagram)
            diagram.Serialize(archive);
        text = archive.bytes(archive.byte());
    }
}

void CGuitaBase::Serialize(OldArchive& archive)
{
    const std::int32_t count = archive.int32();
    if (count < 0)
        throw OldArchiveEnd{};
    periods.clear();
    // Grown one by one: a huge count in a short file ends at the file's end.
    for (std::int32_t p = 0; p < count; ++p) {
        CPeriod period;
        period.Serialize(archive);
        periods.push_back(std::move(period));
    }
    trailer1 = archive.byte();
    trailer2 = archive.byte();
}

OldReadResult ReadOldDocument(std::string_view file, OldDocument& doc)
{
    doc = OldDocument{};
    if (file.substr(0, 6) == "%LORV2")
        return OldReadResult::script;
    // The first byte is not compared: the magic fills bytes 1 to 9 and the values start at 10. The
    // size test also keeps substr(10) in range.
    if (file.size() < 10 || file.substr(1, 9) != "tamrosvik")
        return OldReadResult::not_old;
    OldArchive archive(file.substr(10));
    try {
        // Another version counts as not_old rather than broken, so read_and_convert reports no
        // failure for it.
        if (archive.int32() != 1)
            return OldReadResult::not_old;
        const std::int32_t header = archive.int32();
        if (header < 0)
            return OldReadResult::broken;
        // Each turn reads at least four bytes, so even the largest count stops at the file's end.
        for (std::int32_t h = 0; h < header; ++h) {
            const std::int32_t tag = archive.int32();
            switch (tag) {
            case 0:
                doc.title = archive.string();
                break;
            case 1:
                doc.text1 = archive.string();
                break;
            case 3:
                doc.text3 = archive.string();
                break;
            case 10:
                doc.text10 = archive.string();
                break;
            case 5:
                doc.key = archive.string();
                break;
            case 6:
                doc.authors[0] = archive.string();
                break;
            case 7:
                doc.authors[1] = archive.string();
                break;
            case 8:
                doc.authors[2] = archive.string();
                break;
            case 22:
                doc.authors[3] = archive.string();
                break;
            case 9:
                doc.meter = archive.string();
                break;
            case 20:
                doc.instruction = archive.string();
                break;
            case 21:
                doc.singer = archive.string();
                break;
            case 18:
                doc.number18 = archive.float32();
                break;
            case 2:
            case 4:
            case 11:
            case 12:
            case 13:
            case 14:
            case 15:
            case 16:
            case 17:
            case 19:
                doc.numbers[static_cast<std::size_t>(tag)] = archive.int32();
                break;
            default:
                break;
            }
        }
        const std::int32_t objects = archive.int32();
        if (objects < 0)
            return OldReadResult::broken;
        // A second part of the same kind replaces the first, because Serialize clears the bars or
        // periods it held.
        for (std::int32_t o = 0; o < objects; ++o) {
            const std::int32_t kind = archive.int32();
            if (kind == 0)
                doc.jianpu.Serialize(archive);
            else if (kind == 1)
                doc.guitar.Serialize(archive);
        }
    } catch (const OldArchiveEnd&) {
        // doc may be partly filled at this point; read_and_convert uses it only after read.
        return OldReadResult::broken;
    }
    return OldReadResult::read;
}
