// The Standard MIDI File reader: what each kind of event reports, and how
// broken files end the reading.
#include "midi_bytes.h"

#include "midi/midi_reader.h"
#include "platform/console.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace midi_bytes;

// Two lower-case digits a byte with nothing between them. Empty data gives an empty string, which
// is why the log line of an empty meta event ends in a space, as in "0 meta 88 ".
std::string hex(const std::vector<std::uint8_t>& data)
{
    std::string out;
    // Two digits and the terminating zero take three of the four characters; a byte never needs
    // more than two digits.
    char b[4];
    for (std::uint8_t c : data) {
        std::snprintf(b, sizeof b, "%02x", c);
        out += b;
    }
    return out;
}

// Every callback writes one line "time what values"; the header, track start
// and track end too.
struct Log {
    // The error text is kept apart from the event lines, so a case can check both what was
    // reported before a failure and the message itself.
    std::ostringstream out;
    std::string error_seen;

    // The lambdas hold this, so the Log has to stay in place until mfread returns. The tests keep
    // the byte string alive for the same time.
    MidiReadCallbacks callbacks(const std::string& bytes, bool merge = false)
    {
        MidiReadCallbacks cb;
        cb.get_byte = midi_bytes_source(bytes);
        cb.merge_sysex = merge;
        cb.header = [this](int f, int n, int d) { out << "header " << f << ' ' << n << ' ' << d << '\n'; };
        cb.track_start = [this] { out << "track\n"; };
        cb.track_end = [this](long long t) { out << t << " end\n"; };
        cb.note_off = [this](long long t, int c, int k, int v) {
            out << t << " off " << c << ' ' << k << ' ' << v << '\n';
        };
        cb.note_on = [this](long long t, int c, int k, int v) {
            out << t << " on " << c << ' ' << k << ' ' << v << '\n';
        };
        cb.key_pressure = [this](long long t, int c, int k, int v) {
            out << t << " kp " << c << ' ' << k << ' ' << v << '\n';
        };
        cb.controller = [this](long long t, int c, int k, int v) {
            out << t << " cc " << c << ' ' << k << ' ' << v << '\n';
        };
        cb.program_change = [this](long long t, int c, int p) { out << t << " pc " << c << ' ' << p << '\n'; };
        cb.channel_pressure = [this](long long t, int c, int p) { out << t << " cp " << c << ' ' << p << '\n'; };
        // The two data bytes are logged apart, low one first, and not joined into one number:
        // 0xE8, 0, 64 gives "pb 8 0 64".
        cb.pitch_bend = [this](long long t, int c, int l, int h) {
            out << t << " pb " << c << ' ' << l << ' ' << h << '\n';
        };
        cb.sysex = [this](long long t, const std::vector<std::uint8_t>& d) { out << t << " sysex " << hex(d) << '\n'; };
        // Receives the later parts of a split sysex when merging is off. These lines say "data",
        // so they can't be taken for the "sysex" line of the first part.
        cb.arbitrary = [this](long long t, const std::vector<std::uint8_t>& d) {
            out << t << " data " << hex(d) << '\n';
        };
        cb.sequence_number = [this](long long t, int n) { out << t << " seq " << n << '\n'; };
        cb.text = [this](long long t, int type, const std::vector<std::uint8_t>& d) {
            out << t << " text " << type << ' ' << std::string(d.begin(), d.end()) << '\n';
        };
        cb.end_of_track = [this](long long t) { out << t << " eot\n"; };
        cb.tempo = [this](long long t, long us) { out << t << " tempo " << us << '\n'; };
        cb.smpte_offset = [this](long long t, int h, int m, int s, int f, int x) {
            out << t << " smpte " << h << ' ' << m << ' ' << s << ' ' << f << ' ' << x << '\n';
        };
        cb.time_signature = [this](long long t, int n, int d, int c, int b) {
            out << t << " timesig " << n << ' ' << d << ' ' << c << ' ' << b << '\n';
        };
        cb.key_signature = [this](long long t, int s, int m) { out << t << " key " << s << ' ' << m << '\n'; };
        cb.sequencer_specific = [this](long long t, const std::vector<std::uint8_t>& d) {
            out << t << " seqspec " << hex(d) << '\n';
        };
        // Takes meta types that have no callback of their own, and also known types whose data is
        // too short for their fields. The type is logged in decimal: 0x21 becomes 33 and 0x51
        // becomes 81.
        cb.other_meta = [this](long long t, int type, const std::vector<std::uint8_t>& d) {
            out << t << " meta " << type << ' ' << hex(d) << '\n';
        };
        cb.error = [this](const std::string& m) { error_seen = m; };
        return cb;
    }
};

