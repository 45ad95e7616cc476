#include "render/score_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "notation/engine_flags.h"
#include "notation/engine_setup.h"
#include "notation/format.h"
#include "notation/score.h"
#include "platform/device_context.h"
#include "render/geometry.h"
#include "render/output.h"
#include "render/output_pages.h"

GraphicsTargetGuard::GraphicsTargetGuard(lorv::DeviceContext* target, const ViewPlacement& placement)
    : dc_(graphics.dc), zoom_(graphics.zoom), flip_y_(graphics.flip_y), view_off_x_(graphics.view_off_x),
      view_off_y_(graphics.view_off_y), window_width_(graphics.window_width), pixel_grid_(graphics.pixel_grid),
      scale_x_(graphics.scale_x), scale_y_(graphics.scale_y), trans_x_(graphics.trans_x), trans_y_(graphics.trans_y)
{
    graphics.dc = target;
    graphics.zoom = std::isfinite(placement.zoom) && placement.zoom > 0 ? placement.zoom : 1.0f;
    graphics.flip_y = 1;
    graphics.view_off_x = placement.offset_x;
    graphics.view_off_y = placement.offset_y;
    graphics.window_width = placement.window_width;
    graphics.pixel_grid = std::max(placement.pixel_grid, 0);
    graphics.scale_x = graphics.scale_y = 1;
    graphics.trans_x = graphics.trans_y = 0;
}

GraphicsTargetGuard::~GraphicsTargetGuard()
{
    // The pens and fonts the layer made belong to the target's lifetime.
    ps_unselect_gdi_objects();
    ps_reset_gdi_objects();
    graphics.dc = dc_;
    graphics.zoom = zoom_;
    graphics.flip_y = flip_y_;
    graphics.view_off_x = view_off_x_;
    graphics.view_off_y = view_off_y_;
    graphics.window_width = window_width_;
    graphics.pixel_grid = pixel_grid_;
    graphics.scale_x = scale_x_;
    graphics.scale_y = scale_y_;
    graphics.trans_x = trans_x_;
    graphics.trans_y = trans_y_;
}

namespace {

// What a layout pass changes in a voice record; the rest (the symbols, the
// staff-end mark, the declaration, the number of lyric lines) belongs to the
// run and the editor.
struct VoiceLayoutFields {
    MeterRecord meter;
    KeyRecord key;
    int shown_on_line = 0;
    int carry_bar_kind = 0, carry_ending = 0, carry_bar_number = 0;
    float layout_value = 0;
    int pending_tie = 0;
    char carry_label[carry_label_capacity] = {};
    float verse_y[verse_y_count] = {};
    float line_end_x = 0;
};

// The state every layout starts from, as the last engine run left it.
struct LayoutStart {
    bool kept = false;
    FormatParams format;
    SpacingStyle spacing;
    MeterRecord meter;
    KeyRecord key;
    std::vector<VoiceLayoutFields> voices;
};

LayoutStart layout_start;

// Both layouts keep their columns in the one time-position list, so a stored
// layout can only be drawn again while it is the last one made.
enum class LastLayout { none, paged, continuous };
LastLayout last_layout = LastLayout::none;

int voices_in_table() { return std::clamp(voice_count, 0, voice_capacity); }

VoiceLayoutFields layout_fields(const VoiceRecord& v)
{
    VoiceLayoutFields f;
    f.meter = v.meter;
    f.key = v.key;
    f.shown_on_line = v.shown_on_line;
    f.carry_bar_kind = v.carry_bar_kind;
    f.carry_ending = v.carry_ending;
    f.carry_bar_number = v.carry_bar_number;
    f.layout_value = v.layout_value;
    f.pending_tie = v.pending_tie;
    std::copy(std::begin(v.carry_label), std::end(v.carry_label), f.carry_label);
    std::copy(std::begin(v.verse_y), std::end(v.verse_y), f.verse_y);
    f.line_end_x = v.line_end_x;
    return f;
}

void put_layout_fields(const VoiceLayoutFields& f, VoiceRecord& v)
{
    v.meter = f.meter;
    v.key = f.key;
    v.shown_on_line = f.shown_on_line;
    v.carry_bar_kind = f.carry_bar_kind;
    v.carry_ending = f.carry_ending;
    v.carry_bar_number = f.carry_bar_number;
    v.layout_value = f.layout_value;
    v.pending_tie = f.pending_tie;
    std::copy(std::begin(f.carry_label), std::end(f.carry_label), v.carry_label);
    std::copy(std::begin(f.verse_y), std::end(f.verse_y), v.verse_y);
    v.line_end_x = f.line_end_x;
}

// Before a layout: the state the run left, so that no earlier layout or
// drawing changes what this one lays out.
void return_to_layout_start()
{
    if (!layout_start.kept)
        keep_layout_start();
    current_format = layout_start.format;
    spacing_style = layout_start.spacing;
    current_meter = layout_start.meter;
    current_key = layout_start.key;
    const int n = std::min(voices_in_table(), static_cast<int>(layout_start.voices.size()));
    for (int v = 0; v < n; ++v)
        put_layout_fields(layout_start.voices[v], voice_table[v]);
}

// The mode words a layout sets, put back when the call ends.
class ModeWordsGuard {
public:
    ModeWordsGuard() : output_mode_(output_mode), measure_only_(measure_only), table_metrics_(table_metrics) {}
    ~ModeWordsGuard()
    {
        output_mode = output_mode_;
        measure_only = measure_only_;
        table_metrics = table_metrics_;
    }
    ModeWordsGuard(const ModeWordsGuard&) = delete;
    ModeWordsGuard& operator=(const ModeWordsGuard&) = delete;

private:
    OutputMode output_mode_;
    int measure_only_, table_metrics_;
};

// The staff-end symbols belong to screen editing; the pages are laid out
// without them and the voices get them back afterwards.
class StaffEndsAside {
public:
    StaffEndsAside()
    {
        for (int v = 0; v < voices_in_table(); ++v) {
            had_[v] = voice_table[v].staff_end_added != 0;
            if (had_[v])
                remove_staff_end(v);
        }
    }
    ~StaffEndsAside()
    {
        for (int v = 0; v < voices_in_table(); ++v)
            if (had_[v])
                append_staff_end(v);
    }
    StaffEndsAside(const StaffEndsAside&) = delete;
    StaffEndsAside& operator=(const StaffEndsAside&) = delete;

private:
    std::array<bool, voice_capacity> had_{};
};

int device_y(float points)
{
    const float y = points * graphics.zoom;
    return std::isfinite(y) ? static_cast<int>(std::clamp(y, 0.0f, 1.0e9f)) : 0;
}

}   // namespace

