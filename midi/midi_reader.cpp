/*
 * Parses a Standard MIDI File from a byte callback and passes its messages to whichever callbacks
 * are set. mfread runs a Reader over the header and then over the chunks until the declared number
 * of tracks is read. Inside a chunk remaining_ limits the reading, and message_ collects sysex and
 * meta data before it is passed on. Malformed input throws ReadError, which ends the run in
 * mfread; callbacks made up to then are not undone, so a caller must discard partial results
 * itself.
 */
#include "midi/midi_reader.h"

#include "platform/console.h"

#include <cstdio>
#include <new>

namespace {

struct ReadError {
    std::string message;
};

class Reader {
public:
    explicit Reader(const MidiReadCallbacks& cb) : cb_(cb) {}

    void run()
    {
        // Data that ends within these four bytes, empty data included, is no error: mfread returns
        // true without having called the header callback.
        if (!read_tag("MThd", true))
            return;
        const int declared_tracks = read_header();
        // Whatever follows the last declared track (padding, a writer's
        // junk) is not read: the file's music is complete.
        for (int tracks = 0; tracks < declared_tracks;) {
            const int tag = read_chunk_tag();
            // Fewer tracks than declared are accepted when the data stops between chunks; a chunk
            // of another type is skipped and not counted.
            if (tag < 0)
                return;
            if (tag == 0) {
                skip_chunk();
                continue;
            }
            read_track();
            ++tracks;
        }
    }

private:
    // A byte outside any chunk: the end of the data is no error there.
    int next_free() { return cb_.get_byte ? cb_.get_byte() : -1; }

    // A byte of the current chunk.
    int next()
    {
        // Checked before a byte is fetched, so a wrong length inside one chunk cannot eat into the
        // next.
        if (remaining_ <= 0)
            throw ReadError{"message runs past the end of its chunk"};
        const int c = cb_.get_byte ? cb_.get_byte() : -1;
        if (c < 0)
            throw ReadError{"premature EOF"};
        --remaining_;
        return c & 0xFF;
    }

    int data_byte() { return next() & 0x7F; }

    // False when the data ends before the tag is complete.
    bool read_tag(const char* tag, bool must_match)
    {
        for (int i = 0; i < 4; ++i) {
            const int c = next_free();
            if (c < 0)
                return false;
            if (must_match && c != static_cast<unsigned char>(tag[i]))
                throw ReadError{std::string("expecting ") + tag};
        }
        return true;
    }

    // 1 "MTrk", 0 a chunk of another type, -1 no further chunk.
    int read_chunk_tag()
    {
        static const char track_tag[] = "MTrk";
        bool matches = true;
        bool printable = true;
        // All four bytes are read even after a mismatch, which leaves the reading position at the
        // chunk's length for skip_chunk.
        for (int i = 0; i < 4; ++i) {
            const int c = next_free();
            if (c < 0)
                return -1;
            matches = matches && c == static_cast<unsigned char>(track_tag[i]);
            printable = printable && c >= 0x20 && c < 0x7F;
        }
        if (matches)
            return 1;
        // A chunk of a type the format may add later has a four-letter name;
        // anything else is not a chunk at all.
        if (!printable)
            throw ReadError{"expecting MTrk"};
        return 0;
    }

    long long read32_free()
    {
        // Wide enough for an unsigned 32-bit length: FF FF FF FF gives 4294967295, not a negative
        // count that would look like an empty chunk.
        long long value = 0;
        for (int i = 0; i < 4; ++i) {
            const int c = next_free();
            if (c < 0)
                throw ReadError{"premature EOF"};
            value = (value << 8) | c;
        }
        return value;
    }

    int read16()
    {
        // Read in a statement of its own, because the operands of | have no fixed order of
        // evaluation and the two bytes could be swapped.
        const int hi = next();
        return (hi << 8) | next();
    }

    long long read_vlq()
    {
        long long value = 0;
        // Seven bits a byte, highest first, with the top bit set on all but the last: 81 48 gives
        // 1 * 128 + 72 = 200.
        for (int i = 0; i < 4; ++i) {
            const int c = next();
            value = (value << 7) | (c & 0x7F);
            if (!(c & 0x80))
                return value;
        }
        throw ReadError{"variable-length number longer than four bytes"};
    }

    void skip_rest()
    {
        while (remaining_ > 0)
            next();
    }

