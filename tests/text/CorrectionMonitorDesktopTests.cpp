// The correction monitor against a real text field: a Qt line edit on a headless X server, read
// over a real accessibility bus. The field's own text-changed events must reach the monitor; its
// timers run on virtual time, so nothing here waits for the debounce.
#include "text/CorrectionMonitor.h"

#include "platform/AtspiAccessibility.h"
#include "support/BuildPaths.h"
#include "support/EventLoop.h"
#include "support/HelperServers.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace std::chrono_literals;

class CorrectionMonitorDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!xvfb.available())
            PLOXEN_MISSING_REAL_COMPONENT() << "Xvfb: " << qPrintable(xvfb.whyUnavailable());
        if (!bus.available())
            PLOXEN_MISSING_REAL_COMPONENT() << "session bus: " << qPrintable(bus.whyUnavailable());
        session = QDBusConnection::connectToBus(bus.address(), QStringLiteral("correction-monitor-session"));
        ASSERT_TRUE(session.isConnected());
        QString error;
        ax = AtspiAccessibility::create(session, &error, clock);
        if (!ax)
            PLOXEN_MISSING_REAL_COMPONENT() << "accessibility bus could not be started: " << qPrintable(error);
    }

    void TearDown() override
    {
        monitor.reset();
        test::stopAtspiLineEditHelper(helper);
        ax.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("correction-monitor-session"));
    }

    bool startHelper(const QString& text)
    {
        return test::startAtspiLineEditHelper(helper, xvfb, bus, {text});
    }

    VirtualClock clock;
    VirtualScheduler scheduler{clock};
    test::XvfbServer xvfb;
    test::PrivateSessionBus bus;
    QDBusConnection session{QString()};
    std::unique_ptr<AtspiAccessibility> ax;
    std::unique_ptr<CorrectionMonitor> monitor;
    QProcess helper;
    QList<LearnedCorrection> registered;
};

TEST_F(CorrectionMonitorDesktopTest, TheFieldsOwnTextChangedEventReachesTheMonitor)
{
    ASSERT_TRUE(startHelper(QStringLiteral("bei Mark"))) << helper.readAllStandardError().constData();
    const qint64 pid = helper.processId();
    std::optional<AccessibleElement> field;
    ASSERT_TRUE(test::waitUntil([&] { return (field = ax->focusedElement(pid)).has_value(); }, std::chrono::seconds(15)));

    monitor = std::make_unique<CorrectionMonitor>(CorrectionMonitor::Environment{
        ax.get(), &scheduler, [&](const LearnedCorrection& pair) {
            registered << pair;
            return true;
        },
        {}});
    monitor->beginMonitoring(QStringLiteral("bei Mark"), field, pid);
    scheduler.advance(CorrectionMonitor::kInitialArmDelay);
    ASSERT_EQ(monitor->observedElement(), field);
    const int armed = scheduler.pendingCount();  // the poll and the time-out

    // The user fixes the word. No virtual time passes, so no poll runs: only the field's own
    // event can tell the monitor, which then schedules its evaluation.
    ASSERT_TRUE(ax->replaceText(*field, AccessibleTextRange{4, 4}, QStringLiteral("Marc")));
    ASSERT_TRUE(test::waitUntil([&] { return scheduler.pendingCount() > armed; }, std::chrono::seconds(10)))
        << "no text-changed event arrived";
    scheduler.advance(CorrectionMonitor::kMinimumLearningDelay);
    EXPECT_EQ(registered, (QList<LearnedCorrection>{{QStringLiteral("Mark"), QStringLiteral("Marc")}}));
}

}  // namespace
}  // namespace ploxen
