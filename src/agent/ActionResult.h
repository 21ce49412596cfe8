#pragma once

#include "platform/RawValues.h"
#include "records/AssistantKnowledgeRecord.h"

#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace ploxen {

enum class AssistantActionResultStatus { success, failed, unavailable };

template <>
struct RawValueTable<AssistantActionResultStatus> {
    using E = AssistantActionResultStatus;
    static constexpr std::array<std::pair<E, const char*>, 3> table{{{E::success, "success"}, {E::failed, "failed"}, {E::unavailable, "unavailable"}}};
};

QString toString(AssistantActionResultStatus status);  // "success", "failed", "unavailable"
std::optional<AssistantActionResultStatus> assistantActionResultStatusFromString(const QString& raw);

// The result of an executed assistant action; `userMessage` is the text shown to the user.
struct ActionResult {
    AssistantActionResultStatus status = AssistantActionResultStatus::failed;
    QString userMessage;
    std::optional<QString> createdObjectRef;
    std::optional<QString> recoverySuggestion;
    // What an answer rests on (a lookup's web pages), in the order it cites them; empty for an
    // action.
    QList<AssistantSourceReference> sources {};

    static ActionResult success(QString message, std::optional<QString> createdObjectRef = std::nullopt)
    {
        return {AssistantActionResultStatus::success, std::move(message), std::move(createdObjectRef), std::nullopt};
    }
    static ActionResult failure(QString message, std::optional<QString> recoverySuggestion = std::nullopt)
    {
        return {AssistantActionResultStatus::failed, std::move(message), std::nullopt, std::move(recoverySuggestion)};
    }
    // Nothing the action could work on.
    static ActionResult unavailable(QString message, std::optional<QString> recoverySuggestion = std::nullopt)
    {
        return {AssistantActionResultStatus::unavailable, std::move(message), std::nullopt, std::move(recoverySuggestion)};
    }

    friend bool operator==(const ActionResult&, const ActionResult&) = default;
};

}  // namespace ploxen
