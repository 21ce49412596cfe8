// Desktop notifications through a real notification server (dunst with Debian's settings, which
// read markup in the body) on a private bus that starts only the services a test puts there.

#include "platform/FreedesktopNotifications.h"

#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

// Starts from this process's own environment, so what the programs need to run is kept. The
// display is replaced, and WAYLAND_DISPLAY is removed because a program that can use both might
// otherwise open on the desktop of whoever runs the tests.
QProcessEnvironment onDisplay(const QString& display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

// One field ("body", "summary") of each notification dunst keeps in its history, oldest first.
QStringList historyFields(const QString& busAddress, const QString& field = QStringLiteral("body"))
{
    // The "data" member is an array whose first element is the array of entries. Output that does
    // not parse gives an empty object, and from there an empty list rather than a crash, so the
    // comparison in the test fails instead.
    const QJsonObject history = QJsonDocument::fromJson(test::dunstctl(busAddress, {QStringLiteral("history")}).toUtf8()).object();
    QStringList values;
    // Entries arrive newest first, so prepending turns them round: the first notification closed
    // is at index 0. The text of a field is itself wrapped in an object, under "data".
    for (const QJsonValue& entry : history.value(QStringLiteral("data")).toArray().at(0).toArray())
        values.prepend(entry[field][QStringLiteral("data")].toString());
    return values;
}

// Turns the callback into a return value by running the event loop until it is called. If no
// answer comes in time the result is nullopt, which equals none of the expected states.
std::optional<DesktopNotifications::ServerState> stateOf(DesktopNotifications& notifications)
{
    std::optional<DesktopNotifications::ServerState> state;
    notifications.serverState([&](DesktopNotifications::ServerState s) { state = s; });
    test::waitUntil([&] { return state.has_value(); });
    return state;
}

}  // namespace

TEST(FreedesktopNotifications, TellsARunningServerFromOneTheBusCanStartAndFromNone)
{
    test::XvfbServer xvfb;
    if (!xvfb.available())
        PLOXEN_MISSING_REAL_COMPONENT() << "Xvfb: " << qPrintable(xvfb.whyUnavailable());
    struct Case {
        const char* name;
        bool activatable;
        bool running;
        DesktopNotifications::ServerState expected;
    };
    const Case cases[] = {
        {"running", false, true, DesktopNotifications::ServerState::running},
        {"activatable", true, false, DesktopNotifications::ServerState::activatable},
        {"none", false, false, DesktopNotifications::ServerState::absent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMap<QString, QString> services;
        // Registering the command only tells the bus how to start a server; none runs yet. In the
        // "none" case the name has neither an owner nor a command.
        if (c.activatable)
            services.insert(QStringLiteral("org.freedesktop.Notifications"), test::DunstServer::commandLine());
        test::IsolatedSessionBus bus(onDisplay(xvfb.display()), services);
        if (!bus.available())
            PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(bus.whyUnavailable());
        // Declared after the bus, so it is destroyed first and dunst never outlives the bus it is
        // connected to.
        std::optional<test::DunstServer> dunst;
        if (c.running) {
            dunst.emplace(bus.address(), xvfb.display());
            if (!dunst->available())
                PLOXEN_MISSING_REAL_COMPONENT() << "dunst: " << qPrintable(dunst->whyUnavailable());
        }
        const QString name = QStringLiteral("notifications-state-") + QString::fromLatin1(c.name);
        {
            // The inner scope ends the object, and the connection it was given, before the name is
            // disconnected: Qt keeps a connection open as long as a QDBusConnection still refers
            // to it.
            FreedesktopNotifications notifications(QDBusConnection::connectToBus(bus.address(), name), QStringLiteral("Ploxen"));
            EXPECT_EQ(stateOf(notifications), c.expected);
        }
        QDBusConnection::disconnectFromBus(name);
    }
}

TEST(FreedesktopNotifications, AServerStartedOnDemandShowsTheBodyEscapedForItsMarkupAndReportsTheClose)
{
    test::XvfbServer xvfb;
    if (!xvfb.available())
        PLOXEN_MISSING_REAL_COMPONENT() << "Xvfb: " << qPrintable(xvfb.whyUnavailable());
    test::IsolatedSessionBus bus(onDisplay(xvfb.display()),
                                 {{QStringLiteral("org.freedesktop.Notifications"), test::DunstServer::commandLine()}});
    if (!bus.available())
        PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(bus.whyUnavailable());
    const QString name = QStringLiteral("notifications-markup");
    {
        FreedesktopNotifications notifications(QDBusConnection::connectToBus(bus.address(), name), QStringLiteral("Ploxen"));
        QList<quint32> closed;
        QObject::connect(&notifications, &DesktopNotifications::closed, [&](quint32 id) { closed << id; });
        const QString text = QStringLiteral("Tom & Jerry <b>not bold</b> <a href=\"https://x.test\">link</a> 1 < 2");
        // The outer optional is empty until the callback runs; the inner one is empty when the
        // callback reports no id. Waiting on the outer one tells a late answer from a failed one.
        std::optional<std::optional<quint32>> id;
        notifications.show({QStringLiteral("Reminder"), text, true}, [&](std::optional<quint32> shown) { id = shown; });
        // The wait is longer here because this first call also has to start dunst through the bus.
        ASSERT_TRUE(test::waitUntil([&] { return id.has_value(); }, std::chrono::seconds(10)));
        ASSERT_TRUE(id->has_value()) << "dunst was not started by the bus";
        EXPECT_TRUE(test::dunstctl(bus.address(), {QStringLiteral("count"), QStringLiteral("displayed")}).trimmed() == QStringLiteral("1"));

        notifications.close(**id);
        // The history is read only after the close is reported, since a notification still on
        // display is not in it yet.
        ASSERT_TRUE(test::waitUntil([&] { return !closed.isEmpty(); }));
        EXPECT_EQ(closed, QList<quint32>{**id});
        // The ampersand and the angle brackets are escaped, so tags in the text show as typed; the
        // quotes stay as they are.
        EXPECT_EQ(historyFields(bus.address()),
                  QStringList{QStringLiteral("Tom &amp; Jerry &lt;b&gt;not bold&lt;/b&gt; &lt;a href=\"https://x.test\"&gt;link&lt;/a&gt; 1 &lt; 2")});

        // Outside text with a NUL, an escape sequence and an override: shown whole, without them.
        const QString hostile = QStringLiteral("Call") + QChar(0) + QStringLiteral(" Sam \u001B[2J\u202Enow\u0007");
        std::optional<std::optional<quint32>> second;
        notifications.show({QStringLiteral("Re\nminder"), hostile, false}, [&](std::optional<quint32> shown) { second = shown; });
        ASSERT_TRUE(test::waitUntil([&] { return second.has_value(); }, std::chrono::seconds(10)));
        ASSERT_TRUE(second->has_value());
        notifications.close(**second);
        ASSERT_TRUE(test::waitUntil([&] { return closed.size() == 2; }));
        // The NUL, the escape character, the override and the bell are gone, but "[2J" stays,
        // being ordinary characters once its escape character is removed. Index 1 is the second
        // notification.
        EXPECT_EQ(historyFields(bus.address()).value(1), QStringLiteral("Call Sam [2Jnow"));
        // The summary is one line.
        EXPECT_EQ(historyFields(bus.address(), QStringLiteral("summary")).value(1), QStringLiteral("Re minder"));
    }
    QDBusConnection::disconnectFromBus(name);
}
