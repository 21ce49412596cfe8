#pragma once

// Whether one tool result proves that a file-opening tool really opened its target. Pure; a value
// of the wrong type counts as missing, and nothing is logged.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace ploxen::AssistantOpenProof {

bool hasSuccessfulOpenProof(const QJsonObject& result, const QString& toolName);

// A string that is not blank, trimmed.
std::optional<QString> stringValue(const QJsonValue& value);
// true, a non-zero number, or "true"/"1"/"yes" (trimmed, any case) read true; false, zero or
// "false"/"0"/"no" read false; anything else reads neither.
std::optional<bool> boolValue(const QJsonValue& value);

}  // namespace ploxen::AssistantOpenProof
