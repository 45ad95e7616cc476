/*
 * Builds a text script from a parsed OldDocument by appending to one string in output order.
 * WriteOldDocumentScript writes the header, picks a one-voice or two-voice layout from the number
 * of guitar measures, then appends what WriteTabAsScript and WriteJianpuAsScript return. The
 * functions share no mutable state, but their length suffixes depend on the "L:" lines the header
 * writes: the numbered part counts in eighths, the tablature in quarters. Stored lengths are in
 * 1/192 of a whole note, so those units are 24 and 48.
 */
#include "app/old_document_convert.h"

#include <algorithm>
#include <numeric>
#include <vector>

std::pair<int, int> NormaliseFraction(int numerator, int denominator)
{
    // Widened first, since negating the smallest int would overflow in int.
    long long n = numerator, d = denominator;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    // The gcd is 0 for 0/0, so the test below also prevents a division by zero. 72/48 has gcd 24
    // and becomes 3/2.
    const long long g = std::gcd(n, d);
    if (g > 1) {
        n /= g;
        d /= g;
    }
    return {static_cast<int>(n), static_cast<int>(d)};
}

namespace {

std::string marker(int verse) { return std::to_string(verse) + "."; }

}   // namespace

// Stops at the first gap: "1.a3.c" counts as 1. Each search covers the whole text, so the markers
// need not stand in order.
int CountVerseMarkers(std::string_view text)
{
    int k = 0;
    while (text.find(marker(k + 1)) != std::string_view::npos)
        ++k;
    return k;
}

std::string GetVerseText(std::string_view text, int k)
{
    const std::size_t at = text.find(marker(k));
    if (at == std::string_view::npos)
        return {};
    // Two characters are a one-digit number and its dot. This fits the calls here, which ask for
    // verse 6 at most.
    const std::size_t start = std::min(text.size(), at + 2);
    // A missing next marker gives npos, which min turns into the end of the text. In "1.la2.lo"
    // verse 1 runs from 2 to 4 ("la") and verse 2 from 6 to 8 ("lo").
    const std::size_t end = std::min(text.size(), text.find(marker(k + 1), start));
    return std::string(text.substr(start, end - start));
}

namespace {

constexpr int max_verses = 6;
// Indexed by JianpuElement::value: 0 is a rest, 1 to 7 are C to B.
constexpr const char* letters = "zCDEFGAB";

// Bar codes 1 to 7 as written before a note and after one: the repeat, end
// and double bars alike, the endings 1 to 3 after a bar line of their own.
struct BarTexts {
    const char* before;
    const char* after;
};
// Indexed by code - 1, so the order of the entries is the meaning of the codes.
constexpr BarTexts bar_texts[] = {{"|:", "|:"}, {":|", ":|"}, {"|]", "|]"}, {"||", "||"},
                                  {"1", "|1"},  {"2", "|2"},  {"3", "|3"}};

const char* prefix_text(int code) { return code >= 1 && code <= 7 ? bar_texts[code - 1].before : ""; }
// Other codes still close the bar with a plain "|", while prefix_text adds nothing for them.
const char* suffix_text(int code) { return code >= 1 && code <= 7 ? bar_texts[code - 1].after : "|"; }

// The suffix is a multiple of the eighth (24) set by "L: 1/8": 48 gives "2", and a dotted 12 is
// 18/24, so "3/4". The dot is ignored from 96 up, and an unlisted length gets no suffix, which
// reads as one eighth.
const char* length_text(int length, bool dotted)
{
    switch (length) {
    case 6:
        return dotted ? "3/8" : "//";
    case 12:
        return dotted ? "3/4" : "/2";
    case 24:
        return dotted ? "3/2" : "";
    case 48:
        return dotted ? "3" : "2";
    case 96:
        return "4";
    case 144:
        return "6";
    case 192:
        return "8";
    default:
        return "";
    }
}

char letter(int value) { return value >= 0 && value <= 7 ? letters[value] : 'z'; }

}   // namespace

