// Settings → Assistant's "Turn on agent" with the runtime as shipped, provisioned by the real npm
// and run by the real node, for a user who is signed out and has no provider key: with a
// downloaded local model to answer the agent it turns the agent on and ends ready; without one
// nothing is offered, and a press starts nothing.

#include "ui/settings/AssistantStatusModel.h"

#include "agent/LocalAgentProcessManager.h"
#include "platform/Scheduler.h"
#include "settings/SettingsStore.h"
#include "support/EventLoop.h"
#include "support/FakeSettingsServices.h"
#include "support/RealComponents.h"
#include "support/ReservedLoopbackPorts.h"

#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QTemporaryDir>

namespace ploxen {
namespace assistantStatusOnNode {

class AssistantStatusOnNode : public testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("npm")).isEmpty())
            PLOXEN_MISSING_REAL_COMPONENT() << "node and npm on PATH (apt install nodejs npm)";
        ASSERT_TRUE(home_.isValid());
        settings_ = &harness_.make();
        port_ = test::heldLoopbackPort();
        ASSERT_NE(port_, 0);
    }

    std::unique_ptr<LocalAgentProcessManager> makeAgent(bool localModelDownloaded)
    {
        LocalAgentProcessManager::Setup setup;
        setup.runtimeFolder = home_.filePath(QStringLiteral("data/tuskel-agent"));
        setup.home = home_.path();
        setup.pidFile = home_.filePath(QStringLiteral("run/agent-runtime.pid"));
        setup.environment = QProcessEnvironment::systemEnvironment();
        setup.environment.insert(QStringLiteral("HOME"), home_.path());
        setup.environment.insert(QStringLiteral("npm_config_cache"), home_.filePath(QStringLiteral("npm-cache")));
        setup.environment.insert(QStringLiteral("TUSKEL_ENABLE_LOCAL_AGENT_RUNTIME"), QStringLiteral("1"));
        setup.runtimePort = port_;
        setup.timing.provisionProbe = std::chrono::milliseconds(200);
        setup.timing.provisionProbes = 60;
        LocalAgentProcessManager::Operations ops = LocalAgentProcessManager::httpOperations();
        ops.hasKeylessModelLane = [localModelDownloaded] { return localModelDownloaded; };
        return std::make_unique<LocalAgentProcessManager>(*settings_, Scheduler::main(), setup, std::move(ops));
    }

    std::unique_ptr<AssistantStatusModel> makePage(AgentProcessManager& agent)
    {
        AssistantStatusModel::Services services{agent, Scheduler::main()};
        services.homeFolder = home_.path();
        return std::make_unique<AssistantStatusModel>(*settings_, std::move(services));
    }

    QTemporaryDir home_;
    test::SettingsStoreHarness harness_;
    SettingsStore* settings_ = nullptr;
    quint16 port_ = 0;
};

TEST_F(AssistantStatusOnNode, TurnOnEndsReadyWithALocalModelAndIsNotOfferedWithoutOne)
{
    using Kind = AssistantStatusModel::ActionState::Kind;
    {
        auto agent = makeAgent(false);
        auto page = makePage(*agent);
        EXPECT_FALSE(page->actionsAvailable());
        page->runQuickSetup();
        EXPECT_EQ(page->actionState(AssistantStatusModel::Action::setup).kind, Kind::failure);
        test::waitUntil([] { return false; }, std::chrono::milliseconds(500));
        EXPECT_EQ(agent->trackedPid(), 0) << "a runtime started that could not answer";
        EXPECT_FALSE(settings_->proModeEnabled());
    }

    auto agent = makeAgent(true);
    auto page = makePage(*agent);
    ASSERT_TRUE(page->actionsAvailable());
    page->runQuickSetup();
    const bool settled = test::waitUntil(
        [&] {
            const Kind kind = page->actionState(AssistantStatusModel::Action::setup).kind;
            return kind == Kind::success || kind == Kind::failure;
        },
        std::chrono::seconds(60));
    ASSERT_TRUE(settled) << "Turn on never ended";
    EXPECT_EQ(page->actionState(AssistantStatusModel::Action::setup),
              (AssistantStatusModel::ActionState{Kind::success, QStringLiteral("Agent ready")}))
        << page->actionState(AssistantStatusModel::Action::setup).text.toStdString();
    EXPECT_TRUE(page->isReady());
    EXPECT_NE(agent->trackedPid(), 0);
    agent->stop();
}

}  // namespace assistantStatusOnNode
}  // namespace ploxen
