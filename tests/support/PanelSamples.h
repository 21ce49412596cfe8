#pragma once

// What the panels that come up over the user's work are shown in the tests: the agent's answer to
// a request for files, and a list of one research result.

#include "agent/AgentDisplayResult.h"
#include "ui/research/NotchResearchPanelController.h"

namespace ploxen::test {

inline AgentDisplayResult sampleAgentAnswer()
{
    AgentDisplayResult result;
    result.query = QStringLiteral("find my invoices");
    result.rawMarkdown = QStringLiteral("Found 2 invoices.");
    AgentResultItem item;
    item.text = result.rawMarkdown;
    result.items = {item};
    return result;
}

inline NotchResearchPanelController::Request sampleResearchList()
{
    NotchResearchPanelController::Request request;
    request.topic = QStringLiteral("capital of Norway");
    PaperResult result;
    result.id = QStringLiteral("1");
    result.title = QStringLiteral("Oslo");
    result.url = QUrl(QStringLiteral("https://example.org/oslo"));
    request.results = {result};
    return request;
}

}  // namespace ploxen::test
