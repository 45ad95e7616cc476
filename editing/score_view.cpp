// CNotarionView: construction, life cycle, messages, caret, chord panel and
// commands. Drawing is in score_view_draw.cpp, page geometry and scrolling in
// score_view_scroll.cpp.
#include "editing/score_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "chords/chord_shape.h"
#include "chords/dictionary.h"
#include "chords/score_chords.h"
#include "editing/decoration_dialogs.h"
#include "editing/edit_ops.h"
#include "editing/hit_tests.h"
#include "editing/play_view_commands.h"
#include "editing/score_input.h"
#include "editing/score_view_input.h"
#include "editing/text_entry_popup.h"
#include "engine/edit_state.h"
#include "engine/score_view_hooks.h"
#include "midi/play_commands.h"
#include "midi/playback.h"
#include "notation/engine_flags.h"
#include "notation/format.h"
#include "notation/score.h"
#include "platform/app_settings.h"
#include "platform/device_context_painter.h"
#include "platform/device_pixels.h"
#include "platform/numbers.h"
#include "render/graphics.h"
#include "render/layout_geometry.h"
#include "render/output.h"

// Runs the score window from creation to destruction: it turns Qt events, posted messages and
// command numbers into changes of zoom, scroll offsets, caret and page grid. A change is written
// to the view or to the shared engine records (EditState, graphics), then RequestRedraw stores
// what the next paint must do and schedules it. Input goes first to the handlers in
// score_view_input(), and the view's own reaction follows where a handler declines. RedrawState,
// ScreenBitmap and CurrentScoreView are shared by the views, so the constructor and destructor
// look after them. ApplyPlacement must run before geometry is measured, because the graphics layer
// holds the placement of one view at a time.
RedrawRequest RedrawState = RedrawRequest::layout;
lorv::BitmapRef ScreenBitmap;
CNotarionView* CurrentScoreView = nullptr;

namespace {

// Being local to the function, the list is built on first use, whatever the order of static
// initialisation. The constructor adds a view and the destructor removes it, so an empty list
// means that the last view is going.
std::vector<CNotarionView*>& live_views()
{
    static std::vector<CNotarionView*> views;
    return views;
}

}   // namespace

// One set of handlers serves every view, which is why each call passes the view along. A handler
// may be unset, and calling an empty std::function throws, so callers test it first.
ScoreViewInput& score_view_input()
{
    static ScoreViewInput input;
    return input;
}

int RenderFactorFor(int quality)
{
    switch (quality) {
    case 1:
        return 4;
    case 2:
        return 2;
    case 3:
        return 1;
    default:
        return 8;
    }
}

int RenderFactorAt(int quality, float pixel_ratio)
{
    const int factor = RenderFactorFor(quality);
    // From ratio 1.5 on, factor 4 in device pixels is as sharp as 8 (a mean
    // grey difference of 1.5 levels on the inked pixels) at a fifth of the
    // time; the mask of 8 would outgrow the allocator's reusable blocks there.
    return factor == 8 && pixel_ratio >= 1.5f ? 4 : factor;
}

// The word is overwritten, not merged, so the last request before a paint decides what that paint
// does. update() only queues a paint, and several requests in one pass of the event loop end in a
// single one. Hidden views are passed over but share the same word.
void RequestRedraw(RedrawRequest state)
{
    RedrawState = state;
    for (CNotarionView* view : live_views())
        if (view->isVisible())
            view->update();
}

