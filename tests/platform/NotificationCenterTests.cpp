#include "platform/NotificationCenter.h"

#include "platform/MainThread.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

using namespace ploxen;

namespace {

const QString kName = QStringLiteral("recordingStateChanged");

// Records the notifications one observer received.
struct Received {
    QList<Notification> notifications;
    NotificationCenter::Observer observer()
    {
        return [this](const Notification& n) { notifications << n; };
    }
    int count() const { return static_cast<int>(notifications.size()); }
};

TEST(NotificationCenter, DeliversByNameAndSender)
{
    NotificationCenter center;
    int senderA = 0;
    int senderB = 0;
    Received any;
    Received fromA;
    Received other;
    auto t1 = center.addObserver(kName, nullptr, any.observer());
    auto t2 = center.addObserver(kName, &senderA, fromA.observer());
    auto t3 = center.addObserver(QStringLiteral("toggleRecording"), nullptr, other.observer());
    EXPECT_EQ(center.observerCount(kName), 2);

    center.post(kName, &senderB, {{QStringLiteral("isRecording"), true}});
    center.post(kName, &senderA);
    center.post(kName);

    ASSERT_EQ(any.count(), 3);
    EXPECT_EQ(any.notifications[0].name, kName);
    EXPECT_EQ(any.notifications[0].sender, &senderB);
    EXPECT_EQ(any.notifications[0].userInfo.value(QStringLiteral("isRecording")), QVariant(true));
    ASSERT_EQ(fromA.count(), 1);
    EXPECT_EQ(fromA.notifications[0].sender, &senderA);
    EXPECT_EQ(other.count(), 0);
}

TEST(NotificationCenter, TokenEndsItsObserverWhenDestroyedResetOrReplaced)
{
    NotificationCenter center;
    Received first;
    Received second;
    {
        auto scoped = center.addObserver(kName, nullptr, first.observer());
        center.post(kName);
    }
    center.post(kName);
    EXPECT_EQ(first.count(), 1);
    EXPECT_EQ(center.observerCount(kName), 0);

    auto token = center.addObserver(kName, nullptr, first.observer());
    EXPECT_TRUE(token.isActive());
    token.reset();
    EXPECT_FALSE(token.isActive());
    token.reset();
    center.post(kName);
    EXPECT_EQ(first.count(), 1);

    // A moved token keeps the observer; the moved-from one no longer owns it.
    auto original = center.addObserver(kName, nullptr, first.observer());
    NotificationCenter::Token moved(std::move(original));
    EXPECT_FALSE(original.isActive());
    original.reset();
    EXPECT_TRUE(moved.isActive());
    center.post(kName);
    EXPECT_EQ(first.count(), 2);

    // Assigning over an active token ends the observer it held.
    moved = center.addObserver(kName, nullptr, second.observer());
    center.post(kName);
    EXPECT_EQ(first.count(), 2);
    EXPECT_EQ(second.count(), 1);
    EXPECT_EQ(center.observerCount(kName), 1);
}

TEST(NotificationCenter, ObserversMayChangeTheObserversWhileDelivering)
{
    NotificationCenter center;
    int selfRemovingCalls = 0;
    int removedByOtherCalls = 0;
    int addedCalls = 0;
    std::optional<NotificationCenter::Token> selfRemoving;
    std::optional<NotificationCenter::Token> removedByOther;
    std::optional<NotificationCenter::Token> added;

    selfRemoving = center.addObserver(kName, nullptr, [&](const Notification&) {
        ++selfRemovingCalls;
        selfRemoving.reset();
        removedByOther.reset();
        if (!added)
            added = center.addObserver(kName, nullptr, [&](const Notification&) { ++addedCalls; });
    });
    removedByOther = center.addObserver(kName, nullptr, [&](const Notification&) { ++removedByOtherCalls; });

    center.post(kName);
    EXPECT_EQ(selfRemovingCalls, 1);
    EXPECT_EQ(removedByOtherCalls, 0);
    EXPECT_EQ(addedCalls, 0);  // added during this delivery: it sees the next one

    center.post(kName);
    EXPECT_EQ(selfRemovingCalls, 1);
    EXPECT_EQ(addedCalls, 1);
    EXPECT_EQ(center.observerCount(kName), 1);
}

TEST(NotificationCenter, RemovingAnObserverThatOwnsAnotherTokenDoesNotDeadlock)
{
    // The observer's state owns a second token: letting the first observer go lets the second go
    // too, from inside the removal.
    NotificationCenter center;
    auto inner = std::make_shared<NotificationCenter::Token>(center.addObserver(kName, nullptr, [](const Notification&) {}));
    std::weak_ptr<NotificationCenter::Token> watch = inner;
    auto outer = center.addObserver(QStringLiteral("other"), nullptr, [inner](const Notification&) {});
    inner.reset();
    EXPECT_EQ(center.observerCount(kName), 1);
    outer.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(center.observerCount(kName), 0);
    EXPECT_EQ(center.observerCount(QStringLiteral("other")), 0);
}

TEST(NotificationCenter, ContextDestructionEndsTheObserverAtOnce)
{
    NotificationCenter center;
    auto context = std::make_unique<QObject>();
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> heldWatch = held;
    int calls = 0;
    auto token = center.addObserver(
        kName, nullptr, [&calls, held](const Notification&) { ++calls; }, context.get());
    held.reset();
    center.post(kName);
    EXPECT_EQ(calls, 1);

    context.reset();
    EXPECT_FALSE(token.isActive());
    EXPECT_EQ(center.observerCount(kName), 0);
    EXPECT_TRUE(heldWatch.expired());  // what the observer held is released now, not at the next post
    center.post(kName);
    EXPECT_EQ(calls, 1);
    token.reset();
}

TEST(NotificationCenter, PostFromAWorkerIsDeliveredOnTheMainThread)
{
    NotificationCenter center;
    std::atomic<int> calls{0};
    std::atomic<bool> onMain{false};
    QThread* deliveredOn = nullptr;
    auto token = center.addObserver(kName, nullptr, [&](const Notification& n) {
        deliveredOn = QThread::currentThread();
        onMain = isMainThread() && n.userInfo.value(QStringLiteral("n")).toInt() == 7;
        ++calls;
    });

    std::thread worker([&] { center.post(kName, nullptr, {{QStringLiteral("n"), 7}}); });
    worker.join();
    EXPECT_EQ(calls.load(), 0);  // not delivered on the worker, inside post
    ASSERT_TRUE(test::waitUntil([&] { return calls.load() == 1; }));
    EXPECT_TRUE(onMain.load());
    EXPECT_EQ(deliveredOn, QThread::currentThread());
}

TEST(NotificationCenter, OutlivedTokensAndLatePostsAreHarmless)
{
    auto center = std::make_unique<NotificationCenter>();
    int calls = 0;
    auto token = center->addObserver(kName, nullptr, [&](const Notification&) { ++calls; });
    std::thread worker([&] { center->post(kName); });
    worker.join();
    center.reset();
    test::processEvents();  // the worker's post arrives after the center is gone
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(token.isActive());
    token.reset();

    // An observer may destroy the center it is being called from.
    center = std::make_unique<NotificationCenter>();
    int destroyingCalls = 0;
    auto destroying = center->addObserver(kName, nullptr, [&](const Notification&) {
        ++destroyingCalls;
        center.reset();
    });
    center->post(kName);
    EXPECT_EQ(destroyingCalls, 1);
    EXPECT_EQ(center, nullptr);
}

}  // namespace
