/*
 * Checks the scope that says which account's data is in use and hands out leases, each pairing an
 * optional account with a generation. A real change of account makes a new generation, which
 * stales every earlier lease and posts one notification. A stale lease still leads to its own
 * account's suite and directory, so work begun under one account can finish there after a switch.
 * The tests also cover reads from inside the notification handler and from other threads.
 */
#include "settings/AccountDataScope.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using namespace ploxen;

namespace {

// Written in upper case here, while suite and directory names use lower case. QUuid keeps the
// value and not its spelling, so the names are formatted anew.
const QUuid kAccountA = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
const QUuid kAccountB = QUuid::fromString(QStringLiteral("{0b2e7c4a-1d3f-4e5a-9b6c-7d8e9f0a1b2c}"));

// A scope over in-memory defaults that counts its change notifications.
struct ScopeFixture {
    // The order of these members matters: the scope is built from the domain and the center, so
    // both come before it, and the token comes last so that it is destroyed before anything its
    // handler uses.
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    int posted = 0;
    // The handler holds this and the filter holds the scope's address, so a fixture has to stay
    // where it was built.
    NotificationCenter::Token token = notifications.addObserver(
        AccountDataScope::tuskelAccountDataDidChange, &scope, [this](const Notification& n) {
            EXPECT_EQ(n.sender, &scope);
            EXPECT_TRUE(n.userInfo.isEmpty());
            ++posted;
        });
};

TEST(AccountDataScope, FreshScopeIsSignedOutAndCurrent)
{
    ScopeFixture f;
    const AccountDataLease lease = f.scope.current();
    EXPECT_FALSE(lease.accountID.has_value());
    // Being signed out is a state with its own generation, so a lease taken then can go stale like
    // any other.
    EXPECT_FALSE(lease.generation.isNull());
    EXPECT_TRUE(f.scope.isCurrent(lease));
    EXPECT_EQ(f.scope.defaults(lease), nullptr);
    EXPECT_FALSE(AccountDataScope::directory(QDir::tempPath(), lease).has_value());
    // Two scopes start with different generations, so a lease of one is never current in the other.
    ScopeFixture other;
    EXPECT_FALSE(other.scope.isCurrent(lease));
}

TEST(AccountDataScope, SettingTheSameAccountAgainChangesNothing)
{
    ScopeFixture f;
    const AccountDataLease signedOut = f.scope.current();
    f.scope.transition(std::nullopt);
    EXPECT_EQ(f.posted, 0);
    // Compares the whole lease, so a new generation made without a notification would fail here
    // too.
    EXPECT_EQ(f.scope.current(), signedOut);

    f.scope.transition(kAccountA);
    const AccountDataLease underA = f.scope.current();
    f.scope.transition(QUuid::fromString(kAccountA.toString()));  // an equal identifier, built anew
    // The one post belongs to signing in to A; the equal identifier added none.
    EXPECT_EQ(f.posted, 1);
    EXPECT_TRUE(f.scope.isCurrent(underA));
}

TEST(AccountDataScope, EveryRealChangePostsOnceAndStalesEarlierLeases)
{
    ScopeFixture f;
    const std::vector<std::optional<QUuid>> steps = {kAccountA, kAccountB, std::nullopt, kAccountA};
    std::vector<AccountDataLease> seen = {f.scope.current()};
    for (const auto& account : steps) {
        f.scope.transition(account);
        const AccountDataLease now = f.scope.current();
        EXPECT_EQ(now.accountID, account);
        // Checked against every earlier lease and not just the last one, so a generation that came
        // back after several steps would be caught.
        for (const AccountDataLease& earlier : seen) {
            EXPECT_FALSE(f.scope.isCurrent(earlier));
            EXPECT_NE(earlier.generation, now.generation);
        }
        // Added only after the loop, or the current lease would be compared with itself and fail.
        seen.push_back(now);
    }
    // Indexes in seen run one ahead of the steps because it starts with the signed-out lease: 1 is
    // the first period of A and 4 the second.
    EXPECT_EQ(f.posted, static_cast<int>(steps.size()));
    // Back under A: the lease of the first period of A is not the lease of the second.
    EXPECT_EQ(seen[1].accountID, seen[4].accountID);
    EXPECT_FALSE(f.scope.isCurrent(seen[1]));
}

TEST(AccountDataScope, StaleLeaseStillReachesItsOwnAccountsData)
{
    ScopeFixture f;
    f.scope.transition(kAccountA);
    const AccountDataLease underA = f.scope.current();
    f.scope.transition(std::nullopt);
    ASSERT_FALSE(f.scope.isCurrent(underA));
    EXPECT_EQ(f.scope.defaults(f.scope.current()), nullptr);

    // A recording saved under its owner's lease after sign-out still lands in that account.
    const auto suite = f.scope.defaults(underA);
    // The suite is chosen by the account inside the lease, not by the current one, which is nobody
    // at this point.
    ASSERT_NE(suite, nullptr);
    ASSERT_TRUE(suite->setValue(QStringLiteral("savedRecording"), QStringLiteral("r1.wav")));
    // Opened again by name through the domain, so the value is shown to sit under A's suite name
    // and not merely in the object that wrote it.
    const auto reopened = f.domain.suite(AccountDataScope::suiteName(kAccountA));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->value(QStringLiteral("savedRecording")).toString(), QStringLiteral("r1.wav"));
    EXPECT_EQ(reopened->suiteName(), AccountDataScope::suiteName(kAccountA));

