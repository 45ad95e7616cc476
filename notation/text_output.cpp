#include "notation/text_output.h"

#include <cmath>

namespace {

// Draws nothing; measures nothing. Keeps notation usable (tests, tools) when
// no graphics layer is linked.
class SilentOutput final : public TextOutput {
public:
    float text_extent(std::string_view) override { return 0.0f; }
    float zoom() const override { return 1.0f; }
    float scale_x() const override { return 1.0f; }
    float font_size() const override { return 16.0f; }
    void setfont_spec(const FontSpec&) override {}
    void select_text_font(float, int) override {}
    void gsave() override {}
    void grestore() override {}
    void translate(float, float) override {}
    void scale(float, float) override {}
    void moveto(float, float) override {}
    void rmoveto(float, float) override {}
    void lineto(float, float) override {}
    void curveto(float, float, float, float, float, float) override {}
    void newpath() override {}
    void fill() override {}
    void fill_circle(float) override {}
    float current_x() const override { return 0.0f; }
    float current_y() const override { return 0.0f; }
    void rshow(std::string_view) override {}
    void cshow(std::string_view) override {}
    void lshow(std::string_view) override {}
    void set_glyph_anchor(float, float) override {}
    void draw_head_filled(float, float) override {}
    void draw_head_open(float, float) override {}
    void draw_head_whole(float, float) override {}
    void draw_dot(float, float, float) override {}
    void draw_dot_at(float, float) override {}
    void draw_stem_up(float, float, float) override {}
    void draw_flags_up(int, float, float, float) override {}
    void draw_jianpu_key(float, float, const SymbolRecord&, float& width_out) override { width_out = 0.0f; }
    void draw_jianpu_timesig(float, const SymbolRecord&) override {}
};

SilentOutput silent_output;
TextOutput* registered_output = nullptr;

}  // namespace

TextOutput& text_output()
{
    return registered_output ? *registered_output : silent_output;
}

void set_text_output(TextOutput* output)
{
    registered_output = output;
}

float device_text_units(std::string_view text)
{
    TextOutput& out = text_output();
    const float divisor = out.zoom() * out.scale_x() * out.font_size();
    if (!std::isfinite(divisor) || divisor == 0.0f)
        return 0.0f;
    const float units = out.text_extent(text) / divisor;
    return std::isfinite(units) ? units : 0.0f;
}
