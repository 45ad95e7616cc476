/*
 * Holds the chords defined by the current script and resolves names against them before the
 * dictionary. A definition is parsed, checked for a name already held, then appended; lookups scan
 * from the front.
 */
#include "chords/score_chords.h"

#include "chords/chord_definition.h"
#include "chords/dictionary.h"

std::vector<ChordShape> ScoreChordList;

namespace {

const ChordShape* find_in_score(const char* name)
{
    if (!name)
        return nullptr;
    for (const ChordShape& shape : ScoreChordList)
        if (ChordNameView(shape) == name)
            return &shape;
    return nullptr;
}

}   // namespace

int FindScoreChord(const char* name, ChordShape& shape)
{
    const ChordShape* found = find_in_score(name);
    if (!found)
        return 0;
    shape = *found;
    return 1;
}

void AppendScoreChord(const ChordShape& shape)
{
    // The source may be linked into another list. Order here comes from the vector, so the copied
    // link is cleared.
    ScoreChordList.push_back(shape);
    ScoreChordList.back().next = nullptr;
}

void ClearScoreChords() { ScoreChordList.clear(); }

int AddScoreChordDefinition(std::string_view text)
{
    ChordShape shape;
    if (!ChordShapeFromDefinition(text, shape))
        return 0;
    if (find_in_score(shape.name))
        return 0;
    AppendScoreChord(shape);
    return 1;
}

const ChordShape* FindChordForScore(const char* name)
{
    if (const ChordShape* found = find_in_score(name))
        return found;
    return FindDictionaryChord(name);
}
