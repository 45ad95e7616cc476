#pragma once
// Builders of Standard MIDI File bytes for the reader and converter tests:
// a track is a list of raw event bytes (each with its delta time), so a test
// can write any broken file it needs.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace midi_bytes {

inline void vlq(std::string& out, unsigned long value)
{
    char bytes[5];
    int n = 0;
    bytes[n++] = static_cast<char>(value & 0x7F);
    while (value >>= 7)
        bytes[n++] = static_cast<char>(0x80 | (value & 0x7F));
    while (n > 0)
        out += bytes[--n];
}

inline void be(std::string& out, unsigned long value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline std::string raw(std::initializer_list<int> bytes)
{
    std::string out;
    for (int b : bytes)
        out += static_cast<char>(b);
    return out;
}

inline std::string header(int format, int tracks, int division)
{
    std::string out = "MThd";
    be(out, 6, 4);
    be(out, static_cast<unsigned long>(format), 2);
    be(out, static_cast<unsigned long>(tracks), 2);
    be(out, static_cast<unsigned long>(division), 2);
    return out;
}

// A track chunk around its event bytes; length -1 writes their true length.
inline std::string chunk(const std::string& events, long length = -1)
{
    std::string out = "MTrk";
    be(out, length < 0 ? events.size() : static_cast<unsigned long>(length), 4);
    return out + events;
}

// One event: delta time and bytes.
inline std::string ev(unsigned long delta, std::initializer_list<int> bytes)
{
    std::string out;
    vlq(out, delta);
    return out + raw(bytes);
}

inline std::string end_of_track(unsigned long delta = 0) { return ev(delta, {0xFF, 0x2F, 0x00}); }

// Notes one after another: (key, ticks) pairs, key < 0 a rest.
struct Step {
    int key;
    unsigned long ticks;
};
inline std::string melody(std::initializer_list<Step> steps, int channel = 0, int velocity = 64)
{
    std::string out;
    unsigned long rest = 0;
    for (const Step& s : steps) {
        if (s.key < 0) {
            rest += s.ticks;
            continue;
        }
        out += ev(rest, {0x90 | channel, s.key, velocity});
        out += ev(s.ticks, {0x80 | channel, s.key, 0});
        rest = 0;
    }
    return out;
}

inline std::string tempo(unsigned long microseconds, unsigned long delta = 0)
{
    return ev(delta,
              {0xFF, 0x51, 0x03, static_cast<int>(microseconds >> 16), static_cast<int>((microseconds >> 8) & 0xFF),
               static_cast<int>(microseconds & 0xFF)});
}

// A format-0 file of one track.
inline std::string single_track(const std::string& events, int division = 480)
{
    return header(0, 1, division) + chunk(events + end_of_track());
}

}   // namespace midi_bytes
