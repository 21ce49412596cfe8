/*
 * Checks how the engine setup step runs its two stages, the speech recognizer first and then the
 * local model, and how it words the outcome. The fake services hold started preparations and loads
 * open until a case finishes them, so the states in between can be read. Progress and errors live
 * in a shared struct that outlasts the step: a run writes to it as long as its step owns the run,
 * and a step built later picks it up. Chips, hints and subtitles also depend on the services and
 * on whether someone is signed in.
 */
#include "ui/onboarding/setup/OnboardingV2Engine.h"

#include "support/EventLoop.h"
#include "ui/onboarding/FakeEngineServices.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using EngineState = EngineSetupPresentationState;

// services and shared belong to the fixture and outlive the engine a case makes. A case can
// therefore destroy one engine and build another over the same state, as when the step is left and
// shown again.
class OnboardingV2EngineTests : public ::testing::Test {
protected:
    FakeEngineServices services;
    EngineSetupShared shared;
    int sharedChanges = 0;
    bool signedIn = true;
    // Returns an engine that is already shown, so state that must be there from the start has to
    // be set in services or shared before this call. signedIn is asked through a callback and can
    // be changed later.
    std::unique_ptr<OnboardingV2Engine> makeEngine()
    {
        auto engine = std::make_unique<OnboardingV2Engine>(services, shared, [this] { ++sharedChanges; }, [this] { return signedIn; });
        engine->appear();
        return engine;
    }
};

// Follows one run to its end: the choice is saved, the recognizer prepared, its progress passed on
// to the shared state, and the model loaded. At the end the run's flags have to be cleared along
// with the state going to ready, or the step would still count as busy.
TEST_F(OnboardingV2EngineTests, ARunStoresTheChoicePreparesTranscriptionThenTheModel)
{
    auto engine = makeEngine();
    EXPECT_EQ(shared.presentationState, EngineState::idleSelection());
    engine->downloadModel(toString(kEngineKettrin));
    // The choice is stored before anything downloads.
    EXPECT_EQ(services.selections, QList<LocalLLMModel>{kEngineKettrin});
    EXPECT_TRUE(shared.isDownloadingTranscriptionModel);
    EXPECT_EQ(shared.presentationState, EngineState::startingDownload());
    ASSERT_EQ(services.preparations.size(), 1u);

    services.setTranscription(LocalTranscriptionSetupState::downloadingAssets(0.5));
    EXPECT_EQ(shared.presentationState, EngineState::downloadingAssets(0.5));
    // Success alone is not enough to go on to the model: the snapshot turns ready in the same
    // call, and a success without that leads to a repair run instead.
    services.finishPreparation(SpeechOutcome(), LocalTranscriptionSetupState::ready());
    ASSERT_EQ(services.loads.size(), 1u);
    EXPECT_EQ(services.loads.front().first, kEngineKettrin);
    services.finishLoad(LocalLLMStatus::ready());

    EXPECT_EQ(shared.presentationState, EngineState::ready());
    EXPECT_FALSE(shared.isDownloadingTranscriptionModel);
    EXPECT_FALSE(engine->activeSetupModel().has_value());
    EXPECT_FALSE(engine->hasActiveTask());
    EXPECT_EQ(engine->hint(), QStringLiteral("Both models are ready. You can continue."));
}

TEST_F(OnboardingV2EngineTests, AFailedPreparationKeepsAFriendlyTextFromItsKindAndOffersRetry)
{
    auto engine = makeEngine();
    engine->downloadModel(toString(kEngineKettrin));
    // A network error is filed as noInternet, and that issue, not the raw text, is what the
    // presentation state carries to the screen.
    services.finishPreparation(SpeechOutcome(failure(SpeechError::network(QStringLiteral("HTTP 404 at localhost")))),
                               LocalTranscriptionSetupState::missingAssets());
    ASSERT_TRUE(shared.transcriptionModelError.has_value());
    // A 404 is a download problem; it never claims the files are here.
    EXPECT_EQ(shared.transcriptionModelError->issue, EngineSetupIssue::noInternet);
    EXPECT_EQ(shared.presentationState, EngineState::needsAttention(EngineSetupIssue::noInternet));
    EXPECT_FALSE(shared.isDownloadingTranscriptionModel);
    EXPECT_TRUE(engine->showsRetry());
    EXPECT_EQ(engine->transcriptionChip(), QStringLiteral("Needs Attention"));
    // Retry clears the kept error and starts again.
    engine->retryLocalSetup();
    EXPECT_FALSE(shared.transcriptionModelError.has_value());
    EXPECT_EQ(services.preparations.size(), 1u);
}

