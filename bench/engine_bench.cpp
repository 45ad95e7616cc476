// The engine run and the layouts, per corpus tune and for the large generated
// score (four voices of up to 2000 symbols each).
//
//   engine_bench [--benchmark_filter=REGEX] ...
//
// Counters: per_tune (time per tune), slowest_ms (the slowest tune of the
// file, timed once), symbols, lines, pages, peak_rss_MB (the process's peak
// resident size so far).
#include "bench_support.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "editing/edit_ops.h"
#include "notation/engine_flags.h"
#include "notation/symbol_writer.h"
#include "platform/device_context_painter.h"
#include "render/geometry.h"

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
    // The placement claims a 1920-wide view although the bitmap is 64 x 64, so the layout gets the
    // width of a full-size window while little is painted.
    draw_continuous(probe.dc, bench::view_placement(1, 1920), ContinuousDraw::new_layout);
}

// Times the run and layout of the tunes of one corpus file. Reading the file and loading the text
// into the scripts happen before the loop and stay out of the figure.
void BM_CorpusRunAndContinuousLayout(benchmark::State& state, std::string file)
{
    lorv::ConsoleCapture console;
    const std::vector<bench::Tune> tunes = bench::corpus_tunes(file);
    // Held by pointer, so a growing vector moves the pointers and leaves each script's text buffer
    // where it is.
    std::vector<std::unique_ptr<bench::Script>> scripts;
    for (const bench::Tune& t : tunes)
        scripts.push_back(std::make_unique<bench::Script>(t.text));
    Probe probe;
    // Each tune once on its own, for the slowest one.
    double slowest = 0;
    std::string slowest_name;
    // This pass lies outside the timed loop, but it is repeated whenever the library calls the
    // function again, to find the iteration count or for a repetition.
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        // A tune whose run stops with a fatal error gets no layout, and its time covers the run
        // alone.
        if (run_for_screen_editing(*scripts[i]))
            continuous_layout(probe);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        // On a tie the earlier tune keeps the place. A file without tunes leaves 0 and an empty
        // name.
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
            // Cleared after each tune, so the captured text does not pile up over the iterations.
            // Here the clearing is part of the measured time, unlike in the pass above.
            console.clear();
        }
    }
    state.counters["tunes"] = static_cast<double>(scripts.size());
    // The library multiplies the value by the iterations, divides by the time and inverts the
    // result: 20 tunes, 10 iterations and 4 s give 50 tunes per second, shown as 0.02 s per tune.
    state.counters["per_tune"] =
        benchmark::Counter(static_cast<double>(scripts.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["slowest_ms"] = slowest;
    state.counters["peak_rss_MB"] = bench::peak_rss_mb();
    state.SetLabel("slowest: " + slowest_name);
}

// The same loop without the layout, so the two corpus figures for a file can be compared. The
// run's result is not looked at: a tune that fails still counts in per_tune.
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

// Reads the engine's global voice table, so it describes whichever script was run last and has to
// be called after a run.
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
    // An untimed run whose only use is its console text. The messages must be counted before the
    // clear below, since the timed runs wipe theirs.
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
    // An error reported before the loop makes the library skip the loop body, but the code after
    // the loop still runs.
    if (!run_for_screen_editing(script))
        state.SkipWithError("engine error");
    Probe probe;
    // The engine ran once above; each iteration lays out that same result afresh.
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
    // Run and layout share one iteration, which gives the cost of one keystroke on the large
    // score.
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
    // Called without an argument, run() breaks lines as formatted, where the other benchmarks here
    // ask for one continuous line. Only the pagination below is timed.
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
    // Lines are counted from 1, and the cap keeps L within paged_line_capacity whatever line_count
    // says.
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
// alone (--benchmark_filter=ManyVoicesContinuous): peak_rss_MB is the process's peak.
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

// Resident bytes of a table of symbol vectors in MB: the records in use and
// their heads (capacity that was never written is not resident).
double table_mb(const std::vector<std::vector<SymbolRecord>>& table)
{
    double bytes = 0;
    for (const std::vector<SymbolRecord>& symbols : table)
        for (const SymbolRecord& s : symbols)
            bytes += sizeof s + static_cast<double>(s.heads.capacity() * sizeof(NoteHead));
    return bytes / (1024.0 * 1024.0);
}

// The text of 49 voices of `bars` plain bars "CDEF GABc|" each.
std::string many_voices_script(int bars)
{
    std::string text = "X:1\nT:Many voices\nM:4/4\nL:1/8\nK:C\n";
    for (int v = 1; v <= 49; ++v) {
        text += "V:" + std::to_string(v) + "\n";
        for (int bar = 0; bar < bars; ++bar)
            text += "CDEF GABc|";
        text += "\n";
    }
    return text;
}

// The hostile many-voice script: 49 voices of 4,900 bars (44,100 symbols each,
// far past the per-voice limit, where the engine warns and goes on), 2.4 MB.
std::string hostile_many_voices() { return many_voices_script(4900); }

// The process's resident size now, in MB (0 where /proc is missing).
double current_rss_mb()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    const bool read = statm && std::fscanf(statm, "%ld %ld", &pages, &resident) == 2;
    if (statm)
        std::fclose(statm);
    return read ? static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

void held_table_counters(benchmark::State& state)
{
    large_counters(state);
    state.counters["rss_MB"] = current_rss_mb();
    state.counters["voice_tables_MB"] = table_mb(voice_symbols);
    state.counters["rows_MB"] = table_mb(laid_out_symbols);
    state.counters["backup_MB"] = table_mb(voice_symbols_backup);
}

// The hostile script run for screen editing and laid out as one continuous
// line, as after every edit. Run it alone (--benchmark_filter=ManyVoicesHostile
// and the name): peak_rss_MB is the process's peak, rss_MB what it holds after
// the layout; voice_tables_MB, rows_MB and backup_MB are what the symbol tables
// hold then, console_MB the messages one run writes.
void BM_ManyVoicesHostileRunAndContinuousLayout(benchmark::State& state)
{
    bench::Script script(hostile_many_voices());
    Probe probe;
    std::size_t console_bytes = 0;
    for (auto _ : state) {
        // A capture of its own for every round: a cleared string keeps its storage.
        lorv::ConsoleCapture console;
        if (!run_for_screen_editing(script))
            state.SkipWithError("engine error");
        continuous_layout(probe);
        console_bytes = console.text().size();
    }
    held_table_counters(state);
    state.counters["console_MB"] = static_cast<double>(console_bytes) / (1024.0 * 1024.0);
}

// The screen editor's road to the page view and back on the hostile script
// (held as an editor holds it, in a script buffer): the screen-edit run and
// layout, the page view's run, backup and pagination, then the return to
// screen editing from the backup and its layout. The counters after the
// return show how many copies of the symbols stay held.
void BM_ManyVoicesHostilePageViewAndBack(benchmark::State& state)
{
    CCrystalTextBuffer buffer;
    buffer.LoadFromText(hostile_many_voices());
    const ScriptEditBufferScope scope(&buffer);
    Probe probe;
    for (auto _ : state) {
        lorv::ConsoleCapture console;
        output_mode = OutputMode::continuous;
        if (run_script(buffer, LineBreaking::one_line) != script_run_ok)
            state.SkipWithError("engine error");
        continuous_layout(probe);
        output_mode = OutputMode::paged;
        if (run_script(buffer, LineBreaking::as_formatted) != script_run_ok)
            state.SkipWithError("engine error");
        output_mode = OutputMode::paged;
        backup_symbol_tables();
        paginate(probe.dc, bench::view_placement(1, 1920));
        restore_symbol_tables();
        for (int v = 0; v < voice_count; ++v)
            append_staff_end(v);
        output_mode = OutputMode::continuous;
        continuous_layout(probe);
    }
    held_table_counters(state);
}

// One edit of a score of 49 voices of 8,001 symbols (past the limit, where
// no symbol can be inserted): a note raised a step in memory and written back
// into the script, the run as one line and the new continuous layout, as after
// a keystroke in the screen editor. The note is put back outside the timing.
void BM_ManyVoicesEditRunAndLayout(benchmark::State& state)
{
    CCrystalTextBuffer buffer;
    buffer.LoadFromText(many_voices_script(889));
    const ScriptEditBufferScope scope(&buffer);
    lorv::ConsoleCapture console;
    Probe probe;
    output_mode = OutputMode::continuous;
    if (run_script(buffer, LineBreaking::one_line) != script_run_ok)
        state.SkipWithError("engine error");
    continuous_layout(probe);
    int position = voice_table[0].symbol_count / 2;
    while (position < voice_table[0].symbol_count && voice_symbols[0][static_cast<std::size_t>(position)].type != NOTE)
        ++position;
    // Writes the note at position with its first head moved by step.
    const auto rewrite = [&](int step) {
        SymbolRecord& note = voice_symbols[0][static_cast<std::size_t>(position)];
        if (note.type != NOTE || note.heads.empty())
            return false;
        note.heads[0].pitch += step;
        BeginScriptUndoGroup();
        const bool written = WriteBackRange(0, position, position) == 1;
        EndScriptUndoGroup();
        return written && run_script(buffer, LineBreaking::one_line) == script_run_ok;
    };
    for (auto _ : state) {
        if (!rewrite(1)) {
            state.SkipWithError("the edit failed");
            break;
        }
        continuous_layout(probe);
        state.PauseTiming();
        const bool back = rewrite(-1);
        continuous_layout(probe);
        console.clear();
        state.ResumeTiming();
        if (!back) {
            state.SkipWithError("the note could not be put back");
            break;
        }
    }
    held_table_counters(state);
}

void register_benchmarks()
{
    bench::with_min(benchmark::RegisterBenchmark("ManyVoicesContinuousLayout", BM_ManyVoicesContinuousLayout))
        ->Unit(benchmark::kMillisecond);
    bench::with_min(benchmark::RegisterBenchmark("ManyVoicesHostileRunAndContinuousLayout",
                                                 BM_ManyVoicesHostileRunAndContinuousLayout))
        ->Unit(benchmark::kMillisecond);
    bench::with_min(
        benchmark::RegisterBenchmark("ManyVoicesHostilePageViewAndBack", BM_ManyVoicesHostilePageViewAndBack))
        ->Unit(benchmark::kMillisecond);
    bench::with_min(benchmark::RegisterBenchmark("ManyVoicesEditRunAndLayout", BM_ManyVoicesEditRunAndLayout))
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

// The macro's main calls register_benchmarks() by its plain name, so it has to stand after that
// function in the same source.
LORV_BENCHMARK_MAIN()
