#include "research/ResearchCommandCoordinator.h"

#include "platform/Regex.h"
#include "text/TextTools.h"

#include <vector>

namespace ploxen::ResearchCommandCoordinator {

namespace {

struct CoordinatorPatterns {
    std::vector<Regex> articleWithTopic;
    Regex articleAlone{QStringLiteral(
        R"((?i)^\s*(?:write|create|draft|compose|schreib(?:e)?|erstelle|verfasse)\s+(?:me\s+|mir\s+)?(?:a|an|einen|einem)?\s*(?:short|kurzen|kurz)?\s*(?:research\s+)?(?:article|artikel)\s*$)")};
    Regex articleWords{QStringLiteral(
        R"((?i)\b(write|create|draft|compose|schreibe?|erstelle|verfasse|me|mir|a|an|einen|einem|short|kurzen|kurz|research|article|artikel)\b)")};
    Regex webSearchPhrase{QStringLiteral(
        R"((?i)\b(websearch|web\s+search|search\s+the\s+web|search\s+web|suche\s+im\s+web(?:\s+nach)?|suche\s+im\s+internet(?:\s+nach)?|im\s+web\s+suchen)\b)")};
    Regex bareNewsWords{QStringLiteral(
        R"(\b(latest|current|today|heute|aktuell(?:e|er|es|en|em)?|news|nachrichten|trends|headlines|updates|analysiere|analyze|analyse)\b)")};
    Regex newsTopicWords{QStringLiteral(R"(\b(latest|news|today|current|aktuell(?:e|er|es|en|em)?|nachrichten|headlines|updates)\b)")};
    Regex spaces{QStringLiteral(R"(\s+)")};

