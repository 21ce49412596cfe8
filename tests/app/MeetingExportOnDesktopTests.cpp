// The meeting transcript's export as a user clicks it, through the real `ploxen` on a desktop of its
// own (support/PloxenOnDesktop.h) whose session bus has a file manager: Meetings, the insights
// panel's Info tab, "Export transcript". The export writes its files and shows its alert naming
// each of them, and the file manager is asked for nothing until the alert's "Show in Files" is
// pressed; then it is asked once, for the text file, and the alert closes.

#include "MeetingsPageOnDesktop.h"
#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/RealHome.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QUrl>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// org.freedesktop.FileManager1 as a file manager offers it: every ShowItems call is written down,
// in the order the bus delivered them.
class FileManagerStandIn final : public QDBusVirtualObject {
public:
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("ShowItems"))
            return false;
        const QList<QVariant> arguments = message.arguments();
        if (!arguments.isEmpty())
            shown << arguments.first().toStringList();
        connection.send(message.createReply());
        return true;
    }
    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"org.freedesktop.FileManager1\"><method name=\"ShowItems\">"
                              "<arg type=\"as\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/></method></interface>");
    }

    QStringList shown;
};

// Pings each connection the process `pid` has on `bus` and waits for the answers, which come after
// everything it had sent before, and hands what came before them to its handlers. False when the
// process has no connection there.
bool pingEveryConnectionOf(QDBusConnection& bus, qint64 pid)
{
    int pinged = 0;
    const QStringList names = bus.interface()->registeredServiceNames().value();
    for (const QString& name : names) {
        if (!name.startsWith(QLatin1Char(':')) || bus.interface()->servicePid(name).value() != pid)
            continue;
        const QDBusMessage ping = QDBusMessage::createMethodCall(name, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"),
                                                                 QStringLiteral("Ping"));
        if (bus.call(ping, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage)
            ++pinged;
    }
    // What arrived before the answers waits as posted events of this thread.
    QCoreApplication::sendPostedEvents();
    return pinged > 0;
}

TEST(MeetingExportOnDesktop, ExportingShowsTheAlertAndOnlyItsButtonAsksTheFileManager)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const auto log = [&] { return desktop.logText().toStdString(); };
    ASSERT_TRUE(test::prepareRealHome(desktop, {.longCjkLastMeeting = true})) << desktop.error().toStdString();

    QDBusConnection bus = QDBusConnection::connectToBus(desktop.environment().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")),
                                                        QStringLiteral("meeting-export-file-manager"));
    ASSERT_TRUE(bus.isConnected()) << bus.lastError().message().toStdString();
    FileManagerStandIn fileManager;
    ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    ASSERT_TRUE(desktop.startTray() && desktop.startPloxen()) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString();
    ASSERT_TRUE(test::openMeetingsPage(desktop));
    ASSERT_TRUE(desktop.clickOwnElement(test::kMeetingsPageTab, QStringLiteral("Info"))) << desktop.error().toStdString();
    ASSERT_TRUE(desktop.clickOwnElement({QStringLiteral("push button")}, QStringLiteral("Export transcript"))) << desktop.error().toStdString();

    // The alert shows over the page with the file's name; the files are in Documents.
    const QStringList alertButton{QStringLiteral("push button")};
    ASSERT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(alertButton, QStringLiteral("Show in Files")).has_value(); }, 20s))
        << log();
    const QString exports = QDir(desktop.environment().value(QStringLiteral("HOME"))).filePath(QStringLiteral("Documents/Ploxen/Exports"));
    QStringList texts;
    for (QDirIterator it(exports, {QStringLiteral("Meeting_Transcript_*.txt")}, QDir::Files); it.hasNext();)
        texts << it.next();
    ASSERT_EQ(texts.size(), 1) << log();
    const QString textFile = QFileInfo(texts.first()).canonicalFilePath();
    EXPECT_TRUE(test::waitUntil(
        [&] {
            const QStringList shown = desktop.ownElementNames({QStringLiteral("label"), QStringLiteral("text"), QStringLiteral("static")});
            return std::any_of(shown.begin(), shown.end(), [&](const QString& name) { return name.contains(QFileInfo(textFile).fileName()); });
        },
        10s))
        << desktop.ownElementNames({QStringLiteral("label"), QStringLiteral("text"), QStringLiteral("static")}).join(QStringLiteral(" | ")).toStdString();
    // It names each of the three files written: the text, the Markdown and the subtitles.
    const QString base = QFileInfo(textFile).completeBaseName();
    for (const QString& extension : {QStringLiteral(".md"), QStringLiteral(".srt")}) {
        EXPECT_TRUE(QFileInfo::exists(QDir(exports).filePath(base + extension))) << extension.toStdString();
        const QStringList shown = desktop.ownElementNames({QStringLiteral("label"), QStringLiteral("text"), QStringLiteral("static")});
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const QString& name) { return name.contains(base + extension); }))
            << extension.toStdString() << ": " << shown.join(QStringLiteral(" | ")).toStdString();
    }

    // The user reads the alert before deciding, as long as a person takes; nothing has asked the
    // file manager meanwhile: once the application has answered a ping over that bus, all it sent
    // before has arrived.
    test::pauseFor(12s);
    ASSERT_TRUE(pingEveryConnectionOf(bus, desktop.ploxenProcessId()));
    EXPECT_EQ(fileManager.shown, QStringList()) << log();

    // "Show in Files": the file manager is asked to show that one file. The page answering without
    // the alert says the click has been handled.
    ASSERT_TRUE(desktop.clickOwnElement(alertButton, QStringLiteral("Show in Files"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return !desktop.ownElementFrame(alertButton, QStringLiteral("Show in Files")).has_value()
                && desktop.ownElementFrame(alertButton, QStringLiteral("Export transcript")).has_value();
        },
        10s));
    ASSERT_TRUE(pingEveryConnectionOf(bus, desktop.ploxenProcessId()));
    EXPECT_EQ(fileManager.shown, QStringList{QUrl::fromLocalFile(textFile).toString()}) << log();
    // The file manager answered, so nothing was opened in its place.
    EXPECT_FALSE(desktop.logText().contains(QStringLiteral("No file manager on the session bus"))) << log();

    bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("meeting-export-file-manager"));
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
