#pragma once
// A jianpu voice filled straight into the score tables, and a jianpu line
// drawn through the graphics layer onto a recording context at zoom 100
// without the y flip, so that a device point divided by 100 is the user point.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "notation/score.h"
#include "platform/device_context_recording.h"
#include "recorded_line_fixture.h"
#include "render/graphics.h"
#include "render/jianpu_draw.h"
#include "render/output.h"
#include "render/spacing.h"
#include "render/staff_draw.h"

class JianpuTest : public RecordedLineTest {
protected:
    void SetUp() override
    {
        RecordedLineTest::SetUp();
        voice_table[0].style = STYLE_JIANPU;
        voice_table[0].selected = 1;
        voice_table[0].show_gchords = 1;
        first_selected_voice = 0;
        line_first_symbol[0] = 0;
    }
    void TearDown() override
    {
        table_metrics = 0;
        first_selected_voice = -1;
        RecordedLineTest::TearDown();
    }

    float S() const { return current_format.jianpufont.size; }

    // A note or chord (pitch 16 = middle C = "1") appended to v's symbols.
    static SymbolRecord make_note(std::vector<int> pitches, int length, int voice = 0)
    {
        SymbolRecord s = symbol_template;
        s.type = NOTE;
        s.voice = voice;
        for (int p : pitches) {
            NoteHead h;
            h.pitch = p;
            h.length = length;
            s.heads.push_back(h);
        }
        s.head_count = static_cast<int>(pitches.size());
        s.length = length;
        identify_note_head(s, 0);
        s.beam_start = s.beam_end = 1;
        return s;
    }
    static SymbolRecord make_rest(int length)
    {
        SymbolRecord s = symbol_template;
        s.type = REST;
        NoteHead h;
        h.pitch = 14;
        h.length = length;
        s.heads.push_back(h);
        s.head_count = 1;
        s.length = length;
        identify_note_head(s, 0);
        s.beam_start = s.beam_end = 1;
        return s;
    }
    static SymbolRecord make_bar(int kind = BAR_SINGLE)
    {
        SymbolRecord s = symbol_template;
        s.type = BAR;
        s.value_a = kind;
        return s;
    }

    SymbolRecord& add(int v, const SymbolRecord& s)
    {
        voice_symbols[v].push_back(s);
        voice_table[v].symbol_count = static_cast<int>(voice_symbols[v].size());
        return voice_symbols[v].back();
    }

    // A symbol put on the line being drawn at x.
    SymbolRecord& put(SymbolRecord s, float x)
    {
        s.x = x;
        line_symbols.push_back(s);
        return line_symbols.back();
    }

    void draw_line(float below = 0)
    {
        float bottom = 0;
        float done = 0;
        draw_jianpu_voice(&rec, below, bottom, 0, done);
        last_bottom = bottom;
    }

    // The texts drawn, in order.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const auto& c : rec.calls_named("TextOut"))
            out.push_back(c.text);
        return out;
    }
    // Centres of the discs drawn (user units), in order.
    std::vector<std::pair<float, float>> discs() const
    {
        std::vector<std::pair<float, float>> out;
        for (const auto& c : rec.calls_named("Ellipse"))
            if (c.args.size() >= 4)
                out.emplace_back((c.args[0] + c.args[2]) / 200.0f, (c.args[1] + c.args[3]) / 200.0f);
        return out;
    }
    // Horizontal strokes (user units): x1, x2, y.
    struct Stroke {
        float x1, x2, y;
    };
    std::vector<Stroke> horizontal_strokes() const
    {
        std::vector<Stroke> out;
        int cx = 0;
        int cy = 0;
        for (const auto& c : rec.calls()) {
            if (c.name == "MoveTo" && c.args.size() >= 2) {
                cx = c.args[0];
                cy = c.args[1];
            } else if (c.name == "LineTo" && c.args.size() >= 2) {
                if (c.args[1] == cy && c.args[0] != cx)
                    out.push_back({std::min(cx, c.args[0]) / 100.0f, std::max(cx, c.args[0]) / 100.0f, cy / 100.0f});
                cx = c.args[0];
                cy = c.args[1];
            }
        }
        return out;
    }

    float last_bottom = 0;
};
