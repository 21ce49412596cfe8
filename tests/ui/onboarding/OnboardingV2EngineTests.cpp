#include "ui/onboarding/setup/OnboardingV2Engine.h"

#include "platform/SharedCompletion.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <deque>

namespace ploxen {
namespace {

constexpr LocalLLMModel kEngineKettrin = LocalLLMModel::qwen3_5_08b_4bit;
constexpr LocalLLMModel kEngineObrasel = LocalLLMModel::qwen3_5_2b_4bit;
using State = EngineSetupPresentationState;

// The speech and local-model services, answering as each test scripts them. A preparation or a
// load waits until the test completes it.
class FakeEngineServices final : public EngineSetupServices {
public:
    LocalTranscriptionSetupSnapshot snapshot;
    bool initInFlight = false;
    std::map<LocalLLMModel, LocalLLMStatus> statuses{{kEngineKettrin, LocalLLMStatus::notLoaded()}, {kEngineObrasel, LocalLLMStatus::notLoaded()}};
    LocalLLMModel selected = kEngineObrasel;
    std::deque<SharedCompletion<SpeechOutcome>> preparations;
    std::deque<std::pair<LocalLLMModel, SharedCompletion<bool>>> loads;
    QList<LocalLLMModel> selections;

    LocalTranscriptionSetupSnapshot transcriptionSnapshot() const override { return snapshot; }
    bool transcriptionInitInFlight() const override { return initInFlight; }
    QCoro::Task<SpeechOutcome> prepareTranscription() override
    {
        preparations.emplace_back();
        const SharedCompletion<SpeechOutcome> done = preparations.back();
        co_return co_await done.wait();
    }
    LocalLLMStatus modelStatus(LocalLLMModel model) const override { return statuses.at(model); }
    bool isModelDownloaded(LocalLLMModel) const override { return false; }
    QCoro::Task<void> loadModel(LocalLLMModel model) override
    {
        loads.emplace_back(model, SharedCompletion<bool>());
        const SharedCompletion<bool> done = loads.back().second;
        co_await done.wait();
    }
    LocalLLMModel selectedModel() const override { return selected; }
    void setSelectedModel(LocalLLMModel model) override
    {
        selected = model;
        selections << model;
        Q_EMIT selectedModelChanged();
    }

