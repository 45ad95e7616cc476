#include "midi/track_source.h"

#include "midi/midi_player.h"
#include "notation/key_signature.h"
#include "render/geometry.h"

#include <algorithm>

namespace {

// Semitones of the letters A..G above A.
constexpr int letter_semitones[7] = {0, 2, 3, 5, 7, 8, 10};
// Letters raised by sharps (F C G D A E B) and lowered by flats (B E A D G C F).
constexpr int sharp_order[7] = {5, 2, 6, 3, 0, 4, 1};
constexpr int flat_order[7] = {1, 4, 0, 3, 6, 2, 5};
// Steps from C to the tonic of a numbered-notation voice, by signature -7..7.
constexpr int tonic_shift[15] = {0, 4, 1, 5, 2, -1, 3, 0, 4, 1, 5, 2, -1, 3, 0};
// A written accidental relative to the key's altered note, by written code 0..5.
constexpr int remap_sharp_key[6] = {0, 4, 1, 2, 0, 3};
// Both tables shift the written change by the semitone the key already applies. On a letter the
// key lowers, code 1 (+1) becomes code 2 (0), and code 2 becomes code 3 (-1).
constexpr int remap_flat_key[6] = {0, 2, 3, 5, 1, 0};
// Semitones added by accidental codes 1..5.
constexpr int accidental_semitones[6] = {0, 1, 0, -1, 2, -2};

// The % operator keeps the sign of the dividend, so -1 % 7 is -1. Adding 7 gives 6, a valid letter
// index for steps below the reference A.
int floor_mod7(int v)
{
    const int m = v % 7;
    return m < 0 ? m + 7 : m;
}

int clamp_signature(int s) { return std::clamp(s, -7, 7); }

// The first signature entries of the order are raised: 2 gives letters 5 and 2, F and C. A flat or
// empty signature never enters the loop.
bool raises(int signature, int letter)
{
    for (int i = 0; i < signature && i < 7; ++i)
        if (sharp_order[i] == letter)
            return true;
    return false;
}

// Mirrors raises for negative signatures: -2 lowers letters 1 and 4, B and E.
bool lowers(int signature, int letter)
{
    for (int i = 0; i < -signature && i < 7; ++i)
        if (flat_order[i] == letter)
            return true;
    return false;
}

// Keys that cannot be sent (the placeholder pitch, steps far outside the
// keyboard) sound as rests rather than as some other key.
int playable(int key) { return key >= 1 && key <= 127 ? key : 0; }

}   // namespace

TrackSource::TrackSource() = default;
TrackSource::~TrackSource() = default;

const std::vector<SymbolRecord>* TrackSource::symbols() const
{
    if (row < 0 || row >= static_cast<int>(laid_out_symbols.size()))
        return nullptr;
    return &laid_out_symbols[static_cast<std::size_t>(row)];
}

void TrackSource::Bind(int row_, int voice_number_, int start_index_, int end_index_, int lead_in_)
{
    row = row_;
    voice_number = voice_number_;
    start_index = start_index_;
    place_at(start_index_, end_index_, lead_in_);
    std::fill(std::begin(bar_accidentals), std::end(bar_accidentals), 0);
    tuplet_p = 0;
    tuplet_q = 0;
    tuplet_notes_left = 0;
    tuplet_spent = 0;
    last_heads_.clear();
    clef_semitones = 0;
    // A range that starts inside the score plays as the page shows it there:
    // in the key and clef in force, with the bar's accidentals, inside the
    // tuplet it starts in, a note tied on from before sounding what it was
    // tied from. So the symbols before it are walked as if played, silently.
    const std::vector<SymbolRecord>* row_symbols = symbols();
    if (!row_symbols || start_index_ <= 0)
        return;
    place_at(0, std::min(start_index_, static_cast<int>(row_symbols->size())), 0);
    MidiEventQueue scratch;
    while (current_index < end_index && TrackSource::GenerateEvents(scratch) > 0)
        scratch.clear();
    place_at(start_index_, end_index_, lead_in_);
}

