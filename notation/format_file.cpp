// Format lines and format files: a keyword, then a value read by the reader of
// the keyword's kind into the field of the same name.
#include "notation/format_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "notation/diagnostics.h"
#include "notation/engine_setup.h"
#include "notation/format.h"
#include "notation/input_limits.h"
#include "notation/output_channel.h"
#include "platform/console.h"
#include "platform/gbk.h"
#include "platform/numbers.h"

namespace {

// At most this many lines of a file are read, blank and comment lines included; later ones are not
// looked at.
constexpr int format_file_line_limit = 200;
constexpr std::size_t format_line_capacity = 40001;

// GBK bytes above 127 may be negative as char, which the isspace family does not allow, so the
// four blanks are compared directly. The second byte of a GBK character is never below 0x40, so no
// blank can match inside one.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The next blank-delimited word of text at pos; pos moves behind it.
std::string_view next_word(std::string_view text, std::size_t& pos)
{
    while (pos < text.size() && is_blank(text[pos]))
        ++pos;
    std::size_t start = pos;
    while (pos < text.size() && !is_blank(text[pos]))
        ++pos;
    // At the end of the text start equals text.size(), which substr allows, and the word comes
    // back empty. Callers take an empty word as "nothing there".
    return text.substr(start, pos - start);
}

using Kind = FormatValueKind;

// One row of the keyword table. The kind decides which member pointer interpret_format_line
// follows: real for length and factor, whole for integer and flag, font for font. The other
// pointers stay null, so kind and pointer must agree; strictness has none because it writes two
// fields.
struct Keyword {
    const char* name;
    Kind kind;
    float FormatParams::*real = nullptr;
    int FormatParams::*whole = nullptr;
    FontSpec FormatParams::*font = nullptr;
};

#define LEN(f) \
    Keyword { #f, Kind::length, &FormatParams::f, nullptr, nullptr }
#define FAC(f) \
    Keyword { #f, Kind::factor, &FormatParams::f, nullptr, nullptr }
#define INT(f) \
    Keyword { #f, Kind::integer, nullptr, &FormatParams::f, nullptr }
#define FLAG(f) \
    Keyword { #f, Kind::flag, nullptr, &FormatParams::f, nullptr }
#define FONT(f) \
    Keyword { #f, Kind::font, nullptr, nullptr, &FormatParams::f }

const Keyword keywords[] = {
    LEN(pageheight),
    LEN(pagewidth),
    LEN(staffwidth),
    LEN(topmargin),
    LEN(botmargin),
    LEN(leftmargin),
    LEN(topspace),
    LEN(wordsspace),
    LEN(titlespace),
    LEN(subtitlespace),
    LEN(composerspace),
    LEN(musicspace),
    LEN(partsspace),
    LEN(staffsep),
    LEN(sysstaffsep),
    LEN(systemsep),
    LEN(vocalspace),
    LEN(textspace),
    LEN(indent),
    LEN(gchordspace),
    LEN(tabstemheight),
    LEN(tabbeamthickness),
    LEN(tabbeamspace),
    LEN(tabrhythmdotsize),
    LEN(tabrhythmdotspace),
    LEN(tabstringsep),
    LEN(chordgridheight),
    LEN(chordgridwidth),
    LEN(tab_btextspace),
    LEN(vocalsep),
    LEN(jpbeamspace),
    LEN(jpbeamthickness),
    LEN(jpextendthickness),
    LEN(jpoctavedotspace),
    LEN(jpoctavedotsize),
    LEN(jprhythmdotsize),
    LEN(jprhythmdotspace),
    LEN(jprhythmdotxshift),
    LEN(jprhythmdotyshift),
    LEN(jpbarlength),
    LEN(jpbaryshift),
    LEN(jphighoctavenotespace),
    LEN(jplowoctavenotespace),
    LEN(jpbeamnotespace),
    LEN(jplowoctavebeamspace),
    LEN(jpgracescale),
    LEN(jpgraceyshift),
    LEN(jpgracexshift),
    LEN(jpaccscale),
    LEN(jpkeysigxshift),
    LEN(jpkeysigyshift),
    LEN(jpkeysigwidth),
    LEN(jpwedgeyshift),
    LEN(jpwedgespread),
    LEN(staffwedgeyshift),
    LEN(staffwedgespread),
    FAC(scale),
    FAC(maxshrink),
    FAC(lineskipfac),
    FAC(parskipfac),
    FAC(strictness1),
    FAC(strictness2),
    Keyword{"strictness", Kind::strictness, nullptr, nullptr, nullptr},
    INT(barsperstaff),
    INT(barnumbers),
    INT(barnumberfirst),
    FLAG(showkeymeter),
    FLAG(showpagenumber),
    FLAG(showpattern),
    FLAG(showfinger),
    FLAG(showcheck),
    FLAG(showname),
    FLAG(showstroke),
    FLAG(titleleft),
    FLAG(titlecaps),
    FLAG(landscape),
    FLAG(stretchstaff),
    FLAG(stretchlast),
    FLAG(continueall),
    FLAG(breakall),
    FLAG(writehistory),
    FLAG(withxrefs),
    FLAG(oneperpage),
    FONT(titlefont),
    FONT(subtitlefont),
    FONT(vocalfont),
    FONT(partsfont),
    FONT(tempofont),
    FONT(textfont),
    FONT(composerfont),
    FONT(wordsfont),
    FONT(gchordfont),
    FONT(voicefont),
    FONT(barnumberfont),
    FONT(barlabelfont),
    FONT(indexfont),
    FONT(tabfont),
    FONT(jianpufont),
};

#undef LEN
#undef FAC
#undef INT
#undef FLAG
#undef FONT

// Matching is exact and case-sensitive: "Scale" or "scale:" finds nothing. The result points into
// the static table and stays valid for the whole run.
const Keyword* find_keyword(std::string_view name)
{
    for (const Keyword& k : keywords)
        if (name == k.name)
            return &k;
    return nullptr;
}

// A number word of a font line: "*" or a word without a number keeps the field.
template <typename T>
void font_field(std::string_view word, T& field, T lo, T hi, std::string_view what)
{
    if (word.empty() || word == "*")
        return;
    if constexpr (std::is_same_v<T, float>) {
        if (auto v = lorv::scan_double(word))
            field = keep_in_range(*v, lo, hi, what);
    } else {
        if (auto v = lorv::scan_int(word))
            field = keep_in_range(*v, lo, hi, what);
    }
}

bool is_one_of(std::string_view name, std::initializer_list<std::string_view> names)
{
    for (std::string_view n : names)
        if (name == n)
            return true;
    return false;
}

struct Range {
    float lo, hi;
};

// What each length may be: a page from one inch to the largest paper, margins
// within it, the small drawing sizes of tablature, chord grids and jianpu
// within a font's size, every other distance within the largest length.
Range length_range(std::string_view name)
{
    if (is_one_of(name, {"pagewidth", "pageheight"}))
        return {smallest_page_size, largest_page_size};
    if (name == "staffwidth")
        return {1.0f, largest_page_size};
    if (is_one_of(name, {"topmargin", "botmargin", "leftmargin"}))
        return {0.0f, largest_page_size / 2};
    // Prefixes cover whole groups, so a new length whose name starts with tab, jp, chordgrid or
    // staffwedge gets this range by itself. For a name shorter than the prefix, substr simply
    // yields the whole name, so "indent" matches nothing here and falls through to the last line.
    // Negative values pass, so a shift can go either way.
    if (name.substr(0, 3) == "tab" || name.substr(0, 2) == "jp" || name.substr(0, 9) == "chordgrid" ||
        name.substr(0, 10) == "staffwedge" || is_one_of(name, {"vocalsep", "gchordspace"}))
        return {-largest_font_size, largest_font_size};
    return {-largest_length, largest_length};
}

Range factor_range(std::string_view name)
{
    if (name == "scale")
        return {smallest_scale, largest_scale};
    if (name == "maxshrink")
        return {0.0f, 1.0f};
    // Ten letters match strictness, strictness1 and strictness2 alike, so the joint keyword and
    // the two single ones share a range.
    if (name.substr(0, 10) == "strictness")
        return {-10.0f, 10.0f};
    return {0.0f, largest_factor};
}

Range integer_range(std::string_view name)
{
    // barnumberfirst may be negative down to the count limit; the other integers stop at -1, the
    // value barnumbers has in the standard format.
    if (name == "barnumberfirst")
        return {-largest_count, largest_count};
    return {-1, largest_count};
}

}   // namespace

namespace {

// A number with its unit, in points, as read.
bool read_unit_length(std::string_view value, double& out)
{
    lorv::ParsedDouble number = lorv::parse_double_prefix(value);
    if (number.used == 0)
        return false;
    std::size_t pos = number.used;
    // next_word skips blanks, so "2cm" and "2 cm" both give 2 * 28.35 = 56.7. What follows the
    // unit is not read, but an unknown word in its place, as in "2 % note", refuses the value and
    // leaves out untouched.
    std::string_view unit = next_word(value, pos);
    double factor;
    if (unit.empty() || unit == "pt")
        factor = 1.0;
    else if (unit == "cm")
        factor = 28.35;
    else if (unit == "mm")
        factor = 2.835;
    else if (unit == "in")
        factor = 72.0;
    else
        return false;
    out = number.value * factor;
    return true;
}

}   // namespace

std::vector<std::string_view> format_keywords(FormatValueKind kind)
{
    std::vector<std::string_view> names;
    for (const Keyword& k : keywords)
        if (k.kind == kind)
            names.push_back(k.name);
    return names;
}

// Applies the wide general range, as there is no keyword to choose a narrower one. The length is
// kept as a double until it has been limited, so that the conversion to float does not overflow.
bool parse_unit_length(std::string_view value, float& out)
{
    double length = 0;
    if (!read_unit_length(value, length))
        return false;
    // The number readers saturate at the largest double; no float holds that.
    out = keep_in_range(length, -largest_length, largest_length, "length");
    return true;
}

bool parse_bool_word(std::string_view value, int& out)
{
    std::size_t pos = 0;
    std::string_view word = next_word(value, pos);
    // A missing word means yes: "landscape" alone on a line switches it on. An unknown word leaves
    // out untouched and returns false, so the flag in a format line keeps its old value.
    if (word.empty() || word == "1" || word == "yes" || word == "true")
        out = 1;
    else if (word == "0" || word == "no" || word == "false")
        out = 0;
    else
        return false;
    return true;
}

bool parse_float_at(std::string_view line, std::size_t position, float& out)
{
    // substr throws when the position is past the end; a position equal to the size is fine and
    // gives an empty text.
    if (position > line.size())
        return false;
    auto v = lorv::scan_double(line.substr(position));
    if (!v)
        return false;
    // Beyond a float's range the reading saturates rather than overflow.
    out = static_cast<float>(std::clamp(*v, -3.0e38, 3.0e38));
    return true;
}

bool parse_int_at(std::string_view line, std::size_t position, int& out)
{
    if (position > line.size())
        return false;
    auto v = lorv::scan_int(line.substr(position));
    if (!v)
        return false;
    out = *v;
    return true;
}

// Reads face, size, weight, italic, underline, charset and an optional box, in that order; "*" or
// a missing word keeps the field, so "* 14" changes the size alone. Valid fields are written as
// they are read, so a false result does not mean that spec is unchanged.
bool parse_font_spec(std::string_view line, std::size_t position, FontSpec& spec)
{
    // A position past the end is treated as an empty value: spec keeps its fields, and the result
    // is true.
    if (position > line.size())
        position = line.size();
    std::string_view value = line.substr(position);
    std::size_t pos = 0;
    while (pos < value.size() && is_blank(value[pos]))
        ++pos;
    std::string_view face;
    // Quotes let a face contain blanks. Without a closing quote the rest of the line is the face,
    // and no words are left for the other fields.
    if (pos < value.size() && value[pos] == '"') {
        ++pos;
        std::size_t close = value.find('"', pos);
        if (close == std::string_view::npos)
            close = value.size();
        face = value.substr(pos, close - pos);
        pos = close < value.size() ? close + 1 : close;
    } else {
        // No quotes: the face is the first word.
        face = next_word(value, pos);
    }
    if (!face.empty() && face != "*")
        lorv::gbk_copy(spec.face, sizeof spec.face, face);

    std::string_view words[6];
    for (auto& w : words)
        w = next_word(value, pos);
    // size starts as the old value so that "*" or a missing word asks for no change. A large
    // negative number is raised to -1 first, since a double outside float's range must not be
    // cast; -1 is still refused below.
    float size = spec.size;
    if (!words[0].empty() && words[0] != "*")
        if (auto v = lorv::scan_double(words[0])) {
            // Below or at 0 is refused; above the largest font it is kept to it.
            size = *v > largest_font_size ? keep_in_range(*v, 0.0f, largest_font_size, "font size")
                                          : static_cast<float>(std::max(*v, -1.0));
        }
    // The second test keeps the warning for real attempts. With an old size of 12, "0" is refused
    // and reported; with an old size of -1 and "*", set_font_size refuses -1 too, but no change
    // was asked for, so nothing is printed.
    if (!set_font_size(spec, size) && size != spec.size)
        print_warning("font size must be above 0, keeping the old size: ", words[0]);
    font_field(words[1], spec.weight, 0, 1000, "font weight");
    font_field(words[2], spec.italic, 0, 1, "font italic");
    font_field(words[3], spec.underline, 0, 1, "font underline");
    font_field(words[4], spec.charset, 0, 255, "font charset");
    bool good = true;
    // The word can only switch the box on; a line without it leaves box as it was.
    if (words[5] == "box") {
        spec.box = 1;
    } else if (!words[5].empty()) {
        print_warning("incorrect font spec: ", value);
        good = false;
    }
    // The face goes into FontNameTable while output_header_written is still false, even if this
    // line kept the old one. spec.face is passed, not the word read, so the name is listed as it
    // was stored.
    if (!output_header_written)
        add_font_name(spec.face);
    return good;
}

// Returns 1 for "end" alone, which tells read_format_file_native to stop; blank lines, % lines,
// unknown keywords and refused values all give 0, and reading goes on.
int interpret_format_line(std::string_view line, FormatParams& fmt)
{
    std::size_t pos = 0;
    std::string_view keyword = next_word(line, pos);
    if (keyword.empty() || keyword[0] == '%')
        return 0;
    if (engine_options.verbose >= 6)
        lorv::console_printf("Interpret format line: %.*s\n", static_cast<int>(line.size()), line.data());
    if (keyword == "end")
        return 1;
    const Keyword* k = find_keyword(keyword);
    if (!k)
        return 0;
    std::string_view value = line.substr(pos);
    switch (k->kind) {
    case Kind::length: {
        double length = 0;
        // read_unit_length is used, not parse_unit_length, so that the number is limited once and
        // by the keyword's own range: "topmargin 2cm" becomes 56.7, then is held between 0 and
        // half the largest page size.
        if (!read_unit_length(value, length))
            break;
        const Range r = length_range(k->name);
        fmt.*(k->real) = keep_in_range(length, r.lo, r.hi, k->name);
        break;
    }
    case Kind::factor: {
        float f = fmt.*(k->real);
        if (!parse_float_at(line, pos, f))
            break;
        // The scale divides every layout value: keep the old one rather than 0.
        if (k->real == &FormatParams::scale && !set_format_scale(fmt, f)) {
            print_warning("scale must be above 0, keeping the old scale: ", value);
            break;
        }
        // An accepted scale has already been stored by set_format_scale; the assignment below
        // replaces it with the value held within the factor's range.
        const Range r = factor_range(k->name);
        fmt.*(k->real) = keep_in_range(f, r.lo, r.hi, k->name);
        break;
    }
    case Kind::strictness: {
        float s = 0;
        if (!parse_float_at(line, pos, s))
            break;
        const Range r = factor_range(k->name);
        // One line sets both strictness fields, overriding an earlier strictness1 or strictness2
        // line; a later one overrides it in turn.
        fmt.strictness1 = fmt.strictness2 = keep_in_range(s, r.lo, r.hi, k->name);
        break;
    }
    case Kind::integer: {
        int n = 0;
        if (!parse_int_at(line, pos, n))
            break;
        const Range r = integer_range(k->name);
        fmt.*(k->whole) = keep_in_range(n, static_cast<int>(r.lo), static_cast<int>(r.hi), k->name);
        break;
    }
    case Kind::flag:
        parse_bool_word(value, fmt.*(k->whole));
        break;
    case Kind::font:
        parse_font_spec(line, pos, fmt.*(k->font));
        break;
    }
    return 0;
}

int read_format_file(std::string_view name, std::string_view folder, FormatParams& fmt)
{
    // The caller names the file: a bare name with no folder, else the folder's
    // file. A same-named file in the working directory is never looked at.
    std::string path;
    // A name starting with '/' is already a full path, so the folder is not put in front.
    if (folder.empty() || (!name.empty() && name[0] == '/')) {
        path = name;
    } else {
        path = folder;
        // Either separator at the end is accepted, so "fmt" and "fmt/" both lead to "fmt/a" for
        // the name "a".
        if (path.back() != '/' && path.back() != '\\')
            path += '/';
        path += name;
    }
    if (path.empty())
        return 0;
    return read_format_file_native(lorv::gbk_to_utf8(path), fmt);
}

// Lines are applied to fmt in file order, so a later line wins and fields the file does not name
// keep their values. Returns 1 once the file could be opened, whatever its lines held, and 0
// otherwise.
int read_format_file_native(std::string_view native_path, FormatParams& fmt)
{
    if (native_path.empty())
        return 0;
    // A string_view need not end in a zero, which fopen requires, hence the copy.
    std::FILE* file = std::fopen(std::string(native_path).c_str(), "r");
    if (!file)
        return 0;
    // The console takes GBK; a name it cannot show comes out with '?'.
    const std::string shown = lorv::utf8_to_gbk(native_path);
    if (engine_options.verbose >= 4)
        lorv::console_printf("Reading format file %s:\n", shown.c_str());
    lorv::console_printf("%s .. ", shown.c_str());
    std::string line;
    for (int n = 0; n < format_file_line_limit; ++n) {
        if (!read_line(line, format_line_capacity - 1, file))
            break;
        if (interpret_format_line(line, fmt) == 1)
            break;
    }
    std::fclose(file);
    return 1;
}

void print_font_spec(const char* label, const FontSpec& spec)
{
    lorv::console_printf("  %-14s %s %.1f %d %d %d %d", label, spec.face, spec.size, spec.weight, spec.italic,
                         spec.underline, spec.charset);
    if (spec.box)
        lorv::console_write(" box");
    lorv::console_write("\n");
}

// Prints a selection, not the whole record: the tab, jp and chordgrid metrics, tabfont and the
// show flags are absent, so the output cannot stand in for a full format file.
void print_format(const FormatParams& fmt)
{
    // The factor is 1 / 28.35, the inverse of the cm factor in read_unit_length: 595.35 points
    // print as 21.00cm.
    auto cm = [](float v) { return v * 0.03527336860670194; };
    // A non-zero flag prints as yes, and both words are ones parse_bool_word reads.
    auto yn = [](int v) { return v ? "yes" : "no"; };
    lorv::console_printf("\nFormat \"%s\":\n", fmt.name);
    lorv::console_printf("  pageheight     %.2fcm\n", cm(fmt.pageheight));
    lorv::console_printf("  pagewidth\t\t%.2fcm\n", cm(fmt.pagewidth));
    lorv::console_printf("  staffwidth     %.2fcm\n", cm(fmt.staffwidth));
    lorv::console_printf("  topmargin      %.2fcm\n", cm(fmt.topmargin));
    lorv::console_printf("  botmargin      %.2fcm\n", cm(fmt.botmargin));
    lorv::console_printf("  leftmargin     %.2fcm\n", cm(fmt.leftmargin));
    lorv::console_printf("  topspace       %.2fcm\n", cm(fmt.topspace));
    lorv::console_printf("  titlespace     %.2fcm\n", cm(fmt.titlespace));
    lorv::console_printf("  subtitlespace  %.2fcm\n", cm(fmt.subtitlespace));
    lorv::console_printf("  composerspace  %.2fcm\n", cm(fmt.composerspace));
    lorv::console_printf("  musicspace     %.2fcm\n", cm(fmt.musicspace));
    lorv::console_printf("  partsspace     %.2fcm\n", cm(fmt.partsspace));
    lorv::console_printf("  wordsspace     %.2fcm\n", cm(fmt.wordsspace));
    lorv::console_printf("  textspace      %.2fcm\n", cm(fmt.textspace));
    lorv::console_printf("  vocalspace     %.1fpt\n", fmt.vocalspace);
    lorv::console_printf("  staffsep       %.1fpt\n", fmt.staffsep);
    lorv::console_printf("  sysstaffsep    %.1fpt\n", fmt.sysstaffsep);
    lorv::console_printf("  systemsep      %.1fpt\n", fmt.systemsep);
    lorv::console_printf("  scale          %.2f\n", fmt.scale);
    lorv::console_printf("  maxshrink      %.2f\n", fmt.maxshrink);
    lorv::console_printf("  strictness1    %.2f\n", fmt.strictness1);
    lorv::console_printf("  strictness2    %.2f\n", fmt.strictness2);
    lorv::console_printf("  indent         %.1fpt\n", fmt.indent);
    print_font_spec("titlefont", fmt.titlefont);
    print_font_spec("subtitlefont", fmt.subtitlefont);
    print_font_spec("composerfont", fmt.composerfont);
    print_font_spec("partsfont", fmt.partsfont);
    print_font_spec("tempofont", fmt.tempofont);
    print_font_spec("vocalfont", fmt.vocalfont);
    print_font_spec("gchordfont", fmt.gchordfont);
    print_font_spec("textfont", fmt.textfont);
    print_font_spec("wordsfont", fmt.wordsfont);
    print_font_spec("voicefont", fmt.voicefont);
    print_font_spec("barnumberfont", fmt.barnumberfont);
    print_font_spec("barlabelfont", fmt.barlabelfont);
    print_font_spec("indexfont", fmt.indexfont);
    print_font_spec("jianpufont", fmt.jianpufont);
    lorv::console_printf("  lineskipfac    %.1f\n", fmt.lineskipfac);
    lorv::console_printf("  parskipfac     %.1f\n", fmt.parskipfac);
    lorv::console_printf("  barsperstaff   %d\n", fmt.barsperstaff);
    lorv::console_printf("  barnumbers     %d\n", fmt.barnumbers);
    lorv::console_printf("  landscape      %s\n", yn(fmt.landscape));
    lorv::console_printf("  titleleft      %s\n", yn(fmt.titleleft));
    lorv::console_printf("  titlecaps      %s\n", yn(fmt.titlecaps));
    lorv::console_printf("  stretchstaff   %s\n", yn(fmt.stretchstaff));
    lorv::console_printf("  stretchlast    %s\n", yn(fmt.stretchlast));
    lorv::console_printf("  writehistory   %s\n", yn(fmt.writehistory));
    lorv::console_printf("  continueall    %s\n", yn(fmt.continueall));
    lorv::console_printf("  breakall       %s\n", yn(fmt.breakall));
    lorv::console_printf("  oneperpage     %s\n", yn(fmt.oneperpage));
    lorv::console_printf("  withxrefs      %s\n", yn(fmt.withxrefs));
}
