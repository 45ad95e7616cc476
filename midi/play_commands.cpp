/*
 * Picks what each voice plays, starts the player, and moves the play cursor as symbols are
 * reported. start_playback finds the laid-out row of each voice marked for playing, narrows it to
 * the wanted ticks, binds one source to it and starts the player; advance_play_cursor resolves
 * reports through the same row lookup. They share laid_out_symbols and play_row_count: the count
 * starts at the number of voices, grows with each pitched copy, and later tells
 * drop_pitched_copies which rows to empty.
 */
#include "midi/play_commands.h"

#include "midi/playback.h"
#include "midi/tempo_map.h"
#include "notation/score.h"
#include "render/output.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

int shown_row_count() { return std::clamp(last_row + 1, 0, std::min(voice_capacity, display_row_capacity)); }

// A row of -1 has size 0, so a failed voice lookup can be passed straight in and gives null.
const SymbolRecord* row_symbol(int row, int index)
{
    if (index < 0 || index >= play_row_size(row))
        return nullptr;
    return &laid_out_symbols[static_cast<std::size_t>(row)][static_cast<std::size_t>(index)];
}

// The tempo from the range's start on: the one in force at start_tick, then
// the later changes counted from start_tick.
void set_tempo_from(MidiPlayer& player, lorv::MessageHandle notify_window, long long start_tick)
{
    const std::vector<TempoChange> tempi = score_tempo_map();
    if (tempi.size() <= 1) {
        player.SetNotifyAndQuarterTempo(notify_window, score_microseconds_per_quarter());
        return;
    }
    // With changes at ticks 0, 192 and 384 and a start at 200, the tempo of 192 is in force and
    // the last change is handed on at tick 184.
    long long in_force = tempi[0].microseconds_per_quarter;
    std::vector<MidiPlayer::TempoChange> later;
    for (const TempoChange& t : tempi) {
        if (t.tick <= start_tick)
            in_force = t.microseconds_per_quarter;
        else
            later.push_back({t.tick - start_tick, t.microseconds_per_quarter});
    }
    player.SetNotifyAndQuarterTempo(notify_window, in_force);
    player.SetTempoChanges(std::move(later));
}

}   // namespace

int play_row_of_voice(int voice)
{
    if (voice < 0 || voice >= voice_capacity)
        return -1;
    const int rows = shown_row_count();
    for (int r = 0; r < rows; ++r)
        if (RowVoice[r] == voice)
            return static_cast<std::size_t>(r) < laid_out_symbols.size() ? r : -1;
    return -1;
}

int play_row_size(int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= laid_out_symbols.size())
        return 0;
    return static_cast<int>(laid_out_symbols[static_cast<std::size_t>(row)].size());
}

int store_pitched_copy_of_row(int voice, int row)
{
    if (voice < 0 || row < 0 || static_cast<std::size_t>(voice) >= laid_out_symbols.size() ||
        static_cast<std::size_t>(row) >= laid_out_symbols.size())
        return -1;
    // The pitch conversion reads the row numbered like the voice; the row the
    // voice is laid out in stands there while it runs. The copy goes after
    // the voices, past both rows.
    std::swap(laid_out_symbols[static_cast<std::size_t>(voice)], laid_out_symbols[static_cast<std::size_t>(row)]);
    const int copy = store_pitched_copy(voice);
    // Runs after a failed copy too; returning before it would leave the two voices' rows
    // exchanged.
    std::swap(laid_out_symbols[static_cast<std::size_t>(voice)], laid_out_symbols[static_cast<std::size_t>(row)]);
    return copy;
}

bool play_selection_times(int row, int first, int end, PlayTimes& times)
{
    if (first < 0 || end <= first || end > play_row_size(row))
        return false;
    const SymbolRecord& a = *row_symbol(row, first);
    const SymbolRecord& b = *row_symbol(row, end - 1);
    times.start = static_cast<int>(a.time);
    // The last symbol's length counts, so a selection ending with a quarter (48 ticks) at 144 ends
    // at 192.
    times.end = static_cast<int>(b.time + static_cast<float>(b.length));
    return true;
}

