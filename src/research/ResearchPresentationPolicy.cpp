/*
 * Decides where an answer is shown and which sources accompany it, using length thresholds and
 * word lists; nothing is kept between calls. The check on agent output looks for signs of a
 * summary request first, then wraps the message as a `FactualAnswer` and hands it to the
 * factual-answer check, so both share one set of thresholds. Context ranking runs its input
 * through `mergeSources` before it scores the snippets. Both identify a source by `sourceKey`, so
 * they agree on what a duplicate is.
 */
#include "research/ResearchPresentationPolicy.h"

#include "platform/Regex.h"
#include "text/TextTools.h"

#include <QSet>

#include <algorithm>

namespace ploxen::ResearchPresentationPolicy {

namespace {

// The list and code markers start with a newline, so they count from the second line of the
// trimmed text on: a lone "- item" is no structure. The heading markers match anywhere.
const QStringList kStructureMarkers{QStringLiteral("## "), QStringLiteral("### "), QStringLiteral("\n- "),
                                    QStringLiteral("\n1. "), QStringLiteral("|---"), QStringLiteral("\n```")};

// Entries must be lowercase, as the topic is lowercased before the test. They match as substrings,
// so "price" also covers "prices".
const QStringList kUtilityTopicWords{
    QStringLiteral("weather"),  QStringLiteral("wetter"),        QStringLiteral("temperature"), QStringLiteral("temperatur"),
    QStringLiteral("time"),     QStringLiteral("uhrzeit"),       QStringLiteral("date"),        QStringLiteral("datum"),
    QStringLiteral("price"),    QStringLiteral("preis"),         QStringLiteral("stock"),       QStringLiteral("aktie"),
    QStringLiteral("ticker"),   QStringLiteral("bitcoin"),       QStringLiteral("btc"),         QStringLiteral("exchange rate"),
    QStringLiteral("wechselkurs"), QStringLiteral("currency"),   QStringLiteral("währung"),     QStringLiteral("calculate"),
    QStringLiteral("berechne"), QStringLiteral("plus"),          QStringLiteral("minus"),       QStringLiteral("times"),
    QStringLiteral("mal")};

const QStringList kSummaryVerbs{QStringLiteral("summarize"), QStringLiteral("summarise"), QStringLiteral("rewrite"),
                                QStringLiteral("rephrase"),  QStringLiteral("analyze"),   QStringLiteral("analyse")};

// "selected-text-rewrite" needs its own entry: it ends in "rewrite", with no "_" or "-" after it
// for the shorter markers to match.
const QStringList kToolNameMarkers{QStringLiteral("summarize_"), QStringLiteral("summarise_"), QStringLiteral("rewrite_"),
                                   QStringLiteral("rewrite-"), QStringLiteral("selected-text-rewrite")};

const QStringList kUtilityQuestionWords{QStringLiteral("current time"), QStringLiteral("weather"), QStringLiteral("bitcoin"),
                                        QStringLiteral("price")};

const QStringList kBoilerplatePhrases{QStringLiteral("search results"), QStringLiteral("click to search"),
                                      QStringLiteral("background context reference"), QStringLiteral("broader web index"),
                                      QStringLiteral("quick topical web results"), QStringLiteral("search link")};

constexpr int kContextMinimumLimit = 8;
constexpr int kContextLeaders = 4;
constexpr int kRankedSnippetCharacters = 20;

bool containsAny(const QString& text, const QStringList& needles)
{
    return std::any_of(needles.begin(), needles.end(), [&text](const QString& needle) { return text.contains(needle); });
}

// Each run of characters other than a-z, digits and the German letters becomes one space: "Who's
// Ada?" gives "who s ada". A text with none of these characters comes out empty.
QString normalizedComparisonText(const QString& text)
{
    QString out = Regex(QStringLiteral("[^a-z0-9äöüß]+")).replace(text.toLower(), QStringLiteral(" "));
    out = Regex(QStringLiteral(R"(\s+)")).replace(out, QStringLiteral(" "));
    return TextTools::trimmed(out);
}

// Sources without an address share one key, so a merge keeps just the first of them.
QString sourceKey(const PaperResult& source)
{
    return source.url.toString(QUrl::FullyEncoded).toLower();
}

// Length counts up to 240, a full stop adds 12 and twelve or more space-separated words add 16, so
// the maximum is 268. A snippet of 80 characters in 14 words with a full stop scores 80 + 12 + 16
// = 108 and beats one of 100 characters with neither bonus.
int contextSnippetScore(const QString& snippet)
{
    const QString text = TextTools::trimmed(snippet);
    int score = int(std::min<qsizetype>(TextTools::graphemeCount(text), 240));
    if (text.contains(QLatin1Char('.')))
        score += 12;
    if (text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() >= 12)
        score += 16;
    return score;
}

}  // namespace

NotchCommandKind notchMode(ResearchIntentKind intentKind, bool followUp)
{
    if (followUp)
        return NotchCommandKind::summary;
    return intentKind == ResearchIntentKind::howTo ? NotchCommandKind::howTo : NotchCommandKind::research;
}

bool shouldRouteFactualAnswerToSummaryWorkspace(const QString& topic, const FactualAnswer& answer)
{
    if (answer.style == FactualAnswer::Style::warning)
        return false;
    QString text = answer.answer;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text = TextTools::trimmed(text);
    if (text.isEmpty())
        return false;
    const QStringList lines = TextTools::lines(text);
    const qsizetype lineCount =
        std::count_if(lines.begin(), lines.end(), [](const QString& line) { return !TextTools::trimmed(line).isEmpty(); });
    const bool structured = containsAny(text, kStructureMarkers);
    const qsizetype characters = TextTools::graphemeCount(text);
    const qsizetype sources = answer.sources.size();
    // Must stand before the length tests: it keeps a short utility answer in the panel even when
    // it has twelve lines or a table. From 900 characters, or with a second source, the general
    // thresholds below decide.
    if (containsAny(topic.toLower(), kUtilityTopicWords) && sources <= 1 && characters <= 899)
        return false;
    if (characters >= 1100 || lineCount >= 12)
        return true;
    // Sources lower the bar to 700 characters and structure lowers it to 560. An unstructured
    // answer of 600 characters on five lines stays in the panel even with four sources.
    if (sources >= 3 && characters >= 700)
        return true;
    return structured && characters >= 560;
}

bool shouldRouteAgentWorkflowOutputToSummaryWorkspace(const QString& query, const QStringList& executedToolNames,
                                                      const QString& finalMessage, bool forceSummaryForResearch)
{
    const QString message = TextTools::trimmed(finalMessage);
    if (message.isEmpty())
        return false;
    if (forceSummaryForResearch)
        return true;
    if (containsAny(TextTools::trimmed(TextTools::folded(query)), kSummaryVerbs))
        return true;
    for (const QString& tool : executedToolNames) {
        if (containsAny(tool.toLower(), kToolNameMarkers))
            return true;
    }
    // The wrapped answer has no sources, so the three-source rule cannot apply: the message needs
    // 1100 characters, twelve filled lines, or 560 characters with structure. For a utility query
    // those tests start to count at 900 characters.
    return shouldRouteFactualAnswerToSummaryWorkspace(query, FactualAnswer{query, message, {}, FactualAnswer::Style::standard});
}

bool isDeterministicUtilityAnswer(const FactualAnswer& answer)
{
    for (const PaperResult& source : answer.sources) {
        if (source.venue == QLatin1String("Local evaluator") || source.title == QLatin1String("On-device math result"))
            return true;
    }
    // Without a telling source the wording of the question decides, so "weather in Bern" counts
    // even when the answer lists no sources.
    return containsAny(answer.question.toLower(), kUtilityQuestionWords);
}

bool isAnswerQuestionAlignedWithTopic(const QString& topic, const QString& question)
{
    const QString a = normalizedComparisonText(topic);
    const QString b = normalizedComparisonText(question);
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    // Containment counts once the shorter text has 12 characters, so that a brief word inside a
    // longer question is no match: "btc" and "btc price today" do not align, though "BTC?" and
    // "btc" were equal above.
    if (std::min(TextTools::graphemeCount(a), TextTools::graphemeCount(b)) >= 12)
        return a.contains(b) || b.contains(a);
    return false;
}

QList<PaperResult> mergeSources(const QList<PaperResult>& primary, const QList<PaperResult>& fallback, int limit)
{
    QList<PaperResult> merged;
    QSet<QString> seen;
    for (const QList<PaperResult>* list : {&primary, &fallback}) {
        for (const PaperResult& source : *list) {
            const QString key = sourceKey(source);
            if (!seen.contains(key)) {
                seen.insert(key);
                merged << source;
            }
            // Tested after the insertion, so a limit of 0 would still return one source; callers
            // must pass at least 1.
            if (merged.size() >= limit)
                return merged;
        }
    }
    return merged;
}

QList<PaperResult> prioritizeContextSources(const QList<PaperResult>& sources, int minimumSources)
{
    // A ceiling, not a promise: a minimum of 3 gives 8 and one of 12 gives 12, but five distinct
    // sources still return as five. Sources past the limit are cut here, before ranking, however
    // good their snippets are.
    const int limit = std::max(minimumSources, kContextMinimumLimit);
    const QList<PaperResult> unique = mergeSources(sources, {}, limit);
    QList<PaperResult> candidates;
    for (const PaperResult& source : unique) {
        const QString snippet = TextTools::trimmed(source.snippet);
        if (TextTools::graphemeCount(snippet) >= kRankedSnippetCharacters && !containsAny(snippet.toLower(), kBoilerplatePhrases))
            candidates << source;
    }
    // Equal scores put the later `publishedAt` first; the stable sort leaves full ties in input
    // order.
    std::stable_sort(candidates.begin(), candidates.end(), [](const PaperResult& a, const PaperResult& b) {
        const int scoreA = contextSnippetScore(a.snippet);
        const int scoreB = contextSnippetScore(b.snippet);
        if (scoreA != scoreB)
            return scoreA > scoreB;
        return a.publishedAt > b.publishedAt;
    });
    QList<PaperResult> result;
    QSet<QString> keys;
    const auto take = [&](const PaperResult& source) {
        const QString key = sourceKey(source);
        if (!keys.contains(key)) {
            keys.insert(key);
            result << source;
        }
    };
    for (const PaperResult& source : candidates.mid(0, kContextLeaders))
        take(source);
    // Fills up from the whole deduplicated list, including sources whose snippet failed the
    // filter. If F, B, D and C lead among A to F, the result is F, B, D, C, A, E.
    for (const PaperResult& source : unique) {
        if (result.size() >= limit)
            break;
        take(source);
    }
    return result.mid(0, limit);
}

}  // namespace ploxen::ResearchPresentationPolicy
