#pragma once
// One standardtab voice in 4/4, current and the only one, with a tablature
// line built straight into line_symbols and drawn on the probe's recording
// device. s and stem are the format's string distance and stem height.
#include <gtest/gtest.h>

#include "drawing_probe.h"
#include "notation/engine_flags.h"
#include "notation/engine_setup.h"
#include "notation/format.h"
#include "notation/score.h"
#include "notation/tab_parser.h"
#include "render/output.h"
#include "tests/engine_state_fixture.h"

class TabLineTest : public EngineStateTest {
protected:
    void SetUp() override
    {
        EngineStateTest::SetUp();
        probe.attach();
        alloc_engine_tables();
        reset_symbol_template();
        set_standard_format(current_format);
        voice_count = 1;
        VoiceRecord& v = voice_table[0];
        v.style = STYLE_TAB;
        v.key.clef_type = TAB_STANDARD;
        v.meter.numerator = v.meter_start.numerator = 4;
        v.meter.denominator = v.meter_start.denominator = 4;
        current_voice = 0;
        first_selected_voice = -1;
        measure_only = 0;
        output_mode = OutputMode::paged;
        line_symbols.clear();
        s = current_format.tabstringsep;
        stem = current_format.tabstemheight;
    }
    void TearDown() override
    {
        line_symbols.clear();
        output_mode = OutputMode::measuring;
        free_engine_tables();
        EngineStateTest::TearDown();
    }

    DrawingProbe probe;
    float s = 9, stem = 4;
};
