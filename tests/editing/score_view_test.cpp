// The score view as a widget on the offscreen platform: what each redraw
// state paints, the overlays, the page view's ground, pages and shadows, and
// the view's messages and start-up values.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <memory>

#include "editing/hit_tests.h"
#include "editing/score_view.h"
#include "engine/edit_state.h"
#include "midi/playback.h"
#include "notation/engine_flags.h"
#include "notation/format.h"
#include "notation/score.h"
#include "platform/app_settings.h"
#include "render/graphics.h"
#include "render/layout_geometry.h"
#include "render/output.h"
#include "tests/editing/score_view_fixture.h"
#include "tests/engine_state_fixture.h"
#include "tests/render/crisp_staff.h"

namespace {

const char* const tune = "X:1\r\nT:Row\r\nM:4/4\r\nL:1/4\r\nK:C\r\nC D E F|G A B c|\r\nw: la li lo lu sa so si do\r\n";
const char* const no_lyrics = "X:1\r\nT:Row\r\nM:4/4\r\nL:1/4\r\nK:C\r\nC D E F|G A B c|\r\n";

bool is(QRgb p, int r, int g, int b) { return qRed(p) == r && qGreen(p) == g && qBlue(p) == b; }

// Matches exact colours, so a pixel blended by supersampling is not counted. Callers therefore
// compare with loose lower bounds or with zero.
int count_colour(const QImage& image, int r, int g, int b)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += is(image.pixel(x, y), r, g, b) ? 1 : 0;
    return n;
}

