#pragma once

// The values one completion fixes as it goes, from the entry to the hand-over. Private to the
// completion driver's files.

#include "delivery/RecentExternalDictationContext.h"
#include "dictation/DictationProcessingRequest.h"
#include "dictation/completion/CompletionHandOffs.h"
#include "dictation/completion/TranscriptionCompletionCoordinator.h"
#include "platform/Clock.h"
#include "records/DeliveryResults.h"
#include "records/DictationFormatting.h"
#include "records/PolishSettings.h"
#include "speech/PloxenTranscriptionResult.h"
#include "text/PolishPolicyServices.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

struct TranscriptionCompletionRun {
    PloxenTranscriptionResult result;
    DictationCycleID cycleID;
    TranscriptionCompletionSnapshot snapshot;
    bool recordHistory = true;
    PolishLevel effectivePolishLevel = PolishLevel::medium;
    bool autoInject = true;
    ThoughtAwareDictationAnalysis thoughtAware;
    SteadyTime preflightStartedAt{};

    // Command preflight and routing.
    bool externalSelectionAtPress = false;
    // That selection's text, when there was one.
    QString externalSelectionText;
    CompletionHandOffs::CommandPreflight preflight;
    CompletionHandOffs::CommandRouting routing;
    SteadyTime routingEndedAt{};
    int wordCount = 0;
    DictationCleanupTrigger cleanupTrigger = DictationCleanupTrigger::none;
    bool longCleanupTrigger = false;
    bool minimalProcessingCandidate = false;
    bool notchOwnsResearchStatus = false;

    // Route inputs and plan.
    bool utilityDispatch = false;
    bool mixedUtilityBlock = false;
    CloudDictationPostProcessingMode cloudPostProcessingMode = CloudDictationPostProcessingMode::balanced;
    bool cloudCleanup = false;
    std::optional<CloudDictationCleanupRoute> cloudCleanupRoute;
    DictationFormattingDecision formattingDecision;
    bool smartFormatting = false;
    bool thoughtAwareSmart = false;
    bool localLongCleanup = false;
    bool ultraFast = false;
    bool forceFast = false;
    bool requiresModel = false;
    DictationRoutePlan routePlan;
    std::optional<RecentExternalDictationContext> recentContext;
    std::optional<std::pair<QString, QString>> laterDecisionReplacement;

    // Processing request.
    bool plainWithoutCoding = false;
    PersonalVocabulary corrections;
    PersonalVocabulary dictionary;
    std::optional<DictationProcessingRequest> request;
    SteadyTime processingSnapshotAt{};

    // Fast path, hand-over and history.
    std::optional<QUuid> historyEntryId;
    std::optional<DictationProcessingResult> processing;
    std::optional<QString> preCleanupText;
    bool editorReleased = false;
    std::optional<QString> guardedFinalText;
    std::optional<TextDeliveryResult> deliveryResult;
};

// The words History keeps as what was heard: the recogniser's own where the marks and symbols
// written for spoken words are all that made the transcript differ ("fünfundzwanzig Euro", not
// "fünfundzwanzig €"); the transcript where anything else changed it.
inline QString heardWords(const TranscriptionCompletionRun& run)
{
    if (run.result.heardText && run.result.text.trimmed() == run.snapshot.rawText) {
        const QString heard = run.result.heardText->trimmed();
        if (!heard.isEmpty())
            return heard;
    }
    return run.snapshot.rawText;
}

}  // namespace ploxen