// Construction also resets state shared with a view that already exists: the cached picture is
// dropped and the next paint lays the score out again.
CNotarionView::CNotarionView(Role role, Services services, QWidget* parent)
    : QWidget(parent), role_(role), services_(std::move(services))
{
    RedrawState = RedrawRequest::layout;
    ScreenBitmap = nullptr;
    register_score_view_hooks();
    register_decoration_panels();
    ps_init();
    graphics.zoom = 1.0f;
    start_at_origin_ = true;
    output_mode = OutputMode::paged;
    EditState.EditTool = 0;
    // Qt no longer clears the background before a paint, so the paint has to cover the whole
    // exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is held, and the mouse_move
    // handler would miss plain hovering.
    setMouseTracking(true);
    vbar_ = new QScrollBar(Qt::Vertical, this);
    vbar_->setRange(0, 0);
    vbar_->setEnabled(false);
    // Steps and page clicks scroll at once. Dragging the thumb raises SliderMove, which falls to
    // the default case, so a drag scrolls once, through sliderReleased below.
    connect(vbar_, &QScrollBar::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            OnVScroll(score_scroll::line_up, 0);
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            OnVScroll(score_scroll::line_down, 0);
            break;
        case QAbstractSlider::SliderPageStepSub:
            OnVScroll(score_scroll::page_up, 0);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            OnVScroll(score_scroll::page_down, 0);
            break;
        default:
            break;
        }
    });
    connect(vbar_, &QScrollBar::sliderReleased, this,
            [this] { OnVScroll(score_scroll::thumb_position, vbar_->sliderPosition()); });
    blink_ = new QTimer(this);
    // Each tick flips the phase and repaints the caret's rectangle alone. With the caret hidden
    // that rectangle is empty and nothing is repainted.
    connect(blink_, &QTimer::timeout, this, [this] {
        caret_on_ = !caret_on_;
        update(caret_rect());
    });
    live_views().push_back(this);
    // The continuous layout sets its scroll ranges on the view that drew last.
    score_view_scroll_target().take_scroll_reset = [] {
        // The callbacks capture no view but look up CurrentScoreView when called, so they follow
        // whichever view drew last and do nothing when there is none. The reset flag is taken
        // once: the first call after OnViewModeEntered returns true, the next false.
        CNotarionView* v = CurrentScoreView;
        if (!v || !v->scroll_reset_)
            return false;
        v->scroll_reset_ = false;
        return true;
    };
    score_view_scroll_target().set_scroll_ranges = [](int horizontal, int vertical) {
        if (CNotarionView* v = CurrentScoreView) {
            // A layout smaller than the window may give a negative maximum; it becomes 0, so that
            // the range never runs backwards.
            v->SetScrollRange(true, 0, std::max(horizontal, 0));
            v->SetScrollRange(false, 0, std::max(vertical, 0));
        }
    };
}

// Playback is ended first, while the members that its messages use still exist. The view then
// leaves the shared list and pointer before its panels go, so that RequestRedraw and the scroll
// callbacks no longer reach it.
CNotarionView::~CNotarionView()
{
    StopPlaybackAndWait();
    // The timers are children of the widget and are deleted only by the base class, after timers_
    // itself is gone, so they are stopped here.
    for (auto& [id, timer] : timers_)
        timer->stop();
    auto& views = live_views();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
    if (CurrentScoreView == this)
        CurrentScoreView = nullptr;
    // The picture and the scroll callbacks belong to all views together, so they are released only
    // with the last one.
    if (views.empty()) {
        ScreenBitmap = nullptr;
        score_view_scroll_target() = ScoreViewScrollTarget{};
    }
    page_bitmap_ = nullptr;
    // The view owns its popup and panels. Deleting a null pointer has no effect, so one that was
    // never opened needs no test.
    delete KeyboardPopup;
    delete CharDecorationPanel;
    // While the view is still whole: the panel's farewell clears our pointer to it.
    delete ChordPanel;
}

void CNotarionView::OnInitialUpdate()
{
    ResetEditToolState();
    KeyboardPopup = nullptr;
    MagnifierOn = 0;
    // The whole decimal index (ports 10 and above included).
    const std::string port = lorv::profile_string("MIDISECTION", "MIDIPORT", "");
    const int device = services_.midi_device ? services_.midi_device() : 0;
    if (!port.empty()) {
        int index = 0;
        const char* end = port.data() + port.size();
        const auto [ptr, ec] = std::from_chars(port.data(), end, index);
        // An entry that is not a number, or a negative one such as -1, leaves the device as it
        // was. The index goes both to the document, if it offers a setter, and to the player.
        if (ec == std::errc() && index >= 0) {
            if (services_.set_midi_device)
                services_.set_midi_device(index);
            midi_player.SetDeviceIndex(static_cast<unsigned>(index));
        }
    } else {
        // With no entry yet, the document's device (0 without a service) is written, so the next
        // start finds one.
        lorv::write_profile_string("MIDISECTION", "MIDIPORT", std::to_string(device));
    }
}

void CNotarionView::OnViewModeEntered()
{
    // Entering a score view starts at 100 %, at the score's origin; the page
    // view also goes back to single pages.
    scroll_reset_ = true;
    off_x_ = off_y_ = 0;
    zoom_ = 1;
    SetScrollPos(true, 0);
    SetScrollPos(false, 0);
    if (role_ == Role::page_view) {
        ZoomIndex = 3;
        MultiPageOn = 0;
        grid.PageLayoutMode = page_layout_grid;
        grid.PageScrollLock = 0;
        grid.FirstPageShown = 1;
    }
    RequestRedraw(RedrawRequest::layout);
    update();
}

