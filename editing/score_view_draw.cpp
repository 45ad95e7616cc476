// The score view's drawing: the renderer's scene, the cached picture of the
// window and the overlays drawn over it.
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "editing/hit_tests.h"
#include "editing/score_view.h"
#include "engine/edit_state.h"
#include "notation/engine_flags.h"
#include "notation/format.h"
#include "notation/score.h"
#include "platform/device_context_painter.h"
#include "platform/device_pixels.h"
#include "render/graphics.h"
#include "render/layout_geometry.h"
#include "render/output.h"
#include "render/score_layout.h"

namespace {

constexpr lorv::Rgb ground{150, 150, 150};

// barsperstaff of the three format records, each put back as it was: the
// continuous row must not break by bar count, and the script's value must
// never reach the user's format.
class BarsPerStaffOff {
public:
    // With active false neither the constructor nor the destructor touches the format records.
    // With it true the zeros last until the enclosing scope is left, also when an exception leaves
    // it.
    explicit BarsPerStaffOff(bool active) : active_(active)
    {
        if (!active_)
            return;
        for (int i = 0; i < 3; ++i) {
            saved_[i] = record(i).barsperstaff;
            record(i).barsperstaff = 0;
        }
    }
    ~BarsPerStaffOff()
    {
        if (active_)
            for (int i = 0; i < 3; ++i)
                record(i).barsperstaff = saved_[i];
    }
    BarsPerStaffOff(const BarsPerStaffOff&) = delete;
    BarsPerStaffOff& operator=(const BarsPerStaffOff&) = delete;

private:
    static FormatParams& record(int i) { return i == 0 ? saved_format : i == 1 ? script_format : current_format; }
    bool active_;
    int saved_[3] = {};
};

void blit(lorv::DeviceContext& dc, const lorv::BitmapRef& picture, lorv::Point at)
{
    if (!picture)
        return;
    lorv::ImageDeviceContext source(picture);
    dc.bit_blt(at, lorv::Size{picture->image.width(), picture->image.height()}, &source, lorv::Point{0, 0},
               lorv::RasterOp::SrcCopy);
}

void line(lorv::DeviceContext& dc, int x0, int y0, int x1, int y1)
{
    dc.move_to(lorv::Point{x0, y0});
    dc.line_to(lorv::Point{x1, y1});
}

}   // namespace

int CNotarionView::render_factor() const
{
    return RenderFactorAt(services_.render_quality ? services_.render_quality() : 0, pixel_ratio_);
}

void CNotarionView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The cached picture and everything over it are drawn in device pixels,
    // so that a high-density screen shows the score at its own resolution.
    const lorv::DevicePixelPainting device(painter);
    // The destructor puts pixel_ratio_ back to 1 however the paint ends, so code that runs between
    // paints does not find the screen's ratio there.
    struct RatioOfPaint {
        float& ratio;
        ~RatioOfPaint() { ratio = 1; }
    } ratio_of_paint{pixel_ratio_};
    pixel_ratio_ = static_cast<float>(device.ratio());
    const QSize c = lorv::device_pixels(client_size(), device.ratio());
    lorv::WidgetDeviceContext dc(&painter, lorv::Rect{0, 0, c.width(), c.height()});
    // The caret placed while drawing is painted here; it asks for no paint.
    painting_ = true;
    OnDraw(dc);
    painting_ = false;
    paint_caret(dc);
    ApplyPlacement();
}

void CNotarionView::OnDraw(lorv::DeviceContext& dc)
{
    const bool screen = output_mode == OutputMode::continuous;
    CurrentScoreView = this;
    if (start_at_origin_) {
        // The first drawing starts at the score's origin.
        off_x_ = off_y_ = 0;
        start_at_origin_ = false;
    }
    const lorv::Rect clip = dc.clip_box();
    {
        // The guard's block ends before the caret is handled: the zeroed bar counts cover the
        // drawing alone, and the format records hold their own values again when UpdateCaret and
        // the chord panel run.
        const BarsPerStaffOff bars(screen);
        ApplyPlacement();
        if (screen)
            draw_screen_edit(dc, clip);
        else
            draw_page_view(dc, clip);
    }
    if (screen && EditState.CaretFromScriptPending)
        take_caret_from_script();
    UpdateCaret();
    if (ChordPanel)
        UpdateChordPanel();
}

