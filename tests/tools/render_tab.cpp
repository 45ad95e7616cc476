// render_tab SCRIPT OUT_PREFIX [--continuous] [--factor N] [--crop X Y W H]
//
// Runs the engine over a script file with the chord dictionary filled and the
// tablature's chord lookups registered (so chord names show their diagrams
// and "x" frets their chord's frets), and draws the pages (OUT_PREFIX-1.png,
// ...) or the continuous line (OUT_PREFIX-1.png), each cut to the pixel
// rectangle of --crop when given. Prints the page count.
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "chords/chord_hooks.h"
#include "chords/dictionary.h"
#include "chords/tab_chord_hooks.h"
#include "notation/diagnostics.h"
#include "notation/engine.h"
#include "notation/engine_flags.h"
#include "notation/format.h"
#include "notation/script_reader.h"
#include "platform/numbers.h"
#include "platform/text_buffer.h"
#include "render/graphics.h"
#include "render/output.h"
#include "render/page_images.h"

// Draws a tablature script to PNG files, passing it from a text buffer through the engine to the
// renderer by way of global state. The hooks and the chord dictionary are set up before the run,
// and the dictionary is kept until the last picture is saved. Paged and continuous output both end
// up in one list of images, so cropping, naming and saving are the same for both.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    std::string script, prefix;
    bool continuous = false;
    float factor = 2;
    QRect crop;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--continuous") {
            continuous = true;
        } else if (arg == "--factor" && i + 1 < argc) {
            const auto z = lorv::scan_double(argv[++i]);
            if (!z || *z < 0.25 || *z > 16) {
                std::fprintf(stderr, "render_tab: --factor needs a number from 0.25 to 16\n");
                return 2;
            }
            factor = static_cast<float>(*z);
        } else if (arg == "--crop" && i + 4 < argc) {
            // The condition above made sure that four more words exist. Reading them moves i on to
            // the last one, so the outer loop goes on after H.
            int v[4];
            for (int& n : v)
                n = lorv::scan_int(argv[++i]).value_or(0);
            crop = QRect(v[0], v[1], v[2], v[3]);
        } else if (script.empty()) {
            script = arg;
        } else if (prefix.empty()) {
            prefix = arg;
        } else {
            // A third bare word empties script, which sends the command line to the usage message
            // below.
            script.clear();
            break;
        }
    }
    if (script.empty() || prefix.empty()) {
        std::fprintf(stderr, "usage: render_tab SCRIPT OUT_PREFIX [--continuous] [--factor N]\n");
        return 2;
    }

    std::ifstream in(script, std::ios::binary);
    std::stringstream bytes;
    if (in)
        bytes << in.rdbuf();
    // Tests the input stream, not bytes, so an empty file still counts as read.
    if (!in || in.bad()) {
        std::fprintf(stderr, "render_tab: cannot read %s\n", script.c_str());
        return 1;
    }

    select_format_preset();
    register_output_hooks();
    register_chord_hooks();
    register_tab_chord_hooks();
    FillChordDictionary();
    // Asks for one continuous line before the engine runs; without the option the two saved fields
    // stay as they are.
    if (continuous) {
        saved_format.continueall = 1;
        saved_format.barsperstaff = 0;
    }
    CCrystalTextBuffer buffer;
    buffer.LoadFromText(bytes.str());
    ParseSourceBuffer = &buffer;
    // Reading starts at the first line of the buffer set just above.
    script_line_cursor = 0;
    try {
        run_engine("NULL");
    } catch (const lorv::EngineError& e) {
        std::fprintf(stderr, "render_tab: %s\n", e.what());
        return 1;
    }
    // Both globals are cleared after the run, whatever it left in them, and before any drawing
    // starts.
    measure_only = 0;
    table_metrics = 0;
    ps_init();

    std::vector<QImage> images;
    if (continuous)
        images.push_back(render_continuous_image(factor));
    else
        images = render_page_images(factor);
    for (std::size_t p = 0; p < images.size(); ++p) {
        // A crop of zero width or height is not valid in Qt, so the picture is then saved whole,
        // as it is without --crop. For --crop 100 50 300 200 the copy takes x 100 to 399 and y 50
        // to 249. QImage::copy does not shrink a rectangle that reaches past the edge; it fills
        // the outside with zero pixels.
        const QImage image = crop.isValid() ? images[p].copy(crop) : images[p];
        const std::string name = prefix + "-" + std::to_string(p + 1) + ".png";
        if (!image.save(QString::fromLocal8Bit(name.c_str()))) {
            std::fprintf(stderr, "render_tab: cannot write %s\n", name.c_str());
            return 1;
        }
    }
    const int pages = static_cast<int>(images.size());
    // Cleared before main returns, since buffer is a local object and the global would outlive it.
    ParseSourceBuffer = nullptr;
    FreeChordDictionary();
    std::printf("%d page%s\n", pages, pages == 1 ? "" : "s");
    return 0;
}
