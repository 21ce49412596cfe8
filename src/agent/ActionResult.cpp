/*
 * Converts action statuses to their raw strings and back, both directions using the header's
 * single table.
 */
#include "agent/ActionResult.h"

namespace ploxen {

QString toString(AssistantActionResultStatus status)
{
    return rawValueOf(status);
}

std::optional<AssistantActionResultStatus> assistantActionResultStatusFromString(const QString& raw)
{
    return caseOfRawValue<AssistantActionResultStatus>(raw);
}

}  // namespace ploxen
