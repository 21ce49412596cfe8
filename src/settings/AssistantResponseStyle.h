#pragma once

#include <QJsonValue>
#include <QString>

#include <array>
#include <optional>

namespace ploxen {

// How the assistant words its replies.
enum class AssistantResponseStyle { friendly, professional };

constexpr std::array<AssistantResponseStyle, 2> kAllAssistantResponseStyles{AssistantResponseStyle::friendly,
                                                                             AssistantResponseStyle::professional};

// The raw value, also the style's id: "friendly" or "professional".
QString toString(AssistantResponseStyle style);
// Exactly a raw value (case included); none for anything else.
std::optional<AssistantResponseStyle> assistantResponseStyleFromString(const QString& raw);

namespace AssistantResponseStyles {
// What the settings picker shows.
QString displayName(AssistantResponseStyle style);
// The line the assistant adds to the instructions of its replies.
QString promptHint(AssistantResponseStyle style);
// JSON form: the raw value text.
QJsonValue toJson(AssistantResponseStyle style);
std::optional<AssistantResponseStyle> fromJson(const QJsonValue& value);
}  // namespace AssistantResponseStyles

}  // namespace ploxen
