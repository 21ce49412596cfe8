// The session key monitors over the in-memory key sources: the application scope goes to the
// application monitor, the global scope to the session listener, which lives only while a global
// monitor does and leaves keys to the application scope while the application is frontmost.
#include "platform/SessionKeyEventMonitor.h"

#include "platform/FrontmostHistory.h"
#include "platform/InMemoryGlobalKeyListener.h"
#include "platform/InMemoryKeyEventMonitor.h"
#include "platform/InMemoryWorkspace.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ploxen;

namespace {

using SessionKeyScope = KeyEventMonitor::Scope;

const RunningApplicationInfo kSessionKeyOwnApplication{QStringLiteral("Ploxen"), QStringLiteral("Ploxen"), 100};
const RunningApplicationInfo kSessionKeyEditor{QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), 200};

struct SessionKeyEventMonitorHarness {
    InMemoryKeyEventMonitor application;
    InMemoryWorkspace workspace;
    InMemoryGlobalKeyListener* listener = nullptr;
    std::unique_ptr<SessionKeyEventMonitor> monitor;

    SessionKeyEventMonitorHarness()
    {
        workspace.setRunningApplications({kSessionKeyOwnApplication, kSessionKeyEditor});
        workspace.setFrontmost(kSessionKeyEditor);
        auto owned = std::make_unique<InMemoryGlobalKeyListener>();
        listener = owned.get();
        monitor = std::make_unique<SessionKeyEventMonitor>(application, std::move(owned), workspace,
                                                           kSessionKeyOwnApplication.processIdentifier);
    }
};

MonitoredKeyEvent sessionKeyDown(qint64 key)
{
    return InMemoryGlobalKeyListener::keyDown(key, 0, 1.0);
}

}  // namespace

TEST(SessionKeyEventMonitor, TheListenerLivesWhileAGlobalMonitorDoes)
{
    SessionKeyEventMonitorHarness h;
    std::vector<qint64> heard;
    const auto local = h.monitor->addApplicationFilter([](const MonitoredKeyEvent&) { return true; });
    EXPECT_FALSE(h.listener->isCreated());  // the application scope needs no listener
    EXPECT_EQ(h.application.filterCount(), 1);

    const auto first = h.monitor->addMonitor(SessionKeyScope::global, [&](const MonitoredKeyEvent& e) { heard.push_back(*e.keyCode); });
    const auto second = h.monitor->addMonitor(SessionKeyScope::global, [&](const MonitoredKeyEvent& e) { heard.push_back(-*e.keyCode); });
    EXPECT_TRUE(h.monitor->hearsOtherApplications());
    EXPECT_EQ(h.listener->createCount(), 1);

    EXPECT_TRUE(h.listener->deliver(sessionKeyDown(53)));
    EXPECT_EQ(heard, (std::vector<qint64>{53, -53}));

    h.monitor->removeMonitor(first);
    EXPECT_TRUE(h.listener->isCreated());
    h.listener->deliver(sessionKeyDown(8));
    EXPECT_EQ(heard, (std::vector<qint64>{53, -53, -8}));
    h.monitor->removeMonitor(second);
    EXPECT_FALSE(h.listener->isCreated());
    EXPECT_FALSE(h.monitor->hearsOtherApplications());

    // The application scope's tokens are this monitor's own and remove the inner filter.
    h.monitor->removeMonitor(local);
    EXPECT_EQ(h.application.filterCount(), 0);
}

TEST(SessionKeyEventMonitor, KeysWhileTheApplicationIsFrontmostAreLeftToItsOwnScope)
{
    SessionKeyEventMonitorHarness h;
    int global = 0;
    int local = 0;
    h.monitor->addMonitor(SessionKeyScope::global, [&](const MonitoredKeyEvent&) { ++global; });
    h.monitor->addMonitor(SessionKeyScope::application, [&](const MonitoredKeyEvent&) { ++local; });
    EXPECT_EQ(h.application.monitorCount(SessionKeyScope::application), 1);

    h.listener->deliver(sessionKeyDown(53));
    EXPECT_EQ(global, 1);
    // The user turns to one of our windows: the session listener hears the key, the application
    // scope reports it, and the global monitors stay quiet.
    h.workspace.userActivates(kSessionKeyOwnApplication);
    h.listener->deliver(sessionKeyDown(53));
    h.application.report(SessionKeyScope::application, sessionKeyDown(53));
    EXPECT_EQ(global, 1);
    EXPECT_EQ(local, 1);
    // And back to the editor.
    h.workspace.userActivates(kSessionKeyEditor);
    h.listener->deliver(sessionKeyDown(53));
    EXPECT_EQ(global, 2);
    // Our window closes and nothing is active: no notice comes, but the key is heard again.
    h.workspace.userActivates(kSessionKeyOwnApplication);
    h.workspace.setFrontmost(std::nullopt);
    h.listener->deliver(sessionKeyDown(53));
    EXPECT_EQ(global, 3);

    // Listening that starts while the application is frontmost starts quiet.
    SessionKeyEventMonitorHarness front;
    front.workspace.setFrontmost(kSessionKeyOwnApplication);
    int heard = 0;
    front.monitor->addMonitor(SessionKeyScope::global, [&](const MonitoredKeyEvent&) { ++heard; });
    front.listener->deliver(sessionKeyDown(53));
    EXPECT_EQ(heard, 0);
}

