#pragma once

// A routed assistant action: what the router built from user text and what it executes. The
// agent command flow reads only the payload; execution mode, resolved feature, result kind and
// file operation join the record with the assistant's payload model.

#include <QMap>
#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

enum class AssistantActionIntent {
    createNote,
    moveNoteToDrawer,
    createTask,
    createReminder,
    createCalendarEvent,
    startWorkTimer,
    pauseWorkTimer,
    resumeWorkTimer,
    stopWorkTimer,
    runAIResearch,
    openRecentMeeting,
    agentCapabilitiesOverview,
    agentWorkflow,
};

QString toString(AssistantActionIntent intent);  // the case name
std::optional<AssistantActionIntent> assistantActionIntentFromString(const QString& raw);

struct AssistantActionRequest {
    QUuid id;
    AssistantActionIntent intent = AssistantActionIntent::agentWorkflow;
    QString title;
    QString details;
    QMap<QString, QString> payload;
    bool requiresConfirmation = false;
    std::optional<QString> clarificationPrompt;
    bool isPartial = false;

    // A payload flag is set only when its value is exactly "true"; a missing key, "TRUE" or
    // "yes" is not set.
    bool payloadFlagIsSet(const QString& key) const;

    friend bool operator==(const AssistantActionRequest&, const AssistantActionRequest&) = default;
};

}  // namespace ploxen
