#include "ui/settings/AssistantStatusModel.h"

#include "ui/settings/AssistantSettingsModel.h"

#include "agent/AgentProcessManager.h"
#include "support/FakeSettingsServices.h"

#include <gtest/gtest.h>

#include <deque>

namespace ploxen {
namespace {

using namespace std::chrono_literals;
using Kind = AssistantStatusModel::ActionState::Kind;
using Action = AssistantStatusModel::Action;

// The runtime, answering only when the test says so.
class FakeAgent final : public AgentProcessManager {
public:
    State current;
    QStringList calls;
    std::deque<std::function<void()>> pendingRefreshes;
    std::deque<std::function<void(HealthStatus)>> pendingHealth;
    std::deque<std::function<void(UserCommandReadiness)>> pendingReady;

    bool keylessLane = false;

    State state() const override { return current; }
    bool hasKeylessModelLane() const override { return keylessLane; }
    void start(StartupSource) override { calls << QStringLiteral("start"); }
    void stop() override { calls << QStringLiteral("stop"); }
    void clearProvisionerError() override { calls << QStringLiteral("clearProvisionerError"); }
    void ensureReadyForUserCommand(double timeout, bool, std::function<void(UserCommandReadiness)> done) override
    {
        calls << QStringLiteral("ensureReady %1").arg(timeout);
        pendingReady.push_back(std::move(done));
    }
    void refreshMCPStatus(std::function<void()> done) override
    {
        calls << QStringLiteral("refresh");
        pendingRefreshes.push_back(std::move(done));
    }
    void healthStatus(std::function<void(HealthStatus)> done) override
    {
        calls << QStringLiteral("health");
        pendingHealth.push_back(std::move(done));
    }
    void answerRefreshes()
    {
        while (!pendingRefreshes.empty()) {
            auto done = std::move(pendingRefreshes.front());
            pendingRefreshes.pop_front();
            done();
        }
    }
};

class AssistantStatus : public ::testing::Test {
protected:
    AssistantStatus()
    {
        store.proModeAnthropicApiKey = QStringLiteral("sk-ant-test");
        h.settle();
    }
    std::unique_ptr<AssistantStatusModel> make(std::optional<QString> unavailable = std::nullopt)
    {
        AssistantStatusModel::Services s{agent, h.time.scheduler()};
        s.runtimeUnavailable = std::move(unavailable);
        s.isOnboardingShown = [this] { return onboardingShown; };
        s.showOnboarding = [this] {
            onboardingShown = true;
            ++onboardingPresentations;
        };
        return std::make_unique<AssistantStatusModel>(store, std::move(s));
    }
    int refreshes() const { return int(agent.calls.count(QStringLiteral("refresh"))); }

