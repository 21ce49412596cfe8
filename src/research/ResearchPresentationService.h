#pragma once

// The research user-interface session steps of the delegate.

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
    virtual void markResearchPresenting(const QUuid& /*sessionId*/) {}
    virtual void finishResearchUISession(const QUuid& /*sessionId*/, bool /*failed*/, bool /*forceFinish*/) {}
};

}  // namespace ploxen
