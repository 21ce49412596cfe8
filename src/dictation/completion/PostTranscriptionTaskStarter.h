#pragma once

// The hand-over of a dictation that needs a language model or an intent's work: the completion
// driver has planned it, written its history entry and rolled back any live preview; the
// post-transcription task runs the clean-up or the intent, delivers, updates the history entry by
// its id and ends the cycle. Without that task the default starter takes nothing, and the driver
// ends the cycle saying the processing is unavailable. Main thread.

#include "delivery/RecentExternalDictationContext.h"
#include "dictation/DictationCycle.h"
#include "dictation/DictationProcessingRequest.h"
#include "dictation/PendingTranscriptionJob.h"
#include "dictation/completion/CompletionHandOffs.h"
#include "input/capture/CapturedTextSnapshot.h"
#include "records/DictationFormatting.h"
#include "records/PolishSettings.h"
#include "settings/AccountDataScope.h"
#include "speech/PloxenTranscriptionResult.h"
#include "text/PolishPolicyServices.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

struct PostTranscriptionTaskRequest {
    DictationCycleID cycleID;
    AccountDataLease accountLease;
    // Cancelled when a newer task replaces this one.
    CancellationToken token;
    std::optional<QUuid> sentenceSessionID;
    PloxenTranscriptionResult result;
    QString text;  // the trimmed transcript
    DictationJobInputMode mode = DictationJobInputMode::dictation;
    // The polish level setting, and the level after the minimum is enforced for command modes
    // (when the setting that enforces it is on).
    PolishLevel polishLevel = PolishLevel::medium;
    PolishLevel effectivePolishLevel = PolishLevel::medium;
    bool enforceMinimumPolishLevel = false;
    bool autoInject = true;
    // The user lets a command's result made from the selected text replace it at once; otherwise
    // such a result is previewed and the selection stays.
    bool instantSelectedTextRewriteEnabled = false;
    CompletionHandOffs::CommandRouting routing;
    bool isThoughtAwareSmartDictation = false;
    bool shouldPreferSmartStructuredDictation = false;
    bool shouldRunLocalLongCleanup = false;
    bool shouldBlockMixedThoughtAwareUtility = false;
    bool notchOwnsResearchStatus = false;
    // The selection taken at the key press, as text and as a snapshot with its source.
    std::optional<QString> capturedSelection;
    std::optional<CapturedTextSnapshot> capturedSelectionSnapshot;
    DictationProcessingRequest processingRequest;
    DictationProcessingResult processingResult{DictationProcessingRequest{}};
    std::optional<QUuid> historyEntryId;
    // The word-deletion editor's shortened transcript for the clean-up routes.
    std::optional<QString> preCleanupText;
    std::optional<RecentExternalDictationContext> recentExternalDictationContext;
    // A later decision's replacement of recently delivered text: the expected visible text and its
    // replacement.
    std::optional<std::pair<QString, QString>> laterDecisionReplacement;
    // A clean-up trigger still stands, and the automatic cloud clean-up runs for this transcript:
    // either keeps the clean-up road open although polishing is off.
    bool hasActiveCleanupTrigger = false;
    bool runsAutomaticCloudCleanup = false;
    // The transcript carries a utility intent; it may be written to history and learned from.
    bool hasUtilityIntent = false;
    bool allowsTranscriptPersistence = true;
    // The user's output-mode setting when the transcript was routed.
    OutputMode outputMode = OutputMode::rewrite;
    // Why a long clean-up runs, and the formatting decision the smart routes finalise with.
    DictationCleanupTrigger cleanupTrigger = DictationCleanupTrigger::none;
    DictationFormattingDecision formattingDecision;
};

class PostTranscriptionTaskStarter {
public:
    virtual ~PostTranscriptionTaskStarter() = default;
    // Starts the task; true when it took the dictation (it then ends the cycle).
    virtual bool start(const PostTranscriptionTaskRequest& /*request*/) { return false; }
};

}  // namespace ploxen
