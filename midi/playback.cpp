#include "midi/playback.h"

#include "midi/tempo_map.h"
#include "notation/engine.h"
#include "notation/tab_convert.h"
#include "platform/console.h"

#include <algorithm>

MidiPlayer midi_player;
TrackSource track_sources[voice_capacity];
int play_row_count = 0;

namespace {

// The tablature pitches are those of the guitar's written staff, two octaves
// above the strings' sound (string 2 at fret 1 is pitch 30, the c two octaves
// above middle C). The frets give every note absolutely, so each head carries
// its own accidental: neither the key signature nor an earlier sharp of the
// bar may alter a fretted note.
constexpr int tab_sounding_shift = 14;   // diatonic steps

void sounding_pitches(std::vector<SymbolRecord>& copy)
{
    for (SymbolRecord& s : copy) {
        if (s.type != NOTE)
            continue;
        for (NoteHead& h : s.heads) {
            if (h.pitch <= tab_sounding_shift) {
                h.pitch = 0;   // no string sounds that low: silent
                continue;
            }
            h.pitch -= tab_sounding_shift;
            h.accidental = h.accidental == ACC_SHARP ? ACC_SHARP : ACC_NATURAL;
        }
    }
}

std::uint8_t seven_bits(int v, int low) { return static_cast<std::uint8_t>(std::clamp(v, low, 127)); }

}   // namespace

int store_pitched_copy(int voice)
{
    if (play_row_count < 0 || play_row_count >= static_cast<int>(laid_out_symbols.size())) {
        lorv::console_printf("+++ no row left for the played copy of voice %d\n", voice + 1);
        return -1;
    }
    std::vector<SymbolRecord> copy;
    if (!tab_voice_to_pitches(voice, copy))
        return -1;
    sounding_pitches(copy);
    const int row = play_row_count++;
    laid_out_symbols[static_cast<std::size_t>(row)] = std::move(copy);
    return row;
}

void configure_source(TrackSource& source, int voice, int channel)
{
    const VoiceRecord& v = voice_table[voice];
    source.numbered_notation = v.style == STYLE_JIANPU ? 1 : 0;
    source.program = seven_bits(v.instrument, 0);
    source.volume = seven_bits(v.volume, 0);
    source.sends_volume = v.volume != default_voice_volume;
    // A note-on of velocity 0 is a note-off.
    source.note_on_velocity = seven_bits(v.volume, 1);
    source.channel = static_cast<std::uint8_t>(channel);
    source.key = current_key;
}

int score_milliseconds_per_tick()
{
    const long long a = std::max(tempo_unit_num, 1), b = std::max(tempo_bpm, 1), d = std::max(tempo_unit_den, 1);
    const long long per_minute = a * b * 192 / d;
    if (per_minute < 1)
        return 60000;
    return static_cast<int>(std::max<long long>(60000 / per_minute, 1));
}

long long score_microseconds_per_quarter()
{
    // A beat of a/d whole notes at b per minute: 4 a b / d quarters a minute.
    const long long a = std::max(tempo_unit_num, 1), b = std::max(tempo_bpm, 1), d = std::max(tempo_unit_den, 1);
    const long long quarters = 4 * a * b;
    const long long us = (60000000LL * d + quarters / 2) / quarters;
    return std::clamp<long long>(us, 1, 0xFFFFFF);
}

int prepare_play_all(MidiPlayer& player, TrackSource* sources, lorv::MessageHandle notify_window)
{
    player.Stop();
    player.Clear();
    // The tempo changes of the score as the file carries them.
    const std::vector<TempoChange> tempi = score_tempo_map();
    if (tempi.size() <= 1) {
        player.SetNotifyAndQuarterTempo(notify_window, score_microseconds_per_quarter());
    } else {
        player.SetNotifyAndQuarterTempo(notify_window, tempi[0].microseconds_per_quarter);
        std::vector<MidiPlayer::TempoChange> changes;
        for (std::size_t i = 1; i < tempi.size(); ++i)
            changes.push_back({tempi[i].tick, tempi[i].microseconds_per_quarter});
        player.SetTempoChanges(std::move(changes));
    }
    const int voices = std::clamp(voice_count, 0, voice_capacity);
    play_row_count = voices;
    int added = 0;
    for (int h = 0; h < voices; ++h) {
        const VoiceRecord& v = voice_table[h];
        if (!v.play)
            continue;
        int row = h;
        if (v.style == STYLE_TAB) {
            row = store_pitched_copy(h);
            if (row < 0)
                continue;
        }
        TrackSource& source = sources[h];
        // Channels run 0..15; a 17th played voice shares from the start again.
        configure_source(source, h, added & 0x0F);
        source.Bind(row, h, 0, static_cast<int>(laid_out_symbols[static_cast<std::size_t>(h)].size()), 0);
        player.AddSource(&source);
        ++added;
    }
    return added;
}
