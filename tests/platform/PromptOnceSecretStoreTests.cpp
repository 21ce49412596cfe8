#include "platform/PromptOnceSecretStore.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

// A named namespace: the test files of a binary are built as one unit.
namespace ploxen::prompt_once_tests {

using namespace std::chrono_literals;

const QString kService = QStringLiteral("com.ploxen.app.v2");
const QString kKey = QStringLiteral("groqApiKey");
const QString kOtherKey = QStringLiteral("openaiApiKey");
const QString kSessionService = QStringLiteral("com.tuskel.account.session.v1");
const QString kSession = QStringLiteral("sb-project-auth-token");
// Long enough that a call that waited for the user would hang the test, not pass it.
constexpr auto kLongWait = 60s;

// An in-memory store that counts every call that reaches it.
class CountingStore final : public SecretStore {
public:
    InMemorySecretStore items;
    std::atomic<int> calls{0};

    Result<QString, SecretStoreError> read(const QString& service, const QString& account) override
    {
        ++calls;
        return items.read(service, account);
    }
    Result<void, SecretStoreError> write(const QString& service, const QString& account, const QString& secret) override
    {
        ++calls;
        return items.write(service, account, secret);
    }
    Result<void, SecretStoreError> remove(const QString& service, const QString& account) override
    {
        ++calls;
        return items.remove(service, account);
    }
};

template <typename R>
std::optional<SecretStoreError> errorOf(const R& result)
{
    if (result.ok())
        return std::nullopt;
    return result.error();
}

// What a launch and a sign-in ask of the store on a keyring that needs the user: the provider
// keys (held in the keyring), the session written, a key removed. Every answer, in order.
std::vector<std::optional<SecretStoreError>> launchAndSignIn(SecretStore& store)
{
    std::vector<std::optional<SecretStoreError>> answers;
    for (int i = 0; i < 9; ++i)
        answers.push_back(errorOf(store.read(kService, kKey)));
    answers.push_back(errorOf(store.write(kSessionService, kSession, QStringLiteral("session"))));
    answers.push_back(errorOf(store.remove(kService, kKey)));
    return answers;
}

// A keyring holding one provider key, in a given state, and the store under it.
struct Desktop {
    explicit Desktop(KeyringState state)
        : keyring(state)
    {
        EXPECT_TRUE(inner.items.write(kService, kKey, QStringLiteral("groq-key")).ok());
        keyring.addLockedItem(kService, kKey);
    }
    CountingStore inner;
    InMemoryKeyring keyring;
};

struct AnswerCase {
    const char* name;
    KeyringState state;
    bool userAccepts;  // unlocks the keyring, or chooses a password for the new one
};

class PromptOnceSecretStoreAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(PromptOnceSecretStoreAnswers, TheUserIsAskedOnceAndEveryOtherCallIsAnsweredAtOnce)
{
    const AnswerCase& c = GetParam();
    test::LogCapture log;
    Desktop k(c.state);
    PromptOnceSecretStore store(k.inner, k.keyring, kLongWait);

    // The first call that needs the user raises the one window; nothing waits for it here, on
    // the main thread, and nothing else reaches the keyring while it is up.
    const auto first = c.state == KeyringState::locked ? errorOf(store.read(kService, kKey))
                                                       : errorOf(store.write(kSessionService, kSession, QStringLiteral("s")));
    EXPECT_EQ(first, SecretStoreError::TimedOut);
    EXPECT_EQ(k.keyring.asked(), std::vector<KeyringState>{c.state});
    const int callsBefore = k.inner.calls;
    for (const auto& answer : launchAndSignIn(store)) {
        if (answer != std::nullopt && answer != SecretStoreError::NotFound)
            EXPECT_EQ(answer, SecretStoreError::TimedOut);
    }
    EXPECT_EQ(k.keyring.asked().size(), 1u);

