#pragma once

// The rules of the engine step of the first-run setup: when the user may go on, which run owns the
// screen, what the screen says about each failure, and how far the two engines (the on-device
// recognizer, then the chosen local model) have come. Pure functions of values; the texts are
// chosen from failure kinds, never from the words of an error message.

#include "records/LocalLLMModel.h"
#include "records/LocalLLMStatus.h"
#include "records/SetupFailureKind.h"
#include "speech/TranscriptionSnapshots.h"

#include <QString>
#include <QUuid>

#include <map>
#include <optional>

namespace ploxen {

enum class EngineSetupIssue { noSpace, noInternet, unsupportedLocalModel, temporary };

QString toString(EngineSetupIssue issue);

// A problem kept for the screen: the friendly text and the kind it was made from.
struct EngineSetupError {
    QString text;
    EngineSetupIssue issue = EngineSetupIssue::temporary;
    bool operator==(const EngineSetupError&) const = default;
};

class EngineSetupPresentationState {
public:
    enum class Kind {
        downloadingAssets,
        verifyingAssets,
        initializingRuntime,
        preparingLocalModel,
        needsAttention,
        idleSelection,
        startingDownload,
        ready,
    };

    static EngineSetupPresentationState downloadingAssets(std::optional<double> p) { return {Kind::downloadingAssets, p}; }
    static EngineSetupPresentationState verifyingAssets(std::optional<double> p) { return {Kind::verifyingAssets, p}; }
    static EngineSetupPresentationState initializingRuntime(std::optional<double> p) { return {Kind::initializingRuntime, p}; }
    static EngineSetupPresentationState preparingLocalModel(std::optional<double> p) { return {Kind::preparingLocalModel, p}; }
    static EngineSetupPresentationState needsAttention(EngineSetupIssue issue)
    {
        EngineSetupPresentationState state{Kind::needsAttention, std::nullopt};
        state.issue_ = issue;
        return state;
    }
    static EngineSetupPresentationState idleSelection() { return {Kind::idleSelection, std::nullopt}; }
    static EngineSetupPresentationState startingDownload() { return {Kind::startingDownload, std::nullopt}; }
    static EngineSetupPresentationState ready() { return {Kind::ready, std::nullopt}; }

    Kind kind() const { return kind_; }
    std::optional<double> progress() const { return progress_; }
    // needsAttention only.
    std::optional<EngineSetupIssue> issue() const
    {
        return kind_ == Kind::needsAttention ? std::optional<EngineSetupIssue>(issue_) : std::nullopt;
    }
    // The states that show the progress bar.
    bool showsProgress() const;
    // "downloadingAssets", ..., "needsAttention(noSpace)", "ready".
    QString name() const;

    bool operator==(const EngineSetupPresentationState& other) const
    {
        return kind_ == other.kind_ && progress_ == other.progress_ && issue() == other.issue();
    }

private:
    EngineSetupPresentationState(Kind kind, std::optional<double> progress) : kind_(kind), progress_(progress) {}

    Kind kind_;
    std::optional<double> progress_;
    EngineSetupIssue issue_ = EngineSetupIssue::temporary;
};

namespace OnboardingEngineSetupPolicy {

inline constexpr int automaticTranscriptionRepairLimit = 1;

// Transcription must be ready; a local model that failed does not hold the user back, one that
// is not loaded or still loading does.
bool canContinueSetup(bool transcriptionReady, const LocalLLMStatus& localModelStatus);
// The first model in catalogue order that is loading or warming.
std::optional<LocalLLMModel> preparingModel(const std::map<LocalLLMModel, LocalLLMStatus>& statuses);
bool isSetupInProgress(bool setupWasRequested, bool hasActiveTask, bool isDownloadingTranscriptionModel,
                       const LocalTranscriptionSetupSnapshot& localTranscriptionSetup,
                       const std::map<LocalLLMModel, LocalLLMStatus>& localModelStatuses);
LocalLLMModel modelToPrepare(std::optional<LocalLLMModel> activeSetupModel, LocalLLMModel selected);
bool shouldContinueAfterTranscriptionReady(bool engineSetupRequested, bool hasActiveTask, bool isSetupCycleActive);
bool canApplyCompletion(const QUuid& completingRequestID, const std::optional<QUuid>& activeRequestID, bool taskIsCancelled);
bool isTerminalTranscriptionFailure(bool setupSnapshotIsFailure, bool hasExplicitError, bool providerPreparationInFlight);
bool canStartAutomaticTranscriptionRepair(int attemptCount);

// The issue a failure kind belongs to: unreachable, busy hosts and downloads that failed their
// check are download problems; anything unknown is temporary.
EngineSetupIssue issueFor(SetupFailureKind failure);

// What the screen says about the local model failing for `issue`.
QString localModelErrorText(EngineSetupIssue issue);
// What the screen says about local transcription failing for `issue`. A temporary failure says
// the files are here only when they are.
QString transcriptionErrorText(EngineSetupIssue issue, bool cachePresent);
inline const QString kBlankTranscriptionFailureText = QStringLiteral("We could not finish local setup yet. Retry in a moment.");
inline const QString kTranscriptionNotStayingReadyText =
    QStringLiteral("Local transcription could not stay ready after local model setup.");

// "Ploxen is finishing the model already on this computer." and the like, for a loading or
// warming model; empty otherwise.
QString localStatusHint(const LocalLLMStatus& status, bool modelDownloaded);

// The bar's fraction: the recognizer fills it to 94 %, the local model then runs from 88 % to
// 99.5 %, and 1 means both are ready.
double overallSetupProgress(const LocalTranscriptionSetupSnapshot& snapshot, const LocalLLMStatus& targetModel);
// The whole percent of a fraction, fraction dropped, robust to floating-point error (0.88 → 88).
int wholePercent(double fraction);
// A local model's line under its name: "Fast local balance • ~520 MB".
QString modelSizeLine(LocalLLMModel model);

}  // namespace OnboardingEngineSetupPolicy

// Everything the engine step shows, derived from the two engines and the step's own run.
struct EngineSetupInputs {
    LocalTranscriptionSetupSnapshot snapshot;
    bool transcriptionInitInFlight = false;
    LocalLLMModel targetModel = LocalLLMModel::qwen3_5_08b_4bit;
    std::map<LocalLLMModel, LocalLLMStatus> modelStatuses;
    bool targetModelDownloaded = false;
    bool engineSetupRequested = false;
    bool hasActiveTask = false;
    bool isDownloadingTranscriptionModel = false;
    std::optional<EngineSetupError> transcriptionModelError;

    LocalLLMStatus targetStatus() const;
};

struct EngineSetupDerived {
    bool setupInProgress = false;
    std::optional<QString> localModelErrorText;
    std::optional<EngineSetupIssue> localModelIssue;
    QString localStatusHint;
    std::optional<EngineSetupError> transcriptionFailure;
    bool transcriptionHasTerminalFailure = false;
    EngineSetupPresentationState presentationState = EngineSetupPresentationState::idleSelection();
    double overallSetupProgress = 0;

    static EngineSetupDerived from(const EngineSetupInputs& inputs);
};

}  // namespace ploxen
