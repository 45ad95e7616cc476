#include "app/lorv_app.h"

#include "app/file_error_text.h"
#include "app/termination_signals.h"
#include "platform/app_settings.h"
#include "platform/console.h"
#include "platform/file_replace.h"
#include "platform/gbk.h"
#include "platform/profile_file.h"
#include "platform/program_folder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPageSetupDialog>
#include <QPrinter>

namespace {

CLorvApp* running_app = nullptr;
constexpr int recent_file_count = 4;

}   // namespace

CLorvApp::CLorvApp(FrameFactory factory, std::chrono::milliseconds autosave_interval)
    : factory_(std::move(factory)), autosave_interval_(autosave_interval)
{
    // The first object registers itself and a later one leaves it in place. The later one does not
    // move up when the first is destroyed; instance() then returns null.
    if (!running_app)
        running_app = this;
}

CLorvApp::~CLorvApp()
{
    signals_.reset();
    // The worker asks the document for copies: it goes first.
    autosave_.reset();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    delete frame_.data();
    doc_.reset();
    if (running_app == this)
        running_app = nullptr;
}

CLorvApp* CLorvApp::instance() { return running_app; }

bool CLorvApp::InitInstance(const QStringList& arguments)
{
    recent_ = lorv::recent_files(recent_file_count);

    // The clean-exit flag belongs to the first running instance; a further
    // one has its own autosave copy, whose lock tells whether its last owner
    // crashed, and leaves the flag alone. The first copy's lock tells it too,
    // whatever another instance may have written to the flag.
    slot_ = std::make_unique<AutosaveSlot>(lorv::gbk_to_qstring(lorv::program_folder()));
    const bool copy_orphaned = slot_->owner_died() && QFileInfo::exists(slot_->path());
    int flag_found = 0;
    if (owns_exit_flag()) {
        flag_found = lorv::profile_int("REGSECTION", "EXITCODE", 0);
        if (flag_found != 0 || copy_orphaned)
            recovery_flag_ = 1;
        lorv::write_profile_int("REGSECTION", "EXITCODE", 1);
    } else if (copy_orphaned) {
        recovery_flag_ = 1;
    }
    run_state_ = RunState::failed;

    doc_ = std::make_unique<CLorvDoc>();
    if (factory_)
        frame_ = factory_(*this, *doc_);

    QString document;
    for (const QString& argument : arguments) {
        if (!argument.startsWith(u'-')) {
            document = argument;
            break;
        }
    }
    requested_document_ = document;
    if (document.isEmpty()) {
        doc_->OnNewDocument();
    } else if (!OpenDocumentFile(document)) {
        // A start that never ran leaves the flag as it found it: the copy of
        // a crashed run is still unread and the next start must find it as
        // this one did, while the copy of a clean run must not turn into
        // "unsaved work" that a save could write over a newer file.
        if (owns_exit_flag() && !recovery_flag_)
            lorv::write_profile_int("REGSECTION", "EXITCODE", flag_found);
        if (recovery_flag_) {
            slot_->leave_for_recovery();
            app_prompts().message(QStringLiteral("程序没有启动。上次没有正常退出时未保存的内容仍在自动保存副本中,"
                                                 "下次启动时会恢复。"),
                                  MessageKind::information);
        }
        return false;
    }
    run_state_ = RunState::running;

    starting_ = true;
    if (initial_update_)
        initial_update_();
    RecoverIfNeeded();
    starting_ = false;
    StartAutosave();
    if (running_app == this && !signals_)
        signals_ = std::make_unique<TerminationSignals>([this](int signal) { OnTerminationSignal(signal); });

    if (frame_)
        frame_->show();
    for (const auto& [text, kind] : std::exchange(start_notices_, {}))
        app_prompts().message(text, kind);
    keyboard_popup_ = nullptr;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);

    EditHotKeys = read_edit_hotkeys(lorv::program_folder() + "key.def");
    return true;
}

int CLorvApp::ExitInstance()
{
    autosave_.reset();
    WriteCleanExit();
    return 0;
}

bool CLorvApp::WriteCleanExit()
{
    if (!owns_exit_flag() || run_state_ != RunState::running)
        return true;
    if (lorv::write_profile_int("REGSECTION", "EXITCODE", 0))
        return true;
    if (!exit_flag_reported_) {
        exit_flag_reported_ = true;
        app_prompts().message(QStringLiteral("无法记录本次正常退出(设置无法写入)。\n"
                                             "下次启动时会把自动保存副本当作未保存的内容打开。"),
                              MessageKind::warning);
    }
    return false;
}