class ScoreView : public ScoreViewTest {
protected:
    // The view is destroyed before the base fixture tears down. Left to the destructor, it would
    // outlive that step and could still reach state the base has already put away.
    void TearDown() override
    {
        view_.reset();
        ScoreViewTest::TearDown();
    }
    // Replaces the view of an earlier call, so a reference returned before is dead afterwards. The
    // quality is captured by value because the lambda outlives this call; the device setter and
    // the script caret go through the fixture, which outlives the view.
    CNotarionView& make(CNotarionView::Role role, int quality = 3)
    {
        CNotarionView::Services services;
        services.render_quality = [quality] { return quality; };
        services.midi_device = [] { return 3; };
        services.set_midi_device = [this](int d) { device_set_ = d; };
        services.script_caret_position = [this] { return script_caret_; };
        view_ = std::make_unique<CNotarionView>(role, services);
        view_->resize(700, 260);
        return *view_;
    }
    // The screen-edit view entered on script.
    CNotarionView& screen(const char* script, int quality = 3)
    {
        // The script runs before the view exists, so the first paint already has a score. This is
        // an EXPECT because an ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(run_script(script, LineBreaking::one_line), script_run_ok);
        CNotarionView& v = make(CNotarionView::Role::screen_edit, quality);
        // The mode is set before the view is told of it; every test that makes a page view by hand
        // keeps the same order.
        output_mode = OutputMode::continuous;
        v.OnViewModeEntered();
        return v;
    }
    // The grab paints the widget at once, so a pending redraw request is handled before this
    // returns. One fixed pixel format lets whole images be compared with ==.
    QImage paint() { return view_->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    std::unique_ptr<CNotarionView> view_;
    // -1 means the view has not called the device setter since the last reset.
    int device_set_ = -1;
    std::pair<int, int> script_caret_{0, 0};   // column, line
};

TEST(RenderFactor, QualityChoosesTheSupersampling)
{
    // Qualities 0 to 3 halve the factor from 8 down to 1, which is no supersampling. Values
    // outside that range, on either side, fall back to 8.
    const struct {
        int quality, factor;
    } cases[] = {{0, 8}, {1, 4}, {2, 2}, {3, 1}, {4, 8}, {-1, 8}, {9, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quality);
        EXPECT_EQ(RenderFactorFor(c.quality), c.factor);
    }
}

TEST(RenderFactor, HighDensityScreensTakeFourForEight)
{
    // From a ratio of 1.5 a factor of 8 becomes 4, while 1.25 still keeps 8. Smaller factors stay
    // as they are, and the out-of-range quality 9 first counts as 8 and so also ends at 4.
    const struct {
        int quality;
        float ratio;
        int factor;
    } cases[] = {{0, 1, 8}, {0, 1.25f, 8}, {0, 1.5f, 4}, {0, 2, 4}, {9, 3, 4}, {1, 2, 4}, {2, 2, 2}, {3, 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.quality << " at " << c.ratio);
        EXPECT_EQ(RenderFactorAt(c.quality, c.ratio), c.factor);
    }
}

TEST_F(ScoreView, NewLayoutThenRepaintsFromThePicture)
{
    CNotarionView& v = screen(no_lyrics);
    // Entering the mode leaves a layout request behind; the paint that follows serves it and sets
    // the state to current.
    EXPECT_EQ(RedrawState, RedrawRequest::layout);
    const QImage laid_out = paint();
    EXPECT_EQ(RedrawState, RedrawRequest::current);
    ASSERT_GT(row_count(), 0);
    ASSERT_TRUE(ScreenBitmap);
    // Guards the comparisons below: two blank images would be equal as well.
    EXPECT_GT(count_colour(laid_out, 0, 0, 0), 200);
    // From the stored layout, and from the picture: the same pixels.
    RequestRedraw(RedrawRequest::stored_layout);
    EXPECT_EQ(paint(), laid_out);
    RequestRedraw(RedrawRequest::current);
    EXPECT_EQ(paint(), laid_out);
    // An empty selection inverts nothing.
    EditState.EditRow = 0;
    EditState.SelStart = EditState.SelEnd = -1;
    RequestRedraw(RedrawRequest::selection);
    EXPECT_EQ(paint(), laid_out);
    // Unlike a layout request, a selection request is still standing after its paint.
    EXPECT_EQ(RedrawState, RedrawRequest::selection);
    (void)v;
}

TEST_F(ScoreView, SelectionInvertsOnlyTheRangeWhenAHeadIsSelectedToo)
{
    CNotarionView& v = screen(no_lyrics);
    const QImage base = paint();
    // Finds the first note that is not the row's first symbol. The selection starts there, and the
    // caret goes two symbols further on.
    const auto s = row_symbols(0);
    int note = -1;
    for (int i = 0; i < static_cast<int>(s.size()) && note < 0; ++i)
        if (s[static_cast<std::size_t>(i)].type == NOTE && i > 0)
            note = i;
    ASSERT_GT(note, 0);
    EditState.EditRow = 0;
    EditState.CaretIndex = note + 2;
    EditState.CaretHead = 0;
    v.ApplyPlacement();
    // The head's box is taken after ApplyPlacement, so that it is in the coordinates of the
    // painted view.
    const DeviceBox head_alone = HeadSelectionRect();
    EditState.SelStart = note;
    // The end is exclusive, so note to note + 1 selects a single symbol.
    EditState.SelEnd = note + 1;
    const DeviceBox range = RangeSelectionRect();
    ASSERT_NE(range, DeviceBox{});
    ASSERT_NE(head_alone, DeviceBox{});
    // The head's box must lie wholly to the right of the range. If they overlapped, the check that
    // the head is left alone would meet pixels the range has inverted.
    ASSERT_GT(head_alone.left, range.right);
    RequestRedraw(RedrawRequest::selection);
    const QImage selected = paint();
    // Inside the range every pixel is inverted; the head's box is not.
    for (int x = range.left; x <= range.right; x += 3)
        for (int y = range.top; y <= range.bottom; y += 7) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            // The complement flips the alpha byte too, so both sides are masked to the colour:
            // white FFFFFF must have become 000000.
            EXPECT_EQ(selected.pixel(x, y) & 0xFFFFFF, ~base.pixel(x, y) & 0xFFFFFF);
        }
    for (int x = head_alone.left; x <= head_alone.right; ++x)
        for (int y = head_alone.top; y <= head_alone.bottom; ++y)
            ASSERT_EQ(selected.pixel(x, y), base.pixel(x, y));
    // The head alone.
    EditState.SelStart = EditState.SelEnd = -1;
    // With the range gone the same head is inverted, which shows that it was the range that held
    // it back before.
    RequestRedraw(RedrawRequest::selection);
    const QImage head = paint();
    EXPECT_EQ(head.pixel(head_alone.left + 1, head_alone.top + 1) & 0xFFFFFF,
              ~base.pixel(head_alone.left + 1, head_alone.top + 1) & 0xFFFFFF);
}

