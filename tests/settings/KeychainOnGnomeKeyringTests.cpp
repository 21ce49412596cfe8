// The application's keychain manager on gnome-keyring, run on a private session bus, when the
// keyring needs the user: a login keyring that is locked (it holds the provider keys and the
// saved sign-in) and no keyring yet. A launch's and a sign-in's worth of calls raise the keyring's
// window once; nothing on the main thread waits on it, and the calls off it that need the user (the
// saved sign-in read, the new sign-in's saves) wait for its answer. The window is the private
// prompter's: it counts what gnome-keyring asked it to show and, as a user would, closes each
// window with Cancel. The calls run in a child process started against that bus.

#include "platform/SecretStore.h"
#include "settings/KeychainManager.h"
#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/KeyringPrompter.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <thread>

namespace ploxen {
namespace {

const QStringList kProviderKeys = {QStringLiteral("groqApiKey"), QStringLiteral("openaiApiKey"), QStringLiteral("byokApiKey"),
                                   QStringLiteral("proModeAnthropicApiKey"), QStringLiteral("proModeOpenAIApiKey"),
                                   QStringLiteral("proModeGoogleApiKey"), QStringLiteral("proModeGroqApiKey"),
                                   QStringLiteral("proModeBraveApiKey")};
const QString kSessionKey = QStringLiteral("sb-keyring-test-auth-token");
const QString kVerifierKey = QStringLiteral("sb-keyring-test-auth-token-code-verifier");
const QString kDeviceToken = QStringLiteral("account.6f1c0e1a-0000-4000-8000-000000000001.deviceToken");

// Runs KeychainOnGnomeKeyringChild.DISABLED_<name> against the bus, answering the prompter's
// calls from this process's event loop meanwhile.
QString runChild(const QString& name, QProcessEnvironment environment, const QString& busAddress, bool* passed)
{
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=KeychainOnGnomeKeyringChild.DISABLED_") + name,
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    const bool ended = test::waitUntil([&] { return child.state() == QProcess::NotRunning; }, std::chrono::seconds(90));
    if (!ended)
        child.kill();
    child.waitForFinished(5000);
    const QString output = QString::fromUtf8(child.readAll());
    *passed = ended && child.exitCode() == 0 && output.contains(QStringLiteral("[  PASSED  ] 1 test."));
    return output;
}

TEST(KeychainOnGnomeKeyring, AKeyringThatNeedsTheUserIsAskedForOncePerLaunch)
{
    for (const bool keyringMade : {true, false}) {
        SCOPED_TRACE(keyringMade ? "a locked login keyring" : "no keyring yet");
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QProcessEnvironment environment = test::keyringUserEnvironment(home.path());
        // Only the services started here answer on it: no desktop prompter starts behind the test.
        test::IsolatedSessionBus bus(environment);
        if (!bus.available())
            PLOXEN_MISSING_REAL_COMPONENT() << "no private session bus: " << bus.whyUnavailable().toStdString();

        if (keyringMade) {
            // An earlier launch, with the keyring unlocked at login, kept the keys and the sign-in.
            test::GnomeKeyring unlocked(bus.address(), environment);
            if (!unlocked.available())
                PLOXEN_MISSING_REAL_COMPONENT() << unlocked.whyUnavailable().toStdString();
            bool kept = false;
            const QString output = runChild(QStringLiteral("KeepKeysAndSignIn"), environment, bus.address(), &kept);
            ASSERT_TRUE(kept) << output.toStdString();
        }

        test::KeyringPrompter prompter(bus.address(), /*dismissAtOnce=*/true);
        ASSERT_TRUE(prompter.available()) << prompter.whyUnavailable().toStdString();
        test::GnomeKeyring keyring(bus.address(), environment, /*unlocked=*/false);
        if (!keyring.available())
            PLOXEN_MISSING_REAL_COMPONENT() << keyring.whyUnavailable().toStdString();
        bool passed = false;
        const QString output = runChild(QStringLiteral("LaunchAndSignIn"), environment, bus.address(), &passed);
        EXPECT_TRUE(passed) << output.toStdString();
        // The window's own state: it was shown (and answered) while the child's calls waited for it.
        EXPECT_TRUE(test::waitUntil([&] { return prompter.shown() > 0; }, std::chrono::seconds(10))) << output.toStdString();
        EXPECT_EQ(prompter.shown(), 1) << prompter.texts().join(QStringLiteral("\n---\n")).toStdString() << "\n"
                                       << output.toStdString();
        if (prompter.shown() > 0) {
            const QString asked = prompter.texts().constFirst();
            EXPECT_TRUE(asked.contains(keyringMade ? QStringLiteral("Unlock") : QStringLiteral("new keyring"), Qt::CaseInsensitive))
                << asked.toStdString();
        }
    }
}

TEST(KeychainOnGnomeKeyringChild, DISABLED_KeepKeysAndSignIn)
{
    KeychainSecretStore store;
    for (const QString& key : kProviderKeys)
        ASSERT_TRUE(store.write(KeychainManager::kDefaultService, key, QStringLiteral("key-of-") + key).ok());
    ASSERT_TRUE(store.write(KeychainManager::accountSessionService, kSessionKey, QStringLiteral(R"({"access_token":"a"})")).ok());
    ASSERT_TRUE(store.write(KeychainManager::proxyCredentialService, kDeviceToken, QStringLiteral("device")).ok());
}

// What a launch and a sign-in ask of the keychain manager: the provider keys (the settings store,
// on the main thread), the saved sign-in and its older copies (the account's queue), the new
// sign-in's verifier and session (the account's queue, where they wait for the keyring's window to
// be answered) and a device token (the main thread).
TEST(KeychainOnGnomeKeyringChild, DISABLED_LaunchAndSignIn)
{
    KeychainManager& keychain = KeychainManager::shared();
    QElapsedTimer elapsed;
    elapsed.start();
    for (int hydration = 0; hydration < 2; ++hydration) {
        for (const QString& key : kProviderKeys)
            EXPECT_EQ(keychain.load(key), std::nullopt) << key.toStdString();
    }
    std::thread account([&] {
        EXPECT_EQ(keychain.loadData(kSessionKey, KeychainManager::accountSessionService), std::nullopt);
        for (const QString& legacy : KeychainManager::legacyAccountSessionServices)
            EXPECT_EQ(keychain.loadData(kSessionKey, legacy), std::nullopt);
        EXPECT_FALSE(keychain.saveData(kVerifierKey, "verifier", KeychainManager::accountSessionService));
        EXPECT_FALSE(keychain.saveData(kSessionKey, R"({"access_token":"b"})", KeychainManager::accountSessionService));
    });
    account.join();
    EXPECT_FALSE(keychain.save(kDeviceToken, QStringLiteral("device-2"), KeychainManager::proxyCredentialService));
    for (const QString& key : kProviderKeys)
        EXPECT_EQ(keychain.load(key), std::nullopt) << key.toStdString();
    // Nothing was held by a key-store time limit: all of it took less than one.
    EXPECT_LT(elapsed.elapsed(), 10000);
    std::printf("[measure] launch and sign-in on the keyring took %lld ms\n", static_cast<long long>(elapsed.elapsed()));
}

}  // namespace
}  // namespace ploxen