void CLorvApp::OnTerminationSignal(int signal)
{
    lorv::console_printf("signal %d: ending the run\n", signal);
    if (doc_ && doc_->IsModified() && run_state_ == RunState::running) {
        // The worker could still land an older copy after this one.
        autosave_.reset();
        const ScriptSnapshot copy = doc_->snapshot();
        if (save_snapshot_file(copy, AutosavePath()))
            save_snapshot_origin(copy, AutosavePath());
        run_state_ = RunState::left_for_recovery;
        if (slot_)
            slot_->leave_for_recovery();
    }
    // No save question and no window may hold the end up: every event loop
    // ends at once.
    QCoreApplication::exit(0);
}

// Until InitInstance has made a slot there is no number to compare, and the flag counts as owned.
bool CLorvApp::owns_exit_flag() const { return !slot_ || slot_->number() == 1; }

bool CLorvApp::TakeRecoveryFlag()
{
    const bool set = recovery_flag_ != 0;
    recovery_flag_ = 0;
    return set;
}

bool CLorvApp::RecoverIfNeeded()
{
    if (!TakeRecoveryFlag() || !doc_)
        return false;
    return RecoverFrom(AutosavePath());
}

void CLorvApp::tell(const QString& text, MessageKind kind)
{
    if (starting_)
        start_notices_.emplace_back(text, kind);
    else
        app_prompts().message(text, kind);
}

bool CLorvApp::RecoverFrom(const QString& path)
{
    if (!doc_)
        return false;
    const QString copy = QDir::toNativeSeparators(path);
    // An empty copy holds nothing to recover; opening it would only push the
    // requested file aside.
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0) {
        tell(QStringLiteral("上次程序没有正常退出,但没有找到可用的自动保存副本(%1),"
                            "没有可以恢复的内容。")
                 .arg(copy),
             MessageKind::warning);
        return false;
    }
    const std::optional<QString> origin = snapshot_origin(path);
    if (!doc_->OpenRecovered(path, origin.value_or(QString())))
        return false;
    QString text;
    if (!origin)
        text = QStringLiteral("上次程序没有正常退出,已从自动保存副本(%1)恢复了内容,但不知道它原来属于哪个文件。\n"
                              "恢复的内容尚未保存,请检查后保存。")
                   .arg(copy);
    else if (origin->isEmpty())
        text = QStringLiteral("上次程序没有正常退出,已从自动保存副本恢复了未命名的新文件的内容。\n"
                              "恢复的内容尚未保存,请检查后保存。");
    else
        text = QStringLiteral("上次程序没有正常退出,已从自动保存副本恢复了文件“%1”的内容。\n"
                              "恢复的内容尚未保存:第一次保存时会建议原来的文件名和文件夹。")
                   .arg(QDir::toNativeSeparators(*origin));
    if (!requested_document_.isEmpty())
        text += QStringLiteral("\n要打开的“%1”没有打开,保存恢复的内容之后可以再打开它。")
                    .arg(QDir::toNativeSeparators(requested_document_));
    tell(text, MessageKind::information);
    return true;
}

void CLorvApp::SetInitialUpdate(std::function<void()> initial_update) { initial_update_ = std::move(initial_update); }

void CLorvApp::StartAutosave()
{
    if (autosave_ || !doc_)
        return;
    CLorvDoc* doc = doc_.get();
    autosave_ = std::make_unique<Autosave>(
        AutosavePath(), [doc]() -> std::optional<ScriptSnapshot> { return doc->snapshot(); }, autosave_interval_);
    // Without the copy a crash loses everything unsaved: the user is told
    // once, and the worker keeps trying.
    autosave_->set_failure_handler([this](int error) {
        if (std::exchange(autosave_failure_told_, true))
            return;
        tell(QStringLiteral("自动保存失败:无法写入“%1”:%2。\n程序意外退出时,未保存的修改将无法恢复;请及时保存。")
                 .arg(QDir::toNativeSeparators(AutosavePath()), file_error_text(error)),
             MessageKind::warning);
    });
    autosave_->Start();
}

bool CLorvApp::SaveModified()
{
    if (!doc_ || !doc_->IsModified())
        return true;
    // "Yes" passes on the result of the save, so a cancelled Save As or a failed write stops the
    // caller as well.
    switch (app_prompts().ask_save(doc_->GetTitle())) {
    case SaveAnswer::yes:
        return OnFileSave();
    case SaveAnswer::no:
        return true;
    default:
        return false;
    }
}

