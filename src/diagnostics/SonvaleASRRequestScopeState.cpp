/*
 * Tracks recognition requests in two separate hash tables, one for previews and one for final
 * request cycles, and settles by ID whether a final request's events belong to the attempt being
 * measured. Registering adds an entry and the matching remove call takes it out and hands it back,
 * so a second removal of the same ID yields nothing. The overlap sum covers just the previews
 * still registered when it is computed, so a preview removed earlier adds nothing.
 */
#include "diagnostics/SonvaleASRRequestScopeState.h"

#include "diagnostics/LatencySpan.h"

#include <algorithm>

namespace ploxen {

SonvaleASRRequestScopeState::SonvaleASRRequestScopeState(QUuid currentPreviewCycleID)
    : currentPreviewCycleID_(currentPreviewCycleID)
{
}

void SonvaleASRRequestScopeState::registerPreviewRequest(const QUuid& id, SteadyTime startedAt, const std::optional<QUuid>& cycleID)
{
    previewRequests_.insert(id, SonvaleASRPreviewRequestActivity{id, cycleID.value_or(currentPreviewCycleID_), startedAt});
}

std::optional<SonvaleASRPreviewRequestActivity> SonvaleASRRequestScopeState::removePreviewRequest(const QUuid& id)
{
    const auto found = previewRequests_.constFind(id);
    if (found == previewRequests_.constEnd())
        return std::nullopt;
    // Copied before the erase, which destroys the entry and invalidates the iterator.
    SonvaleASRPreviewRequestActivity activity = *found;
    previewRequests_.erase(found);
    return activity;
}

QList<SonvaleASRPreviewRequestActivity> SonvaleASRRequestScopeState::previewRequests(const std::optional<QUuid>& cycleID) const
{
    QList<SonvaleASRPreviewRequestActivity> out;
    for (const SonvaleASRPreviewRequestActivity& activity : previewRequests_) {
        if (!cycleID || activity.cycleID == *cycleID)
            out << activity;
    }
    return out;
}

qint64 SonvaleASRRequestScopeState::overlapTerm(SteadyTime previewStartedAt, SteadyTime finalStartedAt, SteadyTime completedAt)
{
    // With a final start at 100 ms and completion at 250 ms, a preview begun at 40 ms counts 150
    // ms and one begun at 180 ms counts 70 ms.
    return LatencySpan::milliseconds(std::max(finalStartedAt, previewStartedAt), completedAt);
}

qint64 SonvaleASRRequestScopeState::overlapMilliseconds(const std::optional<QUuid>& cycleID, SteadyTime finalStartedAt,
                                                        SteadyTime completedAt) const
{
    qint64 sum = 0;
    // Previews running side by side each count in full, so the sum can exceed the elapsed time.
    for (const SonvaleASRPreviewRequestActivity& activity : previewRequests(cycleID))
        sum += overlapTerm(activity.startedAt, finalStartedAt, completedAt);
    return sum;
}

std::optional<QUuid> SonvaleASRRequestScopeState::removeFinalRequestCycle(const QUuid& id)
{
    const auto found = finalRequestCycles_.constFind(id);
    if (found == finalRequestCycles_.constEnd())
        return std::nullopt;
    const QUuid cycle = *found;
    finalRequestCycles_.erase(found);
    return cycle;
}

bool SonvaleASRRequestScopeState::acceptsFinalRequestStart(const std::optional<QUuid>& authoritativeCycleID,
                                                           const std::optional<QUuid>& requestCycleID)
{
    return !(authoritativeCycleID && requestCycleID && *authoritativeCycleID != *requestCycleID);
}

bool SonvaleASRRequestScopeState::acceptsFinalCallback(const std::optional<QUuid>& expectedRequestID,
                                                       const std::optional<QUuid>& expectedCycleID, const QUuid& callbackRequestID,
                                                       const std::optional<QUuid>& callbackCycleID)
{
    // With no request expected, the callback passes only if no cycle is expected either; its own
    // IDs are not looked at.
    if (!expectedRequestID)
        return !expectedCycleID;
    if (*expectedRequestID != callbackRequestID)
        return false;
    if (!expectedCycleID)
        return true;
    // An expected cycle must be confirmed, so a callback that carries none is refused even though
    // its request ID matched.
    if (!callbackCycleID)
        return false;
    return *expectedCycleID == *callbackCycleID;
}

}  // namespace ploxen
