#include "ui/onboarding/setup/OnboardingEngineSetupPolicy.h"

#include <algorithm>
#include <cmath>

namespace ploxen {

QString toString(EngineSetupIssue issue)
{
    switch (issue) {
    case EngineSetupIssue::noSpace:
        return QStringLiteral("noSpace");
    case EngineSetupIssue::noInternet:
        return QStringLiteral("noInternet");
    case EngineSetupIssue::unsupportedLocalModel:
        return QStringLiteral("unsupportedLocalModel");
    case EngineSetupIssue::temporary:
        return QStringLiteral("temporary");
    }
    return {};
}

bool EngineSetupPresentationState::showsProgress() const
{
    switch (kind_) {
    case Kind::downloadingAssets:
    case Kind::verifyingAssets:
    case Kind::initializingRuntime:
    case Kind::preparingLocalModel:
    case Kind::startingDownload:
        return true;
    case Kind::needsAttention:
    case Kind::idleSelection:
    case Kind::ready:
        return false;
    }
    return false;
}

QString EngineSetupPresentationState::name() const
{
    switch (kind_) {
    case Kind::downloadingAssets:
        return QStringLiteral("downloadingAssets");
    case Kind::verifyingAssets:
        return QStringLiteral("verifyingAssets");
    case Kind::initializingRuntime:
        return QStringLiteral("initializingRuntime");
    case Kind::preparingLocalModel:
        return QStringLiteral("preparingLocalModel");
    case Kind::needsAttention:
        return QStringLiteral("needsAttention(%1)").arg(toString(issue_));
    case Kind::idleSelection:
        return QStringLiteral("idleSelection");
    case Kind::startingDownload:
        return QStringLiteral("startingDownload");
    case Kind::ready:
        return QStringLiteral("ready");
    }
    return {};
}

namespace OnboardingEngineSetupPolicy {

namespace {

bool isLoadingOrWarming(const LocalLLMStatus& status)
{
    return status.kind == LocalLLMStatus::Kind::loading || status.kind == LocalLLMStatus::Kind::warming;
}

// A stage's share counts only when its progress is known and above zero; it never passes 1.
double share(std::optional<double> progress)
{
    return progress && *progress > 0 ? std::min(*progress, 1.0) : 0.0;
}

}  // namespace

bool canContinueSetup(bool transcriptionReady, const LocalLLMStatus& localModelStatus)
{
    return transcriptionReady
        && (localModelStatus.kind == LocalLLMStatus::Kind::ready || localModelStatus.kind == LocalLLMStatus::Kind::error);
}

std::optional<LocalLLMModel> preparingModel(const std::map<LocalLLMModel, LocalLLMStatus>& statuses)
{
    for (LocalLLMModel model : kAllLocalLLMModels) {
        const auto found = statuses.find(model);
        if (found != statuses.end() && isLoadingOrWarming(found->second))
            return model;
    }
    return std::nullopt;
}

bool isSetupInProgress(bool setupWasRequested, bool hasActiveTask, bool isDownloadingTranscriptionModel,
                       const LocalTranscriptionSetupSnapshot& localTranscriptionSetup,
                       const std::map<LocalLLMModel, LocalLLMStatus>& localModelStatuses)
{
    if (hasActiveTask || isDownloadingTranscriptionModel)
        return true;
    if (setupWasRequested && localTranscriptionSetup.isPreparing())
        return true;
    return preparingModel(localModelStatuses).has_value();
}

LocalLLMModel modelToPrepare(std::optional<LocalLLMModel> activeSetupModel, LocalLLMModel selected)
{
    return activeSetupModel.value_or(selected);
}

bool shouldContinueAfterTranscriptionReady(bool engineSetupRequested, bool hasActiveTask, bool isSetupCycleActive)
{
    return engineSetupRequested && (hasActiveTask || isSetupCycleActive);
}

bool canApplyCompletion(const QUuid& completingRequestID, const std::optional<QUuid>& activeRequestID, bool taskIsCancelled)
{
    return !taskIsCancelled && activeRequestID && *activeRequestID == completingRequestID;
}

bool isTerminalTranscriptionFailure(bool setupSnapshotIsFailure, bool hasExplicitError, bool providerPreparationInFlight)
{
    return setupSnapshotIsFailure || (hasExplicitError && !providerPreparationInFlight);
}

bool canStartAutomaticTranscriptionRepair(int attemptCount)
{
    return attemptCount < automaticTranscriptionRepairLimit;
}

EngineSetupIssue issueFor(SetupFailureKind failure)
{
    switch (failure) {
    case SetupFailureKind::noSpace:
        return EngineSetupIssue::noSpace;
    case SetupFailureKind::offline:
    case SetupFailureKind::serverBusy:
    case SetupFailureKind::verification:
        return EngineSetupIssue::noInternet;
    case SetupFailureKind::unsupported:
        return EngineSetupIssue::unsupportedLocalModel;
    case SetupFailureKind::unknown:
        return EngineSetupIssue::temporary;
    }
    return EngineSetupIssue::temporary;
}

QString localModelErrorText(EngineSetupIssue issue)
{
    switch (issue) {
    case EngineSetupIssue::noSpace:
        return QStringLiteral("There isn’t enough storage free to finish this local model.");
    case EngineSetupIssue::noInternet:
        return QStringLiteral("Ploxen couldn’t finish downloading this local model. Check your internet and try again.");
    case EngineSetupIssue::unsupportedLocalModel:
        return QStringLiteral("This computer can’t run this local model. You can keep going and retry later.");
    case EngineSetupIssue::temporary:
        return QStringLiteral("Local AI couldn’t finish this attempt. You can continue and retry it later.");
    }
    return {};
}

QString transcriptionErrorText(EngineSetupIssue issue, bool cachePresent)
{
    switch (issue) {
    case EngineSetupIssue::noSpace:
        return QStringLiteral("There isn’t enough free storage to finish local setup.");
    case EngineSetupIssue::noInternet:
        return QStringLiteral("Ploxen can’t reach the model download right now. Check your internet and try again.");
    case EngineSetupIssue::unsupportedLocalModel:
        return QStringLiteral("Local transcription could not finish on this computer. Try Cloud for now.");
    case EngineSetupIssue::temporary:
        return cachePresent ? QStringLiteral("The files are already here. Ploxen is still finishing setup on this computer.")
                            : kBlankTranscriptionFailureText;
    }
    return {};
}

QString localStatusHint(const LocalLLMStatus& status, bool modelDownloaded)
{
    switch (status.kind) {
    case LocalLLMStatus::Kind::loading:
        return modelDownloaded ? QStringLiteral("Ploxen is finishing the model already on this computer.")
                               : QStringLiteral("Ploxen is downloading your selected model.");
    case LocalLLMStatus::Kind::warming:
        return QStringLiteral("Ploxen is getting your selected model ready.");
    case LocalLLMStatus::Kind::error:
    case LocalLLMStatus::Kind::notLoaded:
    case LocalLLMStatus::Kind::ready:
        return {};
    }
    return {};
}

double overallSetupProgress(const LocalTranscriptionSetupSnapshot& snapshot, const LocalLLMStatus& targetModel)
{
    if (!snapshot.isReady()) {
        double value = 0;
        using K = LocalTranscriptionSetupState::Kind;
        switch (snapshot.state.kind()) {
        case K::downloadingAssets:
            value = 0.05 + 0.63 * share(snapshot.state.progress());
            break;
        case K::verifyingAssets:
            value = 0.68 + 0.14 * share(snapshot.state.progress());
            break;
        case K::initializingRuntime:
            value = 0.82 + 0.12 * share(snapshot.state.progress());
            break;
        case K::failed:
            value = 0;
            break;
        case K::missingAssets:
            value = 0.03;
            break;
        case K::ready:
            value = 0.94;
            break;
        }
        return std::clamp(value, 0.03, 0.94);
    }
    double m = 0;
    switch (targetModel.kind) {
    case LocalLLMStatus::Kind::ready:
        return 1.0;
    case LocalLLMStatus::Kind::loading:
        m = 0.12 + 0.72 * share(targetModel.progress);
        break;
    case LocalLLMStatus::Kind::warming:
        m = 0.84 + 0.14 * share(targetModel.progress);
        break;
    case LocalLLMStatus::Kind::error:
        m = 0;
        break;
    case LocalLLMStatus::Kind::notLoaded:
        m = 0.04;
        break;
    }
    return std::clamp(0.88 + 0.12 * m, 0.88, 0.995);
}

int wholePercent(double fraction)
{
    // 0.82 + 0.12 × 0.5 is 0.8799999… in binary: a tiny allowance keeps it at 88.
    return int(std::floor(fraction * 100.0 + 1e-6));
}

QString modelSizeLine(LocalLLMModel model)
{
    return (model == LocalLLMModel::qwen3_5_08b_4bit ? QStringLiteral("Fast local balance • ~") : QStringLiteral("Default quality local • ~"))
           + QString::number(estimatedSizeMB(model)) + QStringLiteral(" MB");
}

}  // namespace OnboardingEngineSetupPolicy

LocalLLMStatus EngineSetupInputs::targetStatus() const
{
    const auto found = modelStatuses.find(targetModel);
    return found == modelStatuses.end() ? LocalLLMStatus::notLoaded() : found->second;
}

EngineSetupDerived EngineSetupDerived::from(const EngineSetupInputs& in)
{
    namespace P = OnboardingEngineSetupPolicy;
    using State = EngineSetupPresentationState;
    EngineSetupDerived out;
    const LocalLLMStatus target = in.targetStatus();

    out.setupInProgress = P::isSetupInProgress(in.engineSetupRequested, in.hasActiveTask, in.isDownloadingTranscriptionModel,
                                               in.snapshot, in.modelStatuses);
    if (target.kind == LocalLLMStatus::Kind::error
        && (!target.message.trimmed().isEmpty() || target.failure != SetupFailureKind::unknown)) {
        out.localModelIssue = P::issueFor(target.failure);
        out.localModelErrorText = P::localModelErrorText(*out.localModelIssue);
    }
    out.localStatusHint = P::localStatusHint(target, in.targetModelDownloaded);

    const bool kept = in.transcriptionModelError && !in.transcriptionModelError->text.trimmed().isEmpty();
    if (in.engineSetupRequested) {
        if (kept)
            out.transcriptionFailure = in.transcriptionModelError;
        else if (in.snapshot.isFailure()) {
            const SetupFailureKind failure = in.snapshot.state.failure();
            if (failure == SetupFailureKind::unknown && in.snapshot.state.message().trimmed().isEmpty())
                out.transcriptionFailure = EngineSetupError{P::kBlankTranscriptionFailureText, EngineSetupIssue::temporary};
            else {
                const EngineSetupIssue issue = P::issueFor(failure);
                out.transcriptionFailure = EngineSetupError{P::transcriptionErrorText(issue, in.snapshot.cachePresent), issue};
            }
        }
    }
    out.transcriptionHasTerminalFailure =
        P::isTerminalTranscriptionFailure(in.snapshot.isFailure(), kept, in.transcriptionInitInFlight);
    // Asked for, nothing running, nothing failed, and the files still missing: nothing will make
    // progress by itself, so the step offers a retry (and the cloud) instead of waiting.
    if (in.engineSetupRequested && !out.transcriptionFailure && !in.hasActiveTask && !in.isDownloadingTranscriptionModel
        && !in.transcriptionInitInFlight
        && in.snapshot.state.kind() == LocalTranscriptionSetupState::Kind::missingAssets) {
        out.transcriptionFailure = EngineSetupError{P::kBlankTranscriptionFailureText, EngineSetupIssue::temporary};
        out.transcriptionHasTerminalFailure = true;
    }

    out.overallSetupProgress = P::overallSetupProgress(in.snapshot, target);

    auto derive = [&]() -> State {
        if (in.snapshot.isReady() && target.isReady())
            return State::ready();
        if (!in.engineSetupRequested)
            return State::idleSelection();
        if (out.transcriptionHasTerminalFailure)
            return State::needsAttention(out.transcriptionFailure ? out.transcriptionFailure->issue : EngineSetupIssue::temporary);
        if (!in.snapshot.isReady()) {
            using K = LocalTranscriptionSetupState::Kind;
            const auto byIssue = [](EngineSetupIssue issue) {
                return issue == EngineSetupIssue::temporary ? State::initializingRuntime(std::nullopt) : State::needsAttention(issue);
            };
            switch (in.snapshot.state.kind()) {
            case K::downloadingAssets:
                return State::downloadingAssets(in.snapshot.state.progress());
            case K::verifyingAssets:
                return State::verifyingAssets(in.snapshot.state.progress());
            case K::initializingRuntime:
                return State::initializingRuntime(in.snapshot.state.progress());
            case K::failed:
                return byIssue(P::issueFor(in.snapshot.state.failure()));
            case K::missingAssets:
                return out.transcriptionFailure ? byIssue(out.transcriptionFailure->issue) : State::startingDownload();
            case K::ready:
                break;
            }
        }
        if (target.kind == LocalLLMStatus::Kind::loading || target.kind == LocalLLMStatus::Kind::warming)
            return State::preparingLocalModel(target.progress);
        if (out.localModelIssue)
            return State::needsAttention(*out.localModelIssue);
        if (!in.hasActiveTask)
            return State::idleSelection();
        return State::preparingLocalModel(target.progressValue().value_or(0.0));
    };
    out.presentationState = derive();
    return out;
}

}  // namespace ploxen