TEST_F(ScoreView, LyricGuidesAndPlayCursor)
{
    const struct {
        const char* name;
        const char* script;
        bool guides;
    } cases[] = {{"lyrics", tune, true}, {"no lyrics", no_lyrics, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CNotarionView& v = screen(c.script);
        const QImage image = paint();
        // The guides are pure blue and nothing else in these scores is expected to be, so more
        // than 20 such pixels must appear exactly when the script has lyrics.
        EXPECT_EQ(count_colour(image, 0, 0, 255) > 20, c.guides);
        EXPECT_EQ(count_colour(image, 255, 0, 0), 0);
        v.PlayCursorX = 300;
        // The cursor is drawn over the finished picture, so asking for the current picture is
        // enough to show it, move it or take it away.
        RequestRedraw(RedrawRequest::current);
        const QImage cursor = paint();
        // Counts red in widget column 300 itself. More than 30 pixels means a line down the staff
        // at the very x that was set, not a stray mark elsewhere.
        int red_in_column = 0;
        for (int y = 0; y < cursor.height(); ++y)
            red_in_column += is(cursor.pixel(300 - 0, y), 255, 0, 0) ? 1 : 0;
        EXPECT_GT(red_in_column, 30);
        // -1 stands for no cursor, and the next paint must leave no red behind.
        v.PlayCursorX = -1;
        RequestRedraw(RedrawRequest::current);
        EXPECT_EQ(count_colour(paint(), 255, 0, 0), 0);
    }
}

TEST_F(ScoreView, DrawingTheLineKeepsEachFormatsBarsPerStaff)
{
    saved_format.barsperstaff = 0;
    CNotarionView& v = screen(no_lyrics);
    // Set after the script has run and just before the paint, so that the paint is the one step
    // that could change them. The saved format gets 0 and the others 4, so a value carried from
    // one to another would show.
    script_format.barsperstaff = 4;
    current_format.barsperstaff = 4;
    saved_format.barsperstaff = 0;
    paint();
    EXPECT_EQ(saved_format.barsperstaff, 0);
    EXPECT_EQ(script_format.barsperstaff, 4);
    EXPECT_EQ(current_format.barsperstaff, 4);
    (void)v;
}

TEST_F(ScoreView, EveryQualityDrawsTheScore)
{
    for (int quality = 0; quality <= 3; ++quality) {
        SCOPED_TRACE(quality);
        screen(no_lyrics, quality);
        const QImage image = paint();
        // Supersampled pictures have grey edges; direct ones are black and white.
        int grey = 0, dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width() - 20; ++x) {
                const int level = qGray(image.pixel(x, y));
                // Levels 41 to 214 count as grey and levels below 128 as dark, so a pixel at 100
                // counts as both.
                grey += level > 40 && level < 215 ? 1 : 0;
                dark += level < 128 ? 1 : 0;
            }
        EXPECT_GT(dark, 200);
        // Compares two truth values: qualities 0 to 2 must give more than 50 grey pixels, and
        // quality 3 must give at most 50.
        EXPECT_EQ(grey > 50, quality != 3);
    }
}

// The view draws its lines on whole pixels, supersampled or not, in screen
// edit and in the page view.
TEST_F(ScoreView, StaffLinesAreCrispAtEveryQuality)
{
    // One supersampled quality, with factor 4, and one drawn directly, with factor 1.
    for (const int quality : {1, 3}) {
        SCOPED_TRACE(quality);
        screen(no_lyrics, quality);
        crisp_staff::expect_crisp_staff(paint(), 1, 1);

        // The script is run again without the one-line breaking that screen used, so that the page
        // view gets its normal line breaks. The make that follows destroys the screen-edit view.
        ASSERT_EQ(run_script(no_lyrics), script_run_ok);
        CNotarionView& page = make(CNotarionView::Role::page_view, quality);
        page.resize(900, 700);
        output_mode = OutputMode::paged;
        page.OnViewModeEntered();
        page.OnZoomComboChanged(3);   // 100 %
        RequestRedraw(RedrawRequest::layout);
        // On the page the staff is drawn at the format's own scale, so that is passed where screen
        // edit passes 1.
        crisp_staff::expect_crisp_staff(paint(), 1, current_format.scale);
    }
}

