/*
 * Runs the launch-at-login helper against a real autostart folder under a temporary directory and
 * checks it from the file it leaves there. Turning it on writes one desktop entry, turning it off
 * removes it, and the on/off state is read back from the entry's existence and content. Failures
 * are forced with real obstacles on disk and must come back to the caller, with nothing reported
 * as on. The last test puts a settings store over the helper.
 */
#include "app/LaunchAtLoginHelper.h"

#include "support/FakeSettingsServices.h"
#include "support/FileHelpers.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace ploxen;

namespace {

class LaunchAtLoginHelperTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Two levels deep and created by nothing in the fixture, so a first registration has to make
    // the folders as well.
    QString folder() const { return dir.filePath(QStringLiteral("config/autostart")); }
};

TEST_F(LaunchAtLoginHelperTest, RegisteringWritesAnOwnerOnlyEntryAndUnregisteringRemovesIt)
{
    test::LogCapture logs;
    LaunchAtLoginHelper helper(folder(), QStringLiteral("/opt/My Apps/ploxen"));
    EXPECT_FALSE(helper.isEnabled());

    ASSERT_TRUE(helper.change(true).ok());
    EXPECT_TRUE(helper.isEnabled());
    EXPECT_EQ(helper.entryPath(), folder() + QStringLiteral("/ploxen.desktop"));
    const QByteArray entry = test::readAll(helper.entryPath());
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n")) << entry.constData();
    // The space in the path forces the quotes. The newlines on both sides pin the whole line, not
    // just a part of it.
    EXPECT_TRUE(entry.contains("\nExec=\"/opt/My Apps/ploxen\"\n")) << entry.constData();
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    EXPECT_EQ(test::modeOf(helper.entryPath()), 0600);
    EXPECT_EQ(logs.count({QStringLiteral("✅ [LaunchAtLogin] Registered for launch at login")}), 1);

    ASSERT_TRUE(helper.setEnabled(false));
    EXPECT_FALSE(helper.isEnabled());
    EXPECT_FALSE(QFile::exists(helper.entryPath()));
    // Counted before the repeated call below, so it does not settle whether that call logs too.
    EXPECT_EQ(logs.count({QStringLiteral("✅ [LaunchAtLogin] Unregistered from launch at login")}), 1);
    // Not registered is already the state asked for.
    EXPECT_TRUE(helper.setEnabled(false));
}

TEST_F(LaunchAtLoginHelperTest, ExecArgumentsAreQuotedByDesktopEntryRules)
{
    struct Case {
        QString path;
        QString exec;
    };
    // One backslash is escaped twice, first by the quoting and then as a desktop entry string: 1
    // becomes 2, then 4. A dollar sign or backtick gets one backslash, doubled to two. A percent
    // sign is doubled but needs no quotes. A line break or an empty path gives an empty result.
    const Case cases[] = {
        {QStringLiteral("/usr/bin/ploxen"), QStringLiteral("/usr/bin/ploxen")},
        {QStringLiteral("/home/a b/ploxen"), QStringLiteral("\"/home/a b/ploxen\"")},
        {QStringLiteral("/home/$x/p`q"), QStringLiteral("\"/home/\\\\$x/p\\\\`q\"")},
        {QStringLiteral("/home/back\\slash"), QStringLiteral("\"/home/back\\\\\\\\slash\"")},
        {QStringLiteral("/home/100%/ploxen"), QStringLiteral("/home/100%%/ploxen")},
        {QStringLiteral("/home/line\nbreak"), QString()},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LaunchAtLoginHelper::quotedExecArgument(c.path), c.exec) << qPrintable(c.path);
}

TEST_F(LaunchAtLoginHelperTest, DesktopSwitchesThatDisableTheEntryCountAsOff)
{
    LaunchAtLoginHelper helper(folder(), QStringLiteral("/usr/bin/ploxen"));
    ASSERT_TRUE(helper.setEnabled(true));
    const QByteArray base = test::readAll(helper.entryPath());
    for (const QByteArray& extra : {QByteArray("Hidden=true\n"), QByteArray("X-GNOME-Autostart-enabled=false\n")}) {
        QByteArray content = base;
        // Taken out so the second case does not hold the same key twice with opposite values.
        content.replace("X-GNOME-Autostart-enabled=true\n", "");
        QFile file(helper.entryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content + extra);
        file.close();
        // The file is still there, so the answer has to come from its content.
        EXPECT_FALSE(helper.isEnabled()) << extra.constData();
    }
}

TEST_F(LaunchAtLoginHelperTest, FailuresReachTheCallerAndLeaveTheRealState)
{
    test::LogCapture logs;
    // The autostart folder cannot be made: a file stands where it should be.
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    // The unnamed QFile creates an empty file and closes it at the end of the statement.
    QFile(blocked).open(QIODevice::WriteOnly);
    LaunchAtLoginHelper cannotRegister(blocked + QStringLiteral("/autostart"), QStringLiteral("/usr/bin/ploxen"));
    const Result<void, QString> registered = cannotRegister.change(true);
    ASSERT_FALSE(registered.ok());
    EXPECT_FALSE(registered.error().isEmpty());
    EXPECT_FALSE(cannotRegister.isEnabled());
    EXPECT_EQ(logs.count({QStringLiteral("❌ [LaunchAtLogin] Failed to register: ")}), 1);

    // This folder can be made; it is the line break in the program path that has no Exec form.
    LaunchAtLoginHelper unwritablePath(folder(), QStringLiteral("/opt/line\nbreak"));
    EXPECT_FALSE(unwritablePath.setEnabled(true));
    EXPECT_FALSE(QFile::exists(unwritablePath.entryPath()));

    // The entry cannot be removed: something that is not a file holds its name.
    LaunchAtLoginHelper cannotUnregister(folder(), QStringLiteral("/usr/bin/ploxen"));
    // A directory with a child under the entry's name cannot be deleted as a file.
    ASSERT_TRUE(QDir().mkpath(cannotUnregister.entryPath() + QStringLiteral("/inner")));
    EXPECT_FALSE(cannotUnregister.setEnabled(false));
    EXPECT_EQ(logs.count({QStringLiteral("❌ [LaunchAtLogin] Failed to unregister: ")}), 1);
}

// The settings switch over the real autostart entry: a change the desktop cannot take is reported
// and the switch shows what really starts at login.
TEST_F(LaunchAtLoginHelperTest, SettingsSwitchShowsTheRealAutostartState)
{
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    QFile(blocked).open(QIODevice::WriteOnly);
    LaunchAtLoginHelper helper(blocked + QStringLiteral("/autostart"), QStringLiteral("/usr/bin/ploxen"));
    test::SettingsStoreHarness h;
    // The helper is declared before the harness, so it outlives the store that points at it.
    SettingsServices services = h.services();
    services.launchAtLogin = &helper;
    h.store = std::make_unique<SettingsStore>(h.domain.standard(), h.scope, true, services, h.saveQueue, h.time.scheduler());
    SettingsStore& store = *h.store;

    const auto failed = store.setLaunchAtLogin(true);
    EXPECT_FALSE(failed.ok());
    // The switch must not keep the value that was asked for.
    EXPECT_FALSE(store.launchAtLogin());
    EXPECT_FALSE(helper.isEnabled());

    // Once the folder can be made, the same switch works and the entry exists.
    ASSERT_TRUE(QFile::remove(blocked));
    EXPECT_TRUE(store.setLaunchAtLogin(true).ok());
    EXPECT_TRUE(store.launchAtLogin());
    EXPECT_TRUE(helper.isEnabled());
    h.settle();
}

}  // namespace
