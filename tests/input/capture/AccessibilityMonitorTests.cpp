/*
 * Drives an AccessibilityMonitor with in-memory accessibility, a fake workspace and virtual time,
 * and checks when it reports a focused text field. Activating an application in the workspace
 * makes the monitor observe it, and a later focus() in the tree updates the flag before that call
 * returns. The onInputFieldFocusChanged callback comes later: it is queued and runs in
 * time.settle(), so the flag can be checked at once while changes fills up only after settling.
 */
#include "input/capture/AccessibilityMonitor.h"
#include "input/capture/CaptureFakes.h"
#include "platform/InMemoryAccessibility.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using test::app;

class AccessibilityMonitorTest : public ::testing::Test {
protected:
    AccessibilityMonitorTest()
    {
        // Registered under the same process identifier as editor, which ties the frontmost
        // application in the workspace to this window and its fields.
        editorWindow = ax.addApplicationWindow(editor.processIdentifier, QStringLiteral("Doc"));
        field1 = ax.addTextField(editorWindow, QStringLiteral("one"));
        field2 = ax.addTextField(editorWindow, QStringLiteral("two"));
        button = ax.addElement(editorWindow, QStringLiteral("push button"));
        password = ax.addTextField(editorWindow, QStringLiteral("hunter2"), passwordTextRole());
        monitor.onInputFieldFocusChanged = [this](bool focused) { changes << focused; };
    }

    test::VirtualTime time;
    test::LogCapture logs;
    InMemoryAccessibility ax;
    InMemoryWorkspace workspace;
    RunningApplicationInfo editor = app(QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), 100);
    RunningApplicationInfo own = app(QStringLiteral("Ploxen"), QStringLiteral("Ploxen"), 1);
    AccessibleElement editorWindow, field1, field2, button, password;
    // Holds pointers to the members above, so it must be declared after them: it is then built
    // after them and destroyed before them.
    AccessibilityMonitor monitor{{&ax, &workspace, &time.scheduler(), &time.clock(), QStringLiteral("Ploxen")}};
    QList<bool> changes;
};

TEST_F(AccessibilityMonitorTest, FollowsFocusOfTheFrontmostApplication)
{
    ax.focus(field1);
    workspace.setFrontmost(editor);
    // Starting evaluates the focus that is already there; no focus event is needed for the flag to
    // become true.
    monitor.startMonitoring();
    EXPECT_TRUE(monitor.isMonitoring());
    EXPECT_TRUE(monitor.isInputFieldFocused());
    EXPECT_TRUE(changes.isEmpty());  // delivered in a later turn
    time.settle();
    EXPECT_EQ(changes, QList<bool>{true});

    // Between two fields: the time advances, nothing is reported or logged.
    const auto firstAt = monitor.lastInputFieldFocusChangedAt();
    // Moves the virtual clock on, so that the second change gets a later time and the strict
    // comparison below can hold.
    time.advance(std::chrono::seconds(2));
    // Drops the lines logged since the start, so that the count of zero speaks only of the move
    // between the two fields.
    logs.clear();
    ax.focus(field2);
    time.settle();
    EXPECT_GT(*monitor.lastInputFieldFocusChangedAt(), *firstAt);
    EXPECT_EQ(changes, QList<bool>{true});
    EXPECT_EQ(logs.count({QStringLiteral("Input focus changed")}), 0);

    ax.focus(button);
    time.settle();
    EXPECT_EQ(changes, (QList<bool>{true, false}));
    EXPECT_EQ(logs.count({QStringLiteral("[AccessibilityMonitor] Input focus changed - isTextField: false")}), 1);

    monitor.startMonitoring();
    EXPECT_EQ(logs.count({QStringLiteral("[AccessibilityMonitor] Already monitoring")}), 1);
}

TEST_F(AccessibilityMonitorTest, PasswordFieldIsNotTextInputAndItsTextIsNeverRead)
{
    workspace.setFrontmost(editor);
    // Starts on an ordinary field, so the flag has to fall when the password field takes the
    // focus.
    ax.focus(field1);
    monitor.startMonitoring();
    ax.focus(password);
    time.settle();
    EXPECT_FALSE(monitor.isInputFieldFocused());
    // This covers field1 as well: it was recognised as text input without its content being read.
    EXPECT_TRUE(ax.textsRead.isEmpty());
    for (const QString& line : logs.texts())
        EXPECT_FALSE(line.contains(QStringLiteral("hunter2"))) << qPrintable(line);
}

