// The anti-aliased render of a 1920 x 1080 screen-editing view of the large
// generated score, at factors 1, 2, 4 and 8 and zoom 1 (and 2), split into
// the scene drawing (into the mask) and the bit counting (mask to picture).
//
//   render_bench [--benchmark_filter=REGEX] ...
//
// ViewRender: the whole render as the view does it when it draws again from
// the stored layout (scrolling, zooming); ViewRenderAfterEdit: the same with a
// new layout (after an edit); ViewScene: the scene into the mask alone;
// ViewCount: the counting pass and the hand-over alone. PageRender: page 1
// of the page view (the score paginated afresh) at zoom 1.
//
// With LORV_BENCH_PICTURES=PREFIX set, the view at each factor is also saved
// as PREFIX-N.png before the timing, for looking at what was measured.
#include "bench_support.h"

#include "platform/device_context_painter.h"
#include "render/antialias.h"

namespace {

constexpr int view_width = 1920;
constexpr int view_height = 1080;

// The score view's renderer: its scene is the continuous line.
class ViewRenderer : public AntiAliasRenderer {
public:
    bool new_layout = false;

    void DrawScene(lorv::DeviceContext& dc) override { scene_(dc, GetFactor()); }
    void DrawBackground(lorv::DeviceContext&) override {}
    void DrawOverlay(lorv::DeviceContext&) override {}

private:
    AntiAliasScene scene_ = graphics_layer_scene([this](lorv::DeviceContext& dc) {
        draw_continuous(dc, current_placement(), new_layout ? ContinuousDraw::new_layout : ContinuousDraw::stored);
    });
};

// The large score run for screen editing and laid out once, so that the
// stored layout exists; the window's context at 32 bits.
struct View {
    View() : window(lorv::create_bitmap(view_width, view_height, 32)) { lay_out(); }
    // Runs and lays the score out again (the page view's runs change it).
    void lay_out()
    {
        lorv::ConsoleCapture console;
        bench::Script script(bench::large_score());
        ok = script.run(LineBreaking::one_line);
        zoom(1);
        renderer.SetOutputRect(0, 0, view_width, view_height);
        renderer.SetFactor(1);
        renderer.new_layout = true;
        lorv::BitmapRef picture;
        renderer.Render(window, picture, 0);
        renderer.new_layout = false;
    }
    void zoom(float z) { bench::reset_view_graphics(z, view_width); }
    lorv::ImageDeviceContext window;
    ViewRenderer renderer;
    bool ok = false;
};

View& view()
{
    static View v;
    return v;
}

void counters(benchmark::State& state)
{
    state.counters["peak_rss_MB"] = bench::peak_rss_mb();
    state.counters["symbols"] = bench::symbol_total();
}

void set_up(benchmark::State& state, View& v)
{
    v.lay_out();
    if (!v.ok)
        state.SkipWithError("engine error");
    v.zoom(static_cast<float>(state.range(1)) / 100.0f);
    v.renderer.SetFactor(static_cast<int>(state.range(0)));
    v.renderer.Set16BitShifts(0, 0, 0);
}

void BM_ViewRender(benchmark::State& state)
{
    View& v = view();
    set_up(state, v);
    lorv::ConsoleCapture console;
    v.renderer.new_layout = false;
    lorv::BitmapRef picture;
    for (auto _ : state) {
        v.renderer.Render(v.window, picture, 0);
        benchmark::DoNotOptimize(picture.get());
        console.clear();
    }
    counters(state);
}

void BM_ViewRenderAfterEdit(benchmark::State& state)
{
    View& v = view();
    set_up(state, v);
    lorv::ConsoleCapture console;
    v.renderer.new_layout = true;
    lorv::BitmapRef picture;
    for (auto _ : state) {
        v.renderer.Render(v.window, picture, 0);
        benchmark::DoNotOptimize(picture.get());
        console.clear();
    }
    v.renderer.new_layout = false;
    counters(state);
}

void BM_ViewScene(benchmark::State& state)
{
    View& v = view();
    set_up(state, v);
    lorv::ConsoleCapture console;
    v.renderer.new_layout = false;
    const int factor = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (factor == 1) {
            lorv::BitmapRef picture = v.renderer.RenderDirect(v.window);
            benchmark::DoNotOptimize(picture.get());
        } else if (!v.renderer.RenderMask(v.window)) {
            state.SkipWithError("no mask");
            break;
        }
        console.clear();
    }
    v.renderer.FreeBuffers();
    counters(state);
}

