// The account session in a real Secret Service: gnome-keyring on a private session bus keeps what
// the session storage writes, a new storage (a new launch) reads it back, and a removal deletes
// it. The storage runs in a child process started against that bus; where the bus or the keyring
// cannot start, the test is skipped with the reason.

#include "account/SupabaseAuthSessionStorage.h"
#include "platform/PromptOnceSecretStore.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "settings/KeychainManager.h"
#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/KeyringPrompter.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace ploxen {
namespace {

const QString kKeyringSessionKey = QStringLiteral("sb-keyring-test-auth-token");
const QByteArray kKeyringSession = R"({"access_token":"a","refresh_token":"r","expires_at":1,"user":{"id":"x"}})";
// The config folder the children's launches share (each child has a home of its own).
const char* const kSharedDefaultsVariable = "PLOXEN_TEST_SHARED_DEFAULTS";

TEST(SessionStorageOnGnomeKeyring, TheSessionIsKeptByTheKeyringAndReadByTheNextLaunch)
{
    test::PrivateSessionBus bus;
    if (!bus.available())
        PLOXEN_MISSING_REAL_COMPONENT() << "no private session bus: " << bus.whyUnavailable().toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());

    QProcessEnvironment environment = test::keyringUserEnvironment(home.path(), bus.address());

    test::GnomeKeyring keyring(bus.address(), environment);
    if (!keyring.available())
        PLOXEN_MISSING_REAL_COMPONENT() << keyring.whyUnavailable().toStdString();

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SessionStorageOnGnomeKeyringChild.DISABLED_StoreReadRemove"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    const bool ended = test::waitUntil([&] { return child.state() == QProcess::NotRunning; }, std::chrono::seconds(60));
    if (!ended)
        child.kill();
    child.waitForFinished(5000);
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_TRUE(ended && child.exitCode() == 0 && output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << output.toStdString();
}

TEST(SessionStorageOnGnomeKeyringChild, DISABLED_StoreReadRemove)
{
    KeychainSecretStore store;
    KeychainManager keychain(store, false);
    const auto makeStorage = [&] {
        return std::make_unique<SupabaseAuthSessionStorage>(std::shared_ptr<UserDefaults>(), KeychainManager::accountSessionService,
                                                            QStringList(), SupabaseAuthSessionStorage::KeychainBackend::live(keychain));
    };
    EXPECT_TRUE(makeStorage()->store(kKeyringSessionKey, kKeyringSession));
    // Stored in the keyring, not only in this storage's memory.
    EXPECT_EQ(keychain.loadData(kKeyringSessionKey, KeychainManager::accountSessionService), kKeyringSession);
    EXPECT_EQ(makeStorage()->retrieve(kKeyringSessionKey), kKeyringSession);
    makeStorage()->remove(kKeyringSessionKey);
    EXPECT_EQ(makeStorage()->retrieve(kKeyringSessionKey), std::nullopt);
}

// Runs SessionStorageOnGnomeKeyringChild.DISABLED_<name> against the bus; `whileRunning` is
// called once the child printed "[launched]", with this process's event loop turning meanwhile.
QString runStorageChild(const QString& name, QProcessEnvironment environment, const QString& busAddress, bool* passed,
                        const std::function<void()>& whileRunning = {})
{
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SessionStorageOnGnomeKeyringChild.DISABLED_") + name,
                                                          QStringLiteral("--gtest_also_run_disabled_tests")});
    QByteArray output;
    const auto read = [&] {
        output += child.readAll();
        return child.state() == QProcess::NotRunning;
    };
    if (whileRunning && test::waitUntil([&] { return read() || output.contains("[launched]"); }, std::chrono::seconds(60))
        && output.contains("[launched]"))
        whileRunning();
    const bool ended = test::waitUntil(read, std::chrono::seconds(90));
    if (!ended)
        child.kill();
    child.waitForFinished(5000);
    output += child.readAll();
    const QString text = QString::fromUtf8(output);
    *passed = ended && child.exitCode() == 0 && text.contains(QStringLiteral("[  PASSED  ] 1 test."));
    return text;
}