    void setTranscription(LocalTranscriptionSetupState state)
    {
        snapshot.state = std::move(state);
        Q_EMIT transcriptionChanged();
    }
    void setStatus(LocalLLMModel model, LocalLLMStatus status)
    {
        statuses[model] = std::move(status);
        Q_EMIT modelStatusChanged();
    }
    // Completes the oldest waiting preparation after setting what the snapshot then says.
    void finishPreparation(SpeechOutcome outcome, std::optional<LocalTranscriptionSetupState> then = std::nullopt)
    {
        ASSERT_FALSE(preparations.empty());
        if (then)
            snapshot.state = *then;
        const auto done = preparations.front();
        preparations.pop_front();
        done.complete(std::move(outcome));
    }
    void finishLoad(LocalLLMStatus status)
    {
        ASSERT_FALSE(loads.empty());
        const auto [model, done] = loads.front();
        loads.pop_front();
        statuses[model] = status;
        done.complete(true);
    }
};

class OnboardingV2EngineTests : public ::testing::Test {
protected:
    FakeEngineServices services;
    EngineSetupShared shared;
    int sharedChanges = 0;
    std::unique_ptr<OnboardingV2Engine> makeEngine()
    {
        auto engine = std::make_unique<OnboardingV2Engine>(services, shared, [this] { ++sharedChanges; });
        engine->appear();
        return engine;
    }
};

TEST_F(OnboardingV2EngineTests, ARunStoresTheChoicePreparesTranscriptionThenTheModel)
{
    auto engine = makeEngine();
    EXPECT_EQ(shared.presentationState, State::idleSelection());
    engine->downloadModel(toString(kEngineKettrin));
    // The choice is stored before anything downloads.
    EXPECT_EQ(services.selections, QList<LocalLLMModel>{kEngineKettrin});
    EXPECT_TRUE(shared.isDownloadingTranscriptionModel);
    EXPECT_EQ(shared.presentationState, State::startingDownload());
    ASSERT_EQ(services.preparations.size(), 1u);

    services.setTranscription(LocalTranscriptionSetupState::downloadingAssets(0.5));
    EXPECT_EQ(shared.presentationState, State::downloadingAssets(0.5));
    services.finishPreparation(SpeechOutcome(), LocalTranscriptionSetupState::ready());
    ASSERT_EQ(services.loads.size(), 1u);
    EXPECT_EQ(services.loads.front().first, kEngineKettrin);
    services.finishLoad(LocalLLMStatus::ready());

    EXPECT_EQ(shared.presentationState, State::ready());
    EXPECT_FALSE(shared.isDownloadingTranscriptionModel);
    EXPECT_FALSE(engine->activeSetupModel().has_value());
    EXPECT_FALSE(engine->hasActiveTask());
    EXPECT_EQ(engine->hint(), QStringLiteral("Both models are ready. You can continue."));
}

TEST_F(OnboardingV2EngineTests, AFailedPreparationKeepsAFriendlyTextFromItsKindAndOffersRetry)
{
    auto engine = makeEngine();
    engine->downloadModel(toString(kEngineKettrin));
    services.finishPreparation(SpeechOutcome(failure(SpeechError::network(QStringLiteral("HTTP 404 at localhost")))),
                               LocalTranscriptionSetupState::missingAssets());
    ASSERT_TRUE(shared.transcriptionModelError.has_value());
    // A 404 is a download problem; it never claims the files are here.
    EXPECT_EQ(shared.transcriptionModelError->issue, EngineSetupIssue::noInternet);
    EXPECT_EQ(shared.presentationState, State::needsAttention(EngineSetupIssue::noInternet));
    EXPECT_FALSE(shared.isDownloadingTranscriptionModel);
    EXPECT_TRUE(engine->showsRetry());
    EXPECT_EQ(engine->transcriptionChip(), QStringLiteral("Needs Attention"));
    // Retry clears the kept error and starts again.
    engine->retryLocalSetup();
    EXPECT_FALSE(shared.transcriptionModelError.has_value());
    EXPECT_EQ(services.preparations.size(), 1u);
}

TEST_F(OnboardingV2EngineTests, AForcedRetryLeavesTheReplacedRunWithoutEffect)
{
    auto engine = makeEngine();
    engine->downloadModel(toString(kEngineKettrin));
    engine->retryLocalSetup();
    ASSERT_EQ(services.preparations.size(), 2u);
    // The first run fails late: it no longer owns the step and writes nothing.
    services.finishPreparation(SpeechOutcome(failure(SpeechError::network(QStringLiteral("gone")))));
    EXPECT_FALSE(shared.transcriptionModelError.has_value());
    EXPECT_TRUE(engine->hasActiveTask());
    EXPECT_TRUE(shared.isDownloadingTranscriptionModel);
}

TEST_F(OnboardingV2EngineTests, ARecognizerThatDoesNotStayReadyIsRepairedOnceThenExplained)
{
    auto engine = makeEngine();
    engine->downloadModel(toString(kEngineKettrin));
    // Prepared without error but not ready, and nothing initialises it: one repair run.
    services.finishPreparation(SpeechOutcome());
    EXPECT_EQ(engine->automaticTranscriptionRepairCount(), 1);
    ASSERT_EQ(services.preparations.size(), 1u);
    services.finishPreparation(SpeechOutcome());
    EXPECT_TRUE(services.preparations.empty());
    ASSERT_TRUE(shared.transcriptionModelError.has_value());
    EXPECT_EQ(shared.transcriptionModelError->text, OnboardingEngineSetupPolicy::kTranscriptionNotStayingReadyText);
    EXPECT_EQ(shared.presentationState, State::needsAttention(EngineSetupIssue::temporary));
    EXPECT_FALSE(shared.isDownloadingTranscriptionModel);
}

TEST_F(OnboardingV2EngineTests, AStillInitialisingRecognizerIsWaitedForThenTheModelFollows)
{
    auto engine = makeEngine();
    engine->downloadModel(toString(kEngineKettrin));
    services.initInFlight = true;
    services.finishPreparation(SpeechOutcome(), LocalTranscriptionSetupState::initializingRuntime(0.5));
    EXPECT_EQ(engine->automaticTranscriptionRepairCount(), 0);
    EXPECT_TRUE(shared.isDownloadingTranscriptionModel);
    EXPECT_EQ(shared.presentationState, State::initializingRuntime(0.5));
    services.initInFlight = false;
    services.setTranscription(LocalTranscriptionSetupState::ready());
    // The snapshot's change continues with the local model.
    ASSERT_EQ(services.loads.size(), 1u);
    EXPECT_EQ(services.loads.front().first, kEngineKettrin);
}

TEST_F(OnboardingV2EngineTests, AFailedModelLeavesContinueOpenAndTheStepSaysWhy)
{
    services.snapshot.state = LocalTranscriptionSetupState::ready();
    auto engine = makeEngine();
    engine->downloadModel(toString(kEngineKettrin));
    ASSERT_EQ(services.loads.size(), 1u);
    services.finishLoad(LocalLLMStatus::error(QStringLiteral("x"), SetupFailureKind::noSpace));
    EXPECT_EQ(shared.presentationState, State::needsAttention(EngineSetupIssue::noSpace));
    EXPECT_TRUE(OnboardingEngineSetupPolicy::canContinueSetup(true, services.statuses[kEngineKettrin]));
    EXPECT_EQ(engine->localChip(), QStringLiteral("Needs Attention"));
    EXPECT_EQ(engine->subtitle(),
              QStringLiteral("Dictation is ready. Local AI needs more storage, so you can continue now and try local AI later."));
    EXPECT_FALSE(engine->subtitleIsWarning());
    EXPECT_EQ(engine->hint(), QStringLiteral("Tuskel is ready to use. Retry local AI later from Home or Settings."));
}

TEST_F(OnboardingV2EngineTests, AStepMadeAgainPicksUpRunningWorkAndAGoneStepWritesNothing)
{
    auto engine = makeEngine();
    engine->downloadModel(toString(kEngineKettrin));
    engine.reset();
    // The run outlives its step; its ending finds no step and changes nothing.
    const int changesBefore = sharedChanges;
    services.finishPreparation(SpeechOutcome(failure(SpeechError::network(QStringLiteral("x")))));
    EXPECT_EQ(sharedChanges, changesBefore);
    EXPECT_FALSE(shared.transcriptionModelError.has_value());

    auto again = makeEngine();
    EXPECT_TRUE(again->engineSetupRequested());
    EXPECT_EQ(again->activeSetupModel(), kEngineKettrin);
    EXPECT_NE(again->transcriptionChip(), QStringLiteral("Not Started"));
}

TEST_F(OnboardingV2EngineTests, ButtonsHoldBackWhileARunIsGoing)
{
    auto engine = makeEngine();
    engine->downloadModel(toString(kEngineKettrin));
    engine->downloadModel(toString(kEngineObrasel));
    engine->selectModel(toString(kEngineObrasel));
    EXPECT_EQ(services.selections, QList<LocalLLMModel>{kEngineKettrin});
    EXPECT_EQ(services.preparations.size(), 1u);
    const QVariantList rows = engine->models();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap().value(QStringLiteral("control")), QStringLiteral("spinner"));
    EXPECT_EQ(rows[1].toMap().value(QStringLiteral("dimmed")), true);
    EXPECT_EQ(rows[1].toMap().value(QStringLiteral("downloadEnabled")), false);
}

}  // namespace
}  // namespace ploxen