void TrackSource::place_at(int first, int end, int lead_in_ticks)
{
    current_index = first;
    end_index = end;
    lead_in = lead_in_ticks;
    previous_symbol_index = -1;
    previous_key = 0;
    hold_count = 0;
    sounding.clear();
}

int TrackSource::Pitch(int step, int accidental)
{
    if (step == 0)
        return 0;
    const int signature = clamp_signature(key.signature);
    int p = step;
    if (numbered_notation)
        p += tonic_shift[signature + 7];
    const int letter = floor_mod7(p - 14);
    const int octave = (p - 14 - letter) / 7;
    const int alteration = raises(signature, letter) ? 1 : lowers(signature, letter) ? -1 : 0;
    int a = accidental;
    if (numbered_notation && alteration != 0 && a >= 0 && a <= 5)
        a = alteration > 0 ? remap_sharp_key[a] : remap_flat_key[a];
    const int base = 57 + 12 * octave + letter_semitones[letter];
    const int slot = p - lowest_accidental_step;
    const bool kept = slot >= 0 && slot < accidental_steps;
    if (a >= 1 && a <= 5) {
        if (kept)
            bar_accidentals[slot] = static_cast<std::int8_t>(a);
        return base + accidental_semitones[a];
    }
    const int stored = kept ? bar_accidentals[slot] : 0;
    if (stored >= 1 && stored <= 5)
        return base + accidental_semitones[stored];
    return base + alteration;
}

int TrackSource::Advance()
{
    const std::vector<SymbolRecord>* row_symbols = symbols();
    if (!row_symbols)
        return 0;
    const int end = std::min(end_index, static_cast<int>(row_symbols->size()));
    if (current_index < 0)
        current_index = 0;
    while (current_index < end) {
        const SymbolRecord& s = (*row_symbols)[static_cast<std::size_t>(current_index)];
        if (s.type == NOTE || s.type == REST || s.type == JIANPU_CONTINUATION)
            return 1;
        if (s.type == BAR) {
            // An ending that starts inside a bar draws no bar line: the
            // bar's accidentals hold on past it.
            if (s.value_a != BAR_NONE)
                std::fill(std::begin(bar_accidentals), std::end(bar_accidentals), 0);
        } else if (s.type == KEYSIG) {
            key_kind = s.value_d;
            key.signature = key_signature_of(s);
        } else if (s.type == CLEF) {
            meet_clef(s);
        }
        ++current_index;
    }
    return 0;
}

void TrackSource::meet_clef(const SymbolRecord& clef)
{
    clef_semitones = numbered_notation ? 0 : clef_octave_semitones(clef.value_a);
}

int TrackSource::head_key(const SymbolRecord& s, const NoteHead& head)
{
    // A tie carries the tied note's sound over the bar line that would
    // cancel its accidental; a sign written on the tied head is its own.
    if ((head.tied_from || s.tie_ends > 0) && head.accidental == ACC_NONE)
        for (const auto& [step, key_] : last_heads_)
            if (step == head.pitch)
                return key_;
    const int k = Pitch(head.pitch, head.accidental);
    return k == 0 ? 0 : playable(k + clef_semitones);
}

void TrackSource::insert(MidiEventQueue& queue, int symbol_index, int key_, int time, std::uint8_t velocity, int& count)
{
    MidiEvent e;
    e.voice = static_cast<std::uint8_t>(voice_number);
    e.symbol_index = static_cast<std::uint16_t>(symbol_index);
    e.channel = channel;
    e.key = static_cast<std::uint8_t>(key_);
    e.delta = std::max(time, 0);
    e.velocity = velocity;
    e.source = slot;
    MidiPlayer::InsertEvent(e, queue);
    ++count;
}

