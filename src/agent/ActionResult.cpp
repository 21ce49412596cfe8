#include "agent/ActionResult.h"

#include "platform/RawValues.h"

#include <array>

namespace ploxen {

namespace {

constexpr std::array<std::pair<AssistantActionResultStatus, const char*>, 3> kStatuses{{
    {AssistantActionResultStatus::success, "success"},
    {AssistantActionResultStatus::failed, "failed"},
    {AssistantActionResultStatus::unavailable, "unavailable"},
}};

}  // namespace

QString toString(AssistantActionResultStatus status)
{
    return rawValue(kStatuses, status);
}

std::optional<AssistantActionResultStatus> assistantActionResultStatusFromString(const QString& raw)
{
    return caseForRawValue(kStatuses, raw);
}

}  // namespace ploxen
