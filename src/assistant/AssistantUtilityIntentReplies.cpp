/*
 * Tries a chain of services one after another for a question that needs live data, and returns the
 * first answer as a reply package. The parsed intent and a keyword test decide whether the chain
 * starts at all. The local time comes first and needs no service; then each bound service is
 * awaited in turn, and a failed, empty or unbound one lets control fall to the next block.
 * packageFor turns an answer and its sources into the message, citations and chips. The object
 * keeps no state of a question, but its operations are read again after each wait, so it must
 * still exist then.
 */
#include "assistant/AssistantUtilityIntentReplies.h"

#include "assistant/AssistantActionSuggestions.h"
#include "assistant/AssistantReplyLadder.h"
#include "assistant/AssistantUtilityAnswers.h"
#include "platform/Log.h"

#include <algorithm>
#include <utility>

namespace ploxen {

namespace {

const QString kUtilityTag = QStringLiteral("[Assistant]");

// Logs the length of the question and the kind of error, not the question's text.
void utilityFailure(const char* what, const QString& question, const QString& errorType)
{
    LogLine(kUtilityTag, QStringLiteral("⚠️"), LogLevel::Warning)
        .text(QString::fromUtf8(what))
        .kv(QStringLiteral("inputChars"), QString::number(question.size()))
        .kv(QStringLiteral("errorType"), errorType);
}

void utilityUnavailable(const char* service)
{
    LogLine(kUtilityTag, QStringLiteral("ℹ️")).text(QStringLiteral("Utility answer unavailable: no %1 service in this build").arg(QLatin1String(service)));
}

}  // namespace

AssistantUtilityIntentReplies::AssistantUtilityIntentReplies(Operations operations) : ops_(std::move(operations))
{
}

// Expects text that is already lower case, because the search below is case-sensitive and its
// keywords are lower case.
bool AssistantUtilityIntentReplies::asksForLiveData(const Intent& intent, const QString& lowerCased)
{
    // These requests need live data by their nature, so they pass without a keyword.
    if (intent.kind == Kind::answer || intent.source == Source::news || intent.source == Source::places)
        return true;
    // The text is not folded here, which is why "wie spät" and "wie spaet" are both listed.
    for (const char* keyword : {"current", "currently", "latest", "live", "price", "cost", "bitcoin", "ethereum", "weather", "forecast", "time",
                                "what time", "wie spät", "wie spaet", "uhrzeit", "aktuelle zeit", "wetter", "kurs", "nachrichten", "news",
                                "exchange rate", "wechselkurs", "near me", "in der nähe", "in meiner nähe"}) {
        if (lowerCased.contains(QString::fromUtf8(keyword)))
            return true;
    }
    return false;
}

QList<AssistantSourceReference> AssistantUtilityIntentReplies::sourceReferences(const QList<SourceItem>& results)
{
    QList<AssistantSourceReference> references;
    // Counts positions because each reference is built with its place in the list; the order of
    // the results must be kept.
    for (qsizetype position = 0; position < results.size(); ++position) {
        const SourceItem& result = results[position];
        references.append(webResultReference(result.title, result.snippet, result.url, result.publishedAt, position));
    }
    return references;
}

AssistantReplyPackage AssistantUtilityIntentReplies::packageFor(const QString& question, QString message,
                                                                QList<AssistantSourceReference> sourceRefs) const
{
    QList<AssistantActionSuggestion> chips;
    // The chips are worked out before the message and citations are moved into the package below;
    // after the move both would be empty.
    if (ops_.suggest)
        chips = AssistantActionSuggestions::suggestionsForReply(question, message, sourceRefs, ops_.suggest);
    return AssistantReplyPackage{std::move(message), std::nullopt, std::move(sourceRefs), std::move(chips), false};
}

// The question is taken by value, so the coroutine holds its own copy while it is suspended and
// the caller's string may go away.
QCoro::Task<std::optional<AssistantReplyPackage>> AssistantUtilityIntentReplies::replyIfNeeded(QString question) const
{
    if (!ops_.parse)
        co_return std::nullopt;
    const std::optional<Intent> intent = ops_.parse(question);
    if (!intent || !asksForLiveData(*intent, question.toLower()))
        co_return std::nullopt;

    const QDateTime now = ops_.now ? ops_.now() : QDateTime::currentDateTime();
    // Works on the intent's topic, not the question, and waits for nothing. A place that cannot be
    // resolved also ends here with its explanatory text, so no service is asked. The package has
    // neither citations nor chips.
    if (const auto time = AssistantUtilityResponseBuilder::deterministicTimeReplyIfPossible(intent->topic, now))
        co_return AssistantReplyPackage{*time, std::nullopt, {}, {}, false};

    if (ops_.weather) {
        QCoro::Task<Outcome<std::optional<Answer>>> asking = ops_.weather(question);
        const Outcome<std::optional<Answer>> weather = co_await std::move(asking);
        // Two conditions: the call succeeded, and it holds an answer. A success without one means
        // the question was not about the weather, and the chain goes on.
        if (weather && weather.value())
            co_return packageFor(question, weather.value()->text, sourceReferences(weather.value()->sources));
    } else {
        utilityUnavailable("weather");
    }

    // Computed once for the news and web steps. Each subtracts its own margin from the full
    // budget: 20000 ms would give the news search 14000 and the web answer 17000.
    const AssistantInferenceTuning tuning = AssistantReplyLadder::inferenceTuning(question, false, false);
    // Only a news request enters here. When the search fails or is not bound, the question still
    // goes on to the market and web steps.
    if (intent->source == Source::news) {
        if (ops_.searchNews) {
            QCoro::Task<Outcome<QList<SourceItem>>> searching = ops_.searchNews(*intent, tuning.timeBudgetMs - 6000);
            const Outcome<QList<SourceItem>> news = co_await std::move(searching);
            if (news) {
                QList<std::pair<QString, QString>> headlines;
                // The digest shows the first three or four of these, while the citations are made
                // from the whole list.
                for (const SourceItem& item : news.value())
                    headlines.append({item.title, item.venue});
                co_return packageFor(question, AssistantUtilityResponseBuilder::buildNewsDigest(intent->topic, headlines),
                                     sourceReferences(news.value()));
            }
            utilityFailure("RSS news answer failed", question, news.error());
        } else {
            utilityUnavailable("news");
        }
    }

    if (ops_.finance) {
        QCoro::Task<Outcome<std::optional<Answer>>> asking = ops_.finance(question);
        const Outcome<std::optional<Answer>> quote = co_await std::move(asking);
        // Same rule as for the weather: an empty success means no market question, and the chain
        // continues.
        if (quote && quote.value())
            co_return packageFor(question, quote.value()->text, sourceReferences(quote.value()->sources));
    } else {
        utilityUnavailable("market data");
    }

    if (ops_.webAnswer) {
        QCoro::Task<Outcome<Answer>> answering =
            ops_.webAnswer(intent->topic, std::max(intent->limit, 3), tuning.timeBudgetMs - 3000, std::min(tuning.maxResponseTokens, 1200));
        const Outcome<Answer> web = co_await std::move(answering);
        if (web)
            co_return packageFor(question, web.value().text, sourceReferences(web.value().sources));
        utilityFailure("Utility web answer failed", question, web.error());
    } else {
        utilityUnavailable("web answer");
    }

    // Nothing follows this step, so a missing service or a failure here means no reply, and the
    // caller goes on without one.
    if (!ops_.directAnswer) {
        utilityUnavailable("direct answer");
        co_return std::nullopt;
    }
    // This last step has its own fixed time limit and does not use the tuning's budget.
    QCoro::Task<Outcome<QString>> answering = ops_.directAnswer(intent->topic, 3500);
    const Outcome<QString> direct = co_await std::move(answering);
    if (!direct) {
        utilityFailure("Utility fallback answer failed", question, direct.error());
        co_return std::nullopt;
    }
    co_return packageFor(question, direct.value(), {});
}

}  // namespace ploxen
