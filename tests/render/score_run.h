#pragma once
// The engine run over a script text, with the output drivers registered, the
// program's folder (where the run writes "NULL") in a temporary folder, and the
// layout helpers that the views use afterwards.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <string>

#include "notation/engine.h"
#include "notation/engine_flags.h"
#include "notation/engine_hooks.h"
#include "notation/engine_setup.h"
#include "notation/format.h"
#include "notation/script_reader.h"
#include "platform/console.h"
#include "platform/program_folder.h"
#include "platform/text_buffer.h"
#include "render/geometry.h"
#include "render/graphics.h"
#include "render/output.h"

class ScoreRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        old_home = qgetenv("LORV_HOME");
        qputenv("LORV_HOME", home.path().toLocal8Bit());
        lorv::reset_program_folder();
        select_format_preset();
        register_output_hooks();
        ps_init();
    }
    void TearDown() override
    {
        ParseSourceBuffer = nullptr;
        measure_only = 0;
        table_metrics = 0;
        output_mode = 0;
        graphics.dc = nullptr;
        engine_hooks() = EngineHooks{};
        score_view_hooks() = ScoreViewHooks{};
        if (old_home.isNull())
            qunsetenv("LORV_HOME");
        else
            qputenv("LORV_HOME", old_home);
        lorv::reset_program_folder();
    }

    // The engine over text; afterwards nothing is measured by table.
    void run(const std::string& text)
    {
        ASSERT_TRUE(buffer.LoadFromText(text));
        ParseSourceBuffer = &buffer;
        script_line_cursor = 0;
        ASSERT_EQ(run_engine("NULL"), 0);
        measure_only = 0;
        table_metrics = 0;
    }

    // The view's settings before a layout.
    static void prepare_layout(int mode)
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

    // The paged layout as the page view measures it (nothing drawn).
    void lay_out_pages()
    {
        prepare_layout(2);
        graphics.trans_x = graphics.trans_y = 0;
        measure_only = 1;
        PagedLayout.line_count = 0;
        output_tune(nullptr);
        measure_only = 0;
    }

    // The continuous line drawn on dc at zoom 1, with every voice's staff end.
    void lay_out_continuous(lorv::DeviceContext& dc)
    {
        for (int v = 0; v < voice_count; ++v)
            append_staff_end(v);
        prepare_layout(1);
        graphics.dc = &dc;
        graphics.trans_x = graphics.trans_y = 0;
        ps_reset_gdi_objects();
        output_tune(&dc);
        ps_unselect_gdi_objects();
        graphics.dc = nullptr;
    }

    CCrystalTextBuffer buffer;
    QTemporaryDir home;
    QByteArray old_home;
    lorv::ConsoleCapture console;
};
