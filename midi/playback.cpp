#include "midi/playback.h"

#include "notation/tab_convert.h"
#include "platform/console.h"

MidiPlayer midi_player;
TrackSource track_sources[voice_capacity];
int play_row_count = 0;

int store_pitched_copy(int voice)
{
    if (play_row_count < 0 || play_row_count >= static_cast<int>(laid_out_symbols.size())) {
        lorv::console_printf("+++ no row left for the played copy of voice %d\n", voice + 1);
        return -1;
    }
    std::vector<SymbolRecord> copy;
    if (!tab_voice_to_pitches(voice, copy))
        return -1;
    const int row = play_row_count++;
    laid_out_symbols[static_cast<std::size_t>(row)] = std::move(copy);
    return row;
}
