#pragma once
// The graphics layer on a recording device at zoom 10 (one device pixel is a
// tenth of a unit), and readers that turn the recorded calls back into the
// shapes the glyphs drew, in user units.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "notation/engine_flags.h"
#include "platform/device_context_recording.h"
#include "render/graphics.h"

class DrawingProbe {
public:
    static constexpr float zoom = 10;

    DrawingProbe() { attach(); }
    // Points the graphics layer at the probe again (after an engine reset).
    void attach()
    {
        ps_init();
        graphics.dc = &dc;
        graphics.zoom = zoom;
        dc.set_clip_box(lorv::Rect{-100000, -100000, 100000, 100000});
        ps_reset_gdi_objects();
        dc.clear();
    }
    ~DrawingProbe()
    {
        ps_unselect_gdi_objects();
        graphics.dc = nullptr;
    }

    struct Point {
        float x = 0, y = 0;
    };
    // A filled glyph: where its path began, and the first move inside it
    // (its direction tells the accidental signs apart).
    struct Fill {
        Point at;
        Point first_step;
        Point low, high;   // corners of the points the path went through
    };
    struct Stroke {
        Point from, to;
    };

    static Point user(int px, int py) { return {px / zoom, -py / zoom}; }

    std::vector<Fill> fills() const
    {
        std::vector<Fill> out;
        const auto& calls = dc.calls();
        for (std::size_t i = 1; i < calls.size(); ++i) {
            if (calls[i].name != "BeginPath" || calls[i - 1].name != "MoveTo")
                continue;
            Fill f;
            f.at = user(calls[i - 1].args[0], calls[i - 1].args[1]);
            if (i + 1 < calls.size() && calls[i + 1].name == "MoveTo") {
                const Point next = user(calls[i + 1].args[0], calls[i + 1].args[1]);
                f.first_step = {next.x - f.at.x, next.y - f.at.y};
            }
            f.low = f.high = f.at;
            for (std::size_t k = i + 1; k < calls.size() && calls[k].name != "FillPath"; ++k) {
                const std::vector<int>& a = calls[k].args;
                if (calls[k].name != "MoveTo" && calls[k].name != "LineTo" && calls[k].name != "PolyBezierTo")
                    continue;
                for (std::size_t j = 0; j + 1 < a.size(); j += 2) {
                    const Point p = user(a[j], a[j + 1]);
                    f.low = {std::min(f.low.x, p.x), std::min(f.low.y, p.y)};
                    f.high = {std::max(f.high.x, p.x), std::max(f.high.y, p.y)};
                }
            }
            out.push_back(f);
        }
        return out;
    }

    // Lines drawn at once (outside paths).
    std::vector<Stroke> strokes() const
    {
        std::vector<Stroke> out;
        Point pen;
        bool in_path = false;
        for (const lorv::RecordedCall& c : dc.calls()) {
            if (c.name == "BeginPath")
                in_path = true;
            else if (c.name == "FillPath" || c.name == "EndPath" || c.name == "AbortPath")
                in_path = false;
            else if (c.name == "MoveTo")
                pen = user(c.args[0], c.args[1]);
            else if (c.name == "LineTo") {
                const Point to = user(c.args[0], c.args[1]);
                if (!in_path)
                    out.push_back({pen, to});
                pen = to;
            }
        }
        return out;
    }

    // Centres of the discs (dots).
    std::vector<Point> discs() const
    {
        std::vector<Point> out;
        for (const lorv::RecordedCall& c : dc.calls_named("Ellipse")) {
            const Point a = user(c.args[0], c.args[1]), b = user(c.args[2], c.args[3]);
            out.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2});
        }
        return out;
    }

    int count(const char* name) const { return static_cast<int>(dc.calls_named(name).size()); }

    lorv::RecordingDeviceContext dc;
};

// Within two device pixels.
inline bool near(float a, float b) { return std::fabs(a - b) <= 0.21f; }
