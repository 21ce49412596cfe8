#pragma once

#include "platform/Clock.h"

#include <QHash>
#include <QList>
#include <QUuid>

#include <optional>

namespace ploxen {

// One live-preview recognition request that is still running.
struct SonvaleASRPreviewRequestActivity {
    QUuid requestID;
    QUuid cycleID;
    SteadyTime startedAt;

    bool operator==(const SonvaleASRPreviewRequestActivity&) const = default;
};

// The on-device recognition requests of the running dictations: live-preview requests by cycle
// and the cycles of started final requests, with the rules that match a final request's callbacks
// to its latency attempt and the overlap of preview requests with the final one. A plain value:
// only the latency recorder holds one, on the main thread.
class SonvaleASRRequestScopeState {
public:
    explicit SonvaleASRRequestScopeState(QUuid currentPreviewCycleID = QUuid::createUuid());

    // The cycle given to preview requests that carry none.
    QUuid currentPreviewCycleID() const { return currentPreviewCycleID_; }
    void beginPreviewCycle() { currentPreviewCycleID_ = QUuid::createUuid(); }

    // Stores the request under `id` (replacing an earlier entry), in `cycleID` or else the current
    // preview cycle.
    void registerPreviewRequest(const QUuid& id, SteadyTime startedAt, const std::optional<QUuid>& cycleID);
    std::optional<SonvaleASRPreviewRequestActivity> removePreviewRequest(const QUuid& id);
    // The running preview requests of `cycleID`, or of every cycle without one; no order.
    QList<SonvaleASRPreviewRequestActivity> previewRequests(const std::optional<QUuid>& cycleID) const;
    // For every running preview request of `cycleID`: the time from the later of `finalStartedAt`
    // and its own start until `completedAt`, in rounded milliseconds and at least 0, summed.
    qint64 overlapMilliseconds(const std::optional<QUuid>& cycleID, SteadyTime finalStartedAt, SteadyTime completedAt) const;
    // One request's share of that sum.
    static qint64 overlapTerm(SteadyTime previewStartedAt, SteadyTime finalStartedAt, SteadyTime completedAt);

    void registerFinalRequest(const QUuid& id, const QUuid& cycleID) { finalRequestCycles_.insert(id, cycleID); }
    std::optional<QUuid> removeFinalRequestCycle(const QUuid& id);

    // False only when both cycles are known and differ.
    static bool acceptsFinalRequestStart(const std::optional<QUuid>& authoritativeCycleID, const std::optional<QUuid>& requestCycleID);
    // Whether a final completion or failure belongs to the attempt that expects
    // `expectedRequestID` in `expectedCycleID`.
    static bool acceptsFinalCallback(const std::optional<QUuid>& expectedRequestID, const std::optional<QUuid>& expectedCycleID,
                                     const QUuid& callbackRequestID, const std::optional<QUuid>& callbackCycleID);

private:
    QUuid currentPreviewCycleID_;
    QHash<QUuid, SonvaleASRPreviewRequestActivity> previewRequests_;
    QHash<QUuid, QUuid> finalRequestCycles_;
};

}  // namespace ploxen
