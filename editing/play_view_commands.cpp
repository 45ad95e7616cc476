/*
 * Carries the play and export commands from the menu to the global midi_player, and the player's
 * messages back to the view. The play commands pass through start, which resets the cursor, works
 * out the times and starts playback; position messages then move the cursor and scroll the view
 * until the end message clears it. The view holds the state between these calls: LastPlayTime,
 * PlayCursorX and the play range, with -1 meaning no cursor or time. User messages go through
 * replaceable prompt objects.
 */
#include "editing/play_view_commands.h"

#include "editing/score_view.h"
#include "engine/edit_state.h"
#include "midi/midi_export.h"
#include "midi/play_commands.h"
#include "midi/playback.h"

#include <QApplication>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>

namespace {

void start(CNotarionView& view, PlayKind kind)
{
    // Clears what the last run left, so the first position message is not measured against an old
    // time.
    view.LastPlayTime = -1;
    view.PlayCursorX = -1;
    PlayTimes times{view.PlayRangeLeft, view.PlayRangeRight};
    // Selection and caret playback refresh the range in the view first and then read it again;
    // whole playback passes the stored range on as it is.
    if (kind != PlayKind::whole) {
        ComputeSelectionTimes(view);
        times = {view.PlayRangeLeft, view.PlayRangeRight};
    }
    start_playback(midi_player, track_sources, view.handle(), kind, times);
    lorv::MidiResult failure;
    // The failure is taken from the player even when no handler is set, because that test comes
    // first.
    if (!midi_player.TakeOpenFailure(failure) || !play_prompts().device_failed)
        return;
    const QString text = QStringLiteral("无法打开MIDI输出设备 %1（错误 %2），演奏没有声音。")
                             .arg(midi_player.DeviceIndex())
                             .arg(static_cast<unsigned>(failure));
    play_prompts().device_failed(view, text);
}

ExportMidiPrompts window_prompts()
{
    ExportMidiPrompts p;
    p.choose_path = [] {
        QFileDialog dialog(QApplication::activeWindow());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("mid"));
        dialog.setNameFilter(QStringLiteral("midi 文件(*.mid)"));
        // An empty string stands for a cancelled dialog, and OnExportMidiFile ends quietly on it.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    p.message = [](const QString& text) { QMessageBox::warning(QApplication::activeWindow(), QString(), text); };
    return p;
}

}   // namespace

bool handle_play_command(CNotarionView& view, int command)
{
    switch (command) {
    case play_cmd::play_all:
        OnPlayAll(view);
        return true;
    case play_cmd::play_selection:
        OnPlaySelection(view);
        return true;
    case play_cmd::play_from_caret:
        OnPlayFromCursor(view);
        return true;
    case play_cmd::stop:
        OnPlayStop(view);
        return true;
    case play_cmd::export_midi:
        OnExportMidiFile(view);
        return true;
    default:
        return false;
    }
}

void OnPlayAll(CNotarionView& view) { start(view, PlayKind::whole); }
void OnPlaySelection(CNotarionView& view) { start(view, PlayKind::selection); }
void OnPlayFromCursor(CNotarionView& view) { start(view, PlayKind::from_caret); }

void OnPlayStop(CNotarionView& view)
{
    // Hides the cursor at once, without waiting for the player's end message.
    view.PlayCursorX = -1;
    midi_player.RequestStop();
    view.update();
}

void ComputeSelectionTimes(CNotarionView& view)
{
    const EditStateRecord& e = EditState;
    // The range leaves out its end: a caret at 5 gives 5 to 6, a single symbol.
    int first = e.CaretIndex, end = e.CaretIndex + 1;
    if (HasRangeSelection()) {
        first = e.SelStart;
        end = e.SelEnd;
    }
    PlayTimes times{view.PlayRangeLeft, view.PlayRangeRight};
    // times starts as the present range and is copied back only on success, so a failed lookup
    // keeps the earlier selection times.
    if (play_selection_times(e.EditRow, first, end, times)) {
        view.PlayRangeLeft = times.start;
        view.PlayRangeRight = times.end;
    }
}

void OnPlayPositionMessage(CNotarionView& view, int voice, int symbol_index)
{
    PlayCursor cursor{view.LastPlayTime, view.PlayCursorX};
    // The cursor is advanced on a copy; when it doesn't move, the view keeps its values and is not
    // repainted.
    if (!advance_play_cursor(cursor, voice, symbol_index))
        return;
    view.LastPlayTime = cursor.last_play_time;
    view.PlayCursorX = cursor.x;
    view.LastPlayX = static_cast<int>(cursor.x);
    // The client width in score units.
    const float zoom = view.zoom() > 0 ? view.zoom() : 1;
    // A client 800 pixels wide at zoom 2 shows 400 units.
    const float w = static_cast<float>(view.client_size().width()) / zoom;
    const float origin = view.view_offset_x();
    const float scrolled = play_cursor_scroll_origin(cursor.x, origin, w);
    // Offsets, scroll bar and redraw request change together, and only when the origin moves;
    // otherwise the update below just repaints the cursor.
    if (scrolled != origin) {
        view.set_view_offsets(scrolled, view.view_offset_y());
        view.SetScrollPos(true, static_cast<int>(scrolled));
        RedrawState = RedrawRequest::stored_layout;
    }
    view.update();
}

void OnPlayEndedMessage(CNotarionView& view, unsigned long long tag)
{
    // Without this test, the end of a stopped run arriving after a new start would wipe the new
    // run's cursor and drop the pitched copies.
    if (!is_current_playback_end(midi_player, static_cast<lorv::MessageWParam>(tag)))
        return;
    view.PlayCursorX = -1;
    view.LastPlayTime = -1;
    drop_pitched_copies();
    // The cursor is an overlay of the kept picture: repainting takes it away.
    view.update();
}

PlayPrompts& play_prompts()
{
    // A message box would stop the playback's cursor; the status bar does not.
    static PlayPrompts prompts{[](CNotarionView& view, const QString& text) {
        // When the view's window is not a QMainWindow, the text is dropped silently.
        if (auto* frame = qobject_cast<QMainWindow*>(view.window()))
            frame->statusBar()->showMessage(text);
    }};
    return prompts;
}

ExportMidiPrompts& export_midi_prompts()
{
    // Built on the first call and returned by reference, so handlers assigned by a caller stay in
    // use.
    static ExportMidiPrompts prompts = window_prompts();
    return prompts;
}

void OnExportMidiFile(CNotarionView& view)
{
    // Playback is stopped before the file chooser opens, so it stays stopped even if the user
    // cancels.
    if (!midi_player.IsFinished()) {
        view.PlayCursorX = -1;
        midi_player.RequestStop();
        midi_player.Stop();
    }
    const ExportMidiPrompts& prompts = export_midi_prompts();
    const QString path = prompts.choose_path ? prompts.choose_path() : QString();
    if (path.isEmpty())
        return;
    // Success is silent; only the two failures produce a message, and only if a handler is set.
    switch (export_midi_file(path)) {
    case MidiExportResult::Written:
        break;
    case MidiExportResult::CannotOpen:
        if (prompts.message)
            prompts.message(QStringLiteral("Can't open the file!"));
        break;
    case MidiExportResult::WriteFailed:
        if (prompts.message)
            prompts.message(QStringLiteral("Can't write the file!"));
        break;
    }
}
