// Drawing memory and ink at the editor's default render quality: a small
// score of a staff, a jianpu and a tablature voice (chord names, lyrics,
// words, texts, bar numbers) with one format parameter at the largest value
// the engine accepts (each directive asks for far more and is kept to its
// range; lengths also at their most negative, rows "NAME-"; the largest
// fonts also at the largest scale, rows "scale+FONT"), drawn as the page view draws page 1 at zoom 1 and as the screen
// editor draws its 1000 x 600 window, each at factor 8 and then factor 1.
//
//   ink_memory_bench [--benchmark_filter=REGEX] ...
//
// Every row runs in child processes of its own (this program started again,
// one child for the page and one for the screen), so that each peak is the
// row's alone. Counters per view (page_, screen_):
//   MB       peak resident memory of the child over its start-up (the engine
//            run, the layout and the factor-8 render);
//   cells    coarse cells (8 x 8 output pixels) inked at factor 1;
//   missing  cells inked at factor 1 with no ink at factor 8 in or next to
//            them (ink dropped at factor 8: a fault);
//   extra    the reverse (ink at factor 8 that factor 1 does not have);
//   ink      the factor-8 picture's ink over the factor-1 picture's.
// With LORV_BENCH_PICTURES=PREFIX each child saves its two pictures as
// PREFIX-ROW-VIEW-FACTOR.png.
// After the runs a table of all rows is written to standard error; rows over
// 500 MB or with missing ink are marked.
#include "bench_support.h"

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "notation/format_file.h"
#include "platform/console.h"
#include "platform/device_context_painter.h"
#include "render/antialias.h"
#include "render/score_layout.h"

namespace {

constexpr int window_width = 1000;
constexpr int window_height = 600;
constexpr int cell = 8;

enum class Place { header, body, voice_option };

struct Row {
    std::string name;        // the parameter
    std::string directive;   // what sets it
    Place place = Place::header;
};

// Every format length, factor and font, and the script's other lengths, each
// asked far beyond its range so that the engine keeps it to its largest value.
std::vector<Row> rows()
{
    const std::vector<std::string_view> lengths = format_keywords(FormatValueKind::length);
    std::vector<std::string_view> factors = format_keywords(FormatValueKind::factor);
    for (std::string_view both : format_keywords(FormatValueKind::strictness))
        factors.push_back(both);
    const std::vector<std::string_view> fonts = format_keywords(FormatValueKind::font);
    std::vector<Row> all{{"none", ""}};
    auto directive = [](std::string_view keyword, const char* value) {
        return "%%" + std::string(keyword) + " " + value;
    };
    for (std::string_view l : lengths)
        all.push_back({std::string(l), directive(l, "1e9")});
    // Lengths may be negative too: each at its most negative.
    for (std::string_view l : lengths)
        all.push_back({std::string(l) + "-", directive(l, "-1e9")});
    for (std::string_view f : factors)
        all.push_back({std::string(f), directive(f, "1e9")});
    for (std::string_view f : fonts)
        all.push_back({std::string(f), directive(f, "* 1e9")});
    // The largest fonts at the largest scale, past the font engine's sizes.
    for (std::string_view f : fonts)
        all.push_back({"scale+" + std::string(f), "%%scale 1e9\n" + directive(f, "* 1e9")});
    // The largest paper, alone and with the largest scale.
    all.push_back({"pagewidth+pageheight", "%%pagewidth 1e9\n%%pageheight 1e9"});
    all.push_back({"pagewidth+pageheight+scale", "%%pagewidth 1e9\n%%pageheight 1e9\n%%scale 1e9"});
    all.push_back({"skip", "%%skip 1e9", Place::body});
    all.push_back({"voice space", " space=1e9", Place::voice_option});
    return all;
}

std::string script(const Row& row)
{
    std::string s = "X:1\nT:Ink and memory\nT:Every text\nC:Composer\nP:AB\nI:Information\nM:4/4\nL:1/8\nQ:1/4=96\n"
                    "%%barnumbers 1\n";
    if (row.place == Place::header && !row.directive.empty())
        s += row.directive + "\n";
    s += "K:G\nV:1 clef=treble name=\"Staff\"";
    if (row.place == Place::voice_option)
        s += row.directive;
    s += "\n"
         "V:2 style=jianpu name=\"Jianpu\"\n"
         "V:3 style=tab name=\"Tab\"\n"
         "[V:1] \"G\"GABc \"D7\"d>B (3AGF | \"^Intro\"[ceg]4 !trill!B2 {g}A2 | \"Em\"E8- | E4 z4 |]\n"
         "w: la da dee do sing a long song la da dee\n";
    if (row.place == Place::body)
        s += row.directive + "\n";
    s += "[V:2] \"C\"C2 DE F2 G2 | (3ABc c2 d4 | {ef}e2 ^f2 _b2 =B2 | [CEG]4 c'2 C,2 |]\n"
         "w: yi er san si wu liu qi ba jiu shi\n"
         "[V:3] \"C\"[a0b1c0d2e3*2] c0 d2 e3/ d2/ c0 c2 | \"G\"[a3b0c0d0e2f3*4] (a0 b2 c2 d2) | "
         "a0>b1 c2<d3 e3*2 z | a0*8 |]\n"
         "%%begintext\nA text block\n%%endtext\n";
    return s;
}

// Resident and peak resident memory of this process in kB (/proc/self/status).
long status_kb(const char* field)
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kb = 0;
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':')
            kb = std::strtol(line + n + 1, nullptr, 10);
    std::fclose(f);
    return kb;
}

