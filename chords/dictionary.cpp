/*
 * Keeps the built-in chords in a singly linked list that this code owns, sorted by
 * CompareChordNames. FillChordDictionary empties the list and inserts the table one entry at a
 * time, and FreeChordDictionary deletes the entries, so pointers from FindDictionaryChord do not
 * survive either call.
 */
#include "chords/dictionary.h"

#include "chords/builtin_chords.h"

#include <cstring>

ChordShape* ChordDictionary = nullptr;

namespace {

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// b < any other character (the end included) < m < #
int name_class(char c)
{
    switch (c) {
    case 'b':
        return 0;
    case 'm':
        return 2;
    case '#':
        return 3;
    default:
        return 1;
    }
}

}   // namespace

// The first characters compare without case, the rest with it. Shared b, m and # are skipped, then
// the class of the next character decides before strcmp does, giving the order Cb, C, C7, Cm, C#.
// Only an equal b, m or # lets the loop go on, so it cannot run past a terminating zero.
int CompareChordNames(const char* a, const char* b)
{
    // Works on the characters read, never lowering the names in place.
    const signed char fa = static_cast<signed char>(lower_ascii(a[0]));
    const signed char fb = static_cast<signed char>(lower_ascii(b[0]));
    if (fa != fb)
        return fa - fb;
    if (a[0] == '\0')
        return 0;   // both empty
    for (std::size_t i = 1;; ++i) {
        const char x = a[i];
        const char y = b[i];
        if (x == y && (x == '#' || x == 'b' || x == 'm'))
            continue;
        const int cx = name_class(x);
        const int cy = name_class(y);
        if (cx != cy)
            return cx < cy ? -1 : 1;
        const int r = std::strcmp(a + i, b + i);   // unsigned byte order
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
}

void AddBuiltInChord(const char* name, int s6, int s5, int s4, int s3, int s2, int s1, int base_fret, int is_definition,
                     int kind)
{
    auto* entry = new ChordShape;
    SetChordName(*entry, name);
    const int frets[chord_string_count] = {s6, s5, s4, s3, s2, s1};
    for (int i = 0; i < chord_string_count; ++i) {
        entry->frets[i] = frets[i];
        entry->fingers[i] = 0;
    }
    entry->base_fret = base_fret == 0 ? 1 : base_fret;
    entry->is_definition = is_definition;
    entry->kind = kind;

    ChordShape** link = &ChordDictionary;
    // Stops at the first entry that is not smaller, so a repeated name goes in front of the older
    // one and is the one found. Holding the link itself makes insertion at the head no special
    // case.
    while (*link && CompareChordNames(entry->name, (*link)->name) > 0)
        link = &(*link)->next;
    entry->next = *link;
    *link = entry;
}

void FillChordDictionary()
{
    FreeChordDictionary();
    for (int i = 0; i < built_in_chord_count; ++i) {
        const BuiltInChord& c = built_in_chords[i];
        AddBuiltInChord(c.name, c.frets[0], c.frets[1], c.frets[2], c.frets[3], c.frets[4], c.frets[5], c.base_fret, 0,
                        c.kind);
    }
}

ChordShape* FindDictionaryChord(const char* name)
{
    if (!name)
        return nullptr;
    // Needs the exact bytes, so "c" does not find "C" although the two compare as equal in the
    // sort order.
    for (ChordShape* p = ChordDictionary; p; p = p->next)
        if (std::strcmp(p->name, name) == 0)
            return p;
    return nullptr;
}

void FreeChordDictionary()
{
    while (ChordDictionary) {
        ChordShape* next = ChordDictionary->next;
        delete ChordDictionary;
        ChordDictionary = next;
    }
}

int ChordDictionarySize()
{
    int n = 0;
    for (const ChordShape* p = ChordDictionary; p; p = p->next)
        ++n;
    return n;
}
