#include "render/text_measure_cache.h"

#include <array>
#include <cstring>
#include <string>
#include <unordered_map>

#include "notation/engine_flags.h"
#include "platform/device_context.h"
#include "render/graphics.h"
#include "render/text_output_bridge.h"

namespace {

// What a figure depends on besides the text: the font request that selecting
// that FontSpec makes (face, weight, style, and the height from the size, zoom and
// vertical scale) and the units that the device widths are divided by.
struct MeasureState {
    TextMeasure kind = TextMeasure::units;
    FontSpec spec;
    float zoom = 0, scale_x = 0, scale_y = 0;
};

bool same_state(const MeasureState& m, TextMeasure kind, const FontSpec& spec)
{
    return m.kind == kind && m.spec.size == spec.size && m.spec.weight == spec.weight && m.spec.italic == spec.italic &&
        m.spec.underline == spec.underline && m.zoom == graphics.zoom && m.scale_x == graphics.scale_x &&
        m.scale_y == graphics.scale_y && std::strncmp(m.spec.face, spec.face, sizeof spec.face) == 0;
}

struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct Table {
    MeasureState state;
    std::unordered_map<std::string, TextFigures, Hash, std::equal_to<>> figures;
};

// A few fonts at a time (a score measures chord texts, lyrics and bar labels
// in fonts of their own); figures per font bounded.
constexpr std::size_t table_count = 8;
constexpr std::size_t max_figures = 8192;
std::array<Table, table_count> tables;
std::size_t next_table = 0;

Table* find_table(TextMeasure kind, const FontSpec& spec)
{
    for (Table& t : tables)
        if (same_state(t.state, kind, spec))
            return &t;
    return nullptr;
}

}   // namespace

bool measured_texts_usable()
{
    return graphics.dc && graphics.dc->painted() && !table_metrics && graphics_text_output_in_use();
}

const TextFigures* find_measured_text(TextMeasure kind, const FontSpec& spec, std::string_view text)
{
    Table* table = find_table(kind, spec);
    if (!table)
        return nullptr;
    const auto it = table->figures.find(text);
    return it == table->figures.end() ? nullptr : &it->second;
}

void keep_measured_text(TextMeasure kind, const FontSpec& spec, std::string_view text, TextFigures figures)
{
    Table* table = find_table(kind, spec);
    if (!table) {
        table = &tables[next_table];
        next_table = (next_table + 1) % table_count;
        table->state = MeasureState{kind, spec, graphics.zoom, graphics.scale_x, graphics.scale_y};
        table->figures.clear();
    }
    if (table->figures.size() >= max_figures)
        table->figures.clear();
    table->figures.insert_or_assign(std::string(text), figures);
}

void forget_measured_texts()
{
    for (Table& t : tables) {
        t.state = MeasureState{};
        t.figures.clear();
    }
}
