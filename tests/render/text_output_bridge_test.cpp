/*
 * Checks what the notation code sends through the graphics layer by reading back the calls a
 * recording device context logged, so no real drawing surface is needed. The fixture points the
 * global graphics state at its recorder and registers the graphics text output. Each test then
 * draws or measures and compares call names, arguments and texts. The notation and graphics state
 * is global, so SetUp gives it known values and TearDown detaches it again.
 */
#include "render/text_output_bridge.h"

#include "notation/engine_flags.h"
#include "notation/format.h"
#include "notation/heading.h"
#include "notation/output_channel.h"
#include "notation/score.h"
#include "notation/script_reader.h"
#include "notation/text_measure.h"
#include "notation/user_decorations.h"
#include "platform/console.h"
#include "platform/device_context_recording.h"
#include "platform/gbk.h"
#include "render/graphics.h"

#include <gtest/gtest.h>

using namespace lorv;

namespace {

// The graphics layer over a recording context, registered as the notation's output.
class Bridge : public ::testing::Test {
protected:
    void SetUp() override
    {
        measure_only = 0;
        table_metrics = 0;
        output_mode = OutputMode::continuous;
        ps_init();
        graphics.dc = &rec;
        ps_reset_gdi_objects();
        register_graphics_text_output();
        set_standard_format(current_format);
        init_tune_info(tune_info);
        title_count = 1;
        voice_count = 0;
        block_height = 0;
    }
    void TearDown() override
    {
        // Unselecting comes first, while graphics.dc still points at the recorder; the pointer is
        // then cleared because rec dies with the fixture.
        ps_unselect_gdi_objects();
        graphics.dc = nullptr;
        ps_reset_gdi_objects();
        set_text_output(nullptr);
        measure_only = 0;
        table_metrics = 0;
        output_mode = OutputMode::measuring;
    }
    RecordingDeviceContext rec;
    ConsoleCapture console;   // the centred shows trace their position
};

TEST_F(Bridge, UserDecorationDrawsAtTheAnchor)
{
    UserDecoration d;
    d.lines = {"moveto 2 3\n", "lineto 12 3\n", "circle 1.5\n"};
    d.line_count = 3;
    // The anchor is added to the script's coordinates and y changes sign for the device: moveto 2
    // 3 at (100, 50) gives x 100 + 2 = 102 and y -(50 + 3) = -53.
    draw_user_decoration(d, 100, 50);
    const auto moves = rec.calls_named("MoveTo");
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves[0].args, (std::vector<int>{102, -53}));
    const auto lines = rec.calls_named("LineTo");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].args, (std::vector<int>{112, -53}));
    EXPECT_EQ(rec.calls_named("Ellipse").size(), 1u);
}

TEST_F(Bridge, DeviceWidthsComeFromTheTextExtent)
{
    ps_setfont(20, "Arial");   // the recording context: 10 pixels per byte
    float width = 0;
    text_width("$By abcd", nullptr, width, nullptr, false, true);
    EXPECT_FLOAT_EQ(width, 5 * 10.0f / 20);   // " abcd", in units of the size
    // The zoom is divided out as well as the font size: one byte of 10 pixels gives 10 / (2 * 20)
    // = 0.25.
    graphics.zoom = 2;
    EXPECT_FLOAT_EQ(char_width('x', true), 10.0f / (2 * 20));
}

TEST_F(Bridge, HeadingDrawsTitleAndTempoMark)
{
    gbk_copy(tune_info.t[0], tune_field_capacity, "Reel");
    gbk_copy(tune_info.q, tune_field_capacity, "1/8=120");
    current_meter.default_length = 24;
    draw_tune_heading(nullptr);
    const auto texts = rec.calls_named("TextOut");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Reel");
    EXPECT_EQ(texts[1].text, " = 120");
    EXPECT_GE(rec.calls_named("FillPath").size(), 2u);   // the head and the flag
    // Every device state saved while drawing the heading has been restored.
    EXPECT_EQ(graphics.save_depth, 0);
}

TEST_F(Bridge, MeasuringHeadingTouchesNoDevice)
{
    measure_only = 1;
    table_metrics = 1;
    gbk_copy(tune_info.t[0], tune_field_capacity, "Reel");
    gbk_copy(tune_info.c[0], tune_field_capacity, "Trad.");
    tune_info.composer_count = 1;
    gbk_copy(tune_info.q, tune_field_capacity, "\"Fast\" 3/8=120");
    gbk_copy(tune_info.p, tune_field_capacity, "AB");
    // Drops calls logged during setup, so the empty log below speaks for the heading and tempo
    // line alone.
    rec.clear();
    draw_tune_heading(nullptr);
    write_tempo_line(nullptr);
    EXPECT_EQ(rec.log(), "");
    // SetUp left the height at 0, so a negative value shows that measuring still took up room
    // downwards.
    EXPECT_LT(block_height, 0);
}

}   // namespace
