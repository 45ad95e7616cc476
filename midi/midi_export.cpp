#include "midi/midi_export.h"

#include "midi/play_commands.h"
#include "midi/playback.h"
#include "midi/tempo_map.h"
#include "platform/smf_writer.h"

#include <algorithm>

MidiExportResult export_midi_file(const QString& path)
{
    if (!midi_player.IsFinished()) {
        midi_player.RequestStop();
        midi_player.Stop();
    }
    lorv::MidiFileWriter writer(path);
    if (!writer.is_open())
        return MidiExportResult::CannotOpen;
    writer.header(1, 0, 48);
    const int voices = std::clamp(voice_count, 0, voice_capacity);
    play_row_count = voices;
    TrackSource& source = track_sources[0];
    const std::vector<TempoChange> tempi = score_tempo_map();
    bool first_track = true;
    for (int i = 0; i < voices; ++i) {
        const VoiceRecord& v = voice_table[i];
        if (!v.play)
            continue;
        midi_player.Clear();
        // The layout's rows are per shown voice; a voice without one has
        // nothing laid out to write.
        const int own_row = play_row_of_voice(i);
        if (own_row < 0)
            continue;
        int row = own_row;
        if (v.style == STYLE_TAB) {
            row = store_pitched_copy_of_row(i, own_row);
            if (row < 0)
                continue;
        }
        configure_source(source, i, i & 0x0F);
        // The pitched copy has as many symbols as the voice's row.
        source.Bind(row, i, 0, play_row_size(own_row), 0);
        midi_player.AddSource(&source);
        writer.begin_track();
        // The tempo and its changes go with the first track, where readers
        // of a format 1 file look for them; every track names its instrument.
        if (first_track)
            for (const TempoChange& t : tempi)
                writer.tempo(t.tick, t.microseconds_per_quarter);
        first_track = false;
        writer.program_change(source.channel, source.program);
        if (source.sends_volume)
            writer.controller(source.channel, 7, source.volume);
        midi_player.RenderToFile(&writer);
        writer.end_track();
    }
    midi_player.Clear();
    return writer.close() ? MidiExportResult::Written : MidiExportResult::WriteFailed;
}