struct ReadCase {
    const char* name;
    std::string bytes;
    bool merge;
    std::string log;     // after the header and "track" lines
    std::string error;   // empty: the read succeeds
};

TEST(MidiReader, EventsAndErrors)
{
    // One declared track at 96 ticks a quarter. Each case gets as far as opening that track, even
    // those that then fail, so head stands before every expected log and the table leaves it out.
    const std::string h = header(1, 1, 96);
    const std::string head = "header 1 1 96\ntrack\n";
    // Times in the logs are running sums of the deltas: 0, then 10, then 5 puts the end of track
    // at 15. Without an end-of-track event, "end" carries the time of the last event. A read that
    // fails writes no "end" line. The second argument of chunk declares a length other than the
    // real one: four bytes declared as 100 still report their note before the data runs out, while
    // four declared as 3 report none, because the message crosses the end of its chunk.
    const ReadCase cases[] = {
        {"running status gives a second note-on with velocity 0",
         h + chunk(ev(0, {0x90, 0x40, 0x64}) + ev(10, {0x40, 0x00}) + end_of_track(5)), false,
         "0 on 0 64 100\n10 on 0 64 0\n15 eot\n15 end\n", ""},
        {"every channel message with its channel and data",
         h +
             chunk(ev(0, {0x83, 60, 1}) + ev(1, {0xA4, 61, 2}) + ev(1, {0xB5, 7, 100}) + ev(1, {0xC6, 40}) +
                   ev(1, {0xD7, 90}) + ev(1, {0xE8, 0, 64}) + ev(0, {0x9F, 72, 99})),
         false, "0 off 3 60 1\n1 kp 4 61 2\n2 cc 5 7 100\n3 pc 6 40\n4 cp 7 90\n5 pb 8 0 64\n5 on 15 72 99\n5 end\n",
         ""},
        {"data bytes are seven bits", h + chunk(ev(0, {0x90, 0xBC, 0xC0})), false, "0 on 0 60 64\n0 end\n", ""},
        {"running status survives a meta event",
         h + chunk(ev(0, {0x90, 60, 64}) + ev(0, {0xFF, 0x01, 1, 'x'}) + ev(4, {62, 64})), false,
         "0 on 0 60 64\n0 text 1 x\n4 on 0 62 64\n4 end\n", ""},
        {"meta events",
         h +
             chunk(ev(0, {0xFF, 0x00, 2, 1, 2}) + tempo(500000) + ev(0, {0xFF, 0x54, 5, 1, 2, 3, 4, 5}) +
                   ev(0, {0xFF, 0x58, 4, 6, 3, 24, 8}) + ev(0, {0xFF, 0x59, 2, 0xFD, 1}) +
                   ev(0, {0xFF, 0x7F, 2, 0x43, 0x10}) + ev(0, {0xFF, 0x21, 1, 5}) + end_of_track()),
         false,
         "0 seq 258\n0 tempo 500000\n0 smpte 1 2 3 4 5\n0 timesig 6 3 24 8\n0 key -3 1\n0 seqspec 4310\n"
         "0 meta 33 05\n0 eot\n0 end\n",
         ""},
        {"a fixed-field meta event too short for its fields is passed on whole",
         h + chunk(ev(0, {0xFF, 0x51, 2, 7, 0xA1}) + ev(0, {0xFF, 0x58, 0})), false,
         "0 meta 81 07a1\n0 meta 88 \n0 end\n", ""},
        {"a complete sysex message", h + chunk(ev(0, {0xF0, 3, 0x43, 0x12, 0xF7})), false, "0 sysex f04312f7\n0 end\n",
         ""},
        {"continued sysex merged into one message",
         h + chunk(ev(0, {0xF0, 3, 0x43, 0x12, 0x00}) + ev(20, {0xF7, 2, 0x07, 0xF7})), true,
         "20 sysex f043120007f7\n20 end\n", ""},
        {"continued sysex unmerged: the start as it is, the rest as data",
         h + chunk(ev(0, {0xF0, 3, 0x43, 0x12, 0x00}) + ev(20, {0xF7, 2, 0x07, 0xF7})), false,
         "0 sysex f0431200\n20 data 07f7\n20 end\n", ""},
        {"a continuation that does not come", h + chunk(ev(0, {0xF0, 1, 0x43}) + ev(0, {0x90, 60, 64})), true, "",
         "didn't find expected continuation of a sysex"},
        {"data bytes before any status", h + chunk(ev(0, {0x40, 0x40})), false, "", "unexpected running status"},
        {"a chunk length past the end of the data", h + chunk(ev(0, {0x90, 60, 64}), 100), false, "0 on 0 60 64\n",
         "premature EOF"},
        {"a message past the end of its chunk", h + chunk(ev(0, {0x90, 60, 64}), 3) + chunk(end_of_track()), false, "",
         "message runs past the end of its chunk"},
        {"a meta length beyond its chunk", h + chunk(ev(0, {0xFF, 0x01, 0x7F, 'a'})), false, "",
         "message runs past the end of its chunk"},
        {"a variable-length number of five bytes", h + chunk(raw({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 64})), false,
         "", "variable-length number longer than four bytes"},
        {"a variable-length number of four bytes", h + chunk(raw({0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 64})), false,
         "268435455 on 0 60 64\n268435455 end\n", ""},
        {"an unexpected system byte", h + chunk(ev(0, {0xF4})), false, "", "unexpected byte: 0xf4"},
        {"a chunk of another type is skipped", h + "Junk" + raw({0, 0, 0, 2, 1, 2}) + chunk(ev(0, {0x90, 60, 64})),
         false, "0 on 0 60 64\n0 end\n", ""},
    };
    // Some expected values worked out: sequence number bytes 1, 2 give 1 * 256 + 2 = 258; key
    // signature byte 0xFD is read as signed, -3; data byte 0xBC loses its top bit and becomes
    // 0x3C, 60. The four-byte length 0xFF 0xFF 0xFF 0x7F holds 28 one bits, 268435455, the largest
    // that form can carry.
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        std::string error;
        const bool ok = mfread(log.callbacks(c.bytes, c.merge), &error);
        // An empty expected error stands for success, so the table needs no separate flag for the
        // result.
        EXPECT_EQ(ok, c.error.empty());
        EXPECT_EQ(error, c.error);
        // The message has to arrive by both routes, the string passed to mfread and the error
        // callback, with the same text.
        EXPECT_EQ(log.error_seen, c.error);
        EXPECT_EQ(log.out.str(), head + c.log);
    }
}

