// Prints a hash of every picture the views draw for a set of tunes, one line
// per picture, so that two builds can be compared with diff: every page of
// every tune at factor 1 (and, for every tenth tune, at factors 4 and 8), the
// continuous line's first and last window, and windows along a long generated
// score at several factors, zooms and scroll offsets, from a new layout and
// from the stored one.
//
//   layout_hashes FOLDER_OR_FILE... > hashes.txt
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine_entry.h"
#include "engine/engine_startup.h"
#include "notation/engine_setup.h"
#include "notation/format.h"
#include "platform/console.h"
#include "platform/device_context_painter.h"
#include "render/antialias.h"
#include "render/graphics.h"
#include "render/layout_geometry.h"
#include "render/score_layout.h"

namespace fs = std::filesystem;

namespace {

// Splits the given files into tunes, runs them through the engine and prints the size and hash of
// each picture drawn. A tune is run first for its pages and then as one continuous line, because
// the drawing calls take no score and work from what the last run_script left. A generated
// four-voice score follows, with many line windows and then its pages. Format, graphics state and
// stored layout are shared between calls, so the order of run, new layout and stored draw matters.
struct Tune {
    std::string name;
    std::string text;
};

// Appends to tunes, so several files can share one list. A line starting with X: opens a tune, and
// "X:12" in a.abc is named "a.abc X:12". Lines before a file's first X: are dropped, since open
// starts false for each file; without that they would join the last tune of the file before. An
// unreadable file adds nothing.
void split_tunes(const fs::path& file, std::vector<Tune>& tunes)
{
    std::ifstream in(file, std::ios::binary);
    std::string line;
    bool open = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("X:", 0) == 0) {
            tunes.push_back({file.filename().string() + " X:" + line.substr(2), {}});
            open = true;
        }
        if (open)
            tunes.back().text += line + '\n';
    }
}

// Mixes in one byte at a time, so the order of bytes counts; the unsigned product wraps at 64
// bits.
std::uint64_t image_hash(const QImage& image)
{
    std::uint64_t h = 1469598103934665603ull;
    // Only the bytes that hold pixels are read, as a scan line may end in padding with undefined
    // content. A row 1600 wide at 32 bits gives 6400 bytes.
    const int bytes = image.width() * image.depth() / 8;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < bytes; ++x)
            h = (h ^ row[x]) * 1099511628211ull;
    }
    return h;
}

// A null picture still gets its line, with "none", so the lines of two outputs stay matched. The
// size is printed because the hash covers pixel bytes alone.
void print_hash(const std::string& what, const lorv::BitmapRef& picture)
{
    if (!picture) {
        std::printf("%s none\n", what.c_str());
        return;
    }
    std::printf("%s %dx%d %016llx\n", what.c_str(), picture->image.width(), picture->image.height(),
                static_cast<unsigned long long>(image_hash(picture->image)));
}

// The fields are set after ps_init, so these values are the ones in force when drawing starts.
void reset_view_graphics(float zoom, int window_width)
{
    ps_init();
    graphics.dc = nullptr;
    graphics.zoom = zoom;
    graphics.window_width = window_width;
}

// Needs a score already run with page breaks. paginate comes first, as it gives the page count;
// each page is then drawn into the one bitmap and hashed before the next draw.
void hash_pages(const std::string& name, bool all_factors)
{
    const int w = std::max(1, static_cast<int>(current_format.pagewidth));
    const int h = std::max(1, static_cast<int>(current_format.pageheight));
    auto bitmap = lorv::create_bitmap(w, h, 32);
    lorv::ImageDeviceContext dc(bitmap);
    const int count = paginate(dc);
    for (int p = 1; p <= count; ++p) {
        draw_page(p, dc);
        print_hash(name + " page " + std::to_string(p), bitmap);
    }
    if (!all_factors)
        return;
    // Only page 1 is drawn at the higher factors.
    for (int factor : {4, 8}) {
        lorv::ImageDeviceContext page(lorv::create_bitmap(w, h, 32));
        // The guard has to outlive the render call, because the scene asks for current_placement()
        // while it draws.
        const GraphicsTargetGuard pass(&page, ViewPlacement{1, 0, 0, w});
        const lorv::BitmapRef picture = render_antialiased(
            page, lorv::Rect{0, 0, w, h}, factor,
            graphics_layer_scene([](lorv::DeviceContext& d) { draw_page(1, d, current_placement()); }));
        print_hash(name + " page 1 factor " + std::to_string(factor), picture);
    }
}