    CoordinatorPatterns()
    {
        for (const char16_t* pattern : {
                 uR"((?i)^\s*(?:write|create|draft|compose|schreib(?:e)?|erstelle|verfasse)\s+(?:a|an|einen|einem)?\s*(?:short|kurzen|kurz)?\s*(?:research\s+)?(?:article|artikel)\s+(?:about|on|zu|über)\s+(.+?)\s*$)",
                 uR"((?i)^\s*(?:recherchiere|research)\s+(.+?)\s+(?:and|und)\s+(?:write|schreib(?:e)?|fasse)\s+(?:a|einen)?\s*(?:short|kurzen|kurz)?\s*(?:article|artikel|summary)\s*$)",
                 uR"((?i)^\s*(?:write|create|draft|compose|schreib(?:e)?|erstelle|verfasse)\s+(?:me\s+)?(?:a|an|einen|einem)?\s*(?:short|kurzen|kurz)?\s*(?:research\s+)?(?:article|artikel)\s+that\s+(?:outlines|explains|covers|summarizes)\s+(.+?)\s*$)",
                 uR"((?i)^\s*(?:write|create|draft|compose|schreib(?:e)?|erstelle|verfasse)\s+(?:me\s+)?(?:a|an|einen|einem)?\s*(?:short|kurzen|kurz)?\s*(?:research\s+)?(?:article|artikel)\s+for\s+(.+?)\s*$)",
                 uR"((?i)^\s*(?:write|create|draft|compose|schreib(?:e)?|erstelle|verfasse)\s+(?:me\s+|mir\s+)?(?:a|an|einen|einem)?\s*(?:short|kurzen|kurz)?\s*(?:research\s+)?(?:article|artikel)\s+(?:über|about|on|zu)\s+(.+?)\s*$)",
                 uR"((?i)^\s*(?:write|create|draft|compose|schreib(?:e)?|erstelle|verfasse)\s+(?:me\s+|mir\s+)?(?:a|an|einen|einem)?\s*(?:short|kurzen|kurz)?\s*(?:research\s+)?(?:article|artikel)\s*[:,-]?\s+(.+?)\s*$)",
             })
            articleWithTopic.emplace_back(QString::fromUtf16(pattern));
    }
};

const CoordinatorPatterns& coordinatorPatterns()
{
    static const CoordinatorPatterns instance;
    return instance;
}

QString coordinatorCollapsed(const QString& text)
{
    return TextTools::trimmed(coordinatorPatterns().spaces.replace(TextTools::trimmed(text), QStringLiteral(" ")));
}

ResearchIntent coordinatorIntent(const QString& topic, ResearchSource source, ResearchIntentKind kind, ResearchIntentOutputMode mode)
{
    return ResearchIntent{topic, 5, source, kind, mode};
}

std::optional<ResearchIntent> fallbackIntent(const ResearchCommandRoutingRequest& request, const std::optional<ResearchIntent>& primary)
{
    if (!request.commandModeSplitEnabled || !request.isAICommandMode || !request.allowAICommandRouting
        || request.suppressResearchForCompose || request.hasPromptEnhanceIntent || primary)
        return std::nullopt;
    const CoordinatorPatterns& p = coordinatorPatterns();
    const QString& text = request.normalizedCommandText;
    for (const Regex& regex : p.articleWithTopic) {
        const auto match = regex.firstMatch(text);
        if (!match || !match->hasGroup(1))
            continue;
        const QString topic = coordinatorCollapsed(match->captured(1));
        if (!topic.isEmpty())
            return coordinatorIntent(topic, ResearchSource::web, ResearchIntentKind::lookup, ResearchIntentOutputMode::assistantChatArticle);
    }
    if (p.articleAlone.matches(text)) {
        QString topic = coordinatorCollapsed(p.articleWords.replace(text, QStringLiteral(" ")));
        if (topic.isEmpty())
            topic = request.rawText;
        return coordinatorIntent(topic, ResearchSource::web, ResearchIntentKind::lookup, ResearchIntentOutputMode::assistantChatArticle);
    }
    if (text.contains(QLatin1String("latest news")) || text.contains(QLatin1String("news today"))
        || text.contains(QLatin1String("top stories")) || text == QLatin1String("news"))
        return coordinatorIntent(QStringLiteral("top stories"), ResearchSource::news, ResearchIntentKind::lookup,
                                 ResearchIntentOutputMode::panel);
    for (const char* prefix : {"how to ", "how do i ", "how can i "}) {
        const qsizetype at = text.indexOf(QLatin1String(prefix));
        if (at < 0)
            continue;
        const QString topic = coordinatorCollapsed(text.mid(at + qsizetype(qstrlen(prefix))));
        if (!topic.isEmpty())
            return coordinatorIntent(topic, ResearchSource::web, ResearchIntentKind::howTo, ResearchIntentOutputMode::panel);
    }
    return std::nullopt;
}

}  // namespace

ResearchCommandRoutingDecision route(const ResearchCommandRoutingRequest& request, const ParseIntent& parseIntent,
                                     const ParseFollowUp& parseFollowUp)
{
    ResearchCommandRoutingDecision decision;
    if (!request.allowResearchHotkeyRouting || request.suppressResearchForCompose) {
        decision.fallbackIntent = fallbackIntent(request, std::nullopt);
        decision.effectiveIntent = decision.fallbackIntent;
        return decision;
    }
    decision.primaryIntent = parseIntent(request.rawText);
    decision.fallbackIntent = fallbackIntent(request, decision.primaryIntent);
    decision.effectiveIntent = decision.primaryIntent ? decision.primaryIntent : decision.fallbackIntent;
    if (!decision.effectiveIntent && request.commandModeSplitEnabled && !request.hasPromptEnhanceIntent) {
        if (std::optional<ResearchIntent> rescued = parseIntent(request.normalizedCommandText)) {
            decision.effectiveIntent = std::move(rescued);
            decision.wasRescued = true;
        }
    }
    const QString& normalized = request.normalizedCommandText;
    bool webPhrase = false;
    for (const char* phrase : {"websearch", "web search", "search the web", "search web", "im web suchen", "suche im web", "suche im internet"}) {
        if (normalized.contains(QLatin1String(phrase)))
            webPhrase = true;
    }
    if (webPhrase) {
        if (!decision.effectiveIntent) {
            const QString topic = TextTools::trimmed(coordinatorPatterns().webSearchPhrase.replace(normalized, QStringLiteral(" ")));
            if (!topic.isEmpty()) {
                decision.effectiveIntent = coordinatorIntent(topic, ResearchSource::web, ResearchIntentKind::lookup, ResearchIntentOutputMode::panel);
                decision.forcedWebSource = true;
            }
        } else if (decision.effectiveIntent->source != ResearchSource::web) {
            decision.effectiveIntent->source = ResearchSource::web;
            decision.forcedWebSource = true;
        }
    }
    decision.followUpIntent = parseFollowUp(request.rawText, request.hasActiveResearchSession);
    return decision;
}

bool shouldPreferStructuredResearch(const QString& question)
{
    const QString lowered = question.toLower();
    bool mentionsNews = false;
    for (const char* word : {"news", "nachrichten", "trends", "headlines", "updates"})
        mentionsNews = mentionsNews || lowered.contains(QLatin1String(word));
    if (!mentionsNews)
        return false;
    const QString rest = coordinatorCollapsed(coordinatorPatterns().bareNewsWords.replace(lowered, QStringLiteral(" ")));
    return rest.isEmpty() || rest == QLatin1String("top stories");
}

QString normalizedNewsTopic(const QString& question)
{
    const QString lowered = question.toLower();
    for (const char* bare : {"top stories", "news", "latest news", "news today"}) {
        if (lowered == QLatin1String(bare))
            return QStringLiteral("latest global news today");
    }
    const QString rest = coordinatorCollapsed(coordinatorPatterns().newsTopicWords.replace(lowered, QStringLiteral(" ")));
    // "ai" as a word of its own: inside "taiwan" or "ukraine" it names no topic.
    const QStringList words = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.contains(QLatin1String("ai")) || rest.contains(QStringLiteral("künstliche intelligenz")))
        return QStringLiteral("latest AI news today");
    if (rest.isEmpty())
        return QStringLiteral("latest global news today");
    return QStringLiteral("latest ") + rest + QStringLiteral(" news today");
}

bool soundsLikeFollowUp(const QString& text)
{
    const QString lowered = text.toLower();
    for (const char* phrase : {"summarize result", "summarise result", "summary result", "summarize all", "summarise all", "summary all",
                               "first two results", "fass resultat", "save all to notes", "safe all to notes", "safe to notes",
                               "save this research as note", "speicher", "notizen"}) {
        if (lowered.contains(QLatin1String(phrase)))
            return true;
    }
    return false;
}

}  // namespace ploxen::ResearchCommandCoordinator
