/*
 * Turns a Standard MIDI File into a text score with one voice for each track that has notes. While
 * the file is read, callbacks collect the notes per track; only afterwards is a unit note length
 * in ticks chosen, every time rounded to half units, and the key, header lines and voices written.
 * Times therefore exist in two scales, ticks as read and half units as written. Failures inside
 * the conversion are thrown as one exception type and become a message in the result, with the
 * partial score dropped. The outer functions parse the arguments, read the input and write the
 * output file.
 */
#include "midi/midi_to_script.h"

#include "midi/midi_reader.h"
#include "platform/console.h"
#include "platform/file_replace.h"
#include "platform/gbk.h"
#include "platform/numbers.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <new>

namespace {

struct ConversionError {
    std::string message;
};

// Leaves the conversion from any depth; convert_midi_to_script catches the exception and returns
// its message, so nothing after a call to this runs.
[[noreturn]] void fail(std::string message) { throw ConversionError{std::move(message)}; }

// Lengths in ticks; quantised values in half units.
struct Note {
    // Pitch is the MIDI key 0..127, with 60 written as a plain capital C.
    int pitch = 0, channel = 0, velocity = 0;
    // The gap runs from this note's start to the start of the next note in the track, 0 for notes
    // struck together; the last note has its own duration as gap. A note that is never turned off
    // keeps duration 0.
    long long on = 0, gap = 0, duration = 0;
    long long quantised_gap = 0, quantised_length = 0;
};

struct TextItem {
    long long time = 0;
    std::string text;
};

// Times here are ticks except start_delay, which is the silence before the first note in half
// units. Tracks without notes stay in the list but are skipped when voices are numbered and
// written.
struct Track {
    std::vector<Note> notes;
    std::vector<TextItem> texts;
    long long length = 0;
    long long first_time = 0;
    long long start_delay = 0;
    // -1 means none was found. The last value in the track wins, whatever its channel or time,
    // because it is written once in the voice's declaration.
    int instrument = -1;
    int volume = -1;
};

// A note being written out. It points into Track::notes, so that vector must not grow while chords
// exist; remaining is the part not yet written, in half units.
struct Chord {
    const Note* note;
    long long remaining;
};

// Serves one run: the tracks and the key's spelling state are never reset for a second one. It
// keeps references to the options and the output string, so both must outlive it.
class Converter {
public:
    Converter(const MidiToScriptOptions& options, std::string& out) : opt_(options), out_(out) {}

    void run(std::string_view bytes, std::string_view input_name);

private:
    // The format's position is 2 because the object itself counts as argument 1. File names and
    // messages go in through %s, so a percent sign in them is not read as a format.
    void printf_out(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        out_ += lorv::format_text(format, args);
        va_end(args);
    }
    // Checked after each step of printtrack, since a few bytes of MIDI can hold a very long delay
    // that would expand into endless rests.
    void check_size() const
    {
        if (out_.size() > midi_script_byte_limit)
            fail("The converted score would be too long!");
    }

    // Reading.
    void note_on(long long time, int channel, int key, int velocity);
    void note_off(long long time, int channel, int key);
    void track_end(long long time);
    void clear_sounding()
    {
        // With a count of 0 each queue is already empty, because note_off resets a queue when its
        // last note is matched. Skipping the walk over 2048 queues keeps files of many tiny tracks
        // cheap.
        if (sounding_count_ > 0)
            for (KeyQueue& on : sounding_) {
                on.notes.clear();
                on.head = 0;
            }
        sounding_count_ = 0;
    }

    // After reading.
    double seconds_per_tick() const;
    long long quantize_track(Track& t, long long xunit) const;
    long long guess_unit_length(Track& t) const;
    int guess_key();
    void write_key(int s);
    void write_note_pitch(int k);
    void write_note_length(long long a);
    void write_chord(const std::vector<Chord>& chord, long long g);
    void end_line();
    void write_texts(const Track& t, std::size_t& next, long long up_to);
    void detect_triplet(Track& t, std::size_t i, long long bar_left_now, long long& bar_left, int& triplet);
    void printtrack(Track& t, long long bar, int voice);

    const MidiToScriptOptions& opt_;
    std::string& out_;
    std::vector<Track> tracks_;
    // The notes of the current track still on, per channel and key, oldest
    // first, for matching note-offs.
    struct KeyQueue {
        // Indices into the track's notes, not pointers, because that vector moves as it grows.
        // Entries before head are already matched.
        std::vector<std::size_t> notes;
        std::size_t head = 0;
    };
    std::vector<KeyQueue> sounding_ = std::vector<KeyQueue>(16 * 128);
    std::size_t sounding_count_ = 0;
    int division_ = 0;
    // Microseconds per quarter note; 500000 is 120 quarters per minute and holds until the file
    // sets another.
    long tempo_ = 500000;
    int unit_ = 8;   // L
    std::size_t main_track_ = 0;
    bool pending_line_ = false;