// Writes five bars to a line, followed by that line's "w:" lines. Each group is scanned twice:
// first to learn how many verses it has, then to write notes and words side by side.
std::string WriteJianpuAsScript(const Jianpu& part)
{
    std::string out;
    const std::vector<JianpuBar>& bars = part.bars;
    for (std::size_t group = 0; group < bars.size(); group += 5) {
        const std::size_t group_end = std::min(bars.size(), group + 5);
        int verses = 0;
        for (std::size_t b = group; b < group_end; ++b)
            for (const JianpuElement& e : bars[b].elements)
                verses = std::max(verses, CountVerseMarkers(e.annotation));
        verses = std::min(verses, max_verses);
        // Sized before any note is written, because each note below adds to every verse's line.
        std::vector<std::string> lyrics(static_cast<std::size_t>(verses));
        for (std::size_t b = group; b < group_end; ++b) {
            const JianpuBar& bar = bars[b];
            out += prefix_text(bar.prefix);
            int beat = 0;
            const std::vector<JianpuElement>& es = bar.elements;
            for (std::size_t i = 0; i < es.size(); ++i) {
                const JianpuElement& e = es[i];
                bool is_note = false;
                if (e.kind == JianpuElement::note || e.kind == JianpuElement::y_note) {
                    out.append(static_cast<std::size_t>(e.opening_slurs), '(');
                    if (e.accidental > 0)
                        out += '^';
                    else if (e.accidental < 0)
                        out += '_';
                    out += letter(e.value);
                    if (e.octave > 0)
                        out.append(static_cast<std::size_t>(e.octave), '\'');
                    else if (e.octave < 0)
                        out.append(static_cast<std::size_t>(-e.octave), ',');
                    out += length_text(e.length, e.dotted);
                    out.append(static_cast<std::size_t>(e.closing_slurs), ')');
                    beat += e.length;
                    // The count restarts at zero and drops any excess: lengths 24 and 48 reach 72,
                    // which writes one space and carries nothing over.
                    if (beat >= part.beat_length) {
                        out += ' ';
                        beat = 0;
                    }
                    is_note = e.value != 0;
                } else if (e.kind == JianpuElement::grace) {
                    out += '{';
                    out += letter(e.value);
                    // Takes the whole run of grace notes into one pair of braces, moving i along
                    // so the outer loop does not write them again.
                    while (i + 1 < es.size() && es[i + 1].kind == JianpuElement::grace)
                        out += letter(es[++i].value);
                    out += '}';
                    continue;   // a grace group adds no words
                } else {
                    // Brackets and bar markers write nothing here; bar lines come from the bar's
                    // prefix and suffix.
                    continue;
                }
                if (!is_note)
                    continue;
                for (int t = 1; t <= verses; ++t) {
                    // A verse of its own is written even when an earlier verse's marker is missing.
                    const std::string word = GetVerseText(e.annotation, t);
                    // The "*" holds the place of a note without a word, so later words stay under
                    // their own notes.
                    lyrics[static_cast<std::size_t>(t - 1)] += word.empty() ? "*" : word;
                }
            }
            out += suffix_text(bar.suffix);
        }
        out += '\n';
        // Lines after the last one with words say nothing.
        std::size_t keep = lyrics.size();
        // Every sounding note adds text to each verse, so a line is empty only when the group has
        // none, for instance when the markers stood on a rest.
        while (keep > 0 && lyrics[keep - 1].empty())
            --keep;
        for (std::size_t l = 0; l < keep; ++l)
            out += "w: " + lyrics[l] + "\n";
    }
    return out;
}

