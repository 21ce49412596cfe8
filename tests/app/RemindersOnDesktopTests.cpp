// Spoken reminders through the real `ploxen` on a real desktop (see support/PloxenOnDesktop.h) with
// dunst as the notification server. The user holds the AI-command chord (the trigger key with
// Control) and speaks; the cloud transcription of the loopback backend hears the words. A reminder
// is confirmed with its text on the recording pill, nothing is pasted, and when it falls due (not
// before) the desktop shows it as a notification.

#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

TEST(RemindersOnDesktop, ASpokenReminderIsConfirmedAndNotifiedWhenDue)
{
    test::PloxenOnDesktop desktop;
    if (!desktop.available())
        PLOXEN_MISSING_REAL_COMPONENT() << desktop.error().toStdString();
    const QString bus = desktop.environment().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    test::DunstServer dunst(bus, desktop.environment().value(QStringLiteral("DISPLAY")));
    if (!dunst.available())
        PLOXEN_MISSING_REAL_COMPONENT() << "dunst: " << qPrintable(dunst.whyUnavailable());
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };

    // Says `text` as an AI command: the chord held while speech plays, the cloud hearing `text`.
    const auto say = [&](const QString& text) { return desktop.sayAsAiCommand(text); };
    const auto notified = [&](const QString& body) {
        return test::dunstctl(bus, {QStringLiteral("history")}).contains(body);
    };

    // "remind me in 1 minute to stretch": the reminder card under the pill confirms it.
    ASSERT_TRUE(say(QStringLiteral("remind me in 1 minute to stretch"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(desktop.waitForLog(QStringLiteral("Time command ran presentation=reminder_preview"), 30s)) << log();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.windowFrame(QStringLiteral("Ploxen preview")).has_value(); }, 10s)) << log();

    // A reminder a few seconds away reaches the desktop when it falls due, and not before.
    QElapsedTimer sinceSpoken;
    sinceSpoken.start();
    ASSERT_TRUE(say(QStringLiteral("remind me in 5 seconds to drink water"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return notified(QStringLiteral("drink water")); }, 30s)) << log();
    EXPECT_GE(sinceSpoken.elapsed(), 4500) << "the notification came before the reminder fell due";
    EXPECT_TRUE(notified(QStringLiteral("Reminder")));
    EXPECT_FALSE(notified(QStringLiteral("stretch"))) << "the one-minute reminder is not due yet";

    // Neither command pasted anything into the field, and the log never carries a reminder's words.
    EXPECT_TRUE(desktop.fieldText().isEmpty()) << desktop.fieldText().toStdString();
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("drink water")));
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("stretch")));
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
