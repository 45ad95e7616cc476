/*
 * Lays out a tune's heading from tune_info and current_format, and handles the title, parts and
 * tempo lines inside the tune body. draw_tune_heading first goes down through the titles and the
 * right-aligned composer lines, then makes sure the block is tall enough and climbs back with
 * negative skips to place the left-hand items from the bottom up. The drawing helpers do nothing
 * while measuring, but the vertical skips run in both passes; a skip made in only one of them
 * would make the measured height differ from the drawn one. write_tempo splits a tempo text into
 * items, tempo_item turns an item into a length and a rate, and draw_tempo_note draws them.
 */
#include "notation/heading.h"

#include "notation/engine_flags.h"
#include "notation/engine_setup.h"
#include "notation/format.h"
#include "notation/jianpu_key_label.h"
#include "notation/output_channel.h"
#include "notation/score.h"
#include "notation/script_reader.h"
#include "notation/text_measure.h"
#include "notation/text_output.h"
#include "platform/console.h"
#include "platform/gbk.h"
#include "platform/numbers.h"

#include <cstring>
#include <string>

namespace {

// Vertical gaps of the heading that are not format values (0.2 cm, 0.1 cm, 0.3 cm).
constexpr float heading_gap = 5.67f;
constexpr float tempo_line_gap = 2.84f;
constexpr float tempo_parts_gap = 8.505f;
// Longer tempo notes than this are taken for typing errors.
constexpr long long longest_tempo_note = 16 * 384;

// strnlen stops at the capacity, so a field that fills its array without a terminator is not read
// past its end. The view points into the tune's own storage and holds only until that field is
// rewritten.
std::string_view field(const char* text) { return std::string_view(text, strnlen(text, tune_field_capacity)); }

bool drawing() { return !measure_only; }

void select_font(const FontSpec& spec)
{
    if (drawing())
        text_output().setfont_spec(spec);
}

// The row was already chosen by the skip_vertical calls before it, so y is 0 here and in the
// centred and right-hand variants.
void draw_left(std::string_view text)
{
    if (!drawing())
        return;
    text_output().moveto(0, 0);
    text_output().rshow(text);
}

void draw_centred(std::string_view text)
{
    if (!drawing())
        return;
    text_output().moveto(current_format.staffwidth / 2, 0);
    text_output().cshow(text);
}

void draw_right(std::string_view text)
{
    if (!drawing())
        return;
    text_output().moveto(current_format.staffwidth, 0);
    text_output().lshow(text);
}

// Serves the main title and the subtitles, so titlecaps and titleleft apply to both.
void draw_title(std::string_view title)
{
    const std::string shown = current_format.titlecaps ? make_upper(title) : std::string(title);
    if (current_format.titleleft)
        draw_left(shown);
    else
        draw_centred(shown);
}

bool has_jianpu_voice()
{
    // The second bound keeps the index inside voice_table even if voice_count exceeds its
    // capacity.
    for (int v = 0; v < voice_count && v < voice_capacity; ++v)
        if (voice_table[v].style == STYLE_JIANPU)
            return true;
    return false;
}

// Call it with 1 and then with -1 around a drawing step, with scale and indent unchanged between;
// otherwise what follows stays shifted. Scale 0.75 and indent 20 move by 15 points.
void translate_by_indent(float sign)
{
    if (drawing())
        text_output().translate(sign * current_format.scale * current_format.indent, 0);
}

// Head kind, flags and dots of a length, as a note of that length is made,
// without the parser's messages (a tempo is no music line).
struct NoteShape {
    int head_kind = 1;
    int flags = 0;
    int dots = 0;
};

// Picks the largest base length b not above a, then looks for dots by exact ratio. With 48 as the
// base, 72 has one dot (3/2), 84 has two (7/4) and 90 has three (15/8). A length that fits no
// ratio, such as 60, is shown as its plain base note.
NoteShape note_shape(int a)
{
    NoteShape s;
    int b = 384;
    if (a >= 384) {
        b = 384;
        s.head_kind = 3;
    } else if (a >= 192) {
        b = 192;
        s.head_kind = 3;
    } else if (a >= 96) {
        b = 96;
        s.head_kind = 2;
    } else if (a >= 48) {
        b = 48;
    } else if (a >= 24) {
        b = 24;
    } else if (a >= 12) {
        b = 12;
    } else if (a >= 6) {
        b = 6;
    } else if (a >= 3) {
        b = 3;
    } else {
        b = 384;
        s.head_kind = 3;
    }
    switch (b) {
    case 24:
        s.flags = 1;
        break;
    case 12:
        s.flags = 2;
        break;
    case 6:
        s.flags = 3;
        break;
    case 3:
        s.flags = 4;
        break;
    default:
        s.flags = 0;
        break;
    }
    // The ratios are cross-multiplied so that integer division cannot make an inexact length look
    // dotted.
    if (2 * a == 3 * b)
        s.dots = 1;
    else if (4 * a == 7 * b)
        s.dots = 2;
    else if (8 * a == 15 * b)
        s.dots = 3;
    return s;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads the digits at text[i]; false when there are none.
bool read_digits(std::string_view text, std::size_t& i, int& value)
{
    const std::size_t start = i;
    long long v = 0;
    while (i < text.size() && is_digit(text[i])) {
        // Once v has nine digits, further ones are passed over but not added, so the result is at
        // most 999999999 and fits an int. The index still moves past them, and the caller finds
        // the character after the whole number.
        if (v < 100000000)
            v = v * 10 + (text[i] - '0');
        ++i;
    }
    value = static_cast<int>(v);
    return i > start;
}

// Length d (in 1/192) and beats per minute b of one tempo item; false when
// the item is skipped.
bool tempo_item(std::string_view item, const MeterRecord& meter, int& d, int& b)
{
    // The item must not be empty, because its first character is read below; write_tempo ensures
    // this by starting each item at a character that is not a space.
    const bool has_equals = item.find('=') != std::string_view::npos;
    // The C forms count in the default length. With a unit of 24, "C=100" gives d 24, "C2=100"
    // gives 48 and "C/4=100" gives 6.
    if (has_equals && (item[0] == 'C' || item[0] == 'c')) {
        const int unit = meter.default_length;
        std::size_t i = 1;
        const bool divided = i < item.size() && item[i] == '/';
        if (divided)
            ++i;
        int v = 0;
        const bool has_v = read_digits(item, i, v);
        // The equals sign must follow at once and have a digit after it. The length test comes
        // first, so neither character is read beyond the item.
        if (i + 1 >= item.size() || item[i] != '=' || !is_digit(item[i + 1]))
            return false;
        if (divided) {
            // A slash without a number halves the unit.
            if (!has_v)
                v = 2;
            if (v <= 0) {
                lorv::console_printf("Bad length divisor in tempo: %.*s\n", static_cast<int>(item.size()), item.data());
                return false;
            }
            // An uneven division is reported but still used, cut to an integer: 24 / 5 gives 4. If
            // the divisor exceeds the unit, d becomes 0 and the final test drops the item.
            if (unit % v != 0)
                lorv::console_printf("Bad length divisor in tempo: %.*s\n", static_cast<int>(item.size()), item.data());
            d = unit / v;
        } else {
            // Without digits v is 0 and the unit counts once. The product is formed in long long,
            // since a nine-digit factor would overflow int before the limit is checked.
            const long long n = v < 1 ? unit : static_cast<long long>(unit) * v;
            if (n > longest_tempo_note)
                return false;
            d = static_cast<int>(n);
        }
        ++i;
        read_digits(item, i, b);
        return d > 0;
    }
    if (has_equals && is_digit(item[0])) {
        std::size_t i = 0;
        int numerator = 0, denominator = 0;
        read_digits(item, i, numerator);
        if (i >= item.size() || item[i] != '/')
            return false;
        ++i;
        if (!read_digits(item, i, denominator) || denominator == 0)
            return false;
        b = 0;
        if (i < item.size() && item[i] == '=') {
            ++i;
            read_digits(item, i, b);
        }
        // At 192 to the whole note, "3/8=60" gives 3 * 192 / 8 = 72, a dotted quarter. The
        // division cuts, so a fraction below 1/192 becomes 0 and is rejected, as is a zero
        // numerator.
        const long long n = static_cast<long long>(numerator) * whole_length / denominator;
        if (n > longest_tempo_note)
            return false;
        d = static_cast<int>(n);
        return d > 0;
    }
    // A bare number is a rate for quarter notes, so "120" means the same as "1/4=120".
    if (!has_equals && is_digit(item[0])) {
        std::size_t i = 0;
        read_digits(item, i, b);
        d = quarter_length;
        return true;
    }
    return false;
}

void draw_tempo_note(int d, int b)
{
    if (!drawing())
        return;
    TextOutput& out = text_output();
    const NoteShape note = note_shape(d);
    // The note is drawn in its own units and shrunk to suit the text: a tempo font of size 12
    // gives a factor of 0.66.
    const float s = current_format.tempofont.size * 0.055f;
    out.gsave();
    out.scale(s, s);
    out.rmoveto(15, 3);
    const float ax = out.current_x();
    const float ay = out.current_y();
    out.set_glyph_anchor(ax, ay);
    if (note.head_kind == 3)
        out.draw_head_whole(ax, ay);
    else if (note.head_kind == 2)
        out.draw_head_open(ax, ay);
    else
        out.draw_head_filled(ax, ay);
    // w is the room needed to the right of the head: 4 for a plain note, the position of the last
    // dot for a dotted one, and at least 6 when there are flags.
    float w = 4;
    if (note.dots > 0) {
        // Dots start further out beside flags, and move on by 1 or 2 units for the open and whole
        // heads.
        float x = note.flags > 0 ? 12.0f : 8.0f;
        if (note.head_kind == 2)
            x += 1;
        else if (note.head_kind == 3)
            x += 2;
        for (int i = 0; i < note.dots; ++i) {
            out.draw_dot_at(x, 0);
            w = x;
            x += 3.5f;
        }
    }
    // More flags need a longer stem: 16 for none or one, then 19, 22 and 25 for two, three and
    // four.
    const float r = note.flags > 1 ? 3.0f * static_cast<float>(note.flags) - 3 + 16 : 16.0f;
    if (d < whole_length)
        out.draw_stem_up(ax, ay, r);
    if (note.flags >= 1 && note.flags <= 4) {
        out.draw_flags_up(note.flags, ax, ay, r);
        if (w < 6)
            w = 6;
    }
    out.grestore();
    // The scaling ended with grestore, so the advance is multiplied by s here. For a plain note at
    // font size 12 it is (4 + 18) * 0.66 = 14.52 points.
    out.rmoveto((w + 18) * s, 0);
    out.rshow(" = " + std::to_string(b));
}

}   // namespace

std::string make_upper(std::string_view text)
{
    std::string out(text);
    std::size_t i = 0;
    while (i < out.size()) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        // The second byte of a GBK pair can have the value of a lower-case letter, so the pair is
        // skipped whole; changing that byte would turn the character into another one.
        if (c & 0x80) {
            i += i + 1 < out.size() ? 2 : 1;   // a lone lead byte at the end is one byte
            continue;
        }
        if (c >= 'a' && c <= 'z')
            out[i] = static_cast<char>(c - 'a' + 'A');
        ++i;
    }
    return out;
}