    test::SettingsStoreHarness h;
    SettingsStore& store = h.make();
    FakeAgent agent;
    bool onboardingShown = false;
    int onboardingPresentations = 0;
};

// The page's recommended tools follow the runtime's tool report and readiness as they change.
TEST_F(AssistantStatus, TheRecommendedToolsFollowTheRuntimesReportAndKeepThePagesThreeRows)
{
    AssistantSettingsModel page(store, h.time.scheduler(), nullptr, {}, {.agent = &agent});
    int changes = 0;
    QObject::connect(&page, &SettingsValues::changed, [&changes] { ++changes; });
    const auto rows = [&page] {
        QStringList seen;
        for (const QVariant& row : page.starterTools())
            seen << row.toMap().value("id").toString() + "=" + row.toMap().value("state").toString();
        return seen;
    };
    EXPECT_EQ(rows(), (QStringList{"web-search=available", "filesystem=available", "fetch=available"}));

    // What the bundled runtime reports once it runs.
    agent.current.isOperational = true;
    agent.current.loadedTools = QStringList{"list_directory", "read_file", "find_files", "web_search", "move_file"};
    Q_EMIT agent.changed();
    EXPECT_GE(changes, 1);
    EXPECT_EQ(rows(), (QStringList{"web-search=available", "filesystem=ready", "fetch=ready"}));
    EXPECT_EQ(page.starterIntegrations().first().toMap().value("detail").toString(), "Ready for Documents, Downloads, and Desktop.");

    // Tools reported, but the agent not ready: file search does not count.
    agent.current.isOperational = false;
    EXPECT_EQ(rows(), (QStringList{"web-search=available", "filesystem=available", "fetch=ready"}));

    // Stopped for idleness: no report, and the file tools load with the next request.
    agent.current.loadedTools.reset();
    agent.current.restsUntilNextRequest = true;
    Q_EMIT agent.changed();
    EXPECT_EQ(page.starterIntegrations().first().toMap().value("detail").toString(), "Prepared automatically. Loads with the agent's next request.");
    agent.current.restsUntilNextRequest = false;
    EXPECT_EQ(page.starterIntegrations().first().toMap().value("detail").toString(),
              "Prepared automatically. Still loading or waiting for approval.");
}

TEST_F(AssistantStatus, AnActionRunsOnceAtATimeAndAnOlderRunNeverOverwritesANewerOne)
{
    const auto model = make();
    model->checkAgentConnection();
    EXPECT_EQ(model->actionState(Action::connection), (AssistantStatusModel::ActionState{Kind::running, QStringLiteral("Checking...")}));
    EXPECT_EQ(model->connectionState().value(QStringLiteral("label")).toString(), QStringLiteral("Verifying..."));
    model->checkAgentConnection();  // ignored while running
    ASSERT_EQ(agent.pendingHealth.size(), 1u);

    agent.pendingHealth.front()({});
    agent.pendingHealth.clear();
    EXPECT_EQ(model->actionState(Action::connection), (AssistantStatusModel::ActionState{Kind::failure, QStringLiteral("Connection failed")}));

    // Pressed again during the 2.5 s after the result: the new run stays running past the old reset.
    h.time.advance(1s);
    model->checkAgentConnection();
    h.time.advance(2s);
    EXPECT_EQ(model->actionState(Action::connection).kind, Kind::running);

    // The newer run's own result resets after 2.5 s.
    agent.current.isOperational = true;
    agent.current.loadedTools = QStringList{QStringLiteral("search_files"), QStringLiteral("read_file"), QStringLiteral("fetch")};
    store.proModeEnabled = true;
    h.settle();
    agent.pendingHealth.front()({true, true, QStringLiteral("open-dozuve")});
    agent.answerRefreshes();
    EXPECT_EQ(model->actionState(Action::connection), (AssistantStatusModel::ActionState{Kind::success, QStringLiteral("Connected")}));
    h.time.advance(2500ms);
    EXPECT_EQ(model->actionState(Action::connection).kind, Kind::idle);
}

TEST_F(AssistantStatus, WithTheLocalRuntimeOffActionsAreRefusedAndStayRefused)
{
    store.localAgentRuntimeEnabled = false;
    h.settle();
    const auto model = make();
    model->runQuickSetup();
    EXPECT_TRUE(agent.calls.isEmpty());  // quick setup stops nothing
    for (const auto& [press, action] : std::vector<std::pair<void (AssistantStatusModel::*)(), Action>>{
             {&AssistantStatusModel::restartAgent, Action::restart},
             {&AssistantStatusModel::checkAgentConnection, Action::connection},
             {&AssistantStatusModel::repairDesktopWorkflow, Action::repair}}) {
        agent.calls.clear();
        (model.get()->*press)();
        EXPECT_EQ(agent.calls, QStringList{QStringLiteral("stop")});
        EXPECT_EQ(model->actionState(action), (AssistantStatusModel::ActionState{Kind::failure, AgentProcessManager::localRuntimeDisabledMessage}));
    }
    h.time.advance(10s);
    EXPECT_EQ(model->actionState(Action::setup).kind, Kind::failure);
    EXPECT_FALSE(store.proModeEnabled());
}

TEST_F(AssistantStatus, QuickSetupTurnsTheAgentOnBeforeWaitingAndSaysWhyItFailed)
{
    const auto model = make();
    model->runQuickSetup();
    EXPECT_TRUE(store.proModeOnboardingCompleted());
    EXPECT_TRUE(store.proModeEnabled());
    ASSERT_EQ(agent.pendingReady.size(), 1u);
    EXPECT_TRUE(agent.calls.contains(QStringLiteral("ensureReady 18")));

    // Started, but never ready within 12 s: the reason the agent gives is shown.
    agent.pendingReady.front()(UserCommandReadiness::starting());
    agent.current.lastError = QStringLiteral("The agent process did not launch cleanly.");
    h.time.advance(11s);
    EXPECT_EQ(model->actionState(Action::setup).kind, Kind::running);
    h.time.advance(2s);
    agent.answerRefreshes();
    EXPECT_EQ(model->actionState(Action::setup),
              (AssistantStatusModel::ActionState{Kind::failure, QStringLiteral("The agent process did not launch cleanly.")}));
    EXPECT_TRUE(store.proModeEnabled());
}

TEST_F(AssistantStatus, WithoutARuntimeEveryActionSaysSoAtOnceAndTheSwitchStaysOff)
{
    const auto model = make(QStringLiteral("No agent runtime in this build."));
    model->setAgentEnabled(true);
    EXPECT_FALSE(store.proModeEnabled());
    EXPECT_FALSE(store.proModeOnboardingCompleted());
    EXPECT_EQ(model->actionState(Action::setup), (AssistantStatusModel::ActionState{Kind::failure, QStringLiteral("No agent runtime in this build.")}));
    model->restartAgent();
    EXPECT_EQ(model->actionState(Action::restart).text, QStringLiteral("No agent runtime in this build."));
    EXPECT_FALSE(agent.calls.contains(QStringLiteral("start")));
    EXPECT_EQ(model->card().value(QStringLiteral("title")).toString(), QStringLiteral("Unavailable"));
}

// Signed out, without a key and without a local model nothing can answer the agent: turning it on
// is not offered, a press says what is missing at once and starts nothing. A downloaded local
// model answers without a key, and then turning on works.
TEST_F(AssistantStatus, TurningOnIsOfferedOnlyWhereAModelCanAnswerTheAgentAndThenWorks)
{
    store.proModeAnthropicApiKey = QString();
    h.settle();
    const auto model = make();
    EXPECT_FALSE(model->actionsAvailable());
    EXPECT_EQ(model->card().value(QStringLiteral("title")).toString(), QStringLiteral("Needs a key"));
    EXPECT_EQ(model->card().value(QStringLiteral("badge")).toString(), QStringLiteral("Not available"));
    model->runQuickSetup();
    const auto refused = model->actionState(Action::setup);
    EXPECT_EQ(refused.kind, Kind::failure);
    EXPECT_TRUE(refused.text.contains(QStringLiteral("API key"))) << refused.text.toStdString();
    EXPECT_FALSE(agent.calls.contains(QStringLiteral("ensureReady 18")));
    EXPECT_FALSE(store.proModeEnabled());

    h.time.advance(3s);
    agent.keylessLane = true;
    Q_EMIT agent.changed();
    EXPECT_TRUE(model->actionsAvailable());
    model->runQuickSetup();
    ASSERT_EQ(agent.pendingReady.size(), 1u);
    EXPECT_TRUE(store.proModeEnabled());
    agent.current.isOperational = true;
    agent.current.status = AgentProcessManager::Status::ready;
    agent.current.loadedTools = QStringList{QStringLiteral("search_files"), QStringLiteral("read_file"), QStringLiteral("fetch")};
    agent.pendingReady.front()(UserCommandReadiness::ready());
    h.time.advance(1s);
    agent.answerRefreshes();
    EXPECT_EQ(model->actionState(Action::setup), (AssistantStatusModel::ActionState{Kind::success, QStringLiteral("Agent ready")}));
    EXPECT_EQ(model->card().value(QStringLiteral("title")).toString(), QStringLiteral("Ready"));
}

TEST_F(AssistantStatus, AResultArrivingAfterThePageWentChangesNothing)
{
    auto model = make();
    model->checkAgentConnection();
    model->restartAgent();
    model.reset();
    ASSERT_EQ(agent.pendingHealth.size(), 1u);
    agent.pendingHealth.front()({true, true, QStringLiteral("open-dozuve")});
    agent.answerRefreshes();
    h.time.advance(20s);
    EXPECT_EQ(agent.pendingRefreshes.size(), 0u);
}

TEST_F(AssistantStatus, ToolsAreRefreshedEveryFourSecondsOnlyWhileThePageShowsAndTheAgentIsOn)
{
    const auto model = make();
    model->appear();
    agent.answerRefreshes();
    EXPECT_EQ(refreshes(), 1);  // the appearance's own refresh; the agent is off, so no poll
    h.time.advance(10s);
    EXPECT_EQ(refreshes(), 1);

    store.proModeEnabled = true;
    h.settle();
    agent.answerRefreshes();
    EXPECT_EQ(refreshes(), 2);
    h.time.advance(4s);
    agent.answerRefreshes();
    EXPECT_EQ(refreshes(), 3);

    model->disappear();
    h.time.advance(20s);
    agent.answerRefreshes();
    EXPECT_EQ(refreshes(), 3);
}

TEST_F(AssistantStatus, TheSetUpSheetOpensByItselfOncePerVisitWhileTheAgentWasNeverSetUp)
{
    const auto model = make();
    model->appear();
    h.settle();
    EXPECT_EQ(onboardingPresentations, 1);
    onboardingShown = false;
    agent.current.status = AgentProcessManager::Status::error;
    Q_EMIT agent.changed();
    h.settle();
    EXPECT_EQ(onboardingPresentations, 1);  // once per visit

    model->disappear();
    store.proModeOnboardingCompleted = true;
    agent.current.status = AgentProcessManager::Status::notInstalled;
    model->appear();
    h.settle();
    EXPECT_EQ(onboardingPresentations, 1);  // set up, nothing needs the user
}

TEST_F(AssistantStatus, TheMasterSwitchStartsStopsOrSetsUpTheAgent)
{
    const auto model = make();
    store.proModeOnboardingCompleted = true;
    model->setAgentEnabled(true);
    EXPECT_EQ(agent.calls, QStringList{QStringLiteral("start")});
    model->setAgentEnabled(false);
    EXPECT_EQ(agent.calls.last(), QStringLiteral("stop"));
    EXPECT_FALSE(store.proModeEnabled());

    model->setLocalToolsEnabled(false);
    EXPECT_EQ(agent.calls.mid(agent.calls.size() - 2), (QStringList{QStringLiteral("stop"), QStringLiteral("clearProvisionerError")}));
    agent.calls.clear();
    model->setLocalToolsEnabled(true);
    EXPECT_TRUE(agent.calls.isEmpty());
}

}  // namespace
}  // namespace ploxen
