/*
 * Builds symbols by hand into line_symbols, in the order the helpers are called, and turns the
 * recorded device calls back into user units so that a test can check shapes by their coordinates.
 * The note, rest and bar helpers append; beam then rewrites flags on symbols already there, and
 * draw_all sets the range to draw from the current size, so it belongs after the last append. Once
 * something is drawn, the readers below replay the same recording from its start, each with its
 * own pen position and path state, so they can be called in whichever order suits the test.
 */
#pragma once
// A staff line built straight into line_symbols, drawn through the graphics
// layer onto a recording context at zoom 100 without the y flip, so a device
// point divided by 100 is the user point (to 0.01).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notation/score.h"
#include "platform/device_context_recording.h"
#include "recorded_line_fixture.h"
#include "render/text_output_bridge.h"

class MarksTest : public RecordedLineTest {
protected:
    void SetUp() override
    {
        RecordedLineTest::SetUp();
        register_graphics_text_output();
    }
    void TearDown() override
    {
        // A global a test may have set; left alone, it would carry over into the next test.
        bagpipe_key = 0;
        RecordedLineTest::TearDown();
    }

    // One pitch step is 3 units: pitch 18 stands at 0, and pitch 22 at 3 * 22 - 54 = 12, the
    // height that rest uses.
    static float head_y(int pitch) { return 3.0f * pitch - 54; }

    // A note or chord at x; stem 1 up, -1 down, 0 none. The stem end is the
    // layout's plain one (20 from the reference head).
    SymbolRecord& note(float x, std::vector<int> pitches, int length, int stem = 1)
    {
        SymbolRecord s = symbol_template;
        s.type = NOTE;
        s.voice = 0;
        s.x = x;
        // Reads the first pitch before the loop, so a chord must have at least one.
        int lo = pitches[0], hi = pitches[0];
        for (int p : pitches) {
            NoteHead h;
            h.pitch = p;
            h.length = length;
            s.heads.push_back(h);
            lo = std::min(lo, p);
            hi = std::max(hi, p);
        }
        s.head_count = static_cast<int>(pitches.size());
        s.length = length;
        identify_note_head(s, 0);
        s.ymin = static_cast<int>(head_y(lo));
        s.ymax = static_cast<int>(head_y(hi));
        s.ymin_f = static_cast<float>(s.ymin);
        s.ymax_f = static_cast<float>(s.ymax);
        s.stem = stem;
        // The reference head is the top one for a stem down, otherwise the lowest. Pitches 18 and
        // 22 give ymin 0 and ymax 12: stem up has y 0 and ends at 32, stem down has y 12 and ends
        // at -20, and no stem ends at 12 with stem_x on the note's own x.
        s.y = stem == -1 ? s.ymax_f : s.ymin_f;
        s.stem_end = stem == 1 ? s.ymax + 20.0f : stem == -1 ? s.ymin - 20.0f : s.ymax_f;
        s.stem_x = x + 3.5f * stem;
        // A new note is a beam group of its own, both start and end, until beam joins it to
        // others.
        s.beam_start = s.beam_end = 1;
        s.decorations.extent = -1000;
        s.left_width = s.right_width = 5;
        line_symbols.push_back(s);
        // Refers to the stored symbol, not the local one, so a test can adjust it in place. Use it
        // before the next append, which may move the elements.
        return line_symbols.back();
    }
    SymbolRecord& note(float x, int pitch, int length, int stem = 1)
    {
        return note(x, std::vector<int>{pitch}, length, stem);
    }

    SymbolRecord& rest(float x, int length)
    {
        SymbolRecord s = symbol_template;
        s.type = REST;
        s.x = x;
        NoteHead h;
        h.pitch = 22;
        h.length = length;
        s.heads.push_back(h);
        s.head_count = 1;
        s.length = length;
        identify_note_head(s, 0);
        s.y = 12;
        s.ymin = s.ymax = 12;
        line_symbols.push_back(s);
        return line_symbols.back();
    }

    SymbolRecord& bar(float x, int kind = BAR_SINGLE, int ending = 0)
    {
        SymbolRecord s = symbol_template;
        s.type = BAR;
        s.x = x;
        s.value_a = kind;
        s.value_b = ending;
        line_symbols.push_back(s);
        return line_symbols.back();
    }

