#include "render/text_output_bridge.h"

#include "render/glyphs.h"
#include "render/graphics.h"

namespace {

class GraphicsTextOutput final : public TextOutput {
public:
    float text_extent(std::string_view text) override
    {
        // Without a device context the width is 0, so measuring gives no real widths until
        // graphics.dc is set.
        return graphics.dc ? static_cast<float>(graphics.dc->text_extent(text).cx) : 0.0f;
    }
    float zoom() const override { return graphics.zoom; }
    float scale_x() const override { return graphics.scale_x; }
    float font_size() const override { return graphics.font_size; }

    void setfont_spec(const FontSpec& spec) override { ps_setfont_spec(spec); }
    // The leading :: picks the free function; without it the name would find this member again and
    // recurse without end. The same holds for the other :: calls below.
    void select_text_font(float size, int boxed) override { ::select_text_font(size, boxed); }

    void gsave() override { ps_gsave(); }
    void grestore() override { ps_grestore(); }
    void translate(float dx, float dy) override { ps_translate(dx, dy); }
    void scale(float fx, float fy) override { ps_scale(fx, fy); }
    void moveto(float x, float y) override { ps_moveto(x, y); }
    void rmoveto(float dx, float dy) override { ps_rmoveto(dx, dy); }
    void lineto(float x, float y) override { ps_lineto(x, y); }
    void curveto(float x1, float y1, float x2, float y2, float x3, float y3) override
    {
        ps_curveto(x1, y1, x2, y2, x3, y3);
    }
    void newpath() override { ps_newpath(); }
    void fill() override { ps_fill(); }
    void fill_circle(float r) override { ps_fill_circle(r); }
    float current_x() const override { return graphics.cur_x; }
    float current_y() const override { return graphics.cur_y; }

    void rshow(std::string_view text) override { ps_rshow(text); }
    void cshow(std::string_view text) override { ps_cshow(text); }
    void lshow(std::string_view text) override { ps_lshow(text); }

    void set_glyph_anchor(float x, float y) override
    {
        graphics.glyph_anchor_x = x;
        graphics.glyph_anchor_y = y;
    }
    void draw_head_filled(float x, float y) override { ::draw_head_filled(x, y); }
    void draw_head_open(float x, float y) override { ::draw_head_open(x, y); }
    void draw_head_whole(float x, float y) override { ::draw_head_whole(x, y); }
    void draw_dot(float x, float y, float r) override { ::draw_dot(x, y, r); }
    void draw_dot_at(float dx, float dy) override { ::draw_dot_at(dx, dy); }
    void draw_stem_up(float x, float y, float length) override { ::draw_stem_up(x, y, length); }
    void draw_flags_up(int count, float x, float y, float length) override { draw_flags(count, 'u', x, y, length); }

    void draw_jianpu_key(float x, float y, const SymbolRecord& key, float& width_out) override
    {
        ::draw_jianpu_key(x, y, key, width_out);
    }
    void draw_jianpu_timesig(float x, const SymbolRecord& meter) override { ::draw_jianpu_timesig(x, meter); }
};

// Static storage keeps the registered pointer valid until the program ends.
GraphicsTextOutput graphics_text_output;

}   // namespace

void register_graphics_text_output() { set_text_output(&graphics_text_output); }

bool graphics_text_output_in_use() { return &text_output() == &graphics_text_output; }
