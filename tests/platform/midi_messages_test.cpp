/*
 * Posts and sends messages to a receiver that records each delivery and whether it came on the
 * application's thread. Posted messages wait in Qt's event queue until sendPostedEvents() runs,
 * while a send calls the target directly and is refused from a foreign thread. Handles, not
 * pointers, name the target, so a handle may outlive its receiver.
 */
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <thread>
#include <vector>

namespace {

struct Receiver : lorv::MessageTarget {
    struct Got {
        unsigned msg;
        lorv::MessageWParam w;
        lorv::MessageLParam l;
        bool ui_thread;
    };
    std::vector<Got> got;
    void OnMessage(unsigned msg, lorv::MessageWParam w, lorv::MessageLParam l) override
    {
        got.push_back({msg, w, l, QThread::currentThread() == qApp->thread()});
    }
};

TEST(MidiMessages, PostsFromAnotherThreadArriveInOrderOnTheUiThread)
{
    Receiver r;
    const lorv::MessageHandle h = r.handle();
    std::thread poster([h] {
        lorv::post_message(h, lorv::kPlayPositionMessage, 2, 17);
        lorv::post_message(h, lorv::kPlayEndedMessage, 0, 0);
    });
    // Joining first guarantees that both posts are already queued, so the empty list below shows
    // that posting alone delivers nothing.
    poster.join();
    EXPECT_TRUE(r.got.empty());   // nothing until the event loop runs
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(r.got.size(), 2u);
    EXPECT_EQ(r.got[0].msg, 0x800u);
    EXPECT_EQ(r.got[0].w, 2u);
    EXPECT_EQ(r.got[0].l, 17);
    EXPECT_TRUE(r.got[0].ui_thread);
    EXPECT_EQ(r.got[1].msg, 0x801u);
}

TEST(MidiMessages, PostsToAGoneTargetAreDropped)
{
    lorv::MessageHandle h;
    {
        Receiver r;
        h = r.handle();
        EXPECT_TRUE(lorv::post_message(h, 0x800, 1, 1));   // queued, then the target goes
    }
    EXPECT_FALSE(lorv::post_message(h, 0x800, 1, 1));
    EXPECT_FALSE(lorv::post_message(0, 0x800, 1, 1));
    QCoreApplication::sendPostedEvents();   // must not reach the destroyed receiver
}

TEST(MidiMessages, SendDeliversAtOnceOnTheOwnThreadOnly)
{
    Receiver r;
    EXPECT_TRUE(lorv::send_message(r.handle(), lorv::kWmUser + 52, 1, 0));
    ASSERT_EQ(r.got.size(), 1u);
    // kWmUser is 0x400, and 52 is 0x34, which gives 0x434.
    EXPECT_EQ(r.got[0].msg, 0x434u);
    bool sent_from_thread = true;
    std::thread other([&] { sent_from_thread = lorv::send_message(r.handle(), 0x800, 0, 0); });
    // The join also orders the thread's write of sent_from_thread before the read below.
    other.join();
    EXPECT_FALSE(sent_from_thread);
    EXPECT_EQ(r.got.size(), 1u);
}

}   // namespace