TEST_F(ScoreView, PagesOnAGreyGroundWithShadows)
{
    ASSERT_EQ(run_script(tune), script_run_ok);
    CNotarionView& v = make(CNotarionView::Role::page_view);
    v.resize(900, 700);
    output_mode = OutputMode::paged;
    v.OnViewModeEntered();
    v.OnZoomComboChanged(5);   // 50 %
    RequestRedraw(RedrawRequest::layout);
    const QImage image = paint();
    EXPECT_EQ(RedrawState, RedrawRequest::current);
    ASSERT_EQ(page_count(), 1);
    EXPECT_TRUE(is(image.pixel(2, 2), 150, 150, 150));
    v.ApplyPlacement();
    // The rectangle is worked out from the view's own grid after ApplyPlacement, so the pixels
    // read below follow the page wherever the view puts it.
    const PageRect r = GetPageRect(v.grid, 1, PageRect{0, 0, 880, 700});
    ASSERT_FALSE(r.empty());
    EXPECT_TRUE(is(image.pixel(r.left + 3, r.bottom - 3), 255, 255, 255));
    // The shadow shows past the page's right and bottom edges.
    EXPECT_TRUE(is(image.pixel(r.right + 1, r.bottom + 1), 0, 0, 0));
    // Beside the page's top right corner the ground is still grey, while beside the bottom right
    // corner it is black. The shadow is thus shifted downwards and is not a frame around the page.
    EXPECT_TRUE(is(image.pixel(r.right + 1, r.top + 1), 150, 150, 150));
    // Pages count from 1, and a point on the ground gives -1.
    const PageHit hit = v.HitTestPage((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_EQ(hit.page, 1);
    EXPECT_EQ(v.HitTestPage(2, 2).page, -1);
    // The magnifier zooms in one step on a click and centres the point.
    v.SetMagnifier(true);
    const int before = v.ZoomIndex;
    // A release without a press is enough, since the view acts on the release. No button is held
    // any more at that moment, hence NoButton. sendEvent delivers at once, so the event may live
    // on the stack and the results can be read straight after.
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0),
                      QPointF(), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&v, &click);
    // A lower index is a larger zoom: choice 5 is 50 % and choice 3 is 100 %, so zooming in takes
    // one off.
    EXPECT_EQ(v.ZoomIndex, before - 1);
    EXPECT_EQ(v.MagnifierPage, 1);
    // The two offsets have opposite signs: the vertical one is zero or below, the horizontal one
    // zero or above.
    EXPECT_LE(v.view_offset_y(), 0);
    EXPECT_GE(v.view_offset_x(), 0);
}

TEST_F(ScoreView, MultiPageCommandsAndTheGapBetweenThem)
{
    ASSERT_EQ(run_script(tune), script_run_ok);
    CNotarionView& v = make(CNotarionView::Role::page_view);
    v.resize(1200, 700);
    output_mode = OutputMode::paged;
    v.OnViewModeEntered();
    // This first paint lays the score out. The commands below rearrange the finished pages, so
    // each asks for no more than the stored layout.
    paint();
    for (const MultiPageChoice& c : multi_page_choices) {
        SCOPED_TRACE(c.command);
        EXPECT_TRUE(v.OnCommand(c.command));
        EXPECT_EQ(v.grid.PageLayoutMode, page_layout_multi);
        EXPECT_EQ(v.grid.PagesPerScreen, c.pages);
        EXPECT_EQ(v.grid.PageScrollLock, 3);
        EXPECT_EQ(v.MultiPageOn, 1);
        EXPECT_FLOAT_EQ(v.zoom(), v.grid.PageScale);
        EXPECT_EQ(RedrawState, RedrawRequest::stored_layout);
        paint();
    }
    // 32929 is no command: nothing changes.
    const PageGrid before = v.grid;
    // The return value is true here as well, so it does not tell whether a page choice was made;
    // the grid has to be compared.
    EXPECT_TRUE(v.OnCommand(32929));
    EXPECT_EQ(v.grid.PagesPerScreen, before.PagesPerScreen);
    EXPECT_TRUE(v.OnCommand(score_view_cmd::single_page));
    EXPECT_EQ(v.grid.PageLayoutMode, page_layout_grid);
    EXPECT_EQ(v.MultiPageOn, 0);
}