int grey(QRgb p) { return (qRed(p) + qGreen(p) + qBlue(p)) / 3; }

// Cells of a coarse grid over the picture whose darkest pixel is below level;
// pixels within border of the picture's edges do not count.
std::vector<char> inked_cells(const QImage& image, int level, int cw, int ch, int border = 0)
{
    std::vector<char> cells(static_cast<std::size_t>(cw) * ch, 0);
    for (int y = border; y < image.height() - border; ++y) {
        const auto* px = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = border; x < image.width() - border; ++x)
            if (grey(px[x]) < level)
                cells[static_cast<std::size_t>(y / cell) * cw + x / cell] = 1;
    }
    return cells;
}

// Cells of a that have no cell of b in or next to them.
long unmatched(const std::vector<char>& a, const std::vector<char>& b, int cw, int ch)
{
    long n = 0;
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            if (!a[static_cast<std::size_t>(y) * cw + x])
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int yy = y + dy, xx = x + dx;
                    near = yy >= 0 && yy < ch && xx >= 0 && xx < cw && b[static_cast<std::size_t>(yy) * cw + xx];
                }
            n += !near;
        }
    return n;
}

double ink_sum(const QImage& image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* px = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            sum += 255 - grey(px[x]);
    }
    return sum;
}

lorv::BitmapRef page_picture(int factor)
{
    const int w = std::max(1, static_cast<int>(current_format.pagewidth));
    const int h = std::max(1, static_cast<int>(current_format.pageheight));
    lorv::ImageDeviceContext page(lorv::create_bitmap(8, 8, 32));
    const GraphicsTargetGuard pass(&page, ViewPlacement{1, 0, 0, w});
    return render_antialiased(page, lorv::Rect{0, 0, w, h}, factor, graphics_layer_scene([](lorv::DeviceContext& d) {
                                  draw_page(1, d, current_placement());
                              }));
}

lorv::BitmapRef screen_picture(int factor, ContinuousDraw mode)
{
    bench::reset_view_graphics(1, window_width);
    // The window is a painter's context in the view; the render reads only
    // its depth and colours.
    lorv::ImageDeviceContext window(lorv::create_bitmap(8, 8, 32));
    const GraphicsTargetGuard pass(&window, bench::view_placement(1, window_width));
    return render_antialiased(
        window, lorv::Rect{0, 0, window_width, window_height}, factor,
        graphics_layer_scene([mode](lorv::DeviceContext& d) { draw_continuous(d, current_placement(), mode); }));
}

