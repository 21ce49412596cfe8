#pragma once

// The research user-interface session steps of the delegate (ResearchUISession); these defaults
// show and change nothing.

#include "records/NotchCommandKind.h"
#include "research/ResearchRecords.h"

#include <QUuid>

#include <optional>

namespace ploxen {

struct ResearchAnswerProgress;
struct ResearchExecutionProgress;

class ResearchPresentationService {
public:
    virtual ~ResearchPresentationService() = default;
    virtual void handleResearchAnswerProgress(const ResearchAnswerProgress& /*progress*/, bool /*notchOwnsResearchStatus*/) {}
    virtual void handleResearchExecutionProgress(const ResearchExecutionProgress& /*progress*/,
                                                 ResearchIntentKind /*intentKind*/, bool /*showOverlayStatus*/,
                                                 const std::optional<QUuid>& /*researchSessionID*/,
                                                 bool /*structuredNews*/)
    {
    }
    virtual void beginResearchUISession(const QUuid& /*sessionId*/, NotchCommandKind /*mode*/,
                                        const std::optional<QUuid>& /*token*/, bool /*overlayOnly*/)
    {
    }
    virtual void markResearchClarifying(const QUuid& /*sessionId*/) {}
    virtual void presentResearchStartStatus(const ResearchIntent& /*intent*/, const std::optional<QUuid>& /*sessionId*/,
                                            bool /*notchOwnsResearchStatus*/)
    {
    }
    virtual void markResearchPresenting(const QUuid& /*sessionId*/) {}
    virtual void finishResearchUISession(const QUuid& /*sessionId*/, bool /*failed*/, bool /*forceFinish*/) {}
    // Ends the research session, or with none every AI surface, at once.
    virtual void forceFinalizeResearchCycleIfNeeded(bool /*failed*/, const QString& /*reason*/) {}
    // Calls off the hand-back of the presentation a finished session has pending, if any.
    virtual void cancelPendingResearchOwnerTransition(const QString& /*reason*/) {}
};

}  // namespace ploxen
