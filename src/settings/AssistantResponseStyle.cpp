/*
 * Converts a response style to and from its raw text and JSON, and gives its picker name and its
 * prompt line. One table serves both text directions, and the JSON functions go through them, so a
 * style written by toJson comes back from fromJson as the same style.
 */
#include "settings/AssistantResponseStyle.h"

#include "platform/RawValues.h"

namespace ploxen {

namespace {

// The size is written out, so a new style needs it raised along with a new row, and a case in both
// switches below.
constexpr std::array<std::pair<AssistantResponseStyle, const char*>, 2> kAssistantResponseStyleRawValues{{
    {AssistantResponseStyle::friendly, "friendly"},
    {AssistantResponseStyle::professional, "professional"},
}};

}  // namespace

QString toString(AssistantResponseStyle style)
{
    return rawValue(kAssistantResponseStyleRawValues, style);
}

std::optional<AssistantResponseStyle> assistantResponseStyleFromString(const QString& raw)
{
    return caseForRawValue(kAssistantResponseStyleRawValues, raw);
}

namespace AssistantResponseStyles {

QString displayName(AssistantResponseStyle style)
{
    switch (style) {
    case AssistantResponseStyle::friendly:
        return QStringLiteral("Friendly");
    case AssistantResponseStyle::professional:
        return QStringLiteral("Professional");
    }
    return {};
}

QString promptHint(AssistantResponseStyle style)
{
    switch (style) {
    case AssistantResponseStyle::friendly:
        return QStringLiteral("Use warm, casual, natural language. Sound like a helpful teammate, not a stiff assistant.");
    case AssistantResponseStyle::professional:
        return QStringLiteral("Use clear, polished language with concise structure, but still sound human and natural.");
    }
    return {};
}

QJsonValue toJson(AssistantResponseStyle style)
{
    return QJsonValue(toString(style));
}

std::optional<AssistantResponseStyle> fromJson(const QJsonValue& value)
{
    // A number or null ends here, since toString() would turn it into an empty text.
    if (!value.isString())
        return std::nullopt;
    return assistantResponseStyleFromString(value.toString());
}

}  // namespace AssistantResponseStyles

}  // namespace ploxen
