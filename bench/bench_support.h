#pragma once
// What the benchmark programs share: the engine set up as the editor sets it
// up, the corpus tunes, the large generated score, and the score view's scene
// (the continuous line of screen editing).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QByteArray>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine_entry.h"
#include "engine/engine_startup.h"
#include "notation/engine_setup.h"
#include "notation/format.h"
#include "notation/score.h"
#include "platform/console.h"
#include "platform/program_folder.h"
#include "platform/text_buffer.h"
#include "render/graphics.h"
#include "render/output.h"

namespace bench {

namespace fs = std::filesystem;

// The program's folder (where each run writes "NULL") in a folder of our own.
inline void set_up_engine()
{
    static const fs::path home = fs::temp_directory_path() / ("lorv_bench_" + std::to_string(::getpid()));
    fs::create_directories(home);
    ::setenv("LORV_HOME", home.string().c_str(), 1);
    lorv::reset_program_folder();
    select_format_preset();
    start_engine();
}

inline void remove_engine_folder()
{
    std::error_code ignored;
    fs::remove_all(fs::temp_directory_path() / ("lorv_bench_" + std::to_string(::getpid())), ignored);
}

struct Tune {
    std::string name;   // file and X: number
    std::string text;
};

// The tunes of the ABC corpus, a tune from its "X:" line to the next.
inline std::vector<Tune> corpus_tunes(const std::string& file)
{
    std::vector<Tune> tunes;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    const std::string base = fs::path(file).stem().string();
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("X:", 0) == 0)
            tunes.push_back({base + " X:" + line.substr(2), {}});
        if (tunes.empty())
            continue;
        tunes.back().text += line;
        tunes.back().text += '\n';
    }
    return tunes;
}

inline std::vector<std::string> corpus_files()
{
    std::vector<std::string> files;
    const fs::path root = fs::path(LORV_CORPUS) / "abc";
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(root, ec))
        if (e.is_regular_file() && e.path().extension() == ".abc")
            files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Four voices (two treble, two bass) of bars mixing the usual symbols: beamed
// quavers, long notes, chords, rests, triplets, ties, accidentals,
// decorations, guitar chords and lyrics under the top voice. Each voice gets
// symbols_per_voice symbols (notes, rests, bars). With voices below 4 only the
// first ones are written (1: the top voice with its lyrics).
inline std::string large_score(int symbols_per_voice = max_symbols, int voices = 4)
{
    struct Bar {
        const char* upper;
        const char* lower;
        int symbols;     // with its bar line
        int syllables;   // notes of the upper voice that take a syllable
    };
    static const Bar bars[] = {
        {"GABc dBAG|", "GABc dBAG|", 9, 8},
        {"\"G\"d2 B2 G2 B2|", "G2 D2 G2 B2|", 5, 4},
        {"\"C\"[ceg]4 [Bdg]4|", "[CEG]4 [G,DG]4|", 3, 2},
        {"e>d cB A2 G2|", "c>d EF G2 A2|", 7, 6},
        {"(3ABc d2 z2 B2|", "(3ABc d2 z2 B2|", 7, 5},
        {"\"D7\"A4- A2 ^GA|", "D4- D2 ^CD|", 5, 3},
        {"!trill!B3 A G2 D2|", "G3 A B2 D2|", 5, 4},
        {"(gfed) (cBAG)|", "(GFED) (CB,A,G,)|", 9, 8},
        {"z8|", "z8|", 2, 0},
        {"_B2 =B2 c2 ^c2|", "_B,2 =B,2 C2 ^C2|", 5, 4},
    };
    constexpr int bars_per_line = 4;
    std::vector<std::vector<int>> lines;   // bar indices per line
    int symbols = 0, k = 0;
    std::vector<int> line;
    for (;;) {
        const Bar& b = bars[k % std::size(bars)];
        if (symbols + b.symbols > symbols_per_voice)
            break;
        symbols += b.symbols;
        line.push_back(k % static_cast<int>(std::size(bars)));
        ++k;
        if (static_cast<int>(line.size()) == bars_per_line) {
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty())
        lines.push_back(line);
    // Single quavers make up the rest, in a last unfinished bar.
    const int filler = symbols_per_voice - symbols;

    static const char* words[] = {"la", "da", "dee", "do", "sing", "a", "long", "song"};
    static const char* declarations[] = {"V:1 clef=treble name=\"Soprano\"\n", "V:2 clef=treble name=\"Alto\"\n",
                                         "V:3 clef=bass name=\"Tenor\"\n", "V:4 clef=bass name=\"Bass\"\n"};
    voices = std::clamp(voices, 1, 4);
    std::string s = "X:1\nT:Large generated score\nC:Benchmark\nM:4/4\nL:1/8\nQ:1/4=120\nK:G\n";
    for (int v = 0; v < voices; ++v)
        s += declarations[v];
    int syllable = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::vector<int>& l = lines[n];
        for (int v = 1; v <= voices; ++v) {
            s += "V:" + std::to_string(v) + "\n";
            for (int i : l)
                s += std::string(v <= 2 ? bars[i].upper : bars[i].lower) + " ";
            if (n + 1 == lines.size())
                for (int i = 0; i < filler; ++i)
                    s += v <= 2 ? "B" : "D";
            s += "\n";
            if (v == 1) {
                s += "w:";
                for (int i : l)
                    for (int n = 0; n < bars[i].syllables; ++n)
                        s += std::string(" ") + words[syllable++ % std::size(words)];
                s += "\n";
            }
        }
    }
    return s;
}

