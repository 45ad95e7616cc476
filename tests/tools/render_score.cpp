// render_score SCRIPT OUT_PREFIX [--continuous] [--factor N] [--pdf]
//
// Runs the engine over a script file and draws it as the page view does
// (OUT_PREFIX-1.png, OUT_PREFIX-2.png, ...), or as the screen editor's
// continuous line (OUT_PREFIX-1.png) with --continuous. --factor sets the
// pixels per point (default 2); --pdf also prints the pages to OUT_PREFIX.pdf
// through the printer target. Prints the page count.
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "chords/chord_hooks.h"
#include "notation/diagnostics.h"
#include "notation/engine.h"
#include "notation/engine_flags.h"
#include "notation/engine_setup.h"
#include "notation/format.h"
#include "notation/script_reader.h"
#include "platform/device_context_painter.h"
#include "platform/numbers.h"
#include "platform/text_buffer.h"
#include "render/graphics.h"
#include "render/output.h"
#include "render/page_images.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: render_score SCRIPT OUT_PREFIX [--continuous] [--factor N] [--pdf]\n");
    return 2;
}

bool save(const QImage& image, const std::string& name)
{
    if (image.save(QString::fromLocal8Bit(name.c_str())))
        return true;
    std::fprintf(stderr, "render_score: cannot write %s\n", name.c_str());
    return false;
}

bool print_pdf(const std::string& name)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromLocal8Bit(name.c_str()));
    const FormatParams& f = current_format;
    printer.setPageSize(QPageSize(QSizeF(f.pagewidth, f.pageheight), QPageSize::Point));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) {
        std::fprintf(stderr, "render_score: cannot write %s\n", name.c_str());
        return false;
    }
    {
        lorv::PrinterDeviceContext dc(&painter, &printer);
        const float zoom = static_cast<float>(printer.resolution()) / 72.0f;
        draw_all_pages(dc, zoom, [](void* p) { static_cast<QPrinter*>(p)->newPage(); }, &printer);
    }
    painter.end();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    std::string script, prefix;
    bool continuous = false, pdf = false;
    float factor = 2;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--continuous") {
            continuous = true;
        } else if (arg == "--pdf") {
            pdf = true;
        } else if (arg == "--factor") {
            const auto z = i + 1 < argc ? lorv::scan_double(argv[++i]) : std::nullopt;
            if (!z || *z < 0.25 || *z > 16) {
                std::fprintf(stderr, "render_score: --factor needs a number from 0.25 to 16\n");
                return 2;
            }
            factor = static_cast<float>(*z);
        } else if (!arg.empty() && arg[0] == '-') {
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

    std::error_code error;
    std::ifstream in;
    if (std::filesystem::is_regular_file(script, error))
        in.open(script, std::ios::binary);
    std::stringstream bytes;
    if (in)
        bytes << in.rdbuf();
    if (!in.is_open() || in.bad()) {
        std::fprintf(stderr, "render_score: cannot read %s\n", script.c_str());
        return 1;
    }

    select_format_preset();
    register_output_hooks();
    register_chord_hooks();
    if (continuous) {
        // The screen editor runs the engine as one line.
        saved_format.continueall = 1;
        saved_format.barsperstaff = 0;
    }
    CCrystalTextBuffer buffer;
    buffer.LoadFromText(bytes.str());
    ParseSourceBuffer = &buffer;
    script_line_cursor = 0;
    try {
        run_engine("NULL");
    } catch (const lorv::EngineError& e) {
        std::fprintf(stderr, "render_score: %s\n", e.what());
        return 1;
    }
    measure_only = 0;
    table_metrics = 0;
    ps_init();

    int pages = 0;
    if (continuous) {
        if (!save(render_continuous_image(factor), prefix + "-1.png"))
            return 1;
        pages = 1;
    } else {
        const std::vector<QImage> images = render_page_images(factor);
        for (std::size_t p = 0; p < images.size(); ++p)
            if (!save(images[p], prefix + "-" + std::to_string(p + 1) + ".png"))
                return 1;
        pages = static_cast<int>(images.size());
        if (pdf && !print_pdf(prefix + ".pdf"))
            return 1;
    }
    ParseSourceBuffer = nullptr;
    std::printf("%d page%s\n", pages, pages == 1 ? "" : "s");
    return 0;
}