int TrackSource::GenerateEvents(MidiEventQueue& queue)
{
    int count = 0;
    if (lead_in != 0) {
        const int silence = std::max(lead_in, 0);
        insert(queue, current_index, 0, 0, note_on_velocity, count);
        insert(queue, current_index, 0, silence, note_off_velocity, count);
        lead_in = 0;
        return count;
    }
    if (!Advance()) {
        // A slur or tie still open where the range ends.
        for (std::uint8_t k : sounding)
            insert(queue, previous_symbol_index, k, 0, note_off_velocity, count);
        sounding.clear();
        return count;
    }
    const SymbolRecord& s = (*symbols())[static_cast<std::size_t>(current_index)];
    const int index = current_index;
    ++current_index;

    if (s.tuplet_p != 0) {
        tuplet_p = s.tuplet_p;
        if (s.tuplet_q != 0) {
            tuplet_q = s.tuplet_q;
            tuplet_notes_left = s.tuplet_r;
        } else {
            // The page's rule, so that a tuplet sounds as long as it is drawn.
            const int numerator = is_voice_index(voice_number) ? voice_table[voice_number].meter_start.numerator : 0;
            tuplet_q = default_tuplet_q(tuplet_p, numerator);
            tuplet_notes_left = tuplet_p;
        }
        tuplet_spent = 0;
    }
    auto shortened = [&](int length) {
        long long d = std::max(length, 0);
        if (tuplet_notes_left > 0 && tuplet_p != 0)
            d = d * tuplet_q / tuplet_p;
        return static_cast<int>(std::clamp<long long>(d, 0, 0x7FFFFFFF));
    };
    // Each note of a tuplet is cut to whole ticks, but where the page puts
    // the next one: the fractions the cuts drop add up to a tick now and
    // then, so the tuplet lasts as long as it is drawn (five sixteenths in
    // the time of two: 4, 5, 5, 5, 5 ticks, not five times 4).
    auto tuplet_ticks = [&](int length) {
        if (tuplet_p == 0)
            return std::max(length, 0);
        const long long before = tuplet_spent / tuplet_p;
        tuplet_spent = std::min<long long>(tuplet_spent + static_cast<long long>(std::max(length, 0)) * tuplet_q,
                                           0x3FFFFFFFFFFFLL);
        return static_cast<int>(std::clamp<long long>(tuplet_spent / tuplet_p - before, 0, 0x7FFFFFFF));
    };
    // The whole ticks a tuplet's note gets beyond its plain cut, which its
    // chord heads get too.
    int main_ticks = 0, tuplet_carry = 0;
    if (tuplet_notes_left > 0 && tuplet_p != 0) {
        main_ticks = tuplet_ticks(s.length);
        tuplet_carry = main_ticks - shortened(s.length);
    }
    // Releases every sounding key except those in keep_ (one instance each).
    auto release_others = [&] {
        for (std::uint8_t k : sounding) {
            auto it = std::find(keep_.begin(), keep_.end(), k);
            if (it != keep_.end())
                keep_.erase(it);
            else
                insert(queue, previous_symbol_index, k, 0, note_off_velocity, count);
        }
        sounding.clear();
    };
    auto new_hold_count = [&] { return std::max(hold_count + s.slur_starts - s.slur_ends, 0); };

    // The beats a jianpu note is held for: the continuation symbols right
    // after it sound as part of it, so it is released (or tied on) at the
    // end of the last. One reached on its own (a range that starts inside a
    // held note) strikes the note for what is left of it.
    int held_for = 0;
    const SymbolRecord* last_piece = nullptr;
    if (s.type != REST) {
        const std::vector<SymbolRecord>& row_symbols = *symbols();
        const int end = std::min(end_index, static_cast<int>(row_symbols.size()));
        int tuplet_left = tuplet_notes_left > 0 ? tuplet_notes_left - 1 : 0;
        for (; current_index < end; ++current_index) {
            const SymbolRecord& piece = row_symbols[static_cast<std::size_t>(current_index)];
            if (piece.type != JIANPU_CONTINUATION)
                break;
            long long d = std::max(piece.length, 0);
            if (tuplet_left > 0 && tuplet_p != 0) {
                d = tuplet_ticks(piece.length);
                --tuplet_left;
            }
            held_for = static_cast<int>(std::clamp<long long>(held_for + d, 0, 0x3FFFFFFF));
            last_piece = &piece;
        }
        if (last_piece && tuplet_notes_left > 0)
            tuplet_notes_left = tuplet_left + 1;
    }
    // A tie written after the chord's brackets ties every head.
    auto tied_on = [&](int h) {
        if ((last_piece ? last_piece->tie_starts : s.tie_starts) > 0)
            return true;
        if (last_piece && h < static_cast<int>(last_piece->heads.size()))
            return last_piece->heads[static_cast<std::size_t>(h)].tie != 0;
        return s.heads[static_cast<std::size_t>(h)].tie != 0;
    };

    const int heads = std::min(s.head_count, static_cast<int>(s.heads.size()));
    int k = 0;
    if (heads <= 1) {
        const NoteHead* head = heads == 1 ? &s.heads[0] : nullptr;
        k = head ? head_key(s, *head) : 0;
        int d = s.length;
        if (tuplet_notes_left > 0) {
            d = main_ticks;
            --tuplet_notes_left;
        } else {
            d = std::max(d, 0);
        }
        d = static_cast<int>(std::min<long long>(static_cast<long long>(d) + held_for, 0x7FFFFFFF));
        // Under a slur (or into a tied head) the same key goes on sounding.
        const bool tied_in = head && (head->tied_from || s.tie_ends > 0);
        const bool continues = k != 0 && (hold_count > 0 || tied_in) &&
            std::find(sounding.begin(), sounding.end(), static_cast<std::uint8_t>(k)) != sounding.end();
        keep_.clear();
        if (continues)
            keep_.push_back(static_cast<std::uint8_t>(k));
        release_others();
        if (!continues)
            insert(queue, index, k, 0, note_on_velocity, count);
        hold_count = new_hold_count();
        // A tie on the head itself (tablature writes them so) holds it too.
        if (hold_count == 0 && !(head && head->tie && k != 0)) {
            insert(queue, index, k, d, note_off_velocity, count);
        } else {
            insert(queue, index, 0, d, note_off_velocity, count);
            if (k != 0)
                sounding.push_back(static_cast<std::uint8_t>(k));
        }
    } else {
        // Scratch vectors are members, so that the timer thread stops
        // allocating once they have grown.
        keys_.assign(static_cast<std::size_t>(heads), 0);
        continued_.assign(static_cast<std::size_t>(heads), 0);
        for (int h = 0; h < heads; ++h)
            keys_[static_cast<std::size_t>(h)] = head_key(s, s.heads[h]);
        // A head tied from the previous note continues it only if that key
        // is still sounding; otherwise it is struck. A tie after a single
        // note (or after a chord's brackets) reaches the chord as a whole:
        // it joins every head of the same key.
        keep_.clear();
        available_ = sounding;
        for (int h = 0; h < heads; ++h) {
            const int kh = keys_[static_cast<std::size_t>(h)];
            if (kh == 0 || !(s.heads[h].tied_from || s.tie_ends > 0))
                continue;
            auto it = std::find(available_.begin(), available_.end(), static_cast<std::uint8_t>(kh));
            if (it == available_.end())
                continue;
            available_.erase(it);
            keep_.push_back(static_cast<std::uint8_t>(kh));
            continued_[static_cast<std::size_t>(h)] = 1;
        }
        release_others();
        for (int h = 0; h < heads; ++h) {
            const NoteHead& head = s.heads[h];
            k = keys_[static_cast<std::size_t>(h)];
            const int struck =
                tuplet_notes_left > 0 ? std::max(shortened(head.length) + tuplet_carry, 0) : std::max(head.length, 0);
            const int d = static_cast<int>(std::min<long long>(static_cast<long long>(struck) + held_for, 0x7FFFFFFF));
            if (!continued_[static_cast<std::size_t>(h)])
                insert(queue, index, k, 0, note_on_velocity, count);
            if (tied_on(h)) {
                insert(queue, index, 0, d, note_off_velocity, count);
                if (k != 0)
                    sounding.push_back(static_cast<std::uint8_t>(k));
            } else {
                insert(queue, index, k, d, note_off_velocity, count);
            }
        }
        if (tuplet_notes_left > 0)
            --tuplet_notes_left;
        hold_count = new_hold_count();
    }
    last_heads_.clear();
    for (int h = 0; h < heads; ++h)
        last_heads_.emplace_back(s.heads[static_cast<std::size_t>(h)].pitch,
                                 heads == 1 ? k : keys_[static_cast<std::size_t>(h)]);
    previous_key = k;
    previous_symbol_index = index;
    return count;
}
