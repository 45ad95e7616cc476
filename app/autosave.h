#pragma once
// The autosave worker: every interval (30 seconds in the program) it asks the
// UI thread for a snapshot of the script and writes it to the autosave file
// the way a document is saved. The copy is taken on the UI thread between two
// of its events, so it never sees a half-applied edit; the worker never
// touches the buffer, the document's modified flag or its undo history.
#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "app/document_file.h"

class QLockFile;

class Autosave {
public:
    // Runs on the UI thread; nothing when there is no script to copy.
    using SnapshotSource = std::function<std::optional<ScriptSnapshot>()>;

    // Construct on the UI thread: the snapshot requests are queued to it.
    Autosave(QString path, SnapshotSource source, std::chrono::milliseconds interval = std::chrono::seconds(30));
    ~Autosave();
    Autosave(const Autosave&) = delete;
    Autosave& operator=(const Autosave&) = delete;

    void Start();   // a second call does nothing
    void Stop();    // wakes and joins the worker
    bool running() const { return worker_.joinable(); }
    const QString& path() const { return path_; }

    // Called on the worker after each cycle with whether a file was written
    // (tests wait on it).
    void set_cycle_observer(std::function<void(bool written)> observer);
    // Called on the UI thread when a copy could not be written, with the
    // system's errno (the worker still tries again every cycle). Set before
    // Start.
    void set_failure_handler(std::function<void(int error)> handler);

    struct Handover;

private:
    void run();
    bool sleep_interval(std::unique_lock<std::mutex>& lock);

    QString path_;
    std::chrono::milliseconds interval_;
    int request_type_;
    std::unique_ptr<QObject> ui_context_;
    std::shared_ptr<Handover> handover_;
    std::function<void(bool)> observer_;
    std::function<void(int)> failure_handler_;
    std::thread worker_;
};

// Called first by whatever on the UI thread looks at events before the
// autosave's receiver does (the application's event filter): it makes the
// worker's request events visible to thread checkers. Costs one atomic load.
void acquire_autosave_requests();

// The autosave file an instance owns, held by a lock file for its life, so
// that a second running instance never overwrites the first one's copy: the
// first takes "autosave.vqx" in the folder, a second "autosave2.vqx", and so
// on. The lock of a process that died is taken over, and a start takes such a
// slot with a copy in it before any free one, so a crashed window's copy is
// recovered whichever slot it had.
class AutosaveSlot {
public:
    explicit AutosaveSlot(const QString& folder);
    ~AutosaveSlot();
    AutosaveSlot(const AutosaveSlot&) = delete;
    AutosaveSlot& operator=(const AutosaveSlot&) = delete;
    const QString& path() const { return path_; }
    bool locked() const { return lock_ != nullptr; }
    // 1 for "autosave.vqx", the copy of the first running instance.
    int number() const { return number_; }
    // The slot's last owner died without letting go of it (a crash).
    bool owner_died() const { return owner_died_; }
    // The copy holds work the next start must recover (an end by a signal
    // with unsaved changes, a start that failed before recovering): the lock
    // is left behind as a dead owner leaves it, so the next owner of the
    // slot finds owner_died().
    void leave_for_recovery() { leave_for_recovery_ = true; }

private:
    static constexpr int slot_limit = 99;
    // Locks the slot's copy; false when another running instance holds it
    // or the lock cannot be made (lock_error_is_busy_ tells which).
    bool take(const QString& base, const QString& name, int n);

    std::unique_ptr<QLockFile> lock_;
    bool lock_error_is_busy_ = false;
    QString lock_path_;
    bool leave_for_recovery_ = false;
    QString path_;
    int number_ = 1;
    bool owner_died_ = false;
};
