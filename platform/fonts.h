#pragma once
// Fonts by the platform's description: a face name (GBK), a cell height
// (ascent plus descent, not the em size), an average character width, weight,
// italic and underline. Face names the scores use that this machine lacks
// ("黑体", "宋体", ...) are mapped to installed families; the rest resolve
// through the toolkit's fontconfig database.
#include "platform/device_context_objects.h"

#include <QFont>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace lorv {

// The installed family used for a face name.
QString resolve_font_family(std::string_view gbk_face);

// A pixel-sized, non-antialiased font whose cell height is the request's
// height (the largest size that does not exceed it), stretched to the
// requested average character width.
QFont make_qfont(const FontRequest& request);

// Ascent plus descent in pixels.
int font_cell_height(const QFont& font);

// The installed families (GBK names), sorted, for font lists.
std::vector<std::string> installed_font_families();

}  // namespace lorv
