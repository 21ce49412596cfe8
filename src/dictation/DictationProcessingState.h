#pragma once

// The processing state after a recording: lifecycle stage, the reason given with its last change,
// the pending job and the input mode being transcribed. A stage change is copied into the pending
// job, so the job's stage always follows the cycle's. The recording cycle applies these on the main
// thread and then writes the log line and the health file the change reports.

#include "dictation/DictationFailure.h"
#include "dictation/DictationLifecycleStage.h"
#include "dictation/InputMode.h"
#include "dictation/PendingTranscriptionJob.h"

#include <optional>

namespace ploxen {

struct DictationProcessingState {
    DictationLifecycleStage stage = DictationLifecycleStage::idle;
    std::optional<DictationFailureReason> failureReason;
    std::optional<PendingTranscriptionJob> pendingTranscriptionJob;
    std::optional<InputMode> activeTranscriptionInputMode;

    // Stores the stage and reason (no reason clears the old one) and moves the pending job along.
    void setStage(DictationLifecycleStage newStage, const std::optional<DictationFailureReason>& reason);
    // Clears the job and the active mode and returns to idle without a reason. (The caller also
    // stops the heartbeat first.)
    void resetPendingProcessing();

    friend bool operator==(const DictationProcessingState&, const DictationProcessingState&) = default;
};

}  // namespace ploxen