// Goes through the text once, showing quoted words as they stand and drawing the items tempo_item
// accepts; others are dropped and leave no gap.
void write_tempo(std::FILE*, std::string_view text, const MeterRecord& meter)
{
    if (engine_options.verbose > 15)
        lorv::console_printf("write tempo <%.*s>\n", static_cast<int>(text.size()), text.data());
    select_font(current_format.tempofont);
    // Starts left of the margin to offset the lead-in of the first element: a quoted word moves
    // right by 6 and so begins at 1.
    if (drawing())
        text_output().moveto(-5, 0);
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        if (text[i] == '"') {
            const std::size_t close = text.find('"', i + 1);
            // A quote that is never closed runs to the end of the text.
            const std::size_t end = close == std::string_view::npos ? text.size() : close;
            const std::string_view inside = text.substr(i + 1, end - i - 1);
            if (drawing()) {
                text_output().rmoveto(6, 0);
                text_output().rshow(inside);
            }
            i = close == std::string_view::npos ? text.size() : close + 1;
            continue;
        }
        // Only a space ends an item, so a quoted word must be separated from the number before it
        // to be seen as one.
        std::size_t end = text.find(' ', i);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view item = text.substr(i, end - i);
        i = end;
        int d = 0, b = 0;
        if (tempo_item(item, meter, d, b))
            draw_tempo_note(d, b);
    }
}

