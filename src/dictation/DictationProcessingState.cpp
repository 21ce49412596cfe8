#include "dictation/DictationProcessingState.h"

namespace ploxen {

void DictationProcessingState::setStage(DictationLifecycleStage newStage,
                                        const std::optional<DictationFailureReason>& reason)
{
    stage = newStage;
    failureReason = reason;
    if (pendingTranscriptionJob)
        pendingTranscriptionJob = pendingTranscriptionJob->transitioning(newStage, reason);
}

void DictationProcessingState::resetPendingProcessing()
{
    pendingTranscriptionJob.reset();
    activeTranscriptionInputMode.reset();
    setStage(DictationLifecycleStage::idle, std::nullopt);
}

}  // namespace ploxen
