/*
 * Table tests fix the wording of the chip, progress caption, hint and status card, and fixture
 * tests then drive the step itself against scripted engine services. Showing a step starts a pass
 * that prepares the recognizer where needed and then loads the chosen model. The test completes
 * each wait by hand and checks what started next. Failures and the download flag sit in a shared
 * object, so they outlive the step that met them.
 */
#include "ui/onboarding/guided/LocalModelsSetupStep.h"

#include "ui/onboarding/FakeEngineServices.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

namespace W = LocalModelsSetupWords;
using TS = LocalTranscriptionSetupState;

TEST(LocalModelsSetupWords, ChipAndProgressFollowTheChosenModel)
{
    struct Case {
        LocalLLMStatus status;
        W::Chip chip;
        const char* caption;
    };
    // 0.999 must read 99%: rounding would show 100% while the download is still running.
    const Case cases[] = {
        {LocalLLMStatus::ready(), {QStringLiteral("Ready"), QStringLiteral("green")}, ""},
        {LocalLLMStatus::error(QStringLiteral("")), {QStringLiteral("Failed"), QStringLiteral("red")}, ""},
        {LocalLLMStatus::loading(0.999), {QStringLiteral("Preparing"), QStringLiteral("blue")}, "99% • Downloading selected model..."},
        {LocalLLMStatus::warming(0.82 + 0.12 * 0.5), {QStringLiteral("Preparing"), QStringLiteral("blue")},
         "88% • Warming selected model on this computer..."},
        {LocalLLMStatus::notLoaded(), {QStringLiteral("Not downloaded"), QStringLiteral("muted")}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(W::modelChip(c.status), c.chip) << c.chip.text.toStdString();
        EXPECT_EQ(W::progressCaption(c.status), QString::fromUtf8(c.caption));
    }
}

// With one engine ready, the text turns on the preparing flag that belongs to the other: a ready
// recognizer with only its own flag set still asks for a model to be selected. With neither ready,
// either flag gives the same sentence, and no flag gives the neutral one.
TEST(LocalModelsSetupWords, TheHintFollowsWhatIsReadyAndWhatIsUnderWay)
{
    struct Case {
        bool transcription, model, transcriptionPreparing, modelPreparing;
        const char* text;
    };
    const Case cases[] = {
        {true, true, false, false, "Both models are ready. Continue is enabled."},
        {true, false, false, true, "Finish preparing the selected local model to continue."},
        {true, false, true, false, "Select a local model to continue."},
        {false, true, true, false, "Finish preparing the transcription model to continue."},
        {false, true, false, true, "Preparing the transcription model…"},
        {false, false, true, false, "Finish preparing the selected models to continue."},
        {false, false, false, true, "Finish preparing the selected models to continue."},
        {false, false, false, false, "Preparing local models…"},
    };
    for (const Case& c : cases) {
        const W::Hint hint = W::readinessHint(c.transcription, c.model, c.transcriptionPreparing, c.modelPreparing);
        EXPECT_EQ(hint.text, QString::fromUtf8(c.text));
        // Readiness comes from the two ready flags alone. The preparing flags may change the words
        // but must not enable Continue.
        EXPECT_EQ(hint.ready, c.transcription && c.model) << c.text;
    }
}

// A stage with a known fraction puts it in brackets, 0.42 as (42%), and a stage without one leaves
// the brackets out. The message inside a failed state never reaches the card: "raw words" becomes
// the general retry sentence.
TEST(LocalModelsSetupWords, TheStatusCardSaysWhereTheRecognizerStands)
{
    struct Case {
        TS state;
        bool cachePresent;
        std::optional<QString> error;
        const char* title;
        const char* detail;
        const char* chip;
    };
    const std::optional<QString> none;
    // Order of precedence matters here. Ready wins over a kept error, a kept error wins over
    // missing assets, and a present cache turns missing assets from Queued into Preparing.
    const Case cases[] = {
        {TS::downloadingAssets(0.42), false, none, "Downloading local transcription", "Downloading the transcription engine automatically (42%).",
         "Downloading"},
        {TS::verifyingAssets(std::nullopt), false, none, "Still setting up", "Loading the transcription engine on this computer.", "Preparing"},
        {TS::initializingRuntime(0.88), false, none, "Still setting up", "Initializing the transcription runtime on this computer (88%).",
         "Preparing"},
        {TS::failed(QStringLiteral("raw words")), false, none, "Local transcription needs attention", "Preparation failed. Retry setup.", "Failed"},
        {TS::ready(), false, QStringLiteral("kept"), "Local transcription is ready", "Speech-to-text is installed on this computer and ready to run.",
         "Ready"},
        {TS::missingAssets(), true, none, "Still setting up",
         "Using the cached transcription assets on this computer. The runtime still needs to initialize.", "Preparing"},
        {TS::missingAssets(), false, none, "Getting ready", "Ploxen prepares this automatically. No extra download step is needed.", "Queued"},
        // A kept failure is said even where the recognizer no longer reports one.
        {TS::missingAssets(), false, QStringLiteral("Check your internet."), "Local transcription needs attention", "Check your internet.",
         "Failed"},
    };
    for (const Case& c : cases) {
        LocalTranscriptionSetupSnapshot snapshot;
        snapshot.state = c.state;
        snapshot.cachePresent = c.cachePresent;
        const W::StatusCard card = W::statusCard(snapshot, c.error);
        EXPECT_EQ(card.title, QString::fromUtf8(c.title)) << c.detail;
        EXPECT_EQ(card.detail, QString::fromUtf8(c.detail));
        EXPECT_EQ(card.chip.text, QString::fromUtf8(c.chip)) << c.detail;
    }
}

// Each test holds its steps as locals, so they are destroyed before these members. Waits still
// open at that point are completed by the destructor of the services, after the step is gone.
class LocalModelsSetupStepTests : public ::testing::Test {
protected:
    FakeEngineServices services;
    // Passed to each step a test makes, so a second step sees the error or flag the first one
    // left, as when the user leaves the step and returns.
    std::shared_ptr<LocalSetupShared> shared = std::make_shared<LocalSetupShared>();
    bool transcriptionLocal = true;
    bool modelNeeded = true;
    std::unique_ptr<LocalModelsSetupStep> makeStep()
    {
        LocalModelsSetupStep::Route route;
        // The route reads the fields through the fixture when it is asked, so a test sets them
        // before makeStep for the first pass to see them.
        route.transcriptionRunsLocally = [this] { return transcriptionLocal; };
        route.localModelNeeded = [this] { return modelNeeded; };
        auto step = std::make_unique<LocalModelsSetupStep>(services, shared, std::move(route), [] {});
        // The pass runs up to its first wait inside this call, which is why tests can count
        // preparations and loads straight after makeStep.
        step->appear();
        return step;
    }
};

TEST_F(LocalModelsSetupStepTests, ShowingPreparesTheRecognizerThenLoadsTheChosenModel)
{
    auto step = makeStep();
    ASSERT_EQ(services.preparations.size(), 1u);
    EXPECT_TRUE(services.loads.empty());
    EXPECT_TRUE(step->transcriptionIsActivePreparation());
    // The snapshot turns ready before the wait completes, so the resumed pass reads the new state.
    // It goes on to the model load within this call, without an event loop.
    services.finishPreparation(SpeechOutcome(), TS::ready());
    EXPECT_FALSE(shared->isDownloadingTranscriptionModel);
    ASSERT_EQ(services.loads.size(), 1u);
    EXPECT_EQ(services.loads.front().first, kEngineObrasel);
    services.finishLoad(LocalLLMStatus::ready());
    EXPECT_EQ(step->hint(), QStringLiteral("Both models are ready. Continue is enabled."));
    EXPECT_TRUE(step->hintReady());
    // Shown again with both ready: nothing starts.
    auto again = makeStep();
    EXPECT_TRUE(services.preparations.empty());
    EXPECT_TRUE(services.loads.empty());
}

TEST_F(LocalModelsSetupStepTests, AFailedPreparationIsKeptInKindWordsAndNotRepeatedUntilTheModalShowsAgain)
{
    auto step = makeStep();
    // The message carries an address and a token on purpose. The kept text must come from the kind
    // of failure, network, and not from these words.
    services.finishPreparation(SpeechOutcome(failure(SpeechError::network(QStringLiteral("HTTP 404 at https://hub/secret?token=x")))),
                               TS::missingAssets());
    ASSERT_TRUE(shared->transcriptionModelError.has_value());
    EXPECT_EQ(*shared->transcriptionModelError,
              QStringLiteral("Ploxen can’t reach the model download right now. Check your internet and try again."));
    EXPECT_EQ(step->cardChip(), QStringLiteral("Failed"));
    // The model still loads after a failed recognizer.
    EXPECT_EQ(services.loads.size(), 1u);
    // Only the step goes away. The error stays in the shared object and is what stops the next
    // step from preparing again.
    step.reset();
    auto again = makeStep();
    EXPECT_TRUE(services.preparations.empty());
    shared->transcriptionModelError.reset();  // the modal shows again
    auto afterReopen = makeStep();
    EXPECT_EQ(services.preparations.size(), 1u);
}

TEST_F(LocalModelsSetupStepTests, ARouteThatDoesNotUseAnEngineNeverPreparesIt)
{
    transcriptionLocal = false;
    modelNeeded = false;
    auto step = makeStep();
    EXPECT_TRUE(services.preparations.empty());
    EXPECT_TRUE(services.loads.empty());
    // Neither engine is ready in the services, yet the hint is: an engine the route does not use
    // must not hold the user back.
    EXPECT_TRUE(step->hintReady());
    EXPECT_EQ(step->cardTitle(), QStringLiteral("Transcription runs in the cloud"));
}

TEST_F(LocalModelsSetupStepTests, ACompletedButUnusableRecognizerIsAskedOnceMore)
{
    // Full progress is still not the ready state, so the pass may not go on to the model on the
    // strength of 1.0.
    services.snapshot.state = TS::initializingRuntime(1.0);
    auto step = makeStep();
    // Its start is under way: no first preparation, but the completion retry asks again.
    ASSERT_EQ(services.preparations.size(), 1u);
    services.finishPreparation(SpeechOutcome(), TS::ready());
    EXPECT_FALSE(shared->transcriptionModelError.has_value());
    EXPECT_EQ(services.loads.size(), 1u);
}

TEST_F(LocalModelsSetupStepTests, ChoosingAModelStoresItAndLoadsItEvenWhenAlreadyChosen)
{
    services.snapshot.state = TS::ready();
    services.statuses[kEngineObrasel] = LocalLLMStatus::loading(0.3);
    auto step = makeStep();
    // A model already on its way is left alone.
    EXPECT_TRUE(services.loads.empty());
    EXPECT_EQ(step->chipText(), QStringLiteral("Preparing"));
    EXPECT_EQ(step->progressCaption(), QStringLiteral("30% • Downloading selected model..."));
    // Choosing the stored model again starts a load even though its status says loading, but
    // stores nothing, so the list of selections stays empty.
    step->selectModel(toString(kEngineObrasel));
    ASSERT_EQ(services.loads.size(), 1u);
    EXPECT_TRUE(services.selections.isEmpty());
    step->selectModel(toString(kEngineKettrin));
    EXPECT_EQ(services.selections, QList<LocalLLMModel>{kEngineKettrin});
    // The row's load and the new pass's load of the new choice.
    ASSERT_EQ(services.loads.size(), 3u);
    // Index 0 is the earlier load of kEngineObrasel. None of the three is completed here; the
    // services end them on destruction.
    EXPECT_EQ(services.loads[1].first, kEngineKettrin);
    const QVariantList rows = step->models();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap().value(QStringLiteral("name")), QStringLiteral("0.8B (Fast)"));
    EXPECT_EQ(rows[0].toMap().value(QStringLiteral("subtitle")), QStringLiteral("Fast local balance • ~520 MB"));
    EXPECT_EQ(rows[0].toMap().value(QStringLiteral("selected")), true);
    EXPECT_EQ(rows[1].toMap().value(QStringLiteral("name")), QStringLiteral("2B (Default Quality)"));
}

}  // namespace
}  // namespace ploxen
