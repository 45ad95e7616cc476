#include "platform/messages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <mutex>
#include <unordered_map>

namespace lorv {

namespace {

QEvent::Type posted_message_type()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

class PostedMessage : public QEvent {
public:
    PostedMessage(unsigned msg, MessageWParam w, MessageLParam l) : QEvent(posted_message_type()), msg(msg), w(w), l(l)
    {
    }
    unsigned msg;
    MessageWParam w;
    MessageLParam l;
};

// Posting holds this lock from the look-up to the queueing, and a target
// leaves the table under it, so a post never reaches a destroyed receiver
// (QObject's destructor drops the events still queued for it).
std::mutex registry_lock;
std::unordered_map<MessageHandle, MessageTarget*>& registry()
{
    static std::unordered_map<MessageHandle, MessageTarget*> table;
    return table;
}
MessageHandle next_handle = 1;

}   // namespace

class MessageReceiver : public QObject {
public:
    explicit MessageReceiver(MessageTarget* target) : target_(target) {}
    bool event(QEvent* e) override
    {
        if (e->type() == posted_message_type()) {
            auto* m = static_cast<PostedMessage*>(e);
            unsigned msg;
            MessageWParam w;
            MessageLParam l;
            {
                // The poster built the event under this lock; taking it here
                // orders that before the read in a way that thread checkers
                // see (Qt's own queue lock is invisible to them).
                std::lock_guard<std::mutex> lock(registry_lock);
                msg = m->msg;
                w = m->w;
                l = m->l;
            }
            target_->OnMessage(msg, w, l);
            return true;
        }
        return QObject::event(e);
    }

private:
    MessageTarget* target_;
};

MessageTarget::MessageTarget() : receiver_(new MessageReceiver(this))
{
    std::lock_guard<std::mutex> lock(registry_lock);
    handle_ = next_handle++;
    if (next_handle == 0)
        next_handle = 1;
    registry()[handle_] = this;
}

MessageTarget::~MessageTarget()
{
    {
        std::lock_guard<std::mutex> lock(registry_lock);
        registry().erase(handle_);
    }
    delete receiver_;
}

bool post_message(MessageHandle target, unsigned msg, MessageWParam wParam, MessageLParam lParam)
{
    std::lock_guard<std::mutex> lock(registry_lock);
    auto it = registry().find(target);
    if (it == registry().end())
        return false;
    QCoreApplication::postEvent(it->second->receiver_, new PostedMessage(msg, wParam, lParam));
    return true;
}

bool send_message(MessageHandle target, unsigned msg, MessageWParam wParam, MessageLParam lParam)
{
    MessageTarget* t = nullptr;
    {
        std::lock_guard<std::mutex> lock(registry_lock);
        auto it = registry().find(target);
        if (it == registry().end())
            return false;
        if (it->second->receiver_->thread() != QThread::currentThread())
            return false;
        t = it->second;
    }
    t->OnMessage(msg, wParam, lParam);
    return true;
}

}   // namespace lorv