void draw_heading_key_meter()
{
    if (!drawing())
        return;
    TextOutput& out = text_output();
    out.setfont_spec(current_format.tempofont);
    const float size = current_format.tempofont.size;
    const float x = out.current_x();
    const float y = out.current_y();

    // Both symbols start as copies of the template, so the fields not set here hold its values and
    // nothing is left uninitialised.
    SymbolRecord key = symbol_template;
    key.type = KEYSIG;
    set_jianpu_key_label(key, current_key.signature);
    float k = 0;
    out.draw_jianpu_key(x, y, key, k);

    SymbolRecord meter = symbol_template;
    meter.type = TIMESIG;
    meter.value_a = current_meter.numerator;
    meter.value_b = current_meter.denominator;
    meter.value_c = current_meter.kind;
    lorv::gbk_copy(meter.text, sizeof meter.text, std::to_string(current_meter.numerator));
    // k counts in font sizes, and one more is added as a gap: with k 3 and size 12 the meter
    // starts 48 points right of x.
    out.draw_jianpu_timesig(x + (k + 1) * size, meter);
}

void draw_tune_heading(std::FILE* stream)
{
    const FormatParams& f = current_format;
    const TuneInfo& t = tune_info;

    skip_vertical(f.titlespace + f.titlefont.size);
    select_font(f.titlefont);
    draw_title(field(t.t[0]));
    for (int n = 2; n <= 3 && n <= title_count; ++n) {
        skip_vertical(f.subtitlespace + f.subtitlefont.size);
        select_font(f.subtitlefont);
        draw_title(field(t.t[n - 1]));
    }

    const std::string_view origin = field(t.o);
    // The count is held to 0 to 5 because it indexes t.c in the loop below.
    const int composers = t.composer_count < 0 ? 0 : (t.composer_count > 5 ? 5 : t.composer_count);
    float used = 0;
    if (composers > 0 || !origin.empty()) {
        select_font(f.composerfont);
        skip_vertical(f.composerspace);
        // An origin without a composer still gets a line of its own; otherwise the origin is
        // joined to the last composer.
        const int n = composers > 0 ? composers : 1;
        for (int i = 0; i < n; ++i) {
            skip_vertical(f.composerfont.size);
            std::string line(i < composers ? field(t.c[i]) : std::string_view());
            if (i == n - 1 && !origin.empty()) {
                line += " (";
                line += origin;
                line += ")";
            }
            draw_right(line);
        }
        used = static_cast<float>(n) * f.composerfont.size + f.musicspace;
    } else {
        skip_vertical(f.composerfont.size + f.composerspace);
        used = f.musicspace + f.composerfont.size;
    }

    const std::string_view parts = field(t.p);
    const std::string_view tempo = field(t.q);
    const std::string_view info = field(t.i);
    used += f.composerspace;
    skip_vertical(f.musicspace);
    // Compares the height taken by the composer lines with what parts and tempo need on the left.
    // With one composer, both fonts at 12 and partsspace 6, used has 12 where needed has 36, so 24
    // points are added.
    float needed = f.musicspace + f.composerspace;
    if (!parts.empty())
        needed += f.partsfont.size + f.partsspace;
    if (!tempo.empty())
        needed += f.partsfont.size + f.partsspace;
    if (needed > used)
        skip_vertical(needed - used);

    // From here the position climbs from the bottom of the block: information line, key and meter,
    // tempo, then parts on top. The positive skips at the end bring it down again.
    if (!info.empty()) {
        skip_vertical(-heading_gap);
        select_font(f.composerfont);
        draw_left(info);
        skip_vertical(-f.composerfont.size);
    }

    // Kept in a variable because the same condition must decide the climb here and the matching
    // descent below.
    const bool key_meter = f.showkeymeter && has_jianpu_voice();
    if (key_meter) {
        skip_vertical(-heading_gap);
        translate_by_indent(1);
        draw_heading_key_meter();
        translate_by_indent(-1);
        skip_vertical(-2 * f.tempofont.size);
    }

    if (!tempo.empty()) {
        skip_vertical(-heading_gap);
        translate_by_indent(1);
        write_tempo(stream, tempo, current_meter);
        translate_by_indent(-1);
        skip_vertical(-f.tempofont.size);
    }
    if (!parts.empty()) {
        skip_vertical(-f.partsspace);
        select_font(f.partsfont);
        draw_left(parts);
        skip_vertical(f.partsspace);
    }
    // The tempo climbed by its font size and 5.67 points but goes down by its font size and 8.505,
    // which leaves 2.835 points of extra space below it.
    if (!tempo.empty())
        skip_vertical(f.tempofont.size + tempo_parts_gap);

    if (key_meter)
        skip_vertical(2 * f.tempofont.size + heading_gap);
    if (!info.empty()) {
        skip_vertical(heading_gap);
        skip_vertical(f.textfont.size);
    }
}

