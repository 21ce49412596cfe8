/*
 * These tests check where the auth session is kept: in the secret store under the current service,
 * with older services and plain defaults serving only as sources to move from. A harness holds an
 * in-memory secret store and defaults domain, and wraps the live backend so that reads are counted
 * and writes can be refused. Each storage it makes works on that same shared state, so making a
 * second one stands for another run of the app, while values held only in memory stay with the
 * first.
 */
#include "account/SupabaseAuthSessionStorage.h"

#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "settings/KeychainManager.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

const QString kSessionKey = QStringLiteral("sb-ref-auth-token");
const QString kV4 = QStringLiteral("com.ploxen.supabase.auth.v4");
const QString kV3 = QStringLiteral("com.ploxen.supabase.auth.v3");

// The storage's callbacks point back into this object, so it must outlive the storages it makes
// and must not be moved.
struct SessionStorageHarness {
    // Counts the backend's reads, and can refuse writes.
    SupabaseAuthSessionStorage::KeychainBackend backend()
    {
        auto live = SupabaseAuthSessionStorage::KeychainBackend::live(keychain);
        // The flag is tested first, so a refused write never reaches the secret store and what was
        // there stays unchanged. It is read on each call, so a test can switch it while a storage
        // is in use.
        return {[this, live](const QString& k, const QByteArray& v, const QString& s) { return !refuseWrites && live.saveData(k, v, s); },
                [this, live](const QString& k, const QString& s) {
                    ++reads;
                    return live.loadData(k, s);
                },
                live.remove};
    }
    std::unique_ptr<SupabaseAuthSessionStorage> make()
    {
        return std::make_unique<SupabaseAuthSessionStorage>(domain.standard(), KeychainManager::accountSessionService, std::nullopt, backend());
    }
    std::optional<QString> item(const QString& service, const QString& key = kSessionKey) const { return secrets.stored(service, key); }

    InMemoryDefaultsDomain domain;
    InMemorySecretStore secrets;
    // Built from secrets, which therefore has to be declared before it.
    KeychainManager keychain{secrets, false};
    int reads = 0;
    bool refuseWrites = false;
};

TEST(SupabaseAuthSessionStorage, AKeyIsReadFromTheSecretStoreOnceAndStoredThereOnly)
{
    SessionStorageHarness h;
    auto storage = h.make();
    EXPECT_EQ(storage->retrieve(kSessionKey), std::nullopt);
    // Compared with the count after the first lookup, not with a fixed number, so the test does
    // not depend on how many places that lookup consults.
    const int readsAfterFirst = h.reads;
    EXPECT_EQ(storage->retrieve(kSessionKey), std::nullopt);
    // A miss is remembered as well: the second lookup of an absent key causes no further read.
    EXPECT_EQ(h.reads, readsAfterFirst);
    EXPECT_TRUE(storage->store(kSessionKey, "{\"s\":1}"));
    EXPECT_EQ(storage->retrieve(kSessionKey), QByteArray("{\"s\":1}"));
    EXPECT_EQ(h.item(KeychainManager::accountSessionService), QStringLiteral("{\"s\":1}"));
    EXPECT_TRUE(h.domain.standard()->keys().isEmpty());
}

TEST(SupabaseAuthSessionStorage, AnOlderServicesCopyMovesOnlyOnceItReadsBackEqual)
{
    SessionStorageHarness h;
    ASSERT_TRUE(h.secrets.write(kV4, kSessionKey, QStringLiteral("old-v4")).ok());
    ASSERT_TRUE(h.secrets.write(kV3, kSessionKey, QStringLiteral("old-v3")).ok());
    test::LogCapture log;
    EXPECT_EQ(h.make()->retrieve(kSessionKey), QByteArray("old-v4"));
    EXPECT_EQ(h.item(KeychainManager::accountSessionService), QStringLiteral("old-v4"));
    EXPECT_FALSE(h.item(kV4));
    // The newer of the two old services wins, and the search ends there.
    EXPECT_EQ(h.item(kV3), QStringLiteral("old-v3"));  // not consulted
    EXPECT_TRUE(log.contains(QStringLiteral("Migrated sb-ref-auth-token from com.ploxen.supabase.auth.v4")));

    SessionStorageHarness refused;
    ASSERT_TRUE(refused.secrets.write(kV4, kSessionKey, QStringLiteral("old")).ok());
    refused.refuseWrites = true;
    // The old value is still returned when it cannot be moved, and its old copy stays, since
    // deleting it would lose the only stored session.
    EXPECT_EQ(refused.make()->retrieve(kSessionKey), QByteArray("old"));
    EXPECT_EQ(refused.item(kV4), QStringLiteral("old"));
}