// Retrying while a preparation is open starts a second one beside it without waiting for the
// first. The run started last owns the shared state: the older one ends here, and its failure must
// neither store an error nor clear the downloading flag, which now belongs to the second run.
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

// A preparation that reports success but leaves the recognizer unready is run again once by the
// step itself. The second such success ends the run and starts no third; without that limit the
// step could prepare for ever. No failure came with the outcome, so the error shown is a fixed
// text with the issue temporary.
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
    EXPECT_EQ(shared.presentationState, EngineState::needsAttention(EngineSetupIssue::temporary));
    EXPECT_FALSE(shared.isDownloadingTranscriptionModel);
}

// What differs from the repair case is initInFlight: while the runtime is starting, an unready
// recognizer is no failure, so no repair is counted and the downloading flag stays on.
TEST_F(OnboardingV2EngineTests, AStillInitialisingRecognizerIsWaitedForThenTheModelFollows)
{
    auto engine = makeEngine();
    engine->downloadModel(toString(kEngineKettrin));
    services.initInFlight = true;
    services.finishPreparation(SpeechOutcome(), LocalTranscriptionSetupState::initializingRuntime(0.5));
    EXPECT_EQ(engine->automaticTranscriptionRepairCount(), 0);
    EXPECT_TRUE(shared.isDownloadingTranscriptionModel);
    EXPECT_EQ(shared.presentationState, EngineState::initializingRuntime(0.5));
    // Cleared before the state is set, because setTranscription() makes the engine look again and
    // the flag must already be down by then.
    services.initInFlight = false;
    services.setTranscription(LocalTranscriptionSetupState::ready());
    // The snapshot's change continues with the local model.
    ASSERT_EQ(services.loads.size(), 1u);
    EXPECT_EQ(services.loads.front().first, kEngineKettrin);
}

// The recognizer is ready from the start, so the load begins within downloadModel() with no
// preparation to finish first. When that load fails, the state asks for attention but the way on
// stays open, and the subtitle is accordingly no warning.
TEST_F(OnboardingV2EngineTests, AFailedModelLeavesContinueOpenAndTheStepSaysWhy)
{
    services.snapshot.state = LocalTranscriptionSetupState::ready();
    auto engine = makeEngine();
    engine->downloadModel(toString(kEngineKettrin));
    ASSERT_EQ(services.loads.size(), 1u);
    services.finishLoad(LocalLLMStatus::error(QStringLiteral("x"), SetupFailureKind::noSpace));
    EXPECT_EQ(shared.presentationState, EngineState::needsAttention(EngineSetupIssue::noSpace));
    EXPECT_TRUE(OnboardingEngineSetupPolicy::canContinueSetup(true, services.statuses[kEngineKettrin]));
    EXPECT_EQ(engine->localChip(), QStringLiteral("Needs Attention"));
    EXPECT_EQ(engine->subtitle(),
              QStringLiteral("Dictation is ready. Local AI needs more storage, so you can continue now and try local AI later."));
    EXPECT_FALSE(engine->subtitleIsWarning());
    EXPECT_EQ(engine->hint(), QStringLiteral("Ploxen is ready to use. Retry local AI later from Home or Settings."));
}

