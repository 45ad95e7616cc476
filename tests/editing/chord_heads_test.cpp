// A head of a chord clicked in screen editing is the head that is shown
// selected, the head Delete removes and the head a tie starts from, in staff
// voices with either stem direction, in jianpu and in tablature. Where a head
// is drawn is worked out here from the notation itself (a staff head at its
// pitch's line, jianpu digits stacked from the lowest pitch up, a fret on its
// string), not from the hit tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "editing/annotations.h"
#include "editing/edit_hotkeys.h"
#include "editing/hit_tests.h"
#include "editing/score_input.h"
#include "engine/edit_state.h"
#include "notation/format.h"
#include "platform/device_context_recording.h"
#include "render/layout_geometry.h"
#include "render/score_layout.h"
#include "write_back_harness.h"

namespace {

class QuietHost : public ScoreInputHost {
public:
    void scroll_to_caret() override {}
    void update_caret() override {}
    void update_chord_panel() override {}
    void show_palettes(int) override {}
    void palette_changed() override {}
    void begin_drag() override {}
    void end_drag() override {}
    float offset_x() const override { return 0; }
    void set_offset_x(float) override {}
    float visible_width() const override { return 300; }
};

std::string tune(const std::string& body, const std::string& voices)
{
    return "%LORV2\r\nX:1\r\nT:Test\r\nM:4/4\r\nL:1/8\r\nK:C\r\n" + voices + body;
}

struct HeadCase {
    const char* name;
    int style;
    std::string script;   // two equal three-head chords
    bool heads_falling;   // the layout leaves the heads highest first (stem up)
    int clicked;          // pitch (tablature: string) of the head clicked
};

std::vector<HeadCase> head_cases()
{
    const std::string up = "[CEG]2 [CEG]2 |\r\n", down = "[ceg]2 [ceg]2 |\r\n";
    const std::string jianpu = "V:1 style=jianpu\r\n", tab = "V:1 style=tab\r\n";
    return {
        {"staff, stem up, top head", STYLE_STAFF, tune(up, ""), true, 20},
        {"staff, stem up, middle head", STYLE_STAFF, tune(up, ""), true, 18},
        {"staff, stem up, bottom head", STYLE_STAFF, tune(up, ""), true, 16},
        {"staff, stem down, top head", STYLE_STAFF, tune(down, ""), false, 27},
        {"staff, stem down, bottom head", STYLE_STAFF, tune(down, ""), false, 23},
        {"jianpu, low chord, bottom digit", STYLE_JIANPU, tune(up, jianpu), true, 16},
        {"jianpu, low chord, top digit", STYLE_JIANPU, tune(up, jianpu), true, 20},
        {"jianpu, high chord, bottom digit", STYLE_JIANPU, tune(down, jianpu), false, 23},
        {"jianpu, high chord, top digit", STYLE_JIANPU, tune(down, jianpu), false, 27},
        {"tablature, first string", STYLE_TAB, tune("[a3c2e0]2 [a3c2e0]2 |\r\n", tab), false, 1},
        {"tablature, fifth string", STYLE_TAB, tune("[a3c2e0]2 [a3c2e0]2 |\r\n", tab), false, 5},
    };
}

// Pitches (strings) of a symbol's heads, lowest first.
std::vector<int> pitches_of(const SymbolRecord& s)
{
    std::vector<int> p;
    for (int h = 0; h < s.head_count; ++h)
        p.push_back(s.heads[static_cast<std::size_t>(h)].pitch);
    std::sort(p.begin(), p.end());
    return p;
}

int first_note_column()
{
    for (int c = 0; c < voice_table[0].symbol_count; ++c)
        if (voice_symbols[0][c].type == NOTE)
            return c;
    return -1;
}

class ChordHeads : public EditRun {
protected:
    void SetUp() override
    {
        EditRun::SetUp();
        ResetEditState();
        ResetEditToolState();
        EditHotKeys = {};
    }
    void TearDown() override
    {
        ResetEditState();
        ResetEditToolState();
        EditRun::TearDown();
    }

