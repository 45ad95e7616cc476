/*
 * Turns a request for a face, cell height, width and style into a Qt font, and measures fonts in
 * pixels. The face is resolved to a family first, then a pixel size is searched for the wanted
 * cell, and the stretch comes last because it depends on that size. Lookups, sizes and finished
 * fonts are kept in static maps without a lock, so calls must not overlap between threads.
 */
#include "platform/fonts.h"

#include "platform/gbk.h"
#include "platform/text_runs.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace lorv {

namespace {

// Windows faces of Chinese scores, mapped to the CJK family we ship with.
const char* const cjk_faces[] = {
    "黑体",    "宋体",     "新宋体",   "楷体",   "楷体_GB2312", "仿宋",    "仿宋_GB2312", "微软雅黑", "隶书",
    "幼圆",    "华文细黑", "华文宋体", "SimHei", "SimSun",      "NSimSun", "KaiTi",       "FangSong", "Microsoft YaHei",
    "MingLiU", "PMingLiU",
};
const char* const cjk_family = "WenQuanYi Micro Hei";

// Faces whose widths scores are laid out with, and the families with the same
// advance widths.
struct MetricTwin {
    const char* face;
    const char* family;
};
// clang-format off
const MetricTwin metric_twins[] = {
    {"Times New Roman", "Liberation Serif"}, {"Times", "Liberation Serif"},   {"Times-Roman", "Liberation Serif"},
    {"Arial", "Liberation Sans"},            {"Helvetica", "Liberation Sans"},
    {"Courier New", "Liberation Mono"},      {"Courier", "Liberation Mono"},
    // clang-format on
};

bool installed(const char* family)
{
    static std::map<std::string, bool> known;
    auto it = known.find(family);
    if (it == known.end())
        it = known.emplace(family, QFontDatabase::hasFamily(QString::fromLatin1(family))).first;
    return it->second;
}

// Zero or a negative weight means normal, 400; others are held to the 1 to 1000 that QFont
// accepts, so 1200 becomes 1000.
int requested_weight(int weight)
{
    if (weight <= 0)
        return 400;
    return std::clamp(weight, 1, 1000);
}

QFont base_font(const FontRequest& request)
{
    QFont font;
    font.setFamilies(font_families(request.face));
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferMatch));
    font.setWeight(QFont::Weight(requested_weight(request.weight)));
    font.setItalic(request.italic);
    font.setUnderline(request.underline);
    font.setKerning(false);
    return font;
}

using SizeKey = std::tuple<QString, int, bool, int>;

int pixel_size_for_cell(const QFont& base, int cell)
{
    static std::map<SizeKey, int> cache;
    // Underline and stretch are not part of the key: the first does not change ascent or descent,
    // the second is set after this search.
    const SizeKey key{base.family(), base.weight(), base.italic(), cell};
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    QFont probe = base;
    probe.setPixelSize(100);
    const double ratio = std::max(1, font_cell_height(probe)) / 100.0;
    const int guess = std::max(1, static_cast<int>(std::lround(cell / ratio)));
    int best = 1;
    for (int px = std::max(1, guess - 3); px <= guess + 3; ++px) {
        probe.setPixelSize(px);
        if (font_cell_height(probe) <= cell)
            best = std::max(best, px);
    }
    cache.emplace(key, best);
    return best;
}

}   // namespace

// An empty name gives the CJK family, or the application's default family without it. A listed
// face whose replacement is not installed falls through and is returned trimmed, leaving the match
// to Qt.
QString resolve_font_family(std::string_view gbk_face)
{
    const QString face = gbk_to_qstring(gbk_face).trimmed();
    static const bool have_cjk = QFontDatabase::hasFamily(QString::fromLatin1(cjk_family));
    if (face.isEmpty())
        return have_cjk ? QString::fromLatin1(cjk_family) : QFont().family();
    if (have_cjk)
        for (const char* name : cjk_faces)
            if (face.compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0)
                return QString::fromLatin1(cjk_family);
    for (const MetricTwin& twin : metric_twins)
        if (face.compare(QString::fromLatin1(twin.face), Qt::CaseInsensitive) == 0 && installed(twin.family))
            return QString::fromLatin1(twin.family);
    return face;
}

