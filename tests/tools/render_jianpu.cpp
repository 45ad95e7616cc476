// render_jianpu SCRIPT OUT_PREFIX [--continuous] [--factor N] [--all-jianpu]
//
// Runs the engine over a script file, splits the jianpu voices into beats as
// the views do before they show a score, and draws the pages
// (OUT_PREFIX-1.png, ...) or the continuous line (OUT_PREFIX-1.png).
// --all-jianpu shows every staff voice of the script as a jianpu voice.
// Prints the page count.
#include <QGuiApplication>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "chords/chord_hooks.h"
#include "notation/diagnostics.h"
#include "notation/engine.h"
#include "notation/engine_flags.h"
#include "notation/engine_setup.h"
#include "notation/format.h"
#include "notation/score.h"
#include "notation/script_reader.h"
#include "platform/numbers.h"
#include "platform/text_buffer.h"
#include "render/graphics.h"
#include "render/jianpu_prepare.h"
#include "render/output.h"
#include "render/page_images.h"

namespace {

// Turns a score script into PNG pictures. The steps share global state and depend on their order:
// the preset, hooks and format fields are set first, the engine then reads the script through
// ParseSourceBuffer, and the voices are restyled and split before anything is drawn. A bad command
// line exits with 2, and a failure to read, run or write with 1.
int usage()
{
    std::fprintf(stderr, "usage: render_jianpu SCRIPT OUT_PREFIX [--continuous] [--factor N] [--all-jianpu]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    std::string script, prefix;
    bool continuous = false, all_jianpu = false;
    float factor = 2;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--continuous") {
            continuous = true;
        } else if (arg == "--all-jianpu") {
            all_jianpu = true;
        } else if (arg == "--factor") {
            // A missing value becomes an empty optional, so it gets the same message as a number
            // out of range.
            const auto z = i + 1 < argc ? lorv::scan_double(argv[++i]) : std::nullopt;
            if (!z || *z < 0.25 || *z > 16) {
                std::fprintf(stderr, "render_jianpu: --factor needs a number from 0.25 to 16\n");
                return 2;
            }
            factor = static_cast<float>(*z);
        } else if (!arg.empty() && arg[0] == '-') {
            // A script whose name starts with a dash has to be given with a path, such as ./-tune.
            return usage();
        } else if (script.empty()) {
            script = arg;
        } else if (prefix.empty()) {
            prefix = arg;
        } else {
            return usage();
        }
    }
    if (script.empty() || prefix.empty())
        return usage();

    std::ifstream in(script, std::ios::binary);
    std::stringstream bytes;
    if (in)
        bytes << in.rdbuf();
    // A file that did not open fails here. An empty one passes: inserting no characters sets the
    // fail bit on bytes, not on in, so the engine gets an empty text.
    if (!in || in.bad()) {
        std::fprintf(stderr, "render_jianpu: cannot read %s\n", script.c_str());
        return 1;
    }

    select_format_preset();
    register_output_hooks();
    register_chord_hooks();
    if (continuous) {
        saved_format.continueall = 1;
        saved_format.barsperstaff = 0;
    }
    CCrystalTextBuffer buffer;
    buffer.LoadFromText(bytes.str());
    // The global holds a plain pointer to this local buffer, so the buffer must live through the
    // run. It is reset to null before the normal return.
    ParseSourceBuffer = &buffer;
    script_line_cursor = 0;
    try {
        // The argument is the text NULL, not a null pointer.
        run_engine("NULL");
    } catch (const lorv::EngineError& e) {
        std::fprintf(stderr, "render_jianpu: %s\n", e.what());
        return 1;
    }
    // Must come before split_jianpu_beats, so that the voices restyled here are split too. The
    // loop stops at voice_capacity even if voice_count is larger.
    if (all_jianpu)
        for (int v = 0; v < voice_count && v < voice_capacity; ++v)
            if (voice_table[v].style == STYLE_STAFF)
                voice_table[v].style = STYLE_JIANPU;
    split_jianpu_beats();
    measure_only = 0;
    table_metrics = 0;
    ps_init();

    int pages = 0;
    if (continuous) {
        const QImage image = render_continuous_image(factor);
        if (!image.save(QString::fromLocal8Bit((prefix + "-1.png").c_str()))) {
            std::fprintf(stderr, "render_jianpu: cannot write %s-1.png\n", prefix.c_str());
            return 1;
        }
        pages = 1;
    } else {
        const std::vector<QImage> images = render_page_images(factor);
        for (std::size_t p = 0; p < images.size(); ++p) {
            // Pages count from 0 in the vector but from 1 in the names, so images[0] goes to
            // PREFIX-1.png. When a save fails, the pages already written stay on disk.
            const std::string name = prefix + "-" + std::to_string(p + 1) + ".png";
            if (!images[p].save(QString::fromLocal8Bit(name.c_str()))) {
                std::fprintf(stderr, "render_jianpu: cannot write %s\n", name.c_str());
                return 1;
            }
        }
        pages = static_cast<int>(images.size());
    }
    ParseSourceBuffer = nullptr;
    std::printf("%d page%s\n", pages, pages == 1 ? "" : "s");
    return 0;
}
