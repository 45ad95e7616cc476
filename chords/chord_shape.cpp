/*
 * Sets a ChordShape to its blank state and moves names in and out of its fixed field; reading is
 * bounded, so a field without a terminating zero yields all 12 bytes.
 */
#include "chords/chord_shape.h"

#include "platform/gbk.h"

#include <cstring>

void InitChordShape(ChordShape& shape)
{
    shape.next = nullptr;
    shape.name[0] = '\0';
    shape.base_fret = 1;
    for (int i = 0; i < chord_string_count; ++i) {
        shape.frets[i] = -1;
        shape.fingers[i] = 0;
    }
    shape.is_definition = 1;
    shape.kind = 1;
}

void SetChordName(ChordShape& shape, std::string_view name) { lorv::gbk_copy(shape.name, sizeof shape.name, name); }

std::string_view ChordNameView(const ChordShape& shape)
{
    return std::string_view(shape.name, strnlen(shape.name, sizeof shape.name));
}
