/*
 * Checks the rules that turn raw engine state into what the setup screen shows, without any
 * running engine. The small policy functions come first: when to continue, who may apply a result,
 * which issue a failure is, and how far setup has come. The derivation tests then feed whole input
 * sets through EngineSetupDerived::from and compare the resulting state and texts. Most
 * expectations sit in tables, so a changed rule shows up as a named or numbered row.
 */
#include "ui/onboarding/setup/OnboardingEngineSetupPolicy.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

namespace EnginePolicy = OnboardingEngineSetupPolicy;
using EngineState = EngineSetupPresentationState;
using Setup = LocalTranscriptionSetupState;
constexpr LocalLLMModel kPolicyKettrin = LocalLLMModel::qwen3_5_08b_4bit;
constexpr LocalLLMModel kPolicyObrasel = LocalLLMModel::qwen3_5_2b_4bit;

// Sets just the state and the cache flag; the other snapshot fields keep their defaults, so a row
// differs from its neighbours only in what it names.
LocalTranscriptionSetupSnapshot policySnapshot(Setup state, bool cachePresent = false)
{
    LocalTranscriptionSetupSnapshot s;
    s.state = std::move(state);
    s.cachePresent = cachePresent;
    return s;
}

// A failed model lets the user go on, while a model still loading or warming does not. The
// recognizer has no such exception: without it, even a ready model is not enough.
TEST(OnboardingEngineSetupPolicy, ContinueNeedsTranscriptionAndAModelThatIsReadyOrFailed)
{
    struct Case {
        bool transcriptionReady;
        LocalLLMStatus status;
        bool expected;
    };
    const Case cases[] = {
        {true, LocalLLMStatus::ready(), true},
        {true, LocalLLMStatus::error(QStringLiteral("anything")), true},
        {true, LocalLLMStatus::notLoaded(), false},
        {true, LocalLLMStatus::loading(0.5), false},
        {true, LocalLLMStatus::warming(0.1), false},
        {false, LocalLLMStatus::ready(), false},
        {false, LocalLLMStatus::error({}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EnginePolicy::canContinueSetup(c.transcriptionReady, c.status), c.expected) << int(c.status.kind);
}

// Covers the guards around a setup run. They keep a late result from an earlier run from being
// applied, and stop automatic repair from looping.
TEST(OnboardingEngineSetupPolicy, RunOwnershipRepairLimitAndPreparingModel)
{
    const QUuid id = QUuid::createUuid();
    // A completion applies only when both ids are equal and the last flag is false. No current id,
    // or a different one, refuses it.
    EXPECT_TRUE(EnginePolicy::canApplyCompletion(id, id, false));
    EXPECT_FALSE(EnginePolicy::canApplyCompletion(id, id, true));
    EXPECT_FALSE(EnginePolicy::canApplyCompletion(id, std::nullopt, false));
    EXPECT_FALSE(EnginePolicy::canApplyCompletion(id, QUuid::createUuid(), false));
    // The argument counts repairs already made: 0 allows one, and 1 or more refuses, so a
    // recognizer that keeps failing gets a single automatic attempt.
    EXPECT_TRUE(EnginePolicy::canStartAutomaticTranscriptionRepair(0));
    EXPECT_FALSE(EnginePolicy::canStartAutomaticTranscriptionRepair(1));
    EXPECT_FALSE(EnginePolicy::canStartAutomaticTranscriptionRepair(2));
    // A failed model is not a preparing one, so the warming model is picked although it comes
    // second. When both are loading, the next line expects the first, which keeps the answer
    // stable.
    EXPECT_EQ(EnginePolicy::preparingModel({{kPolicyKettrin, LocalLLMStatus::error({})}, {kPolicyObrasel, LocalLLMStatus::warming(0.2)}}), kPolicyObrasel);
    EXPECT_EQ(EnginePolicy::preparingModel({{kPolicyKettrin, LocalLLMStatus::loading(0)}, {kPolicyObrasel, LocalLLMStatus::loading(0)}}), kPolicyKettrin);
    EXPECT_EQ(EnginePolicy::preparingModel({{kPolicyKettrin, LocalLLMStatus::ready()}}), std::nullopt);
    // A recognizer preparing in the background counts only once setup was asked for.
    const auto downloading = policySnapshot(Setup::downloadingAssets(0.3));
    const std::map<LocalLLMModel, LocalLLMStatus> idle{{kPolicyKettrin, LocalLLMStatus::notLoaded()}, {kPolicyObrasel, LocalLLMStatus::notLoaded()}};
    // This call and the next differ only in the first argument, so the request alone decides
    // whether the same running download counts.
    EXPECT_FALSE(EnginePolicy::isSetupInProgress(false, false, false, downloading, idle));
    EXPECT_TRUE(EnginePolicy::isSetupInProgress(true, false, false, downloading, idle));
    // The two calls differ only in the last argument: when it is true, the same failure is not yet
    // final.
    EXPECT_TRUE(EnginePolicy::isTerminalTranscriptionFailure(false, true, false));
    EXPECT_FALSE(EnginePolicy::isTerminalTranscriptionFailure(false, true, true));
}

// The kind of failure picks the issue. A busy server and a failed verification share the issue of
// being offline, so they also share its advice, and an unknown kind falls back to temporary.
TEST(OnboardingEngineSetupPolicy, IssuesComeFromFailureKinds)
{
    struct Case {
        SetupFailureKind failure;
        EngineSetupIssue issue;
    };
    const Case cases[] = {
        {SetupFailureKind::noSpace, EngineSetupIssue::noSpace},
        {SetupFailureKind::offline, EngineSetupIssue::noInternet},
        {SetupFailureKind::serverBusy, EngineSetupIssue::noInternet},
        {SetupFailureKind::verification, EngineSetupIssue::noInternet},
        {SetupFailureKind::unsupported, EngineSetupIssue::unsupportedLocalModel},
        {SetupFailureKind::unknown, EngineSetupIssue::temporary},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EnginePolicy::issueFor(c.failure), c.issue) << int(c.failure);
}

// The bar is one scale over both engines. A ready recognizer is worth 0.88 and the model fills the
// other 0.12: loading at 0.5 gives 0.9376, which is 0.88 + 0.12 * 0.48, and a model not yet loaded
// gives 0.88 + 0.12 * 0.04 = 0.8848. Only a ready model reaches 1.0.
TEST(OnboardingEngineSetupPolicy, ProgressFollowsTheStagesAndReadsAsWholePercent)
{
    struct Case {
        LocalTranscriptionSetupSnapshot snapshot;
        LocalLLMStatus model;
        double expected;
        int percent;
    };
    // Fractions above 1 must not push a stage past its end: verifying at 1.7 stays at 0.82, and
    // warming at 1.5 stays at 0.995, short of complete. A failed recognizer falls back to the same
    // 0.03 as missing assets.
    const Case cases[] = {
        {policySnapshot(Setup::missingAssets()), LocalLLMStatus::notLoaded(), 0.03, 3},
        {policySnapshot(Setup::failed({})), LocalLLMStatus::notLoaded(), 0.03, 3},
        {policySnapshot(Setup::downloadingAssets(std::nullopt)), LocalLLMStatus::notLoaded(), 0.05, 5},
        {policySnapshot(Setup::downloadingAssets(0.5)), LocalLLMStatus::notLoaded(), 0.365, 36},
        {policySnapshot(Setup::verifyingAssets(1.7)), LocalLLMStatus::notLoaded(), 0.82, 82},
        {policySnapshot(Setup::initializingRuntime(0.5)), LocalLLMStatus::notLoaded(), 0.88, 88},
        {policySnapshot(Setup::ready()), LocalLLMStatus::notLoaded(), 0.8848, 88},
        {policySnapshot(Setup::ready()), LocalLLMStatus::loading(0.5), 0.9376, 93},
        {policySnapshot(Setup::ready()), LocalLLMStatus::warming(1.5), 0.995, 99},
        {policySnapshot(Setup::ready()), LocalLLMStatus::error({}), 0.88, 88},
        {policySnapshot(Setup::ready()), LocalLLMStatus::ready(), 1.0, 100},
    };
    for (const Case& c : cases) {
        const double progress = EnginePolicy::overallSetupProgress(c.snapshot, c.model);
        EXPECT_NEAR(progress, c.expected, 1e-9) << c.expected;
        // The percent is taken from the computed progress and not from the expected number, so a
        // sum that lands a hair under 0.88 must still read 88. True fractions are cut: 0.365 reads
        // 36 and 0.9376 reads 93.
        EXPECT_EQ(EnginePolicy::wholePercent(progress), c.percent) << c.expected;
    }
    // Rounding would give 43 here.
    EXPECT_EQ(EnginePolicy::wholePercent(0.427), 42);
}

// One row of the derivation table. An empty transcriptionText means that no transcription failure
// may be derived at all, which is different from a failure with blank words.
struct DeriveCase {
    const char* name;
    EngineSetupInputs inputs;
    EngineState state;
    std::optional<QString> transcriptionText;
};

// Builds inputs for a setup the user has asked for. The given model status goes to kPolicyKettrin
// and no target is set, so the rows rely on that model being the default target. kPolicyObrasel
// stays not loaded, which must not keep the "both ready" row from being ready.
EngineSetupInputs policyRequested(LocalTranscriptionSetupSnapshot s, LocalLLMStatus model = LocalLLMStatus::notLoaded(),
                            bool activeTask = false, bool flag = false)
{
    EngineSetupInputs in;
    in.snapshot = std::move(s);
    in.modelStatuses = {{kPolicyKettrin, model}, {kPolicyObrasel, LocalLLMStatus::notLoaded()}};
    in.engineSetupRequested = true;
    in.hasActiveTask = activeTask;
    in.isDownloadingTranscriptionModel = flag;
    return in;
}

TEST(OnboardingEngineSetupPolicy, PresentationStateAndTranscriptionTexts)
{
    EngineSetupInputs untouched = policyRequested(policySnapshot(Setup::downloadingAssets(0.4)));
    // The download at 0.4 is left in place. Taking back the request alone must turn the result
    // into idleSelection.
    untouched.engineSetupRequested = false;
    EngineSetupInputs stillPreparing = policyRequested(policySnapshot(Setup::missingAssets()), LocalLLMStatus::notLoaded(), false, true);
    // The row expects exactly this text back, so a kept error is passed on even while the state
    // shown is a running one.
    stillPreparing.transcriptionModelError =
        EngineSetupError{EnginePolicy::transcriptionErrorText(EngineSetupIssue::temporary, true), EngineSetupIssue::temporary};
    // Missing assets alone would not read as progress. The start under way is what gives
    // initializingRuntime, with no fraction because none is known.
    stillPreparing.transcriptionInitInFlight = true;

    // Rows that share a snapshot show which input decides. Missing assets with an active task and
    // the flag mean startingDownload, and without both they mean needsAttention. A failure of the
    // chosen model changes the state but leaves the transcription text unset.
    const DeriveCase cases[] = {
        {"background preparation before any request", untouched, EngineState::idleSelection(), std::nullopt},
        {"both ready", policyRequested(policySnapshot(Setup::ready()), LocalLLMStatus::ready()), EngineState::ready(), std::nullopt},
        {"download running", policyRequested(policySnapshot(Setup::downloadingAssets(0.427)), {}, true, true),
         EngineState::downloadingAssets(0.427), std::nullopt},
        {"run started, nothing downloaded yet", policyRequested(policySnapshot(Setup::missingAssets()), {}, true, true),
         EngineState::startingDownload(), std::nullopt},
        {"offline", policyRequested(policySnapshot(Setup::failed(QStringLiteral("x"), SetupFailureKind::offline))),
         EngineState::needsAttention(EngineSetupIssue::noInternet),
         QStringLiteral("Ploxen can’t reach the model download right now. Check your internet and try again.")},
        {"host busy", policyRequested(policySnapshot(Setup::failed(QStringLiteral("HTTP 503"), SetupFailureKind::serverBusy))),
         EngineState::needsAttention(EngineSetupIssue::noInternet),
         QStringLiteral("Ploxen can’t reach the model download right now. Check your internet and try again.")},
        {"no space", policyRequested(policySnapshot(Setup::failed(QStringLiteral("x"), SetupFailureKind::noSpace))),
         EngineState::needsAttention(EngineSetupIssue::noSpace), QStringLiteral("There isn’t enough free storage to finish local setup.")},
        // The words of a message decide nothing: "disk" in an unknown failure is no storage problem.
        {"unknown failure without files", policyRequested(policySnapshot(Setup::failed(QStringLiteral("disk offline host 429")))),
         EngineState::needsAttention(EngineSetupIssue::temporary), EnginePolicy::kBlankTranscriptionFailureText},
        {"unknown failure with the files here", policyRequested(policySnapshot(Setup::failed(QStringLiteral("odd")), true)),
         EngineState::needsAttention(EngineSetupIssue::temporary),
         QStringLiteral("The files are already here. Ploxen is still finishing setup on this computer.")},
        {"blank failure", policyRequested(policySnapshot(Setup::failed(QStringLiteral("  ")))),
         EngineState::needsAttention(EngineSetupIssue::temporary), EnginePolicy::kBlankTranscriptionFailureText},
        {"kept error while the recognizer still initialises", stillPreparing, EngineState::initializingRuntime(std::nullopt),
         EnginePolicy::transcriptionErrorText(EngineSetupIssue::temporary, true)},
        // Nothing runs and the files are missing: a retry is offered instead of a wait.
        {"stalled after a run", policyRequested(policySnapshot(Setup::missingAssets())), EngineState::needsAttention(EngineSetupIssue::temporary),
         EnginePolicy::kBlankTranscriptionFailureText},
        {"model loading", policyRequested(policySnapshot(Setup::ready()), LocalLLMStatus::loading(0.25), true, true),
         EngineState::preparingLocalModel(0.25), std::nullopt},
        {"model failed for space",
         policyRequested(policySnapshot(Setup::ready()), LocalLLMStatus::error(QStringLiteral("x"), SetupFailureKind::noSpace)),
         EngineState::needsAttention(EngineSetupIssue::noSpace), std::nullopt},
        {"model failed with a blank message", policyRequested(policySnapshot(Setup::ready()), LocalLLMStatus::error({})),
         EngineState::idleSelection(), std::nullopt},
    };
    for (const DeriveCase& c : cases) {
        const EngineSetupDerived derived = EngineSetupDerived::from(c.inputs);
        // The name is compared first so that a mismatch prints readable words. The full comparison
        // after it also covers the fraction or issue that the state carries.
        EXPECT_EQ(derived.presentationState.name(), c.state.name()) << c.name;
        EXPECT_EQ(derived.presentationState, c.state) << c.name;
        // Reduces the failure to its text but keeps "no failure" as nullopt, so a missing failure
        // cannot pass for one with an empty text.
        EXPECT_EQ(derived.transcriptionFailure ? std::optional<QString>(derived.transcriptionFailure->text) : std::nullopt,
                  c.transcriptionText)
            << c.name;
    }
}

// Changes one set of inputs step by step and derives anew after each change, since an earlier
// result does not follow its inputs.
TEST(OnboardingEngineSetupPolicy, LocalModelTextsAndHints)
{
    EngineSetupInputs in = policyRequested(policySnapshot(Setup::ready()), LocalLLMStatus::error(QStringLiteral("x"), SetupFailureKind::noSpace));
    EngineSetupDerived derived = EngineSetupDerived::from(in);
    EXPECT_EQ(derived.localModelErrorText, QStringLiteral("There isn’t enough storage free to finish this local model."));
    EXPECT_EQ(derived.localModelIssue, EngineSetupIssue::noSpace);
    // The error text and permission to continue go together: a model that failed for lack of space
    // is reported but does not block.
    EXPECT_TRUE(EnginePolicy::canContinueSetup(in.snapshot.isReady(), in.targetStatus()));

    // Replaces the error, so the old error text must be gone as well, which the last check
    // confirms.
    in.modelStatuses[kPolicyKettrin] = LocalLLMStatus::loading(0.3);
    // The loading status stays at 0.3 for both hints. Only this flag decides between finishing a
    // model already here and downloading it.
    in.targetModelDownloaded = true;
    EXPECT_EQ(EngineSetupDerived::from(in).localStatusHint, QStringLiteral("Ploxen is finishing the model already on this computer."));
    in.targetModelDownloaded = false;
    EXPECT_EQ(EngineSetupDerived::from(in).localStatusHint, QStringLiteral("Ploxen is downloading your selected model."));
    EXPECT_FALSE(EngineSetupDerived::from(in).localModelErrorText.has_value());
}

}  // namespace
}  // namespace ploxen
