#pragma once

// A thumbs vote on an assistant answer, with at most one reason chip, becomes three things: a
// feedback entry (rating 5 or 2, the answer's description as its diagnostics) stored and
// uploaded by the feedback manager, a step of the account's answer profile, and an event in the
// assistant's memory. Nothing is recorded while signed out or for a message no longer stored.
// Main thread.

#include "assistant/AssistantFeedbackVocabulary.h"
#include "assistant/AssistantMemoryRecords.h"
#include "records/FeedbackEntry.h"
#include "settings/AccountDataScope.h"

#include <QMap>

#include <functional>

namespace ploxen {

class AssistantFeedbackTelemetry {
public:
    struct Operations {
        std::function<AccountDataLease()> currentLease;
        // The stored message with this id, if it is still stored.
        std::function<std::optional<AssistantChatMessage>(const QUuid&)> storedMessage;
        std::function<void(FeedbackEntry)> submitFeedback;
        std::function<void(AssistantFeedbackVote, std::optional<AssistantFeedbackReason>, AssistantFeedbackContext, AccountDataLease)> registerVote;
        std::function<void(QString source, QString title, QString body, QMap<QString, QString> metadata)> recordEvent;
        // "friendly" or "professional".
        std::function<QString()> responseStyle;
        // The raw values of the capabilities the connected connectors offer now.
        std::function<QStringList()> connectorCapabilities;
        std::function<QDateTime()> now;
    };

    explicit AssistantFeedbackTelemetry(Operations operations) : ops_(std::move(operations)) {}

    void submit(const AssistantChatMessage& message, AssistantFeedbackVote vote, std::optional<AssistantFeedbackReason> reason,
                bool hasStructuredSummary, bool hasChecklist, bool hasBullets);

    AssistantFeedbackContext buildContext(const AssistantChatMessage& message, bool hasStructuredSummary, bool hasChecklist, bool hasBullets) const;
    // Compact JSON: vote, reason (when given), context, recordedAt (seconds since 2001).
    QString makePayload(AssistantFeedbackVote vote, std::optional<AssistantFeedbackReason> reason, const AssistantFeedbackContext& context) const;

private:
    Operations ops_;
};

}  // namespace ploxen
