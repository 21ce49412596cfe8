// qtkeychain's calls on a real gnome-keyring with no keyring yet: a write makes the service show
// its new-keyring window, and waits on it past the store's limit. The store hears when that write
// ends after all (the window closed) and how. The store runs in a child process on a private bus
// whose windows a prompter of the test plays; where the bus or the keyring cannot start, the test
// is skipped with the reason.

#include "platform/SecretStore.h"
#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/KeyringPrompter.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace ploxen {
namespace {

using namespace std::chrono_literals;

const char kTimedOutLine[] = "[write timed out]";

TEST(KeychainSecretStoreOnGnomeKeyring, AWriteLeftWaitingOnTheNewKeyringWindowIsHeardWhenTheWindowCloses)
{
    test::PrivateSessionBus bus;
    if (!bus.available())
        PLOXEN_MISSING_REAL_COMPONENT() << "no private session bus: " << bus.whyUnavailable().toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = test::keyringUserEnvironment(home.path(), bus.address());

    test::KeyringPrompter prompter(bus.address());
    if (!prompter.available())
        PLOXEN_MISSING_REAL_COMPONENT() << "keyring prompter: " << prompter.whyUnavailable().toStdString();
    // A fresh home: no keyring made yet.
    test::GnomeKeyring keyring(bus.address(), environment, false);
    if (!keyring.available())
        PLOXEN_MISSING_REAL_COMPONENT() << keyring.whyUnavailable().toStdString();

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=KeychainSecretStoreOnGnomeKeyringChild.DISABLED_WriteOutlivesItsLimit"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    QString output;
    const auto read = [&] {
        output += QString::fromUtf8(child.readAll());
        return output;
    };
    // The user reads the window while the write has given up waiting (the child says so once it
    // has seen the write still waiting on the window), and cancels it.
    const bool waiting = test::waitUntil([&] {
        return (prompter.windowOpen() && read().contains(QLatin1String(kTimedOutLine))) || child.state() == QProcess::NotRunning;
    }, 60s);
    EXPECT_TRUE(waiting && prompter.windowOpen()) << read().toStdString();
    EXPECT_TRUE(prompter.texts().value(0).contains(QStringLiteral("new keyring"), Qt::CaseInsensitive)) << prompter.texts().join('\n').toStdString();
    prompter.dismiss();
    const bool ended = test::waitUntil([&] { return child.state() == QProcess::NotRunning; }, 60s);
    if (!ended)
        child.kill();
    child.waitForFinished(5000);
    read();
    EXPECT_TRUE(ended && child.exitCode() == 0 && output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << output.toStdString();
    EXPECT_EQ(prompter.shown(), 1);
}

TEST(KeychainSecretStoreOnGnomeKeyringChild, DISABLED_WriteOutlivesItsLimit)
{
    KeychainSecretStore store(300ms);
    EXPECT_FALSE(store.waitForUserAnswer(0ms)) << "nothing has waited yet";
    const auto written = store.write(QStringLiteral("com.ploxen.app.probe"), QStringLiteral("probe-late"), QStringLiteral("s"));
    ASSERT_FALSE(written.ok());
    ASSERT_EQ(written.error(), SecretStoreError::TimedOut);
    // The window is still up (the parent closes it only once told so): the write is still
    // waiting on it.
    EXPECT_FALSE(store.waitForUserAnswer(0ms));
    std::printf("%s\n", kTimedOutLine);
    std::fflush(stdout);
    EXPECT_TRUE(store.waitForUserAnswer(60s));
    // Cancelled: nothing was made, so nothing was kept.
    EXPECT_TRUE(store.lateFailure().has_value());
}

}  // namespace
}  // namespace ploxen