TEST_F(AccessibilityMonitorTest, OwnApplicationAndAuthPromptAreSkipped)
{
    workspace.setFrontmost(editor);
    ax.focus(field1);
    monitor.startMonitoring();
    ASSERT_TRUE(monitor.hasObserver());

    const AccessibleElement ownWindow = ax.addApplicationWindow(own.processIdentifier, QStringLiteral("Settings"));
    workspace.userActivates(own);
    EXPECT_FALSE(monitor.isInputFieldFocused());
    EXPECT_EQ(monitor.currentApp()->processIdentifier, editor.processIdentifier);  // old observer stays
    EXPECT_EQ(logs.count({QStringLiteral("[AccessibilityMonitor] Skipping our own app")}), 2);
    Q_UNUSED(ownWindow);

    // The editor's focus events still reach the monitor.
    ax.focus(field2);
    // The focus event alone raises the flag again, although own was the last application
    // activated.
    EXPECT_TRUE(monitor.isInputFieldFocused());

    workspace.userActivates(app(QStringLiteral("com.apple.UniversalAccessAuthWarn"), QStringLiteral("Prompt"), 7));
    EXPECT_FALSE(monitor.isInputFieldFocused());
    EXPECT_EQ(logs.count({QStringLiteral("Skipping system accessibility auth window: name=Prompt")}), 2);

    // An application whose id only contains ours is monitored like any other.
    const RunningApplicationInfo lookalike = app(QStringLiteral("org.ploxen-fans.Viewer"), QStringLiteral("Viewer"), 300);
    const AccessibleElement lookalikeWindow = ax.addApplicationWindow(300, QStringLiteral("V"));
    // The focus is set before the activation, so the evaluation made on activation finds this
    // field.
    ax.focus(ax.addTextField(lookalikeWindow, QStringLiteral("v")));
    workspace.userActivates(lookalike);
    EXPECT_EQ(monitor.currentApp()->processIdentifier, 300);
    EXPECT_TRUE(monitor.isInputFieldFocused());
}

TEST_F(AccessibilityMonitorTest, UntrustedInstallsNoObserverAndKeepsTheFlag)
{
    ax.setTrusted(false);
    workspace.setFrontmost(editor);
    ax.focus(field1);
    monitor.startMonitoring();
    // Without trust the focus is not evaluated: field1 has it, yet the flag stays false and no
    // change time is recorded.
    EXPECT_FALSE(monitor.hasObserver());
    EXPECT_FALSE(monitor.isInputFieldFocused());
    EXPECT_EQ(monitor.lastInputFieldFocusChangedAt(), std::nullopt);
    EXPECT_EQ(logs.count({QStringLiteral("Skipping observer setup for Editor - Accessibility not trusted")}), 1);

    // Trust granted later: the next activation installs the observer.
    ax.setTrusted(true);
    // The workspace is watched even after an untrusted start, so an activation is enough and
    // startMonitoring need not be called again.
    workspace.userActivates(editor);
    EXPECT_TRUE(monitor.hasObserver());
    EXPECT_TRUE(monitor.isInputFieldFocused());
}

TEST_F(AccessibilityMonitorTest, StopKeepsFlagAndQueuedCallbackStillRuns)
{
    workspace.setFrontmost(editor);
    // Nothing has the focus yet, so the flag is still false and focusing field1 is the change that
    // queues the callback.
    monitor.startMonitoring();
    ax.focus(field1);
    // Stops before time.settle(), while the callback is still waiting. Stopping removes the
    // observers but leaves the flag and the queued call alone.
    monitor.stopMonitoring();
    EXPECT_FALSE(monitor.isMonitoring());
    EXPECT_FALSE(monitor.hasObserver());
    EXPECT_EQ(workspace.observerCount(), 0);
    EXPECT_TRUE(monitor.isInputFieldFocused());
    time.settle();
    EXPECT_EQ(changes, QList<bool>{true});
    ax.focus(button);  // no longer observed
    EXPECT_TRUE(monitor.isInputFieldFocused());
}

// An application slow to answer costs the main thread no more than the evaluation's budget: the
// editable test over a button five levels deep asks well over a dozen questions, each answered 100 ms
// late, and ends by the budget with no text input found.
TEST_F(AccessibilityMonitorTest, ASlowApplicationHoldsAnEvaluationNoLongerThanItsBudget)
{
    AccessibleElement deep = editorWindow;
    for (int level = 0; level < 5; ++level)
        deep = ax.addElement(deep, QStringLiteral("panel"));
    const AccessibleElement slowButton = ax.addElement(deep, QStringLiteral("push button"));
    workspace.setFrontmost(editor);
    ax.focus(field1);
    monitor.startMonitoring();
    // Without a true here, the false after the slow evaluation would prove nothing.
    ASSERT_TRUE(monitor.isInputFieldFocused());

    // Set only after the start, so that the first evaluation is not slowed as well.
    ax.setAnswerDelay(std::chrono::milliseconds(100));
    // Measured in real time, because the delayed answers hold up this thread and the fixture's
    // virtual clock would not show it.
    const auto started = std::chrono::steady_clock::now();
    ax.focus(slowButton);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(monitor.isInputFieldFocused());
    // The budget can run out just after a question was asked, so one 100 ms answer may still
    // follow; the 600 ms leaves room for that and for a busy machine.
    EXPECT_LT(took, AccessibilityMonitor::evaluationBudget + std::chrono::milliseconds(600));
    ax.setAnswerDelay(std::chrono::milliseconds(0));
    // Later reads are not bounded by it.
    EXPECT_TRUE(ax.role(slowButton).has_value());
}

}  // namespace
}  // namespace ploxen