// The user signed out while the login keyring was locked (its window, raised by the sign-out,
// cancelled): the saved session of the last launch stays in the keyring, but no later launch
// restores it or asks for it, and it is deleted once the keyring is unlocked: during a later run
// (by the user's login or another program), or at the next launch that finds it unlocked.
TEST(SessionStorageOnGnomeKeyring, ASignOutOnALockedKeyringIsNeverUndoneAndIsFinishedOnceItIsUnlocked)
{
    for (const bool duringTheRun : {true, false}) {
        SCOPED_TRACE(duringTheRun ? "unlocked during a later run" : "unlocked at the next launch");
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        environment.insert(QString::fromLatin1(kSharedDefaultsVariable), home.filePath(QStringLiteral("config/Ploxen")));
        // Only the services started here answer on it: no desktop prompter starts behind the test.
        test::IsolatedSessionBus bus(environment);
        if (!bus.available())
            PLOXEN_MISSING_REAL_COMPONENT() << "no private session bus: " << bus.whyUnavailable().toStdString();
        bool passed = false;
        {
            test::GnomeKeyring unlocked(bus.address(), environment);
            if (!unlocked.available())
                PLOXEN_MISSING_REAL_COMPONENT() << unlocked.whyUnavailable().toStdString();
            const QString output = runStorageChild(QStringLiteral("KeepSession"), environment, bus.address(), &passed);
            ASSERT_TRUE(passed) << output.toStdString();
        }

        test::KeyringPrompter prompter(bus.address(), /*dismissAtOnce=*/true);
        ASSERT_TRUE(prompter.available()) << prompter.whyUnavailable().toStdString();
        {
            test::GnomeKeyring locked(bus.address(), environment, /*unlocked=*/false);
            ASSERT_TRUE(locked.available()) << locked.whyUnavailable().toStdString();
            QString output = runStorageChild(QStringLiteral("SignOut"), environment, bus.address(), &passed);
            EXPECT_TRUE(passed) << output.toStdString();
            EXPECT_EQ(test::keyringItemCount(bus.address(), KeychainManager::accountSessionService), 1);
            const int windows = prompter.shown();
            EXPECT_EQ(windows, 1) << prompter.texts().join(QStringLiteral("\n---\n")).toStdString();

            if (duringTheRun) {
                QString unlockError = QStringLiteral("not tried");
                output = runStorageChild(QStringLiteral("Launch"), environment, bus.address(), &passed, [&] {
                    // Launched on the locked keyring: nothing deleted, nobody asked.
                    EXPECT_EQ(test::keyringItemCount(bus.address(), KeychainManager::accountSessionService), 1);
                    unlockError = test::unlockLoginKeyring(bus.address(), test::GnomeKeyring::kPassword);
                });
                EXPECT_EQ(unlockError, QString());
                EXPECT_TRUE(passed) << output.toStdString();
                EXPECT_EQ(test::keyringItemCount(bus.address(), KeychainManager::accountSessionService), 0);
            } else {
                output = runStorageChild(QStringLiteral("LaunchStillLocked"), environment, bus.address(), &passed);
                EXPECT_TRUE(passed) << output.toStdString();
                EXPECT_EQ(test::keyringItemCount(bus.address(), KeychainManager::accountSessionService), 1);
            }
            EXPECT_EQ(prompter.shown(), windows) << "a launch asked the user for a session nobody will use";
        }
        if (!duringTheRun) {
            test::GnomeKeyring unlocked(bus.address(), environment);
            ASSERT_TRUE(unlocked.available()) << unlocked.whyUnavailable().toStdString();
            const QString output = runStorageChild(QStringLiteral("Launch"), environment, bus.address(), &passed);
            EXPECT_TRUE(passed) << output.toStdString();
            EXPECT_EQ(test::keyringItemCount(bus.address(), KeychainManager::accountSessionService), 0);
        }
    }
}

// A child's launch as the application makes it: the process's keyring gate (prompt once, the
// Secret Service's own windows) under a keychain manager over the defaults all launches share.
struct StorageLaunch {
    FileDefaultsDomain defaults{qEnvironmentVariable(kSharedDefaultsVariable)};
    KeychainManager keychain{PromptOnceSecretStore::shared(), false, defaults.standard()};

    std::unique_ptr<SupabaseAuthSessionStorage> storage()
    {
        return std::make_unique<SupabaseAuthSessionStorage>(defaults.standard(), KeychainManager::accountSessionService, std::nullopt,
                                                            SupabaseAuthSessionStorage::KeychainBackend::live(keychain));
    }
    bool pending() { return keychain.isRemovalPending(kKeyringSessionKey, KeychainManager::accountSessionService); }
};

TEST(SessionStorageOnGnomeKeyringChild, DISABLED_KeepSession)
{
    StorageLaunch launch;
    EXPECT_TRUE(launch.storage()->store(kKeyringSessionKey, kKeyringSession));
}

TEST(SessionStorageOnGnomeKeyringChild, DISABLED_SignOut)
{
    // The sign-out of a run whose keyring stayed locked: the delete cannot be done now.
    StorageLaunch launch;
    EXPECT_FALSE(launch.storage()->remove(kKeyringSessionKey));
    EXPECT_TRUE(launch.pending());
    // The window the delete raised, which the user cancels.
    EXPECT_TRUE(PromptOnceSecretStore::shared().waitForUserAnswer(std::chrono::seconds(60)));
    EXPECT_TRUE(launch.pending());
}

TEST(SessionStorageOnGnomeKeyringChild, DISABLED_LaunchStillLocked)
{
    StorageLaunch launch;
    EXPECT_EQ(launch.storage()->retrieve(kKeyringSessionKey), std::nullopt);
    EXPECT_TRUE(launch.pending());
}

TEST(SessionStorageOnGnomeKeyringChild, DISABLED_Launch)
{
    StorageLaunch launch;
    EXPECT_EQ(launch.storage()->retrieve(kKeyringSessionKey), std::nullopt);
    std::printf("[launched]\n");
    std::fflush(stdout);
    // Deleted once the keyring is unlocked, whoever unlocks it.
    EXPECT_TRUE(test::waitUntil([&] { return !launch.pending(); }, std::chrono::seconds(60)));
    KeychainSecretStore store;
    const auto read = store.read(KeychainManager::accountSessionService, kKeyringSessionKey);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), SecretStoreError::NotFound);
}

}  // namespace
}  // namespace ploxen