TEST(SupabaseAuthSessionStorage, AnOldVerifierIsNeverAdoptedAndDefaultsCopiesMoveIntoTheSecretStore)
{
    SessionStorageHarness h;
    const QString verifier = kSessionKey + QStringLiteral("-code-verifier");
    ASSERT_TRUE(h.secrets.write(kV4, verifier, QStringLiteral("old-verifier")).ok());
    // The same service's session would be adopted, so it is the -code-verifier key that makes the
    // difference here.
    EXPECT_EQ(h.make()->retrieve(verifier), std::nullopt);

    // Defaults copies are filed under the service name, a dot and the key:
    // com.ploxen.supabase.auth.v3.sb-ref-auth-token.
    h.domain.standard()->setValue(kV3 + QStringLiteral(".") + kSessionKey, QByteArray("plain"));
    EXPECT_EQ(h.make()->retrieve(kSessionKey), QByteArray("plain"));
    EXPECT_EQ(h.item(KeychainManager::accountSessionService), QStringLiteral("plain"));
    EXPECT_FALSE(h.domain.standard()->contains(kV3 + QStringLiteral(".") + kSessionKey));
}

// A write the secret store refuses serves the rest of the run from memory and is reported; it is
// never written in the clear, and another run (a new storage) does not find it.
TEST(SupabaseAuthSessionStorage, AWriteTheStoreRefusesServesThisRunFromMemoryOnly)
{
    SessionStorageHarness h;
    ASSERT_TRUE(h.secrets.write(KeychainManager::accountSessionService, kSessionKey, QStringLiteral("kept")).ok());
    auto storage = h.make();
    EXPECT_EQ(storage->retrieve(kSessionKey), QByteArray("kept"));
    h.refuseWrites = true;
    test::LogCapture log;
    EXPECT_FALSE(storage->store(kSessionKey, "refused"));
    EXPECT_TRUE(log.contains(QStringLiteral("Keychain write failed for sb-ref-auth-token; keeping session in memory only")));
    const int reads = h.reads;
    // The refused value in memory takes precedence over the older "kept", which remains in the
    // secret store.
    EXPECT_EQ(storage->retrieve(kSessionKey), QByteArray("refused"));
    EXPECT_EQ(h.reads, reads);
    EXPECT_EQ(h.item(KeychainManager::accountSessionService), QStringLiteral("kept"));
    EXPECT_TRUE(h.domain.standard()->keys().isEmpty());

    SessionStorageHarness unavailable;
    // Unlike refuseWrites, this makes the store itself fail, so the storage starts without having
    // read anything.
    unavailable.secrets.setFailure(SecretStoreError::Unavailable);
    auto running = unavailable.make();
    EXPECT_FALSE(running->store(kSessionKey, "session"));
    EXPECT_EQ(running->retrieve(kSessionKey), QByteArray("session"));
    EXPECT_TRUE(unavailable.domain.standard()->keys().isEmpty());
    // A new storage shares the secrets and defaults but not the memory of the running one, so it
    // finds nothing.
    EXPECT_EQ(unavailable.make()->retrieve(kSessionKey), std::nullopt);
    // Once the store takes it again, the value outlives the run.
    unavailable.secrets.setFailure(std::nullopt);
    // The same storage tries the secret store again after an earlier failure; it does not stay in
    // memory-only mode.
    EXPECT_TRUE(running->store(kSessionKey, "later"));
    EXPECT_EQ(unavailable.make()->retrieve(kSessionKey), QByteArray("later"));
}

TEST(SupabaseAuthSessionStorage, RemoveDeletesEveryCopy)
{
    SessionStorageHarness h;
    for (const QString& service : {KeychainManager::accountSessionService, kV4, kV3})
        ASSERT_TRUE(h.secrets.write(service, kSessionKey, QStringLiteral("x")).ok());
    // With the three services above this makes four copies. One left behind could be moved back in
    // by a later lookup and restore a removed session.
    h.domain.standard()->setValue(kV4 + QStringLiteral(".") + kSessionKey, QByteArray("x"));
    auto storage = h.make();
    storage->remove(kSessionKey);
    EXPECT_EQ(h.secrets.itemCount(), 0);
    EXPECT_TRUE(h.domain.standard()->keys().isEmpty());
    EXPECT_EQ(storage->retrieve(kSessionKey), std::nullopt);
}

}  // namespace
}  // namespace ploxen