void CNotarionView::StopPlaybackAndWait()
{
    if (midi_player.IsIdle())
        return;
    // A negative position means that no play cursor is shown.
    PlayCursorX = -1;
    midi_player.RequestStop();
    // The player finishes at its next tick; a device that never ticks is
    // stopped after a bounded wait.
    for (int waited = 0; !midi_player.IsIdle() && waited < 50; ++waited)
        QThread::msleep(100);
    if (!midi_player.IsIdle())
        midi_player.Stop();
}

// Writes the shared graphics record and no member, hence const. A ratio of 0 or less counts as 1.
// Zoom 1.5 at ratio 2 gives graphics.zoom 3, while the offsets stay unscaled because they are in
// score units, not pixels.
void CNotarionView::ApplyPlacement(float pixel_ratio) const
{
    const float ratio = pixel_ratio > 0 ? pixel_ratio : 1;
    graphics.zoom = zoom_ * ratio;
    graphics.view_off_x = off_x_;
    graphics.view_off_y = off_y_;
    graphics.window_width = lorv::device_pixels(client_size().width(), ratio);
}

void CNotarionView::set_zoom(float zoom)
{
    // Zero, negative, infinite and NaN values are ignored and the old zoom stays, since
    // ScrollToSymbol divides by it.
    if (zoom > 0 && std::isfinite(zoom))
        zoom_ = zoom;
}

void CNotarionView::set_view_offsets(float x, float y)
{
    off_x_ = x;
    off_y_ = y;
}

QSize CNotarionView::client_size() const
{
    const int bar = vbar_ && vbar_->isVisible() ? vbar_->width() : 0;
    return QSize(std::max(width() - bar, 0), height());
}

// ---- Caret --------------------------------------------------------------------------

bool CNotarionView::caret_place(float pixel_ratio, CaretRect& r) const
{
    const EditStateRecord& e = EditState;
    // The caret needs the screen-editing view in continuous output, the focus, a row, an index and
    // an input kind other than 0. If one is missing, r is left untouched.
    if (!(role_ == Role::screen_edit && output_mode == OutputMode::continuous && HasFocus && e.EditRow >= 0 &&
          e.CaretIndex >= 0 && e.CaretInputKind != 0))
        return false;
    ApplyPlacement(pixel_ratio);
    // Kind 4 is the caret in the lyrics, which needs text measured in the vocal font. The other
    // kinds are placed from the symbol alone.
    if (e.CaretInputKind != 4)
        return SymbolCaretRect(e.EditRow, e.CaretIndex, r);
    // The syllable is measured on a screen context lent for the call.
    lorv::ImageDeviceContext screen(lorv::create_bitmap(1, 1, 32));
    // This can run in the middle of a paint, so the context in use is remembered and put back. The
    // lent one is a local object: the font is unselected while graphics.dc still points to it, and
    // the pointer must not outlive this function.
    lorv::DeviceContext* const previous = graphics.dc;
    graphics.dc = &screen;
    ps_setfont_spec(current_format.vocalfont);
    const bool found = LyricCaretRect(e.EditRow, e.CaretIndex, e.CaretLyricLine, r);
    ps_unselect_gdi_objects();
    ps_reset_gdi_objects();
    graphics.dc = previous;
    return found;
}

// The old rectangle and blink phase are taken first, because caret_rect() reads the members that
// are overwritten below. Comparing old and new then decides what to repaint and whether the
// blinking starts afresh.
void CNotarionView::UpdateCaret()
{
    const bool had_caret = caret_shown_;
    const bool was_visible = had_caret && caret_on_;
    const QRect was = caret_rect();
    CaretRect r;
    // Ratio 1 keeps CaretX, CaretY and CaretHeight in logical pixels, the unit of update() and of
    // mouse positions.
    caret_shown_ = caret_place(1, r);
    if (caret_shown_) {
        CaretX = r.x;
        CaretY = r.y;
        CaretHeight = r.height;
    }
    const QRect now = caret_rect();
    // A caret that has just appeared counts as moved, even at its former place.
    const bool moved = caret_shown_ && (!had_caret || now != was);
    if (caret_shown_) {
        // A caret that moved shows at once and blinks from there.
        if (moved || !blink_->isActive()) {
            caret_on_ = true;
            const int flash = QApplication::cursorFlashTime();
            // The flash time covers a full on and off cycle, so 1000 ms gives a tick every 500 ms.
            // At 0 the user wants no blinking: the timer is not started and the caret stays on.
            if (flash > 0)
                blink_->start(flash / 2);
        }
    } else {
        blink_->stop();
        caret_on_ = true;
    }
    // The paint under way draws the caret itself, and update() here would only queue another
    // paint.
    if (painting_)
        return;
    // In the dark phase of the blink nothing is on the screen at the old place, so there is
    // nothing to wipe.
    if (was_visible && (!caret_shown_ || now != was))
        update(was);
    if (moved)
        update(now);
}