    // Lays the script out as screen editing does and finds the chord.
    void lay_out(const HeadCase& c)
    {
        load(c.script, LineBreaking::one_line);
        lorv::RecordingDeviceContext dc;
        draw_continuous(dc);
        ASSERT_GT(row_count(), 0);
        const auto row = row_symbols(0);
        display_ = -1;
        for (int i = 0; i < static_cast<int>(row.size()) && display_ < 0; ++i)
            if (row[static_cast<std::size_t>(i)].type == NOTE)
                display_ = i;
        ASSERT_GE(display_, 0);
        chord_ = row[static_cast<std::size_t>(display_)];
        ASSERT_EQ(chord_.head_count, 3);
        const bool falling = chord_.heads[0].pitch > chord_.heads[1].pitch;
        ASSERT_EQ(falling, c.heads_falling) << "the fixture does not give the head order it is meant to";
    }

    // Where the head of pitch (string) p is drawn, in user units of row 0.
    void drawn_at(int style, int p, float& x, float& y) const
    {
        x = chord_.x;
        if (style == STYLE_TAB) {
            y = current_format.tabstringsep * static_cast<float>(6 - p);
        } else if (style == STYLE_JIANPU) {
            const std::vector<int> sorted = pitches_of(chord_);
            const int level = static_cast<int>(std::find(sorted.begin(), sorted.end(), p) - sorted.begin());
            const float size = current_format.jianpufont.size;
            y = static_cast<float>(level) * 4.0f / 3.0f * size + 0.5f * size;   // the digit's middle
        } else {
            y = static_cast<float>(3 * p + chord_.clef_offset - 54);
        }
    }

    // Clicks the head with the select tool and checks the selection shows it.
    void click_head(const HeadCase& c)
    {
        float x = 0, y = 0;
        drawn_at(c.style, c.clicked, x, y);
        EditState.EditTool = 0;   // the select tool
        ScoreLButtonDown(0, x, y, false, host_);
        ScoreLButtonUp(host_);
        ASSERT_EQ(EditState.CaretIndex, display_);
        ASSERT_TRUE(HasHeadSelection()) << "no head hit";
        const DeviceBox box = HeadSelectionRect();
        for (int p : pitches_of(chord_)) {
            float hx = 0, hy = 0;
            drawn_at(c.style, p, hx, hy);
            int dx = 0, dy = 0;
            RowUserToDevice(0, hx, hy, dx, dy);
            const bool inside = box.left <= dx && dx <= box.right && box.top <= dy && dy <= box.bottom;
            EXPECT_EQ(inside, p == c.clicked) << "selection box and head " << p;
        }
    }

    std::vector<int> all_but_clicked(const HeadCase& c) const
    {
        std::vector<int> left = pitches_of(chord_);
        left.erase(std::find(left.begin(), left.end(), c.clicked));
        return left;
    }

    QuietHost host_;
    int display_ = -1;
    SymbolRecord chord_;
};

TEST_F(ChordHeads, DeleteRemovesTheHeadThatWasClickedAndShown)
{
    for (const HeadCase& c : head_cases()) {
        SCOPED_TRACE(c.name);
        reset_engine_state();
        lay_out(c);
        if (HasFatalFailure())
            return;
        click_head(c);
        if (HasFatalFailure())
            return;
        const std::vector<int> left = all_but_clicked(c);
        const std::string edited = edit_and_check(
            [this](CCrystalTextBuffer&) { return ScoreKeyDown({vk::del}, host_) && !HasHeadSelection(); },
            LineBreaking::one_line);
        // The edited script read afresh: the first chord lost the clicked head.
        const int column = first_note_column();
        ASSERT_GE(column, 0);
        EXPECT_EQ(pitches_of(voice_symbols[0][column]), left) << edited;
        if (HasFailure())
            return;
    }
}

TEST_F(ChordHeads, TieStartsAtTheHeadThatWasClickedAndShown)
{
    for (const HeadCase& c : head_cases()) {
        SCOPED_TRACE(c.name);
        reset_engine_state();
        lay_out(c);
        if (HasFatalFailure())
            return;
        click_head(c);
        if (HasFatalFailure())
            return;
        const std::string edited = edit_and_check(
            [](CCrystalTextBuffer&) { return RunAnnotationCommand(cmd_link_first) == 1; }, LineBreaking::one_line);
        const int column = first_note_column();
        ASSERT_GE(column, 0);
        const SymbolRecord& s = voice_symbols[0][column];
        for (int h = 0; h < s.head_count; ++h) {
            const NoteHead& head = s.heads[static_cast<std::size_t>(h)];
            EXPECT_EQ(head.tie != 0, head.pitch == c.clicked) << "head " << head.pitch << " in\n" << edited;
        }
        if (HasFailure())
            return;
    }
}

}   // namespace
