#pragma once

// Whether a finished transcript is a research command and of which kind: research parsed from the
// spoken text, a web search forced by an explicit "web search" phrase, a command-mode fallback
// (articles, latest news, how-to questions) or a follow-up on the last results. Pure functions; the
// parsers are handed in.

#include "research/ResearchRecords.h"

#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

struct ResearchCommandRoutingRequest {
    QString rawText;
    // Lower-cased, punctuation removed, a leading greeting word removed.
    QString normalizedCommandText;
    bool commandModeSplitEnabled = false;
    bool isAICommandMode = false;
    bool allowAICommandRouting = false;
    bool allowResearchHotkeyRouting = false;
    bool suppressResearchForCompose = false;
    bool hasPromptEnhanceIntent = false;
    bool hasActiveResearchSession = false;
};

struct ResearchCommandRoutingDecision {
    std::optional<ResearchIntent> primaryIntent;
    std::optional<ResearchIntent> fallbackIntent;
    std::optional<ResearchIntent> effectiveIntent;
    std::optional<ResearchFollowUpIntent> followUpIntent;
    bool wasRescued = false;
    bool forcedWebSource = false;

    friend bool operator==(const ResearchCommandRoutingDecision&, const ResearchCommandRoutingDecision&) = default;
};

namespace ResearchCommandCoordinator {

using ParseIntent = std::function<std::optional<ResearchIntent>(const QString& text)>;
using ParseFollowUp = std::function<std::optional<ResearchFollowUpIntent>(const QString& text, bool allowHeuristic)>;

ResearchCommandRoutingDecision route(const ResearchCommandRoutingRequest& request, const ParseIntent& parseIntent,
                                     const ParseFollowUp& parseFollowUp);
// A bare request for the news ("latest news"), answered with a structured news lookup.
bool shouldPreferStructuredResearch(const QString& question);
QString normalizedNewsTopic(const QString& question);
// "summarize result 2", "save all to notes" and the like.
bool soundsLikeFollowUp(const QString& text);

}  // namespace ResearchCommandCoordinator

}  // namespace ploxen
