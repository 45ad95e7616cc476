#pragma once
// The application object: settings, the clean-exit flag that drives crash
// recovery, the single document and its main window, the command line, the
// screen-editing hotkeys of "key.def", autosave, the framework's file
// commands, and key presses forwarded to the keyboard-input popup.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/autosave.h"
#include "app/lorv_doc.h"
#include "editing/edit_hotkeys.h"

// The 23 screen-editing keys (EditHotKeys, read_edit_hotkeys) are in
// editing/edit_hotkeys.h; InitInstance reads them from "key.def".

class QPrinter;
class TerminationSignals;

class CLorvApp : public QObject {
public:
    // Builds the main window over the document; the application owns it.
    using FrameFactory = std::function<QWidget*(CLorvApp& app, CLorvDoc& doc)>;

    // An empty factory gives no window (tests, tools).
    explicit CLorvApp(FrameFactory factory = {},
                      std::chrono::milliseconds autosave_interval = std::chrono::seconds(30));
    ~CLorvApp() override;

    // The running application; null when there is none.
    static CLorvApp* instance();

    // arguments are those after the program's name; the first one that is
    // no switch names a document to open. False when that cannot be opened.
    bool InitInstance(const QStringList& arguments);
    // The clean exit: autosave stopped, the clean-exit flag written as 0.
    int ExitInstance();
    // Writes 0 to the clean-exit flag when this instance owns it (the first
    // running one) and its run ended cleanly; a further instance leaves the
    // first one's flag alone, and a start that failed or a run that left its
    // work to be recovered leaves it at 1. Tells the user (once) when the
    // flag cannot be written. False when it should have been written and
    // was not.
    bool WriteCleanExit();
    // What SIGTERM and SIGHUP do: without unsaved changes a clean exit; with
    // them the autosave copy is written at once and the run ends as a crash
    // does, so the next start recovers all of it.
    void OnTerminationSignal(int signal);

    CLorvDoc* GetDocument() const { return doc_.get(); }
    QWidget* GetMainWindow() const { return frame_.data(); }

    // Set at start-up when the last run did not end cleanly; the host view's
    // initial update takes it (reads and clears) and opens the autosave copy.
    bool TakeRecoveryFlag();
    bool recovery_flag() const { return recovery_flag_ != 0; }
    // The autosave file this instance writes and recovers from.
    QString AutosavePath() const { return slot_ ? slot_->path() : QString(); }
    // Opens the autosave copy when the recovery flag is set (and clears it).
    // InitInstance calls it after the frame's initial update, so a frame
    // that does not do it itself still recovers.
    bool RecoverIfNeeded();
    // Opens the autosave copy at path and tells the user what was recovered
    // and of which file, or that no usable copy was there.
    bool RecoverFrom(const QString& path);

    // The frame registers its views' initial update; InitInstance calls it
    // once the first document is loaded, before the window is shown.
    void SetInitialUpdate(std::function<void()> initial_update);

    void StartAutosave();   // a second call does nothing
    Autosave* GetAutosave() const { return autosave_.get(); }

    // Framework commands.
    void OnFileNew();
    void OnFileOpen();
    bool OnFileSave();
    bool OnFileSaveAs();
    bool OpenDocumentFile(const QString& path);
    // Asks to save a modified document; false when the user cancelled (or
    // the save failed), so the close, new or open must not go ahead.
    bool SaveModified();
    // 57616 + index: an entry that cannot be opened any more is dropped.
    bool OnOpenRecentFile(int index);
    void OnFilePrintSetup();   // 57606
    // The printer the print setup chose, for the views' printing.
    QPrinter& printer();
    void OnAppAbout();
    QStringList RecentFiles() const { return recent_; }

    void SetKeyboardPopup(QWidget* popup) { keyboard_popup_ = popup; }
    QWidget* KeyboardPopup() const { return keyboard_popup_.data(); }

protected:
    // Key presses reach the keyboard-input popup while it is open, wherever
    // the focus is.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class RunState { not_started, failed, running, left_for_recovery };

    void add_recent(const QString& path);
    bool owns_exit_flag() const;
    bool save_to(const QString& path);
    bool save_as(const QString& suggested);

    // What a recovery during the start tells the user, shown once the
    // window is up.
    void tell(const QString& text, MessageKind kind);
    bool starting_ = false;
    std::vector<std::pair<QString, MessageKind>> start_notices_;

    RunState run_state_ = RunState::not_started;
    bool exit_flag_reported_ = false;
    // The document the command line asked for, named when a recovery takes
    // its place.
    QString requested_document_;
    std::unique_ptr<TerminationSignals> signals_;

    FrameFactory factory_;
    std::chrono::milliseconds autosave_interval_;
    int recovery_flag_ = 0;
    QPointer<QWidget> keyboard_popup_;
    std::unique_ptr<CLorvDoc> doc_;
    QPointer<QWidget> frame_;
    std::function<void()> initial_update_;
    std::unique_ptr<AutosaveSlot> slot_;
    std::unique_ptr<Autosave> autosave_;
    bool autosave_failure_told_ = false;
    QStringList recent_;
    std::unique_ptr<QPrinter> printer_;
};