    void skip_chunk()
    {
        remaining_ = read32_free();
        skip_rest();
    }

    // Returns the number of tracks the header declares.
    int read_header()
    {
        remaining_ = read32_free();
        if (remaining_ < 6)
            throw ReadError{"header chunk shorter than six bytes"};
        const int format = read16();
        const int tracks = read16();
        const int division = read16();
        if (cb_.header)
            cb_.header(format, tracks, division);
        // A header may be longer than the six bytes used here; the rest is passed over so that the
        // next tag is read from the right place.
        skip_rest();
        return tracks;
    }

    // n bytes of the chunk into the message buffer; n is first bounded by
    // what the chunk holds, so a huge length cannot allocate.
    void read_message(long long n, bool append)
    {
        if (n > remaining_)
            throw ReadError{"message runs past the end of its chunk"};
        if (!append)
            message_.clear();
        message_.reserve(message_.size() + static_cast<std::size_t>(n));
        for (long long i = 0; i < n; ++i)
            message_.push_back(static_cast<std::uint8_t>(next()));
    }

    void read_track()
    {
        remaining_ = read32_free();
        long long time = 0;
        if (cb_.track_start)
            cb_.track_start();
        int running = 0;
        bool continuing = false;
        while (remaining_ > 0) {
            // Callbacks get the time from the start of the track, not the delta: deltas of 96 and
            // 48 arrive as 96 and 144.
            time += read_vlq();
            int c = next();
            // Between the parts of a split sysex only F7 may follow, since message_ still holds
            // the beginning and another message would overwrite it.
            if (continuing && c != 0xF7)
                throw ReadError{"didn't find expected continuation of a sysex"};
            // Stays -1 unless the byte just read is already data. After 90 3C 40, a delta and then
            // 3E 40 repeat the status: 3E goes into first and c becomes 90 again.
            int first = -1;
            if (c & 0x80) {
                if (c < 0xF0)
                    running = c;
            } else {
                if (!running)
                    throw ReadError{"unexpected running status"};
                first = c;
                c = running;
            }
            if (c < 0xF0) {
                channel_message(time, c, first);
                continue;
            }
            // System and meta messages do not end the channel's running
            // status: files that go on with data bytes after them mean the
            // channel message before.
            switch (c) {
            case 0xF0: {
                const long long n = read_vlq();
                message_.clear();
                // The length in the file does not count the F0, so it is put in by hand. It also
                // keeps message_ from being empty when back() is read for a length of 0.
                message_.push_back(0xF0);
                read_message(n, true);
                // Without merge_sysex each part is delivered as it comes; with it, a part not
                // ending in F7 waits for its continuation.
                if (message_.back() == 0xF7 || !cb_.merge_sysex) {
                    if (cb_.sysex)
                        cb_.sysex(time, message_);
                } else {
                    continuing = true;
                }
                break;
            }
            case 0xF7: {
                const long long n = read_vlq();
                // F7 has two meanings: the next part of an open sysex, or, with none open, a block
                // of raw bytes that goes to arbitrary without a leading status byte.
                if (continuing) {
                    read_message(n, true);
                    if (!message_.empty() && message_.back() == 0xF7) {
                        if (cb_.sysex)
                            cb_.sysex(time, message_);
                        continuing = false;
                    }
                } else {
                    read_message(n, false);
                    if (cb_.arbitrary)
                        cb_.arbitrary(time, message_);
                }
                break;
            }
            case 0xFF: {
                const int type = next();
                const long long n = read_vlq();
                read_message(n, false);
                meta_event(time, type);
                break;
            }
            default: {
                char text[40];
                std::snprintf(text, sizeof text, "unexpected byte: 0x%02x", c);
                throw ReadError{text};
            }
            }
        }
        // Called when the chunk's bytes are used up. The end-of-track meta event only makes its
        // own callback and does not stop the loop.
        if (cb_.track_end)
            cb_.track_end(time);
    }

