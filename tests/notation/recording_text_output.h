/*
 * Turns drawing calls into strings, so a test can check what the notation code draws without a
 * graphics surface. The drawing code must run while the object lives, because its destructor
 * leaves no output registered. Movement calls also update a current point that the code under test
 * can read back. Queries for extent, zoom, scale and font size are answered from members the test
 * may set, and leave no entry in the log.
 */
#pragma once
// A TextOutput that logs each call with its arguments, registered for the
// lifetime of the object. Text extents are a fixed number of pixels per byte.
#include "notation/format.h"
#include "notation/score.h"
#include "notation/text_output.h"
#include "platform/console.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class RecordingTextOutput final : public TextOutput {
public:
    RecordingTextOutput() { set_text_output(this); }
    // Sets null, not an earlier output, so the lifetimes of two recorders must not overlap.
    ~RecordingTextOutput() override { set_text_output(nullptr); }
    // The registered pointer is this object's address, and the end of a copy would unregister the
    // original.
    RecordingTextOutput(const RecordingTextOutput&) = delete;
    RecordingTextOutput& operator=(const RecordingTextOutput&) = delete;

    std::vector<std::string> calls;
    // A full copy, since the log line holds just the position.
    SymbolRecord jianpu_key;   // the last key drawn
    // Bytes count, not characters: a three-byte text is 30 wide, even if it is one UTF-8
    // character.
    float pixels_per_byte = 10.0f;
    float zoom_value = 1.0f;
    float scale_x_value = 1.0f;
    float font_size_value = 10.0f;
    float x = 0.0f, y = 0.0f;

    // Calls whose text begins with prefix.
    std::vector<std::string> starting_with(std::string_view prefix) const
    {
        // Matches from the first character, so "moveto" does not find "rmoveto", but "dot" also
        // finds "dot_at"; end the prefix with a blank to tell them apart.
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0)
                out.push_back(c);
        return out;
    }

    float text_extent(std::string_view text) override { return pixels_per_byte * static_cast<float>(text.size()); }
    float zoom() const override { return zoom_value; }
    float scale_x() const override { return scale_x_value; }
    float font_size() const override { return font_size_value; }

    void setfont_spec(const FontSpec& spec) override
    {
        // Later font_size() calls must see the new size, as the code under test may place things
        // by it.
        font_size_value = spec.size;
        log("setfont %s %g", spec.face, spec.size);
    }
    // Logged only; font_size() keeps its value.
    void select_text_font(float size, int boxed) override { log("textfont %g %d", size, boxed); }
    void gsave() override { log("gsave"); }
    void grestore() override { log("grestore"); }
    // Like the graphics layer, a translation moves the current point to the new origin.
    void translate(float dx, float dy) override
    {
        x = 0;
        y = 0;
        log("translate %g %g", dx, dy);
    }
    void scale(float fx, float fy) override { log("scale %g %g", fx, fy); }
    void moveto(float nx, float ny) override
    {
        x = nx;
        y = ny;
        log("moveto %g %g", nx, ny);
    }
    void rmoveto(float dx, float dy) override
    {
        // The log shows the offset, not the point reached: from 10 5, "rmoveto 3 -2" leads to 13
        // 3.
        x += dx;
        y += dy;
        log("rmoveto %g %g", dx, dy);
    }
    void lineto(float nx, float ny) override
    {
        x = nx;
        y = ny;
        log("lineto %g %g", nx, ny);
    }
    void curveto(float x1, float y1, float x2, float y2, float x3, float y3) override
    {
        // Just the end point becomes current; the two control points appear in the log alone.
        x = x3;
        y = y3;
        log("curveto %g %g %g %g %g %g", x1, y1, x2, y2, x3, y3);
    }
    void newpath() override { log("newpath"); }
    void fill() override { log("fill"); }
    // The call has no position of its own, so the current point is logged with it.
    void fill_circle(float r) override { log("fill_circle %g at %g %g", r, x, y); }
    float current_x() const override { return x; }
    float current_y() const override { return y; }
    // A string_view need not end in a null byte, so the length is passed to the format.
    void rshow(std::string_view text) override { log("rshow %.*s", static_cast<int>(text.size()), text.data()); }
    void cshow(std::string_view text) override { log("cshow %.*s", static_cast<int>(text.size()), text.data()); }
    void lshow(std::string_view text) override { log("lshow %.*s", static_cast<int>(text.size()), text.data()); }
    void set_glyph_anchor(float ax, float ay) override { log("anchor %g %g", ax, ay); }
    void draw_head_filled(float hx, float hy) override { log("head_filled %g %g", hx, hy); }
    void draw_head_open(float hx, float hy) override { log("head_open %g %g", hx, hy); }
    void draw_head_whole(float hx, float hy) override { log("head_whole %g %g", hx, hy); }
    void draw_dot(float dx, float dy, float r) override { log("dot %g %g %g", dx, dy, r); }
    void draw_dot_at(float dx, float dy) override { log("dot_at %g %g", dx, dy); }
    void draw_stem_up(float sx, float sy, float length) override { log("stem_up %g %g %g", sx, sy, length); }
    void draw_flags_up(int count, float fx, float fy, float length) override
    {
        log("flags_up %d %g %g %g", count, fx, fy, length);
    }
    void draw_jianpu_key(float kx, float ky, const SymbolRecord& key, float& width_out) override
    {
        // The caller reads this back, so it needs a fixed value for repeatable positions.
        width_out = 1.5f;
        jianpu_key = key;
        log("jianpu_key %g %g", kx, ky);
    }
    void draw_jianpu_timesig(float tx, const SymbolRecord&) override { log("jianpu_timesig %g", tx); }

private:
    // The hidden this is argument 1, which makes the format 2 and the values start at 3. The
    // compiler then checks each call's arguments against its format.
    void log(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        calls.push_back(lorv::format_text(format, args));
        va_end(args);
    }
};
