// render_score SCRIPT OUT_PREFIX [--continuous] [--factor N] [--zoom Z] [--pdf]
//              [--all-jianpu] [--crop X Y W H]
//
// Runs the engine over a script file as the views do (run_script: hooks
// registered, the chord dictionary filled, the decoration files of the
// program's folder read, the jianpu voices split into beats) and draws it as
// the page view does (OUT_PREFIX-1.png, OUT_PREFIX-2.png, ...), or as the
// screen editor's continuous line (OUT_PREFIX-1.png) with --continuous.
//   --factor N     supersampling factor 2, 4 or 8 (grey levels); 1 or absent
//                  draws directly, in colour
//   --zoom Z       pixels per point, 0.25 to 16 (default 2)
//   --pdf          also prints the pages to OUT_PREFIX.pdf through the printer target
//   --all-jianpu   shows every staff voice of the script as a jianpu voice
//   --crop X Y W H cuts every picture to that pixel rectangle
// Prints the page count.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRect>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_entry.h"
#include "notation/engine_setup.h"
#include "notation/format.h"
#include "notation/score.h"
#include "platform/device_context_painter.h"
#include "platform/numbers.h"
#include "render/jianpu_prepare.h"
#include "render/page_images.h"

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: render_score SCRIPT OUT_PREFIX [--continuous] [--factor N] [--zoom Z] [--pdf]"
                 " [--all-jianpu] [--crop X Y W H]\n");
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
        draw_all_pages(
            dc, zoom, [](void* p) { static_cast<QPrinter*>(p)->newPage(); }, &printer);
    }
    painter.end();
    return true;
}

// The whole argument as a number; nothing when anything else follows it.
std::optional<int> whole_int(std::string_view text)
{
    const lorv::ParsedInt n = lorv::parse_int_prefix(text);
    if (n.used == 0 || n.used != text.size())
        return std::nullopt;
    return n.value;
}

std::optional<double> whole_double(std::string_view text)
{
    const lorv::ParsedDouble n = lorv::parse_double_prefix(text);
    if (n.used == 0 || n.used != text.size())
        return std::nullopt;
    return n.value;
}

struct Options {
    std::string script, prefix;
    bool continuous = false, pdf = false, all_jianpu = false;
    int factor = 1;
    float zoom = 2;
    QRect crop;
};

// 0 when the command line is good, else the exit code (after the message).
int parse_options(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--continuous") {
            o.continuous = true;
        } else if (arg == "--pdf") {
            o.pdf = true;
        } else if (arg == "--all-jianpu") {
            o.all_jianpu = true;
        } else if (arg == "--factor") {
            const auto n = has_value ? whole_int(argv[++i]) : std::nullopt;
            if (!n || (*n != 1 && *n != 2 && *n != 4 && *n != 8)) {
                std::fprintf(stderr, "render_score: --factor needs 1, 2, 4 or 8\n");
                return 2;
            }
            o.factor = *n;
        } else if (arg == "--zoom") {
            const auto z = has_value ? whole_double(argv[++i]) : std::nullopt;
            if (!z || *z < 0.25 || *z > 16) {
                std::fprintf(stderr, "render_score: --zoom needs a number from 0.25 to 16\n");
                return 2;
            }
            o.zoom = static_cast<float>(*z);
        } else if (arg == "--crop") {
            int v[4] = {0, 0, 0, 0};
            bool good = i + 4 < argc;
            for (int k = 0; good && k < 4; ++k) {
                const auto n = whole_int(argv[++i]);
                good = n.has_value() && *n >= 0;
                v[k] = n.value_or(0);
            }
            if (!good || v[2] <= 0 || v[3] <= 0) {
                std::fprintf(stderr, "render_score: --crop needs X Y W H, whole pixels, W and H above 0\n");
                return 2;
            }
            o.crop = QRect(v[0], v[1], v[2], v[3]);
        } else if (!arg.empty() && arg[0] == '-') {
            return usage();
        } else if (o.script.empty()) {
            o.script = arg;
        } else if (o.prefix.empty()) {
            o.prefix = arg;
        } else {
            return usage();
        }
    }
    if (o.script.empty() || o.prefix.empty())
        return usage();
    return 0;
}

}   // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    Options o;
    if (const int bad = parse_options(argc, argv, o))
        return bad;

    std::error_code error;
    std::ifstream in;
    if (std::filesystem::is_regular_file(o.script, error))
        in.open(o.script, std::ios::binary);
    std::stringstream bytes;
    if (in)
        bytes << in.rdbuf();
    if (!in.is_open() || in.bad()) {
        std::fprintf(stderr, "render_score: cannot read %s\n", o.script.c_str());
        return 1;
    }

    select_format_preset();
    const int status = run_script(bytes.str(), o.continuous ? LineBreaking::one_line : LineBreaking::as_formatted);
    if (status != script_run_ok) {
        std::fprintf(stderr, "render_score: the engine run failed (see the messages above)\n");
        return 1;
    }
    if (o.all_jianpu)
        for (int v = 0; v < voice_count && v < voice_capacity; ++v)
            if (voice_table[v].style == STYLE_STAFF) {
                voice_table[v].style = STYLE_JIANPU;
                voice_table[v].symbol_count = split_jianpu_symbols(voice_symbols[v], voice_table[v].symbol_count);
            }

    std::vector<QImage> images;
    if (o.continuous)
        images.push_back(render_continuous_image(o.zoom, 30000, o.factor));
    else
        images = render_page_images(o.zoom, o.factor);
    for (std::size_t p = 0; p < images.size(); ++p) {
        QImage image = images[p];
        if (o.crop.isValid()) {
            const QRect part = o.crop.intersected(image.rect());
            if (part.isEmpty()) {
                std::fprintf(stderr, "render_score: the crop lies outside picture %zu (%d x %d)\n", p + 1,
                             image.width(), image.height());
                return 1;
            }
            image = image.copy(part);
        }
        if (!save(image, o.prefix + "-" + std::to_string(p + 1) + ".png"))
            return 1;
    }
    if (!o.continuous && o.pdf && !print_pdf(o.prefix + ".pdf"))
        return 1;
    const int pages = static_cast<int>(images.size());
    std::printf("%d page%s\n", pages, pages == 1 ? "" : "s");
    return 0;
}