void CLorvApp::OnFileNew()
{
    if (doc_ && SaveModified())
        doc_->OnNewDocument();
}

void CLorvApp::OnFileOpen()
{
    const QString path = app_prompts().choose_file(false, QString());
    if (!path.isEmpty())
        OpenDocumentFile(path);
}

bool CLorvApp::OpenDocumentFile(const QString& path)
{
    if (!doc_ || !SaveModified())
        return false;
    if (!doc_->OnOpenDocument(path))
        return false;
    // opened_path() can differ from path: an old document is converted to a script elsewhere, and
    // later saves must go to that script.
    doc_->SetPathName(doc_->opened_path());
    add_recent(doc_->GetPathName());
    return true;
}

bool CLorvApp::save_to(const QString& path)
{
    if (!doc_->OnSaveDocument(path)) {
        const QString reason = file_error_text(lorv::last_replace_error());
        // Where no file was there (or is left), there is no original to speak of.
        const QString text = QFileInfo::exists(path) ? QStringLiteral("保存文档失败,原文件未被改动。\n原因:%1")
                                                     : QStringLiteral("保存文档失败。\n原因:%1");
        app_prompts().message(text.arg(reason), MessageKind::error);
        return false;
    }
    return true;
}

bool CLorvApp::OnFileSave()
{
    if (!doc_)
        return false;
    // A file that is no score is only ever written under a name the user chose.
    if (doc_->GetPathName().isEmpty() || doc_->not_a_score())
        return OnFileSaveAs();
    if (doc_->changed_on_disk()) {
        switch (app_prompts().ask_overwrite_changed(doc_->GetPathName())) {
        case SaveAnswer::yes:
            break;
        case SaveAnswer::no:
            return OnFileSaveAs();
        default:
            return false;
        }
    }
    return save_to(doc_->GetPathName());
}

bool CLorvApp::OnFileSaveAs()
{
    if (!doc_)
        return false;
    return save_as(doc_->suggested_save_path());
}

bool CLorvApp::save_as(const QString& suggested)
{
    QString path = app_prompts().choose_file(true, suggested);
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".vqx");
    if (!save_to(path))
        return false;
    doc_->SetPathName(path);
    add_recent(doc_->GetPathName());
    return true;
}

bool CLorvApp::OnOpenRecentFile(int index)
{
    if (index < 0 || index >= recent_.size())
        return false;
    // This is a copy because add_recent reorders recent_ during the open.
    const QString path = recent_[index];
    if (OpenDocumentFile(path))
        return true;
    // An entry that no longer opens leaves the list (unless the user only
    // cancelled the save question).
    if (!doc_->IsModified() && !QFileInfo(path).isFile()) {
        recent_.removeAll(path);
        lorv::write_recent_files(recent_);
    }
    return false;
}

void CLorvApp::OnFilePrintSetup()
{
    QPageSetupDialog dialog(&printer(), frame_.data());
    dialog.exec();
}

QPrinter& CLorvApp::printer()
{
    // Made on first use and then kept, so what the page setup dialog chose is still there for
    // printing.
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

void CLorvApp::OnAppAbout() { app_prompts().about(); }

void CLorvApp::add_recent(const QString& path)
{
    // With A, B, C, D stored, opening C gives C, A, B, D, and opening a new E gives E, A, B, C.
    recent_.removeAll(path);
    recent_.prepend(path);
    while (recent_.size() > recent_file_count)
        recent_.removeLast();
    lorv::write_recent_files(recent_);
}

bool CLorvApp::eventFilter(QObject* watched, QEvent* event)
{
    acquire_autosave_requests();
    if (event->type() == QEvent::KeyPress && keyboard_popup_) {
        QWidget* popup = keyboard_popup_.data();
        auto* target = qobject_cast<QWidget*>(watched);
        // A key press not taken by its widget travels up the parents as the
        // same event: only its first receiver forwards it.
        QWidget* focus = QApplication::focusWidget();
        const bool first = target && (target == focus || (!focus && target->isWindow()));
        // The copy sent below passes through this filter again with the popup as its target. This
        // test then stops it from being forwarded without end.
        const bool inside = target && (target == popup || popup->isAncestorOf(target));
        if (first && !inside) {
            std::unique_ptr<QEvent> copy(event->clone());
            QCoreApplication::sendEvent(popup, copy.get());
        }
    }
    // The base class returns false, so the original key press still reaches its own widget.
    return QObject::eventFilter(watched, event);
}
