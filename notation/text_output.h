#pragma once
// The few drawing and measuring calls that the text measuring, the tune
// heading and the user decorations make through the graphics layer. Notation
// may not reach into render/, so render implements this and registers it at
// start-up; until then every call goes to a sink that draws nothing and
// measures 0. Coordinates are user units, as the graphics layer takes them.
#include <string_view>

struct FontSpec;
struct SymbolRecord;

class TextOutput {
public:
    virtual ~TextOutput() = default;

    // Measuring: the device extent of a text in the current device font in
    // pixels, and the factors that turn it into units of the font size.
    virtual float text_extent(std::string_view text) = 0;
    virtual float zoom() const = 0;
    virtual float scale_x() const = 0;
    virtual float font_size() const = 0;

    // Fonts.
    virtual void setfont_spec(const FontSpec& spec) = 0;
    virtual void select_text_font(float size, int boxed) = 0;

    // State and paths.
    virtual void gsave() = 0;
    virtual void grestore() = 0;
    virtual void translate(float dx, float dy) = 0;
    virtual void scale(float fx, float fy) = 0;
    virtual void moveto(float x, float y) = 0;
    virtual void rmoveto(float dx, float dy) = 0;
    virtual void lineto(float x, float y) = 0;
    virtual void curveto(float x1, float y1, float x2, float y2, float x3, float y3) = 0;
    virtual void newpath() = 0;
    virtual void fill() = 0;
    virtual void fill_circle(float r) = 0;
    virtual float current_x() const = 0;
    virtual float current_y() const = 0;

    // Text shows at the current point ("$" prefixes are the layer's business).
    virtual void rshow(std::string_view text) = 0;   // starts at the point
    virtual void cshow(std::string_view text) = 0;   // centred on it
    virtual void lshow(std::string_view text) = 0;   // ends at it

    // Music glyphs.
    virtual void set_glyph_anchor(float x, float y) = 0;
    virtual void draw_head_filled(float x, float y) = 0;
    virtual void draw_head_open(float x, float y) = 0;
    virtual void draw_head_whole(float x, float y) = 0;
    virtual void draw_dot(float x, float y, float r) = 0;
    virtual void draw_dot_at(float dx, float dy) = 0;   // relative to the glyph anchor
    virtual void draw_stem_up(float x, float y, float length) = 0;
    // count 1 to 4: the up flag routine of that count at the stem of length.
    virtual void draw_flags_up(int count, float x, float y, float length) = 0;

    // Numbered-notation key and meter, as the jianpu drawing draws them (they
    // test measure_only themselves). width_out in units of the font size.
    virtual void draw_jianpu_key(float x, float y, const SymbolRecord& key, float& width_out) = 0;
    virtual void draw_jianpu_timesig(float x, const SymbolRecord& meter) = 0;
};

// Draws nothing and measures nothing (extents 0, font size 16): the output
// until one is registered, and a base for outputs that take only a few calls.
class SilentTextOutput : public TextOutput {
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

// The registered output; a sink that draws nothing when none is registered.
TextOutput& text_output();
// Registers output (nullptr: back to the sink). The caller keeps it alive.
void set_text_output(TextOutput* output);

// Device extent of text in units of the current font size; 0 when a factor is
// 0 or the result is not finite.
float device_text_units(std::string_view text);