// The requests form a ladder: layout computes rows and renders them, stored_layout renders the
// rows that exist, selection and current reuse the cached picture. The overlays are drawn anew on
// every call, so a changed selection or play cursor needs no rendering.
void CNotarionView::draw_screen_edit(lorv::DeviceContext& dc, const lorv::Rect& clip)
{
    // A picture of another size (or none) cannot be repainted from.
    const bool picture_fits =
        ScreenBitmap && ScreenBitmap->image.width() == clip.width() && ScreenBitmap->image.height() == clip.height();
    // Existing rows can be rendered again as they are; with no rows a full layout is needed first.
    // A window grown from 800 to 900 pixels takes the stored_layout way once there are rows.
    if ((RedrawState == RedrawRequest::selection || RedrawState == RedrawRequest::current) && !picture_fits)
        RedrawState = row_count() > 0 ? RedrawRequest::stored_layout : RedrawRequest::layout;
    if (RedrawState == RedrawRequest::layout || RedrawState == RedrawRequest::stored_layout) {
        const bool new_layout = RedrawState == RedrawRequest::layout;
        // If Render hands back no picture, ScreenBitmap stays null: the blit below then does
        // nothing, and a later paint finds no fitting picture and renders again.
        ScreenBitmap = nullptr;
        const int sel_start = EditState.SelStart, sel_end = EditState.SelEnd;
        // The picture is rendered with no selection in the edit state, because draw_overlays
        // inverts the selection on top of it. A selection drawn into the cache would stay there
        // after the user moved it.
        EditState.SelStart = EditState.SelEnd = -1;
        SetFactor(render_factor());
        Set16BitShifts(0, 0, 0);
        ps_setrgbcolor(0, 0, 0);
        SetOutputRect(clip.left, clip.top, clip.right, clip.bottom);
        dc.set_bk_color(lorv::rgb_white);
        lorv::BitmapRef picture;
        Render(dc, picture, 0);
        ScreenBitmap = picture;
        SetFactor(1);
        EditState.SelStart = sel_start;
        EditState.SelEnd = sel_end;
        // An undo may have taken symbols or voices away under the caret.
        if (new_layout)
            ClampEditStateToLayout();
        // Set after Render, because DrawScene reads RedrawState. From here a fresh picture reaches
        // the window by the same blit as a cached one.
        RedrawState = RedrawRequest::current;
    }
    if (RedrawState == RedrawRequest::selection || RedrawState == RedrawRequest::current)
        blit(dc, ScreenBitmap, lorv::Point{clip.left, clip.top});
    draw_overlays(dc);
}

void CNotarionView::draw_overlays(lorv::DeviceContext& dc)
{
    // The overlays are placed at the screen's ratio to match the picture's device pixels; the
    // plain placement comes back at the end of the method.
    ApplyPlacement(pixel_ratio_);
    // Selection: a range wins over a head.
    DeviceBox box;
    if (HasRangeSelection())
        box = RangeSelectionRect();
    else if (HasHeadSelection())
        box = HeadSelectionRect();
    // A default box means nothing is selected. The box names its last column and row, while the
    // rectangle ends one past them, so 10..19 becomes 10..20.
    if (!(box == DeviceBox{}))
        dc.invert_rect(lorv::Rect{box.left, box.top, box.right + 1, box.bottom + 1});

    // Lyric guides in the row that shows each voice.
    lorv::PenRef previous = dc.select_pen(lorv::create_pen(lorv::PenStyle::Dot, 1, lorv::Rgb{0, 0, 255}));
    for (int r = 0; r < row_count(); ++r) {
        const int v = EditRowVoice(r);
        if (v < 0)
            continue;
        // The count is held to the number of verse_y slots, since it limits the index below.
        const int lines = std::clamp(voice_table[v].verse_count, 0, verse_y_count);
        for (int l = 0; l < lines; ++l) {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            RowUserToDevice(r, 0, voice_table[v].verse_y[l], x0, y0);
            RowUserToDevice(r, voice_table[v].line_end_x, voice_table[v].verse_y[l], x1, y1);
            line(dc, x0, y0, x1, y1);
        }
    }
    // Play cursor, from the top to the bottom of the last row.
    if (PlayCursorX > 0 && row_count() > 0) {
        const int width = std::max(1, static_cast<int>(pixel_ratio_));
        dc.select_pen(lorv::create_pen(lorv::PenStyle::Solid, width, lorv::Rgb{255, 0, 0}));
        const float tx = graphics.trans_x, ty = graphics.trans_y;
        // PlayCursorX and bottom_y are turned into device positions with no translation; one left
        // in graphics would shift the line. Both ends must be computed before the old values
        // return.
        graphics.trans_x = graphics.trans_y = 0;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ps_user_to_device(PlayCursorX, 0, x0, y0);
        ps_user_to_device(PlayCursorX, row_origin(row_count() - 1).bottom_y, x1, y1);
        graphics.trans_x = tx;
        graphics.trans_y = ty;
        line(dc, x0, y0, x1, y1);
    }
    dc.select_pen(previous);
    ApplyPlacement();
}

