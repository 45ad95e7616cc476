// Broken variants of the corpus files, made by a seeded generator: bytes
// flipped, the file cut, a stretch repeated. Each reads to a result or to an
// error with a message, and converts to a script or to a failure with a
// message, in bounded time.
#include "midi/midi_reader.h"
#include "midi/midi_to_script.h"
#include "platform/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string mutate(const std::string& original, std::mt19937& random)
{
    std::string bytes = original;
    auto below = [&random](std::size_t n) {
        return n == 0 ? std::size_t{0} : std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    const int edits = 1 + static_cast<int>(below(4));
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
        switch (below(3)) {
        case 0:   // flip bits of a few bytes
            for (std::size_t n = 1 + below(8); n > 0; --n)
                bytes[below(bytes.size())] ^= static_cast<char>(1 + below(255));
            break;
        case 1:   // cut
            bytes.resize(below(bytes.size() + 1));
            break;
        default: {   // repeat a stretch in place
            const std::size_t from = below(bytes.size());
            const std::size_t length = 1 + below(std::min<std::size_t>(64, bytes.size() - from));
            const std::string stretch = bytes.substr(from, length);
            for (std::size_t n = 1 + below(4); n > 0; --n)
                bytes.insert(from, stretch);
            break;
        }
        }
    }
    return bytes;
}

TEST(MidiFuzz, CorpusVariants)
{
    const std::filesystem::path root = std::filesystem::path(LORV_CORPUS) / "midi";
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".mid")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        files.emplace_back(entry.path().filename().string(), s.str());
    }
    ASSERT_FALSE(files.empty());
    std::sort(files.begin(), files.end());

    constexpr int variants_per_file = 40;
    std::mt19937 random(20261226);
    MidiToScriptOptions options;
    options.keep_short_notes = true;
    lorv::ConsoleCapture console;   // the converter's warnings
    bool some_converted = false, some_failed = false;
    for (const auto& [name, original] : files) {
        for (int v = 0; v < variants_per_file; ++v) {
            const std::string bytes = mutate(original, random);
            SCOPED_TRACE(name + " variant " + std::to_string(v));
            const auto start = std::chrono::steady_clock::now();

            MidiReadCallbacks cb;
            cb.get_byte = midi_bytes_source(bytes);
            cb.merge_sysex = v % 2 == 0;
            long long notes = 0;
            cb.note_on = [&notes](long long, int, int key, int velocity) {
                EXPECT_LT(key, 128);
                EXPECT_LT(velocity, 128);
                ++notes;
            };
            std::string error;
            const bool read = mfread(cb, &error);
            EXPECT_EQ(read, error.empty());

            // Every other variant with a tempo, so both ways to the unit run.
            options.tempo = v % 2 ? 120 : 0;
            console.clear();
            const MidiToScriptResult r = convert_midi_to_script(bytes, "x.mid", options);
            if (r.ok) {
                EXPECT_EQ(r.script.rfind("%LORV2\n", 0), 0u);
                EXPECT_NE(r.script.find("\n[V:1]\n"), std::string::npos);
                some_converted = true;
            } else {
                EXPECT_FALSE(r.message.empty());
                EXPECT_TRUE(r.script.empty());
                some_failed = true;
            }
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
            EXPECT_LT(ms, 10000);
        }
    }
    EXPECT_TRUE(some_converted);
    EXPECT_TRUE(some_failed);
}

}   // namespace