TEST(MidiReader, FileEnds)
{
    // Here log is the whole output, header line included, because some of these files fail before
    // a header is reported.
    struct Case {
        const char* name;
        std::string bytes;
        std::string log, error;
    } cases[] = {
        {"no data at all: nothing read", "", "", ""},
        {"a file that ends right after the header", header(0, 1, 480), "header 0 1 480\n", ""},
        {"a header chunk longer than six bytes is skipped over",
         std::string("MThd") + raw({0, 0, 0, 8, 0, 1, 0, 2, 0, 96, 9, 9}) + chunk(""), "header 1 2 96\ntrack\n0 end\n",
         ""},
        {"a header too short for its fields", std::string("MThd") + raw({0, 0, 0, 4, 0, 1, 0, 2}), "",
         "header chunk shorter than six bytes"},
        {"a file of another kind", "RIFF....", "", "expecting MThd"},
        {"bytes after the header that are no chunk", header(0, 1, 96) + raw({0, 1, 2, 3}), "header 0 1 96\n",
         "expecting MTrk"},
        {"a track tag cut short ends the file", header(0, 1, 96) + "MT", "header 0 1 96\n", ""},
        {"a chunk length cut short", header(0, 1, 96) + "MTrk" + raw({0, 0}), "header 0 1 96\n", "premature EOF"},
        {"zero bytes padding the file after its last track",
         header(1, 2, 96) + chunk(ev(0, {0x90, 60, 64})) + chunk(ev(0, {0x90, 62, 64})) + std::string(6, '\0'),
         "header 1 2 96\ntrack\n0 on 0 60 64\n0 end\ntrack\n0 on 0 62 64\n0 end\n", ""},
        {"a chunk after the declared tracks is not read",
         header(0, 1, 96) + chunk(ev(0, {0x90, 60, 64})) + chunk(ev(0, {0x90, 62, 64})),
         "header 0 1 96\ntrack\n0 on 0 60 64\n0 end\n", ""},
        {"chunks of another type do not count as tracks",
         header(0, 1, 96) + "Junk" + raw({0, 0, 0, 1, 7}) + chunk(ev(0, {0x90, 60, 64})),
         "header 0 1 96\ntrack\n0 on 0 60 64\n0 end\n", ""},
    };
    // What follows the declared tracks is left alone, so six zero bytes of padding do no harm
    // there, yet bytes that are no chunk right after the header fail with "expecting MTrk". A tag
    // cut short ends the file quietly; a length cut short is an error. In the eight-byte header
    // the two extra 9s must be skipped, or the next tag would be read from the wrong place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        std::string error;
        EXPECT_EQ(mfread(log.callbacks(c.bytes), &error), c.error.empty());
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(log.out.str(), c.log);
    }
}

