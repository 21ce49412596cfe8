// A key pasted into the settings modal as a user does it goes to the desktop's Secret Service (the
// real ploxen, gnome-keyring on the desktop's private bus) and to no file of the user's home. The
// row says what became of it: saved in the keyring, or kept until quit where the keyring has no
// collection to keep it in; either way the keyring and the row agree.

#include "platform/SecretStore.h"
#include "settings/KeychainManager.h"
#include "support/EventLoop.h"
#include "support/PageCheck.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

const QString kPastedKey = QStringLiteral("gsk_settings_desktop_0123456789");

// Reads the own-key item from the Secret Service of `bus` in a child of this test program.
QString keyringItem(const QString& bus, const QProcessEnvironment& base)
{
    QProcess child;
    QProcessEnvironment environment = base;
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SettingsKeyOnDesktopChild.DISABLED_PrintOwnKey"), QStringLiteral("--gtest_also_run_disabled_tests")});
    if (!child.waitForFinished(60000))
        child.kill();
    const QString output = QString::fromUtf8(child.readAll());
    const qsizetype at = output.indexOf(QStringLiteral("own-key="));
    return at < 0 ? QString() : output.mid(at + 8).section(QLatin1Char('\n'), 0, 0).trimmed();
}

TEST(SettingsKeyOnDesktop, APastedOwnKeyGoesToTheSecretServiceAndToNoFile)
{
    test::PageCheck check({QSize(1280, 800), false});
    const QList<test::PageSpec> steps{
        {.name = QStringLiteral("settings-key-transcription"),
         .reach = {test::click(QStringLiteral("footerSettings")), test::click(QStringLiteral("settingsNav-2"))},
         .mustShow = {QStringLiteral("settingsTitle")}, .checkTab = false},
        {.name = QStringLiteral("settings-key-own-key"),
         .reach = {test::key(QStringLiteral("ctrl+End")), test::click(QStringLiteral("Use your own API key")), test::key(QStringLiteral("ctrl+End")), test::click(QStringLiteral("byokApiKey")),
                   test::typeText(kPastedKey), test::key(QStringLiteral("Return"))},
         .mustShow = {QStringLiteral("byokTest")}, .checkTab = false},
    };
    const QStringList faults = check.run(steps);
    test::PloxenOnDesktop* desktop = check.desktop();
    if (desktop && !desktop->available())
        PLOXEN_MISSING_REAL_COMPONENT() << desktop->error().toStdString();
    ASSERT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();

    const QProcessEnvironment environment = desktop->environment();
    const QString bus = environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    // What the key row says once the save has come back.
    QString said;
    test::waitUntil([&] {
        const auto snapshot = check.inspect();
        const test::UiWindow* window = snapshot ? snapshot->window(QStringLiteral("Ploxen")) : nullptr;
        if (!window)
            return false;
        for (const test::UiItem& item : window->items) {
            // A keyring that runs but has none made yet, whose window for a new one cannot show
            // on this desktop, did not take it.
            if (item.text.startsWith(QStringLiteral("Saved in your keyring")) || item.text.startsWith(QStringLiteral("Secure storage unavailable"))
                || item.text.startsWith(QStringLiteral("No keyring to save to")) || item.text.startsWith(QStringLiteral("Couldn't save to your keyring")))
                said = item.text;
        }
        return !said.isEmpty();
    }, std::chrono::seconds(20));
    ASSERT_FALSE(said.isEmpty()) << desktop->logText().right(3000).toStdString();
    const QString stored = keyringItem(bus, environment);
    if (said.startsWith(QStringLiteral("Saved")))
        EXPECT_EQ(stored, kPastedKey);
    else
        EXPECT_TRUE(stored.isEmpty()) << "the row says unavailable, the keyring holds the key";

    // Nowhere in the user's files (settings, logs, caches).
    const QString home = environment.value(QStringLiteral("HOME"));
    QDirIterator files(home, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.contains(QStringLiteral("/keyrings/")))
            continue;
        QFile file(path);
        if (file.size() > 8 * 1024 * 1024 || !file.open(QIODevice::ReadOnly))
            continue;
        EXPECT_FALSE(file.readAll().contains(kPastedKey.toUtf8())) << path.toStdString();
    }
}

TEST(SettingsKeyOnDesktopChild, DISABLED_PrintOwnKey)
{
    KeychainSecretStore store;
    KeychainManager keychain(store, false);
    const auto key = keychain.load(QStringLiteral("byokApiKey"));
    printf("own-key=%s\n", key ? qPrintable(*key) : "");
}

}  // namespace
