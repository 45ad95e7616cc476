// The MIDI import's reading and converting, per file of the MIDI corpus and
// for a generated five-minute piano piece (two hands: sixteenths against
// chords at 120 quarters per minute, about 3000 notes).
//
//   midi_import_bench [--benchmark_filter=REGEX] ...
//
// Each run reads the file's bytes (already in memory) and converts them with
// the options the import passes when the user fixes nothing (the unit
// guessed), and once more at a given tempo. Counters: notes (note-ons read),
// script_kB (the script's size).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "midi/midi_reader.h"
#include "midi/midi_to_script.h"
#include "platform/console.h"

namespace {

// Appends value as a MIDI variable-length number: seven bits per byte, high bit set on each byte
// but the last. The loop collects the low group first, so the bytes are written out backwards. 960
// is 7 * 128 + 64 and becomes 87 40 in hex; 0 still gives one zero byte. The buffer of five holds
// values below 2^35.
void vlq(std::string& out, unsigned long value)
{
    char bytes[5];
    int n = 0;
    bytes[n++] = static_cast<char>(value & 0x7F);
    while (value >>= 7)
        bytes[n++] = static_cast<char>(0x80 | (value & 0x7F));
    while (n > 0)
        out += bytes[--n];
}

void chunk(std::string& file, const std::string& events)
{
    file += "MTrk";
    // The length counts the four bytes of the end-of-track event appended below, and is stored
    // high byte first.
    const std::size_t n = events.size() + 4;
    for (int i = 3; i >= 0; --i)
        file += static_cast<char>((n >> (8 * i)) & 0xFF);
    file += events;
    // The explicit length keeps the zero bytes, at which a plain literal would be cut off.
    file += std::string("\x00\xFF\x2F\x00", 4);
}

// Five minutes at 120: 600 beats of 480 ticks.
std::string piano_piece()
{
    // Format 1, two tracks, 480 (01 E0) ticks per quarter. The track count must match the chunk()
    // calls at the end.
    std::string file("MThd\x00\x00\x00\x06\x00\x01\x00\x02\x01\xE0", 14);
    std::string right, left;
    static const int scale[] = {0, 2, 4, 5, 7, 9, 11, 12};
    for (int beat = 0; beat < 600; ++beat) {
        for (int s = 0; s < 4; ++s) {
            // Beat 1, s 3 gives index 10 % 8 = 2, so key 72 + 4 = 76.
            const int key = 72 + scale[(beat + s * 3) % 8];
            vlq(right, 0);
            right += std::string{'\x90', static_cast<char>(key), '\x50'};
            // Four notes of 120 ticks fill the beat's 480, which keeps the right hand level with
            // the left.
            vlq(right, 120);
            right += std::string{'\x80', static_cast<char>(key), '\x00'};
        }
        if (beat % 2 == 0) {
            const int root = 48 + scale[(beat / 2) % 8];
            for (int k : {root, root + 4, root + 7}) {
                vlq(left, 0);
                left += std::string{'\x91', static_cast<char>(k), '\x40'};
            }
            for (int i = 0; i < 3; ++i) {
                const int k = root + (i == 0 ? 0 : i == 1 ? 4 : 7);
                // Only the first note-off waits the chord's two beats; the other two follow at the
                // same tick, where the next chord also starts.
                vlq(left, i == 0 ? 960 : 0);
                left += std::string{'\x81', static_cast<char>(k), '\x00'};
            }
        }
    }
    chunk(file, right);
    chunk(file, left);
    return file;
}

long long count_notes(const std::string& bytes)
{
    long long notes = 0;
    MidiReadCallbacks cb;
    cb.get_byte = midi_bytes_source(bytes);
    // A note-on with velocity 0 is a note-off in MIDI, so it is not counted.
    cb.note_on = [&notes](long long, int, int, int velocity) { notes += velocity > 0; };
    cb.error = [](const std::string&) {};
    mfread(cb);
    return notes;
}

void BM_ReadAndConvert(benchmark::State& state, std::string bytes, int tempo)
{
    lorv::ConsoleCapture console;
    MidiToScriptOptions options;
    options.keep_short_notes = true;
    options.tempo = tempo;
    std::size_t size = 0;
    for (auto _ : state) {
        const MidiToScriptResult r = convert_midi_to_script(bytes, "piece.mid", options);
        size = r.script.size();
        benchmark::DoNotOptimize(size);
        // Emptied in every iteration, so that captured text does not pile up over a long run.
        console.clear();
    }
    // Counted after the timed loop, so this extra read does not enter the figures.
    state.counters["notes"] = static_cast<double>(count_notes(bytes));
    state.counters["script_kB"] = static_cast<double>(size) / 1024.0;
}

void BM_ReadOnly(benchmark::State& state, std::string bytes)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(count_notes(bytes));
}

}   // namespace

int main(int argc, char** argv)
{
    const std::string piece = piano_piece();
    benchmark::RegisterBenchmark("piano_5min/read", BM_ReadOnly, piece)->Unit(benchmark::kMillisecond);
    // Tempo 0 leaves the unit to be guessed.
    benchmark::RegisterBenchmark("piano_5min/convert_guessed", BM_ReadAndConvert, piece, 0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("piano_5min/convert_at_120", BM_ReadAndConvert, piece, 120)
        ->Unit(benchmark::kMillisecond);

    std::vector<std::filesystem::path> files;
    const std::filesystem::path root = std::filesystem::path(LORV_CORPUS) / "midi";
    // With the error code a missing folder does not throw: the loop ends at once and only the
    // generated piece is timed.
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->path().extension() == ".mid")
            files.push_back(it->path());
    // Directory order is unspecified; sorting keeps the order of the benchmarks the same between
    // runs.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        // A file that is empty or cannot be opened leaves s empty and is still registered.
        s << in.rdbuf();
        const std::string name = path.parent_path().filename().string() + "/" + path.filename().string();
        benchmark::RegisterBenchmark(name.c_str(), BM_ReadAndConvert, s.str(), 0)->Unit(benchmark::kMicrosecond);
    }
    // The filter is parsed only here, so the whole corpus is read into memory even when few
    // benchmarks run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