// Each issue that needs the user is worded for where it leaves the user: the recognizer ready
// (only the local model failed) or not (the recognizer failed); and with the recognizer ready,
// dictation itself ready only for a signed-in account (nothing is recorded for nobody).
TEST_F(OnboardingV2EngineTests, EachLastingIssueIsWordedForWhetherDictationWorks)
{
    struct Case {
        SetupFailureKind failure;
        bool transcriptionReady;
        bool signedIn;
        const char* subtitle;
        const char* detail;
        const char* hint;
    };
    // With a ready recognizer the failure is the local model's: the user may go on, and the hint
    // says where to retry. With an unready one the setup itself has failed and the hint is empty.
    // The account shows in the ready rows: for noSpace the texts speak of dictation with someone
    // signed in and of the speech model with nobody.
    const Case cases[] = {
        {SetupFailureKind::noSpace, true, true, "Dictation is ready. Local AI needs more storage, so you can continue now and try local AI later.",
         "Dictation is already ready. Free up some space whenever you want local AI on this computer.",
         "Ploxen is ready to use. Retry local AI later from Home or Settings."},
        {SetupFailureKind::noSpace, true, false,
         "The speech model is ready. Local AI needs more storage, so you can continue now and try local AI later.",
         "The speech model is ready. Free up some space whenever you want local AI on this computer.",
         "The speech model is ready. Retry local AI later from Home or Settings."},
        {SetupFailureKind::noSpace, false, true, "There isn’t enough storage free to finish local setup.", "Free up some space, then retry local setup.",
         ""},
        {SetupFailureKind::serverBusy, true, true, "Dictation is ready. Local AI couldn’t finish downloading, so you can continue now and retry later.",
         "Dictation is already ready. Reconnect and retry local AI whenever you want.",
         "Ploxen is ready to use. Retry local AI later from Home or Settings."},
        {SetupFailureKind::serverBusy, true, false,
         "The speech model is ready. Local AI couldn’t finish downloading, so you can continue now and retry later.",
         "The speech model is ready. Reconnect and retry local AI whenever you want.",
         "The speech model is ready. Retry local AI later from Home or Settings."},
        {SetupFailureKind::offline, false, false, "Ploxen can’t reach the model download right now. Check your internet and try again.",
         "Check your connection, then retry local setup.", ""},
        {SetupFailureKind::unsupported, true, true, "Dictation is ready. Local AI couldn’t run on this computer, but you can keep going and try it later.",
         "Dictation is ready, but this local model could not run on this computer.",
         "Ploxen is ready to use. Retry local AI later from Home or Settings."},
        {SetupFailureKind::unsupported, true, false,
         "The speech model is ready. Local AI couldn’t run on this computer, but you can keep going and try it later.",
         "The speech model is ready, but this local model could not run on this computer.",
         "The speech model is ready. Retry local AI later from Home or Settings."},
        {SetupFailureKind::unsupported, false, true, "This computer could not finish local setup. Try Cloud for now.",
         "Local transcription can’t run on this computer. Continue with Cloud for now.", ""},
    };
    for (const Case& c : cases) {
        FakeEngineServices fresh;
        EngineSetupShared freshShared;
        fresh.snapshot.state = c.transcriptionReady ? LocalTranscriptionSetupState::ready() : LocalTranscriptionSetupState::missingAssets();
        // Built by hand because makeEngine() is bound to the fixture's services, shared state and
        // signedIn, while a row needs its own. The callback refers to the row, which lives as long
        // as the table.
        OnboardingV2Engine engine(fresh, freshShared, [] {}, [&c] { return c.signedIn; });
        engine.appear();
        engine.downloadModel(toString(kEngineKettrin));
        // The failure is fed in where the recognizer's state leads: a ready one goes straight to
        // the model's load, an unready one is still in its preparation. The kind travels on the
        // model's status in the first case and on the speech error in the second.
        if (c.transcriptionReady)
            fresh.finishLoad(LocalLLMStatus::error(QStringLiteral("x"), c.failure));
        else
            fresh.finishPreparation(SpeechOutcome(failure(SpeechError::other(QStringLiteral("E"), QStringLiteral("x")).withSetupFailure(c.failure))),
                                    LocalTranscriptionSetupState::missingAssets());
        const QString label = QStringLiteral("%1 ready=%2 signedIn=%3").arg(int(c.failure)).arg(c.transcriptionReady).arg(c.signedIn);
        ASSERT_EQ(freshShared.presentationState.kind(), EngineState::Kind::needsAttention) << label.toStdString();
        // The expected texts hold curly apostrophes, which take three bytes each in UTF-8; reading
        // them as Latin-1 would give three characters for one.
        EXPECT_EQ(engine.subtitle(), QString::fromUtf8(c.subtitle)) << label.toStdString();
        EXPECT_EQ(engine.transcriptionDetail(), QString::fromUtf8(c.detail)) << label.toStdString();
        EXPECT_EQ(engine.hint(), QString::fromUtf8(c.hint)) << label.toStdString();
    }
}