void BM_ViewCount(benchmark::State& state)
{
    View& v = view();
    set_up(state, v);
    lorv::ConsoleCapture console;
    v.renderer.new_layout = false;
    const int factor = static_cast<int>(state.range(0));
    if (!v.renderer.RenderMask(v.window))
        state.SkipWithError("no mask");
    for (auto _ : state) {
        if (factor == 2)
            v.renderer.Render2x(32);
        else if (factor == 4)
            v.renderer.Render4x(32);
        else
            v.renderer.Render8x(32);
        lorv::BitmapRef picture = v.renderer.BuildResultBitmap(v.window);
        benchmark::DoNotOptimize(picture.get());
    }
    v.renderer.FreeBuffers();
    counters(state);
}

// The large score run and paginated for the page view; page 1's size in pixels.
struct Pages {
    Pages()
    {
        lorv::ConsoleCapture console;
        select_format_preset();
        bench::Script script(bench::large_score());
        ok = script.run();
        lorv::ImageDeviceContext probe(lorv::create_bitmap(64, 64, 32));
        count = paginate(probe, bench::view_placement(1, view_width));
        width = static_cast<int>(current_format.pagewidth);
        height = static_cast<int>(current_format.pageheight);
    }
    lorv::BitmapRef render(int factor)
    {
        lorv::ImageDeviceContext page(lorv::create_bitmap(width, height, 32));
        const GraphicsTargetGuard pass(&page, bench::view_placement(1, view_width));
        return render_antialiased(
            page, lorv::Rect{0, 0, width, height}, factor,
            graphics_layer_scene([](lorv::DeviceContext& dc) { draw_page(1, dc, current_placement()); }));
    }
    bool ok = false;
    int count = 0, width = 0, height = 0;
};

void BM_PageRender(benchmark::State& state)
{
    static Pages pages;
    if (!pages.ok || pages.count < 1)
        state.SkipWithError("no pages");
    lorv::ConsoleCapture console;
    for (auto _ : state) {
        lorv::BitmapRef picture = pages.render(static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(picture.get());
        console.clear();
    }
    state.counters["pages"] = pages.count;
    counters(state);
}

void save_pictures(const char* prefix)
{
    View& v = view();
    for (int f : {1, 2, 4, 8}) {
        v.zoom(1);
        v.renderer.SetFactor(f);
        lorv::BitmapRef picture;
        v.renderer.Render(v.window, picture, 0);
        const std::string name = std::string(prefix) + "-" + std::to_string(f) + ".png";
        if (!picture || !picture->image.save(QString::fromLocal8Bit(name.c_str())))
            std::fprintf(stderr, "render_bench: cannot write %s\n", name.c_str());
    }
    Pages pages;
    for (int f : {1, 4}) {
        lorv::BitmapRef picture = pages.render(f);
        const std::string name = std::string(prefix) + "-page-" + std::to_string(f) + ".png";
        if (!picture || !picture->image.save(QString::fromLocal8Bit(name.c_str())))
            std::fprintf(stderr, "render_bench: cannot write %s\n", name.c_str());
    }
}

void register_benchmarks()
{
    if (const char* prefix = std::getenv("LORV_BENCH_PICTURES"))
        save_pictures(prefix);
    for (auto* b : {benchmark::RegisterBenchmark("ViewRender", BM_ViewRender),
                    benchmark::RegisterBenchmark("ViewRenderAfterEdit", BM_ViewRenderAfterEdit),
                    benchmark::RegisterBenchmark("ViewScene", BM_ViewScene)}) {
        bench::with_min(b)->ArgNames({"factor", "zoom%"})->Unit(benchmark::kMillisecond);
        for (int f : {1, 2, 4, 8})
            b->Args({f, 100});
        for (int f : {4, 8})
            b->Args({f, 200});
    }
    auto* count = benchmark::RegisterBenchmark("ViewCount", BM_ViewCount);
    bench::with_min(count)->ArgNames({"factor", "zoom%"})->Unit(benchmark::kMillisecond);
    for (int f : {2, 4, 8})
        count->Args({f, 100});
    count->Args({8, 200});
    auto* page = benchmark::RegisterBenchmark("PageRender", BM_PageRender);
    bench::with_min(page)->ArgNames({"factor"})->Unit(benchmark::kMillisecond);
    for (int f : {1, 4, 8})
        page->Arg(f);
}

}   // namespace

LORV_BENCHMARK_MAIN()