VoicePlayRange voice_play_range(int row, const PlayTimes& times)
{
    const int n = play_row_size(row);
    // Starts out empty at the row's end, which stands if no symbol begins late enough. For times
    // 100 to 200 and symbols at 0, 96, 144, 192 and 240, the range is 2 to 4 with a lead-in of 44:
    // the note begun at 96 is left out and its remainder becomes silence.
    VoicePlayRange range{n, n, 0};
    bool started = false;
    for (int i = 0; i < n; ++i) {
        const float t = row_symbol(row, i)->time;
        if (!started && t >= static_cast<float>(times.start)) {
            range.start = i;
            range.lead_in = static_cast<int>(t - static_cast<float>(times.start));
            started = true;
        }
        if (t >= static_cast<float>(times.end)) {
            range.end = i;
            break;
        }
    }
    // If times.end lies before times.start, the loop can stop with no start found; this keeps the
    // range empty instead of reversed.
    range.end = std::max(range.end, range.start);
    return range;
}

int start_playback(MidiPlayer& player, TrackSource* sources, lorv::MessageHandle notify_window, PlayKind kind,
                   const PlayTimes& times)
{
    if (!player.IsFinished())
        player.RequestStop();
    // The old playback is stopped and cleared first, because the same source objects are
    // configured and bound again below.
    player.Stop();
    player.Clear();
    set_tempo_from(player, notify_window, kind == PlayKind::whole ? 0 : times.start);
    const int voices = std::clamp(voice_count, 0, voice_capacity);
    // Must precede the loop: store_pitched_copy takes its row from this count and raises it.
    play_row_count = voices;
    int added = 0;
    for (int h = 0; h < voices; ++h) {
        const VoiceRecord& v = voice_table[h];
        if (!v.play)
            continue;
        const int own_row = play_row_of_voice(h);
        if (own_row < 0)
            continue;
        int row = own_row;
        if (v.style == STYLE_TAB) {
            row = store_pitched_copy_of_row(h, own_row);
            if (row < 0)
                continue;
        }
        // Range and count come from the laid-out row even when the source reads the pitched copy,
        // so symbol indices have to mean the same in both.
        const int count = play_row_size(own_row);
        VoicePlayRange range{0, count, 0};
        if (kind != PlayKind::whole) {
            range = voice_play_range(own_row, times);
            // Only the start of times matters from the caret on.
            if (kind == PlayKind::from_caret)
                range.end = count;
        }
        TrackSource& source = sources[h];
        // Channels run 0..15; a 17th played voice shares from the start again.
        configure_source(source, h, added & 0x0F);
        source.Bind(row, h, range.start, range.end, range.lead_in);
        player.AddSource(&source);
        ++added;
    }
    player.Start();
    return added;
}

bool advance_play_cursor(PlayCursor& cursor, int voice, int symbol_index)
{
    if (voice == 255 && symbol_index == 0xFFFF)
        return false;
    const SymbolRecord* s = row_symbol(play_row_of_voice(voice), symbol_index);
    // Voices report independently, so a symbol at or before the time shown is ignored and the
    // cursor never steps back. The initial -1 lets a symbol at tick 0 through; a cursor kept from
    // an earlier playback must be reset first.
    if (!s || s->time <= static_cast<float>(cursor.last_play_time))
        return false;
    cursor.last_play_time = static_cast<int>(s->time);
    cursor.x = s->x + name_margin_width;
    return true;
}

float play_cursor_scroll_origin(float cursor_x, float origin_x, float visible_width)
{
    const float half_margin = name_margin_width / 2;
    // With a margin of 80, an origin of 0 and a width of 500, a cursor at 470 passes 460 and the
    // origin becomes 430, which puts the cursor 40 from the left edge.
    if (cursor_x > origin_x + visible_width - half_margin)
        return cursor_x - half_margin;
    return origin_x;
}

bool is_current_playback_end(const MidiPlayer& player, lorv::MessageWParam wParam)
{
    return player.IsIdle() && wParam == player.PlaybackTag();
}

void drop_pitched_copies()
{
    // Relies on voice_count being unchanged since the playback was set up, as the copies begin
    // right after the voices.
    const std::size_t from = static_cast<std::size_t>(std::clamp(voice_count, 0, voice_capacity));
    const std::size_t to = std::min(static_cast<std::size_t>(std::max(play_row_count, 0)), laid_out_symbols.size());
    for (std::size_t r = from; r < to; ++r)
        laid_out_symbols[r].clear();
}
