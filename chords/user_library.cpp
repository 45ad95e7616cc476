#include "chords/user_library.h"

#include "chords/chord_definition.h"
#include "notation/diagnostics.h"
#include "platform/console.h"
#include "platform/file_replace.h"
#include "platform/gbk.h"

#include <QFile>

std::vector<ChordShape> UserChordLibrary;

namespace {

// A line of the file that is not a chord (a typo, a name the dictionary lacks,
// a blank line). It is written back in front of the chord it preceded, so a
// save never loses what the user wrote.
struct KeptLine {
    std::size_t before_chord;   // index of the chord it precedes
    std::string text;
    bool continues = false;   // a piece of a long line: no line end after it
};

// No chord definition comes near this; a longer line is read in pieces of
// this size, kept as they are and written back joined.
constexpr std::size_t max_line_bytes = 1024;

// Reads at most max_line_bytes of a line into piece, without its line end
// ("\n" or "\r\n"). ended tells whether the line ended (or the file did).
// False at the end of the file.
bool read_line_piece(std::FILE* file, std::string& piece, bool& ended)
{
    piece.clear();
    ended = true;
    int c = std::fgetc(file);
    if (c == EOF)
        return false;
    while (c != EOF && c != '\n') {
        piece += static_cast<char>(c);
        if (piece.size() >= max_line_bytes) {
            const int next = std::fgetc(file);
            if (next == '\n' || next == EOF)
                break;
            std::ungetc(next, file);
            ended = false;
            return true;
        }
        c = std::fgetc(file);
    }
    if (!piece.empty() && piece.back() == '\r')
        piece.pop_back();
    return true;
}
std::vector<KeptLine> kept_lines;

bool valid_index(int index) { return index >= 0 && static_cast<std::size_t>(index) < UserChordLibrary.size(); }

}   // namespace

std::string UserChordLibraryPath() { return program_file_path("UserLib.dat"); }

int ReadUserChordLines(std::FILE* file)
{
    int added = 0;
    if (!file)
        return 0;
    std::string line;
    bool ended = true;
    bool inside_long_line = false;
    while (read_line_piece(file, line, ended)) {
        ChordShape shape;
        const bool whole = ended && !inside_long_line;
        if (whole && ChordShapeFromDefinition(std::string_view(line.c_str()), shape)) {
            UserChordLibrary.push_back(shape);
            ++added;
        } else {
            kept_lines.push_back({UserChordLibrary.size(), line, !ended});
        }
        inside_long_line = !ended;
    }
    return added;
}

int LoadUserChordLibrary()
{
    const QByteArray path = QFile::encodeName(lorv::gbk_to_qstring(UserChordLibraryPath()));
    std::FILE* file = std::fopen(path.constData(), "r");
    if (!file)
        return 0;
    ReadUserChordLines(file);
    std::fclose(file);
    return 1;
}

std::string UserChordLibraryText()
{
    std::string text;
    for (std::size_t i = 0; i < UserChordLibrary.size(); ++i) {
        for (const KeptLine& kept : kept_lines)
            if (kept.before_chord == i)
                text += kept.text + (kept.continues ? "" : "\n");
        text += ChordLibraryLine(UserChordLibrary[i]) + "\n";
    }
    for (const KeptLine& kept : kept_lines)
        if (kept.before_chord >= UserChordLibrary.size())
            text += kept.text + (kept.continues ? "" : "\n");
    return text;
}

int SaveUserChordLibrary()
{
    const std::string path = UserChordLibraryPath();
    if (lorv::replace_file_contents(lorv::gbk_to_qstring(path), UserChordLibraryText()))
        return 1;
    lorv::console_printf("+++ cannot save the user chords to %s; the old file is kept\n", path.c_str());
    return 0;
}

void ClearUserChordLibrary()
{
    UserChordLibrary.clear();
    kept_lines.clear();
}

int AppendUserChord(const ChordShape& shape)
{
    UserChordLibrary.push_back(shape);
    UserChordLibrary.back().next = nullptr;
    return static_cast<int>(UserChordLibrary.size());
}

int EraseUserChord(int index)
{
    if (!valid_index(index))
        return 0;
    const auto at = static_cast<std::size_t>(index);
    UserChordLibrary.erase(UserChordLibrary.begin() + index);
    // Lines that preceded a later chord keep preceding it.
    for (KeptLine& kept : kept_lines)
        if (kept.before_chord > at)
            --kept.before_chord;
    return 1;
}

int GetUserChord(int index, ChordShape& shape)
{
    if (!valid_index(index))
        return 0;
    shape = UserChordLibrary[static_cast<std::size_t>(index)];
    return 1;
}

int SwapUserChords(int i, int j)
{
    if (!valid_index(i) || !valid_index(j))
        return 0;
    std::swap(UserChordLibrary[static_cast<std::size_t>(i)], UserChordLibrary[static_cast<std::size_t>(j)]);
    return 1;
}