QStringList font_families(std::string_view gbk_face)
{
    QStringList families{resolve_font_family(gbk_face)};
    if (families.front() != QString::fromLatin1(cjk_family) && installed(cjk_family))
        families.append(QString::fromLatin1(cjk_family));
    return families;
}

int font_text_width(const Font& font, std::string_view gbk_text) { return font_texts(font)->width(gbk_text); }

int font_cell_height(const Font& font) { return font_texts(font)->cell(); }

int font_cell_height(const QFont& font)
{
    const FontVerticalMetrics metrics = font_vertical_metrics(font);
    return metrics.ascent + metrics.descent;
}

FontVerticalMetrics font_vertical_metrics(const QFont& font)
{
    const QFontMetrics metrics(font);
    FontVerticalMetrics m{metrics.ascent(), metrics.descent()};
    const int pixels = font.pixelSize();
    if (m.ascent >= 0 && m.descent >= 0 && pixels <= largest_engine_pixels)
        return m;
    constexpr int reference = 4096;
    if (pixels <= reference)
        return m;
    QFont smaller = font;
    smaller.setPixelSize(reference);
    const QFontMetrics scaled(smaller);
    // For 81920 pixels k is 20, so an ascent of 3800 at the reference size becomes 76000.
    const double k = static_cast<double>(pixels) / reference;
    return FontVerticalMetrics{static_cast<int>(std::lround(scaled.ascent() * k)),
                               static_cast<int>(std::lround(scaled.descent() * k))};
}

QFont make_qfont(const FontRequest& request)
{
    QFont font = base_font(request);
    int pixels = 0;
    // A positive height is a cell to fit, a negative one is the pixel size itself (-12 gives 12
    // pixels), and zero stands for a cell of 16.
    if (request.height > 0)
        pixels = pixel_size_for_cell(font, request.height);
    else if (request.height < 0)
        pixels = -request.height;
    else
        pixels = pixel_size_for_cell(font, 16);
    font.setPixelSize(std::max(1, pixels));
    if (request.width > 0) {
        // Measured after the size is set, as the natural width depends on it. A request of 6
        // against a natural 8 gives a stretch of 75 percent; the clamp keeps to the 1 to 4000 that
        // setStretch takes.
        const int natural = std::max(1, QFontMetrics(font).averageCharWidth());
        const double stretch = 100.0 * request.width / natural;
        font.setStretch(static_cast<int>(std::clamp(std::lround(stretch), 1L, 4000L)));
    }
    return font;
}

bool FontRequestLess::operator()(const FontRequest& a, const FontRequest& b) const
{
    // A field missing here would let requests that differ in it alone share one entry of
    // create_font's table.
    return std::tie(a.height, a.width, a.weight, a.italic, a.underline, a.face) <
        std::tie(b.height, b.width, b.weight, b.italic, b.underline, b.face);
}

FontRef create_font(const FontRequest& request)
{
    // The drawing makes a new font object at every state restore; the fonts
    // themselves repeat, so their resolution is kept.
    static std::map<FontRequest, QFont, FontRequestLess> resolved;
    auto it = resolved.find(request);
    if (it == resolved.end()) {
        // Bounds the table: a new request that finds 1024 entries empties it first. clear()
        // invalidates the iterator, which the emplace below sets again.
        if (resolved.size() >= 1024)
            resolved.clear();
        it = resolved.emplace(request, make_qfont(request)).first;
    }
    return std::make_shared<Font>(request, it->second);
}

std::vector<std::string> installed_font_families()
{
    std::vector<std::string> names;
    for (const QString& family : QFontDatabase::families())
        names.push_back(qstring_to_gbk(family));
    std::sort(names.begin(), names.end());
    return names;
}

}   // namespace lorv
