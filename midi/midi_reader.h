#pragma once
// Standard MIDI File reader: parses the file byte by byte and reports what it
// finds to callbacks; it keeps no model of the file. Every length read from
// the file is bounded by what its chunk still holds, so no input makes it read
// beyond its data; a broken file ends the reading with a message.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Every callback is optional. Times are ticks since the start of the track.
// Data bytes of channel messages are 0..127.
struct MidiReadCallbacks {
    // Next byte 0..255, or -1 at the end of the data.
    std::function<int()> get_byte;
    // Deliver a system-exclusive message split over F0 and F7 packets as one.
    bool merge_sysex = false;

    std::function<void(int format, int tracks, int division)> header;   // division: the raw 16-bit word
    std::function<void()> track_start;
    std::function<void(long long time)> track_end;
    std::function<void(long long time, int channel, int key, int velocity)> note_off;
    std::function<void(long long time, int channel, int key, int velocity)> note_on;   // velocity 0 as found
    std::function<void(long long time, int channel, int key, int pressure)> key_pressure;
    std::function<void(long long time, int channel, int controller, int value)> controller;
    std::function<void(long long time, int channel, int program)> program_change;
    std::function<void(long long time, int channel, int pressure)> channel_pressure;
    std::function<void(long long time, int channel, int low, int high)> pitch_bend;
    std::function<void(long long time, const std::vector<std::uint8_t>& data)> sysex;   // starts with F0
    std::function<void(long long time, const std::vector<std::uint8_t>& data)> arbitrary;
    std::function<void(long long time, int number)> sequence_number;
    std::function<void(long long time, int type, const std::vector<std::uint8_t>& data)> text;   // types 1..15
    std::function<void(long long time)> end_of_track;
    std::function<void(long long time, long microseconds_per_quarter)> tempo;
    std::function<void(long long time, int hour, int minute, int second, int frame, int fraction)> smpte_offset;
    std::function<void(long long time, int numerator, int denominator_power, int clocks, int thirty_seconds)>
        time_signature;
    std::function<void(long long time, int sharps, int minor)> key_signature;   // sharps -128..127
    std::function<void(long long time, const std::vector<std::uint8_t>& data)> sequencer_specific;
    // Unknown meta types, and known ones too short for their fixed fields.
    std::function<void(long long time, int type, const std::vector<std::uint8_t>& data)> other_meta;
    // Called once with the message of the error that ends the reading.
    std::function<void(const std::string& message)> error;
};

// Reads the header chunk and then track chunks until the data ends or the
// header's number of tracks has been read; chunks of unknown types between
// them are skipped and do not count. False
// after an error; its message is in error (and went to the error callback,
// or to the console without one).
bool mfread(const MidiReadCallbacks& callbacks, std::string* error = nullptr);

// The byte source over a block of bytes in memory.
std::function<int()> midi_bytes_source(std::string_view bytes);