// The editor's default render quality; LORV_INK_FACTOR=2 or 4 compares
// another factor with factor 1 instead.
int fine_factor()
{
    const char* f = std::getenv("LORV_INK_FACTOR");
    return f ? std::atoi(f) : 8;
}

// What a child reports on standard output, one "key=value" line.
struct Measure {
    long peak_kb = -1;
    long cells = 0, missing = 0, extra = 0;
    double ink = 0;
    std::string value;   // what the engine kept the parameter to
};

// The child's work: one row in one view; prints its measure.
int run_child(std::size_t row_index, bool page)
{
    const std::vector<Row> all = rows();
    if (row_index >= all.size())
        return 2;
    const long base_kb = status_kb("VmRSS");
    lorv::ConsoleCapture console;
    const std::string text = script(all[row_index]);
    if (run_script(text, page ? LineBreaking::as_formatted : LineBreaking::one_line) != script_run_ok)
        return 3;
    // "+++ <what> out of range, using <end>": the value the parameter was kept to.
    std::string value = "-";
    const std::string said = console.text();
    const std::size_t using_at = said.find(", using ");
    if (using_at != std::string::npos) {
        const std::size_t end = said.find('\n', using_at);
        value = said.substr(using_at + 8, end == std::string::npos ? std::string::npos : end - using_at - 8);
    }
    lorv::BitmapRef fine, plain;
    if (page) {
        lorv::ImageDeviceContext probe(lorv::create_bitmap(64, 64, 32));
        paginate(probe, bench::view_placement(1, window_width));
        fine = page_picture(fine_factor());
    } else {
        fine = screen_picture(fine_factor(), ContinuousDraw::new_layout);
    }
    const long peak_kb = status_kb("VmHWM");
    plain = page ? page_picture(1) : screen_picture(1, ContinuousDraw::stored);
    if (!fine || !plain || fine->image.size() != plain->image.size())
        return 4;
    const QImage a = plain->image.convertToFormat(QImage::Format_RGB32);
    const QImage b = fine->image.convertToFormat(QImage::Format_RGB32);
    if (const char* prefix = std::getenv("LORV_BENCH_PICTURES")) {
        const std::string stem = std::string(prefix) + "-" + std::to_string(row_index) + (page ? "-page" : "-screen");
        a.save(QString::fromStdString(stem + "-1.png"));
        b.save(QString::fromStdString(stem + "-8.png"));
    }
    const int cw = (a.width() + cell - 1) / cell, ch = (a.height() + cell - 1) / cell;
    // Factor 1 draws black on white; factor 8 greys thin lines, so any ink
    // there counts, and only clear ink counts as the other side's. Factor 1
    // truncates positions to whole pixels, so a mark can show its last pixel
    // row at the picture's edge where factor 8 has it just outside: the
    // outermost pixels are not looked for.
    const std::vector<char> plain_dark = inked_cells(a, 128, cw, ch, 1), plain_any = inked_cells(a, 250, cw, ch);
    const std::vector<char> fine_dark = inked_cells(b, 128, cw, ch, 1), fine_any = inked_cells(b, 250, cw, ch);
    const double plain_ink = ink_sum(a);
    Measure m;
    m.peak_kb = peak_kb - base_kb;
    m.cells = static_cast<long>(std::count(plain_dark.begin(), plain_dark.end(), 1));
    m.missing = unmatched(plain_dark, fine_any, cw, ch);
    m.extra = unmatched(fine_dark, plain_any, cw, ch);
    m.ink = plain_ink > 0 ? ink_sum(b) / plain_ink : 0;
    std::printf("peak_kb=%ld cells=%ld missing=%ld extra=%ld ink=%.3f value=%s\n", m.peak_kb, m.cells, m.missing,
                m.extra, m.ink, value.c_str());
    return 0;
}

std::string self_path;

