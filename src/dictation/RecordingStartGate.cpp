#include "dictation/RecordingStartGate.h"

namespace ploxen {

RecordingStartGateRequest RecordingStartGateRequest::make(InputMode mode, RecordingTriggerSource trigger)
{
    RecordingStartGateRequest request;
    request.isDictationMode = mode == InputMode::dictation;
    request.isCommandMode = mode == InputMode::translate || mode == InputMode::aiCommand || mode == InputMode::agentCommand;
    request.isHotkeyTrigger = trigger == RecordingTriggerSource::hotkey;
    return request;
}

RecordingStartGateOutcome RecordingStartGateOutcome::rejectPipelineBusy(bool resetCommandState)
{
    RecordingStartGateOutcome outcome = of(Kind::rejectPipelineBusy);
    outcome.resetCommandState = resetCommandState;
    return outcome;
}

RecordingStartGateOutcome RecordingStartGateOutcome::queueProvider(EffectiveSTTProviderSnapshot provider)
{
    RecordingStartGateOutcome outcome = of(Kind::queueProvider);
    outcome.provider = std::move(provider);
    return outcome;
}

RecordingStartGateOutcome RecordingStartGateOutcome::start(EffectiveSTTProviderSnapshot provider, bool warmPreparingProvider,
                                                           bool warnAccessibility)
{
    RecordingStartGateOutcome outcome = of(Kind::start);
    outcome.provider = std::move(provider);
    outcome.warmPreparingProvider = warmPreparingProvider;
    outcome.warnAccessibility = warnAccessibility;
    return outcome;
}

namespace RecordingStartGateCoordinator {

RecordingStartGateOutcome evaluate(const RecordingStartGateRequest& request, const Operations& operations)
{
    if (operations.isRecording && operations.isRecording())
        return RecordingStartGateOutcome::rejectAlreadyRecording();
    if (operations.isPipelineBusy && operations.isPipelineBusy())
        return RecordingStartGateOutcome::rejectPipelineBusy(request.isCommandMode);

    bool warnAccessibility = false;
    if (request.isHotkeyTrigger && request.isDictationMode) {
        if (operations.microphonePermissionIsUndetermined && operations.microphonePermissionIsUndetermined())
            return RecordingStartGateOutcome::requestMicrophonePermission();
        warnAccessibility = operations.accessibilityIsTrusted && !operations.accessibilityIsTrusted();
    }

    EffectiveSTTProviderSnapshot snapshot;
    if (operations.providerSnapshot)
        snapshot = operations.providerSnapshot();
    else
        snapshot.status = STTProviderStatus::unavailable({});
    if (snapshot.status.isUsable())
        return RecordingStartGateOutcome::start(std::move(snapshot), false, warnAccessibility);
    if (request.isDictationMode && snapshot.status.isPreparing())
        return RecordingStartGateOutcome::start(std::move(snapshot), true, warnAccessibility);
    return RecordingStartGateOutcome::queueProvider(std::move(snapshot));
}

}  // namespace RecordingStartGateCoordinator

}  // namespace ploxen