    k.keyring.answer(c.userAccepts);
    const auto after = launchAndSignIn(store);
    EXPECT_EQ(k.keyring.asked().size(), 1u);
    if (c.userAccepts) {
        if (c.state == KeyringState::locked)
            EXPECT_EQ(after.front(), std::nullopt);
        EXPECT_EQ(after.at(9), std::nullopt);
        EXPECT_EQ(k.inner.items.stored(kSessionService, kSession), QStringLiteral("session"));
        EXPECT_GT(k.inner.calls, callsBefore);
    } else {
        // Refused: the rest of the run is answered from that, never by asking again.
        if (c.state == KeyringState::locked) {
            EXPECT_EQ(after.front(), SecretStoreError::Denied);
            EXPECT_EQ(after.back(), SecretStoreError::Denied);
        }
        // Left locked, it refused; with no keyring made there is nowhere to keep the session,
        // though the service runs.
        EXPECT_EQ(after.at(9), c.state == KeyringState::locked ? SecretStoreError::Denied : SecretStoreError::NoKeyring);
        EXPECT_EQ(k.inner.items.stored(kSessionService, kSession), std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PromptOnceSecretStoreAnswers,
                         ::testing::Values(AnswerCase{"LockedAndLeftLocked", KeyringState::locked, false},
                                           AnswerCase{"LockedThenUnlocked", KeyringState::locked, true},
                                           AnswerCase{"MissingAndCancelled", KeyringState::missing, false},
                                           AnswerCase{"MissingThenMade", KeyringState::missing, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PromptOnceSecretStore, WhatNeedsNoUserGoesToTheKeyringAsBefore)
{
    // Locked: an item it does not hold is read as missing and removed as nothing, no window.
    Desktop locked(KeyringState::locked);
    PromptOnceSecretStore lockedStore(locked.inner, locked.keyring, kLongWait);
    EXPECT_EQ(errorOf(lockedStore.read(kService, kOtherKey)), SecretStoreError::NotFound);
    EXPECT_EQ(errorOf(lockedStore.remove(kService, kOtherKey)), std::nullopt);
    EXPECT_TRUE(locked.keyring.asked().empty());

    // No keyring yet: reads find nothing without making one.
    Desktop missing(KeyringState::missing);
    PromptOnceSecretStore missingStore(missing.inner, missing.keyring, kLongWait);
    EXPECT_EQ(errorOf(missingStore.read(kSessionService, kSession)), SecretStoreError::NotFound);
    EXPECT_TRUE(missing.keyring.asked().empty());
    // ... and are answered without the Secret Service, which on a fresh desktop may be starting
    // and leave a read of the main thread waiting for its whole limit.
    missing.inner.calls = 0;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(errorOf(missingStore.read(kService, kKey)), SecretStoreError::NotFound);
    EXPECT_EQ(missing.inner.calls, 0);

    Desktop ready(KeyringState::ready);
    PromptOnceSecretStore readyStore(ready.inner, ready.keyring, kLongWait);
    EXPECT_EQ(readyStore.read(kService, kKey).valueOr(QString()), QStringLiteral("groq-key"));
    EXPECT_TRUE(readyStore.write(kSessionService, kSession, QStringLiteral("s")).ok());
    EXPECT_TRUE(ready.keyring.asked().empty());
}

// A clean-up nobody waits for never raises the window: a locked item stays (Denied) until the
// keyring is unlocked, and the store's opened handler hears of every unlock, through the window
// or elsewhere.
TEST(PromptOnceSecretStore, ARemovalWithoutAskingNeverRaisesTheWindowAndAnUnlockIsTold)
{
    for (const bool throughItsWindow : {true, false}) {
        SCOPED_TRACE(throughItsWindow ? "unlocked through its window" : "unlocked elsewhere");
        Desktop k(KeyringState::locked);
        PromptOnceSecretStore store(k.inner, k.keyring, kLongWait);
        std::atomic<int> opened{0};
        store.setOpenedHandler([&] { ++opened; });
        EXPECT_EQ(errorOf(store.removeWithoutAsking(kService, kKey)), SecretStoreError::Denied);
        EXPECT_TRUE(k.keyring.asked().empty());
        EXPECT_TRUE(k.inner.items.stored(kService, kKey));
        // An item it does not hold goes as nothing, as a removal does.
        EXPECT_EQ(errorOf(store.removeWithoutAsking(kService, kOtherKey)), std::nullopt);
        EXPECT_EQ(opened, 0);

        if (throughItsWindow) {
            EXPECT_EQ(errorOf(store.read(kService, kKey)), SecretStoreError::TimedOut);
            ASSERT_EQ(k.keyring.asked().size(), 1u);
            // While it is up, the clean-up still waits.
            EXPECT_EQ(errorOf(store.removeWithoutAsking(kService, kKey)), SecretStoreError::Denied);
            k.keyring.answer(true);
        } else {
            k.keyring.setState(KeyringState::ready);
        }
        EXPECT_GE(opened, 1);
        EXPECT_EQ(errorOf(store.removeWithoutAsking(kService, kKey)), std::nullopt);
        EXPECT_EQ(k.inner.items.stored(kService, kKey), std::nullopt);
    }
    // A window the user left closed opens nothing.
    Desktop k(KeyringState::locked);
    PromptOnceSecretStore store(k.inner, k.keyring, kLongWait);
    int opened = 0;
    store.setOpenedHandler([&] { ++opened; });
    EXPECT_EQ(errorOf(store.remove(kService, kKey)), SecretStoreError::TimedOut);
    k.keyring.answer(false);
    EXPECT_EQ(opened, 0);
}

// Whether only the user can open an item is asked without a window, whatever the keyring's
// state; opening it for the user raises the one window, tells while it is still up, and ends
// open or refused as the user answers. A later opening asks nothing again.
TEST(PromptOnceSecretStore, AskingWhetherOnlyTheUserCanOpenAnItemRaisesNoWindowAndOpeningItRaisesTheOne)
{
    const struct {
        const char* name;
        KeyringState state;
        bool onlyUser;
    } looks[] = {
        {"locked", KeyringState::locked, true},
        {"unlocked", KeyringState::ready, false},
        {"none made yet", KeyringState::missing, false},
        {"no Secret Service", KeyringState::absent, false},
        {"not answering", KeyringState::notAnswering, false},
    };
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        Desktop k(look.state);
        PromptOnceSecretStore store(k.inner, k.keyring, kLongWait);
        EXPECT_EQ(store.onlyUserCanRead(kService, kKey), look.onlyUser);
        EXPECT_FALSE(store.onlyUserCanRead(kService, kOtherKey));
        EXPECT_TRUE(k.keyring.asked().empty());
        EXPECT_EQ(k.inner.calls, 0);
        if (!look.onlyUser)
            EXPECT_EQ(store.openForUser(kService, kKey, kLongWait), UserOpening::open);
    }

    for (const bool unlocks : {true, false}) {
        SCOPED_TRACE(unlocks ? "the user unlocks" : "the user cancels");
        Desktop k(KeyringState::locked);
        PromptOnceSecretStore store(k.inner, k.keyring, kLongWait);
        EXPECT_EQ(store.openForUser(kService, kKey, 0ms), UserOpening::waiting);
        ASSERT_EQ(k.keyring.asked().size(), 1u);
        auto opening = std::async(std::launch::async, [&] { return store.openForUser(kService, kKey, kLongWait); });
        k.keyring.answer(unlocks);
        EXPECT_EQ(opening.get(), unlocks ? UserOpening::open : UserOpening::refused);
        EXPECT_EQ(store.openForUser(kService, kKey, kLongWait), unlocks ? UserOpening::open : UserOpening::refused);
        EXPECT_EQ(k.keyring.asked().size(), 1u);
        EXPECT_EQ(errorOf(store.read(kService, kKey)), unlocks ? std::nullopt : std::optional(SecretStoreError::Denied));
    }
}

TEST(PromptOnceSecretStore, AReadOffTheMainThreadWaitsForTheAnswerOnlyWithinTheWindowsOneWait)
{
    Desktop k(KeyringState::locked);
    PromptOnceSecretStore store(k.inner, k.keyring, kLongWait);
    // The saved sign-in read at launch, on the account's queue: the user unlocks in time.
    auto restore = std::async(std::launch::async, [&] { return store.read(kService, kKey); });
    ASSERT_TRUE(test::waitUntil([&] { return k.keyring.asked().size() == 1; }));
    k.keyring.answer(true);
    const auto restored = restore.get();
    ASSERT_TRUE(restored.ok());
    EXPECT_EQ(restored.value(), QStringLiteral("groq-key"));

    // A window given no time to wait for: a second read meanwhile, and a write, answer at once.
    Desktop unanswered(KeyringState::locked);
    PromptOnceSecretStore impatient(unanswered.inner, unanswered.keyring, 0ms);
    auto read = std::async(std::launch::async, [&] { return errorOf(impatient.read(kService, kKey)); });
    EXPECT_EQ(read.get(), SecretStoreError::TimedOut);
    PromptOnceSecretStore patient(unanswered.inner, unanswered.keyring, kLongWait);
    auto write = std::async(std::launch::async, [&] { return errorOf(patient.write(kService, kKey, QStringLiteral("x"))); });
    // A write's value serves the run from memory: it never waits for the user.
    ASSERT_EQ(write.wait_for(kLongWait / 2), std::future_status::ready);
    EXPECT_EQ(write.get(), SecretStoreError::TimedOut);
    EXPECT_EQ(unanswered.inner.calls, 0);
}

TEST(PromptOnceSecretStore, WaitingForTheAnswerEndsWhenTheWindowCloses)
{
    Desktop k(KeyringState::missing);
    PromptOnceSecretStore store(k.inner, k.keyring, kLongWait);
    EXPECT_FALSE(store.waitForUserAnswer(kLongWait));  // no window: at once
    EXPECT_EQ(errorOf(store.write(kService, kOtherKey, QStringLiteral("x"))), SecretStoreError::TimedOut);
    auto waited = std::async(std::launch::async, [&] { return store.waitForUserAnswer(kLongWait); });
    k.keyring.answer(true);
    EXPECT_TRUE(waited.get());
    EXPECT_TRUE(store.write(kService, kOtherKey, QStringLiteral("x")).ok());
}

TEST(PromptOnceSecretStore, AKeyringThatDoesNotTellItsStateIsNotAskedAgainAfterItRefused)
{
    for (const SecretStoreError refusal : {SecretStoreError::Denied, SecretStoreError::TimedOut}) {
        SCOPED_TRACE(describe(refusal).toStdString());
        CountingStore inner;
        InMemoryKeyring keyring(KeyringState::absent);
        PromptOnceSecretStore store(inner, keyring, kLongWait);
        inner.items.setFailure(refusal);
        EXPECT_EQ(errorOf(store.read(kService, kKey)), refusal);
        EXPECT_EQ(errorOf(store.write(kService, kKey, QStringLiteral("x"))), refusal);
        EXPECT_EQ(errorOf(store.remove(kService, kKey)), refusal);
        EXPECT_EQ(inner.calls, 1);
    }
    // No secret service at all answers at once anyway: each call still finds out.
    CountingStore inner;
    InMemoryKeyring keyring(KeyringState::absent);
    PromptOnceSecretStore store(inner, keyring, kLongWait);
    inner.items.setFailure(SecretStoreError::Unavailable);
    EXPECT_EQ(errorOf(store.read(kService, kKey)), SecretStoreError::Unavailable);
    EXPECT_EQ(errorOf(store.read(kService, kKey)), SecretStoreError::Unavailable);
    EXPECT_EQ(inner.calls, 2);
}

TEST(PromptOnceSecretStore, ASecretServiceThatDoesNotAnswerIsNeverWaitedOnAgain)
{
    CountingStore inner;
    InMemoryKeyring keyring(KeyringState::notAnswering);
    PromptOnceSecretStore store(inner, keyring, kLongWait);
    EXPECT_EQ(errorOf(store.read(kService, kKey)), SecretStoreError::TimedOut);
    // Even once it answers again, this run keeps what it learnt: no call waits on it twice.
    keyring.setState(KeyringState::ready);
    for (const auto& answer : launchAndSignIn(store))
        EXPECT_EQ(answer, SecretStoreError::TimedOut);
    EXPECT_EQ(inner.calls, 0);
    EXPECT_TRUE(keyring.asked().empty());
}

}  // namespace ploxen::prompt_once_tests
