#pragma once
// Turns one voice's laid-out symbols into timed note events, one symbol per
// request, keeping the key signature, the bar's accidentals, tuplets, ties of
// chord heads and notes held under slurs.
#include "midi/midi_event.h"
#include "notation/score.h"

#include <cstdint>
#include <utility>
#include <vector>

class TrackSource {
public:
    TrackSource();
    virtual ~TrackSource();

    virtual int GenerateEvents(MidiEventQueue& queue);

    void Bind(int row, int voice_number, int start_index, int end_index, int lead_in);
    int Pitch(int step, int accidental);
    int Advance();

    std::uint8_t channel = 1;
    std::uint8_t program = 25;
    std::uint8_t volume = 64;
    // The voice sets its own volume: it is also sent as the channel's volume
    // (controller 7) at the start, after the program.
    bool sends_volume = false;
    std::uint8_t note_on_velocity = 64;
    std::uint8_t note_off_velocity = 0;
    KeyRecord key;
    // The accidentals met in the current bar, per staff step (letter and
    // octave: an accidental alters only the step it is written on, as the
    // page shows it). Steps lowest_accidental_step.. up; steps outside sound
    // no playable key.
    static constexpr int lowest_accidental_step = -32;
    static constexpr int accidental_steps = 160;
    std::int8_t bar_accidentals[accidental_steps] = {};
    std::uint8_t numbered_notation = 0;
    int previous_symbol_index = -1;
    int previous_key = 0;
    int hold_count = 0;
    int row = 0;
    int voice_number = 0;
    int current_index = 0;
    int start_index = 0;
    int end_index = 0;
    int lead_in = 0;
    int tuplet_p = 0;
    int tuplet_q = 0;
    int tuplet_notes_left = 0;
    // Of the current tuplet: its notes' lengths so far times q, in 1/p ticks.
    long long tuplet_spent = 0;
    int key_kind = 0;   // of the last KEYSIG met: 1 sharps, else flats
    // Semitones of the 8 above or below the clef in force (treble+8 of a K:
    // line and the like): the page draws the heads an octave from where the
    // clef's 8 says they sound. 0 for jianpu, which shows no clef.
    int clef_semitones = 0;

    // Set by MidiPlayer::AddSource: stamped into every event.
    std::uint8_t slot = 0;
    // Keys this source has turned on and not yet off that go on sounding into
    // the next symbol (held under a slur or tied). Each gets its note-off:
    // from the symbol that follows, or when the range ends.
    std::vector<std::uint8_t> sounding;

private:
    // Where the next symbol is taken from, with nothing sounding or held.
    void place_at(int first, int end, int lead_in_ticks);

    std::vector<int> keys_;
    std::vector<char> continued_;
    std::vector<std::uint8_t> keep_;
    std::vector<std::uint8_t> available_;
    // Steps and keys of the last note's heads: a head tied on from one of
    // them sounds its key, whatever the bar line between cancelled.
    std::vector<std::pair<int, int>> last_heads_;

    void meet_clef(const SymbolRecord& clef);
    int head_key(const SymbolRecord& s, const NoteHead& head);

    void insert(MidiEventQueue& queue, int symbol_index, int key, int time, std::uint8_t velocity, int& count);
    const std::vector<SymbolRecord>* symbols() const;
};
