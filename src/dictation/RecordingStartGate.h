#pragma once

// The one decision every request to start a recording passes before anything visible happens:
// ignore it (a recording runs), refuse it (the pipeline is still busy), ask for the microphone
// first, queue it until the speech provider is ready, or start it, perhaps on a provider that is
// still warming and perhaps with a warning that pasting will not be possible. The gate only
// decides; it reads the world through callbacks its caller binds and stops asking as soon as the
// answer is known.

#include "dictation/InputMode.h"
#include "speech/TranscriptionSnapshots.h"

#include <functional>
#include <optional>

namespace ploxen {

struct RecordingStartGateRequest {
    bool isDictationMode = false;
    // translate, aiCommand or agentCommand; a meeting is neither.
    bool isCommandMode = false;
    bool isHotkeyTrigger = false;

    static RecordingStartGateRequest make(InputMode mode, RecordingTriggerSource trigger);
    friend bool operator==(const RecordingStartGateRequest&, const RecordingStartGateRequest&) = default;
};

struct RecordingStartGateOutcome {
    enum class Kind {
        rejectAlreadyRecording,       // a duplicate of the running recording
        rejectPipelineBusy,           // the previous dictation is still being processed
        requestMicrophonePermission,  // the user was never asked for the microphone
        queueProvider,                // the start waits until the provider is ready
        start,
    };
    Kind kind = Kind::rejectAlreadyRecording;
    // rejectPipelineBusy: also clear the command state the press set up.
    bool resetCommandState = false;
    // queueProvider and start: the provider's snapshot.
    std::optional<EffectiveSTTProviderSnapshot> provider;
    // start: the provider is still preparing and is warmed in the background meanwhile.
    bool warmPreparingProvider = false;
    // start: the result will be copied, not pasted.
    bool warnAccessibility = false;

    static RecordingStartGateOutcome rejectAlreadyRecording() { return of(Kind::rejectAlreadyRecording); }
    static RecordingStartGateOutcome rejectPipelineBusy(bool resetCommandState);
    static RecordingStartGateOutcome requestMicrophonePermission() { return of(Kind::requestMicrophonePermission); }
    static RecordingStartGateOutcome queueProvider(EffectiveSTTProviderSnapshot provider);
    static RecordingStartGateOutcome start(EffectiveSTTProviderSnapshot provider, bool warmPreparingProvider,
                                           bool warnAccessibility);

    friend bool operator==(const RecordingStartGateOutcome&, const RecordingStartGateOutcome&) = default;

private:
    static RecordingStartGateOutcome of(Kind kind)
    {
        RecordingStartGateOutcome outcome;
        outcome.kind = kind;
        return outcome;
    }
};

namespace RecordingStartGateCoordinator {

// Called on the main thread, in the order of evaluation.
struct Operations {
    std::function<bool()> isRecording;
    // Processing, a provider transcription, a pending job or a queued start.
    std::function<bool()> isPipelineBusy;
    std::function<bool()> microphonePermissionIsUndetermined;
    std::function<bool()> accessibilityIsTrusted;
    std::function<EffectiveSTTProviderSnapshot()> providerSnapshot;
};

// Already recording, then busy, then (hotkey dictation only) the microphone prompt and the
// accessibility warning, then the provider: usable starts, preparing starts a dictation only,
// anything else queues. A missing callback answers as an idle, trusted system with no provider.
RecordingStartGateOutcome evaluate(const RecordingStartGateRequest& request, const Operations& operations);

}  // namespace RecordingStartGateCoordinator

}  // namespace ploxen