namespace {

// Measures in quarters (48), matching the "L: 1/4" written for the tablature voice: 24 gives "/",
// 48 nothing, 72 "*3/2" and 96 "*2".
std::string tab_length_text(int length)
{
    const auto [n, d] = NormaliseFraction(length, 48);
    if (d == 1)
        return n > 1 ? "*" + std::to_string(n) : std::string();
    if (n == 1 && d == 2)
        return "/";
    if (n == 1 && d == 4)
        return "//";
    return "*" + std::to_string(n) + "/" + std::to_string(d);
}

std::string tab_line(const CPeriod& period)
{
    std::string out;
    const std::vector<CNote>& notes = period.notes;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const CNote& note = notes[i];
        // Code 2 gives 48, a quarter; with a dot it becomes 72.
        int length = 192 >> note.duration_code;
        if (note.dotted)
            length = length * 3 / 2;
        // Each extension that follows lengthens this note by a quarter and is consumed here. A
        // quarter with one extension is 96, written "*2".
        while (i + 1 < notes.size() && notes[i + 1].kind == CNote::extension) {
            length += 48;
            ++i;
        }
        if (note.tuplet == 1)
            out += "(3";
        if (note.has_diagram)
            out += "\"" + note.diagram.name + "\"";
        const std::string len = tab_length_text(length);
        switch (note.kind) {
        case CNote::rest:
            out += "z" + len;
            break;
        case CNote::fretted: {
            // Two or more strings need brackets to sound together; with none played, nothing is
            // written.
            const auto played =
                std::count_if(note.frets.begin(), note.frets.end(), [](std::uint8_t f) { return f != 0; });
            if (played >= 2)
                out += '[';
            for (int s = 0; s < 6; ++s) {
                const std::uint8_t f = note.frets[static_cast<std::size_t>(s)];
                if (f == 0)
                    continue;
                out += static_cast<char>('a' + s);
                // Frets are stored plus one, as 0 means not played, so a stored 1 is the open
                // string "0". Quarter-length frets {0, 2, 3, 0, 0, 0} give "[b1c2]".
                out += f == CNote::muted ? std::string("x") : std::to_string(f - 1);
                out += len;
            }
            if (played >= 2)
                out += ']';
            break;
        }
        case CNote::stroke:
        case CNote::stroke2:
        case CNote::stroke3: {
            // The order of the two strings carries the direction, so it is read before they are
            // sorted into low and high.
            const bool down = note.first_string <= note.last_string;
            if (note.kind == CNote::stroke)
                out += down ? "U" : "V";
            else if (note.kind == CNote::stroke2)
                out += down ? "A" : "B";
            else
                out += down ? ".U" : ".V";
            out += '[';
            const int low = std::min(note.first_string, note.last_string);
            // The stored string numbers can reach 15, but only letters a to f stand for strings.
            const int high = std::min(5, std::max(note.first_string, note.last_string));
            for (int s = low; s <= high; ++s) {
                out += static_cast<char>('a' + s);
                out += 'x';
                out += len;
            }
            out += ']';
            break;
        }
        // Reached by an extension with no note before it in the measure, and by kinds without a
        // case above.
        default:
            break;
        }
    }
    return out + " |\n";
}

}   // namespace

std::string WriteTabAsScript(const CGuitaBase& part)
{
    std::string out;
    std::string previous;
    for (const CPeriod& period : part.periods) {
        // A copy measure repeats the last written line, also through several copies in a row. A
        // copy at the very start adds nothing, as previous is still empty.
        if (!period.copy)
            previous = tab_line(period);
        out += previous;
    }
    return out;
}

std::string WriteOldDocumentScript(const OldDocument& doc)
{
    std::string out = "%LORV2\n";
    out += "T: " + doc.title + "\n";
    // The label is spelled as GBK bytes to match the document's texts, which are copied through
    // unconverted.
    if (!doc.singer.empty())
        out += "T: \xD1\xDD\xB3\xAA " + doc.singer + "\n";   // "演唱 " (sung by)
    if (!doc.meter.empty())
        out += "M: " + doc.meter + "\n";
    out += "L: 1/8\n";
    for (const std::string& author : doc.authors)
        if (!author.empty())
            out += "C: " + author + "\n";
    if (!doc.instruction.empty())
        out += "I: " + doc.instruction + "\n";
    out += "K: " + doc.key + "\n";
    if (doc.guitar.periods.size() >= 2) {
        out += "V:1 style=tab clef=standardtab ins=24 vol=40 bracket=2\n";
        out += "V:2 style=jianpu ins=1 vol=100\n";
        // Overrides the header's 1/8 for this voice; tab_length_text relies on it.
        out += "[V:1]\n L: 1/4\n";
        out += WriteTabAsScript(doc.guitar);
        out += "[V:2]\n";
    } else {
        out += "V:1 style=jianpu\n[V:1]\n";
    }
    out += WriteJianpuAsScript(doc.jianpu);
    return out;
}