// One window of the continuous line at a factor, zoom and horizontal offset.
lorv::BitmapRef continuous_window(int w, int h, int factor, float zoom, float offset_x, ContinuousDraw mode)
{
    // Zoom and width go into the shared graphics state and again into the placement below; the two
    // must agree.
    reset_view_graphics(zoom, w);
    lorv::ImageDeviceContext dc(lorv::create_bitmap(w, h, 32));
    const ViewPlacement placement{zoom, offset_x, 0, w};
    const GraphicsTargetGuard pass(&dc, placement);
    return render_antialiased(dc, lorv::Rect{0, 0, w, h}, factor, graphics_layer_scene([mode](lorv::DeviceContext& d) {
                                  draw_continuous(d, current_placement(), mode);
                              }));
}

// The first window makes the layout that the second one draws from, so they can't be swapped.
void hash_continuous(const std::string& name)
{
    constexpr int w = 1600, h = 600;
    print_hash(name + " line start", continuous_window(w, h, 1, 1, 0, ContinuousDraw::new_layout));
    const float end = std::max(0.0f, continuous_extent().width - static_cast<float>(w));
    print_hash(name + " line end", continuous_window(w, h, 1, 1, end, ContinuousDraw::stored));
}

// Four voices of mixed bars with chords and lyrics, bars times over.
std::string long_score(int bars)
{
    static const char* upper[] = {
        "GABc dBAG|",        "\"G\"d2 B2 G2 B2|",  "\"C\"[ceg]4 [Bdg]4|", "e>d cB A2 G2|", "(3ABc d2 z2 B2|",
        "\"D7\"A4- A2 ^GA|", "!trill!B3 A G2 D2|", "(gfed) (cBAG)|",      "z8|",           "_B2 =B2 c2 ^c2|"};
    static const char* lower[] = {
        "GABc dBAG|",  "G2 D2 G2 B2|", "[CEG]4 [G,DG]4|",   "c>d EF G2 A2|", "(3ABc d2 z2 B2|",
        "D4- D2 ^CD|", "G3 A B2 D2|",  "(GFED) (CB,A,G,)|", "z8|",           "_B,2 =B,2 C2 ^C2|"};
    // Syllables to write under each upper bar, in the same order as the patterns: 2 for the bar of
    // two chords, 0 for the bar of rest. A changed pattern needs its count changed here.
    static const int syllables[] = {8, 4, 2, 6, 5, 3, 4, 8, 0, 4};
    static const char* words[] = {"la", "da", "dee", "do", "sing", "a", "long", "song"};
    std::string s = "X:1\nT:Long line\nM:4/4\nL:1/8\nK:G\nV:1 clef=treble\nV:2 clef=treble\n"
                    "V:3 clef=bass\nV:4 clef=bass\n";
    int word = 0;
    // Bars are written four at a time for each voice in turn. Patterns repeat every ten bars, so
    // bar 12 uses entry 2, and min cuts the last group short when bars is not a multiple of 4.
    for (int b = 0; b < bars; b += 4) {
        for (int v = 1; v <= 4; ++v) {
            s += "V:" + std::to_string(v) + "\n";
            for (int k = b; k < std::min(bars, b + 4); ++k)
                s += std::string(v <= 2 ? upper[k % 10] : lower[k % 10]) + " ";
            s += "\n";
            // The lyric line must directly follow the music of voice 1 that it belongs to. The
            // word index runs on across bars and groups.
            if (v == 1) {
                s += "w:";
                for (int k = b; k < std::min(bars, b + 4); ++k)
                    for (int n = 0; n < syllables[k % 10]; ++n)
                        s += std::string(" ") + words[word++ % 8];
                s += "\n";
            }
        }
    }
    return s;
}