TEST_F(ScoreView, ALateEndOfPlaybackIsIgnoredWhileThePlayerRuns)
{
    CNotarionView& v = screen(no_lyrics);
    v.PlayCursorX = 120;
    // The tag names one playback. The cursor is cleared when the player is idle and the tag
    // matches; the three messages below break the first condition, then the second, then neither.
    const lorv::MessageWParam tag = midi_player.PlaybackTag();
    midi_player.idle.store(false);
    v.OnMessage(kScoreViewPlayEnded, tag, 0);
    EXPECT_EQ(v.PlayCursorX, 120);
    midi_player.idle.store(true);
    v.OnMessage(kScoreViewPlayEnded, tag + 1, 0);
    EXPECT_EQ(v.PlayCursorX, 120) << "the end of another playback";
    v.OnMessage(kScoreViewPlayEnded, tag, 0);
    EXPECT_EQ(v.PlayCursorX, -1);
    // A play position moves the cursor forward only.
    paint();
    const auto s = row_symbols(0);
    ASSERT_GT(s.size(), 6u);
    v.OnPlayPosition(0, 6);
    const float at6 = v.PlayCursorX;
    // A symbol's x is measured in the row, and the cursor adds the margin for the voice names.
    EXPECT_FLOAT_EQ(at6, s[6].x + name_margin_width);
    v.OnPlayPosition(0, 5);
    EXPECT_FLOAT_EQ(v.PlayCursorX, at6);
    v.OnPlayPosition(0, 999);   // outside the row
    EXPECT_FLOAT_EQ(v.PlayCursorX, at6);
}

