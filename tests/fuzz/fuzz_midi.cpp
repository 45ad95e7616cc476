// A MIDI file through the reader with every callback set, through the
// converter to a script (with and without its options), and the script as
// the import opens it, through the engine.
#include <cstdint>

#include "engine/engine_entry.h"
#include "fuzz_support.h"
#include "midi/midi_reader.h"
#include "midi/midi_to_script.h"
#include "platform/console.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start_application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A limit of its own, 262144 bytes, four times the shared max_input_bytes.
    if (size > 256 * 1024)
        return -1;
    lorv::ConsoleCapture console;
    const std::string_view bytes = fuzz::bytes(data, size);
    // The callbacks below capture this counter and the error string by reference, so c must not be
    // used after this call returns.
    long long events = 0;
    MidiReadCallbacks c;
    c.get_byte = midi_bytes_source(bytes);
    // The lowest bit of the last byte chooses whether sysex parts are merged. The size test comes
    // first because an empty input has no last byte.
    c.merge_sysex = size > 0 && (data[size - 1] & 1);
    c.header = [&](int, int, int) { ++events; };
    c.track_start = [&] { ++events; };
    c.track_end = [&](long long) { ++events; };
    c.note_off = [&](long long, int, int, int) { ++events; };
    c.note_on = [&](long long, int, int, int) { ++events; };
    c.key_pressure = [&](long long, int, int, int) { ++events; };
    c.controller = [&](long long, int, int, int) { ++events; };
    c.program_change = [&](long long, int, int) { ++events; };
    c.channel_pressure = [&](long long, int, int) { ++events; };
    c.pitch_bend = [&](long long, int, int, int) { ++events; };
    // Callbacks that receive a byte block add its length instead of 1, so the block passed in is
    // touched too.
    c.sysex = [&](long long, const std::vector<std::uint8_t>& d) { events += static_cast<long long>(d.size()); };
    c.arbitrary = [&](long long, const std::vector<std::uint8_t>& d) { events += static_cast<long long>(d.size()); };
    c.sequence_number = [&](long long, int) { ++events; };
    c.text = [&](long long, int, const std::vector<std::uint8_t>& d) { events += static_cast<long long>(d.size()); };
    c.end_of_track = [&](long long) { ++events; };
    c.tempo = [&](long long, long) { ++events; };
    c.smpte_offset = [&](long long, int, int, int, int, int) { ++events; };
    c.time_signature = [&](long long, int, int, int, int) { ++events; };
    c.key_signature = [&](long long, int, int) { ++events; };
    c.sequencer_specific = [&](long long, const std::vector<std::uint8_t>& d) {
        events += static_cast<long long>(d.size());
    };
    c.other_meta = [&](long long, int, const std::vector<std::uint8_t>& d) {
        events += static_cast<long long>(d.size());
    };
    std::string error;
    c.error = [&](const std::string& message) { error = message; };
    mfread(c, &error);

    MidiToScriptOptions options;
    // The first conversion uses the default options and is the only one an empty input gets.
    MidiToScriptResult r = convert_midi_to_script(bytes, "fuzz.mid", options);
    if (size > 0) {
        // The last byte picks the options of a second conversion.
        const std::uint8_t o = data[size - 1];
        // The options share bits of one byte, so they do not vary independently. With o = 93
        // (0x5D), short notes are kept, no key is given, the key is 93 % 13 - 6 = -4, the meter is
        // 6/8 and the tempo 123.
        options.keep_short_notes = o & 1;
        options.key_given = o & 2;
        // Stays within -6 to 6.
        options.key = static_cast<int>(o % 13) - 6;
        options.meter_numerator = 1 + (o >> 4);
        // Two bits as an exponent give a denominator of 1, 2, 4 or 8.
        options.meter_denominator = 1 << ((o >> 2) & 3);
        // Bit 3 switches the tempo on, giving 38 to 285; otherwise it is 0.
        options.tempo = (o & 8) ? 30 + o : 0;
        // Replaces the first result, so for a non-empty input this is the script the engine runs.
        r = convert_midi_to_script(bytes, "fuzz.mid", options);
    }
    // The script's length is checked separately, since the limit on the MIDI bytes does not bound
    // the text made from them.
    if (r.ok && r.script.size() < 256 * 1024) {
        reset_engine_state();
        run_script(r.script);
    }
    return 0;
}
