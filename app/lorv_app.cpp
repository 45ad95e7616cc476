/*
 * Runs one document and its main window from start-up to exit. InitInstance works in a fixed
 * order: autosave slot and exit flag, document, window, first load, recovery, autosave, event
 * filter. SaveModified guards the commands that replace the text, OpenDocumentFile and save_to do
 * the file work, and add_recent stores the list. The exit flag is 1 during a run and 0 after a
 * clean exit, which tells the next start whether to recover. Autosave uses the document through a
 * plain pointer, so it has to stop first.
 */
#include "app/lorv_app.h"

#include "platform/app_settings.h"
#include "platform/gbk.h"
#include "platform/profile_file.h"
#include "platform/program_folder.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPageSetupDialog>
#include <QPrinter>

namespace {

CLorvApp* running_app = nullptr;
constexpr int recent_file_count = 4;

}  // namespace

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
    // The worker asks the document for copies: it goes first.
    autosave_.reset();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    // The window was built over a reference to the document, so it goes before it. frame_ is a
    // QPointer: if the window is already destroyed it reads null, and deleting null does nothing.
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
    // crashed, and leaves the flag alone.
    slot_ = std::make_unique<AutosaveSlot>(lorv::gbk_to_qstring(lorv::program_folder()));
    if (owns_exit_flag()) {
        // The old value has to be read before the 1 is written. That 1 stays in the settings until
        // WriteCleanExit, so a crash leaves it for the next start to find.
        if (lorv::profile_int("REGSECTION", "EXITCODE", 0) != 0)
            recovery_flag_ = 1;
        lorv::write_profile_int("REGSECTION", "EXITCODE", 1);
    } else if (slot_->owner_died() && QFileInfo::exists(slot_->path())) {
        recovery_flag_ = 1;
    }

    doc_ = std::make_unique<CLorvDoc>();
    if (factory_)
        frame_ = factory_(*this, *doc_);

    QString document;
    // With "-x a.vqx b.vqx" the loop skips the switch, takes a.vqx and stops; b.vqx is ignored.
    for (const QString& argument : arguments) {
        if (!argument.startsWith(u'-')) {
            document = argument;
            break;
        }
    }
    if (document.isEmpty())
        doc_->OnNewDocument();
    else if (!OpenDocumentFile(document))
        return false;

    if (initial_update_)
        initial_update_();
    // The initial update may already have taken the flag; it then reads 0 here and the copy is not
    // opened twice. Autosave starts after this because it writes to the very file that recovery
    // reads.
    RecoverIfNeeded();
    StartAutosave();

    if (frame_)
        frame_->show();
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

void CLorvApp::WriteCleanExit()
{
    if (owns_exit_flag())
        lorv::write_profile_int("REGSECTION", "EXITCODE", 0);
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
    // The flag is taken first, so it is cleared even when there is no document to recover into.
    if (!TakeRecoveryFlag() || !doc_)
        return false;
    return doc_->OpenRecovered(AutosavePath());
}

void CLorvApp::SetInitialUpdate(std::function<void()> initial_update)
{
    initial_update_ = std::move(initial_update);
}

void CLorvApp::StartAutosave()
{
    if (autosave_ || !doc_)
        return;
    // The lambda keeps this raw pointer, so autosave_ must be reset before doc_ is, as the
    // destructor does.
    CLorvDoc* doc = doc_.get();
    autosave_ = std::make_unique<Autosave>(
        AutosavePath(), [doc]() -> std::optional<ScriptSnapshot> { return doc->snapshot(); },
        autosave_interval_);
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
        app_prompts().message(QStringLiteral("保存文档失败,原文件未被改动。"), MessageKind::error);
        return false;
    }
    return true;
}

bool CLorvApp::OnFileSave()
{
    if (!doc_)
        return false;
    if (doc_->GetPathName().isEmpty())
        return OnFileSaveAs();
    return save_to(doc_->GetPathName());
}

bool CLorvApp::OnFileSaveAs()
{
    if (!doc_)
        return false;
    QString suggested = doc_->GetPathName();
    if (suggested.isEmpty())
        suggested = QStringLiteral("Lorv.vqx");
    QString path = app_prompts().choose_file(true, suggested);
    if (path.isEmpty())
        return false;
    // "song" becomes "song.vqx", while "song.txt" keeps its suffix.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".vqx");
    if (!save_to(path))
        return false;
    // The document takes the new name after the write has succeeded; a failure leaves it under its
    // old one.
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