QRect CNotarionView::caret_rect() const
{
    if (!caret_shown_)
        return QRect();
    constexpr int serif = 4;
    // Must enclose what paint_caret fills, or remains of an old caret stay behind. X 100, Y 50 and
    // height 20 give left 96, top 48, width 10 and height 24; the cross-pieces reach 3 to each
    // side of the stem and 1 above and below, which leaves a pixel to spare.
    return QRect(CaretX - serif, CaretY - 2, 2 + 2 * serif, std::max(CaretHeight, 1) + 4);
}

void CNotarionView::paint_caret(lorv::DeviceContext& dc) const
{
    if (!caret_shown_ || !caret_on_)
        return;
    CaretRect r;
    // The place is computed again at the paint's ratio, because the members hold logical pixels
    // and scaling them would add their rounding error.
    if (!caret_place(pixel_ratio_, r))
        return;
    const float k = pixel_ratio_;
    // At least one device pixel remains, so no part vanishes. At ratio 1.5 the stem of 2 becomes
    // 3, the reach of 3 becomes 5 and the half thickness of 1 becomes 2.
    const auto device = [k](float logical) { return std::max(1, static_cast<int>(std::lround(logical * k))); };
    const int h = std::max(r.height, 1), stem = device(2), reach = device(3), half = device(1);
    const lorv::BrushRef brush = lorv::create_solid_brush(lorv::Rgb{static_cast<std::uint8_t>(qRed(caret_colour)),
                                                                    static_cast<std::uint8_t>(qGreen(caret_colour)),
                                                                    static_cast<std::uint8_t>(qBlue(caret_colour))});
    // A stem with a cross-piece at each end, in its own colour: no bar line
    // looks so.
    dc.fill_rect(lorv::Rect{r.x, r.y, r.x + stem, r.y + h}, brush);
    dc.fill_rect(lorv::Rect{r.x - reach, r.y - half, r.x + stem + reach, r.y + half}, brush);
    dc.fill_rect(lorv::Rect{r.x - reach, r.y + h - half, r.x + stem + reach, r.y + h + half}, brush);
}

void CNotarionView::take_caret_from_script()
{
    EditStateRecord& e = EditState;
    // Cleared before the lookup, so the request is used up even when no symbol is found.
    e.CaretFromScriptPending = 0;
    const std::pair<int, int> at =
        services_.script_caret_position ? services_.script_caret_position() : std::pair<int, int>{0, 0};
    const SymbolCaret caret = GetScriptCaretSymbol(at.first, at.second);
    int row = -1;
    // The first row that shows the voice is taken. A negative voice skips the loop and leaves row
    // at -1.
    for (int r = 0; r < row_count() && caret.voice >= 0; ++r)
        if (row_voice(r) == caret.voice) {
            row = r;
            break;
        }
    // No symbol at the script caret: the caret stays where screen editing put it.
    if (row < 0 || caret.index < 0)
        return;
    const int last = static_cast<int>(row_symbols(row).size()) - 1;
    // The script gives an index into the voice, whereas a row counts DisplayOffset more entries.
    // Index 5 with offset 2 gives 7, cut to 5 in a row of six symbols. An empty row gives 0, which
    // ScrollToSymbol then rejects.
    const int d = std::clamp(caret.index + DisplayOffset(row), 0, std::max(last, 0));
    e.EditRow = row;
    e.CaretHead = -1;
    // Anchor and both selection ends fall together with the caret, so an earlier selection does
    // not survive the jump.
    e.CaretAnchor = e.CaretIndex = e.SelAnchor = e.SelActive = e.SelStart = e.SelEnd = d;
    const int v = EditRowVoice(row);
    // Styles 0 to 2 become input kinds 1 to 3. Kind 4, the lyric caret, is kept.
    if (v >= 0 && e.CaretInputKind != 4)
        e.CaretInputKind = 1 + std::clamp(voice_table[v].style, 0, 2);
    ScrollToSymbol(row, d);
}