void keep_layout_start()
{
    layout_start.kept = true;
    layout_start.format = current_format;
    layout_start.spacing = spacing_style;
    layout_start.meter = current_meter;
    layout_start.key = current_key;
    layout_start.voices.clear();
    for (int v = 0; v < voices_in_table(); ++v)
        layout_start.voices.push_back(layout_fields(voice_table[v]));
}

void forget_layout_start()
{
    layout_start = LayoutStart{};
    last_layout = LastLayout::none;
}

ViewPlacement current_placement()
{
    return ViewPlacement{graphics.zoom, graphics.view_off_x, graphics.view_off_y, graphics.window_width,
                         graphics.pixel_grid};
}

namespace {

LayoutCut layout_cut;

}   // namespace

LayoutCut last_layout_cut() { return layout_cut; }
void note_layout_cut_lines() { layout_cut.lines = true; }
void note_layout_cut_pages() { layout_cut.pages = true; }

int paginate(lorv::DeviceContext& target, const ViewPlacement& placement)
{
    layout_cut = {};
    GraphicsTargetGuard graphics_guard(&target, placement);
    ModeWordsGuard modes;
    StaffEndsAside staff_ends;
    return_to_layout_start();
    table_metrics = 0;
    target.set_bk_mode(lorv::BkMode::Transparent);
    last_layout = LastLayout::paged;
    return paginate_score(&target);
}

void draw_page(int page, lorv::DeviceContext& target, const ViewPlacement& placement)
{
    if (last_layout != LastLayout::paged)
        paginate(target, placement);
    if (page < 1 || page > PagedLayout.page_count)
        return;
    GraphicsTargetGuard graphics_guard(&target, placement);
    ModeWordsGuard modes;
    StaffEndsAside staff_ends;
    return_to_layout_start();
    measure_only = 0;
    table_metrics = 0;
    target.set_bk_mode(lorv::BkMode::Transparent);
    draw_paged_page(page, &target);
}

int draw_continuous(lorv::DeviceContext& target, const ViewPlacement& placement, ContinuousDraw mode)
{
    if (mode == ContinuousDraw::new_layout || last_layout != LastLayout::continuous)
        layout_cut = {};
    GraphicsTargetGuard graphics_guard(&target, placement);
    ModeWordsGuard modes;
    return_to_layout_start();
    output_mode = OutputMode::continuous;
    measure_only = 0;
    table_metrics = 0;
    // The continuous row never breaks by bar count.
    current_format.barsperstaff = 0;
    for (int v = 0; v < voices_in_table(); ++v) {
        append_staff_end(v);
        voice_table[v].carry_bar_kind = 8;
        voice_table[v].carry_ending = 0;
        voice_table[v].carry_bar_number = 0;
    }
    target.set_bk_mode(lorv::BkMode::Transparent);
    ps_reset_gdi_objects();
    first_line_flag = 1;
    first_meter_flag = 1;
    bar_number_counter = current_format.barnumberfirst;
    current_voice = 0;
    if (mode == ContinuousDraw::new_layout || last_layout != LastLayout::continuous) {
        last_layout = LastLayout::continuous;
        output_tune(&target);
    } else {
        redraw_stored_layout(&target);
    }
    // Where the drawing left the origin: below the last row and its separation.
    const int below = device_y(-graphics.trans_y);
    // What the layout changed in the format is the run's again.
    current_format = layout_start.format;
    return below;
}
