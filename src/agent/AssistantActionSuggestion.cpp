#include "agent/AssistantActionSuggestion.h"

#include "records/JsonCoding.h"

namespace ploxen {

AssistantActionSuggestion AssistantActionSuggestion::openWorkspaceDocument(QString title, QString promptTemplate, const QUuid& documentID)
{
    // The summary workspace's reference form; the agent layer does not reach the research
    // subsystem that owns it, so it is spelled here.
    const QString reference = QStringLiteral("summary_workspace_document:") + json::uuidString(documentID);
    return {QUuid::createUuid(), AssistantActionSuggestionType::openWorkspaceDocument, std::move(title), std::move(promptTemplate),
            reference, AssistantActionExecutionMode::direct};
}

}  // namespace ploxen