void CNotarionView::ScrollToSymbol(int row, int index)
{
    if (role_ != Role::screen_edit || voice_count < 0 || index < 0)
        return;
    const std::span<const SymbolRecord> s = row_symbols(row);
    if (index >= static_cast<int>(s.size()))
        return;
    ApplyPlacement();
    const float x = s[static_cast<std::size_t>(index)].x + name_margin_width;
    const float z = zoom_ > 0 ? zoom_ : 1;
    // The window's width in score units, comparable with symbol positions: 1000 pixels at zoom 2
    // show 500 units.
    const float width = static_cast<float>(client_size().width()) / z;
    float left = off_x_, right = off_x_ + width;
    // The symbol already shows with 10 units to spare on both sides, so nothing scrolls and the
    // picture stays valid.
    if (right >= x + 10 && x - 10 >= left) {
        UpdateCaret();
        UpdateChordPanel();
        return;
    }
    if (x - 10 < left) {
        // Left of the window: the left edge moves back until the symbol shows.
        while (left > x - 10 && off_x_ > 0) {
            off_x_ = std::max(0.0f, off_x_ - 10);
            left = off_x_;
        }
    } else {
        // With a width of 500 and offset 0, a symbol at 523 needs a right edge of 533 or more, so
        // the offset becomes 40.
        while (right < x + 10) {
            off_x_ += 10;
            right = off_x_ + width;
        }
    }
    SetScrollPos(true, static_cast<int>(off_x_));
    RequestRedraw(RedrawRequest::layout);
    UpdateCaret();
    if (ChordPanel)
        UpdateChordPanel();
}

bool CNotarionView::CaretChord(ChordShape& out) const
{
    const int row = EditState.EditRow;
    const int v = EditRowVoice(row);
    if (v < 0 || voice_table[v].style != STYLE_TAB)
        return false;
    // The reverse of the step in take_caret_from_script: from the row's index back to the voice's
    // own. The entries that the row adds in front give a negative column and so no chord.
    const int column = EditState.CaretIndex - DisplayOffset(row);
    if (column < 0 || column >= voice_table[v].symbol_count ||
        column >= static_cast<int>(voice_symbols[static_cast<std::size_t>(v)].size()))
        return false;
    const SymbolRecord& s = voice_symbols[static_cast<std::size_t>(v)][static_cast<std::size_t>(column)];
    if (s.type != NOTE || s.text_kind <= 0 || s.text[0] == '\0')
        return false;
    // A shape found for the score wins over one of the same name in the dictionary, which is asked
    // only if this lookup fails.
    if (const ChordShape* shape = FindChordForScore(s.text)) {
        out = *shape;
        return true;
    }
    if (const ChordShape* shape = FindDictionaryChord(s.text)) {
        out = *shape;
        return true;
    }
    return false;
}

void CNotarionView::UpdateChordPanel()
{
    if (!ChordPanel)
        return;
    ChordShape shape{};
    const bool found = CaretChord(shape);
    // The pointer refers to a local variable and is valid only during the call; a receiver that
    // needs the shape later must copy it.
    if (chord_panel_update)
        chord_panel_update(found ? &shape : nullptr);
    if (auto* target = dynamic_cast<lorv::MessageTarget*>(ChordPanel))
        lorv::send_message(target->handle(), kChordPanelRedraw, 0, 0);
}

// ---- Messages -----------------------------------------------------------------------

