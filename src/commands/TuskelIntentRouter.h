#pragma once

// Asks a language model to classify a spoken agent request into one native operation of the
// application (find, open, move, rename, copy or edit files, open a folder or a web address,
// summarise or research into a file, organise a folder, a reminder, a note, a Shortcut) and turns
// its JSON answer into a plan the native tools can carry out. The plan keeps what the request
// named (source, destination, file type, web address), and every operation that changes or
// creates files or opens something asks the user to confirm first. No plan when the model is
// unreachable or answers anything else.

#include "agent/AgentVoiceControlPlan.h"
#include "commands/TextCommandRunner.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QJsonObject>
#include <QSet>
#include <QString>

#include <optional>

namespace ploxen::TuskelIntentRouter {

struct ParsedIntent {
    QString operation;
    std::optional<QString> target;
    std::optional<QString> source;
    std::optional<QString> destination;
    std::optional<QString> instruction;
    std::optional<QString> fileType;
    std::optional<QString> url;

    QJsonObject toJson() const;
    static std::optional<ParsedIntent> fromJson(const QJsonObject& object);
    friend bool operator==(const ParsedIntent&, const ParsedIntent&) = default;
};

const QSet<QString>& allowedOperations();
// The safety check a plan carries when the user must confirm it before it runs.
inline const QString kConfirmBeforeActing = QStringLiteral("confirm_with_user_before_acting");

QCoro::Task<std::optional<AgentVoiceControlPlan>> classify(TextCommandRunner& runner, QString utterance, bool hasSelection,
                                                           std::optional<QString> frontApp);
QString systemPrompt();
QString userPrompt(const QString& utterance, bool hasSelection, const std::optional<QString>& frontApp);
std::optional<QString> extractJSONObject(const QString& text);
std::optional<AgentVoiceControlPlan> planFromJSON(const QString& text);

}  // namespace ploxen::TuskelIntentRouter