// While the local model loads after the recognizer got ready, the hint says what is ready: with
// nobody signed in that is the speech model, not dictation; a sign-in meanwhile changes it.
TEST_F(OnboardingV2EngineTests, WhileTheModelLoadsTheHintNamesWhatIsReadyForTheAccount)
{
    signedIn = false;
    services.snapshot.state = LocalTranscriptionSetupState::ready();
    auto engine = makeEngine();
    int changes = 0;
    QObject::connect(engine.get(), &OnboardingV2Engine::changed, [&changes] { ++changes; });
    engine->downloadModel(toString(kEngineKettrin));
    services.setStatus(kEngineKettrin, LocalLLMStatus::loading(0.3));
    ASSERT_EQ(shared.presentationState.kind(), EngineState::Kind::preparingLocalModel);
    EXPECT_EQ(engine->hint(), QStringLiteral("The speech model is ready. Keep this screen open while Ploxen finishes local AI."));
    signedIn = true;
    // Zeroed so that signals from the download do not count. Setting signedIn tells the engine
    // nothing; accountChanged() has to cause the signal.
    changes = 0;
    engine->accountChanged();
    EXPECT_GT(changes, 0) << "the screen is told to read its texts again";
    EXPECT_EQ(engine->hint(), QStringLiteral("Dictation is ready. Keep this screen open while Ploxen finishes local AI."));
}

// Nothing requested yet: the download button is clicked on this desktop, not tapped.
TEST_F(OnboardingV2EngineTests, BeforeAnythingIsAskedTheStepSaysToClickADownloadButton)
{
    auto engine = makeEngine();
    EXPECT_EQ(engine->subtitle(), QStringLiteral("Choose your local model, then click its download button to start setup."));
    EXPECT_EQ(engine->localChip(), QStringLiteral("Click to Start"));
    EXPECT_EQ(engine->localChipRole(), QStringLiteral("muted"));
}

TEST_F(OnboardingV2EngineTests, AStepMadeAgainPicksUpRunningWorkAndAGoneStepWritesNothing)
{
    auto engine = makeEngine();
    engine->downloadModel(toString(kEngineKettrin));
    // Destroys the engine while its preparation is still open. Finishing that later resumes a run
    // whose step is gone, so the run has to notice this before it writes anything.
    engine.reset();
    // The run outlives its step; its ending finds no step and changes nothing.
    const int changesBefore = sharedChanges;
    services.finishPreparation(SpeechOutcome(failure(SpeechError::network(QStringLiteral("x")))));
    EXPECT_EQ(sharedChanges, changesBefore);
    EXPECT_FALSE(shared.transcriptionModelError.has_value());

    auto again = makeEngine();
    // The second engine has nothing in common with the first but services and shared, so the
    // request and the chosen model must come from there. The unseen ending left them as the
    // running setup had set them.
    EXPECT_TRUE(again->engineSetupRequested());
    EXPECT_EQ(again->activeSetupModel(), kEngineKettrin);
    EXPECT_NE(again->transcriptionChip(), QStringLiteral("Not Started"));
}

TEST_F(OnboardingV2EngineTests, ASpeechModelAlreadyDownloadedShowsTheEnginesRealState)
{
    // Downloaded and in use, its runtime at rest: ready, though this step never started it.
    services.snapshot.cachePresent = true;
    // The missing progress is what tells two cases apart: with the cache present, verifyingAssets
    // without a number counts as at rest, and the same state with 0.4 as a check still going on.
    services.snapshot.state = LocalTranscriptionSetupState::verifyingAssets(std::nullopt);
    auto engine = makeEngine();
    EXPECT_FALSE(engine->engineSetupRequested());
    EXPECT_EQ(engine->transcriptionChip(), QStringLiteral("Ready"));
    EXPECT_EQ(engine->transcriptionChipRole(), QStringLiteral("green"));
    EXPECT_EQ(engine->transcriptionDetail(), QStringLiteral("Local transcription stays ready while the intelligence model finishes."));
    // While its files are being checked (with progress) it is not ready yet.
    services.setTranscription(LocalTranscriptionSetupState::verifyingAssets(0.4));
    EXPECT_NE(engine->transcriptionChip(), QStringLiteral("Ready"));
    // Nothing downloaded and nothing asked for: not started.
    services.snapshot.cachePresent = false;
    services.setTranscription(LocalTranscriptionSetupState::missingAssets());
    EXPECT_EQ(engine->transcriptionChip(), QStringLiteral("Not Started"));
}

// The second download and the selection of the other model are both dropped, so the one stored
// choice and the one preparation stay those of the first click. The rows follow the same rule: a
// spinner on the running model, and the other row dimmed with its download button off.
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
