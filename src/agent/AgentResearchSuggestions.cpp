/*
 * Works on text with substring tests and patterns, and keeps nothing between calls but patterns
 * built on first use. Two ways of finding a subject live side by side: the suggestion title peels
 * words off the ends of the query, while the article topic tries a written label first and then
 * strikes words wherever they stand. The research query is built on that article topic, and the
 * report decision on the analytical word test. The article composer takes its topic and sources
 * ready from the caller, and nothing here has to be called in a set order.
 */
#include "agent/AgentResearchSuggestions.h"

#include "platform/Regex.h"
#include "text/MultilingualCommandLexicon.h"
#include "text/TextTools.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace ploxen::AgentResearchSuggestions {

namespace {

using TextTools::hasAtLeastGraphemes;
using TextTools::leadingGraphemes;

// A request longer than this is no request a person types or speaks; the patterns read no more.
constexpr qsizetype kSuggestionTextLimit = 2000;

// Matches substrings, not whole words, so the stem "analys" also finds "analyse" and "analyst".
// Case counts, which is why callers pass lowered text.
bool suggestionContainsAny(const QString& text, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(), [&](const char* word) { return text.contains(QString::fromUtf8(word)); });
}

QString collapsedWhitespace(const QString& text)
{
    static const Regex whitespace(QStringLiteral(R"(\s+)"));
    return whitespace.replace(text, QStringLiteral(" "));
}

}  // namespace

QString conciseSuggestionSubject(const QString& query, const QList<AssistantSourceReference>& sourceRefs)
{
    if (!sourceRefs.isEmpty()) {
        // Only the first source is asked for a title. If that one is under 3 characters, the query
        // is used, not the second source.
        const QString title = sourceRefs.first().title.trimmed();
        if (hasAtLeastGraphemes(title, 3))
            return leadingGraphemes(title, 80);
    }
    // Only the request around the subject is taken off, never a word inside it: "add milk to my
    // todo list" is about "milk to my todo list". The asking that opens the query ("please", "can
    // you", "create", "I need"), and after it the kind of thing asked for ("a note for me about");
    // at its end, "for me" and "please".
    static const Regex asking(QStringLiteral(
        R"((?i)^(?:(?:please|(?:can|could|would|will)\s+you|create|add|set|make|put|remind\s+me|for\s+me|)"
        R"((?:i|we)\s*(?:'d|\x{2019}d|\s+would)?\s+(?:need|want|like)(?:\s+(?:you\s+)?to)?)\b[\s,]*)+)"));
    // Takes the kind of thing with its article and any run of linking words: "a new reminder to
    // water the tulips" leaves "water the tulips".
    static const Regex kind(QStringLiteral(
        R"((?i)^(?:(?:a|an|the|my|one)\s+)?(?:new\s+|quick\s+)?(?:calendar\s+)?(?:tasks?|notes?|todos?|to\s+dos?|reminders?|events?|entry|entries)\b)"
        R"([\s:,-]*(?:(?:for\s+me|about|of|that|to|for)\b[\s:,-]*)*)"));
    static const Regex closing(QStringLiteral(R"((?i)(?:[\s,]+(?:for\s+me|please))+[\s.!?]*$)"));
    QString rest = collapsedWhitespace(query.left(kSuggestionTextLimit)).trimmed();
    // The kind of thing is removed only when some asking was removed before it. "create a note for
    // me about solar panels" becomes "solar panels", but a bare "notes about tulips" stays whole,
    // since there the word may belong to the subject.
    const QString opened = asking.replaceFirst(rest, QString());
    if (opened != rest)
        rest = kind.replaceFirst(opened, QString());
    // The closing courtesies may repeat, so "tulips for me, please!" ends as "tulips". A query
    // that was nothing but asking, such as "create a note", is empty by now and gives "this".
    rest = closing.replaceFirst(rest, QString()).trimmed();
    return rest.isEmpty() ? QStringLiteral("this") : leadingGraphemes(rest, 90);
}

bool queryLooksLikeAnalyticalResearch(const QString& lowered)
{
    return suggestionContainsAny(lowered, {"analysis", "analys", "trend", "trends", "compare", "comparison", "market", "outlook", "brief",
                                           "report", "summary", "why", "how", "vs"});
}

bool canOfferCreateReportSuggestion(const QString& lowered, const QList<AssistantSourceReference>& sourceRefs)
{
    const auto research = std::count_if(sourceRefs.cbegin(), sourceRefs.cend(), [](const AssistantSourceReference& ref) {
        return ref.sourceType == AssistantKnowledgeSourceType::research;
    });
    if (research < 2)
        return false;
    // This comes before the analytical test, so a live lookup is refused even when it also asks to
    // compare or for trends.
    if (suggestionContainsAny(lowered, {"weather", "forecast", "temperature", "rain", "fahrenheit", "celsius", "time", "what time",
                                        "score", "sports", "traffic"}))
        return false;
    const bool analytical = queryLooksLikeAnalyticalResearch(lowered);
    // Unlike the lookups above, a price question gets through when it is analytical: "latest price
    // of copper and its outlook" goes on because of "outlook".
    if (suggestionContainsAny(lowered, {"current price", "price right now", "price now", "latest price", "stock price now", "spot price",
                                        "exchange rate right now"})
        && !analytical)
        return false;
    if (MultilingualCommandLexicon::containsAny(lowered, MultilingualCommandLexicon::researchPhrases()) || analytical)
        return true;
    // The analytical test has already failed here, so the words that can still decide are "guide",
    // "summarize", "summarise" and "industry".
    return suggestionContainsAny(lowered, {"compare", "comparison", "trend", "trends", "analysis", "analys", "brief", "outlook", "report",
                                           "market", "guide", "summary", "summarize", "summarise", "why", "how", "industry", "vs"});
}

