#pragma once

// The display form of one finished agent answer: error cards, tool traces, confirmations of
// changes the agent made, file cards and the answer text, in that order, with the run's
// orchestration frames.

#include "agent/AgentStep.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

struct AgentResultItem {
    enum class Kind { markdown, fileResult, toolTrace, actionConfirmation, error };

    Kind kind = Kind::markdown;
    QUuid id = QUuid::createUuid();
    QString text;                  // markdown: the answer; error: the message
    QString name;                  // fileResult
    QString path;                  // fileResult
    std::optional<qint64> size;    // fileResult
    std::optional<QDateTime> modified;  // fileResult
    QString toolName;              // toolTrace
    QString friendlyName;          // toolTrace; actionConfirmation: the action
    std::optional<QString> args;   // toolTrace
    std::optional<QString> result; // toolTrace
    bool isError = false;          // toolTrace
    QString detail;                // actionConfirmation
    bool undoAvailable = false;    // actionConfirmation
    bool canRetry = true;          // error

    friend bool operator==(const AgentResultItem&, const AgentResultItem&) = default;
};

struct AgentDisplayResult : AssistantAgentOrchestrationFrames {
    QString query;
    QList<AgentResultItem> items;
    QString rawMarkdown;
    QList<AgentStep> steps;

    friend bool operator==(const AgentDisplayResult&, const AgentDisplayResult&) = default;
};

enum class AgentErrorCategory { network, backendDown, toolMissing, rateLimit, generic };

namespace AgentErrorCategories {

// The category an agent error message falls in, by its phrases; none when no rule matches.
std::optional<AgentErrorCategory> classify(const QString& message);
// Only a missing tool is not worth a retry.
inline bool canRetry(AgentErrorCategory category) { return category != AgentErrorCategory::toolMissing; }

}  // namespace AgentErrorCategories

namespace AgentResultParser {

// The display result of a finished run. The file cards found in the steps and the final text go
// between the tool items and the answer. Reads the file system for them; any thread.
AgentDisplayResult parse(const QString& query, const QList<AgentStep>& steps, const QString& finalText);
// The destination folder name for a group title: "/" and ":" become "-", blanks trimmed. None
// when what is left could not name a new folder of its own: empty, "." or "..", a hidden name
// (leading "."), or one holding control characters.
std::optional<QString> safeFolderName(const QString& title);
// A write that only looks at a folder ("scanning folder", …) is shown as a trace, not a change.
bool isLowValueActionConfirmationTitle(const QString& title);

}  // namespace AgentResultParser

}  // namespace ploxen
