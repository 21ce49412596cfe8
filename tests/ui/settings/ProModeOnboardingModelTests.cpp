// The agent set-up sheet: what its pill, title, rows and button say for each state of the
// runtime; readiness that follows the runtime (a status change drops what a check found, and a
// late older check counts for nothing); the turn-on attempt and the hand-over to the assistant.

#include "ui/settings/ProModeOnboardingModel.h"

#include "support/EventLoop.h"
#include "support/FakeSettingsServices.h"
#include "ui/theme/PloxenQml.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickWindow>

#include <deque>

namespace ploxen {
namespace {

using Status = AgentProcessManager::Status;

// A runtime under the test's control: state() returns whatever was put into current, and the
// health and readiness questions are queued rather than answered, so the test picks when and in
// which order the answers arrive. setStatus() announces its change; a direct write to current does
// not, and needs changed() emitted by hand if a living sheet is to notice it.
class ProModeSheetFakeAgent final : public AgentProcessManager {
public:
    State current;
    QStringList calls;
    // One callback per check, in the order the checks were started. Nothing leaves the queue until
    // a test clears it.
    std::deque<std::function<void(HealthStatus)>> pendingHealth;
    std::deque<std::function<void(UserCommandReadiness)>> pendingReady;

    State state() const override { return current; }
    void start(StartupSource) override {}
    void stop() override {}
    void clearProvisionerError() override { calls << QStringLiteral("clearProvisionerError"); }
    void ensureReadyForUserCommand(double timeout, bool requiresModel, std::function<void(UserCommandReadiness)> done) override
    {
        // The flag is logged as 1 or 0, so "ensureReady 18 0" means a timeout of 18 with no model
        // required.
        calls << QStringLiteral("ensureReady %1 %2").arg(timeout).arg(requiresModel);
        pendingReady.push_back(std::move(done));
    }
    // Answers at once, so this refresh never holds up a test.
    void refreshMCPStatus(std::function<void()> done) override { done(); }
    void healthStatus(std::function<void(HealthStatus)> done) override { pendingHealth.push_back(std::move(done)); }
    void setStatus(Status status)
    {
        current.status = status;
        Q_EMIT changed();
    }
};

// The name is part of being ready: the same two flags with another name leave the sheet not ready,
// as a test below shows.
const AgentProcessManager::HealthStatus kProModeSheetHealthy{true, true, QStringLiteral("open-dozuve")};

class ProModeSheet : public ::testing::Test {
protected:
    // Both callbacks write to one list, so their order can be checked too. The sheet works with
    // the fixture's agent and store, and a test's local sheet is gone before they are.
    std::unique_ptr<ProModeOnboardingModel> make()
    {
        return std::make_unique<ProModeOnboardingModel>(ProModeOnboardingModel::Services{
            agent, store, [this] { events << QStringLiteral("showAssistantTab"); }, [this] { events << QStringLiteral("close"); }});
    }
    void answerHealth(size_t index, AgentProcessManager::HealthStatus health)
    {
        // The callback is moved out but its slot stays, so later indexes keep their meaning: once
        // check 2 is answered, index 1 is still the check before it. Each check can be answered
        // only once, and at() throws for one that was never started.
        auto done = std::move(agent.pendingHealth.at(index));
        done(health);
    }

