// Every tune of the ABC corpus as the page view shows it: the engine run, the
// paged layout and the drawing of every page at factor 1 into a page-sized
// image. The figure that matters is the time per tune ("per_tune", shown as
// seconds per tune); the phases show where it goes.
//
//   page_bench --benchmark_filter=CorpusPages --benchmark_repetitions=3
//   LORV_BENCH_TUNES=200 page_bench    (only the first 200 tunes)
#include "bench/bench_support.h"

#include <cstdlib>

#include "engine/engine_entry.h"
#include "platform/device_context_objects.h"
#include "platform/device_context_painter.h"
#include "platform/shape_spans.h"

namespace {

// Each phase does what the one before it does and more; the last one is the
// figure asked for. Drawing a page paints its paper first, so the image is
// not cleared apart.
enum Phase { engine_only = 0, with_layout = 1, with_drawing = 2 };

const std::vector<bench::Tune>& tunes()
{
    static const std::vector<bench::Tune> all = [] {
        std::vector<bench::Tune> list;
        for (const std::string& file : bench::corpus_files())
            for (bench::Tune& t : bench::corpus_tunes(file))
                list.push_back(std::move(t));
        if (const char* limit = std::getenv("LORV_BENCH_TUNES")) {
            const long n = std::strtol(limit, nullptr, 10);
            if (n > 0 && static_cast<std::size_t>(n) < list.size())
                list.resize(static_cast<std::size_t>(n));
        }
        return list;
    }();
    return all;
}

// One page-sized image for all tunes, as a view keeps its page bitmap.
struct PageSurface {
    PageSurface()
    {
        select_format_preset();
        width = std::max(1, static_cast<int>(current_format.pagewidth));
        height = std::max(1, static_cast<int>(current_format.pageheight));
        bitmap = lorv::create_bitmap(width, height, 32);
        dc = std::make_unique<lorv::ImageDeviceContext>(bitmap);
    }
    int width = 0, height = 0;
    lorv::BitmapRef bitmap;
    std::unique_ptr<lorv::ImageDeviceContext> dc;
};

// Runs, lays out and draws one tune up to phase; the pages drawn.
int show_tune(const bench::Tune& tune, PageSurface& surface, Phase phase)
{
    select_format_preset();
    if (run_script(tune.text) != script_run_ok)
        return 0;
    if (phase == engine_only)
        return 0;
    const int pages = paginate(*surface.dc);
    if (phase == with_layout)
        return 0;
    for (int p = 1; p <= pages; ++p)
        draw_page(p, *surface.dc);
    return pages;
}

void BM_CorpusPages(benchmark::State& state)
{
    const Phase phase = static_cast<Phase>(state.range(0));
    const std::vector<bench::Tune>& list = tunes();
    if (list.empty()) {
        state.SkipWithError("no corpus tunes");
        return;
    }
    PageSurface surface;
    lorv::ConsoleCapture console;
    long pages = 0;
    const lorv::raster::ShapeCacheUse cache_before = lorv::raster::shape_cache_use();
    for (auto _ : state) {
        pages = 0;
        for (const bench::Tune& tune : list) {
            pages += show_tune(tune, surface, phase);
            console.clear();
        }
        benchmark::DoNotOptimize(surface.bitmap->image.constBits());
    }
    const double n = static_cast<double>(list.size());
    state.counters["tunes"] = n;
    if (phase == with_drawing) {
        state.counters["pages"] = static_cast<double>(pages);
        // How often a shape (head, clef, accidental, rest, flag, stroke) was
        // drawn from the rasterized spans kept of its first drawing.
        const lorv::raster::ShapeCacheUse use = lorv::raster::shape_cache_use();
        const double hits = static_cast<double>(use.hits - cache_before.hits);
        const double misses = static_cast<double>(use.misses - cache_before.misses);
        state.counters["shape_hit_pct"] = hits + misses > 0 ? 100 * hits / (hits + misses) : 0;
    }
    state.counters["per_tune"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_rss_mb"] = bench::peak_rss_mb();
}

// LORV_BENCH_PICTURES=prefix saves the pages of the first tunes, to look at
// what is timed.
void save_pictures(const char* prefix)
{
    PageSurface surface;
    lorv::ConsoleCapture console;
    const std::size_t count = std::min<std::size_t>(tunes().size(), 5);
    for (std::size_t t = 0; t < count; ++t) {
        select_format_preset();
        if (run_script(tunes()[t].text) != script_run_ok)
            continue;
        const int pages = paginate(*surface.dc);
        for (int p = 1; p <= pages; ++p) {
            draw_page(p, *surface.dc);
            const std::string name =
                std::string(prefix) + "-" + std::to_string(t + 1) + "-" + std::to_string(p) + ".png";
            if (!surface.bitmap->image.save(QString::fromLocal8Bit(name.c_str())))
                std::fprintf(stderr, "page_bench: cannot write %s\n", name.c_str());
        }
    }
}

void register_benchmarks()
{
    if (const char* prefix = std::getenv("LORV_BENCH_PICTURES"))
        save_pictures(prefix);
    auto* b = benchmark::RegisterBenchmark("CorpusPages", BM_CorpusPages);
    bench::with_min(b)->ArgNames({"phase"})->Unit(benchmark::kMillisecond)->Iterations(1);
    for (int phase : {engine_only, with_layout, with_drawing})
        b->Arg(phase);
}

}   // namespace

LORV_BENCHMARK_MAIN()
