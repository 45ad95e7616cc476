/*
 * Parses a whole MIDI file held in memory and turns its tracks into notes a test can compare.
 * read_smf moves one Reader cursor over the bytes, header first and then chunk after chunk, and
 * sums the delta times into absolute ticks. pair_notes takes one parsed Track and makes Notes of
 * it, relying on read_smf having given every note event two data bytes; end_of_music then works on
 * that list. Failure is a false return with the reason in error, and the output may by then be
 * partly filled.
 */
#pragma once
// A Standard MIDI File reader of the tests' own, independent of the program's
// reader: every check of the file's structure fails the read with a reason,
// and the notes of a track are paired up first in, first out.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace smf_test {

struct FileEvent {
    long long tick;
    std::uint8_t status;   // 0xFF for meta events
    std::uint8_t meta_type = 0;
    std::vector<std::uint8_t> data;
    bool running = false;   // its status byte was left out
};

struct Track {
    std::vector<FileEvent> events;
};

// declared_tracks is the number in the header, while tracks holds the chunks found; read_smf
// stores both without comparing them.
struct SmfFile {
    int format = -1, division = 0, declared_tracks = 0;
    std::vector<Track> tracks;
};

struct Reader {
    const std::vector<std::uint8_t>& b;
    std::size_t at = 0;
    std::string error;

    bool need(std::size_t n)
    {
        // Subtracting from the size keeps a huge n from a chunk length from overflowing, as at + n
        // could. It relies on at never passing the end.
        if (b.size() - at >= n)
            return true;
        if (error.empty())
            error = "file ends at byte " + std::to_string(at);
        return false;
    }
    // Big-endian and without a bounds check: the caller must have called need() for these bytes.
    std::uint32_t be(int n)
    {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | b[at++];
        return v;
    }
    // Seven bits per byte, highest first, with the top bit set on all but the last: 0x81 0x48
    // gives 1 * 128 + 72 = 200. end must not lie past the buffer, since it is the one bound
    // checked here.
    bool vlq(std::size_t end, std::uint32_t& v)
    {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            if (at >= end) {
                error = "quantity runs past the chunk";
                return false;
            }
            const std::uint8_t c = b[at++];
            v = v << 7 | (c & 0x7F);
            if (!(c & 0x80))
                return true;
        }
        error = "quantity longer than four bytes";
        return false;
    }
};

// Program change (0xC0) and channel pressure (0xD0) carry one data byte; the low four bits are the
// channel and play no part.
inline int data_bytes(std::uint8_t status)
{
    const int kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

inline bool read_smf(const std::vector<std::uint8_t>& bytes, SmfFile& out, std::string& error)
{
    Reader r{bytes, 0, {}};
    // A reason left by the Reader wins over the one passed in, so fail("") after a failed vlq()
    // still reports why.
    auto fail = [&](const std::string& why) {
        error = r.error.empty() ? why : r.error;
        return false;
    };
    if (!r.need(14) || std::string(bytes.begin(), bytes.begin() + 4) != "MThd")
        return fail("no header chunk");
    r.at = 4;
    if (r.be(4) != 6)
        return fail("header length is not 6");
    out.format = static_cast<int>(r.be(2));
    out.declared_tracks = static_cast<int>(r.be(2));
    out.division = static_cast<int>(r.be(2));
    while (r.at < bytes.size()) {
        if (!r.need(8) || std::string(bytes.begin() + r.at, bytes.begin() + r.at + 4) != "MTrk")
            return fail("chunk at byte " + std::to_string(r.at) + " is not a track");
        r.at += 4;
        const std::uint32_t length = r.be(4);
        if (!r.need(length))
            return fail("track chunk longer than the file");
        // Every read below is held to this chunk's end, so the loop leaves the cursor exactly
        // where the next chunk must start.
        const std::size_t end = r.at + length;
        Track track;
        long long tick = 0;
        std::uint8_t running = 0;
        bool ended = false;
        while (r.at < end) {
            if (ended)
                return fail("events after the end of track");
            std::uint32_t delta = 0;
            if (!r.vlq(end, delta))
                return fail("");
            tick += delta;
            if (r.at >= end)
                return fail("delta without an event");
            // The first byte is only looked at here. Under running status it is already data and
            // must stay unread for the data loop.
            FileEvent e{tick, bytes[r.at], 0, {}, false};
            if (e.status == 0xFF) {
                ++r.at;
                std::uint32_t n = 0;
                if (r.at >= end)
                    return fail("meta event cut short");
                e.meta_type = bytes[r.at++];
                if (!r.vlq(end, n) || end - r.at < n)
                    return fail("meta event runs past the chunk");
                e.data.assign(bytes.begin() + r.at, bytes.begin() + r.at + n);
                r.at += n;
                running = 0;   // meta events end running status
                ended = e.meta_type == 0x2F;
            } else if (e.status == 0xF0 || e.status == 0xF7) {
                return fail("system exclusive event in a score file");
            } else {
                if (e.status < 0x80) {
                    if (running == 0)
                        return fail("data byte without a running status");
                    e.status = running;
                    e.running = true;
                } else {
                    ++r.at;
                }
                const int n = data_bytes(e.status);
                if (end - r.at < static_cast<std::size_t>(n))
                    return fail("channel event cut short");
                for (int i = 0; i < n; ++i) {
                    if (bytes[r.at] & 0x80)
                        return fail("status byte where a data byte belongs");
                    e.data.push_back(bytes[r.at++]);
                }
                running = e.status;
            }
            track.events.push_back(e);
        }
        if (!ended)
            return fail("track without its end-of-track event");
        out.tracks.push_back(std::move(track));
    }
    return true;
}

struct Note {
    long long start;
    int channel, key, velocity;
    long long length;
    bool operator==(const Note&) const = default;
};

// Pairs every note-on with its note-off per channel and key, first in first
// out; anything unpaired fails.
inline bool pair_notes(const Track& t, std::vector<Note>& notes, std::string& error)
{
    // Holds indexes into notes, not pointers, because push_back may move the elements.
    std::map<std::pair<int, int>, std::vector<std::size_t>> open;
    for (const FileEvent& e : t.events) {
        const int kind = e.status & 0xF0;
        if (kind != 0x80 && kind != 0x90)
            continue;
        const int channel = e.status & 0x0F, key = e.data[0], velocity = e.data[1];
        auto& waiting = open[{channel, key}];
        // A note-on with velocity 0 counts as a note-off.
        if (kind == 0x90 && velocity > 0) {
            waiting.push_back(notes.size());
            notes.push_back({e.tick, channel, key, velocity, -1});
        } else {
            if (waiting.empty()) {
                error = "note-off of key " + std::to_string(key) + " at " + std::to_string(e.tick) + " that is not on";
                return false;
            }
            // With one key struck at 0 and 48 and released at 96 and 144, the first release closes
            // the first note: both last 96 ticks.
            notes[waiting.front()].length = e.tick - notes[waiting.front()].start;
            waiting.erase(waiting.begin());
        }
    }
    for (const auto& [k, waiting] : open)
        if (!waiting.empty()) {
            error = "key " + std::to_string(k.second) + " never released";
            return false;
        }
    return true;
}

// The time the last note ends.
inline long long end_of_music(const std::vector<Note>& notes)
{
    // The note struck last need not end last: 0 + 192 outlasts 96 + 48. An empty list gives 0.
    long long end = 0;
    for (const Note& n : notes)
        end = std::max(end, n.start + n.length);
    return end;
}

}   // namespace smf_test
