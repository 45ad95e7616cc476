#pragma once
// The import of a Standard MIDI File as the current score: the user picks the
// file and may fix key, meter and tempo; the current document is offered for
// saving; the file is converted in memory; the script is written next to the
// MIDI file (same name, extension ".vqx"), after asking before an existing
// file is replaced, through a temporary file; then it is opened. Nothing is
// written when the conversion fails. The windows are behind the steps, so
// the order can be tested without them.
#include <QString>
#include <functional>
#include <string>
#include <vector>

// The fields of the options dialog, in its order.
struct MidiImportOptions {
    int key_index = 6;           // combo entry 0..12: key signature 6 - index
    int meter_denominator = 4;   // 1..64
    int meter_numerator = 4;     // 1..64
    int tempo = 120;             // 0..300
    int use_key = 0;
    int use_meter = 0;
    int use_tempo = 0;
};

// The converter's argument list: a program name, "-f" MIDI, "-o" OUT, "-s",
// then "-k" 6-index, "-m" n/d and "-Q" tempo for the boxes that are checked.
std::vector<std::string> midi_import_arguments(const std::string& midi_path, const std::string& output_path,
                                               const MidiImportOptions& options);

// The MIDI file's path with the extension of its file name replaced by
// ".vqx" (added when it has none); dots in folder names stay.
QString midi_import_output_path(const QString& midi_path);

struct MidiImportSteps {
    std::function<QString()> choose_midi_file;                  // empty: cancelled
    std::function<bool(MidiImportOptions& options)> options;    // false: cancelled
    std::function<bool()> save_modified;                        // false: cancelled
    std::function<bool(const QString& path)> confirm_replace;   // the output exists
    std::function<bool(const QString& path)> open_script;
    std::function<void(const QString& message)> report_failure;
};

enum class MidiImportOutcome { cancelled, conversion_failed, write_failed, open_failed, opened };

MidiImportOutcome run_midi_import(const MidiImportSteps& steps);