    const QString base = QDir::tempPath();
    // The two leases share the account but not the generation, so the path depends on the account
    // alone.
    EXPECT_EQ(AccountDataScope::directory(base, underA),
              AccountDataScope::directory(base, AccountDataLease{kAccountA, QUuid::createUuid()}));
}

TEST(AccountDataScope, NamesUseTheLowerCaseIdentifierRightAfterThePrefix)
{
    EXPECT_EQ(AccountDataScope::suiteName(kAccountA),
              QStringLiteral("com.tuskel.account.v1.6f9619ff-8b86-d011-b42d-00c04fc964ff"));
    EXPECT_TRUE(DefaultsDomain::isValidSuiteName(AccountDataScope::suiteName(kAccountA)));

    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const AccountDataLease lease{kAccountA, QUuid::createUuid()};
    const QString expected = base.path() + QStringLiteral("/Accounts/6f9619ff-8b86-d011-b42d-00c04fc964ff");
    EXPECT_EQ(AccountDataScope::directory(base.path(), lease), expected);
    // A base path that ends in a slash gives the same result, with no doubled separator.
    EXPECT_EQ(AccountDataScope::directory(base.path() + QLatin1Char('/'), lease), expected);
    // Asking for the directory only works out its path. Nothing is created on disk, so a caller
    // that wants to write there has to make the folder.
    EXPECT_FALSE(QFileInfo::exists(base.path() + QStringLiteral("/Accounts")));
    // Without a base there is no path at all, even for a lease that has an account.
    EXPECT_FALSE(AccountDataScope::directory(QString(), lease).has_value());
}

TEST(AccountDataScope, ObserverCanReadTheNewLeaseInsideItsHandler)
{
    ScopeFixture f;
    std::optional<AccountDataLease> seenInHandler;
    bool handlerOpenedSuite = false;
    auto token = f.notifications.addObserver(AccountDataScope::kAccountDataDidChange, nullptr, [&](const Notification&) {
        // Every read takes the scope's lock: a handler run while it is held would deadlock here.
        seenInHandler = f.scope.current();
        EXPECT_TRUE(f.scope.isCurrent(*seenInHandler));
        handlerOpenedSuite = f.scope.defaults(*seenInHandler) != nullptr;
    });
    f.scope.transition(kAccountB);
    // Checked straight after transition returns, with no event loop run: the handler is called
    // within transition itself.
    ASSERT_TRUE(seenInHandler.has_value());
    EXPECT_EQ(seenInHandler->accountID, kAccountB);
    EXPECT_EQ(*seenInHandler, f.scope.current());
    EXPECT_TRUE(handlerOpenedSuite);
}

TEST(AccountDataScope, ReadersOnOtherThreadsSeeOnlyWholeLeases)
{
    ScopeFixture f;
    std::vector<AccountDataLease> known = {f.scope.current()};
    std::atomic<bool> stop{false};
    // Sized before the threads start and never resized, so each reader's reference stays valid.
    // Each thread fills its own vector and needs no lock for it.
    std::vector<std::vector<AccountDataLease>> observed(3);
    std::vector<std::thread> readers;
    for (auto& seen : observed) {
        readers.emplace_back([&f, &stop, &seen] {
            // The cap bounds the memory used if the writer is slow to finish.
            while (!stop.load() && seen.size() < 100000)
                seen.push_back(f.scope.current());
        });
    }
    for (int i = 0; i < 300; ++i) {
        // Goes through A, B and nobody in turn. Every step differs from the one before, including
        // the first, which starts signed out, so all 300 are real changes.
        f.scope.transition(i % 3 == 0 ? std::optional(kAccountA) : i % 3 == 1 ? std::optional(kAccountB) : std::nullopt);
        // Only this thread changes the account, so the lease read here is the one the step above
        // created, and known ends up holding every lease there was.
        known.push_back(f.scope.current());
    }
    // The readers must be joined before their vectors are read below.
    stop = true;
    for (auto& reader : readers)
        reader.join();
    // Every lease a reader saw was one the scope really held: never one account with another
    // account's generation.
    int torn = 0;
    for (const auto& seen : observed) {
        for (const AccountDataLease& lease : seen)
            torn += std::find(known.begin(), known.end(), lease) == known.end() ? 1 : 0;
    }
    EXPECT_EQ(torn, 0);
    // The counter is a plain int, which works because the handler runs on the thread that calls
    // transition, and that is this one.
    EXPECT_EQ(f.posted, 300);
}

TEST(AccountDataScope, PlainScopePostsOnTheSharedCenter)
{
    EXPECT_EQ(&AccountDataScope::shared(), &AccountDataScope::shared());
    AccountDataScope scope;
    EXPECT_EQ(&scope.notificationCenter(), &NotificationCenter::shared());
    int posted = 0;
    // Filtered by this scope's address, since other scopes may post on the shared center too. The
    // handler refers to posted, which is declared before the token and so outlives it.
    auto token = NotificationCenter::shared().addObserver(AccountDataScope::kAccountDataDidChange, &scope,
                                                          [&](const Notification&) { ++posted; });
    scope.transition(kAccountA);
    EXPECT_EQ(posted, 1);
    // The local scope shares the notification center but not the account: signing in there leaves
    // the shared scope signed out.
    EXPECT_FALSE(AccountDataScope::shared().current().accountID.has_value());
}

}  // namespace
