#pragma once

// What a research service holds, shared by its files: the operations bound into a web lookup
// chain keep it weakly, a running search or answer strongly.

#include "research/ResearchService.h"

#include <QNetworkAccessManager>

#include <memory>

namespace ploxen {

struct ResearchService::State {
    Configuration configuration;
    Operations operations;
    const Clock* clock = nullptr;
    ResearchConversationContext* context = nullptr;
    const AccountDataScope* scope = nullptr;
    QNetworkAccessManager network;

    Date now() const { return Date::fromDateTime(clock->wallNow()); }
};

// The four providers in their fixed order, each holding `state` weakly.
ResearchWebLookupPipeline researchWebLookupPipelineFor(const std::shared_ptr<ResearchService::State>& state);
// The bodies of `paperResults` and `currentDateContextPromptLine`, for tasks that hold the state.
QList<PaperResult> researchPaperResults(const ResearchService::State& state, const QList<GroqChat::WebSearchResult>& hits);
QString researchDateContextPromptLine(const ResearchService::State& state);
// "searchWeb used <provider> sources (<count>)"
void logResearchWebSourcesUsed(ResearchWebLookupPipeline::Provider provider, qsizetype count);

}  // namespace ploxen
