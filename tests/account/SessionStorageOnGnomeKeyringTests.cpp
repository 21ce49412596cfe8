// The account session in a real Secret Service: gnome-keyring on a private session bus keeps what
// the session storage writes, a new storage (a new launch) reads it back, and a removal deletes
// it. The storage runs in a child process started against that bus; where the bus or the keyring
// cannot start, the test is skipped with the reason.

#include "account/SupabaseAuthSessionStorage.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "settings/KeychainManager.h"
#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

namespace ploxen {
namespace {

const QString kKeyringSessionKey = QStringLiteral("sb-keyring-test-auth-token");
const QByteArray kKeyringSession = R"({"access_token":"a","refresh_token":"r","expires_at":1,"user":{"id":"x"}})";

TEST(SessionStorageOnGnomeKeyring, TheSessionIsKeptByTheKeyringAndReadByTheNextLaunch)
{
    test::PrivateSessionBus bus;
    if (!bus.available())
        PLOXEN_MISSING_REAL_COMPONENT() << "no private session bus: " << bus.whyUnavailable().toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());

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

}  // namespace
}  // namespace ploxen