TEST(MidiReader, ErrorWithoutCallbackGoesToTheConsole)
{
    // Capturing has to begin before the read, as the message is printed while mfread runs.
    lorv::ConsoleCapture console;
    const std::string bytes = header(0, 1, 96) + chunk(ev(0, {0x40}));
    // Only get_byte is set and no error string is passed. The header and the track start therefore
    // go by with no callback to receive them, and the failure has nowhere to go but the console.
    MidiReadCallbacks cb;
    cb.get_byte = midi_bytes_source(bytes);
    EXPECT_FALSE(mfread(cb));
    EXPECT_EQ(console.text(), "MIDI read/write error : unexpected running status\n");
}

// Binary mode keeps the bytes as they are on platforms that translate line ends. A file that can't
// be opened comes back as an empty string.
std::string file_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every file of the corpus reads to its end or stops with a message; the
// files made to test readers give what their names promise.
TEST(MidiReader, CorpusFiles)
{
    const std::filesystem::path root = std::filesystem::path(LORV_CORPUS) / "midi";
    // Checked with ASSERT because the directory iterator below throws when the folder does not
    // exist.
    ASSERT_TRUE(std::filesystem::is_directory(root));
    bool saw_scale = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".mid")
            continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::string bytes = file_bytes(entry.path());
        Log log;
        std::string error;
        // Sysex merging is on for the whole corpus, so a file with a split sysex must also bring
        // its continuation.
        const bool ok = mfread(log.callbacks(bytes, true), &error);
        EXPECT_EQ(ok, error.empty());
        const std::string text = log.out.str();
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        if (name.rfind("test-illegal-message-", 0) == 0) {
            // Only the start of the message is compared, as the last hex digit depends on which
            // system byte the file holds, as in 0xf4.
            EXPECT_EQ(error.rfind("unexpected byte: 0xf", 0), 0u) << error;
        } else if (name == "test-not-a-midi-file.mid") {
            EXPECT_EQ(error, "expecting MThd");
        } else if (name == "test-corrupt-file-missing-byte.mid") {
            EXPECT_EQ(error, "premature EOF");
        } else if (name == "test-empty-file.mid") {
            EXPECT_TRUE(ok);
        }
        if (name == "test-c-major-scale.mid" || name == "test-running-status-metaevent.mid" ||
            name == "test-running-status-sysex.mid" || name == "test-non-midi-track.mid" ||
            name.rfind("test-vlq-", 0) == 0) {
            EXPECT_TRUE(ok) << error;
            // The scale's eight notes start in order.
            std::size_t at = 0;
            // Each search starts at the previous hit, so the keys must appear in rising order with
            // other events allowed between them. The spaces around the number keep it from
            // matching part of a longer one. After a miss, at is npos and the remaining keys fail
            // too.
            for (int key : {60, 62, 64, 65, 67, 69, 71, 72}) {
                at = text.find(" on 0 " + std::to_string(key) + " ", at);
                EXPECT_NE(at, std::string::npos) << key;
            }
            saw_scale = true;
        }
    }
    // Without this the test would pass on a folder that holds none of the scale files, since the
    // loop would have checked nothing about them.
    EXPECT_TRUE(saw_scale);
}

}   // namespace
