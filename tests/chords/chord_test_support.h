/*
 * Gives the chord tests a fixture with a filled dictionary and helpers that build shapes and
 * compare them by value.
 */
#pragma once
// Shared pieces of the chord tests.
#include "chords/chord_shape.h"
#include "chords/dictionary.h"
#include "tests/engine_state_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

// The engine as started, with the built-in dictionary filled.
class WithDictionary : public EngineStateTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first; the dictionary is then filled only if none exists.
        EngineStateTest::SetUp();
        if (!ChordDictionary)
            FillChordDictionary();
    }
};

// Plain arrays would be compared by address in EXPECT_EQ; std::array compares the elements.
inline std::array<int, 6> frets_of(const ChordShape& s)
{
    return {s.frets[0], s.frets[1], s.frets[2], s.frets[3], s.frets[4], s.frets[5]};
}
inline std::array<int, 6> fingers_of(const ChordShape& s)
{
    return {s.fingers[0], s.fingers[1], s.fingers[2], s.fingers[3], s.fingers[4], s.fingers[5]};
}
inline std::array<int, 6> to_array(const int (&a)[6]) { return {a[0], a[1], a[2], a[3], a[4], a[5]}; }

inline ChordShape make_shape(const char* name, int base, std::array<int, 6> frets, int kind = 1)
{
    ChordShape s;
    // Initialising comes first, as the fields not set below, such as the fingers, keep its values.
    InitChordShape(s);
    SetChordName(s, name);
    s.base_fret = base;
    for (int i = 0; i < 6; ++i)
        s.frets[i] = frets[static_cast<std::size_t>(i)];
    s.kind = kind;
    return s;
}
