#pragma once
// MIDI-to-script converter: turns a Standard MIDI File into a score script of
// one staff voice per track with notes. It chooses a note unit and a tempo,
// quantises the notes to half units, guesses or takes the key, and writes
// bars of notes, chords, rests, ties and triplets. A conversion succeeds or
// fails as a whole; a failure never ends the program and leaves no file. A
// file with more tracks of notes than a score has voices, or a voice longer
// than the editor lays out, is refused with the reason.
#include "notation/score.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct MidiToScriptOptions {
    bool keep_short_notes = false;   // "-s": a note quantised to 0 gets one half unit
    bool key_given = false;          // "-k": else the key is guessed
    int key = 0;                     // sharps positive, flats negative, -6..6
    int meter_numerator = 4;         // "-m" n/d or C; 4/4 without it
    int meter_denominator = 4;
    int tempo = 0;   // "-Q": quarters per minute; 0 guesses the unit
};

struct MidiToScriptResult {
    bool ok = false;
    std::string script;    // GBK text, "\n" line ends
    std::string message;   // why it failed
};

// The script grows by at least one byte per step of the writer, so this also
// bounds the time a hostile file can take.
constexpr std::size_t midi_script_byte_limit = 8u << 20;
// The most symbols (notes, rests, chords and bars) a converted voice may
// hold. The engine takes a voice beyond max_symbols with a console message,
// and a voice of this many plain eighths still fits the 300 lines the page
// view sets; a note held for hours would make millions. A conversion beyond
// it is refused, before anything is written.
constexpr int midi_voice_symbol_limit = 8 * max_symbols;

// Folds a key signature into -6..6 modulo 12.
int fold_key_signature(int key);
// "n/d" or "C"; an empty result is success, otherwise the failure's message.
std::string parse_meter(std::string_view text, int& numerator, int& denominator);

// Converts the bytes of a MIDI file; input_name is the file's path as the
// script names it (GBK).
MidiToScriptResult convert_midi_to_script(std::string_view midi_bytes, std::string_view input_name,
                                          const MidiToScriptOptions& options);

// Reads the argument list ("-f" IN, "-o" OUT, "-s", "-k" N, "-m" N/D, "-Q"
// N; each found anywhere in the list, a value is the argument after it; the
// first argument is a program name). Empty on success.
std::string parse_midi_to_script_arguments(const std::vector<std::string>& arguments, MidiToScriptOptions& options,
                                           std::string& input_path, std::string& output_path);

// The whole conversion as the import runs it: reads the "-f" file, converts,
// and replaces the "-o" file through a temporary file. Paths are local 8-bit.
MidiToScriptResult midi_to_script(const std::vector<std::string>& arguments);
