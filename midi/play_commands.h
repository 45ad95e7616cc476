#pragma once
// The play commands of the score view without the window: which rows the
// voices are laid out in, the times of the selection, the range of each
// voice, the set-up and start of a playback, the play cursor, and the tag
// that tells the end of the running playback from a late one.
//
// Rows: the continuous layout has one row of laid_out_symbols per shown
// voice (RowVoice[r] is the voice of row r); a voice that is not shown has
// no row and does not play. Pitched copies of tablature voices go in the rows
// after the voices (voice_count on).
#include "midi/midi_player.h"
#include "midi/track_source.h"
#include "platform/messages.h"

// The laid-out row of a voice, -1 when the voice has no row.
int play_row_of_voice(int voice);
// Laid-out symbols of a row, 0 outside the table.
int play_row_size(int row);
// Stores the pitched copy of the tablature voice laid out in row into the
// next free row after the voices; that row, or -1 (not tablature, no row left).
int store_pitched_copy_of_row(int voice, int row);

// Selection times in ticks (1/192 of a whole note from the start).
struct PlayTimes {
    int start = 0;
    int end = 0;
};
// The times of the display indices first .. end - 1 of row: the time of the
// first symbol and the time plus length of the last. A range that is empty
// or leaves the row changes nothing and gives false.
bool play_selection_times(int row, int first, int end, PlayTimes& times);

// Where one voice's playback of a range begins and ends (symbol indices of
// its row, end exclusive) and how many ticks of silence come before the first
// symbol.
struct VoicePlayRange {
    int start = 0;
    int end = 0;
    int lead_in = 0;
};
VoicePlayRange voice_play_range(int row, const PlayTimes& times);

enum class PlayKind { whole, selection, from_caret };

// Stops a running playback, sets up one source per shown voice marked for
// playing (channels 0, 1, ... in voice order; tablature voices through their
// pitched copies), the tick length and the score's tempo changes from the
// range's start, and starts the player. Returns the number of sources. With
// no source the player ends one tick later.
int start_playback(MidiPlayer& player, TrackSource* sources, lorv::MessageHandle notify_window, PlayKind kind,
                   const PlayTimes& times);

// The play cursor. A report of a symbol not later than the last one shown
// leaves it where it is; true when it moved. Reports of voices without a
// row, or of symbols outside the row, are dropped.
struct PlayCursor {
    int last_play_time = -1;   // ticks, -1 none
    float x = -1;              // points from the row's left edge, -1 none
};
bool advance_play_cursor(PlayCursor& cursor, int voice, int symbol_index);
// The horizontal scroll origin that keeps the cursor in view: when the
// cursor lies beyond half the name margin before the right edge of the
// visible width (score units, from origin_x), the new origin; else origin_x.
float play_cursor_scroll_origin(float cursor_x, float origin_x, float visible_width);

// The end of a playback: the pitched copies' rows are emptied (they stay
// allocated). Only for the end message of the playback running now.
bool is_current_playback_end(const MidiPlayer& player, lorv::MessageWParam wParam);
void drop_pitched_copies();
