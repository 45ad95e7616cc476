#pragma once
// Lyrics edited on screen: a new lyric line for a voice, and syllables set,
// inserted and deleted at a note. Each edit writes the lyric line back into
// the script in one undo group. Syllables are indexed by note number (the
// NOTE symbols before the column in its voice).
#include <string>
#include <string_view>
#include <vector>

// Splits typed GBK text into syllables: spaces separate; "*", "_", "|" and
// "-" at a syllable's start stand alone ("*" is stored as a blank " ", "-" as
// "^"); a word ends at a space, "*", "_", "|" or "-" (the "-" is consumed and
// the word gets "^"); "\-" is a plain "-"; "~" is dropped and joins what
// follows; a second Chinese character starts a new syllable unless joined.
std::vector<std::string> split_syllables(std::string_view text);

// The voice's lyric lines gain one with an empty syllable per note; the
// script gains its empty "w: " line. 1 done, 0 for a bad or tablature voice.
int AddLyricLine(int voice);
// Syllables of text inserted before the syllable of the note at column on
// lyric line (0-based); the later ones move on, past the last note when the
// verse is full (the script's lyric line then holds more words than notes).
// Returns column, or -1 (nothing changed) when column holds no NOTE or the
// line does not exist.
int SetSyllables(int column, int line, int voice, std::string_view text);
// An empty syllable inserted at the note of column. Returns the next NOTE's
// column (column itself when there is none), or -1.
int InsertEmptySyllable(int column, int line, int voice);
// The note's syllable removed; later syllables move one note earlier.
// Returns column, or -1 when the line does not exist.
int DeleteSyllable(int column, int line, int voice);
// DeleteSyllable on the NOTE before column (itself a NOTE). Returns that
// note's column, or -1.
int DeleteSyllableBefore(int column, int line, int voice);
