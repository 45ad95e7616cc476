/*
 * Builds the tabbed host window, turns tab changes and mouse input into messages for the main
 * frame, and prints the score. A tab change arrives in OnMessage, becomes a mode number by way of
 * the window's caption and goes on to the frame. The print commands lay the pages out first to
 * learn their count and to warn about a cut layout; PrintDocument then lays them out again and
 * draws them through OnPrint. Drawing uses what the last engine run left behind, so a page count
 * has to come first.
 */
#include "app/lorv_view.h"

#include "app/app_prompts.h"
#include "app/file_error_text.h"
#include "app/lorv_app.h"
#include "app/lorv_doc.h"
#include "app/script_view.h"
#include "app/sheet_tab_bar.h"
#include "app/view_messages.h"
#include "chords/dictionary.h"
#include "chords/user_library.h"
#include "engine/engine_entry.h"
#include "notation/diagnostics.h"
#include "platform/app_settings.h"
#include "platform/console.h"
#include "platform/device_context_painter.h"
#include "platform/gbk.h"
#include "platform/program_folder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <cerrno>

const QString CLorvView::script_caption = QStringLiteral("脚本编辑");
const QString CLorvView::screen_edit_caption = QStringLiteral("屏幕编辑");
const QString CLorvView::page_view_caption = QStringLiteral("页面视图");

namespace {

// Stands in for a score view until the score views are built: a blank sheet
// that takes the messages a score view gets and does nothing with them.
class score_view_stand_in : public QWidget, public lorv::MessageTarget {
public:
    explicit score_view_stand_in(QWidget* parent) : QWidget(parent)
    {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
    }
    void OnMessage(unsigned, lorv::MessageWParam, lorv::MessageLParam) override {}
};

// Puts a value back however the scope is left.
template <typename T>
class restore_on_exit {
public:
    explicit restore_on_exit(T& value) : value_(value), saved_(value) {}
    ~restore_on_exit() { value_ = saved_; }
    // A copy would write the saved value back a second time, at the end of its own scope.
    restore_on_exit(const restore_on_exit&) = delete;
    restore_on_exit& operator=(const restore_on_exit&) = delete;

private:
    T& value_;
    T saved_;
};

// Qt's buttons() leaves out a button that has just been released, so a left release with nothing
// else held gives 0.
unsigned mouse_flags(const QMouseEvent* event)
{
    unsigned flags = 0;
    if (event->buttons() & Qt::LeftButton)
        flags |= mouse_flag::left;
    if (event->buttons() & Qt::RightButton)
        flags |= mouse_flag::right;
    if (event->buttons() & Qt::MiddleButton)
        flags |= mouse_flag::middle;
    if (event->modifiers() & Qt::ShiftModifier)
        flags |= mouse_flag::shift;
    if (event->modifiers() & Qt::ControlModifier)
        flags |= mouse_flag::control;
    return flags;
}

}   // namespace

// The callbacks look the application up when they run, not now, and do without it when there is
// none. The buffer pointer and the reference to doc are kept, so the document has to outlive the
// view built from this.
LorvViewDocument LorvViewDocument::from_document(CLorvDoc& doc)
{
    LorvViewDocument d;
    d.buffer = &doc.GetTextBuffer();
    d.open_recovered = [&doc](const std::string& path) {
        CLorvApp* app = CLorvApp::instance();
        return app ? app->RecoverFrom(lorv::gbk_to_qstring(path)) : doc.OpenRecovered(lorv::gbk_to_qstring(path));
    };
    d.record_clean_exit = [] {
        CLorvApp* app = CLorvApp::instance();
        return app ? app->WriteCleanExit() : lorv::write_profile_int("REGSECTION", "EXITCODE", 0);
    };
    d.tell_user = [](const QString& text) { app_prompts().message(text, MessageKind::warning); };
    d.take_recovery_flag = [] {
        CLorvApp* app = CLorvApp::instance();
        return app && app->TakeRecoveryFlag();
    };
    d.autosave_path = [] {
        CLorvApp* app = CLorvApp::instance();
        return app ? lorv::qstring_to_gbk(app->AutosavePath()) : std::string();
    };
    return d;
}

CLorvView::CLorvView(LorvViewDocument document, QWidget* parent) : QWidget(parent), document_(std::move(document))
{
    FillChordDictionary();
    LoadUserChordLibrary();
    load_engine_data_files();   // "default.dec", then "default.acc"
}

