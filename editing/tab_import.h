#pragma once
// Plain-text guitar tablature into script text of a tablature voice: six
// lines of dashes (string 1 on top) with fret numbers where notes sound and
// "|" at bar lines, chord names on the line above. Each column event becomes
// a symbol, written by the tablature writer.
#include <string>
#include <string_view>

// Unit lengths of the dialog's combo entries "1/2" .. "1/64" (0..5).
constexpr int tab_unit_entry_count = 6;
constexpr int tab_default_unit_entry = 2;   // "1/8"
int tab_unit_length(int entry);             // 96, 48, 24, 12, 6, 3; 0 outside

struct ConvertedTab {
    std::string text;   // script text, "\r\n" after every block
    int count = 0;      // symbols converted
};

// Converts text (lines ended by "\n" or "\r\n"; GBK bytes) with the unit
// length of the combo entry; default_length goes into every symbol. A block
// starts at a line beginning with "-" or with a string letter (A..G, a..g)
// and "|"; a block with fewer than six lines left converts nothing.
ConvertedTab ConvertAsciiTab(std::string_view text, int unit_entry, int default_length);

// The lines of a "*.tab" file, each followed by "\r\n" (line ends of either
// kind dropped, lines kept whole). False when the file cannot be read.
bool read_tab_file(const std::string& path, std::string& text);

// The default length the import gives its symbols at voice column: that of
// the symbol before it, at column 0 the voice's meter default length.
int tab_import_default_length(int voice, int column);

// Inserts converted text after the token of the symbol before column, in one
// undo group. False (nothing changed) without symbols converted or when the
// text cannot be placed. The caller then rebuilds the score from the script.
bool insert_converted_tab(int voice, int column, const ConvertedTab& tab);
