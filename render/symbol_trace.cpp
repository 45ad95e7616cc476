// Trace dump of a symbol vector.
#include <algorithm>
#include <string>

#include "notation/engine_setup.h"
#include "platform/console.h"
#include "render/geometry.h"
#include "render/geometry_range.h"

namespace {

// Writes a readable table of a symbol range to the console when the log level is above 10. Small
// helpers turn codes into signs or names, with a fallback for values outside their tables, so odd
// data still prints. print_symbol_list combines them into one row per symbol and changes nothing
// in the symbols.
char mark(int value)
{
    if (value == 0)
        return '-';
    if (value >= 1 && value <= 9)
        return static_cast<char>('0' + value);
    return '*';
}

const char* accidental_sign(int code)
{
    // Indexed by the accidental code; the range test keeps other values from reading past the
    // table.
    static const char* const signs[] = {"", "^", "=", "_", "^^", "__"};
    return code >= 0 && code <= 5 ? signs[code] : "?";
}

// One character per built-in decoration code; other codes show as '?'.
char decoration_char(int code)
{
    static const char chars[] = " ~.JMHuvRTK";
    return code >= 0 && code <= 10 ? chars[code] : '?';
}

const char* bar_name(int kind)
{
    static const char* const names[] = {"single",     "double",     "left repeat", "right repeat", "double repeat",
                                        "thick-thin", "thin-thick", "invisible",   "dashed"};
    // Kinds count from 1 while the table counts from 0, so kind 3 reads names[2], "left repeat".
    return kind >= 1 && kind <= 9 ? names[kind - 1] : "no line";
}

std::string clef_description(int clef_type)
{
    // The range tests rely on the clef constants of one family being consecutive. A type outside
    // the three ranges is shown as its number.
    if (clef_type >= CLEF_TREBLE && clef_type <= CLEF_TREBLE_DOWN8)
        return "CLEF  treble";
    if (clef_type >= CLEF_BASS && clef_type <= CLEF_BASS_DOWN8)
        return "CLEF  bass";
    if (clef_type >= CLEF_ALTO && clef_type <= CLEF_ALTOD2)
        return "CLEF  alto";
    return "CLEF  " + std::to_string(clef_type);
}

void print_heads(const SymbolRecord& s)
{
    // A head with accidental code 1, pitch 7 and length 48 prints as " ^7(48)".
    for (int h = 0; h < used_heads(s); ++h)
        lorv::console_printf(" %s%d(%d)", accidental_sign(s.heads[h].accidental), s.heads[h].pitch, s.heads[h].length);
}

void print_decorations(const SymbolRecord& s)
{
    // The count is kept within the code array, so a wrong value cannot lead to reading beyond it.
    // Codes 2 and 5 print as "  deco .H".
    const int count = std::clamp(s.decorations.count, 0, static_cast<int>(s.decorations.codes.size()));
    if (count == 0)
        return;
    std::string text = "  deco ";
    for (int k = 0; k < count; ++k)
        text.push_back(decoration_char(s.decorations.codes[k]));
    lorv::console_write(text);
}

}   // namespace

void print_symbol_list(int first, int end, const std::vector<SymbolRecord>& symbols)
{
    if (log_level <= 10)
        return;
    clamp_range(first, end, symbols);
    lorv::console_write("\n---------- Symbol list ----------\n");
    lorv::console_write("word  slur  eol  num  description\n");
    for (int i = first; i < end; ++i) {
        const SymbolRecord& s = symbols[i];
        lorv::console_printf(" %c %c   %c %c   %c  ", mark(s.beam_start), mark(s.beam_end), mark(s.slur_starts),
                             mark(s.slur_ends), mark(s.line_end));
        // The number is the index in the whole vector, not a count from first.
        lorv::console_printf("%4d  ", i);
        switch (s.type) {
        case HIDDEN:
            lorv::console_write("INVIS   ");
            break;
        case NOTE:
        case REST:
            lorv::console_write(s.type == NOTE ? "NOTE " : "REST ");
            print_heads(s);
            // The values are shown as stored: a q of 0 means that compute_symbol_times takes the
            // ratio from default_tuplet_q.
            if (s.tuplet_p != 0)
                lorv::console_printf("  (%d:%d:%d", s.tuplet_p, s.tuplet_q, s.tuplet_r);
            // The precision limits the read to the text field, even if no terminator is found in
            // it.
            if (s.text[0] != '\0')
                lorv::console_printf("  \"%.*s\"", symbol_text_capacity - 1, s.text);
            print_decorations(s);
            break;
        case BAR:
            // The kind comes from the symbol itself and not through layout_bar, so line-end
            // changes do not show here.
            lorv::console_printf("BAR  ======= %s", bar_name(s.value_a));
            if (s.value_b != 0)
                lorv::console_printf(", ending %d", s.value_b);
            // After compute_symbol_times this is the bar number, and 0 marks a bar that was not
            // counted.
            if (s.value_d != 0)
                lorv::console_printf(", t= %d", s.value_d);
            if (s.text[0] != '\0')
                lorv::console_printf("  \"%.*s\"", symbol_text_capacity - 1, s.text);
            print_decorations(s);
            break;
        case CLEF:
            lorv::console_write(clef_description(s.value_a));
            break;
        case TIMESIG:
            // The upper number is printed from the text, while compute_symbol_times reckons with
            // value_a.
            lorv::console_printf("TIMESIG  %.*s/%d", symbol_text_capacity - 1, s.text, s.value_b);
            break;
        case KEYSIG:
            lorv::console_printf("KEYSIG   %s %d to %d", s.value_d == 3 ? "flats" : "sharps", s.value_a, s.value_b);
            if (s.value_c <= s.value_b)
                lorv::console_printf(", neutrals from %d", s.value_c);
            break;
        case STAFF_END:
            lorv::console_write("STAFF END   ");
            break;
        default:
            lorv::console_write("UNKNOWN ");
            break;
        }
        lorv::console_printf("\t%d\n", s.clef_offset);
    }
}