    test::SettingsStoreHarness h;
    SettingsStore& store = h.make();
    ProModeSheetFakeAgent agent;
    QStringList events;
};

}  // namespace

// The rules are plain functions of their inputs, so every state can be checked without a sheet, a
// runtime or an event loop.
TEST(ProModeOnboardingRules, EachStateSaysWhereTheAgentStands)
{
    namespace R = ProModeOnboardingRules;
    struct Row {
        const char* name;
        R::Inputs in;
        const char* pill;
        const char* title;
        const char* tools;
        const char* tone;
        const char* button;
    };
    R::Inputs off;
    // The base of the states below. On its own it shows that enabling the tools does not start
    // them: the pill still says "Off".
    R::Inputs offButEnabled = off;
    offButEnabled.localToolsEnabled = true;
    R::Inputs provisioning = offButEnabled;
    provisioning.agent.isProvisioning = true;
    R::Inputs emptyError = offButEnabled;
    emptyError.agent.provisionerError = QString();  // present though empty: still a failure
    emptyError.agent.runtimeIssue = AgentProcessManager::RuntimeIssue::nodeMissing;
    // A runtime that ran and answered, then was killed; one whose launch failed; and one that ran
    // before, whose later set-up failed.
    R::Inputs endedAfterRunning = offButEnabled;
    endedAfterRunning.agent.status = AgentProcessManager::Status::error;
    endedAfterRunning.agent.runtimeIssue = AgentProcessManager::RuntimeIssue::launchFailed;
    endedAfterRunning.agent.lastError = QStringLiteral("Agent stopped unexpectedly (exit code 137).");
    // This flag alone separates "stopped" from "did not start": the next state keeps the same
    // status, issue and last error and only clears it.
    endedAfterRunning.agent.failedAfterRunning = true;
    R::Inputs launchFailed = endedAfterRunning;
    launchFailed.agent.failedAfterRunning = false;
    // The flag from the earlier run is still set here, but the set-up error outranks it, so the
    // title says "did not start".
    R::Inputs setUpFailedAfterARun = endedAfterRunning;
    setUpFailedAfterARun.agent.provisionerError = QStringLiteral("npm install failed (exit code 1). Turn the agent on again to retry.");
    // Being operational outranks a running set-up task: the sheet reads "Ready" while isWorking()
    // is still true.
    R::Inputs readyAndWorking = offButEnabled;
    readyAndWorking.agent.isOperational = true;
    readyAndWorking.setupTaskActive = true;
    const Row rows[] = {
        {"off", off, "Off", "Turn on Ploxen Agent.", "Local tools are off", "warning", "Turn On Agent"},
        {"enabled, not started", offButEnabled, "Off", "Turn on Ploxen Agent.", "Local tools start only after you turn them on", "warning",
         "Turn On Agent"},
        {"provisioning", provisioning, "Starting", "Turning on Ploxen Agent...", "Local tools starting", "neutral", "Turning on..."},
        {"empty provisioner error", emptyError, "Needs attention", "Ploxen Agent did not start.",
         "Local tools start only after you turn them on", "warning", "Try Again"},
        // The user had turned the tools on: they ended with the runtime.
        {"ended after running", endedAfterRunning, "Needs attention", "Ploxen Agent stopped.",
         "Local tools stopped with the agent and start again with it", "warning", "Try Again"},
        {"launch failed", launchFailed, "Needs attention", "Ploxen Agent did not start.",
         "Local tools start only after you turn them on", "warning", "Try Again"},
        {"set-up failed after a run", setUpFailedAfterARun, "Needs attention", "Ploxen Agent did not start.",
         "Local tools start only after you turn them on", "warning", "Try Again"},
        {"ready while working", readyAndWorking, "Ready", "Ploxen Agent is ready.", "Local tools ready", "good", "Open Assistant"},
    };
    // The checks do not stop at a failure, so one run reports each wrong text with the name of its
    // state.
    for (const Row& r : rows) {
        EXPECT_EQ(R::pillLabel(r.in), QString::fromLatin1(r.pill)) << r.name;
        EXPECT_EQ(R::title(r.in), QString::fromLatin1(r.title)) << r.name;
        EXPECT_EQ(R::localToolsValue(r.in), QString::fromLatin1(r.tools)) << r.name;
        EXPECT_EQ(R::localToolsTone(r.in), QString::fromLatin1(r.tone)) << r.name;
        EXPECT_EQ(R::primaryTitle(r.in), QString::fromLatin1(r.button)) << r.name;
    }
    // The empty error falls through to the runtime issue's headline.
    EXPECT_EQ(R::failureMessage(emptyError), AgentProcessManager::headline(AgentProcessManager::RuntimeIssue::nodeMissing));
    EXPECT_EQ(R::subtitle(emptyError), AgentProcessManager::headline(AgentProcessManager::RuntimeIssue::nodeMissing));
    EXPECT_TRUE(R::isWorking(readyAndWorking));
    // A runtime that ran and ended says how it ended, not that its launch failed.
    R::Inputs ended = offButEnabled;
    // failedAfterRunning is left at its default: the last error alone is enough for the subtitle
    // to prefer it to the issue's headline.
    ended.agent.status = AgentProcessManager::Status::error;
    ended.agent.runtimeIssue = AgentProcessManager::RuntimeIssue::launchFailed;
    ended.agent.lastError = QStringLiteral("Agent stopped unexpectedly (exit code 137).");
    EXPECT_EQ(R::subtitle(ended), QStringLiteral("Agent stopped unexpectedly (exit code 137)."));
    // The sheet names the agent in words a user knows.
    EXPECT_EQ(R::subtitle(off), QStringLiteral("One click starts the local agent tools."));
}

TEST_F(ProModeSheet, ReadinessFollowsTheRuntimeAndOnlyTheNewestCheckCounts)
{
    // Written directly, as there is no sheet yet to hear of a change.
    agent.current.status = Status::ready;
    const auto sheet = make();
    sheet->appear();
    ASSERT_EQ(agent.pendingHealth.size(), 1u);
    answerHealth(0, kProModeSheetHealthy);
    EXPECT_TRUE(sheet->isReady());

    // The runtime died: what the check found no longer counts, before any new answer.
    agent.setStatus(Status::error);
    EXPECT_FALSE(sheet->isReady());
    // Each status change starts a check of its own. By index: 0 from appear(), 1 from this error,
    // 2 from starting, 3 from ready.
    ASSERT_EQ(agent.pendingHealth.size(), 2u);

    // It comes back: a newer check starts; the older one answering healthy late changes nothing.
    agent.setStatus(Status::starting);
    ASSERT_EQ(agent.pendingHealth.size(), 3u);
    // The newest check answers first, and not healthy; the healthy answer that follows belongs to
    // the check before it and must not win.
    answerHealth(2, {});
    answerHealth(1, kProModeSheetHealthy);
    EXPECT_FALSE(sheet->isReady());

    // A healthy runtime of another kind does not make the sheet ready.
    agent.setStatus(Status::ready);
    answerHealth(3, {true, true, QStringLiteral("someone-else")});
    EXPECT_FALSE(sheet->isReady());
    // The runtime's own status is ready here, yet the pill goes by what the check found.
    EXPECT_EQ(sheet->pillLabel(), QStringLiteral("Off"));
}

TEST_F(ProModeSheet, TurningOnWaitsForTheRuntimeThenHandsOverToTheAssistant)
{
    const auto sheet = make();
    sheet->appear();
    // Answers the check made by appear() and empties the queue, so front() below is a check of the
    // turn-on attempt.
    agent.pendingHealth.front()({});
    agent.pendingHealth.clear();
    sheet->primaryAction();
    EXPECT_TRUE(store.localAgentRuntimeEnabled());
    EXPECT_TRUE(store.proModeEnabled());
    EXPECT_TRUE(sheet->isWorking());
    sheet->turnOnAgent();  // ignored while it works
    // One pair of calls, though turning on was asked for twice. An earlier set-up error is cleared
    // before the runtime is asked to get ready.
    EXPECT_EQ(agent.calls, (QStringList{QStringLiteral("clearProvisionerError"), QStringLiteral("ensureReady 18 0")}));

    // "Starting" does not end the attempt: it leads to a health check, and only that check's
    // answer does. As the answer is not healthy, the set-up stays uncompleted and the button can
    // be used again.
    agent.pendingReady.front()(UserCommandReadiness::starting());
    agent.pendingReady.clear();
    ASSERT_EQ(agent.pendingHealth.size(), 1u);
    EXPECT_TRUE(sheet->isWorking());  // until its health check ends
    agent.pendingHealth.front()({});
    agent.pendingHealth.clear();
    EXPECT_FALSE(sheet->isWorking());
    EXPECT_FALSE(store.proModeOnboardingCompleted());

    // A second attempt, possible because the first has ended. Both queues were cleared, so front()
    // is its own callback in each.
    sheet->turnOnAgent();
    agent.pendingReady.front()(UserCommandReadiness::ready());
    agent.pendingHealth.front()(kProModeSheetHealthy);
    EXPECT_TRUE(store.proModeOnboardingCompleted());
    EXPECT_EQ(sheet->primaryTitle(), QStringLiteral("Open Assistant"));
    // The same button now opens the assistant instead of turning the agent on; the tab is shown
    // before the sheet closes.
    sheet->primaryAction();
    EXPECT_EQ(events, (QStringList{QStringLiteral("showAssistantTab"), QStringLiteral("close")}));
}

// The sheet shown while the set-up runs: its bar stands where the provisioner's run has come,
// never below 8 %, with the step under it.
TEST_F(ProModeSheet, TheBarShowsHowFarTheSetUpHasComeWithItsStep)
{
    QQmlEngine engine;
    PloxenQml::prepareEngine(engine);
    QStringList warnings;
    // Collected over the whole run and compared with an empty list at the end, so a broken binding
    // fails the test even when the bar looks right.
    QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError>& list) {
        for (const QQmlError& e : list)
            warnings << e.toString();
    });
    const auto sheet = make();
    // Takes the place of the object the view reads as its status, and carries the real sheet model
    // under "onboarding".
    QQmlPropertyMap status;
    status.insert(QStringLiteral("actionsAvailable"), true);
    status.insert(QStringLiteral("card"), QVariantMap{});
    status.insert(QStringLiteral("onboarding"), QVariant::fromValue<QObject*>(sheet.get()));
    QQuickWindow window;
    window.resize(1000, 760);
    window.show();
    // In the window before it completes: the sheet opens over the window's overlay then.
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/settings/ProModeOnboardingView.qml")));
    // Creation is split in two so that the parent and the status are in place before
    // completeCreate() finishes the bindings.
    std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem*>(component.beginCreate(engine.rootContext())));
    ASSERT_TRUE(view) << component.errorString().toStdString();
    view->setParentItem(window.contentItem());
    view->setProperty("status", QVariant::fromValue<QObject*>(&status));
    component.completeCreate();
    // Searches depth first through the visual children, which may differ from the QObject
    // children. It is a named std::function so that it can call itself.
    const std::function<QQuickItem*(QQuickItem*, const QString&)> under = [&](QQuickItem* at, const QString& name) -> QQuickItem* {
        for (QQuickItem* child : at->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem* found = under(child, name))
                return found;
        }
        return nullptr;
    };
    // Starts at the window's root item rather than at the view, so that what the sheet places in
    // the overlay is found too.
    const auto find = [&](const char* name) { return under(window.contentItem(), QString::fromUtf8(name)); };

    struct Moment {
        double progress;
        const char* step;
        double shown;
    };
    // Progress 0 shows the floor of 0.08; 0.4 and 0.9 lie above it and show as they are.
    for (const Moment& m : {Moment{0, "Checking Node.js...", 0.08}, Moment{0.4, "Installing dependencies...", 0.4},
                            Moment{0.9, "Verifying connection...", 0.9}}) {
        SCOPED_TRACE(m.step);
        agent.current.isProvisioning = true;
        agent.current.provisionProgress = m.progress;
        agent.current.provisionStep = QString::fromUtf8(m.step);
        // The fields were written directly, so the sheet has to be told.
        Q_EMIT agent.changed();
        // Waits, since the fill may reach its width only after some events. On a bar 300 wide,
        // progress 0 has to fill 24, give or take half a pixel. A failure prints the width
        // reached, or -1 if there is no bar.
        ASSERT_TRUE(test::waitUntil([&] {
            QQuickItem* bar = find("agentSetupProgressBar");
            return bar && bar->isVisible() && qAbs(bar->property("fillWidth").toDouble() - m.shown * bar->width()) < 0.5;
        })) << (find("agentSetupProgressBar") ? find("agentSetupProgressBar")->property("fillWidth").toDouble() : -1);
        QQuickItem* progress = find("agentSetupProgress");
        ASSERT_TRUE(progress);
        bool stepShown = false;
        // The step is one of several children, so it is enough that one of them carries the text.
        for (QQuickItem* child : progress->childItems())
            stepShown = stepShown || child->property("text").toString() == QString::fromUtf8(m.step);
        EXPECT_TRUE(stepShown);
    }
    // Destroyed before the list is read, so warnings raised while the view goes away count as
    // well.
    view.reset();
    EXPECT_EQ(warnings, QStringList());
}

}  // namespace ploxen