// Starts this program again for one row and view and reads what it reports.
Measure measure_in_child(std::size_t row_index, bool page)
{
    Measure m;
    const std::string command = "LORV_INK_ROW=" + std::to_string(row_index) +
        " LORV_INK_VIEW=" + (page ? "page" : "screen") + " '" + self_path + "' 2>/dev/null";
    std::FILE* child = ::popen(command.c_str(), "r");
    if (!child)
        return m;
    char line[512] = {};
    char value[256] = {};
    if (std::fgets(line, sizeof line, child))
        if (std::sscanf(line, "peak_kb=%ld cells=%ld missing=%ld extra=%ld ink=%lf value=%255[^\n]", &m.peak_kb,
                        &m.cells, &m.missing, &m.extra, &m.ink, value) < 5)
            m.peak_kb = -1;
    m.value = value;
    ::pclose(child);
    return m;
}

struct Result {
    Measure page, screen;
};
std::map<std::size_t, Result> results;

void BM_InkMemory(benchmark::State& state)
{
    const auto row = static_cast<std::size_t>(state.range(0));
    Result r;
    for (auto _ : state) {
        r.page = measure_in_child(row, true);
        r.screen = measure_in_child(row, false);
    }
    if (r.page.peak_kb < 0 || r.screen.peak_kb < 0)
        state.SkipWithError("a child failed");
    for (const auto& [prefix, m] : {std::pair{"page_", &r.page}, std::pair{"screen_", &r.screen}}) {
        const std::string p = prefix;
        state.counters[p + "MB"] = static_cast<double>(m->peak_kb) / 1024.0;
        state.counters[p + "cells"] = static_cast<double>(m->cells);
        state.counters[p + "missing"] = static_cast<double>(m->missing);
        state.counters[p + "extra"] = static_cast<double>(m->extra);
        state.counters[p + "ink"] = m->ink;
    }
    results[row] = r;
}

void print_table()
{
    if (results.empty())
        return;
    const std::vector<Row> all = rows();
    std::fprintf(stderr,
                 "\n| parameter | kept to | page MB | page cells | missing | extra | ink 8/1 | screen MB | "
                 "screen cells | missing | extra | ink 8/1 | fault |\n");
    std::fprintf(stderr, "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const auto& [row, r] : results) {
        std::string fault;
        for (const Measure* m : {&r.page, &r.screen}) {
            if (m->peak_kb < 0)
                fault = "child failed";
            else if (m->peak_kb > 500 * 1024)
                fault += " over 500 MB";
            else if (m->missing > 0)
                fault += " missing ink";
        }
        const std::string value = r.page.value.empty() ? r.screen.value : r.page.value;
        std::fprintf(stderr, "| %s | %s | %.0f | %ld | %ld | %ld | %.2f | %.0f | %ld | %ld | %ld | %.2f | %s |\n",
                     all[row].name.c_str(), value.c_str(), r.page.peak_kb / 1024.0, r.page.cells, r.page.missing,
                     r.page.extra, r.page.ink, r.screen.peak_kb / 1024.0, r.screen.cells, r.screen.missing,
                     r.screen.extra, r.screen.ink, fault.c_str());
    }
}

void register_benchmarks()
{
    const std::vector<Row> all = rows();
    for (std::size_t i = 0; i < all.size(); ++i)
        benchmark::RegisterBenchmark(("InkMemory/" + all[i].name).c_str(), BM_InkMemory)
            ->Arg(static_cast<int>(i))
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
}

}   // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (const char* row = std::getenv("LORV_INK_ROW")) {
        // A row gone wrong must not take the shared machine's memory: past
        // the cap its allocations fail and the row is reported as failed.
        const rlim_t cap = rlim_t{12} << 30;
        const rlimit limit{cap, cap};
        ::setrlimit(RLIMIT_AS, &limit);
        QGuiApplication app(argc, argv);
        bench::set_up_engine();
        const char* view = std::getenv("LORV_INK_VIEW");
        const int rc = run_child(static_cast<std::size_t>(std::strtoul(row, nullptr, 10)),
                                 !view || std::strcmp(view, "screen") != 0);
        bench::remove_engine_folder();
        return rc;
    }
    self_path = "/proc/self/exe";
    char resolved[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", resolved, sizeof resolved - 1);
    if (n > 0)
        self_path.assign(resolved, static_cast<std::size_t>(n));
    QGuiApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    register_benchmarks();
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    print_table();
    return 0;
}
