#pragma once
// One entry of the player's time-ordered event queue.
#include <cstdint>
#include <deque>

struct MidiEvent {
    std::uint8_t voice = 255;              // 255 = none
    std::uint16_t symbol_index = 0xFFFF;   // 0xFFFF = none
    std::uint8_t channel = 0;              // MIDI channel; sent as channel & 0x0F
    std::uint8_t key = 0;                  // 0 = no note: a point in time only
    std::int32_t delta = 0;                // ticks after the previous queued event
    std::uint8_t velocity = 0;             // 0 = note off
    // Position of the producing source in the player's list; kept apart from
    // the channel, which need not equal it.
    std::uint8_t source = 0;
};

using MidiEventQueue = std::deque<MidiEvent>;
