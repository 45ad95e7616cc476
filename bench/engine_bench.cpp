// The engine run and the layouts, per corpus tune and for the large generated
// score (four voices of up to 2000 symbols each).
//
//   engine_bench [--benchmark_filter=REGEX] ...
//
// Counters: per_tune (time per tune), slowest_ms (the slowest tune of the
// file, timed once), symbols, lines, pages, peak_rss_MB (the process's peak
// resident size so far).
#include "bench_support.h"

#include <chrono>
#include <memory>

#include "platform/device_context_painter.h"

namespace {

// A small window for the continuous layout: the drivers run their drawing
// calls as the screen editor does, nearly all of them outside the window.
struct Probe {
    Probe() : dc(lorv::create_bitmap(64, 64, 32)) {}
    lorv::ImageDeviceContext dc;
};

// The screen editor after every keystroke: the engine run with one continuous line...
bool run_for_screen_editing(bench::Script& script) { return script.run(LineBreaking::one_line); }

// ... and the view's new layout of that line.
void continuous_layout(Probe& probe)
{
    draw_continuous(probe.dc, bench::view_placement(1, 1920), ContinuousDraw::new_layout);
}

void BM_CorpusRunAndContinuousLayout(benchmark::State& state, std::string file)
{
    lorv::ConsoleCapture console;
    const std::vector<bench::Tune> tunes = bench::corpus_tunes(file);
    std::vector<std::unique_ptr<bench::Script>> scripts;
    for (const bench::Tune& t : tunes)
        scripts.push_back(std::make_unique<bench::Script>(t.text));
    Probe probe;
    // Each tune once on its own, for the slowest one.
    double slowest = 0;
    std::string slowest_name;
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        if (run_for_screen_editing(*scripts[i]))
            continuous_layout(probe);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (ms > slowest) {
            slowest = ms;
            slowest_name = tunes[i].name;
        }
        console.clear();
    }
    for (auto _ : state) {
        for (auto& s : scripts) {
            if (run_for_screen_editing(*s))
                continuous_layout(probe);
            console.clear();
        }
    }
    state.counters["tunes"] = static_cast<double>(scripts.size());
    state.counters["per_tune"] =
        benchmark::Counter(static_cast<double>(scripts.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["slowest_ms"] = slowest;
    state.counters["peak_rss_MB"] = bench::peak_rss_mb();
    state.SetLabel("slowest: " + slowest_name);
}

void BM_CorpusEngineRun(benchmark::State& state, std::string file)
{
    lorv::ConsoleCapture console;
    const std::vector<bench::Tune> tunes = bench::corpus_tunes(file);
    std::vector<std::unique_ptr<bench::Script>> scripts;
    for (const bench::Tune& t : tunes)
        scripts.push_back(std::make_unique<bench::Script>(t.text));
    for (auto _ : state) {
        for (auto& s : scripts) {
            run_for_screen_editing(*s);
            console.clear();
        }
    }
    state.counters["tunes"] = static_cast<double>(scripts.size());
    state.counters["per_tune"] =
        benchmark::Counter(static_cast<double>(scripts.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void large_counters(benchmark::State& state)
{
    state.counters["voices"] = voice_count;
    state.counters["symbols"] = bench::symbol_total();
    state.counters["peak_rss_MB"] = bench::peak_rss_mb();
}

void BM_LargeEngineRun(benchmark::State& state)
{
    lorv::ConsoleCapture console;
    bench::Script script(bench::large_score());
    run_for_screen_editing(script);
    state.counters["diagnostics"] = bench::diagnostic_count(console.text());
    console.clear();
    for (auto _ : state) {
        if (!run_for_screen_editing(script))
            state.SkipWithError("engine error");
        console.clear();
    }
    large_counters(state);
}

void BM_LargeContinuousLayout(benchmark::State& state)
{
    lorv::ConsoleCapture console;
    bench::Script script(bench::large_score());
    if (!run_for_screen_editing(script))
        state.SkipWithError("engine error");
    Probe probe;
    for (auto _ : state) {
        continuous_layout(probe);
        console.clear();
    }
    large_counters(state);
    state.counters["row_symbols"] = RowSymbolCount[0];
}

void BM_LargeRunAndContinuousLayout(benchmark::State& state)
{
    lorv::ConsoleCapture console;
    bench::Script script(bench::large_score());
    Probe probe;
    for (auto _ : state) {
        if (!run_for_screen_editing(script))
            state.SkipWithError("engine error");
        continuous_layout(probe);
        console.clear();
    }
    large_counters(state);
}

// The page view: the engine run with the paged formats, then its pagination.
void BM_LargePagedLayout(benchmark::State& state)
{
    lorv::ConsoleCapture console;
    select_format_preset();
    bench::Script script(bench::large_score());
    if (!script.run())
        state.SkipWithError("engine error");
    int pages = 0;
    Probe probe;
    for (auto _ : state) {
        pages = paginate(probe.dc, bench::view_placement(1, 1920));
        console.clear();
    }
    large_counters(state);
    state.counters["lines"] = PagedLayout.line_count;
    state.counters["pages"] = pages;
    float height = 0;
    for (int L = 1; L <= std::min(PagedLayout.line_count, paged_line_capacity); ++L)
        for (float e : PagedLayout.voice_extent[L])
            height += e;
    state.counters["lines_height_pt"] = height;
}

// How pagination grows with the score: one voice of range(0) symbols (past
// the per-voice limit the engine warns and goes on), paginated again and
// again. Linear layout takes about four times as long for four times the
// symbols; "per_symbol" shows it at a glance.
void BM_PagedLayoutGrowth(benchmark::State& state)
{
    lorv::ConsoleCapture console;
    select_format_preset();
    bench::Script script(bench::large_score(static_cast<int>(state.range(0)), 1));
    if (!script.run())
        state.SkipWithError("engine error");
    console.clear();
    int pages = 0;
    Probe probe;
    for (auto _ : state) {
        pages = paginate(probe.dc, bench::view_placement(1, 1920));
        console.clear();
    }
    large_counters(state);
    state.counters["lines"] = PagedLayout.line_count;
    state.counters["pages"] = pages;
    state.counters["per_symbol"] =
        benchmark::Counter(static_cast<double>(bench::symbol_total()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The memory of many voices: 49 voices of 220 plain bars (1,980 symbols
// each) run for screen editing and laid out as one continuous line. Run it
// alone (--benchmark_filter=ManyVoices): peak_rss_MB is the process's peak.
void BM_ManyVoicesContinuousLayout(benchmark::State& state)
{
    lorv::ConsoleCapture console;
    std::string text = "X:1\nT:Many voices\nM:4/4\nL:1/8\nK:C\n";
    for (int v = 1; v <= 49; ++v) {
        text += "V:" + std::to_string(v) + "\n";
        for (int bar = 0; bar < 220; ++bar)
            text += "CDEF GABc|";
        text += "\n";
    }
    bench::Script script(text);
    if (!run_for_screen_editing(script))
        state.SkipWithError("engine error");
    console.clear();
    Probe probe;
    for (auto _ : state) {
        continuous_layout(probe);
        console.clear();
    }
    large_counters(state);
}

void register_benchmarks()
{
    bench::with_min(benchmark::RegisterBenchmark("ManyVoicesContinuousLayout", BM_ManyVoicesContinuousLayout))
        ->Unit(benchmark::kMillisecond);
    auto* growth = benchmark::RegisterBenchmark("PagedLayoutGrowth", BM_PagedLayoutGrowth);
    bench::with_min(growth)->ArgNames({"symbols"})->Unit(benchmark::kMillisecond);
    for (int symbols : {2000, 8000, 16000})
        growth->Arg(symbols);
    bench::with_min(benchmark::RegisterBenchmark("LargeEngineRun", BM_LargeEngineRun))->Unit(benchmark::kMillisecond);
    bench::with_min(benchmark::RegisterBenchmark("LargeContinuousLayout", BM_LargeContinuousLayout))
        ->Unit(benchmark::kMillisecond);
    bench::with_min(benchmark::RegisterBenchmark("LargeRunAndContinuousLayout", BM_LargeRunAndContinuousLayout))
        ->Unit(benchmark::kMillisecond);
    bench::with_min(benchmark::RegisterBenchmark("LargePagedLayout", BM_LargePagedLayout))
        ->Unit(benchmark::kMillisecond);
    for (const std::string& file : bench::corpus_files()) {
        const std::string name =
            bench::fs::path(file).parent_path().filename().string() + "/" + bench::fs::path(file).stem().string();
        bench::with_min(benchmark::RegisterBenchmark(("CorpusEngineRun/" + name).c_str(), BM_CorpusEngineRun, file))
            ->Unit(benchmark::kMillisecond);
        bench::with_min(benchmark::RegisterBenchmark(("CorpusRunAndContinuousLayout/" + name).c_str(),
                                                     BM_CorpusRunAndContinuousLayout, file))
            ->Unit(benchmark::kMillisecond);
    }
}

}   // namespace

LORV_BENCHMARK_MAIN()