void skip_topspace()
{
    if (!engine_options.page_framing_off)
        skip_vertical(current_format.topspace);
}

void write_inside_title()
{
    // The newest title is at title_count - 1; the test keeps that index within the three entries
    // the heading uses.
    if (title_count < 1 || title_count > 3)
        return;
    const std::string_view title = field(tune_info.t[title_count - 1]);
    if (engine_options.verbose > 15)
        lorv::console_printf("write inside title <%.*s>\n", static_cast<int>(title.size()), title.data());
    if (title.empty())
        return;
    skip_vertical(current_format.subtitlefont.size + heading_gap);
    select_font(current_format.subtitlefont);
    skip_vertical(current_format.musicspace + heading_gap);
}

void write_parts()
{
    const std::string_view parts = field(tune_info.p);
    // Returns before any skip, so an empty parts field takes no height.
    if (parts.empty())
        return;
    skip_vertical(current_format.partsfont.size);
    select_font(current_format.partsfont);
    draw_left(parts);
    skip_vertical(current_format.partsspace);
}

void write_tempo_line(std::FILE* stream)
{
    skip_vertical(current_format.partsfont.size);
    // The C forms of a tempo depend on the default length, so a valid current voice supplies its
    // own meter and the tune's meter serves otherwise.
    const MeterRecord& meter = is_voice_index(current_voice) ? voice_table[current_voice].meter : current_meter;
    write_tempo(stream, field(tune_info.q), meter);
    skip_vertical(tempo_line_gap);
}
