#include "app/autosave.h"

#include <QLockFile>
#include <QMetaObject>

struct Autosave::Handover {
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    bool answered = false;
    std::optional<ScriptSnapshot> snapshot;
};

Autosave::Autosave(QString path, SnapshotSource source, std::chrono::milliseconds interval)
    : path_(std::move(path)),
      source_(std::move(source)),
      interval_(interval),
      ui_context_(std::make_unique<QObject>()),
      handover_(std::make_shared<Handover>())
{
}

Autosave::~Autosave() { Stop(); }

void Autosave::set_cycle_observer(std::function<void(bool)> observer) { observer_ = std::move(observer); }

void Autosave::Start()
{
    if (worker_.joinable())
        return;
    {
        std::lock_guard lock(handover_->mutex);
        handover_->stop = false;
    }
    worker_ = std::thread([this] { run(); });
}

void Autosave::Stop()
{
    {
        std::lock_guard lock(handover_->mutex);
        handover_->stop = true;
    }
    handover_->wake.notify_all();
    if (worker_.joinable())
        worker_.join();
}

void Autosave::run()
{
    const std::shared_ptr<Handover> h = handover_;
    for (;;) {
        std::unique_lock lock(h->mutex);
        if (h->wake.wait_for(lock, interval_, [&] { return h->stop; }))
            return;
        h->answered = false;
        h->snapshot.reset();
        lock.unlock();

        // The copy is made by the UI thread; if the context is gone the
        // request is dropped and Stop wakes the wait.
        SnapshotSource source = source_;
        QMetaObject::invokeMethod(
            ui_context_.get(),
            [h, source] {
                std::optional<ScriptSnapshot> copy = source ? source() : std::nullopt;
                {
                    std::lock_guard guard(h->mutex);
                    h->snapshot = std::move(copy);
                    h->answered = true;
                }
                h->wake.notify_all();
            },
            Qt::QueuedConnection);

        lock.lock();
        h->wake.wait(lock, [&] { return h->stop || h->answered; });
        if (h->stop)
            return;
        std::optional<ScriptSnapshot> snapshot = std::move(h->snapshot);
        lock.unlock();

        // A buffer with no lines is between an emptying and a reload: writing
        // it would replace a good copy with an empty one.
        bool written = false;
        if (snapshot && !snapshot->lines.empty())
            written = save_snapshot_file(*snapshot, path_);   // a failure waits for the next cycle
        if (observer_)
            observer_(written);
    }
}

AutosaveSlot::AutosaveSlot(const QString& folder)
{
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    for (int n = 1; n <= 99; ++n) {
        const QString name = n == 1 ? QStringLiteral("autosave.vqx") : QStringLiteral("autosave%1.vqx").arg(n);
        auto lock = std::make_unique<QLockFile>(base + name + QStringLiteral(".lock"));
        // Only a dead owner makes a lock stale, never its age: a long session
        // keeps its copy.
        lock->setStaleLockTime(std::chrono::milliseconds(0));
        if (lock->tryLock(0)) {
            lock_ = std::move(lock);
            path_ = base + name;
            return;
        }
        if (lock->error() != QLockFile::LockFailedError)
            break;   // the folder cannot hold a lock: use the first name unguarded
    }
    path_ = base + QStringLiteral("autosave.vqx");
}

AutosaveSlot::~AutosaveSlot() = default;
