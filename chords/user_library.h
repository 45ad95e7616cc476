#pragma once
// The user's chords of "UserLib.dat" in the program's folder, one definition
// per line, in file order.
#include "chords/chord_shape.h"

#include <cstdio>
#include <string>
#include <vector>

extern std::vector<ChordShape> UserChordLibrary;

// The file's full path (GBK bytes).
std::string UserChordLibraryPath();

// 0 when the file cannot be opened, else reads it and returns 1.
int LoadUserChordLibrary();
// Appends every chord the file defines; returns how many. Lines that are not
// chords are kept in place, so a save writes them back as they were. A line
// is read 1024 bytes at a time: a longer one is no chord, and its pieces are
// kept and written back joined.
int ReadUserChordLines(std::FILE* file);
// Writes the library, and the kept lines, through a temporary file that
// replaces the old one only when written whole. 0 on failure (old file kept),
// which is also reported on the console.
int SaveUserChordLibrary();

// Empties the library and drops the kept lines.
void ClearUserChordLibrary();
// Returns the new count.
int AppendUserChord(const ChordShape& shape);
// 1, or 0 when index is not below the count.
int EraseUserChord(int index);
// 1 and a copy, or 0 (shape untouched) when index is not below the count.
int GetUserChord(int index, ChordShape& shape);
// 1, or 0 when either index is not below the count.
int SwapUserChords(int i, int j);

// The text SaveUserChordLibrary writes.
std::string UserChordLibraryText();
