#pragma once
// Window messages between windows and threads. A receiver derives from
// MessageTarget and gets OnMessage on the thread that created it (the UI
// thread); posting from any thread goes through the Qt event queue. Targets
// are reached by handle, so a post to a target that has gone away is dropped
// instead of touching freed memory.
#include <cstdint>

namespace lorv {

using MessageHandle = std::uint32_t;   // 0 = none
using MessageWParam = std::uintptr_t;
using MessageLParam = std::intptr_t;

constexpr unsigned kWmUser = 0x400;
// From the MIDI player to its notify window.
constexpr unsigned kPlayPositionMessage = 0x800;   // wParam voice, lParam symbol index
constexpr unsigned kPlayEndedMessage = 0x801;

class MessageTarget {
public:
    MessageTarget();
    virtual ~MessageTarget();
    MessageTarget(const MessageTarget&) = delete;
    MessageTarget& operator=(const MessageTarget&) = delete;

    virtual void OnMessage(unsigned msg, MessageWParam wParam, MessageLParam lParam) = 0;

    MessageHandle handle() const { return handle_; }

private:
    friend class MessageReceiver;
    friend bool post_message(MessageHandle, unsigned, MessageWParam, MessageLParam);
    friend bool send_message(MessageHandle, unsigned, MessageWParam, MessageLParam);
    MessageHandle handle_;
    class MessageReceiver* receiver_;
};

// Queues the message for the target; false when there is no such target.
bool post_message(MessageHandle target, unsigned msg, MessageWParam wParam, MessageLParam lParam);
// Delivers at once; only for targets of the calling thread. False when there
// is no such target or it belongs to another thread.
bool send_message(MessageHandle target, unsigned msg, MessageWParam wParam, MessageLParam lParam);

}   // namespace lorv
