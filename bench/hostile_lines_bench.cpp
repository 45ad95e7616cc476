// The engine run over one music line that makes the readers give up at every
// byte: n "{" then n "}" (grace groups with no note after them), and n "!"
// (decorations with no note after them); and a script of n short lines. The
// cost must grow linearly: the fitted complexity is reported as "BigO"
// (expect N).
//
//   hostile_lines_bench [--benchmark_filter=REGEX] ...
//
// Counters: messages (console lines of diagnostics), bytes_per_second.
#include "bench_support.h"

#include <string>

namespace {

std::string tune_with_line(const std::string& line) { return "X:1\nT:Hostile line\nM:4/4\nL:1/8\nK:C\n" + line + "\n"; }

void run_line(benchmark::State& state, const std::string& line)
{
    lorv::ConsoleCapture console;
    bench::Script script(tune_with_line(line));
    for (auto _ : state) {
        console.clear();
        if (!script.run())
            state.SkipWithError("the engine run stopped with a fatal error");
    }
    state.counters["messages"] = bench::diagnostic_count(console.text());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(line.size()));
    state.SetComplexityN(static_cast<int64_t>(line.size()));
}

void BM_OpenGraceGroups(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    run_line(state, std::string(n, '{') + std::string(n, '}'));
}

void BM_Exclamations(benchmark::State& state)
{
    run_line(state, std::string(static_cast<std::size_t>(state.range(0)), '!'));
}

// Many short lines of one voice: what each line made is counted over its own
// symbols, not over the voice's.
void BM_ManyLines(benchmark::State& state)
{
    lorv::ConsoleCapture console;
    std::string text = "X:1\nT:Many lines\nM:4/4\nL:1/8\nK:C\n";
    for (int i = 0; i < state.range(0); ++i)
        text += i % 10 == 9 ? "K:G\nCDEF|\n" : "CDEF|\n";
    bench::Script script(text);
    for (auto _ : state) {
        console.clear();
        if (!script.run())
            state.SkipWithError("the engine run stopped with a fatal error");
    }
    state.SetComplexityN(state.range(0));
}

void register_benchmarks()
{
    // 4,000 "{" and 8,000 "!" at the top; the smaller lines fit the curve.
    bench::with_min(benchmark::RegisterBenchmark("OpenGraceGroups", BM_OpenGraceGroups))
        ->RangeMultiplier(2)
        ->Range(500, 4000)
        ->Complexity()
        ->Unit(benchmark::kMillisecond);
    bench::with_min(benchmark::RegisterBenchmark("Exclamations", BM_Exclamations))
        ->RangeMultiplier(2)
        ->Range(1000, 8000)
        ->Complexity()
        ->Unit(benchmark::kMillisecond);
    bench::with_min(benchmark::RegisterBenchmark("ManyLines", BM_ManyLines))
        ->RangeMultiplier(2)
        ->Range(5000, 80000)
        ->Complexity()
        ->Unit(benchmark::kMillisecond);
}

}   // namespace

LORV_BENCHMARK_MAIN()
