/*
 * Converts plain-text tablature to script text and inserts it into a voice. ConvertAsciiTab cuts
 * the text into lines and looks for blocks of six; a BlockReader walks the columns of a block from
 * left to right and appends a bar line or chord to the shared ConvertedTab for each event it
 * meets. Lines and names are views into the caller's text, which must live until the conversion
 * returns. The result owns its text, and its symbol count tells insert_converted_tab whether there
 * is anything to insert.
 */
#include "editing/tab_import.h"

#include <QFile>
#include <algorithm>
#include <vector>

#include "editing/edit_ops.h"
#include "notation/line_writers.h"
#include "notation/score.h"
#include "notation/symbol_writer.h"
#include "platform/gbk.h"

namespace {

constexpr int string_count = 6;
constexpr int muted_fret = 217;
// A fret is stored as this base plus its number: open string 97, fret 12 gives 109. Two digits
// reach 196 at most, so no fret meets muted_fret.
constexpr int fret_base = 97;

// The views point into text, so text must outlive them. Blank lines inside are kept, as they
// matter for the line above a block, but a final line end adds no empty line: "a\r\n\r\nb\n" gives
// "a", "" and "b".
std::vector<std::string_view> split_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_event(char c) { return is_digit(c) || c == 'x' || c == 'X' || c == '|' || c == '*'; }
bool is_string_letter(char c) { return (c >= 'A' && c <= 'G') || (c >= 'a' && c <= 'g'); }

bool begins_block(std::string_view line)
{
    return !line.empty() && (line[0] == '-' || (line.size() > 1 && is_string_letter(line[0]) && line[1] == '|'));
}

// The whole token has to match; another mix of signs, such as "|||", becomes BAR_NONE.
int bar_kind(std::string_view token)
{
    if (token == "|")
        return BAR_SINGLE;
    if (token == "||")
        return BAR_DOUBLE;
    if (token == "||*")
        return BAR_LEFT_REPEAT;
    if (token == "*||")
        return BAR_RIGHT_REPEAT;
    return BAR_NONE;
}

// Reads one block. strings must point to string_count lines in a row, and these lines, the text
// line and out must outlive the reader.
class BlockReader {
public:
    BlockReader(const std::string_view* strings, std::string_view text_line, int unit, int default_length,
                ConvertedTab& out)
        : strings_(strings), text_line_(text_line), unit_(unit), default_length_(default_length), out_(out)
    {
    }

    // Reads the block's events; true when any was converted.
    bool read()
    {
        bool any = false;
        std::size_t p = 0;
        // Finds the next column with an event on some string; the topmost such string decides
        // between bar and chord. The shortest line ends the block, as a column must exist on all
        // six. Both readers return a position beyond column, so the loop always moves on.
        while (p < strings_[0].size()) {
            std::size_t column = p;
            int top = -1;
            while (top < 0) {
                for (int k = 0; k < string_count; ++k)
                    if (column >= strings_[k].size())
                        return any;
                for (int k = 0; k < string_count && top < 0; ++k)
                    if (is_event(strings_[k][column]))
                        top = k;
                if (top < 0)
                    ++column;
            }
            const char c = strings_[top][column];
            p = c == '|' || c == '*' ? read_bar(top, column) : read_chord(column);
            any = true;
        }
        return any;
    }

private:
    // Past the end of a line this gives '\0', which is no digit and no dash, so lines of unequal
    // length need no further checks in read_chord.
    char at(int k, std::size_t column) const { return column < strings_[k].size() ? strings_[k][column] : '\0'; }

    void add_symbol(const SymbolRecord& s)
    {
        std::string piece;
        WriteTabSymbol(s, piece);
        out_.text += piece;
        ++out_.count;
    }

    std::size_t read_bar(int k, std::size_t column)
    {
        // Only the top string with the sign is read, up to its next dash, and the other strings
        // are taken to agree. In "E|---" the letter is no event, so the block opens with a single
        // bar.
        std::size_t end = column;
        while (end < strings_[k].size() && strings_[k][end] != '-')
            ++end;
        SymbolRecord bar = symbol_template;
        bar.type = BAR;
        bar.value_a = bar_kind(strings_[k].substr(column, end - column));
        bar.default_length = default_length_;
        add_symbol(bar);
        return end;
    }

