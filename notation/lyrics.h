#pragma once
// Lyric lines: "w:" (or "W:") gives one syllable per note of the music line
// above it, stored per voice and verse in lyrics_store.
#include <string_view>

// Reads the syllables of a lyric line into verse lyric_line_index of the
// current voice and advances lyric_line_index. Returns 1 when the line begins
// "w:" or "W:", else 0 (nothing read).
int parse_lyrics(std::string_view line);
// Forgets the note counts carried between the lyric lines of a voice (its
// symbols were made anew); voice -1 forgets them for every voice.
void forget_lyric_note_counts(int voice = -1);
