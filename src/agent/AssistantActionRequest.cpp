#include "agent/AssistantActionRequest.h"

#include "platform/RawValues.h"

#include <array>

namespace ploxen {

namespace {

constexpr std::array<std::pair<AssistantActionIntent, const char*>, 13> kIntents{{
    {AssistantActionIntent::createNote, "createNote"},
    {AssistantActionIntent::moveNoteToDrawer, "moveNoteToDrawer"},
    {AssistantActionIntent::createTask, "createTask"},
    {AssistantActionIntent::createReminder, "createReminder"},
    {AssistantActionIntent::createCalendarEvent, "createCalendarEvent"},
    {AssistantActionIntent::startWorkTimer, "startWorkTimer"},
    {AssistantActionIntent::pauseWorkTimer, "pauseWorkTimer"},
    {AssistantActionIntent::resumeWorkTimer, "resumeWorkTimer"},
    {AssistantActionIntent::stopWorkTimer, "stopWorkTimer"},
    {AssistantActionIntent::runAIResearch, "runAIResearch"},
    {AssistantActionIntent::openRecentMeeting, "openRecentMeeting"},
    {AssistantActionIntent::agentCapabilitiesOverview, "agentCapabilitiesOverview"},
    {AssistantActionIntent::agentWorkflow, "agentWorkflow"},
}};

}  // namespace

QString toString(AssistantActionIntent intent)
{
    return rawValue(kIntents, intent);
}

std::optional<AssistantActionIntent> assistantActionIntentFromString(const QString& raw)
{
    return caseForRawValue(kIntents, raw);
}

bool AssistantActionRequest::payloadFlagIsSet(const QString& key) const
{
    const auto found = payload.constFind(key);
    return found != payload.constEnd() && *found == QLatin1String("true");
}

}  // namespace ploxen