void CNotarionView::OnMessage(unsigned msg, lorv::MessageWParam wParam, lorv::MessageLParam lParam)
{
    switch (msg) {
    case kScoreViewPlayPosition:
        OnPlayPosition(static_cast<int>(wParam), static_cast<int>(lParam));
        break;
    case kScoreViewPlayEnded:
        // Only the end of the playback running now: an earlier one's end
        // can still be queued when the next has started.
        OnPlayEndedMessage(*this, wParam);
        break;
    case kScoreViewHScroll: {
        auto* bar = reinterpret_cast<QScrollBar*>(lParam);
        // The low 16 bits carry the scroll code and the next 16 the thumb position: 0x00780004
        // means code 4 at 120. A bar passed in lParam is asked instead, as its position may exceed
        // 16 bits.
        const int code = static_cast<int>(wParam & 0xFFFF);
        const int thumb = bar ? bar->sliderPosition() : static_cast<int>((wParam >> 16) & 0xFFFF);
        OnHScroll(code, thumb);
        break;
    }
    case kCharDecorationInsert:
        OnCharDecorationInsert(*this);
        break;
    case kTextEntryMessage:
        // The keyboard popup's answer: 1 with its text, 0 cancelled.
        CloseKeyboardPopup(*this, wParam == 1, wParam == 1 ? std::string_view(TextEntryBuffer) : std::string_view());
        break;
    default:
        break;
    }
}

void CNotarionView::OnPlayPosition(int voice, int index) { OnPlayPositionMessage(*this, voice, index); }

void CNotarionView::OnPlayEnded()
{
    PlayCursorX = -1;
    LastPlayTime = -1;
    drop_pitched_copies();
}

// ---- Commands -----------------------------------------------------------------------

bool CNotarionView::OnCommand(int command)
{
    using namespace score_view_cmd;
    // Commands not dealt with in the switch go on to the play commands and then to the registered
    // handler. Zooming in the page view also takes that way, because the break leaves the switch
    // without returning.
    switch (command) {
    case zoom_in:
        if (role_ != Role::screen_edit)
            break;
        // This factor and the 2/3 of zoom_out cancel out: 1 becomes 1.5 and then 1 again, apart
        // from rounding.
        set_zoom(zoom_ * 1.5f);
        RequestRedraw(RedrawRequest::stored_layout);
        return true;
    case zoom_out:
        if (role_ != Role::screen_edit)
            break;
        set_zoom(zoom_ * 2.0f / 3.0f);
        RequestRedraw(RedrawRequest::stored_layout);
        return true;
    case magnifier:
        SetMagnifier(!MagnifierOn);
        return true;
    case single_page: {
        MultiPageOn = 0;
        zoom_ = zoom_table[static_cast<std::size_t>(std::clamp(ZoomIndex, 0, 7))];
        if (services_.set_zoom_combo_entry)
            services_.set_zoom_combo_entry(ZoomIndex);
        grid.PageLayoutMode = page_layout_grid;
        grid.PageScrollLock = 0;
        page_grid_changed();
        return true;
    }
    default:
        if (command >= multi_page_first && command <= multi_page_last) {
            const MultiPageChoice* choice = multi_page_choice(command);
            // A number inside the range but without a layout counts as handled, so no later
            // handler sees it.
            if (!choice)
                return true;
            grid.PagesPerScreen = choice->pages;
            grid.PageRows = choice->rows;
            grid.PagesPerRow = choice->columns;
            grid.PageLayoutMode = page_layout_multi;
            MultiPageOn = 1;
            grid.PageScrollLock = 3;
            const QSize c = client_size();
            ArrangeMultiPage(c.width(), c.height(), current_format.pagewidth, current_format.pageheight);
            UpdateScrollBars();
            off_x_ = off_y_ = 0;
            // Read only after ArrangeMultiPage has worked with the new rows and columns. A scale
            // that is not positive leaves the zoom unchanged.
            zoom_ = grid.PageScale > 0 ? grid.PageScale : zoom_;
            grid.FirstPageShown = 1;
            RequestRedraw(RedrawRequest::stored_layout);
            return true;
        }
        break;
    }
    if (handle_play_command(*this, command))
        return true;
    const auto& handler = score_view_input().command;
    return handler && handler(*this, command);
}

bool CNotarionView::OnCommandUpdate(int command, bool& enabled, bool& checked)
{
    if (command == score_view_cmd::magnifier) {
        enabled = true;
        checked = MagnifierOn != 0;
        return true;
    }
    const auto& update_handler = score_view_input().command_update;
    // With no handler the result is false and both flags keep the caller's values.
    return update_handler && update_handler(*this, command, enabled, checked);
}

void CNotarionView::SetTimer(int id, int milliseconds)
{
    // The lookup creates a null entry for a new id, and the reference lets the new timer be stored
    // straight into it. Each id keeps one QTimer, so setting it again restarts it with the new
    // interval and never connects it twice.
    QTimer*& timer = timers_[id];
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] {
            if (const auto& handler = score_view_input().timer)
                handler(*this, id);
        });
    }
    // An interval of 0 would make Qt fire on every pass of the event loop.
    timer->start(std::max(milliseconds, 1));
    if (id == kAutoScrollTimerId)
        AutoScrollTimer = static_cast<unsigned>(id);
}

