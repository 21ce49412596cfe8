/*
 * Probes are run against secret stores that work, fail at once, time out behind a prompt or wait
 * for a window to be answered, and the reported outcome is compared with what the store went
 * through. Most tests also check that no probe item stays behind. Where an answer must come while
 * the probe is still waiting, the probe runs on a second thread and the test thread plays the
 * user.
 */
#include "platform/SecretStoreProbe.h"

#include "platform/PromptOnceSecretStore.h"
#include "support/EventLoop.h"

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using Outcome = SecretStoreProbe::Outcome;

TEST(SecretStoreProbe, AWorkingStoreKeepsNothingBehind)
{
    InMemorySecretStore store;
    EXPECT_EQ(SecretStoreProbe::probe(store, QStringLiteral("probe-a")), Outcome::keepsSecrets);
    // One write and no item left shows that the probe stored something and then took it away
    // itself.
    EXPECT_EQ(store.writeCount(), 1);
    EXPECT_EQ(store.itemCount(), 0);
}

TEST(SecretStoreProbe, EachFailureSaysWhatIsSo)
{
    const std::pair<SecretStoreError, Outcome> cases[] = {
        {SecretStoreError::Unavailable, Outcome::unavailable},
        {SecretStoreError::Failed, Outcome::unavailable},
        {SecretStoreError::Denied, Outcome::refused},
        {SecretStoreError::NoKeyring, Outcome::noKeyring},
        // The service is there but has not answered: it may be asking the user something.
        {SecretStoreError::TimedOut, Outcome::waitingForUser},
    };
    // Each row gets a fresh store, so neither a failure nor a leftover item carries over to the
    // next.
    for (const auto& [error, outcome] : cases) {
        InMemorySecretStore store;
        store.setFailure(error);
        EXPECT_EQ(SecretStoreProbe::probe(store, QStringLiteral("probe-a")), outcome) << int(error);
        EXPECT_EQ(store.itemCount(), 0);
    }
}

// A keyring that keeps every call waiting while its prompt is open, then answers.
class PromptingSecretStore final : public SecretStore {
public:
    // Counts down over read, write and remove alike, so it is a number of store calls and not of
    // probes.
    int unansweredCalls = 0;
    InMemorySecretStore answered;

    Result<QString, SecretStoreError> read(const QString& service, const QString& account) override
    {
        if (waiting())
            return failure(SecretStoreError::TimedOut);
        return answered.read(service, account);
    }
    Result<void, SecretStoreError> write(const QString& service, const QString& account, const QString& secret) override
    {
        if (waiting()) {
            // The write lands when the prompt is answered, after its caller stopped waiting.
            lateWrite = {service, account};
            return failure(SecretStoreError::TimedOut);
        }
        return answered.write(service, account, secret);
    }
    Result<void, SecretStoreError> remove(const QString& service, const QString& account) override
    {
        if (waiting())
            return failure(SecretStoreError::TimedOut);
        return answered.remove(service, account);
    }
    std::optional<std::pair<QString, QString>> lateWrite;

private:
    // Uses up one unanswered call each time it is asked, so every store method must call it
    // exactly once. The first call after the count reaches zero lands the late write before it is
    // answered itself, as if the prompt had just been closed.
    bool waiting()
    {
        if (unansweredCalls == 0) {
            if (lateWrite)
                (void)answered.write(lateWrite->first, lateWrite->second, QStringLiteral("late"));
            // Lets the late write land once. Kept, it would be written again ahead of every later
            // call, and a read after a write would return "late".
            lateWrite.reset();
            return false;
        }
        --unansweredCalls;
        return true;
    }
};

TEST(SecretStoreProbe, AKeyringWaitingForItsUserIsAskedAgainUntilItAnswers)
{
    PromptingSecretStore store;
    store.unansweredCalls = 2;
    int waits = 0;
    EXPECT_EQ(SecretStoreProbe::probeUntilAnswered(store, 5, [&] { ++waits; }), Outcome::keepsSecrets);
    // Two store calls time out but there is one wait, so waits follow whole probes and not single
    // calls.
    EXPECT_EQ(waits, 1);
    // The write that landed late was under the same name, so the last probe removed it too.
    EXPECT_EQ(store.answered.itemCount(), 0);

    PromptingSecretStore unanswered;
    // Ten unanswered calls outlast the three tries, so the last outcome is still that of a waiting
    // prompt. The empty callback shows that a caller may leave it out.
    unanswered.unansweredCalls = 10;
    EXPECT_EQ(SecretStoreProbe::probeUntilAnswered(unanswered, 3, {}), Outcome::waitingForUser);
}

