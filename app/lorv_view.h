#pragma once
// The host view, the main frame's client: it draws nothing itself and holds
// the sheet-tab bar and the three views (script, screen edit, page view) as
// its children, one tab each. It owns the user data files for the run (read
// at construction, written at destruction), opens the autosave copy after an
// unclean exit, turns tab switches into view-mode requests to the frame,
// passes mouse and scroll messages on, and prints.
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "platform/messages.h"

class CCrystalEditView;
class CCrystalTextBuffer;
class CLorvDoc;
class CScrollSheetTabBar;
class QLabel;
class QPainter;
class QPrinter;
class QScrollBar;

namespace lorv {
class DeviceContext;
}

// How the host reaches the document and the application.
struct LorvViewDocument {
    CCrystalTextBuffer* buffer = nullptr;   // the document's script buffer
    // Opens the autosave copy as an untitled document (GBK path).
    std::function<bool(const std::string& gbk_path)> open_recovered;
    // Reads and clears the application's recovery flag.
    std::function<bool()> take_recovery_flag;
    // The autosave copy's path (GBK); empty: "autosave.vqx" of the program's folder.
    std::function<std::string()> autosave_path;
    // Records the clean exit at the end of the run; unset: 0 is written to
    // the flag directly. False when it could not be recorded.
    std::function<bool()> record_clean_exit;
    // Tells the user something (warnings at the end of the run, limits);
    // unset: the console only.
    std::function<void(const QString& text)> tell_user;

    // The running application's document, recovery flag and autosave file.
    static LorvViewDocument from_document(CLorvDoc& doc);
};

struct LayoutCut;
// What the window and the print commands say about a layout that stopped at
// the paged tables' end; empty when nothing was left out.
QString layout_cut_text(const LayoutCut& cut);

// What printing draws: the page view's paged layout. The default runs the
// engine over the document's buffer, paginates for the printer and draws the
// pages through the engine entry.
struct PrintSource {
    std::function<int(lorv::DeviceContext& printer)> page_count;   // pages 1..count
    // Draws one page at zoom device pixels per point.
    std::function<void(lorv::DeviceContext& printer, int page, float zoom)> draw_page;
};

class CLorvView : public QWidget, public lorv::MessageTarget {
public:
    // The tab captions, which also choose the view mode.
    static const QString script_caption;        // "脚本编辑"
    static const QString screen_edit_caption;   // "屏幕编辑"
    static const QString page_view_caption;     // "页面视图"

    // Fills the chord dictionary and reads "UserLib.dat", "default.dec" and
    // "default.acc" of the program's folder.
    explicit CLorvView(LorvViewDocument document, QWidget* parent = nullptr);
    // Writes the user's chords and the hotkeys back (each through a temporary
    // file) and records the clean exit.
    ~CLorvView() override;

    // The frame's client set-up: the sheet-tab bar, then the script view and
    // the two score views as hidden children. A factory makes a score view
    // (the caption is its window title); without one a blank stand-in is
    // hosted until the score views exist.
    using ViewFactory = std::function<QWidget*(QWidget* parent)>;
    void CreateClient(ViewFactory screen_edit = {}, ViewFactory page_view = {});

    // The receiver of kSwitchViewModeMessage and the forwarded mouse messages.
    void set_main_frame(lorv::MessageHandle frame) { main_frame_ = frame; }
    // The frame's current view mode, which decides whether the script view
    // sets the shared scroll bar; by default the last mode this view asked for.
    void set_view_mode_query(std::function<int()> query) { view_mode_query_ = std::move(query); }
    int current_view_mode() const;

    // Activates the script tab (the frame enters script mode), shows the view
    // scroll bar, and opens the autosave copy when the last run did not end
    // cleanly. Call once the first document is loaded.
    void OnInitialUpdate();

    CCrystalEditView* script_view() const { return script_view_; }
    QWidget* screen_edit_view() const { return screen_edit_view_; }
    QWidget* page_view() const { return page_view_; }
    CScrollSheetTabBar* sheet_tab_bar() const { return tab_bar_; }
    QScrollBar* GetSharedScrollBar() const;

    // Printing commands: the print dialog, printing to the default printer
    // (to a PDF file chosen by the user when there is none), print preview.
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();
    // Before a print command: lays the pages out for printer and returns
    // their count, telling the user first when the score was laid out only
    // in part.
    int OnPreparePrinting(QPrinter& printer);
    // Prints the printer's page range (all pages when it has none). Returns
    // the pages printed.
    int PrintDocument(QPrinter& printer);
    // One page on a painter that is active on printer.
    void OnPrint(QPainter& painter, QPrinter& printer, int page);
    void set_print_source(PrintSource source) { print_source_ = std::move(source); }
    // The zoom factor the score views share; printing leaves it as it was.
    float& shared_zoom() { return shared_zoom_; }

    void OnSheetTabActivated(QWidget* window);
    void OnHScroll(lorv::MessageWParam wParam, lorv::MessageLParam lParam);
    void OnMessage(unsigned msg, lorv::MessageWParam wParam, lorv::MessageLParam lParam) override;

    // The notice over the page view that the score was laid out only in
    // part; hidden when the last layout left nothing out.
    QLabel* limit_notice() const { return limit_notice_; }
    void update_limit_notice();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Tells the user that printing failed, naming the file printed to.
    void tell_print_failure(const QPrinter& printer, const QString& detail);
    void forward_mouse(unsigned msg, QMouseEvent* event);
    QPrinter& printer();
    PrintSource default_print_source();
    int prepare_printing(QPrinter& printer);

    LorvViewDocument document_;
    lorv::MessageHandle main_frame_ = 0;
    std::function<int()> view_mode_query_;
    int requested_mode_ = 0;
    CScrollSheetTabBar* tab_bar_ = nullptr;
    CCrystalEditView* script_view_ = nullptr;
    QWidget* screen_edit_view_ = nullptr;
    QWidget* page_view_ = nullptr;
    QLabel* limit_notice_ = nullptr;
    PrintSource print_source_;
    float shared_zoom_ = 1.0f;
    std::unique_ptr<QPrinter> own_printer_;
};