// Draws 3 factors by 2 zooms by 4 offsets, 24 windows, then one fresh layout and the pages. If the
// engine fails on the score, a single error line stands in for them all.
void hash_long_line()
{
    lorv::ConsoleCapture console;
    select_format_preset();
    if (run_script(long_score(320), LineBreaking::one_line) != script_run_ok) {
        std::printf("long line: engine error\n");
        return;
    }
    constexpr int w = 1920, h = 1080;
    bool first = true;
    for (int factor : {1, 4, 8})
        for (float zoom : {1.0f, 2.0f})
            for (float offset : {0.0f, 3000.0f, 12345.0f, 30000.0f}) {
                // Only the very first window lays the line out; the other 23 reuse that layout at
                // other factors and zooms.
                const ContinuousDraw mode = first ? ContinuousDraw::new_layout : ContinuousDraw::stored;
                first = false;
                // The label holds the unscaled offset, while the draw gets it times the zoom: 3000
                // at zoom 2 is passed as 6000, which keeps the left edge at the same place in the
                // music.
                print_hash("long line factor " + std::to_string(factor) + " zoom " + std::to_string(zoom) + " offset " +
                               std::to_string(offset),
                           continuous_window(w, h, factor, zoom, offset * zoom, mode));
            }
    // A new layout at the same window draws what the stored one drew.
    print_hash("long line new layout factor 4 offset 3000",
               continuous_window(w, h, 4, 1, 3000, ContinuousDraw::new_layout));
    // The pages need a run of their own, as the score was last run as one line.
    select_format_preset();
    if (run_script(long_score(320)) == script_run_ok)
        hash_pages("long line", false);
}

}   // namespace

int main(int argc, char** argv)
{
    // The platform must be chosen before the application object is built, which reads it; a value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    select_format_preset();
    start_engine();
    std::vector<Tune> tunes;
    for (int i = 1; i < argc; ++i) {
        const fs::path p(argv[i]);
        std::vector<fs::path> files;
        if (fs::is_directory(p)) {
            // A folder is searched through all its levels for names ending in exactly .abc, while
            // a file named directly is taken whatever its extension.
            for (const auto& e : fs::recursive_directory_iterator(p))
                if (e.is_regular_file() && e.path().extension() == ".abc")
                    files.push_back(e.path());
            // Directory iteration has no defined order. Sorting fixes the order of the output and
            // also which tunes fall on the tenth places below.
            std::sort(files.begin(), files.end());
        } else {
            files.push_back(p);
        }
        for (const auto& f : files)
            split_tunes(f, tunes);
    }
    for (std::size_t t = 0; t < tunes.size(); ++t) {
        lorv::ConsoleCapture console;
        // The preset is chosen again for each tune, before the run that reads its text.
        select_format_preset();
        if (run_script(tunes[t].text) != script_run_ok) {
            std::printf("%s engine error\n", tunes[t].name.c_str());
            continue;
        }
        // The count runs over the tunes of all arguments together: indexes 0, 10, 20 and so on get
        // the extra factors, so an added tune shifts the choice for those after it.
        hash_pages(tunes[t].name, t % 10 == 0);
        // If this second run fails, the two line pictures are left out without a message.
        if (run_script(tunes[t].text, LineBreaking::one_line) == script_run_ok)
            hash_continuous(tunes[t].name);
    }
    // Runs even when no arguments were given. Engine errors show only in the output, as the exit
    // code is 0 either way.
    hash_long_line();
    return 0;
}
