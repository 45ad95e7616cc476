#pragma once
// Fonts by the platform's description: a face name (GBK), a cell height
// (ascent plus descent, not the em size), an average character width, weight,
// italic and underline. Face names the scores use that this machine lacks
// ("黑体", "宋体", ...) are mapped to installed families; the rest resolve
// through the toolkit's fontconfig database.
#include "platform/device_context_objects.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

namespace lorv {

// The installed family used for a face name. Times, Helvetica and Courier
// (and the Windows faces with their metrics: Times New Roman, Arial, Courier
// New) resolve to metric-compatible families when they are installed, so a
// text takes the room it took where the score was written; Chinese faces
// resolve to the CJK family.
QString resolve_font_family(std::string_view gbk_face);
// The families a font of that face draws with, in order: the resolved one,
// then the CJK family for the characters a Latin face lacks.
QStringList font_families(std::string_view gbk_face);

// Advance width in pixels of a GBK text in a font that create_font made, as
// the device measures it; remembered per font and text (layout measures the
// same syllables and chord names again and again).
int font_text_width(const Font& font, std::string_view gbk_text);
// Ascent plus descent in pixels of such a font, remembered too.
int font_cell_height(const Font& font);

// A pixel-sized, non-antialiased font whose cell height is the request's
// height (the largest size that does not exceed it), stretched to the
// requested average character width.
QFont make_qfont(const FontRequest& request);

// Ascent plus descent in pixels.
int font_cell_height(const QFont& font);

// The largest pixel size the font engine draws: past it a font draws nothing
// and measures as a small stand-in. Larger fonts are drawn at a size it can
// draw, scaled (FontTexts).
constexpr int largest_engine_pixels = 65535;

// Ascent and descent in pixels as QFontMetrics gives them. Past about 16,000
// pixels the toolkit's vertical metrics overflow (a negative ascent), and past
// largest_engine_pixels it measures a stand-in font; those fonts are measured
// at a smaller size and scaled, so that huge texts keep a true box and are
// neither dropped by clip tests nor drawn off their place.
struct FontVerticalMetrics {
    int ascent = 0;
    int descent = 0;
};
FontVerticalMetrics font_vertical_metrics(const QFont& font);

// Orders requests for tables keyed by them.
struct FontRequestLess {
    bool operator()(const FontRequest& a, const FontRequest& b) const;
};

// The installed families (GBK names), sorted, for font lists.
std::vector<std::string> installed_font_families();

}   // namespace lorv
