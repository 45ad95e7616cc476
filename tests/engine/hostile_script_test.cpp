// Scripts found by fuzzing that once crashed or tripped the sanitizers: each
// runs, lays out, draws every page and the screen editor's line as the views
// do, and ends in a result or a fatal error with its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine_entry.h"
#include "notation/format.h"
#include "platform/console.h"
#include "platform/device_context_painter.h"
#include "tests/engine_state_fixture.h"

namespace {

class HostileScript : public EngineStateTest {};

TEST_F(HostileScript, RunsLaysOutAndDraws)
{
    struct Case {
        const char* name;
        std::string script;
        int voices;   // voices of the run, -1 for a fatal error
    };
    const std::vector<Case> cases = {
        {"voice name without a value", "X:1\nK:C\nV:1 name\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_engine_state();
        lorv::ConsoleCapture console;
        const int status = run_script(c.script);
        if (c.voices < 0) {
            EXPECT_EQ(status, script_run_fatal);
            EXPECT_NE(console.text().find("+++ "), std::string::npos);
            continue;
        }
        ASSERT_EQ(status, script_run_ok);
        EXPECT_EQ(voice_count, c.voices);
        {
            const int w = std::clamp(static_cast<int>(current_format.pagewidth), 1, 2000);
            const int h = std::clamp(static_cast<int>(current_format.pageheight), 1, 3000);
            auto bitmap = lorv::create_bitmap(w, h, 32);
            lorv::ImageDeviceContext dc(bitmap);
            const int pages = paginate(dc);
            EXPECT_GE(pages, 1);
            for (int p = 1; p <= pages; ++p)
                draw_page(p, dc);
        }
        ASSERT_EQ(run_script(c.script, LineBreaking::one_line), script_run_ok);
        auto bitmap = lorv::create_bitmap(800, 600, 32);
        lorv::ImageDeviceContext dc(bitmap);
        ViewPlacement placement;
        placement.window_width = 800;
        draw_continuous(dc, placement, ContinuousDraw::new_layout);
    }
}

}   // namespace
