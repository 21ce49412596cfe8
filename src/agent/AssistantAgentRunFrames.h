/*
 * Four separate runtime frames and an error entry, held as plain values; each frame owns its list
 * of sub-records (events, layers, anchors or candidates). References such as loop ids, pointers
 * and candidate ids are text rather than C++ pointers, so copying a frame leaves no tie to another
 * object's lifetime, but a reference may have no target. The error entry differs in that its id is
 * a QUuid filled in on construction.
 */
#pragma once

// The remaining frames of an agent run: the side-chain transcript, the context compaction report,
// the memory frame and the planner frame (all written by the runtime), and the answer's error
// entries (made by the result parser). Every value stays as supplied: counts need not match the
// lists beside them. JSON form in agent/AssistantPayloadCoding.h.

#include "platform/RecordIdentifier.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace ploxen {

struct AssistantAgentSidechainTranscriptEventPayload {
    qint64 index = 0;
    QString type;
    QString actor;
    QString status;
    QString summary;
    std::optional<QString> toolName;
    std::optional<QString> pointer;
    friend bool operator==(const AssistantAgentSidechainTranscriptEventPayload&, const AssistantAgentSidechainTranscriptEventPayload&) = default;
};

struct AssistantAgentSidechainTranscriptPayload {
    qint64 version = 0;
    QString transcriptId;
    QString source;
    // A link by text. Nothing in this type ties it to the loop frame carried by the same run, so
    // compare it with that frame's loopId before joining the two.
    QString loopId;
    qint64 eventCount = 0;
    qint64 maxEvents = 0;
    bool compacted = false;
    // Absent and 0 are different values and compare unequal. `compacted` is a separate flag that
    // this number does not set.
    std::optional<qint64> droppedEventCount;
    QList<AssistantAgentSidechainTranscriptEventPayload> events;
    friend bool operator==(const AssistantAgentSidechainTranscriptPayload&, const AssistantAgentSidechainTranscriptPayload&) = default;
};

struct AssistantAgentContextCompactionLayerPayload {
    QString id;
    QString title;
    QString status;
    QString summary;
    std::optional<QString> inputPointer;
    std::optional<QString> outputPointer;
    friend bool operator==(const AssistantAgentContextCompactionLayerPayload&, const AssistantAgentContextCompactionLayerPayload&) = default;
};

struct AssistantAgentContextCompactionPayload {
    qint64 version = 0;
    QString strategy;
    QString status;
    bool compacted = false;
    // Two independent numbers: a total of 900 beside a maximum of 500 is held as it is and does
    // not turn `compacted` on.
    qint64 totalToolResultBytes = 0;
    qint64 maxToolResultBytes = 0;
    QStringList preservedPointers;
    QList<AssistantAgentContextCompactionLayerPayload> layers;
    friend bool operator==(const AssistantAgentContextCompactionPayload&, const AssistantAgentContextCompactionPayload&) = default;
};

struct AssistantAgentMemoryAnchorPayload {
    qint64 index = 0;
    QString kind;
    QString summary;
    QString pointer;
    friend bool operator==(const AssistantAgentMemoryAnchorPayload&, const AssistantAgentMemoryAnchorPayload&) = default;
};

struct AssistantAgentMemoryFramePayload {
    qint64 version = 0;
    QString source;
    QString status;
    std::optional<QString> path;
    qint64 byteCount = 0;
    qint64 maxBytes = 0;
    // The path, digest and pointer can be absent independently, so finding one of them says
    // nothing about the other two.
    std::optional<QString> contentDigest;
    std::optional<QString> contentPointer;
    qint64 anchorCount = 0;
    QList<AssistantAgentMemoryAnchorPayload> anchors;
    QString summary;
    friend bool operator==(const AssistantAgentMemoryFramePayload&, const AssistantAgentMemoryFramePayload&) = default;
};

struct AssistantAgentPlannerCandidatePayload {
    QString id;
    QString title;
    QString status;
    double score = 0;
    QString selectedTool;
    QString executionLane;
    QString reason;
    QStringList evidence;
    friend bool operator==(const AssistantAgentPlannerCandidatePayload&, const AssistantAgentPlannerCandidatePayload&) = default;
};

struct AssistantAgentPlannerGuardrailsPayload {
    bool noHiddenToolDispatch = false;
    bool noModelFallbackForLocalActions = false;
    // A separate flag from requiresConfirmationForMutation in the loop frame's guardrails; setting
    // one does not change the other.
    bool confirmationRequiredForMutation = false;
    friend bool operator==(const AssistantAgentPlannerGuardrailsPayload&, const AssistantAgentPlannerGuardrailsPayload&) = default;
};

struct AssistantAgentPlannerFramePayload {
    qint64 version = 0;
    QString strategy;
    // Names a candidate by its id, not by its list position. It may be empty, match no entry or
    // match several, since unique ids are not enforced here, so a lookup needs a branch for
    // finding nothing.
    QString selectedCandidateId;
    qint64 candidateCount = 0;
    QList<AssistantAgentPlannerCandidatePayload> candidates;
    AssistantAgentPlannerGuardrailsPayload guardrails;
    friend bool operator==(const AssistantAgentPlannerFramePayload&, const AssistantAgentPlannerFramePayload&) = default;
};

struct AssistantAgentErrorPayload {
    // Filled in when an entry is built without an id, and part of equality: two entries with the
    // same message are unequal while their ids differ, whereas a copy keeps the id and compares
    // equal.
    QUuid id = freshRecordIdentifier();
    QString message;
    // Starts true, so whoever builds an error that a retry cannot help has to clear it explicitly.
    bool canRetry = true;
    friend bool operator==(const AssistantAgentErrorPayload&, const AssistantAgentErrorPayload&) = default;
};

}  // namespace ploxen
