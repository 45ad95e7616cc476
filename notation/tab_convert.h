#pragma once
// Conversions of tablature symbols: the script texts of a string-fret pair and
// of a tie kind, and the pitched copy of a tablature voice that playback and
// the MIDI export read like a staff voice. Frets written "x" take the fret of
// the guitar chord named most recently above the voice.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "notation/score.h"

// The frets of a chord shape as the conversions read them.
struct TabChordFrets {
    int base_fret = 1;   // fret of the diagram's first row
    int frets[6] = {};   // string 6 first: -1 not played, 0 open, 1.. the row
};

// Looks a chord name up in the score's chord list, then in the dictionary;
// false when neither knows it. Notation cannot see the chord folder, so the
// chord folder registers the lookup at start-up; unset, no chord is known.
using TabChordLookup = std::function<bool(const char* name, TabChordFrets& out)>;
void set_tab_chord_lookup(TabChordLookup lookup);
bool find_tab_chord(const char* name, TabChordFrets& out);

// "a".."g" for strings 1..7 followed by the fret number, or by "x" for 217.
void fret_text(int string, int fret_code, std::string& out);
// 1 "-", 2 "-H-", 3 "-P-", 4 "-S-", anything else "".
void tie_kind_text(int kind, std::string& out);
// The fret each string (out[k - 1] for string k) sounds in the chord: the
// row plus the base fret less one; every string 0 without a chord.
void chord_fret_list(const TabChordFrets* chord, int out[6]);
// The staff pitch and sharp flag of string s (1..7) at fret f (standard
// tuning; string 7 is the low B of a seven-string guitar).
struct TabPitch {
    int pitch = 0;
    int sharp = 0;
};
TabPitch tab_to_pitch(int string, int fret);
// Every head's string and fret in symbols turned into a staff pitch (lowered by
// shift steps) and a sharp; muted strings sound the fret of the chord named
// before them.
void tab_symbols_to_pitches(std::vector<SymbolRecord>& symbols, int shift);
// A copy of the voice's laid-out symbols with every head's string and fret
// turned into a pitch and a sharp; 1, or 0 (out empty) for a voice that is not
// a tablature voice. The voice itself is not changed.
int tab_voice_to_pitches(int voice, std::vector<SymbolRecord>& out);