// Failures are gathered and reported in one message at the end. A file that could not be written
// does not stop the exit from being recorded as clean.
CLorvView::~CLorvView()
{
    FreeChordDictionary();
    QStringList unsaved;
    // The library is saved before ClearUserChordLibrary runs; the other way round the user's
    // chords would be gone before they were written.
    if (!SaveUserChordLibrary())
        unsaved << QStringLiteral("用户和弦库“UserLib.dat”");
    ClearUserChordLibrary();
    if (!save_hotkey_file())
        unsaved << QStringLiteral("装饰音快捷键“default.acc”");
    if (document_.record_clean_exit)
        document_.record_clean_exit();
    else
        lorv::write_profile_int("REGSECTION", "EXITCODE", 0);
    // The two-argument arg() fills both places in one pass, so a percent sign in the folder name
    // is not taken for a placeholder.
    if (!unsaved.isEmpty() && document_.tell_user)
        document_.tell_user(QStringLiteral("退出时无法写入程序文件夹“%1”:%2没有保存。")
                                .arg(QDir::toNativeSeparators(lorv::gbk_to_qstring(lorv::program_folder())),
                                     unsaved.join(QStringLiteral("和"))));
}

// The tab bar comes first because the script view is handed its scroll bar. The three views start
// hidden; OnInitialUpdate brings up the script view by activating its tab. A second call does
// nothing.
void CLorvView::CreateClient(ViewFactory screen_edit, ViewFactory page_view)
{
    if (tab_bar_)
        return;
    tab_bar_ = new CScrollSheetTabBar;
    tab_bar_->CreateBar(this, palette().color(QPalette::Button));

    script_view_ = new CCrystalEditView(document_.buffer, this);
    script_view_->setWindowTitle(script_caption);
    script_view_->hide();
    script_view_->set_shared_scroll_bar(GetSharedScrollBar(), [this] { return current_view_mode(); });

    auto make = [this](const ViewFactory& factory, const QString& caption) {
        QWidget* view = factory ? factory(this) : nullptr;
        if (!view)
            view = new score_view_stand_in(this);
        // OnSheetTabActivated recognizes the view by this caption, so it must not change while the
        // view is hosted.
        view->setWindowTitle(caption);
        view->hide();
        return view;
    };
    screen_edit_view_ = make(screen_edit, screen_edit_caption);
    page_view_ = make(page_view, page_view_caption);
    // A child of the page view, not of this host: the host's children are tabs.
    limit_notice_ = new QLabel(page_view_);
    limit_notice_->setObjectName(QStringLiteral("limit_notice"));
    limit_notice_->setWordWrap(true);
    limit_notice_->setMargin(4);
    limit_notice_->setStyleSheet(
        QStringLiteral("background: #fff3b0; color: black; border-bottom: 1px solid #c8a000;"));
    limit_notice_->hide();
    page_view_->installEventFilter(this);
    tab_bar_->RecalcLayout(this);
}

// The line limit is tested first, so a layout cut in both ways is reported as cut at 300 lines.
QString layout_cut_text(const LayoutCut& cut)
{
    if (cut.lines)
        return QStringLiteral("乐谱超过了排版的上限 300 行:页面视图只显示前 300 行,打印也只包括这些。");
    if (cut.pages)
        return QStringLiteral("乐谱超过了排版的上限 100 页:页面视图只显示前 100 页,打印也只包括这些。");
    return QString();
}

// Reads the result of the engine's last layout, so it is worth calling after a layout, not before.
// With word wrap the label's height depends on its width and is worked out anew each time.
void CLorvView::update_limit_notice()
{
    if (!limit_notice_ || !page_view_)
        return;
    const QString text = layout_cut_text(last_layout_cut());
    if (text.isEmpty()) {
        limit_notice_->hide();
        return;
    }
    if (limit_notice_->text() != text)
        limit_notice_->setText(text);
    const int width = page_view_->width();
    limit_notice_->setGeometry(0, 0, width, limit_notice_->heightForWidth(width));
    limit_notice_->show();
    limit_notice_->raise();
}