TEST_F(ScoreView, MidiPortIsReadWholeAndWrittenWhenEmpty)
{
    // "12" is the telling case: reading one character alone would give device 1.
    const struct {
        const char* stored;
        int device;
    } cases[] = {{"12", 12}, {"3", 3}, {"0", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        lorv::write_profile_string("MIDISECTION", "MIDIPORT", c.stored);
        device_set_ = -1;
        make(CNotarionView::Role::screen_edit).OnInitialUpdate();
        EXPECT_EQ(device_set_, c.device);
        EXPECT_EQ(midi_player.DeviceIndex(), static_cast<unsigned>(c.device));
    }
    // With nothing stored, the view asks the service for the device, which answers 3, and writes
    // that to the profile. The setter must not be called, so device_set_ keeps its -1.
    lorv::write_profile_string("MIDISECTION", "MIDIPORT", "");
    device_set_ = -1;
    make(CNotarionView::Role::screen_edit).OnInitialUpdate();
    EXPECT_EQ(device_set_, -1);
    EXPECT_EQ(lorv::profile_string("MIDISECTION", "MIDIPORT", ""), "3");
    // The player outlives the test, so its device goes back to 0 for those that follow.
    midi_player.SetDeviceIndex(0);
}

TEST_F(ScoreView, ScrollingToASymbolShowsIt)
{
    CNotarionView& v = screen(no_lyrics);
    // Made narrow so that the row does not fit and the view has to scroll.
    v.resize(200, 200);
    paint();
    const auto s = row_symbols(0);
    const int last = static_cast<int>(s.size()) - 1;
    const float width = static_cast<float>(v.client_size().width());
    // A symbol counts as visible with 10 units to spare on both sides. With offset 0 and a width
    // of 200 that means x from 10 to 190. The offset is read anew at each call.
    auto visible = [&](int i) {
        const float x = s[static_cast<std::size_t>(i)].x + name_margin_width;
        return v.view_offset_x() + width >= x + 10 && x - 10 >= v.view_offset_x();
    };
    v.ScrollToSymbol(0, last);
    EXPECT_TRUE(visible(last));
    // Back to the first symbol: the window moves left until it shows.
    v.ScrollToSymbol(0, 3);
    // A symbol near the row's start may lie closer than 10 to the left edge, and the window cannot
    // go below 0 to make room, so offset 0 passes too.
    EXPECT_TRUE(visible(3) || v.view_offset_x() == 0);
    EXPECT_GE(v.view_offset_x(), 0);
    // Indexes outside the row change nothing.
    const float at = v.view_offset_x();
    v.ScrollToSymbol(0, last + 5);
    v.ScrollToSymbol(0, -1);
    EXPECT_EQ(v.view_offset_x(), at);
}

TEST_F(ScoreView, CaretTakenFromTheScriptCaret)
{
    const struct {
        const char* name;
        const char* script;
        std::pair<int, int> script_caret;
        int voice_index;   // -1: the caret stays where screen editing put it
    } cases[] = {
        {"on the second note", no_lyrics, {2, 5}, 1},
        {"in the header: the nearest music line", no_lyrics, {0, 1}, 0},
        {"no music line at all", "X:1\r\nT:Row\r\nK:C\r\n", {0, 1}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script_caret_ = c.script_caret;
        screen(c.script);
        // As the frame leaves it when screen editing is entered.
        EditState.EditRow = voice_count > 0 ? 0 : -1;
        EditState.CaretIndex = EditState.SelStart = EditState.SelEnd = 0;
        EditState.CaretInputKind = 1;
        EditState.CaretFromScriptPending = 1;
        paint();
        // The request is cleared even when no music line was found, so it is not tried again at
        // later paints.
        EXPECT_EQ(EditState.CaretFromScriptPending, 0);
        if (c.voice_index < 0) {
            EXPECT_EQ(EditState.CaretIndex, 0);
            continue;
        }
        EXPECT_EQ(EditState.EditRow, 0);
        // The voice index becomes a column of the displayed row by adding the row's offset. The
        // selection start follows the caret, and no single head is chosen.
        EXPECT_EQ(EditState.CaretIndex, c.voice_index + DisplayOffset(0));
        EXPECT_EQ(EditState.SelStart, EditState.CaretIndex);
        EXPECT_EQ(EditState.CaretHead, -1);
    }
}

TEST_F(ScoreView, CaretShowsWithFocusOnARowAndOnSyllables)
{
    CNotarionView& v = screen(tune);
    paint();
    const auto s = row_symbols(0);
    int note = -1;
    for (int i = 0; i < static_cast<int>(s.size()) && note < 0; ++i)
        if (s[static_cast<std::size_t>(i)].type == NOTE)
            note = i;
    ASSERT_GE(note, 0);
    const struct {
        const char* name;
        int focus, row, kind, lyric_line;
        bool shown;
    } cases[] = {
        {"staff caret", 1, 0, 1, 0, true},    {"without focus", 0, 0, 1, 0, false},
        {"no caret row", 1, -1, 1, 0, false}, {"no input kind", 1, 0, 0, 0, false},
        {"on a syllable", 1, 0, 4, 0, true},  {"on a lyric line the voice lacks", 1, 0, 4, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        v.HasFocus = c.focus;
        EditState.EditRow = c.row;
        EditState.CaretIndex = note;
        EditState.CaretInputKind = c.kind;
        EditState.CaretLyricLine = c.lyric_line;
        v.UpdateCaret();
        EXPECT_EQ(v.caret_shown(), c.shown);
        if (!c.shown || c.kind != 1)
            continue;
        CaretRect r;
        v.ApplyPlacement();
        ASSERT_TRUE(SymbolCaretRect(0, note, r));
        EXPECT_EQ(v.CaretX, r.x);
        EXPECT_EQ(v.CaretHeight, r.height);
        // The caret is painted two pixels wide in its own colour, with a
        // triangle at each end, so it never reads as a bar line.
        const QImage image = paint();
        const QRgb caret = CNotarionView::caret_colour & 0xFFFFFF;
        EXPECT_EQ(image.pixel(v.CaretX + 1, v.CaretY + v.CaretHeight / 2) & 0xFFFFFF, caret);
        // The stem covers CaretX and the column after it. This point and the next lie outside the
        // stem, so just the triangles at the top and bottom can colour them.
        EXPECT_EQ(image.pixel(v.CaretX - 2, v.CaretY) & 0xFFFFFF, caret);
        EXPECT_EQ(image.pixel(v.CaretX + 4, v.CaretY + v.CaretHeight) & 0xFFFFFF, caret);
    }
}

}   // namespace
