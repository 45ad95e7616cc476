#include "chords/user_library.h"

#include "chords/chord_definition.h"
#include "chords/replace_file.h"
#include "chords/text_line.h"
#include "notation/diagnostics.h"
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
};
std::vector<KeptLine> kept_lines;

bool valid_index(int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < UserChordLibrary.size();
}

}  // namespace

std::string UserChordLibraryPath()
{
    return program_file_path("UserLib.dat");
}

int ReadUserChordLines(std::FILE* file)
{
    int added = 0;
    std::string line;
    // Whole lines: a long line read in pieces would be split in two on save.
    while (ReadWholeTextLine(file, line)) {
        ChordShape shape;
        if (ChordShapeFromDefinition(std::string_view(line.c_str()), shape)) {
            UserChordLibrary.push_back(shape);
            ++added;
        } else {
            kept_lines.push_back({UserChordLibrary.size(), line});
        }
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
                text += kept.text + "\n";
        text += ChordLibraryLine(UserChordLibrary[i]) + "\n";
    }
    for (const KeptLine& kept : kept_lines)
        if (kept.before_chord >= UserChordLibrary.size())
            text += kept.text + "\n";
    return text;
}

int SaveUserChordLibrary()
{
    return write_file_replacing(UserChordLibraryPath(), UserChordLibraryText()) ? 1 : 0;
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
