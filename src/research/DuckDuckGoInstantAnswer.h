#pragma once

// What is read of the keyless instant-answer API: the request form, the response records with
// their nested related topics, and the web records made of an answer.

#include "platform/Date.h"
#include "platform/Result.h"
#include "research/ResearchRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace ploxen {

// A related topic: a leaf (text and link) or a named group whose members sit in `topics`.
struct DuckTopic {
    QString text;
    QString firstURL;
    QList<DuckTopic> topics;

    // The leaves in document order; a group contributes only its members.
    QList<DuckTopic> flattened() const;

    friend bool operator==(const DuckTopic& a, const DuckTopic& b)
    {
        return a.text == b.text && a.firstURL == b.firstURL && a.topics == b.topics;
    }
};

struct DuckDuckGoResponse {
    QString heading;
    QString abstractText;
    std::optional<QString> abstractURL;
    QList<DuckTopic> relatedTopics;

    // Fails (with what was wrong) when "Heading", "AbstractText" or "RelatedTopics" is missing or
    // any member has the wrong type.
    static Result<DuckDuckGoResponse, QString> decode(const QByteArray& body);
    QList<DuckTopic> flattenedTopics() const;
};

namespace DuckDuckGoInstantAnswer {

// The API's root with q, format=json, no_html=1, skip_disambig=1, in this order.
std::optional<QUrl> requestURL(const QUrl& base, const QString& query);

// The web provider's records: the abstract (when it has a link) then the usable leaves among the
// first `limit` ones, all stamped `now`, cut to `limit`.
QList<PaperResult> webResults(const DuckDuckGoResponse& response, const QString& topic, int limit, Date now);

// The documentation search's records: the abstract then usable leaves, "Docs" as venue, until
// max(3×limit, 5) records; `topic` is the one the search received.
QList<PaperResult> docsResults(const DuckDuckGoResponse& response, const QString& topic, int limit, Date now);

}  // namespace DuckDuckGoInstantAnswer

}  // namespace ploxen
