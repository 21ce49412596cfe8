#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace ploxen {

enum class AssistantActionResultStatus { success, failed, unavailable };

QString toString(AssistantActionResultStatus status);  // "success", "failed", "unavailable"
std::optional<AssistantActionResultStatus> assistantActionResultStatusFromString(const QString& raw);

// The result of an executed assistant action; `userMessage` is the text shown to the user.
struct ActionResult {
    AssistantActionResultStatus status = AssistantActionResultStatus::failed;
    QString userMessage;
    std::optional<QString> createdObjectRef;
    std::optional<QString> recoverySuggestion;

    static ActionResult success(QString message, std::optional<QString> createdObjectRef = std::nullopt)
    {
        return {AssistantActionResultStatus::success, std::move(message), std::move(createdObjectRef), std::nullopt};
    }
    static ActionResult failure(QString message, std::optional<QString> recoverySuggestion = std::nullopt)
    {
        return {AssistantActionResultStatus::failed, std::move(message), std::nullopt, std::move(recoverySuggestion)};
    }

    friend bool operator==(const ActionResult&, const ActionResult&) = default;
};

}  // namespace ploxen
