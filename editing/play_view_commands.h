#pragma once
// The score view's play menu and the MIDI file export: the commands act on
// the continuous layout and the global player, the view shows the cursor.
// The export's file chooser and messages go through export_midi_prompts(),
// which tests replace.
#include <QString>
#include <functional>

class CNotarionView;

namespace play_cmd {
constexpr int play_all = 32908, play_from_caret = 32909, play_selection = 32910, stop = 32911;
constexpr int export_midi = 33123;
}   // namespace play_cmd

// Handles the four play commands and the export; false for any other.
// They have no update handlers: always enabled.
bool handle_play_command(CNotarionView& view, int command);

void OnPlayAll(CNotarionView& view);
void OnPlaySelection(CNotarionView& view);
void OnPlayFromCursor(CNotarionView& view);
void OnPlayStop(CNotarionView& view);

// The selection times of the caret row (view.PlayRangeLeft / PlayRangeRight,
// ticks): the range selection, or the one symbol at the caret; kept as they
// were when neither lies in the row.
void ComputeSelectionTimes(CNotarionView& view);

// The player's messages as the view takes them: the cursor moves and the
// view follows it; the end of the running playback drops the pitched copies
// (a late end of an earlier one changes nothing).
void OnPlayPositionMessage(CNotarionView& view, int voice, int symbol_index);
void OnPlayEndedMessage(CNotarionView& view, unsigned long long tag);

// What the play commands tell the user: that the MIDI output device could
// not be opened (once, until it opens again or another device is chosen).
// The window's status bar shows it; tests replace it.
struct PlayPrompts {
    std::function<void(CNotarionView& view, const QString& text)> device_failed;
};
PlayPrompts& play_prompts();

struct ExportMidiPrompts {
    // The path to write to; empty when cancelled.
    std::function<QString()> choose_path;
    std::function<void(const QString& text)> message;
};
ExportMidiPrompts& export_midi_prompts();
void OnExportMidiFile(CNotarionView& view);
