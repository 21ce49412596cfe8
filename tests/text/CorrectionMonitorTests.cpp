#include "text/CorrectionMonitor.h"

#include "platform/InMemoryAccessibility.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace std::chrono_literals;

// A desktop with one editor application whose text field the dictation went into.
struct CorrectionMonitorDesk {
    VirtualClock clock;
    VirtualScheduler scheduler{clock};
    InMemoryAccessibility desktop;
    AccessibleElement window = desktop.addApplicationWindow(42, QStringLiteral("Editor"));
    AccessibleElement field = desktop.addTextField(window, QString());
    QList<LearnedCorrection> registered;
    QList<LearnedCorrection> feedback;
    bool dictionaryAccepts = true;
    CorrectionMonitor monitor{CorrectionMonitor::Environment{
        &desktop, &scheduler,
        [this](const LearnedCorrection& pair) {
            registered << pair;
            return dictionaryAccepts;
        },
        [this](const LearnedCorrection& pair) { feedback << pair; }}};

    CorrectionMonitorDesk() { desktop.focus(field); }
    void type(const QString& text) { desktop.changeText(field, text); }
    void advance(Duration by) { scheduler.advance(by); }
};

TEST(CorrectionMonitor, ClassificationsOfArmingAndChanges)
{
    using M = CorrectionMonitor;
    EXPECT_EQ(M::classifyObservationArmState(QStringLiteral("abc"), true), (M::ObservationArmDisposition{M::ArmKind::watchWithBaseline, QStringLiteral("abc")}));
    EXPECT_EQ(M::classifyObservationArmState(QString(), false), (M::ObservationArmDisposition{M::ArmKind::watchWithBaseline, QString()}));
    EXPECT_EQ(M::classifyObservationArmState(std::nullopt, true).kind, M::ArmKind::watchAwaitingReadableBaseline);
    EXPECT_EQ(M::classifyObservationArmState(std::nullopt, false).kind, M::ArmKind::retry);
    EXPECT_EQ(M::classifyObservedValueChange(QStringLiteral("a"), QStringLiteral("a"), true).kind, M::ChangeKind::ignore);
    EXPECT_EQ(M::classifyObservedValueChange(QStringLiteral("a"), QStringLiteral("b"), true),
              (M::ObservedValueChangeDisposition{M::ChangeKind::captureInjectedBaseline, QStringLiteral("b")}));
    EXPECT_EQ(M::classifyObservedValueChange(QStringLiteral("a"), QStringLiteral("b"), false).kind, M::ChangeKind::scheduleLearning);
}

TEST(CorrectionMonitor, AnEditOfTheInsertedWordBecomesOneSuggestionAfterTheFieldIsQuiet)
{
    CorrectionMonitorDesk d;
    d.type(QStringLiteral("Wir treffen uns bei Mark"));
    test::LogCapture log;
    d.monitor.beginMonitoring(QStringLiteral("Wir treffen uns bei Mark"));
    d.advance(CorrectionMonitor::kInitialArmDelay);
    ASSERT_EQ(d.monitor.observedElement(), d.field);

    // Edits keep putting the evaluation off until 2.4 s of quiet.
    d.advance(500ms);
    d.type(QStringLiteral("Wir treffen uns bei Mar"));
    d.advance(1s);
    d.type(QStringLiteral("Wir treffen uns bei Marc"));
    d.advance(2300ms);
    EXPECT_TRUE(d.registered.isEmpty());
    d.advance(200ms);
    ASSERT_EQ(d.registered, (QList<LearnedCorrection>{{QStringLiteral("Mark"), QStringLiteral("Marc")}}));
    EXPECT_EQ(d.feedback, d.registered);
    EXPECT_FALSE(d.monitor.isMonitoring());
    EXPECT_TRUE(log.contains(QStringLiteral("Suggested correction sourceChars=4 targetChars=4")));
    // The user's words never reach the log.
    EXPECT_FALSE(log.contains(QStringLiteral("Marc")));
    EXPECT_EQ(d.scheduler.pendingCount(), 0);
}

TEST(CorrectionMonitor, AnEarlyEditWaitsForTheMinimumLearningDelay)
{
    CorrectionMonitorDesk d;
    d.type(QStringLiteral("nach Hause"));
    d.monitor.beginMonitoring(QStringLiteral("nach Hause"));
    d.advance(CorrectionMonitor::kInitialArmDelay);
    d.advance(150ms);  // 0.5 s after the start
    d.type(QStringLiteral("nach Hausen"));
    d.advance(2400ms);  // 2.9 s after the start: too early
    EXPECT_TRUE(d.registered.isEmpty());
    d.advance(300ms);   // 3.2 s
    EXPECT_EQ(d.registered, (QList<LearnedCorrection>{{QStringLiteral("Hause"), QStringLiteral("Hausen")}}));
}