QString researchSuggestionQuery(const QString& request, bool articleRequest)
{
    const QString topic = normalizedArticleTopic(request);
    if (articleRequest)
        return QStringLiteral("write a short research article about ") + topic;
    // A topic of fewer than 3 characters is too thin to search for, so a fixed query stands in. An
    // article request has returned before this and keeps its topic at any length.
    if (!hasAtLeastGraphemes(topic, 3))
        return QStringLiteral("latest AI news");
    return QStringLiteral("research ") + topic;
}

std::optional<QString> extractStructuredArticleTopic(const QString& request)
{
    // Collapsing first puts a label and a topic typed on separate lines onto one line for the
    // patterns below.
    const QString text = collapsedWhitespace(request.left(kSuggestionTextLimit)).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Tried in order, each anchored at the start, so a label in mid-sentence does not count. The
    // lazy group stops at a following summary label: "Article: solar storage research summary:
    // costs fall" gives "solar storage".
    static const std::array<Regex, 5> labelled{
        Regex(QStringLiteral(R"((?i)^\s*(?:short\s+)?(?:research\s+)?article\s*:\s*(.+?)(?:\s+research\s+summary\s*:.*)?\s*$)")),
        Regex(QStringLiteral(R"((?i)^\s*research\s+summary\s*:\s*(.+?)\s*$)")),
        Regex(QStringLiteral(R"((?i)^\s*(?:kurzer\s+)?(?:research\s+)?artikel\s*:\s*(.+?)(?:\s+research\s+summary\s*:.*)?\s*$)")),
        Regex(QStringLiteral(R"((?i)^\s*(?:court\s+)?article\s+de\s+recherche\s*:\s*(.+?)\s*$)")),
        Regex(QStringLiteral(R"((?i)^\s*(?:articulo|artículo)\s+corto\s+de\s+investigaci(?:o|ó)n\s*:\s*(.+?)\s*$)")),
    };
    static const Regex trailingSummary(QStringLiteral(R"((?i)\bresearch\s+summary\s*:.*$)"));
    for (const Regex& pattern : labelled) {
        const std::optional<RegexMatch> match = pattern.firstMatch(text);
        if (!match || !match->hasGroup(1))
            continue;
        // Cuts the summary tail for the patterns that don't do so themselves. "Article: Research
        // summary: tides" is left empty by this, so the loop moves on and finds no topic.
        const QString topic = trailingSummary.replace(match->captured(1), QString()).trimmed();
        if (!topic.isEmpty())
            return topic;
    }
    return std::nullopt;
}

QString normalizedArticleTopic(const QString& request)
{
    // A labelled topic is returned before any word is struck, so "Article: a study on tides" keeps
    // its "a" and "on".
    if (std::optional<QString> labelled = extractStructuredArticleTopic(request); labelled && !labelled->isEmpty())
        return *labelled;
    static const Regex verbs(QStringLiteral(R"((?i)\b(write|create|draft|compose|schreib(?:e)?|erstelle|verfasse)\b)"));
    static const Regex fillers(QStringLiteral(R"((?i)\b(a|an|einen|einem|einen|kurzen|short|research|artikel|article)\b)"));
    static const Regex linking(QStringLiteral(R"((?i)\b(about|on|zu|über)\b)"));
    const QString text = request.left(kSuggestionTextLimit);
    const QString space = QStringLiteral(" ");
    // Each struck word becomes a space, so its neighbours don't run together, and the extra spaces
    // are collapsed last. "write an article on the history of tea" gives "the history of tea";
    // "write an article" leaves nothing and comes back as typed.
    const QString topic = collapsedWhitespace(linking.replace(fillers.replace(verbs.replace(text, space), space), space)).trimmed();
    return topic.isEmpty() ? request.trimmed() : topic;
}

QString deterministicArticleFromSources(const QString& topic, const QList<ArticleSource>& results)
{
    QStringList points;
    // The three are picked before their length is checked, so a long fourth snippet never replaces
    // a short one.
    for (const ArticleSource& result : results.mid(0, 3)) {
        // Line breaks inside a snippet would split its bullet, so they become spaces.
        const QString snippet = collapsedWhitespace(result.snippet).trimmed();
        if (hasAtLeastGraphemes(snippet, 40))
            points << QStringLiteral("- ") + snippet;
    }
    const QString keyPoints =
        points.isEmpty()
            ? QStringLiteral("## Key Points\nReliable source text was limited in this run. Open the references below to verify details directly.")
            : QStringLiteral("## Key Points\n") + points.join(QLatin1Char('\n'));
    QStringList references;
    for (const ArticleSource& result : results.mid(0, 4))
        references << QStringLiteral("- [") + result.title + QStringLiteral("](") + result.url + QStringLiteral(")");
    const QString referenceSection = references.isEmpty() ? QString() : QStringLiteral("\n\n## References\n") + references.join(QLatin1Char('\n'));
    return QStringLiteral("# ") + topic
         + QStringLiteral("\n\n## Overview\nThis short article is based on the strongest available web sources for this topic.\n\n") + keyPoints
         + referenceSection;
}

}  // namespace ploxen::AgentResearchSuggestions