TEST(SessionKeyEventMonitor, AKeyReadLateIsJudgedByTheApplicationInFrontWhenItWentDown)
{
    // Escape closes a dialog of the editor; the window manager puts our window in front, and only
    // then does the busy main thread read the key.
    SessionKeyEventMonitorHarness h;
    int global = 0;
    h.monitor->addMonitor(SessionKeyScope::global, [&](const MonitoredKeyEvent&) { ++global; });
    h.workspace.userActivates(kSessionKeyOwnApplication, 5000);
    const auto at = [](quint32 desktopTime) {
        MonitoredKeyEvent event = sessionKeyDown(53);
        event.desktopTime = desktopTime;
        return event;
    };
    h.listener->deliver(at(4990));
    EXPECT_EQ(global, 1);
    // Keys that went down once our window was in front are the application scope's.
    h.listener->deliver(at(5000));
    h.listener->deliver(at(7000));
    h.listener->deliver(sessionKeyDown(53));  // a source without desktop times
    EXPECT_EQ(global, 1);
}

TEST(SessionKeyEventMonitor, FrontmostHistoryAnswersForEarlierMomentsOnAWrappingClock)
{
    const RunningApplicationInfo third{QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal"), 300};
    FrontmostHistory history;
    // The editor was in front, then our application from 0xFFFFFF00, then the terminal from 0x100
    // (after the clock wrapped).
    history.record(0xFFFFFF00u, kSessionKeyEditor);
    history.record(0x100u, kSessionKeyOwnApplication);
    const struct {
        quint32 time;
        std::optional<RunningApplicationInfo> expected;
    } cases[] = {
        {0xFFFFFE00u, kSessionKeyEditor},
        {0xFFFFFF00u, kSessionKeyOwnApplication},
        {0x50u, kSessionKeyOwnApplication},
        {0x100u, third},
        {0x7000u, third},
    };
    for (const auto& c : cases)
        EXPECT_EQ(history.at(c.time, third), c.expected) << std::hex << c.time;
    // Only the last few changes are kept: older moments read as the oldest kept.
    FrontmostHistory many;
    for (quint32 t = 1; t <= FrontmostHistory::kKept + 2; ++t)
        many.record(t * 10, RunningApplicationInfo{QString::number(t), QString::number(t), qint64(t)});
    EXPECT_EQ(many.at(5, third)->processIdentifier, 3);
    EXPECT_EQ(many.at(35, third)->processIdentifier, 4);
}

TEST(SessionKeyEventMonitor, WithoutASessionListenerOtherApplicationsAreNotHeardAndTheLogSaysSo)
{
    test::LogCapture log;
    SessionKeyEventMonitorHarness h;
    h.listener->setCreateFailure(QStringLiteral("no display"));
    h.monitor->addMonitor(SessionKeyScope::global, [](const MonitoredKeyEvent&) {});
    EXPECT_FALSE(h.monitor->hearsOtherApplications());
    EXPECT_TRUE(log.contains({QStringLiteral("Keys of other applications unavailable"), QStringLiteral("reason=no display")}))
        << qPrintable(log.texts().join(QLatin1Char('\n')));

    InMemoryKeyEventMonitor application;
    InMemoryWorkspace workspace;
    SessionKeyEventMonitor none(application, nullptr, workspace, 1);
    none.addMonitor(SessionKeyScope::global, [](const MonitoredKeyEvent&) {});
    EXPECT_FALSE(none.hearsOtherApplications());
}

// Escape kept from the other applications: the listener runs for it alone, the taker has it
// whichever application is in front (ours, as the window manager may say a moment late), the
// global monitors have it when no window takes it, and another program holding it keeps it.
TEST(SessionKeyEventMonitor, AKeptEscapeGoesToTheTakerWhoeverIsInFrontAndToTheMonitorsWhenNoWindowTakesIt)
{
    SessionKeyEventMonitorHarness h;
    const MonitoredKeyEvent escape = sessionKeyDown(53);
    bool windowTakes = true;
    int taken = 0;
    const auto taker = [&](const MonitoredKeyEvent& e) {
        EXPECT_TRUE(e.keptFromOtherApplications);
        taken += windowTakes ? 1 : 0;
        return windowTakes;
    };
    ASSERT_TRUE(h.monitor->keepEscapeFromOtherApplications(taker));
    EXPECT_TRUE(h.listener->isCreated()) << "keeping Escape is hearing it";
    EXPECT_TRUE(h.listener->keepsEscape());
    std::vector<qint64> heard;
    h.monitor->addMonitor(SessionKeyScope::global, [&](const MonitoredKeyEvent& e) { heard.push_back(*e.keyCode); });

    h.workspace.setFrontmost(kSessionKeyOwnApplication);
    EXPECT_TRUE(h.listener->deliver(escape));
    EXPECT_EQ(taken, 1) << "with our application in front";
    h.workspace.setFrontmost(kSessionKeyEditor);
    EXPECT_TRUE(h.listener->deliver(escape));
    EXPECT_EQ(taken, 2);
    EXPECT_TRUE(heard.empty());
    // Escape with a modifier is not kept; nor is any other key.
    EXPECT_TRUE(h.listener->deliver(InMemoryGlobalKeyListener::keyDown(53, 0x40000, 1.0)));
    EXPECT_TRUE(h.listener->deliver(sessionKeyDown(0)));
    EXPECT_EQ(heard, (std::vector<qint64>{53, 0}));
    windowTakes = false;
    EXPECT_TRUE(h.listener->deliver(escape));
    EXPECT_EQ(heard.size(), 3u) << "an Escape no window took is lost";

    h.monitor->keepEscapeFromOtherApplications(nullptr);
    EXPECT_FALSE(h.listener->keepsEscape());
    EXPECT_TRUE(h.listener->isCreated()) << "a global monitor still listens";
    h.listener->setEscapeHeldElsewhere(true);
    EXPECT_FALSE(h.monitor->keepEscapeFromOtherApplications(taker));
    EXPECT_TRUE(h.listener->deliver(escape));
    EXPECT_EQ(heard.size(), 4u);
}