    // Builds one note from the frets that start in this column. Its length comes from the dashes
    // that follow, so the time a note takes is read from the spacing, not from a sign.
    std::size_t read_chord(std::size_t column)
    {
        int frets[string_count];
        std::size_t width = 1;
        for (int k = 0; k < string_count; ++k) {
            frets[k] = -1;
            const char c = at(k, column);
            std::size_t w = 0;
            if (is_digit(c)) {
                frets[k] = c - '0';
                w = 1;
                if (is_digit(at(k, column + 1))) {
                    frets[k] = frets[k] * 10 + (at(k, column + 1) - '0');
                    w = 2;
                }
                frets[k] += fret_base;
            } else if (c == 'x' || c == 'X') {
                frets[k] = muted_fret;
                w = 1;
            }
            // The sign only widens the column, it is not stored: "12h-" has width 3. The widest
            // string sets where the dashes are counted from.
            if (w > 0 && at(k, column + w) != '-')
                ++w;   // a technique sign after the fret
            width = std::max(width, w);
        }
        std::size_t p = column + width;
        int dashes = 0;
        for (;;) {
            bool all = true;
            for (int k = 0; k < string_count && all; ++k)
                all = at(k, p) == '-';
            if (!all)
                break;
            ++dashes;
            ++p;
        }
        // Only columns with a dash on all six strings count. At the unit 1/8, which is 24, a
        // one-digit fret followed by three such columns gives 72.
        const int length = dashes * unit_;
        SymbolRecord note = symbol_template;
        note.type = NOTE;
        note.length = length;
        for (int k = 0; k < string_count; ++k) {
            if (frets[k] < 0)
                continue;
            NoteHead head;
            // In tablature heads pitch holds the string number, 1 for the top line, and accidental
            // the fret code.
            head.pitch = k + 1;
            head.accidental = frets[k];
            head.length = length;
            note.heads.push_back(head);
        }
        note.head_count = static_cast<int>(note.heads.size());
        note.beam_start = note.beam_end = 1;
        note.default_length = default_length_;
        // The name must start in the note's own column: with "C   Am" a fret in column 4 gets
        // "Am". A space there gives an empty name and no text. Columns are bytes, so a two-byte
        // GBK character takes two.
        if (column < text_line_.size()) {
            std::size_t end = text_line_.find(' ', column);
            if (end == std::string_view::npos)
                end = text_line_.size();
            const std::string_view name = text_line_.substr(column, end - column);
            if (!name.empty()) {
                lorv::gbk_copy(note.text, symbol_text_capacity, name);
                note.text_kind = 2;
            }
        }
        add_symbol(note);
        return p;
    }

    const std::string_view* strings_;
    std::string_view text_line_;
    int unit_;
    int default_length_;
    ConvertedTab& out_;
};

}   // namespace

int tab_unit_length(int entry)
{
    // Also covers the -1 of a combo box without a choice, which would otherwise leave the shift
    // meaningless. Entry 2 gives 192 >> 3 = 24.
    if (entry < 0 || entry >= tab_unit_entry_count)
        return 0;
    return whole_length >> (entry + 1);
}

ConvertedTab ConvertAsciiTab(std::string_view text, int unit_entry, int default_length)
{
    ConvertedTab out;
    const int unit = tab_unit_length(unit_entry);
    const std::vector<std::string_view> lines = split_lines(text);
    const int n = static_cast<int>(lines.size());
    int previous_end = 0;   // the text line above a block lies outside the block before
    for (int i = 0; i < n;) {
        if (!begins_block(lines[i])) {
            ++i;
            continue;
        }
        if (n - i < string_count)
            break;
        const std::string_view text_line = i > previous_end ? lines[i - 1] : std::string_view();
        if (BlockReader(&lines[i], text_line, unit, default_length, out).read())
            out.text += "\r\n";
        // Only the first line is tested by begins_block; the next five belong to the block
        // whatever they hold.
        i += string_count;
        previous_end = i;
    }
    return out;
}

bool read_tab_file(const std::string& path, std::string& text)
{
    QFile file(QString::fromLocal8Bit(path.c_str()));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    std::string read;
    for (std::string_view line :
         split_lines(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
        read.append(line);
        read += "\r\n";
    }
    text = std::move(read);
    return true;
}

int tab_import_default_length(int voice, int column)
{
    if (voice < 0 || voice >= voice_count)
        return 0;
    const std::vector<SymbolRecord>& sym = voice_symbols[voice];
    // A column past the stored symbols falls back to the meter as well.
    if (column > 0 && column - 1 < std::min(voice_table[voice].symbol_count, static_cast<int>(sym.size())))
        return sym[column - 1].default_length;
    return voice_table[voice].meter.default_length;
}

bool insert_converted_tab(int voice, int column, const ConvertedTab& tab)
{
    // The checks come before the group opens, so a refused call leaves no empty undo step.
    if (tab.count <= 0 || voice < 0 || voice >= voice_count || column < 0 || column >= voice_table[voice].symbol_count)
        return false;
    BeginScriptUndoGroup();
    const bool done = InsertAtSymbol(voice, column - 1, tab.text);
    EndScriptUndoGroup();
    return done;
}