TEST(CorrectionMonitor, APastedInsertionIsTheBaselineNotAnEdit)
{
    CorrectionMonitorDesk d;
    d.type(QStringLiteral("Notes: "));
    d.monitor.beginMonitoring(QStringLiteral("call Mark"), d.field, 42, /*awaitInjectedBaseline*/ true);
    d.advance(CorrectionMonitor::kInitialArmDelay);
    // The paste lands: it becomes the baseline, so it is not taken for the user's edit.
    d.type(QStringLiteral("Notes: call Mark"));
    d.advance(10s);
    EXPECT_TRUE(d.registered.isEmpty());
    d.type(QStringLiteral("Notes: call Marc"));
    d.advance(5s);
    EXPECT_EQ(d.registered, (QList<LearnedCorrection>{{QStringLiteral("Mark"), QStringLiteral("Marc")}}));
}

TEST(CorrectionMonitor, FieldsWithoutEventsArePolledAndPasswordFieldsNeverRead)
{
    CorrectionMonitorDesk d;
    d.type(QStringLiteral("bei Mark"));
    d.monitor.beginMonitoring(QStringLiteral("bei Mark"));
    d.advance(CorrectionMonitor::kInitialArmDelay);
    // A silent change (no event): the poll finds it.
    d.desktop.node(d.field).text = QStringLiteral("bei Marc");
    d.advance(1s + CorrectionMonitor::kDebounce + 100ms);
    EXPECT_EQ(d.registered.size(), 1);

    CorrectionMonitorDesk p;
    const AccessibleElement secret = p.desktop.addTextField(p.window, QStringLiteral("hunter2"), passwordTextRole());
    p.desktop.focus(secret);
    p.monitor.beginMonitoring(QStringLiteral("hunter2"));
    p.desktop.resetReadCounts();
    p.advance(10s);
    EXPECT_EQ(p.monitor.observedElement(), std::nullopt);
    EXPECT_TRUE(p.desktop.textsRead.isEmpty());
}

TEST(CorrectionMonitor, WatchesEndByTimeOutRefusalReplacementOrNothingToWatch)
{
    {
        CorrectionMonitorDesk d;
        d.type(QStringLiteral("bei Mark"));
        d.monitor.beginMonitoring(QStringLiteral("bei Mark"));
        d.advance(CorrectionMonitor::kInitialArmDelay + CorrectionMonitor::kWatchDuration);
        EXPECT_FALSE(d.monitor.isMonitoring());
        d.type(QStringLiteral("bei Marc"));
        d.advance(10s);
        EXPECT_TRUE(d.registered.isEmpty());
        EXPECT_EQ(d.scheduler.pendingCount(), 0);
    }
    {
        // A pair the dictionary refuses is not shown as a suggestion.
        CorrectionMonitorDesk d;
        d.dictionaryAccepts = false;
        d.type(QStringLiteral("bei Mark"));
        d.monitor.beginMonitoring(QStringLiteral("bei Mark"));
        d.advance(CorrectionMonitor::kInitialArmDelay);
        d.type(QStringLiteral("bei Marc"));
        d.advance(5s);
        EXPECT_EQ(d.registered.size(), 1);
        EXPECT_TRUE(d.feedback.isEmpty());
    }
    {
        // Only spaces: no watch, and the previous one is gone.
        CorrectionMonitorDesk d;
        d.monitor.beginMonitoring(QStringLiteral("bei Mark"));
        d.monitor.beginMonitoring(QStringLiteral("  \n"));
        EXPECT_FALSE(d.monitor.isMonitoring());
        EXPECT_EQ(d.scheduler.pendingCount(), 0);
    }
    {
        // No focused editable field: nine attempts, then the arming gives up.
        CorrectionMonitorDesk d;
        d.desktop.clearFocus(42);
        test::LogCapture log;
        d.monitor.beginMonitoring(QStringLiteral("bei Mark"));
        d.advance(CorrectionMonitor::kInitialArmDelay + CorrectionMonitor::kArmRetryDelay * 8);
        EXPECT_TRUE(log.contains(QStringLiteral("Gave up arming learning watch: no focused editable text target")));
        EXPECT_EQ(d.scheduler.pendingCount(), 0);
    }
}

TEST(CorrectionMonitor, ReturningToTheBaselineTeachesNothingAndKeepsWatching)
{
    CorrectionMonitorDesk d;
    d.type(QStringLiteral("bei Mark"));
    d.monitor.beginMonitoring(QStringLiteral("bei Mark"));
    d.advance(CorrectionMonitor::kInitialArmDelay);
    test::LogCapture log;
    d.type(QStringLiteral("bei Markx"));
    d.advance(100ms);
    d.type(QStringLiteral("bei Mark"));
    d.advance(5s);
    EXPECT_TRUE(log.contains(QStringLiteral("No change to learn from after injection")));
    EXPECT_TRUE(d.monitor.isMonitoring());
    d.type(QStringLiteral("bei Marc"));
    d.advance(3s);
    EXPECT_EQ(d.registered.size(), 1);
}

}  // namespace
}  // namespace ploxen
