#pragma once

// Live answers in the assistant chat, before any plain model reply: a question about the time,
// the weather, the news, a price, a place or a short fact that reads as a live-data request is
// answered by the public services, cheapest first: the local time, the weather, a news digest, a
// market quote, a web-grounded answer, and last a short direct answer. A service that fails or
// has nothing passes the question on to the next; when none answers there is no reply and the
// chat goes on with its next kind of answer. Results become the reply's citations.
//
// The services come as operations, bound by the application; one that is not given answers
// nothing and says in the log that it is not available. Main thread.

#include "assistant/AssistantChatTurns.h"
#include "platform/Date.h"
#include "platform/Result.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace ploxen {

class AssistantUtilityIntentReplies {
public:
    // What a utility request asks of the research sources.
    enum class Source { papers, docs, github, news, places, web };
    enum class Kind { lookup, howTo, answer };
    struct Intent {
        // The normalised question: "current local time", "current time in Lisbon", "top stories".
        QString topic;
        int limit = 0;
        Source source = Source::web;
        Kind kind = Kind::lookup;
    };
    // One result of a news, web or market source.
    struct SourceItem {
        QString title;
        QString venue;  // for news, the publisher
        QString snippet;
        QUrl url;
        Date publishedAt;
    };
    struct Answer {
        QString text;
        QList<SourceItem> sources;
    };
    // A service's outcome; the error is the kind of its failure, for the log.
    template <typename T>
    using Outcome = Result<T, QString>;

    struct Operations {
        // The utility request the question makes; none: it makes none.
        std::function<std::optional<Intent>(const QString& question)> parse;
        // The weather or market answer; none when the question asks for none.
        std::function<QCoro::Task<Outcome<std::optional<Answer>>>(QString question)> weather;
        std::function<QCoro::Task<Outcome<std::optional<Answer>>>(QString question)> finance;
        // The news items of a news request, best first.
        std::function<QCoro::Task<Outcome<QList<SourceItem>>>(Intent intent, int timeoutMs)> searchNews;
        // An answer grounded in `limit` web results, at most `maxTokens` long.
        std::function<QCoro::Task<Outcome<Answer>>(QString question, int limit, int timeoutMs, int maxTokens)> webAnswer;
        // A short answer from general knowledge, without sources.
        std::function<QCoro::Task<Outcome<QString>>(QString question, int timeoutMs)> directAnswer;
        std::function<QDateTime()> now;
        // The chips a reply with these citations is offered; none: no chips.
        std::function<QList<AssistantActionSuggestion>(const QString& question, const QList<AssistantSourceReference>& sourceRefs)> suggest;
    };

    explicit AssistantUtilityIntentReplies(Operations operations);

    // None when the question is no live-data request or no service answered it. Never fails. The
    // replies must outlive the task.
    QCoro::Task<std::optional<AssistantReplyPackage>> replyIfNeeded(QString question) const;

    // An answer request, a news or places request, or a question naming live data ("price",
    // "weather", "latest", "wie spät"); substring tests, so "time" also matches inside "sometimes".
    static bool asksForLiveData(const Intent& intent, const QString& lowerCased);
    // Results as research citations, in order: "research:web:<address>", or the position when a
    // result has no address; the snippet, else the address.
    static QList<AssistantSourceReference> sourceReferences(const QList<SourceItem>& results);

private:
    AssistantReplyPackage packageFor(const QString& question, QString message, QList<AssistantSourceReference> sourceRefs) const;

    Operations ops_;
};

}  // namespace ploxen
