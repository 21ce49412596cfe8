/*
 * Turns intents into raw text and back, and tests payload flags.
 */
#include "agent/AssistantActionRequest.h"

namespace ploxen {

QString toString(AssistantActionIntent intent)
{
    return rawValueOf(intent);
}

std::optional<AssistantActionIntent> assistantActionIntentFromString(const QString& raw)
{
    return caseOfRawValue<AssistantActionIntent>(raw);
}

bool AssistantActionRequest::payloadFlagIsSet(const QString& key) const
{
    const auto found = payload.constFind(key);
    // The end check comes first because dereferencing the end iterator is undefined.
    return found != payload.constEnd() && *found == QLatin1String("true");
}

}  // namespace ploxen
