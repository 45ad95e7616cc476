#pragma once
// Writes the score as a Standard MIDI File: format 1, 48 ticks per quarter
// note, one track per voice marked for playing, channel = voice index. Each
// track begins with the voice's program (and its volume, controller 7, when
// the voice sets one); the first also carries the score's tempo and its
// changes. The score
// view asks for the path and shows the failure.
#include <QString>

enum class MidiExportResult {
    Written,
    CannotOpen,    // "Can't open the file!"
    WriteFailed,   // the old file, if any, is left as it was
};

MidiExportResult export_midi_file(const QString& path);
