#pragma once
// CNotarionView: the window in which the laid-out score is shown and edited.
// Two instances exist, the screen-editing view (one continuous row per shown
// voice) and the page view (pages in a grid or a multi-page screen); which
// behaviour applies follows the engine's output_mode (continuous or paged).
// The scene is drawn through the supersampling renderer into a cached picture
// of the window (ScreenBitmap); selection, lyric guides, play cursor and caret are
// drawn over it, so that moving them never lays the score out again.
//
// RedrawState says what the next paint must do (RedrawRequest). Every change
// sets it through RequestRedraw.
#include <QWidget>
#include <functional>
#include <map>
#include <string>

#include "editing/page_geometry.h"
#include "editing/score_view_messages.h"
#include "platform/device_context.h"
#include "platform/messages.h"
#include "render/antialias.h"

class QPainter;
class QScrollBar;
class QTimer;
struct CaretRect;
struct ChordShape;

// The one redraw request word of both score views; the numbers are the
// ones the rest of the design speaks of.
enum class RedrawRequest : int {
    layout = 2,          // the score changed: lay it out again
    stored_layout = 3,   // zoom, scroll, size or pages changed: draw again from the stored layout
    selection = 4,       // the selection changed: repaint the picture and its overlays
    current = 5,         // the cached picture is current
};
extern RedrawRequest RedrawState;
// The cached picture of the visible area, shared by both instances.
extern lorv::BitmapRef ScreenBitmap;
class CNotarionView;
// The instance that drew last.
extern CNotarionView* CurrentScoreView;

// Supersampling factor for the document's render quality: 1 -> 4, 2 -> 2,
// 3 -> 1, any other -> 8.
int RenderFactorFor(int quality);
// The factor for a picture in device pixels of a screen of pixel_ratio
// device pixels per logical one: 8 becomes 4 from ratio 1.5 on.
int RenderFactorAt(int quality, float pixel_ratio);
// RedrawState = state, and the score views repaint (without erasing).
void RequestRedraw(RedrawRequest state);

// The engine hooks the views need: the caret reset of every engine run, the
// graphics layer's initialisation, the scroll ranges of the continuous
// layout and the selection test of the beam drawing. Registered by the first
// view; register_score_view_hooks is idempotent.
void register_score_view_hooks();

class CNotarionView : public QWidget, public AntiAliasRenderer, public lorv::MessageTarget {
public:
    enum class Role { screen_edit, page_view };
    // What the view needs from the document and the frame; empty members
    // give the defaults noted.
    struct Services {
        std::function<int()> render_quality;                          // 0..3; none: 0 (factor 8)
        std::function<int()> midi_device;                             // the document's device index
        std::function<void(int)> set_midi_device;                     // MIDIPORT read at start-up
        std::function<QScrollBar*()> host_scroll_bar;                 // the shared horizontal bar
        std::function<std::pair<int, int>()> script_caret_position;   // (column, line) of the script caret
        std::function<int()> zoom_combo_entry;                        // -1 none
        std::function<void(int entry)> set_zoom_combo_entry;
    };

    CNotarionView(Role role, Services services, QWidget* parent = nullptr);
    ~CNotarionView() override;

    Role role() const { return role_; }
    void OnInitialUpdate();
    // The view's paint: renders or repaints by RedrawState onto dc, then the
    // overlays. dc's clip box is the whole client area.
    void OnDraw(lorv::DeviceContext& dc);
    // The view mode has switched into this view (the engine ran): new layout
    // and the scroll positions back to the start.
    void OnViewModeEntered();

    // Caret: placed from EditState (hidden without focus, row or kind). A
    // moved caret repaints only its old and new rectangles; it blinks by a
    // timer that repaints only its own rectangle.
    void UpdateCaret();
    bool caret_shown() const { return caret_shown_; }
    // The area the caret paints (its stem and the triangles at both ends).
    QRect caret_rect() const;
    // Its colour: no bar line, guide or play cursor is drawn in it.
    static constexpr QRgb caret_colour = 0xFF0064FF;
    // Scrolls the continuous line so that the symbol shows, then the caret.
    void ScrollToSymbol(int row, int display_index);
    // The chord panel (when open) shows the chord named at the caret of a
    // tablature voice.
    void UpdateChordPanel();
    // The chord at the caret, as UpdateChordPanel looks it up; false: none.
    bool CaretChord(ChordShape& out) const;

    // Commands of the view (zoom, pages, magnifier); others go to
    // score_view_input().command. True when handled.
    bool OnCommand(int command);
    bool OnCommandUpdate(int command, bool& enabled, bool& checked);
    void OnMessage(unsigned msg, lorv::MessageWParam wParam, lorv::MessageLParam lParam) override;
    // Player messages.
    void OnPlayPosition(int voice, int symbol_index);
    void OnPlayEnded();
    // Stop command, then waits in 100 ms sleeps until the player is idle.
    void StopPlaybackAndWait();

