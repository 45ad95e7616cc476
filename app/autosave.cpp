#include "app/autosave.h"

#include "platform/file_replace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLockFile>
#include <QMetaObject>
#include <algorithm>

struct Autosave::Handover {
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    bool answered = false;
    std::optional<ScriptSnapshot> snapshot;
};

namespace {

// Lives on the UI thread and makes the copy when the worker's request event
// arrives. The request carries nothing: all the worker and the UI thread
// share is the handover under its mutex.
class SnapshotReceiver : public QObject {
public:
    SnapshotReceiver(std::shared_ptr<Autosave::Handover> handover, Autosave::SnapshotSource source)
        : handover_(std::move(handover)), source_(std::move(source))
    {
    }

protected:
    void customEvent(QEvent*) override
    {
        acquire_autosave_requests();
        std::optional<ScriptSnapshot> copy = source_ ? source_() : std::nullopt;
        {
            std::lock_guard guard(handover_->mutex);
            handover_->snapshot = std::move(copy);
            handover_->answered = true;
        }
        handover_->wake.notify_all();
    }

private:
    std::shared_ptr<Autosave::Handover> handover_;
    Autosave::SnapshotSource source_;
};

int snapshot_request_type()
{
    static const int type = QEvent::registerEventType();
    return type;
}

// Bumped by the worker after it made a request event and before it posts it.
// Qt's event queue orders the two threads, but thread checkers cannot see into
// it; this pair of atomics shows them the hand-off of the event's memory.
std::atomic<unsigned> requests_posted{0};

}   // namespace

void acquire_autosave_requests() { (void)requests_posted.load(std::memory_order_acquire); }

Autosave::Autosave(QString path, SnapshotSource source, std::chrono::milliseconds interval)
    : path_(std::move(path)), interval_(interval), request_type_(snapshot_request_type()),
      handover_(std::make_shared<Handover>())
{
    ui_context_ = std::make_unique<SnapshotReceiver>(handover_, std::move(source));
}

Autosave::~Autosave() { Stop(); }

void Autosave::set_cycle_observer(std::function<void(bool)> observer) { observer_ = std::move(observer); }

void Autosave::set_failure_handler(std::function<void(int)> handler) { failure_handler_ = std::move(handler); }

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

// Waits on the system clock in short steps towards a steady deadline: a
// clock change cannot stretch the wait, and the plain timed wait is one the
// thread checkers understand. True when stopped.
bool Autosave::sleep_interval(std::unique_lock<std::mutex>& lock)
{
    using clock = std::chrono::steady_clock;
    const clock::time_point deadline = clock::now() + interval_;
    while (!handover_->stop) {
        const clock::time_point now = clock::now();
        if (now >= deadline)
            return false;
        const auto step = std::min<clock::duration>(deadline - now, std::chrono::milliseconds(250));
        handover_->wake.wait_until(lock, std::chrono::system_clock::now() + step);
    }
    return true;
}

void Autosave::run()
{
    const std::shared_ptr<Handover> h = handover_;
    for (;;) {
        std::unique_lock lock(h->mutex);
        if (sleep_interval(lock))
            return;
        h->answered = false;
        h->snapshot.reset();
        lock.unlock();

        // The copy is made by the UI thread between two of its events; Stop
        // wakes the wait when no answer comes.
        auto* request = new QEvent(static_cast<QEvent::Type>(request_type_));
        requests_posted.fetch_add(1, std::memory_order_release);
        QCoreApplication::postEvent(ui_context_.get(), request);

        lock.lock();
        h->wake.wait(lock, [&] { return h->stop || h->answered; });
        if (h->stop)
            return;
        std::optional<ScriptSnapshot> snapshot = std::move(h->snapshot);
        lock.unlock();

        // A buffer with no lines is between an emptying and a reload: writing
        // it would replace a good copy with an empty one.
        bool written = false;
        if (snapshot && !snapshot->lines.empty()) {
            written = save_snapshot_file(*snapshot, path_);   // a failure waits for the next cycle
            if (written) {
                save_snapshot_origin(*snapshot, path_);
            } else if (failure_handler_) {
                // Queued to the receiver: dropped with it when the autosave ends first.
                const int error = lorv::last_replace_error();
                QMetaObject::invokeMethod(
                    ui_context_.get(), [handler = failure_handler_, error] { handler(error); }, Qt::QueuedConnection);
            }
        }
        if (observer_)
            observer_(written);
    }
}

AutosaveSlot::AutosaveSlot(const QString& folder)
{
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    const auto name_of = [](int n) {
        return n == 1 ? QStringLiteral("autosave.vqx") : QStringLiteral("autosave%1.vqx").arg(n);
    };
    // The copy of a crashed instance is found only by the start that takes
    // its slot; when that is not the first free one (a later window crashed,
    // the first one ended cleanly), no start would ever reach it.
    for (int n = 1; n <= slot_limit; ++n) {
        const QString lock_name = base + name_of(n) + QStringLiteral(".lock");
        if (QFileInfo::exists(lock_name) && QFileInfo(base + name_of(n)).size() > 0 && take(base, name_of(n), n))
            return;
    }
    for (int n = 1; n <= slot_limit; ++n) {
        if (take(base, name_of(n), n))
            return;
        if (!lock_error_is_busy_)
            break;   // the folder cannot hold a lock: use the first name unguarded
    }
    path_ = base + QStringLiteral("autosave.vqx");
}

bool AutosaveSlot::take(const QString& base, const QString& name, int n)
{
    auto lock = std::make_unique<QLockFile>(base + name + QStringLiteral(".lock"));
    // Only a dead owner makes a lock stale, never its age: a long session
    // keeps its copy.
    lock->setStaleLockTime(std::chrono::milliseconds(0));
    const bool was_held = QFileInfo::exists(base + name + QStringLiteral(".lock"));
    if (!lock->tryLock(0)) {
        lock_error_is_busy_ = lock->error() == QLockFile::LockFailedError;
        return false;
    }
    lock_ = std::move(lock);
    lock_path_ = base + name + QStringLiteral(".lock");
    path_ = base + name;
    number_ = n;
    owner_died_ = was_held;
    return true;
}

AutosaveSlot::~AutosaveSlot()
{
    if (!lock_ || !leave_for_recovery_)
        return;
    // The lock names this process, which is gone when anyone reads it again.
    std::string record;
    const bool read = lorv::read_file_contents(lock_path_, record);
    lock_.reset();
    if (read)
        lorv::replace_file_contents(lock_path_, record);
}
