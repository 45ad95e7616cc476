#pragma once
// A script through the engine entry, as the views run it, with the layout
// helpers that the tests of the output drivers look through afterwards.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine_entry.h"
#include "notation/engine.h"
#include "notation/engine_flags.h"
#include "notation/engine_setup.h"
#include "notation/format.h"
#include "platform/console.h"
#include "render/geometry.h"
#include "render/graphics.h"
#include "render/output.h"
#include "tests/engine_state_fixture.h"

class ScoreRun : public EngineStateTest {
protected:
    // The engine over text; afterwards nothing is measured by table.
    void run(const std::string& text) { ASSERT_EQ(run_script(text), script_run_ok); }

    // The view's settings before a layout.
    static void prepare_layout(OutputMode mode)
    {
        output_mode = mode;
        first_line_flag = 1;
        first_meter_flag = 1;
        bar_number_counter = current_format.barnumberfirst;
        current_voice = 0;
        for (int v = 0; v < voice_count; ++v) {
            voice_table[v].carry_bar_kind = 8;
            voice_table[v].carry_ending = 0;
            voice_table[v].carry_bar_number = 0;
        }
    }

    // The output driver alone over the paged layout, measuring (nothing drawn,
    // no device); the views go through paginate.
    void lay_out_pages()
    {
        prepare_layout(OutputMode::paged);
        graphics.trans_x = graphics.trans_y = 0;
        measure_only = 1;
        PagedLayout.line_count = 0;
        output_tune(nullptr);
        measure_only = 0;
    }

    // The output driver alone over the continuous line, drawn on dc with the
    // graphics layer as the test set it (zoom, offsets), every voice with its
    // staff end; the layer keeps where the drawing left it. The views go
    // through draw_continuous.
    void lay_out_continuous(lorv::DeviceContext& dc)
    {
        for (int v = 0; v < voice_count; ++v)
            append_staff_end(v);
        prepare_layout(OutputMode::continuous);
        graphics.dc = &dc;
        graphics.trans_x = graphics.trans_y = 0;
        ps_reset_gdi_objects();
        output_tune(&dc);
        ps_unselect_gdi_objects();
        graphics.dc = nullptr;
    }

    lorv::ConsoleCapture console;
};