// One engine run over a script, through the engine entry.
class Script {
public:
    explicit Script(const std::string& text) { buffer_.LoadFromText(text); }
    // False when the run stopped with a fatal engine error.
    bool run(LineBreaking lines = LineBreaking::as_formatted) { return run_script(buffer_, lines) == script_run_ok; }

private:
    CCrystalTextBuffer buffer_;
};

// Where the score view puts the score in a window of the given width.
inline ViewPlacement view_placement(float zoom, int window_width) { return ViewPlacement{zoom, 0, 0, window_width}; }

// The graphics layer as the score view leaves it before a draw.
inline void reset_view_graphics(float zoom, int window_width)
{
    ps_init();
    graphics.dc = nullptr;
    graphics.zoom = zoom;
    graphics.window_width = window_width;
}

inline double peak_rss_mb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Adds the fastest repetition to the aggregates (--benchmark_repetitions):
// on a shared machine it is the least disturbed figure.
inline benchmark::internal::Benchmark* with_min(benchmark::internal::Benchmark* b)
{
    return b->ComputeStatistics(
        "min", [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); });
}

// Engine diagnostics ("+++ " lines) in console text.
inline int diagnostic_count(const std::string& text)
{
    int n = 0;
    for (std::size_t at = 0; (at = text.find("+++ ", at)) != std::string::npos; at += 4)
        if (at == 0 || text[at - 1] == '\n')
            ++n;
    return n;
}

// Total symbols of the voices, for the counters.
inline int symbol_total()
{
    int n = 0;
    for (int v = 0; v < std::clamp(voice_count, 0, voice_capacity); ++v)
        n += voice_table[v].symbol_count;
    return n;
}

}   // namespace bench

// A main that gives the engine the GUI application object its fonts need.
#define LORV_BENCHMARK_MAIN()                                     \
    int main(int argc, char** argv)                               \
    {                                                             \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))       \
            qputenv("QT_QPA_PLATFORM", "offscreen");              \
        QGuiApplication app(argc, argv);                          \
        ::benchmark::Initialize(&argc, argv);                     \
        if (::benchmark::ReportUnrecognizedArguments(argc, argv)) \
            return 1;                                             \
        bench::set_up_engine();                                   \
        register_benchmarks();                                    \
        ::benchmark::RunSpecifiedBenchmarks();                    \
        ::benchmark::Shutdown();                                  \
        bench::remove_engine_folder();                            \
        return 0;                                                 \
    }