int CNotarionView::page_count_shown() const { return page_count(); }

// Each stage falls into the next: layout paginates and arranges the grid, stored_layout draws the
// pages to be shown into one window picture, and the last line copies that picture to the window.
void CNotarionView::draw_page_view(lorv::DeviceContext& dc, const lorv::Rect& clip)
{
    const bool picture_fits =
        ScreenBitmap && ScreenBitmap->image.width() == clip.width() && ScreenBitmap->image.height() == clip.height();
    const bool drawing_pending = RedrawState == RedrawRequest::layout || RedrawState == RedrawRequest::stored_layout;
    // A pending request is kept, so a wanted layout is not weakened to a mere redraw. Without
    // pages there is nothing stored to draw and the score must be paginated first.
    if (!drawing_pending && (!picture_fits || page_count() == 0))
        RedrawState = page_count() == 0 ? RedrawRequest::layout : RedrawRequest::stored_layout;
    if (RedrawState == RedrawRequest::layout) {
        // The order matters: the scroll ranges come from the page count that paginate produces and
        // from the cell sizes that the arranging puts into grid.
        paginate(dc, current_placement());
        const QSize c = client_size();
        if (grid.PageLayoutMode == page_layout_multi) {
            ArrangeMultiPage(c.width(), c.height(), current_format.pagewidth, current_format.pageheight);
            zoom_ = grid.PageScale > 0 ? grid.PageScale : zoom_;
        } else {
            ArrangePages(c.width(), c.height(), current_format.pagewidth, current_format.pageheight, zoom_);
        }
        UpdateScrollBars();
        ApplyPlacement();
        RedrawState = RedrawRequest::stored_layout;
    }
    if (RedrawState == RedrawRequest::stored_layout) {
        ScreenBitmap = lorv::create_bitmap(std::max(clip.width(), 1), std::max(clip.height(), 1), 32);
        lorv::ImageDeviceContext screen_dc(ScreenBitmap);
        screen_dc.fill_rect(lorv::Rect{0, 0, clip.width(), clip.height()}, lorv::create_solid_brush(ground));
        // Makes DrawScene draw current_page alone rather than the whole score for each page
        // rectangle.
        single_page_ = true;
        const float saved_x = off_x_, saved_y = off_y_;
        Set16BitShifts(0, 0, 0);
        ps_setrgbcolor(0, 0, 0);
        const int pages = page_count();
        int first = 1, last = pages;
        if (grid.PageLayoutMode == page_layout_multi) {
            first = std::max(grid.FirstPageShown, 1);
            // With FirstPageShown 5, PagesPerScreen 4 and 6 pages, first is 5 and last is min(8,
            // 6), so the screen shows pages 5 and 6.
            last = std::min(first + grid.PagesPerScreen - 1, pages);
        }
        const PageRect area{clip.left, clip.top, clip.right, clip.bottom};
        for (int p = first; p <= last; ++p) {
            PagedLayout.current_page = p;
            // The page drawn before left its own offsets in graphics, so the scroll offsets are
            // put back before this page's rectangle is worked out.
            graphics.view_off_x = saved_x;
            graphics.view_off_y = saved_y;
            const PageRect r = GetPageRect(grid, p, area, pixel_ratio_);
            SetOutputRect(r.left, r.top, r.right, r.bottom);
            if (r.empty())
                continue;
            TranslateToPage(grid, p, 1);
            graphics.view_off_x += saved_x;
            graphics.view_off_y += saved_y;
            SetFactor(render_factor());
            const int gap_x = static_cast<int>(static_cast<float>(grid.PageGapX) * pixel_ratio_);
            const int gap_y = static_cast<int>(static_cast<float>(grid.PageGapY) * pixel_ratio_);
            // A black rectangle shifted by the gaps is painted before the page and shows as a
            // shadow where the page does not cover it: with an 8 pixel gap a page at 100..500 has
            // its shadow at 108..508. Subtracting clip turns window positions into positions in
            // the picture, which starts at 0, 0.
            screen_dc.fill_rect(lorv::Rect{r.left - clip.left + gap_x, r.top - clip.top + gap_y,
                                           r.right - clip.left + gap_x, r.bottom - clip.top + gap_y},
                                lorv::create_solid_brush(lorv::rgb_black));
            dc.set_bk_color(lorv::rgb_white);
            Render(dc, page_bitmap_, 0);
            if (page_bitmap_) {
                blit(screen_dc, page_bitmap_, lorv::Point{r.left - clip.left, r.top - clip.top});
            } else {
                // A target too shallow for a picture drew the page on itself.
            }
            page_bitmap_ = nullptr;
            SetFactor(1);
        }
        single_page_ = false;
        graphics.view_off_x = saved_x;
        graphics.view_off_y = saved_y;
        RedrawState = RedrawRequest::current;
    }
    blit(dc, ScreenBitmap, lorv::Point{clip.left, clip.top});
}

