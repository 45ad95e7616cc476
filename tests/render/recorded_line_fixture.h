#pragma once
// The engine tables with the standard format and one voice, and the graphics
// layer drawing onto a recording context at zoom 100 without the y flip, so
// that a device point divided by 100 is the user point (to 0.01). Fixtures of
// a line built straight into line_symbols derive from it.
#include <gtest/gtest.h>

#include "notation/engine_flags.h"
#include "notation/engine_setup.h"
#include "notation/format.h"
#include "notation/score.h"
#include "notation/script_reader.h"
#include "notation/user_decorations.h"
#include "platform/device_context_recording.h"
#include "render/graphics.h"
#include "render/staff_draw.h"
#include "render/ties_slurs.h"
#include "tests/engine_state_fixture.h"

class RecordedLineTest : public EngineStateTest {
protected:
    void SetUp() override
    {
        EngineStateTest::SetUp();
        alloc_engine_tables();
        reset_symbol_template();
        set_standard_format(current_format);
        measure_only = 0;
        output_mode = OutputMode::paged;
        table_metrics = 0;
        bagpipe_key = 0;
        user_decoration_count = 0;
        current_voice = 0;
        voice_count = 1;
        voice_table[0] = VoiceRecord{};
        ps_init();
        graphics.dc = &rec;
        graphics.zoom = 100;
        graphics.flip_y = 0;
        ps_reset_gdi_objects();
        line_symbols.clear();
        draw_first = 0;
        draw_last = -1;
        ending_count = 0;
        first_ending_bars = 0;
    }
    void TearDown() override
    {
        ps_unselect_gdi_objects();
        graphics.dc = nullptr;
        ps_reset_gdi_objects();
        line_symbols.clear();
        measure_only = 0;
        output_mode = OutputMode::measuring;
        voice_count = 0;
        free_engine_tables();
        EngineStateTest::TearDown();
    }

    lorv::RecordingDeviceContext rec;
};
