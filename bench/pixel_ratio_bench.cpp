// The screen editor's render of a 1920 x 1080 (logical) window of the large
// generated score on a screen of device pixel ratio 1, 1.5 and 2, as the view
// renders it: the picture in device pixels, the zoom multiplied by the ratio
// and the supersampling factor on top.
//
//   pixel_ratio_bench [--benchmark_filter=REGEX] ...
//
// RatioRender/factor/ratio%: the whole render from the stored layout, with
// the mask's size (mask_MB) and the device pixels (Mpixels) as counters.
// RatioSharpness/factor/ratio%: one render compared with the factor-8 render
// at the same ratio, pixel by pixel over the inked pixels: mean and largest
// grey difference and the share of pixels that differ by more than 16
// levels; factor 0 (ratio 2 only) compares the ratio-1 factor-8 picture
// enlarged to device pixels (what the view drew before it drew in device
// pixels).
#include "bench_support.h"

#include "platform/device_context_painter.h"
#include "platform/device_pixels.h"
#include "render/antialias.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr int logical_width = 1920;
constexpr int logical_height = 1080;

class ViewRenderer : public AntiAliasRenderer {
public:
    void DrawScene(lorv::DeviceContext& dc) override { scene_(dc, GetFactor()); }
    void DrawBackground(lorv::DeviceContext&) override {}
    void DrawOverlay(lorv::DeviceContext&) override {}

private:
    AntiAliasScene scene_ = graphics_layer_scene(
        [](lorv::DeviceContext& dc) { draw_continuous(dc, current_placement(), ContinuousDraw::stored); });
};

struct View {
    View()
    {
        lorv::ConsoleCapture console;
        bench::Script script(bench::large_score());
        ok = script.run(LineBreaking::one_line);
        lorv::ImageDeviceContext window(lorv::create_bitmap(logical_width, logical_height, 32));
        bench::reset_view_graphics(1, logical_width);
        draw_continuous(window, bench::view_placement(1, logical_width), ContinuousDraw::new_layout);
    }
    // The picture of the window at ratio and factor; mask_bytes receives the mask's size.
    lorv::BitmapRef render(double ratio, int factor, double* mask_bytes = nullptr)
    {
        const int w = lorv::device_pixels(logical_width, ratio), h = lorv::device_pixels(logical_height, ratio);
        // The window is a painter's context in the view; here a small memory
        // context stands for it (the render reads only its depth and colours).
        lorv::ImageDeviceContext window(lorv::create_bitmap(8, 8, 32));
        bench::reset_view_graphics(static_cast<float>(ratio), w);
        renderer.SetFactor(factor);
        renderer.Set16BitShifts(0, 0, 0);
        renderer.SetOutputRect(0, 0, w, h);
        if (mask_bytes) {
            *mask_bytes = 0;
            if (factor > 1 && renderer.RenderMask(window))
                *mask_bytes = static_cast<double>(renderer.MaskRowBytes()) * factor * h;
            renderer.FreeBuffers();
        }
        lorv::BitmapRef picture;
        renderer.Render(window, picture, 0);
        return picture;
    }
    ViewRenderer renderer;
    bool ok = false;
};

View& view()
{
    static View v;
    return v;
}

void BM_RatioRender(benchmark::State& state)
{
    View& v = view();
    if (!v.ok)
        state.SkipWithError("engine error");
    const int factor = static_cast<int>(state.range(0));
    const double ratio = static_cast<double>(state.range(1)) / 100.0;
    lorv::ConsoleCapture console;
    double mask_bytes = 0;
    v.render(ratio, factor, &mask_bytes);
    for (auto _ : state) {
        lorv::BitmapRef picture = v.render(ratio, factor);
        benchmark::DoNotOptimize(picture.get());
        console.clear();
    }
    state.counters["mask_MB"] = mask_bytes / (1024.0 * 1024.0);
    state.counters["Mpixels"] = lorv::device_pixels(logical_width, ratio) *
        static_cast<double>(lorv::device_pixels(logical_height, ratio)) / 1e6;
    state.counters["peak_rss_MB"] = bench::peak_rss_mb();
}

int grey(QRgb p) { return (qRed(p) + qGreen(p) + qBlue(p)) / 3; }

void BM_RatioSharpness(benchmark::State& state)
{
    View& v = view();
    if (!v.ok)
        state.SkipWithError("engine error");
    lorv::ConsoleCapture console;
    const int factor = static_cast<int>(state.range(0));
    const double ratio = static_cast<double>(state.range(1)) / 100.0;
    const lorv::BitmapRef reference = v.render(ratio, 8);
    lorv::BitmapRef compared;
    for (auto _ : state) {
        if (factor == 0) {
            const lorv::BitmapRef logical = v.render(1, 8);
            if (logical) {
                compared = lorv::create_bitmap(1, 1, 32);
                compared->image = logical->image.scaled(logical->image.size() * 2);
            }
        } else {
            compared = v.render(ratio, factor);
        }
        console.clear();
    }
    if (!reference || !compared || compared->image.size() != reference->image.size()) {
        state.SkipWithError("no picture");
        return;
    }
    const QImage& a = reference->image;
    const QImage& b = compared->image;
    double sum = 0;
    int largest = 0;
    long long far = 0, inked = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const int ga = grey(a.pixel(x, y)), gb = grey(b.pixel(x, y));
            if (ga == 255 && gb == 255)
                continue;
            ++inked;
            const int d = std::abs(ga - gb);
            sum += d;
            largest = std::max(largest, d);
            far += d > 16;
        }
    state.counters["mean_diff_inked"] = inked ? sum / static_cast<double>(inked) : 0;
    state.counters["max_diff"] = largest;
    state.counters["share_over_16"] = inked ? static_cast<double>(far) / static_cast<double>(inked) : 0;
}

void register_benchmarks()
{
    auto* render = benchmark::RegisterBenchmark("RatioRender", BM_RatioRender);
    bench::with_min(render)->ArgNames({"factor", "ratio%"})->Unit(benchmark::kMillisecond);
    for (int ratio : {100, 150, 200})
        for (int f : {2, 4, 8})
            render->Args({f, ratio});
    auto* sharp = benchmark::RegisterBenchmark("RatioSharpness", BM_RatioSharpness);
    sharp->ArgNames({"factor", "ratio%"})->Iterations(1)->Unit(benchmark::kMillisecond);
    sharp->Args({0, 200});
    for (int ratio : {150, 200})
        for (int f : {2, 4})
            sharp->Args({f, ratio});
}

}   // namespace

LORV_BENCHMARK_MAIN()