    // Pitch writing.
    char letter_[12] = {};
    char accidental_[12] = {};
    bool outside_[12] = {};
    bool c_flat_ = false;   // six flats: pitch class 11 is written as C flat
    // For each staff step, the pitch its bare letter reads as at this point of the output, or -1.
    // The index is 7 times the octave plus the letter's distance from a, at most 76 for the 128
    // keys.
    int remembered_[80] = {};
};

// More notes at once than a keyboard of all channels can hold is no music.
constexpr std::size_t max_sounding = 16 * 128;

// C flat belongs to the octave of the C above it: pitch 71 counts as 72 here and so gets the
// lower-case c. Only the octave choice uses this value; the sounding pitch stays k.
int step_pitch(int k, bool c_flat) { return c_flat && k % 12 == 11 ? k + 1 : k; }

void Converter::note_on(long long time, int channel, int key, int velocity)
{
    // The callbacks work on the newest track, so track_start must have come first.
    Track& t = tracks_.back();
    Note n;
    n.pitch = key;
    n.channel = channel;
    n.velocity = velocity;
    n.on = time;
    t.notes.push_back(n);
    sounding_[static_cast<std::size_t>(channel * 128 + key)].notes.push_back(t.notes.size() - 1);
    ++sounding_count_;
}

void Converter::note_off(long long time, int channel, int key)
{
    KeyQueue& on = sounding_[static_cast<std::size_t>(channel * 128 + key)];
    if (on.head < on.notes.size()) {
        // The oldest sounding note of this channel and key ends first. Moving head forward instead
        // of erasing keeps each match cheap even with many notes stacked on one key.
        Note& n = tracks_.back().notes[on.notes[on.head++]];
        n.duration = time - n.on;
        if (on.head == on.notes.size()) {
            on.notes.clear();
            on.head = 0;
        }
        --sounding_count_;
        return;
    }
    // A note-off without a sounding note is only reported, with the track counted from 0, and the
    // reading goes on.
    lorv::console_printf("Error: Time=%lld Track=%d Note terminated when not on - pitch %d\n", time,
                         static_cast<int>(tracks_.size()) - 1, key);
}

void Converter::track_end(long long time)
{
    if (sounding_count_ > 0)
        lorv::console_write("Error in MIDI file - notes still on at end of track!\n");
    // Notes still on keep duration 0. They round to length 0 and vanish from the score, unless
    // short notes are kept, which gives them half a unit.
    clear_sounding();
    tracks_.back().length = time;
}

// Seconds of one tick at the current tempo; SMPTE divisions count ticks per
// frame of a frame rate.
double Converter::seconds_per_tick() const
{
    if (division_ & 0x8000) {
        // The high byte is the negative frame rate in two's complement. For 0xE728 it is 0xE7, so
        // 256 - 231 = 25 frames, and with 0x28 = 40 ticks a frame one tick lasts a thousandth of a
        // second. The tempo plays no part in this case.
        const int frames = 256 - ((division_ >> 8) & 0xFF);
        const int ticks = division_ & 0xFF;
        const double rate = frames == 29 ? 29.97 : frames;
        return 1.0 / (rate * ticks);
    }
    return static_cast<double>(tempo_) / (static_cast<double>(division_) * 1000000.0);
}

// Rounds the track's times to half units of xunit ticks and returns the summed rounding drift, by
// which guess_unit_length compares units. It overwrites earlier results, so it can be run again
// with another unit.
long long Converter::quantize_track(Track& t, long long xunit) const
{
    if (xunit <= 0)
        return 10000;
    // Half of a half unit, added before the truncating division so that it rounds to nearest. With
    // xunit 240 a gap of 130 gives 2 * (130 + 60) / 240 = 1, that is 120 ticks.
    const long long quarter = xunit / 4;
    t.start_delay = 2 * (t.first_time + quarter) / xunit;
    long long carry = 0, error = 0;
    for (Note& n : t.notes) {
        n.quantised_gap = 2 * (n.gap + quarter + carry) / xunit;
        n.quantised_length = 2 * (n.duration + quarter) / xunit;
        if (n.quantised_length == 0 && opt_.keep_short_notes)
            n.quantised_length = 1;
        // What rounding left over goes into the next gap, so starts do not drift away from the
        // played times: the 130 above leaves 10. Lengths are rounded on their own and do not
        // carry.
        carry = carry + n.gap - n.quantised_gap * xunit / 2;
        error += carry < 0 ? -carry : carry;
        // The remainder fades by 4 percent a note, so that an old deviation does not keep pushing
        // later notes.
        carry = carry * 96 / 100;
    }
    return error;
}

// Tries 100 units from 0.75 to about 1.49 times the track's mean time per note and keeps the one
// with the least drift. A track of 1920 ticks with 8 notes has a mean of 240 and is tried from 180
// to 358. The track must have notes. The result is 0 if no candidate drifts less than the track's
// length, and run then supplies a unit.
long long Converter::guess_unit_length(Track& t) const
{
    const double m = static_cast<double>(t.length) / static_cast<double>(t.notes.size());
    long long best_error = t.length;
    long long xunit = 0;
    double x = 0.75 * m;
    for (int i = 0; i < 100; ++i, x += 0.0075 * m) {
        const long long d = static_cast<long long>(x);
        const long long e = quantize_track(t, d);
        // Strictly less, so the smaller of two equally good units wins.
        if (e < best_error) {
            best_error = e;
            xunit = d;
        }
    }
    return xunit;
}

// Picks the major scale that leaves the fewest notes outside it and returns its signature, -5..6.
// It also writes a remark on the mode, so it must be called where a comment line may stand in the
// output.
int Converter::guess_key()
{
    long long count[12] = {};
    long long total = 0;
    for (const Track& t : tracks_)
        for (const Note& n : t.notes) {
            ++count[n.pitch % 12];
            ++total;
        }
    // Counts the notes outside the major scale on t: for t = 0 these are pitch classes 1, 3, 6, 8
    // and 10, the black keys.
    auto score = [&count](int t) {
        return count[(t + 1) % 12] + count[(t + 3) % 12] + count[(t + 6) % 12] + count[(t + 8) % 12] +
            count[(t + 10) % 12];
    };
    int best = 0;
    long long lowest = total;
    for (int t = 0; t < 12; ++t)
        if (score(t) < lowest) {
            lowest = score(t);
            best = t;
        }
    // The last note of the first track that has any is taken as the final; run has made sure that
    // such a track exists.
    const int p = tracks_[main_track_].notes.back().pitch % 12;
    if (p != best) {
        const char* mode;
        switch ((p - best + 12) % 12) {
        case 2:
            mode = "Dorian ";
            break;
        case 4:
            mode = "Phrygian ";
            break;
        case 5:
            mode = "Lydian ";
            break;
        case 7:
            mode = "Mixolydian ";
            break;
        case 9:
            mode = "minor ";
            break;
        case 11:
            mode = "Locrian ";
            break;
        default:
            mode = "unknown ";
            break;
        }
        printf_out("%% Last note suggests %smode tune\n", mode);
    }
    // Among keys that fit the notes equally well, the relative major of the
    // last note, and then the last note itself, are preferred.
    if ((p + 3) % 12 != best && score((p + 3) % 12) == score(best))
        best = (p + 3) % 12;
    if (p != best && score(p) == score(best))
        best = p;
    // Sharps, or flats as negative numbers, by tonic pitch class: 7 (G) gives 1, 10 (B flat) gives
    // -2. Pitch class 6 is always taken as six sharps here, so six flats come only from a given
    // key.
    static const int signatures[12] = {0, -5, 2, -3, 4, -1, 6, 1, -4, 3, -2, 5};
    return signatures[best];
}

// Writes the key line and sets up the spelling tables that write_note_pitch needs, so it must run
// before the first note. Expects s in -6..6.
void Converter::write_key(int s)
{
    // The tonic's pitch class. A step of one sharp is a fifth, which equals the number itself for
    // even values and lies a tritone off for odd ones: s = 1 gives 1 + 6 = 7 (G), s = -1 gives 11
    // + 6 = 17, reduced to 5 (F).
    int b = (s + 12) % 12;
    if (b % 2)
        b = (b + 6) % 12;
    static const char sharp_letters[] = "ccddeffggaab";
    static const char sharp_accidentals[] = "=^=^==^=^=^=";
    static const char flat_letters[] = "cddeefggaabb";
    static const char flat_accidentals[] = "=_=_==_=_=_=";
    if (s == -1)
        printf_out("K:%c", flat_letters[b] - 'a' + 'A');
    else if (s < 0)
        printf_out("K:%cb", flat_letters[b] - 'a' + 'A');
    else if (s == 6)
        printf_out("K:F#");
    else
        printf_out("K:%c", sharp_letters[b] - 'a' + 'A');
    if (s < 0)
        printf_out(" %% %d flats\n", -s);
    else
        printf_out(" %% %d sharps\n", s);

    for (int i = 0; i < 12; ++i) {
        letter_[i] = s >= 0 ? sharp_letters[i] : flat_letters[i];
        accidental_[i] = s >= 0 ? sharp_accidentals[i] : flat_accidentals[i];
    }
    // Six sharps hold E sharp, so pitch class 5 takes the letter e; as f it would share a step
    // with F sharp and need an accidental each time.
    if (s == 6) {
        letter_[5] = 'e';
        accidental_[5] = '^';
    }
    // In six flats B natural is the key's C flat: written as a b it would
    // read as B flat.
    c_flat_ = s == -6;
    if (c_flat_) {
        letter_[11] = 'c';
        accidental_[11] = '_';
    }
    std::fill(std::begin(outside_), std::end(outside_), false);
    for (int o : {1, 3, 6, 8, 10})
        outside_[(b + o) % 12] = true;
    // Each step starts out reading as the pitch the signature gives it, so notes of the key need
    // no accidental at first. Steps stay -1 where no key pitch within 0..127 falls.
    std::fill(std::begin(remembered_), std::end(remembered_), -1);
    for (int k = 0; k < 128; ++k)
        if (!outside_[k % 12])
            remembered_[7 * (step_pitch(k, c_flat_) / 12) + (letter_[k % 12] - 'a')] = k;
}

void Converter::write_note_pitch(int k)
{
    const int pc = k % 12;
    const int octave_pitch = step_pitch(k, c_flat_);
    int& remembered = remembered_[7 * (octave_pitch / 12) + (letter_[pc] - 'a')];
    const char letter = octave_pitch >= 72 ? letter_[pc] : static_cast<char>(letter_[pc] - 'a' + 'A');
    // A pitch outside the key always gets its accidental. A pitch of the key gets one only when
    // its step last read as something else: in C, 66, 65, 65 become ^F =F F. The memory is not
    // cleared at bar lines or between voices, so at worst a sign is written that was not needed.
    if (outside_[pc] || remembered != k) {
        out_ += accidental_[pc];
        remembered = k;
    }
    out_ += letter;
    // 72..83 are the plain small letters and each octave above adds an apostrophe: 84 gives (84 -
    // 72) / 12 = 1. Below 60 commas count downwards: 59 gives 1, 47 gives 2.
    if (octave_pitch > 83)
        out_.append(static_cast<std::size_t>((octave_pitch - 72) / 12), '\'');
    if (octave_pitch <= 59)
        out_.append(static_cast<std::size_t>((71 - octave_pitch) / 12), ',');
}

void Converter::write_note_length(long long a)
{
    // The length comes in half units and is written as a factor of the unit note, with 1 left out:
    // 1 gives /2, 2 gives nothing, 3 gives 3/2, 4 gives 2.
    long long numerator = a, denominator = 2;
    if (numerator % 2 == 0) {
        numerator /= 2;
        denominator = 1;
    }
    if (numerator != 1)
        printf_out("%lld", numerator);
    if (denominator != 1)
        printf_out("/%lld", denominator);
}

// The longest length not above a that a single plain or dotted note can show: 5 gives 4, 7 gives
// 6, 11 gives 8, 12 gives 12. The caller writes what is left as further tied notes. Zero and below
// come back unchanged, which printtrack turns into an error.
long long nice_length(long long a)
{
    if (a <= 4)
        return a;
    long long b = 4;
    if (a >= 8) {
        b = 8;
        while (b * 2 <= a)
            b *= 2;
    }
    return a >= b + b / 2 ? b + b / 2 : b;
}

void Converter::write_chord(const std::vector<Chord>& chord, long long g)
{
    if (chord.empty()) {
        out_ += 'z';
        write_note_length(g);
    } else if (chord.size() == 1) {
        write_note_pitch(chord[0].note->pitch);
        write_note_length(g);
        // The tie says that the same note continues in the next symbol.
        if (chord[0].remaining > g)
            out_ += '-';
    } else {
        out_ += '[';
        for (const Chord& c : chord) {
            write_note_pitch(c.note->pitch);
            write_note_length(g);
            if (c.remaining > g)
                out_ += '-';
        }
        out_ += ']';
    }
    pending_line_ = true;
}

void Converter::end_line()
{
    // Ends a line of music only if something was written on it, so calls in a row make no blank
    // lines.
    if (pending_line_) {
        out_ += '\n';
        pending_line_ = false;
    }
}

// Writes the texts up to a time in ticks, each as a comment line of its own. The caller keeps next
// between calls, so each text appears once and in order.
void Converter::write_texts(const Track& t, std::size_t& next, long long up_to)
{
    for (; next < t.texts.size() && t.texts[next].time <= up_to; ++next) {
        end_line();
        const std::string& text = t.texts[next].text;
        if (!text.empty() && text[0] == '%')
            printf_out("%s\n", text.c_str());
        else
            printf_out("%%%s\n", text.c_str());
    }
}

// Recognises three notes that fill the time of two and rewrites their quantised values. In ticks
// with unit 240, gaps of 160, 160, 160 round with carry to 1, 2, 1 half units: the sum is 4 and o
// is 2, so three unit notes stand in the time of two. Meters with an odd numerator or one
// divisible by 3 are left alone.
void Converter::detect_triplet(Track& t, std::size_t i, long long bar_left_now, long long& bar_left, int& triplet)
{
    if (i + 3 > t.notes.size() || opt_.meter_numerator % 2 != 0 || opt_.meter_numerator % 3 == 0)
        return;
    long long sum = 0;
    for (std::size_t j = i; j < i + 3; ++j) {
        const Note& n = t.notes[j];
        const long long l = n.quantised_length, q = n.quantised_gap;
        // Each note must last until about the next start; a rest or an overlap within the group
        // rules a triplet out.
        if (l <= 0 || q < l || q > l + 1)
            return;
        sum += q;
    }
    if (sum % 2 != 0 || sum > bar_left_now)
        return;
    const long long o = sum / 2;
    if ((o != 1 && o % 2 != 0) || o % 3 == 0)
        return;
    const double r1 = static_cast<double>(t.notes[i].gap), r2 = static_cast<double>(t.notes[i + 1].gap);
    const double h = r1 + r2 + static_cast<double>(t.notes[i + 2].gap);
    if (r1 + r2 == 0 || h <= 0)
        return;
    // The second and third starts must lie nearest to 2/6 and 4/6 of the whole in the unrounded
    // ticks. This tells a real triplet from a rhythm such as 1, 2, 1 that rounds to the same gaps.
    if (std::trunc((h / 2 + 6 * r1) / h) != 2 || std::trunc((h / 2 + 6 * (r1 + r2)) / h) != 4)
        return;
    for (std::size_t j = i; j < i + 3; ++j)
        t.notes[j].quantised_gap = t.notes[j].quantised_length = o;
    // The three notes will take 3 * o from the bar but last only 2 * o, so the bar is lengthened
    // by the difference.
    bar_left += o;
    triplet = 3;
}

// Walks through the voice in half units. Each round either starts a note, when none of the time d
// to the next start is left, or writes one symbol that reaches at most to the next start, the end
// of a sounding note or the bar line.
void Converter::printtrack(Track& t, long long bar, int voice)
{
    int symbols = 0;
    auto count_symbol = [&] {
        // Notes, chords, rests and bar lines all count, for each voice separately.
        if (++symbols <= midi_voice_symbol_limit)
            return;
        char message[120];
        std::snprintf(message, sizeof message,
                      "Voice %d would hold more than %d notes and bars, more than a score lays out!", voice,
                      midi_voice_symbol_limit);
        fail(message);
    };
    std::vector<Chord> chord;   // highest pitch first
    std::size_t next_text = 0;
    write_texts(t, next_text, 0);
    long long bar_left = bar;
    long long d = t.start_delay;
    long long bars = 0;
    int triplet = 0;
    std::size_t i = 0;
    auto drop_finished = [&chord] { std::erase_if(chord, [](const Chord& c) { return c.remaining <= 0; }); };
    while (true) {
        if (i < t.notes.size() && d == 0) {
            // Only tried when nothing is sounding, since a held note would have to be split across
            // the group.
            if (triplet == 0 && chord.empty())
                detect_triplet(t, i, bar_left, bar_left, triplet);
            const Note& n = t.notes[i];
            auto at =
                std::find_if(chord.begin(), chord.end(), [&n](const Chord& c) { return c.note->pitch <= n.pitch; });
            // Inserted before notes of the same or lower pitch, which keeps the order from high to
            // low.
            chord.insert(at, {&n, n.quantised_length});
            if (chord.size() > max_sounding)
                fail("Too many notes sounding at once!");
            d = n.quantised_gap;
            // A note rounded to length 0 is dropped again at once; left in, it would make the next
            // step 0.
            drop_finished();
            // Runs before the note's symbol is written, so a text at the same tick stands in front
            // of the note.
            write_texts(t, next_text, n.on);
            ++i;
            continue;
        }
        if (i >= t.notes.size() && d == 0) {
            // Notes still sounding after the last start are written to
            // their end, so their ties close.
            if (chord.empty())
                break;
            for (const Chord& c : chord)
                d = std::max(d, c.remaining);
        }
        long long e = d;
        for (const Chord& c : chord)
            e = std::min(e, c.remaining);
        const long long g = nice_length(std::min(bar_left, e));
        // Without progress the loop would never end.
        if (g <= 0)
            fail("Advancing by 0 in printtrack!");
        if (triplet == 3)
            out_ += "(3";
        write_chord(chord, g);
        count_symbol();
        if (triplet > 0)
            --triplet;
        for (Chord& c : chord)
            c.remaining -= g;
        drop_finished();
        bar_left -= g;
        d -= g;
        if (bar_left == 0) {
            out_ += '|';
            count_symbol();
            bar_left = bar;
            if (++bars % 4 == 0)
                end_line();
        } else if (triplet == 0) {
            // A space parts the groups of notes. In 6/8 with unit 1/8 the bar is 12 half units and
            // is parted every 6, in 4/4 it is 16 and is parted every 4, a quarter note.
            if ((bar % 6 == 0 && bar_left % 6 == 0) || (bar % 6 != 0 && bar % 4 == 0 && bar_left % 4 == 0))
                out_ += ' ';
        }
        check_size();
    }
    write_texts(t, next_text, std::numeric_limits<long long>::max());
    end_line();
}

// The path with only the extension of its file name removed.
std::string_view without_extension(std::string_view path)
{
    // A dot in a directory name does not count: a.b/song is returned whole.
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

// Reads everything first, because the unit, the key and the tempo line depend on all the notes.
// The header lines, the voice declarations and the voices follow in that order.
void Converter::run(std::string_view bytes, std::string_view input_name)
{
    const std::string name(input_name);
    printf_out("%%LORV2\n%% input from midi file %s\n", name.c_str());

    MidiReadCallbacks cb;
    cb.get_byte = midi_bytes_source(bytes);
    bool have_header = false;
    cb.header = [&](int format, int track_count, int division) {
        have_header = true;
        division_ = division;
        if (format != 0)
            printf_out("%% totally %d tracks\n", track_count);
    };
    cb.track_start = [&] {
        tracks_.emplace_back();
        clear_sounding();
    };
    cb.track_end = [&](long long time) { track_end(time); };
    cb.note_on = [&](long long time, int channel, int key, int velocity) {
        // By MIDI convention a note-on with velocity 0 is a note-off.
        if (velocity > 0)
            note_on(time, channel, key, velocity);
        else
            note_off(time, channel, key);
    };
    cb.note_off = [&](long long time, int channel, int key, int) { note_off(time, channel, key); };
    cb.program_change = [&](long long, int, int program) { tracks_.back().instrument = program; };
    cb.channel_pressure = [&](long long, int, int pressure) { tracks_.back().volume = pressure; };
    // The score has one tempo, so the last one in the file applies to the whole of it.
    cb.tempo = [&](long long, long microseconds) {
        // A tempo of 0 has no meaning; the one before stays.
        if (microseconds > 0)
            tempo_ = microseconds;
    };
    // Only leaves a text item at its time; the meter of the score comes from the options, not from
    // the file.
    cb.time_signature = [&](long long time, int, int, int, int) { tracks_.back().texts.push_back({time, {}}); };
    cb.error = [](const std::string&) {};
    std::string read_error;
    if (!mfread(cb, &read_error))
        fail(read_error);

    for (Track& t : tracks_) {
        if (t.notes.empty())
            continue;
        t.first_time = t.notes.front().on;
        // Done after reading, since a gap needs the start of the following note. The notes lie in
        // order of start because they were appended as they were read.
        for (std::size_t i = 0; i < t.notes.size(); ++i)
            t.notes[i].gap = i + 1 < t.notes.size() ? t.notes[i + 1].on - t.notes[i].on : t.notes[i].duration;
    }
    const auto main = std::find_if(tracks_.begin(), tracks_.end(), [](const Track& t) { return !t.notes.empty(); });
    if (main == tracks_.end())
        fail("MIDI file has no notes!");
    main_track_ = static_cast<std::size_t>(main - tracks_.begin());
    // Each track of notes is a voice of its own; the score has no room for
    // more, and further tracks would be strung into its last voice.
    const auto voices = std::count_if(tracks_.begin(), tracks_.end(), [](const Track& t) { return !t.notes.empty(); });
    if (voices > declarable_voices) {
        char message[120];
        std::snprintf(message, sizeof message, "The MIDI file has %d tracks with notes, a score at most %d voices!",
                      static_cast<int>(voices), declarable_voices);
        fail(message);
    }
    // Both cases would make seconds_per_tick divide by zero.
    if (!have_header || (division_ & 0x7FFF) == 0 || ((division_ & 0x8000) && (division_ & 0xFF) == 0))
        fail("Bad time division in the MIDI file header!");

    const int n = opt_.meter_numerator, dn = opt_.meter_denominator;
    // Meters shorter than 3/4 get sixteenths as unit: 2/4 gives 8 / 4 = 2 and so 1/16, while 3/4
    // and 6/8 both give 3 and keep 1/8.
    unit_ = n * 4 / dn < 3 ? 16 : 8;
    printf_out("T: %s\n", std::string(without_extension(input_name)).c_str());
    printf_out("M: %d/%d\n", n, dn);
    printf_out("L: 1/%d\n", unit_);

    const double tick = seconds_per_tick();
    long long xunit = 0;
    if (opt_.tempo > 0) {
        // Seconds of a unit note at the wanted quarters per minute: 240 / (8 * 120) = 0.25. At 480
        // ticks to a quarter and the default file tempo that is 240 ticks. The cap keeps the
        // conversion to an integer in range.
        const double x = 240.0 / (unit_ * static_cast<double>(opt_.tempo));
        xunit = static_cast<long long>(std::min(x / tick + 0.5, 1e15));
    } else {
        xunit = guess_unit_length(tracks_[main_track_]);
    }
    // No unit found (or one below a tick): the unit note at 120 quarters per
    // minute.
    if (xunit <= 0)
        xunit = std::max(1LL, static_cast<long long>(0.5 / tick * 4 / unit_));
    // The tempo line is worked out from the unit in ticks, so a guessed unit also decides the
    // tempo: 8 * 240 / 4 = 480 ticks last 0.5 s in the example above and give 120.
    const double quarter_seconds = (unit_ * static_cast<double>(xunit) / 4) * tick;
    const double bpm = std::clamp(std::round(60.0 / quarter_seconds), 1.0, 1000000.0);
    printf_out("Q:1/4=%d\n", static_cast<int>(bpm));

    // Needed even after guessing, which leaves the main track rounded to the last unit tried and
    // the others not rounded at all.
    for (Track& t : tracks_)
        quantize_track(t, xunit);

    write_key(opt_.key_given ? fold_key_signature(opt_.key) : guess_key());

    int voice = 0;
    for (const Track& t : tracks_) {
        if (t.notes.empty())
            continue;
        // Voices are numbered from 1 over the tracks with notes; the loop that writes the music
        // must skip the same tracks so that the numbers agree.
        printf_out("\nV:%d style=staff  ", ++voice);
        if (t.instrument != -1)
            printf_out("ins=%d ", t.instrument);
        if (t.volume != -1)
            printf_out("vol=%d ", t.volume);
        out_ += '\n';
    }
    // The bar in half units: 4/4 with unit 1/8 gives 2 * (8 * 4 / 4) = 16.
    const long long bar = 2 * (unit_ * n / dn);
    voice = 0;
    for (Track& t : tracks_) {
        if (t.notes.empty())
            continue;
        printf_out("\n[V:%d]\n", ++voice);
        printtrack(t, bar, voice);
    }
}

}   // namespace

// Brings any number of sharps or flats into the -6..6 that write_key expects by moving it 12
// fifths, which names the same pitches: 7 sharps become 5 flats. Both 6 and -6 stay as they are.
int fold_key_signature(int key)
{
    int k = key % 12;
    if (k > 6)
        k -= 12;
    if (k < -6)
        k += 12;
    return k;
}

// Returns an empty string on success and otherwise a message; the two numbers are set only on
// success.
std::string parse_meter(std::string_view text, int& numerator, int& denominator)
{
    if (text == "C") {
        numerator = denominator = 4;
        return {};
    }
    const lorv::ParsedInt a = lorv::parse_int_prefix(text);
    std::size_t at = a.used;
    if (at >= text.size() || text[at] != '/') {
        char message[64];
        std::snprintf(message, sizeof message, "Expecting / in time signature found %c!",
                      at < text.size() ? text[at] : ' ');
        return message;
    }
    const lorv::ParsedInt b = lorv::parse_int_prefix(text.substr(at + 1));
    const int n = a.value, d = b.value;
    // A bar of the unit in force must hold at least one half unit.
    const int unit = n >= 1 && d >= 1 && n * 4 / d < 3 ? 16 : 8;
    // The range tests come first so that the last one never divides by zero. That one turns away
    // bars shorter than a unit: 1/32 gives 16 * 1 / 32 = 0, while 1/16 gives 1.
    if (a.used == 0 || b.used == 0 || n < 1 || n > 64 || d < 1 || d > 64 || unit * n / d == 0) {
        char message[80];
        std::snprintf(message, sizeof message, "%d/%d is not a valid time signature!", n, d);
        return message;
    }
    // A power of two has a single bit set, so d & (d - 1) is 0 for 8 and 4 for 6.
    if ((d & (d - 1)) != 0)
        return "Bad key signature, divisor must be a power of 2!";
    numerator = n;
    denominator = d;
    return {};
}

MidiToScriptResult convert_midi_to_script(std::string_view midi_bytes, std::string_view input_name,
                                          const MidiToScriptOptions& options)
{
    MidiToScriptResult result;
    try {
        int n = 4, d = 4;
        // The options may not have come through the argument parser, so the meter is checked here
        // by the same rules before run divides by its denominator.
        const std::string meter =
            std::to_string(options.meter_numerator) + "/" + std::to_string(options.meter_denominator);
        const std::string bad_meter = parse_meter(meter, n, d);
        if (!bad_meter.empty())
            fail(bad_meter);
        Converter(options, result.script).run(midi_bytes, input_name);
        result.ok = true;
    } catch (const ConversionError& e) {
        result.message = e.message;
    } catch (const std::bad_alloc&) {
        result.message = "Out of memory error - cannot malloc!";
    }
    // The converter writes straight into the result, so a failure midway leaves part of a score
    // there.
    if (!result.ok)
        result.script.clear();
    return result;
}

std::string parse_midi_to_script_arguments(const std::vector<std::string>& arguments, MidiToScriptOptions& options,
                                           std::string& input_path, std::string& output_path)
{
    // Starts at 1 to pass over the program name and returns a pointer into the arguments, from
    // which value works out the position. The first match counts.
    auto find = [&arguments](std::string_view option) -> const std::string* {
        for (std::size_t i = 1; i < arguments.size(); ++i)
            if (arguments[i] == option)
                return &arguments[i];
        return nullptr;
    };
    // An absent option gives no error and a null text; an option at the very end is an error. The
    // following argument is taken whatever it looks like, so -k -3 works for three flats.
    auto value = [&](std::string_view option, const std::string*& text) -> std::string {
        text = nullptr;
        const std::string* at = find(option);
        if (!at)
            return {};
        const std::size_t i = static_cast<std::size_t>(at - arguments.data());
        if (i + 1 >= arguments.size())
            return "Missing value after " + std::string(option);
        text = &arguments[i + 1];
        return {};
    };
    options = MidiToScriptOptions{};
    const std::string* text = nullptr;
    std::string error;
    if (!(error = value("-f", text)).empty())
        return error;
    if (!text)
        return "No MIDI file given (-f)";
    input_path = *text;
    if (!(error = value("-o", text)).empty())
        return error;
    if (!text)
        return "No output file given (-o)";
    output_path = *text;
    options.keep_short_notes = find("-s") != nullptr;
    if (!(error = value("-k", text)).empty())
        return error;
    if (text) {
        options.key_given = true;
        options.key = fold_key_signature(lorv::parse_int(*text));
    }
    if (!(error = value("-m", text)).empty())
        return error;
    if (text) {
        error = parse_meter(*text, options.meter_numerator, options.meter_denominator);
        if (!error.empty())
            return error;
    }
    if (!(error = value("-Q", text)).empty())
        return error;
    // 0 stands for no tempo given, which makes run guess the unit; negative numbers are treated
    // the same way.
    if (text)
        options.tempo = std::max(0, lorv::parse_int(*text));
    return {};
}

MidiToScriptResult midi_to_script(const std::vector<std::string>& arguments)
{
    MidiToScriptResult result;
    MidiToScriptOptions options;
    std::string input, output;
    result.message = parse_midi_to_script_arguments(arguments, options, input, output);
    if (!result.message.empty())
        return result;
    std::string bytes;
    if (!lorv::read_file_contents(QString::fromLocal8Bit(input.c_str()), bytes)) {
        result.message = "Error - Cannot open file " + input;
        return result;
    }
    // The name goes into the score's title and first comment, so it is converted to the GBK bytes
    // used there, while the file itself is opened by its local name.
    result = convert_midi_to_script(bytes, lorv::qstring_to_gbk(QString::fromLocal8Bit(input.c_str())), options);
    if (!result.ok)
        return result;
    // The output file is touched only after the whole conversion has succeeded, so a bad MIDI file
    // leaves an existing score as it was.
    if (!lorv::replace_file_contents(QString::fromLocal8Bit(output.c_str()), result.script)) {
        result.ok = false;
        result.message = "Error - Cannot open file " + output;
    }
    return result;
}