    void channel_message(long long time, int status, int first)
    {
        const int channel = status & 0x0F;
        const int a = first >= 0 ? (first & 0x7F) : data_byte();
        const int kind = status & 0xF0;
        // Program change and channel pressure carry one data byte. Reading a second would swallow
        // the next delta time and put the rest of the track out of step.
        if (kind == 0xC0 || kind == 0xD0) {
            if (kind == 0xC0) {
                if (cb_.program_change)
                    cb_.program_change(time, channel, a);
            } else if (cb_.channel_pressure) {
                cb_.channel_pressure(time, channel, a);
            }
            return;
        }
        // Read whether or not a callback is set, to keep the position right.
        const int b = data_byte();
        switch (kind) {
        case 0x80:
            if (cb_.note_off)
                cb_.note_off(time, channel, a, b);
            break;
        // A note-on with velocity 0, which by convention ends a note, is passed on as it is; the
        // callback has to handle it.
        case 0x90:
            if (cb_.note_on)
                cb_.note_on(time, channel, a, b);
            break;
        case 0xA0:
            if (cb_.key_pressure)
                cb_.key_pressure(time, channel, a, b);
            break;
        case 0xB0:
            if (cb_.controller)
                cb_.controller(time, channel, a, b);
            break;
        // Only E0 is left here. The bend arrives in two halves, low seven bits first: 0 and 64
        // mean 64 * 128 = 8192, the centre.
        default:
            if (cb_.pitch_bend)
                cb_.pitch_bend(time, channel, a, b);
            break;
        }
    }

    void meta_event(long long time, int type)
    {
        const std::vector<std::uint8_t>& m = message_;
        const std::size_t n = m.size();
        auto other = [&] {
            if (cb_.other_meta)
                cb_.other_meta(time, type, m);
        };
        // A fixed-field event too short for its fields is passed on as is.
        auto needs = [&](std::size_t bytes) {
            if (n >= bytes)
                return true;
            other();
            return false;
        };
        if (type >= 0x01 && type <= 0x0F) {
            if (cb_.text)
                cb_.text(time, type, m);
            return;
        }
        switch (type) {
        case 0x00:
            if (needs(2) && cb_.sequence_number)
                cb_.sequence_number(time, (m[0] << 8) | m[1]);
            break;
        case 0x2F:
            if (cb_.end_of_track)
                cb_.end_of_track(time);
            break;
        case 0x51:
            // Three bytes, highest first, in microseconds per quarter: 07 A1 20 is 500000, or 120
            // quarters a minute.
            if (needs(3) && cb_.tempo)
                cb_.tempo(time, (static_cast<long>(m[0]) << 16) | (m[1] << 8) | m[2]);
            break;
        case 0x54:
            if (needs(5) && cb_.smpte_offset)
                cb_.smpte_offset(time, m[0], m[1], m[2], m[3], m[4]);
            break;
        case 0x58:
            // The fields go on undecoded. The second is the power of two of the denominator, so
            // 6/8 arrives as 6 and 3.
            if (needs(4) && cb_.time_signature)
                cb_.time_signature(time, m[0], m[1], m[2], m[3]);
            break;
        case 0x59:
            // The first byte is signed, flats being negative: FD becomes -3, three flats.
            if (needs(2) && cb_.key_signature)
                cb_.key_signature(time, static_cast<std::int8_t>(m[0]), m[1]);
            break;
        case 0x7F:
            if (cb_.sequencer_specific)
                cb_.sequencer_specific(time, m);
            break;
        default:
            other();
            break;
        }
    }

    const MidiReadCallbacks& cb_;
    long long remaining_ = 0;   // bytes of the current chunk not yet read
    std::vector<std::uint8_t> message_;
};

}   // namespace

// Returns false only for a ReadError or failed allocation; another exception thrown by a callback
// passes through. error is left untouched on success, and the console gets the message only when
// no error callback is set.
bool mfread(const MidiReadCallbacks& callbacks, std::string* error)
{
    std::string message;
    try {
        Reader(callbacks).run();
        return true;
    } catch (const ReadError& e) {
        message = e.message;
    } catch (const std::bad_alloc&) {
        message = "malloc error!";
    }
    if (error)
        *error = message;
    if (callbacks.error)
        callbacks.error(message);
    else
        lorv::console_printf("MIDI read/write error : %s\n", message.c_str());
    return false;
}

std::function<int()> midi_bytes_source(std::string_view bytes)
{
    // Holds a view, not a copy, so the bytes must outlive the function. The cast keeps a byte FF
    // at 255, apart from the -1 that marks the end and is returned again on every later call.
    return [bytes, at = std::size_t{0}]() mutable {
        return at < bytes.size() ? static_cast<unsigned char>(bytes[at++]) : -1;
    };
}