    // Points the graphics layer at this view's zoom, scroll offsets and
    // window width (hit tests between paints need it). pixel_ratio > 1 puts
    // the zoom and width in device pixels of a high-density screen; hit
    // tests and the caret's members stay in logical pixels (ratio 1).
    void ApplyPlacement(float pixel_ratio = 1) const;
    // Device pixels per logical pixel of the paint under way (1 between paints).
    float pixel_ratio() const { return pixel_ratio_; }
    float zoom() const { return zoom_; }
    void set_zoom(float zoom);
    float view_offset_x() const { return off_x_; }
    float view_offset_y() const { return off_y_; }
    void set_view_offsets(float x, float y);

    // Page view.
    void ArrangePages(int client_width, int client_height, float page_width, float page_height, float scale);
    void ArrangeMultiPage(int client_width, int client_height, float page_width, float page_height);
    void UpdateScrollBars();
    void CentrePagePoint(int page, float page_x, float page_y);
    PageHit HitTestPage(int device_x, int device_y) const;
    void OnVScroll(int code, int thumb);
    void OnHScroll(int code, int thumb);
    void OnPageKey(bool page_down);
    void OnZoomComboChanged(int entry);
    void SetMagnifier(bool on);

    // Scroll bars: the vertical bar is the view's own, the horizontal one the
    // host's shared bar. Positions are the view offsets (vertical -off_y).
    QScrollBar* GetHostScrollBar() const;
    QScrollBar* vertical_bar() const { return vbar_; }
    void SetScrollRange(bool horizontal, int min, int max);
    void SetScrollPos(bool horizontal, int position);
    int GetScrollPos(bool horizontal) const;
    // Qt timers by the platform's timer ids.
    void SetTimer(int id, int milliseconds);
    void KillTimer(int id);
    // The client area without the view's own scroll bar.
    QSize client_size() const;

    // ---- Members (the view's state) ----------------------------------------------
    int KeyboardPopupOpen = 0;
    int CaretX = 0, CaretY = 0, CaretHeight = 0;
    QWidget* KeyboardPopup = nullptr;
    int LastPlayX = 0;
    float PlayCursorX = -1;
    int MagnifierOn = 0;
    unsigned char MultiPageOn = 0;
    PageGrid grid;
    float MagnifierPointX = 0, MagnifierPointY = 0;
    int MagnifierPage = -1;
    int PlayRangeLeft = 0, PlayRangeRight = 0;
    int ZoomIndex = 3;
    QWidget* CharDecorationPanel = nullptr;
    QWidget* ChordPanel = nullptr;
    // Receives the chord for the open panel (null: the chord is cleared).
    std::function<void(const ChordShape*)> chord_panel_update;
    std::string CharDecorationFont = "MAESTRO";
    int CharDecorationSize = 40;
    int CharDecorationPosition = 0;
    int CharDecorationOffsetX = 0, CharDecorationOffsetY = 0;
    int DragSelecting = 0;
    int HasFocus = 0;
    unsigned AutoScrollTimer = 0;
    // The last play time shown by the play cursor.
    int LastPlayTime = -1;

    // AntiAliasRenderer
    void DrawScene(lorv::DeviceContext& dc) override;
    void DrawBackground(lorv::DeviceContext&) override {}
    void DrawOverlay(lorv::DeviceContext&) override {}

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void draw_screen_edit(lorv::DeviceContext& dc, const lorv::Rect& clip);
    void draw_page_view(lorv::DeviceContext& dc, const lorv::Rect& clip);
    void draw_overlays(lorv::DeviceContext& dc);
    void take_caret_from_script();
    // The caret painted over the picture in device pixels of the paint.
    void paint_caret(lorv::DeviceContext& dc) const;
    // The caret with the layer placed at pixel_ratio (device pixels of the
    // paint, or 1 for the logical members); false when none shows.
    bool caret_place(float pixel_ratio, CaretRect& r) const;
    int render_factor() const;
    void page_grid_changed();
    void zoom_pages_to(float zoom);
    int page_count_shown() const;

    Role role_;
    Services services_;
    QScrollBar* vbar_ = nullptr;
    float zoom_ = 1;
    float off_x_ = 0, off_y_ = 0;
    float pixel_ratio_ = 1;
    bool start_at_origin_ = true;
    bool single_page_ = false;
    bool caret_shown_ = false;
    bool caret_on_ = true;    // the blink's phase
    bool painting_ = false;   // the paint draws the caret itself
    QTimer* blink_ = nullptr;
    bool scroll_reset_ = false;
    bool hscroll_range_set_ = false;
    lorv::BitmapRef page_bitmap_;
    std::map<int, QTimer*> timers_;
    friend void register_score_view_hooks();
};