void CNotarionView::DrawScene(lorv::DeviceContext& dc)
{
    // The scene scales some of these members for the mask, so they are saved first and put back at
    // the end; otherwise the factors would pile up from one drawing to the next.
    const float zoom = graphics.zoom;
    const float off_x = graphics.view_off_x, off_y = graphics.view_off_y;
    const int window_width = graphics.window_width;
    const int pixel_grid = graphics.pixel_grid;
    graphics.dc = &dc;
    dc.set_bk_mode(lorv::BkMode::Transparent);
    ps_reset_gdi_objects();
    // Device lengths of the scene: the mask's sub-pixels of the screen's
    // device pixels.
    const int f = std::max(GetFactor(), 1);
    // With zoom 1, ratio 2 and f 3 the scene is drawn at zoom 6, and a window 800 units wide
    // becomes 800 * 2 * 3 = 4800.
    graphics.zoom = zoom * pixel_ratio_ * static_cast<float>(f);
    graphics.window_width = lorv::device_pixels(window_width, pixel_ratio_) * f;
    // The view shows pixels: its lines are drawn on whole ones.
    graphics.pixel_grid = f;
    ps_gsave();
    if (output_mode == OutputMode::continuous) {
        // The drawing methods move RedrawState on to current after Render has returned, so the
        // request still tells here whether the rows must be laid out anew.
        draw_continuous(dc, current_placement(),
                        RedrawState == RedrawRequest::layout ? ContinuousDraw::new_layout : ContinuousDraw::stored);
    } else if (single_page_) {
        draw_page(PagedLayout.current_page, dc, current_placement());
    } else {
        for (int p = 1; p <= page_count(); ++p)
            draw_page(p, dc, current_placement());
    }
    ps_grestore();
    // The objects are unselected while graphics.dc still points to the context.
    ps_unselect_gdi_objects();
    ps_reset_gdi_objects();
    graphics.dc = nullptr;
    graphics.window_width = window_width;
    graphics.pixel_grid = pixel_grid;
    graphics.zoom = zoom;
    graphics.view_off_x = off_x;
    graphics.view_off_y = off_y;
}
