#pragma once
// Line reading for the chord library and the tablature import.
#include <cstdio>
#include <string>

// Reads one line of at most size - 1 bytes (a longer line comes in pieces)
// and removes its line end, "\n" or "\r\n". Returns the remaining length, or
// -1 at the end of the file (or when size < 2, which could read nothing).
int ReadTextLine(std::FILE* file, char* buffer, int size);

// Reads one whole line, however long, without its line end; false at the end
// of the file.
bool ReadWholeTextLine(std::FILE* file, std::string& line);