    // Marks the notes first..last of line_symbols as one beam group.
    void beam(int first, int last)
    {
        // Both indices are inclusive. For beam(0, 2) the start and end flags become 1/0, 0/0 and
        // 0/1.
        for (int i = first; i <= last; ++i) {
            line_symbols[i].beam_start = i == first;
            line_symbols[i].beam_end = i == last;
        }
    }

    // On an empty line draw_last becomes -1, an empty range.
    void draw_all() { draw_first = 0, draw_last = static_cast<int>(line_symbols.size()) - 1; }

    static float user(int device) { return device / 100.0f; }

    // The filled outlines drawn, each as its user points in order.
    struct Outline {
        std::vector<float> xs, ys;
    };
    std::vector<Outline> outlines() const
    {
        std::vector<Outline> out;
        bool open = false;
        float px = 0, py = 0;   // a path begins at the point moved to before it
        for (const lorv::RecordedCall& c : rec.calls()) {
            // Outside a path only the latest MoveTo counts as the starting point; a LineTo there
            // is ignored.
            if (!open && c.name == "MoveTo") {
                px = user(c.args[0]);
                py = user(c.args[1]);
            } else if (c.name == "BeginPath") {
                out.emplace_back();
                out.back().xs.push_back(px);
                out.back().ys.push_back(py);
                open = true;
            } else if (c.name == "EndPath") {
                open = false;
            } else if (open && (c.name == "MoveTo" || c.name == "LineTo" || c.name == "PolyBezierTo")) {
                // Arguments are x, y pairs. Bezier control points are kept as well, so an
                // outline's extremes can lie beyond the curve itself.
                for (std::size_t k = 0; k + 1 < c.args.size(); k += 2) {
                    out.back().xs.push_back(user(c.args[k]));
                    out.back().ys.push_back(user(c.args[k + 1]));
                }
            }
        }
        return out;
    }

    // Straight strokes drawn outside paths: (x1, y1, x2, y2) in user units.
    struct Stroke {
        float x1, y1, x2, y2;
    };
    std::vector<Stroke> strokes() const
    {
        std::vector<Stroke> out;
        bool open = false;
        float px = 0, py = 0;
        for (const lorv::RecordedCall& c : rec.calls()) {
            if (c.name == "BeginPath")
                open = true;
            else if (c.name == "EndPath")
                open = false;
            else if (c.name == "MoveTo") {
                px = user(c.args[0]);
                // The pen is followed inside paths too, though only a LineTo outside one is
                // reported. A move and two lines give two strokes sharing the middle point.
                py = user(c.args[1]);
            } else if (c.name == "LineTo") {
                const float x = user(c.args[0]), y = user(c.args[1]);
                if (!open)
                    out.push_back({px, py, x, y});
                px = x;
                py = y;
            }
        }
        return out;
    }

    // Bezier strokes drawn outside paths: start point then three points.
    struct Curve {
        float x0, y0;
        // Three x, y pairs: two control points, then the end point in p[4] and p[5].
        float p[6];
    };
    std::vector<Curve> curves() const
    {
        std::vector<Curve> out;
        bool open = false;
        float px = 0, py = 0;
        for (const lorv::RecordedCall& c : rec.calls()) {
            if (c.name == "BeginPath")
                open = true;
            else if (c.name == "EndPath")
                open = false;
            else if ((c.name == "MoveTo" || c.name == "LineTo") && c.args.size() >= 2) {
                px = user(c.args[0]);
                py = user(c.args[1]);
            } else if (c.name == "PolyBezierTo" && c.args.size() >= 6) {
                // Takes the first three points of the call; the pen then moves to their end, so a
                // curve that follows starts there.
                Curve curve{px, py, {}};
                for (int k = 0; k < 6; ++k)
                    curve.p[k] = user(c.args[k]);
                if (!open)
                    out.push_back(curve);
                px = curve.p[4];
                py = curve.p[5];
            }
        }
        return out;
    }

    // The first point moved to: where a glyph was placed.
    bool first_move(float& x, float& y) const
    {
        for (const lorv::RecordedCall& c : rec.calls())
            if (c.name == "MoveTo") {
                x = user(c.args[0]);
                y = user(c.args[1]);
                return true;
            }
        // With no move recorded, x and y keep the caller's values.
        return false;
    }

    std::vector<lorv::RecordedCall> texts() const { return rec.calls_named("TextOut"); }
};