// The event is only observed and goes on to the page view as usual. The queued call is tied to
// this object, so Qt drops it if the host is destroyed first.
bool CLorvView::eventFilter(QObject* watched, QEvent* event)
{
    // The page view paginates while it paints: the notice follows once the
    // paint is over.
    if (watched == page_view_ && (event->type() == QEvent::Paint || event->type() == QEvent::Resize))
        QMetaObject::invokeMethod(
            this, [this] { update_limit_notice(); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

int CLorvView::current_view_mode() const { return view_mode_query_ ? view_mode_query_() : requested_mode_; }

QScrollBar* CLorvView::GetSharedScrollBar() const { return tab_bar_ ? tab_bar_->GetScrollBar() : nullptr; }

void CLorvView::OnInitialUpdate()
{
    if (tab_bar_) {
        tab_bar_->ActivateTab(script_view_);
        tab_bar_->ShowScrollBar(true);
    }
    // Taking the flag clears it, so the copy is not opened a second time. The flag is taken before
    // open_recovered is tested, which means it is cleared even when that callback is unset.
    if (document_.take_recovery_flag && document_.take_recovery_flag() && document_.open_recovered) {
        std::string path = document_.autosave_path ? document_.autosave_path() : std::string();
        if (path.empty())
            path = program_file_path("autosave.vqx");
        document_.open_recovered(path);
    }
}

// The caption decides the mode: 1 for the script, 2 for screen editing, 3 for the page view and 0
// for another title. requested_mode_ is stored before the frame is told, so current_view_mode
// already has the new answer if no query is set.
void CLorvView::OnSheetTabActivated(QWidget* window)
{
    if (!window)
        return;
    const QString caption = window->windowTitle().left(255);
    int mode = 0;
    if (caption == script_caption)
        mode = 1;
    else if (caption == screen_edit_caption)
        mode = 2;
    else if (caption == page_view_caption)
        mode = 3;
    requested_mode_ = mode;
    if (window->focusPolicy() != Qt::NoFocus)
        window->setFocus(Qt::OtherFocusReason);
    if (main_frame_)
        lorv::send_message(main_frame_, kSwitchViewModeMessage, static_cast<lorv::MessageWParam>(mode), 0);
    // Back in script mode the script view takes the shared bar again.
    if (window == script_view_ && current_view_mode() == 1)
        script_view_->UpdateScrollInfo();
}

void CLorvView::OnHScroll(lorv::MessageWParam wParam, lorv::MessageLParam lParam)
{
    // With no visible view, or one that is not a message target, the cast below gives null and the
    // scroll is dropped.
    QWidget* shown = tab_bar_ ? tab_bar_->GetFirstVisibleSibling() : nullptr;
    if (auto* target = dynamic_cast<lorv::MessageTarget*>(shown))
        lorv::send_message(target->handle(), kWmHScroll, wParam, lParam);
}

void CLorvView::OnMessage(unsigned msg, lorv::MessageWParam wParam, lorv::MessageLParam lParam)
{
    switch (msg) {
    case kSheetTabChangedMessage:
        OnSheetTabActivated(reinterpret_cast<QWidget*>(wParam));
        break;
    case kWmHScroll:
        OnHScroll(wParam, lParam);
        break;
    default:
        break;
    }
}

void CLorvView::forward_mouse(unsigned msg, QMouseEvent* event)
{
    if (main_frame_) {
        const QPoint p = event->position().toPoint();
        lorv::send_message(main_frame_, msg, mouse_flags(event), make_point_lparam(p.x(), p.y()));
    }
}

void CLorvView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        forward_mouse(kWmLButtonDown, event);
    QWidget::mousePressEvent(event);
}

void CLorvView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        forward_mouse(kWmLButtonUp, event);
    QWidget::mouseReleaseEvent(event);
}

void CLorvView::mouseMoveEvent(QMouseEvent* event)
{
    // Moves are passed on whatever button is held, while presses and releases are sent for the
    // left button alone.
    forward_mouse(kWmMouseMove, event);
    QWidget::mouseMoveEvent(event);
}

// ---- Printing -------------------------------------------------------------------

PrintSource CLorvView::default_print_source()
{
    PrintSource source;
    CCrystalTextBuffer* buffer = document_.buffer;
    // Runs the script afresh, so edits since the last run are included. A missing or uninitialized
    // buffer, or a script that fails, gives 0 pages, which PrintDocument takes as nothing to
    // print.
    source.page_count = [buffer](lorv::DeviceContext& printer) {
        if (!buffer || !buffer->IsInitialized() || run_script(*buffer) != script_run_ok)
            return 0;
        return paginate(printer);
    };
    source.draw_page = [](lorv::DeviceContext& printer, int page, float zoom) {
        ViewPlacement placement;
        placement.zoom = zoom;
        draw_page(page, printer, placement);
    };
    return source;
}

// A source without page_count is replaced as a whole, its draw_page included. The count is
// measured on an image context, so the page breaks do not depend on the printer.
int CLorvView::prepare_printing(QPrinter&)
{
    if (!print_source_.page_count)
        print_source_ = default_print_source();
    // Pages are laid out as the page view lays them out; the drawing scales them.
    lorv::ImageDeviceContext measure;
    return print_source_.page_count(measure);
}

void CLorvView::OnPrint(QPainter& painter, QPrinter& printer, int page)
{
    // The shared zoom stays what it was, whatever the drawing does or throws.
    restore_on_exit<float> keep_zoom(shared_zoom_);
    if (!print_source_.draw_page)
        print_source_ = default_print_source();
    lorv::PrinterDeviceContext dc(&painter, &printer);
    // Pages print at their real size: device pixels per point.
    const float zoom = static_cast<float>(printer.resolution()) / 72.0f;
    print_source_.draw_page(dc, page, zoom);
}

// Cuts the chosen range to the pages that exist. With 5 pages, a range of 3 to 9 prints 3, 4 and
// 5; a range of 7 to 9 leaves first at 7 and last at 5, and nothing is printed.
int CLorvView::PrintDocument(QPrinter& printer)
{
    // prepare_printing is used rather than OnPreparePrinting, so the user is not told about a cut
    // layout a second time.
    const int pages = prepare_printing(printer);
    if (pages <= 0)
        return 0;
    int first = printer.fromPage() > 0 ? printer.fromPage() : 1;
    int last = printer.toPage() > 0 ? printer.toPage() : pages;
    first = std::max(first, 1);
    last = std::min(last, pages);
    if (first > last)
        return 0;
    QPainter painter;
    if (!painter.begin(&printer)) {
        tell_print_failure(printer, QString());
        return 0;
    }
    int printed = 0;
    for (int page = first; page <= last; ++page) {
        // The break goes between pages; one after the last page would add a blank sheet.
        if (page > first)
            printer.newPage();
        try {
            OnPrint(painter, printer, page);
            // Counted after the drawing: if page 3 of a run from page 1 throws, printed is 2 and
            // the loop stops there.
            ++printed;
        } catch (const std::exception& e) {
            lorv::console_printf("printing page %d failed: %s\n", page, e.what());
            tell_print_failure(printer, QStringLiteral("第 %1 页没有打印出来,只打印了 %2 页。").arg(page).arg(printed));
            break;
        }
    }
    painter.end();
    return printed;
}

// Without an output file name the message is the bare failure and the detail. For a file, a
// missing folder is given as the reason, since that can be checked here.
void CLorvView::tell_print_failure(const QPrinter& printer, const QString& detail)
{
    if (!document_.tell_user)
        return;
    const QString file = printer.outputFileName();
    QString text = QStringLiteral("打印失败。");
    if (!file.isEmpty()) {
        const QFileInfo target(file);
        text += QStringLiteral("\n无法写入文件“%1”").arg(QDir::toNativeSeparators(target.absoluteFilePath()));
        if (!target.absoluteDir().exists())
            text += QStringLiteral(":%1").arg(file_error_text(ENOENT));
        text += QStringLiteral("。");
    }
    if (!detail.isEmpty())
        text += u'\n' + detail;
    document_.tell_user(text);
}

QPrinter& CLorvView::printer()
{
    // The printer of the print setup command when the application runs.
    if (CLorvApp* app = CLorvApp::instance())
        return app->printer();
    // The fallback printer is made on first use and then kept, so settings from one print command
    // are still there in the next.
    if (!own_printer_)
        own_printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *own_printer_;
}

int CLorvView::OnPreparePrinting(QPrinter& printer)
{
    const int pages = prepare_printing(printer);
    const QString text = layout_cut_text(last_layout_cut());
    if (!text.isEmpty() && document_.tell_user)
        document_.tell_user(text);
    update_limit_notice();
    return pages;
}

void CLorvView::OnFilePrint()
{
    QPrinter& printer = this->printer();
    const int pages = OnPreparePrinting(printer);
    QPrintDialog dialog(&printer, this);
    // The dialog gets a range of at least one page, so a count of 0 is shown as 1.
    dialog.setMinMax(1, std::max(1, pages));
    // The dialog's last page is the page view's page count.
    printer.setFromTo(1, std::max(1, pages));
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintDocument(printer);
}

void CLorvView::OnFilePrintDirect()
{
    QPrinter& printer = this->printer();
    // The printer is kept between commands; clearing the range makes PrintDocument print the whole
    // score instead of the pages last chosen in the dialog.
    printer.setFromTo(0, 0);
    // Without a printer the pages go to a file, chosen every time: the next
    // score printed must not write over the last one's file unasked.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        const QString file = app_prompts().choose_print_file(printer.outputFileName());
        if (file.isEmpty())
            return;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    }
    OnPreparePrinting(printer);
    PrintDocument(printer);
}

void CLorvView::OnFilePrintPreview()
{
    OnPreparePrinting(printer());
    QPrintPreviewDialog preview(&printer(), this);
    // The preview asks for its pages whenever it has to draw them anew, for instance after a
    // change of paper, and each request runs the whole of PrintDocument on the printer passed in.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { PrintDocument(*p); });
    preview.exec();
}
