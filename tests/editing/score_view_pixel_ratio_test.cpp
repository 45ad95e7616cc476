// The score views on high-density screens: the widget painted into a picture
// of device pixel ratio 1, 1.5 or 2 (the paint the window makes on such a
// screen) shows the score at device resolution, and a click on a note that
// the picture shows selects that note.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>

#include "editing/edit_tool_state.h"
#include "editing/hit_tests.h"
#include "editing/score_input.h"
#include "editing/score_input_commands.h"
#include "editing/score_view.h"
#include "editing/score_view_input.h"
#include "engine/edit_state.h"
#include "notation/engine_flags.h"
#include "notation/hook_guard.h"
#include "notation/score.h"
#include "notation/symbol_writer.h"
#include "platform/app_settings.h"
#include "platform/device_pixels.h"
#include "platform/text_buffer.h"
#include "render/geometry.h"
#include "render/layout_geometry.h"
#include "render/output.h"
#include "tests/editing/score_view_fixture.h"
#include "tests/engine_state_fixture.h"
#include "tests/pixel_ratio_child.h"

namespace {

const char* const script =
    "X:1\r\nT:Row\r\nM:4/4\r\nL:1/8\r\nK:C\r\nC2 E G c2 B A|(G F) E D C4|\r\nw: la li lo lu sa so si do re mi\r\n";

bool white(QRgb p) { return qRed(p) > 250 && qGreen(p) > 250 && qBlue(p) > 250; }

// The widget's own paint into a picture of that ratio.
QImage paint_at(QWidget& widget, qreal ratio)
{
    QImage image(lorv::device_pixels(widget.size(), ratio), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    widget.render(&image);
    image.setDevicePixelRatio(1);
    return image;
}

struct Detail {
    int inked_blocks = 0;   // aligned 2 x 2 blocks with ink
    int flat_blocks = 0;    // of them, those of one colour
    QRect ink;              // bounding box of ink
};

// Ink is what is darker than the paper inside area.
Detail detail_in(const QImage& image, const QRect& area)
{
    Detail d;
    const QRect a = area.intersected(image.rect());
    for (int y = a.top(); y < a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            if (!white(image.pixel(x, y)))
                d.ink |= QRect(x, y, 1, 1);
    for (int y = a.top() & ~1; y + 1 <= a.bottom(); y += 2)
        for (int x = a.left() & ~1; x + 1 <= a.right(); x += 2) {
            const QRgb p[4] = {image.pixel(x, y), image.pixel(x + 1, y), image.pixel(x, y + 1),
                               image.pixel(x + 1, y + 1)};
            if (std::all_of(p, p + 4, white))
                continue;
            ++d.inked_blocks;
            if (std::all_of(p, p + 4, [&](QRgb q) { return q == p[0]; }))
                ++d.flat_blocks;
        }
    return d;
}

// Bounding box of the pixels that differ.
QRect changed(const QImage& a, const QImage& b)
{
    QRect r;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                r |= QRect(x, y, 1, 1);
    return r;
}

class PixelRatio : public ScoreViewTest {
protected:
    void SetUp() override
    {
        ScoreViewTest::SetUp();
        ResetEditToolState();
        register_score_input();
        ASSERT_TRUE(buffer_.LoadFromText(script));
        scope_ = std::make_unique<ScriptEditBufferScope>(&buffer_);
    }
    void TearDown() override
    {
        view_.reset();
        scope_.reset();
        ResetEditToolState();
        ScoreViewTest::TearDown();
    }
    CNotarionView& screen_edit()
    {
        EXPECT_EQ(run_script(buffer_, LineBreaking::one_line), script_run_ok);
        for (int v = 0; v < voice_count; ++v)
            append_staff_end(v);
        CNotarionView::Services services;
        services.render_quality = [] { return 1; };   // factor 4
        view_ = std::make_unique<CNotarionView>(CNotarionView::Role::screen_edit, services);
        view_->resize(640, 200);
        output_mode = OutputMode::continuous;
        view_->OnViewModeEntered();
        return *view_;
    }
    CNotarionView& page_view()
    {
        EXPECT_EQ(run_script(buffer_), script_run_ok);
        CNotarionView::Services services;
        services.render_quality = [] { return 1; };
        view_ = std::make_unique<CNotarionView>(CNotarionView::Role::page_view, services);
        view_->resize(700, 500);
        output_mode = OutputMode::paged;
        view_->OnViewModeEntered();
        view_->OnZoomComboChanged(4);   // 75 %
        return *view_;
    }
    // Device pixel of the head of display index d of row 0 at ratio.
    QPoint head_at(int d, qreal ratio)
    {
        view_->ApplyPlacement(static_cast<float>(ratio));
        const SymbolRecord& s = row_symbols(0)[static_cast<std::size_t>(d)];
        int x = 0, y = 0;
        RowUserToDevice(0, s.x + s.heads[0].x_offset, 3.0f * static_cast<float>(s.heads[0].pitch) - 54, x, y);
        view_->ApplyPlacement();
        return {x, y};
    }

    HookGuard<ScoreViewInput> input_{score_view_input()};
    CCrystalTextBuffer buffer_;
    std::unique_ptr<ScriptEditBufferScope> scope_;
    std::unique_ptr<CNotarionView> view_;
};

// At ratio 2 each logical pixel is 2 x 2 device pixels: a picture enlarged
// from the logical size has (almost) every inked block of one colour, a
// picture drawn in device pixels has edges inside the blocks. Its ink also
// covers twice the logical extent, not more and not shifted.
TEST_F(PixelRatio, ScreenEditDrawsFineDetailInDevicePixels)
{
    CNotarionView& v = screen_edit();
    const QImage one = paint_at(v, 1);
    const QImage two = paint_at(v, 2);
    ASSERT_EQ(two.size(), one.size() * 2);
    // The score, without the scroll bar that Qt draws.
    const QRect client(QPoint(0, 0), v.client_size());
    const Detail d1 = detail_in(one, client);
    const Detail d2 = detail_in(two, QRect(QPoint(0, 0), client.size() * 2));
    ASSERT_GT(d2.inked_blocks, 500);
    const double flat = static_cast<double>(d2.flat_blocks) / d2.inked_blocks;
    EXPECT_LT(flat, 0.7) << d2.flat_blocks << " of " << d2.inked_blocks << " inked blocks are one colour";
    EXPECT_NEAR(d2.ink.left(), 2 * d1.ink.left(), 3);
    EXPECT_NEAR(d2.ink.right(), 2 * d1.ink.right(), 3);
    EXPECT_NEAR(d2.ink.top(), 2 * d1.ink.top(), 3);
    EXPECT_NEAR(d2.ink.bottom(), 2 * d1.ink.bottom(), 3);
    // The picture stays current: a repaint at the same ratio draws the same.
    EXPECT_EQ(RedrawState, RedrawRequest::current);
    EXPECT_EQ(paint_at(v, 2), two);
}

TEST_F(PixelRatio, PageViewDrawsFineDetailInDevicePixels)
{
    CNotarionView& v = page_view();
    paint_at(v, 1);   // the pages laid out
    const QImage one = paint_at(v, 1);
    const QImage two = paint_at(v, 2);
    ASSERT_EQ(page_count(), 1);
    v.ApplyPlacement();
    const QSize c = v.client_size();
    const PageRect r1 = GetPageRect(v.grid, 1, PageRect{0, 0, c.width(), c.height()});
    ASSERT_FALSE(r1.empty());
    // The top of the page, with the heading and the music, clear of the page's
    // edge and of the page picture's flat fill lower down.
    const QRect page1(r1.left + 4, r1.top + 4, r1.right - r1.left - 8, (r1.bottom - r1.top) / 4);
    const QRect page2(2 * page1.left(), 2 * page1.top(), 2 * page1.width(), 2 * page1.height());
    // Paper in device pixels where the logical picture has it, ground around it.
    EXPECT_TRUE(white(two.pixel(page2.topLeft())));
    EXPECT_TRUE(white(two.pixel(page2.bottomRight())));
    EXPECT_EQ(qRed(two.pixel(2, 2)), 150);
    const Detail d1 = detail_in(one, page1);
    const Detail d2 = detail_in(two, page2);
    ASSERT_GT(d2.inked_blocks, 500);
    const double flat = static_cast<double>(d2.flat_blocks) / d2.inked_blocks;
    EXPECT_LT(flat, 0.7) << d2.flat_blocks << " of " << d2.inked_blocks << " inked blocks are one colour";
    EXPECT_NEAR(d2.ink.left(), 2 * d1.ink.left(), 3);
    EXPECT_NEAR(d2.ink.right(), 2 * d1.ink.right(), 3);
    EXPECT_NEAR(d2.ink.top(), 2 * d1.ink.top(), 3);
    EXPECT_NEAR(d2.ink.bottom(), 2 * d1.ink.bottom(), 3);
}

// At fractional ratios the page's picture fills its rectangle in device
// pixels to the edge: paper inside every edge, the ground just outside, the
// shadow past the right and bottom edges, and no seam of ground or shadow in
// the page.
TEST_F(PixelRatio, PagesFillTheirRectanglesAtFractionalRatios)
{
    CNotarionView& v = page_view();
    paint_at(v, 1);   // the zoom's redraw, then the pages laid out
    paint_at(v, 1);
    ASSERT_EQ(page_count(), 1);
    for (const qreal ratio : {1.25, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        RequestRedraw(RedrawRequest::stored_layout);
        const QImage image = paint_at(v, ratio);
        v.ApplyPlacement();
        const QSize c = lorv::device_pixels(v.client_size(), ratio);
        const PageRect r = GetPageRect(v.grid, 1, PageRect{0, 0, c.width(), c.height()}, static_cast<float>(ratio));
        ASSERT_FALSE(r.empty());
        const int mid_x = (r.left + r.right) / 2, mid_y = (r.top + r.bottom) / 2;
        for (const QPoint inside : {QPoint(r.left, mid_y), QPoint(r.right - 1, mid_y), QPoint(mid_x, r.top),
                                    QPoint(mid_x, r.bottom - 1), QPoint(r.left, r.top), QPoint(r.right - 1, r.top)}) {
            EXPECT_TRUE(white(image.pixel(inside))) << inside.x() << ", " << inside.y();
        }
        EXPECT_EQ(qRed(image.pixel(r.left - 1, mid_y)), 150);
        EXPECT_EQ(qRed(image.pixel(mid_x, r.top - 1)), 150);
        EXPECT_EQ(image.pixel(r.right + 1, mid_y), qRgb(0, 0, 0)) << "the shadow";
        // No column of ground or shadow inside the page.
        int seams = 0;
        for (int x = r.left; x < r.right; ++x) {
            bool paper_somewhere = false;
            for (int y = r.top; y < r.bottom && !paper_somewhere; y += 7)
                paper_somewhere = white(image.pixel(x, y));
            seams += paper_somewhere ? 0 : 1;
        }
        EXPECT_EQ(seams, 0);
    }
}

// A click where the picture shows a note head selects that head, and the
// selection drawn over the picture lies on the head, at every ratio.
TEST_F(PixelRatio, ClickOnANoteSelectsItAtEachRatio)
{
    CNotarionView& v = screen_edit();
    v.OnCommand(palette_cmd::tool_select);
    paint_at(v, 1);   // the layout
    int note = -1;
    const auto row = row_symbols(0);
    for (int i = 1; i < static_cast<int>(row.size()) && note < 0; ++i)
        if (row[static_cast<std::size_t>(i)].type == NOTE && i > 3)
            note = i;
    ASSERT_GT(note, 0);
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        EditState.CaretHead = -1;
        EditState.CaretIndex = 0;
        SetSelection(0, 0, 0);
        RequestRedraw(RedrawRequest::selection);
        const QImage before = paint_at(v, ratio);
        const QPoint head = head_at(note, ratio);
        // The picture has the head where the layout puts it at this ratio.
        int inked = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                inked += white(before.pixel(head + QPoint(dx, dy))) ? 0 : 1;
        EXPECT_GE(inked, 8) << "no head at " << head.x() << ", " << head.y();

        const QPoint logical(static_cast<int>(std::lround(head.x() / ratio)),
                             static_cast<int>(std::lround(head.y() / ratio)));
        QTest::mouseClick(&v, Qt::LeftButton, {}, logical);
        EXPECT_EQ(EditState.EditRow, 0);
        EXPECT_EQ(EditState.CaretIndex, note);
        EXPECT_EQ(EditState.CaretHead, 0);
        ASSERT_TRUE(HasHeadSelection());

        // The inverted rectangle is centred on the head, and the caret stands
        // on the device column of its place between the symbols.
        v.HasFocus = 0;
        v.UpdateCaret();
        const QImage after = paint_at(v, ratio);
        v.HasFocus = 1;
        v.UpdateCaret();
        const QImage with_caret = paint_at(v, ratio);
        v.HasFocus = 0;
        v.UpdateCaret();
        const QRect selection = changed(before, after);
        ASSERT_FALSE(selection.isEmpty());
        EXPECT_NEAR((selection.left() + selection.right()) / 2.0, head.x(), 1.5);
        EXPECT_NEAR((selection.top() + selection.bottom()) / 2.0, head.y(), 1.5);
        EXPECT_NEAR(selection.width(), 9 * ratio, 2 * ratio) << "the rectangle's size in device pixels";
        const QRect caret = changed(after, with_caret);
        ASSERT_FALSE(caret.isEmpty());
        v.ApplyPlacement(static_cast<float>(ratio));
        int x = 0, y = 0;
        RowUserToDevice(0, (row[static_cast<std::size_t>(note - 1)].x + row[static_cast<std::size_t>(note)].x) / 2, 0,
                        x, y);
        v.ApplyPlacement();
        // Its stem, on the middle row (the cross-pieces at its ends reach
        // further out).
        const int middle = caret.center().y();
        int stem = -1;
        for (int px = caret.left(); px <= caret.right() && stem < 0; ++px)
            if (after.pixel(px, middle) != with_caret.pixel(px, middle))
                stem = px;
        EXPECT_EQ(stem, x);
        EXPECT_NEAR(caret.height(), 24 * ratio + 2 * std::max(1L, std::lround(ratio)), 2);
    }
}

// The same on a screen started at ratio 1.5: the window's own picture (as
// the backing store takes it) has the screen's pixels, and the note it shows
// is where a click selects it.
TEST_F(PixelRatio, AWindowOnAScaledScreen)
{
    if (lorv_test::child_ratio() == 0)
        return lorv_test::run_at_ratio(1.5);
    CNotarionView& v = screen_edit();
    v.OnCommand(palette_cmd::tool_select);
    ASSERT_EQ(v.devicePixelRatioF(), 1.5);
    v.grab();   // the layout
    int note = -1;
    const auto row = row_symbols(0);
    for (int i = 4; i < static_cast<int>(row.size()) && note < 0; ++i)
        if (row[static_cast<std::size_t>(i)].type == NOTE)
            note = i;
    ASSERT_GT(note, 0);
    const QImage shot = v.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), lorv::device_pixels(v.size(), 1.5));
    const QPoint head = head_at(note, 1.5);
    EXPECT_FALSE(white(shot.pixel(head)));
    const QPoint logical(static_cast<int>(std::lround(head.x() / 1.5)), static_cast<int>(std::lround(head.y() / 1.5)));
    QTest::mouseClick(&v, Qt::LeftButton, {}, logical);
    EXPECT_EQ(EditState.CaretIndex, note);
    EXPECT_EQ(EditState.CaretHead, 0);
    const QImage selected = v.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect inverted = changed(shot, selected);
    ASSERT_FALSE(inverted.isEmpty());
    EXPECT_NEAR((inverted.left() + inverted.right()) / 2.0, head.x(), 1.5);
}

}   // namespace
