// From an edit to the frame that shows it, on the 8,000-symbol score (four
// voices of 1,992, so that a note can go in): one note inserted through the edit operations and written
// back into the script, the engine run again over the script as one line, the
// continuous layout made again and a 1920 x 1080 window of it rendered at 4x
// supersampling, as the screen editor does after every edit. The parts are
// timed one by one as well, to show where the time goes:
//   EditToFrame/0  the whole road        EditToFrame/1  edit and write-back only
//   EditToFrame/2  + engine run          EditToFrame/3  + layout (drawn at 1x)
// RenderStored    the 4x render of the window from the stored layout
// NewLayout       the continuous layout alone (drawn at 1x) after an engine
//                 run that is not timed: phase 3 less phase 2, without their noise
// Every timed edit is taken back (outside the timing) by deleting the note
// again, so each iteration starts from the same score.
#include "bench_support.h"

#include "editing/edit_ops.h"
#include "notation/engine_flags.h"
#include "notation/symbol_writer.h"
#include "platform/device_context_painter.h"
#include "render/antialias.h"
#include "render/layout_geometry.h"

namespace {

constexpr int window_w = 1920, window_h = 1080;

enum Phase { whole = 0, edit_only = 1, with_run = 2, with_layout = 3 };

struct Editor {
    CCrystalTextBuffer buffer;
    std::unique_ptr<ScriptEditBufferScope> scope;
    lorv::BitmapRef window = lorv::create_bitmap(window_w, window_h, 32);
    lorv::ImageDeviceContext dc{window};
    int position = 0;   // where the note goes: the middle of voice 0
    SymbolRecord note;

    Editor()
    {
        // A voice at the symbol limit refuses another note: a few short of it.
        buffer.LoadFromText(bench::large_score(max_symbols - 8));
        scope = std::make_unique<ScriptEditBufferScope>(&buffer);
        run();
        lay_out();
        position = voice_table[0].symbol_count / 2;
        for (int i = position; i < voice_table[0].symbol_count; ++i)
            if (voice_symbols[0][static_cast<std::size_t>(i)].type == NOTE) {
                note = voice_symbols[0][static_cast<std::size_t>(i)];
                position = i;
                break;
            }
    }
    bool run() { return run_script(buffer, LineBreaking::one_line) == script_run_ok; }
    void lay_out()
    {
        bench::reset_view_graphics(1, window_w);
        draw_continuous(dc, bench::view_placement(1, window_w), ContinuousDraw::new_layout);
    }
    // The screen editor's render: the scene (a new layout) at 4x into the window.
    lorv::BitmapRef render(ContinuousDraw mode)
    {
        bench::reset_view_graphics(1, window_w);
        const GraphicsTargetGuard pass(&dc, bench::view_placement(1, window_w));
        return render_antialiased(
            dc, lorv::Rect{0, 0, window_w, window_h}, 4,
            graphics_layer_scene([mode](lorv::DeviceContext& d) { draw_continuous(d, current_placement(), mode); }));
    }
    bool insert()
    {
        BeginScriptUndoGroup();
        const int at = InsertSymbol(0, position, note);
        EndScriptUndoGroup();
        return at >= 0;
    }
    bool take_back()
    {
        BeginScriptUndoGroup();
        const int at = DeleteSymbol(0, position);
        EndScriptUndoGroup();
        return at >= 0 && run();
    }
};

Editor& editor()
{
    static Editor e;
    return e;
}

void BM_EditToFrame(benchmark::State& state)
{
    const auto phase = static_cast<Phase>(state.range(0));
    lorv::ConsoleCapture quiet;
    Editor& e = editor();
    for (auto _ : state) {
        if (!e.insert()) {
            std::fprintf(stderr, "%s\n", quiet.text().c_str());
            state.SkipWithError("the note was not inserted");
            break;
        }
        if (phase == whole || phase >= with_run)
            if (!e.run()) {
                state.SkipWithError("engine run failed");
                break;
            }
        if (phase == with_layout)
            e.lay_out();
        if (phase == whole)
            benchmark::DoNotOptimize(e.render(ContinuousDraw::new_layout));
        state.PauseTiming();
        // Layout first, so that the deletion sees the rows it expects.
        if (phase == edit_only)
            e.run();
        const bool back = e.take_back();
        state.ResumeTiming();
        if (!back) {
            state.SkipWithError("the note could not be taken back");
            break;
        }
    }
    state.counters["symbols"] = bench::symbol_total();
}

void BM_RenderStored(benchmark::State& state)
{
    lorv::ConsoleCapture quiet;
    Editor& e = editor();
    e.run();
    e.lay_out();
    for (auto _ : state)
        benchmark::DoNotOptimize(e.render(ContinuousDraw::stored));
}

void BM_NewLayout(benchmark::State& state)
{
    lorv::ConsoleCapture quiet;
    Editor& e = editor();
    for (auto _ : state) {
        // Every layout follows a run, which empties the rows it fills.
        state.PauseTiming();
        const bool ran = e.run();
        state.ResumeTiming();
        if (!ran) {
            state.SkipWithError("engine run failed");
            break;
        }
        e.lay_out();
    }
}

void register_benchmarks()
{
    auto* b = benchmark::RegisterBenchmark("EditToFrame", BM_EditToFrame);
    bench::with_min(b)->ArgNames({"phase"})->Unit(benchmark::kMillisecond);
    for (int phase : {whole, edit_only, with_run, with_layout})
        b->Arg(phase);
    bench::with_min(benchmark::RegisterBenchmark("RenderStored", BM_RenderStored))->Unit(benchmark::kMillisecond);
    bench::with_min(benchmark::RegisterBenchmark("NewLayout", BM_NewLayout))->Unit(benchmark::kMillisecond);
}

}   // namespace

LORV_BENCHMARK_MAIN()