void CNotarionView::KillTimer(int id)
{
    // The timer is only stopped and stays in the map for the next SetTimer; an unknown id does
    // nothing.
    if (auto it = timers_.find(id); it != timers_.end())
        it->second->stop();
    if (id == kAutoScrollTimerId)
        AutoScrollTimer = 0;
}

// ---- Input --------------------------------------------------------------------------

void CNotarionView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Set before UpdateCaret, because caret_place shows no caret without it.
    HasFocus = 1;
    UpdateCaret();
}

void CNotarionView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    HasFocus = 0;
    UpdateCaret();
    // A drag cannot go on without the focus. The mouse grab is released and the auto-scroll timer
    // stopped, or the view would go on scrolling by itself.
    if (DragSelecting) {
        releaseMouse();
        KillTimer(kAutoScrollTimerId);
        DragSelecting = 0;
    }
    unsetCursor();
}

void CNotarionView::keyPressEvent(QKeyEvent* event)
{
    const auto& handler = score_view_input().key_press;
    if (handler && handler(*this, *event))
        return;
    // Only Ctrl, Alt and Shift count, so the paging keys of the numeric keypad, which carry a
    // modifier of their own, work too.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
    if (plain && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        OnPageKey(event->key() == Qt::Key_PageDown);
        return;
    }
    if (plain && role_ == Role::screen_edit && (event->key() == Qt::Key_F2 || event->key() == Qt::Key_F3)) {
        OnCommand(event->key() == Qt::Key_F2 ? score_view_cmd::zoom_in : score_view_cmd::zoom_out);
        return;
    }
    // The base class ignores the event, which lets it travel on to the parent widget.
    QWidget::keyPressEvent(event);
}

// Tab and Shift+Tab move the caret in the score, not the focus.
bool CNotarionView::focusNextPrevChild(bool next)
{
    // On false, Qt hands the Tab key to keyPressEvent instead of moving the focus.
    if (role_ == Role::screen_edit)
        return false;
    return QWidget::focusNextPrevChild(next);
}

void CNotarionView::mousePressEvent(QMouseEvent* event)
{
    // The focus comes first, so the caret state is up to date when the handler runs.
    setFocus(Qt::MouseFocusReason);
    const auto& handler = score_view_input().mouse_press;
    if (handler && handler(*this, *event))
        return;
    if (role_ == Role::page_view && MagnifierOn)
        setCursor(Qt::CrossCursor);
}

void CNotarionView::mouseMoveEvent(QMouseEvent* event)
{
    const auto& handler = score_view_input().mouse_move;
    if (handler)
        handler(*this, *event);
}

void CNotarionView::mouseReleaseEvent(QMouseEvent* event)
{
    const auto& handler = score_view_input().mouse_release;
    if (handler && handler(*this, *event))
        return;
    if (role_ != Role::page_view)
        return;
    const QPoint p = event->position().toPoint();
    const PageHit hit = HitTestPage(p.x(), p.y());
    // Kept in page coordinates, which a zoom does not change, so the same point can be found again
    // afterwards. It is recorded even while the magnifier is off.
    MagnifierPage = hit.page;
    MagnifierPointX = hit.x;
    MagnifierPointY = hit.y;
    if (!MagnifierOn)
        return;
    const bool zoom_in = event->button() == Qt::LeftButton;
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    const int next = magnifier_zoom_index(ZoomIndex, zoom_in);
    if (next == ZoomIndex)
        return;
    ZoomIndex = next;
    zoom_pages_to(zoom_table[static_cast<std::size_t>(ZoomIndex)]);
    if (services_.set_zoom_combo_entry)
        services_.set_zoom_combo_entry(ZoomIndex);
    // Centring comes last because it has to work with the new zoom and page arrangement.
    CentrePagePoint(MagnifierPage, MagnifierPointX, MagnifierPointY);
}

void CNotarionView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const auto& handler = score_view_input().double_click;
    if (handler)
        handler(*this, *event);
}

void CNotarionView::contextMenuEvent(QContextMenuEvent* event)
{
    const auto& handler = score_view_input().context_menu;
    if (handler)
        handler(*this, *event);
}