TEST(SecretStoreProbe, AKeyringWindowIsRaisedOnceAndTheProbeWaitsForTheUsersAnswer)
{
    for (const bool made : {true, false}) {
        SCOPED_TRACE(made ? "a password chosen for the new keyring" : "cancelled");
        InMemorySecretStore inner;
        InMemoryKeyring keyring(KeyringState::missing);
        PromptOnceSecretStore store(inner, keyring, std::chrono::seconds(60));
        int waits = 0;
        // The probe blocks until the keyring is answered, so it needs its own thread. The plain
        // int is enough for the count because the test reads it after probe.get(), which orders
        // the two threads.
        auto probe = std::async(std::launch::async, [&] { return SecretStoreProbe::probeUntilAnswered(store, 60, [&] { ++waits; }); });
        ASSERT_TRUE(test::waitUntil([&] { return keyring.asked().size() == 1; }));
        keyring.answer(made);
        EXPECT_EQ(probe.get(), made ? Outcome::keepsSecrets : Outcome::noKeyring);
        EXPECT_EQ(waits, 1);
        // The window does not come back after the answer, whatever it was.
        EXPECT_EQ(keyring.asked().size(), 1u);
        EXPECT_EQ(inner.itemCount(), 0);
    }
}

// The secret service library reaches a keyring that the bus here cannot see: with no keyring
// made, a write opens the service's own new-keyring window and waits on it past the caller's
// limit; a write after a cancel would open another.
class UnseenKeyringStore final : public SecretStore {
public:
    Result<QString, SecretStoreError> read(const QString& service, const QString& account) override
    {
        std::lock_guard lock(mutex_);
        // Before the keyring exists a read finds nothing and opens no window; in this store a
        // write does that.
        return made_ ? items_.read(service, account) : failure(SecretStoreError::NotFound);
    }
    Result<void, SecretStoreError> write(const QString& service, const QString& account, const QString& secret) override
    {
        std::lock_guard lock(mutex_);
        if (made_)
            return items_.write(service, account, secret);
        // Counts windows and not writes: a second write while the window is up leaves the count at
        // 1, but one after a cancel makes it 2.
        if (!windowUp_)
            ++windows_;
        windowUp_ = true;
        return failure(SecretStoreError::TimedOut);
    }
    Result<void, SecretStoreError> remove(const QString& service, const QString& account) override
    {
        std::lock_guard lock(mutex_);
        // With no keyring there is nothing to remove, and that counts as success.
        return made_ ? items_.remove(service, account) : Result<void, SecretStoreError>{};
    }
    bool waitForUserAnswer(std::chrono::milliseconds limit) override
    {
        std::unique_lock lock(mutex_);
        // Returns false at once if no window was ever opened. Testing the count and not windowUp_
        // means an answer that came before this call is still reported as true. The wait gives up
        // the mutex while it sleeps, which lets answer() in.
        return windows_ > 0 && answered_.wait_for(lock, limit, [&] { return !windowUp_; });
    }
    std::optional<SecretStoreError> lateFailure() override
    {
        std::lock_guard lock(mutex_);
        // Stays at Unavailable until a keyring is made, so it reads the same while the window is
        // open as after a cancel.
        return made_ ? std::nullopt : std::optional(SecretStoreError::Unavailable);
    }

    void answer(bool made)
    {
        {
            // Both flags change under the mutex, so a waiter cannot miss the change between its
            // check and its sleep. The block ends before the notify, so the woken thread does not
            // run into a lock still held here.
            std::lock_guard lock(mutex_);
            windowUp_ = false;
            made_ = made;
        }
        answered_.notify_all();
    }
    int windows() const
    {
        std::lock_guard lock(mutex_);
        return windows_;
    }

private:
    // Guards the fields below, which the probe thread and the test thread both use; mutable so
    // that the const windows() can lock it.
    mutable std::mutex mutex_;
    std::condition_variable answered_;
    InMemorySecretStore items_;
    bool made_ = false;
    bool windowUp_ = false;
    int windows_ = 0;
};

TEST(SecretStoreProbe, AWindowOnlyTheServiceShowsIsWaitedForAndAnsweredOnce)
{
    for (const bool made : {true, false}) {
        SCOPED_TRACE(made ? "a password chosen for the new keyring" : "cancelled");
        UnseenKeyringStore inner;
        InMemoryKeyring keyring(KeyringState::absent);
        PromptOnceSecretStore store(inner, keyring, std::chrono::seconds(60));
        // Atomic because the test polls it while the probe thread is still counting.
        std::atomic<int> waits{0};
        auto probe = std::async(std::launch::async, [&] { return SecretStoreProbe::probeUntilAnswered(store, 60, [&] { ++waits; }); });
        // Answering must wait until a probe has timed out, which in this store means a write has
        // raised the window. A cancel given earlier would close nothing, and the window opened
        // after it would stay unanswered.
        ASSERT_TRUE(test::waitUntil([&] { return waits == 1; }));
        inner.answer(made);
        // A cancel here ends as refused, although the inner store reports Unavailable, which the
        // table of plain failures above maps to unavailable.
        EXPECT_EQ(probe.get(), made ? Outcome::keepsSecrets : Outcome::refused);
        EXPECT_EQ(waits, 1);
        EXPECT_EQ(inner.windows(), 1);
        // The one window was the service's own; the keyring object was never asked to raise
        // another.
        EXPECT_TRUE(keyring.asked().empty());
    }
}

}  // namespace
}  // namespace ploxen
