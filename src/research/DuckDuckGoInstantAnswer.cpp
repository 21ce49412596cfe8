/*
 * Turns a JSON instant answer into PaperResult records for two searches, general web and
 * documentation. DuckDuckGoResponse::decode reads the body strictly into a tree of topics, and the
 * first problem ends it with a text that says what was wrong. webResults and docsResults then
 * flatten that tree to its leaves, put the abstract first and drop entries without a usable
 * address. They differ in how they count: one limits the leaves it looks at, the other the records
 * it collects.
 */
#include "research/DuckDuckGoInstantAnswer.h"

#include "research/PublicDataFetch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>

namespace ploxen {

namespace {

// An optional text member: absent or null gives nothing; any other type is an error.
bool readOptionalText(const QJsonObject& object, const QString& key, std::optional<QString>* out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    *out = value.toString();
    return true;
}

// Unlike the optional reader, this one refuses JSON null, reporting it as not text; "missing" is
// kept for a key that isn't there. An empty string passes, and for an empty heading the record
// builders put in a title of their own.
bool readRequiredText(const QJsonObject& object, const QString& key, QString* out, QString* error)
{
    const QJsonValue value = object.value(key);
    if (!value.isString()) {
        *error = value.isUndefined() ? QStringLiteral("missing %1").arg(key) : QStringLiteral("%1 is not text").arg(key);
        return false;
    }
    *out = value.toString();
    return true;
}

// Declared ahead because readTopic and readTopics call each other, one level deeper for each
// nested group.
bool readTopics(const QJsonValue& value, QList<DuckTopic>* out, QString* error);

bool readTopic(const QJsonValue& value, DuckTopic* out, QString* error)
{
    if (!value.isObject()) {
        *error = QStringLiteral("a related topic is not an object");
        return false;
    }
    const QJsonObject object = value.toObject();
    std::optional<QString> text;
    std::optional<QString> link;
    if (!readOptionalText(object, QStringLiteral("Text"), &text) || !readOptionalText(object, QStringLiteral("FirstURL"), &link)) {
        *error = QStringLiteral("a related topic's Text or FirstURL is not text");
        return false;
    }
    // Missing text or link becomes an empty string, which fits a group; on a leaf, leafAddress
    // later takes the empty link as no address.
    out->text = text.value_or(QString());
    out->firstURL = link.value_or(QString());
    const QJsonValue topics = object.value(QStringLiteral("Topics"));
    if (topics.isUndefined() || topics.isNull())
        return true;
    return readTopics(topics, &out->topics, error);
}

bool readTopics(const QJsonValue& value, QList<DuckTopic>* out, QString* error)
{
    if (!value.isArray()) {
        *error = QStringLiteral("topics are not an array");
        return false;
    }
    for (const QJsonValue& entry : value.toArray()) {
        // Built apart and appended only once it is whole. Entries read before a failure stay in
        // the list, but decode then discards the entire response.
        DuckTopic topic;
        if (!readTopic(entry, &topic, error))
            return false;
        out->append(std::move(topic));
    }
    return true;
}

}  // namespace

// A node without members returns itself, so a group whose "Topics" array is empty counts as a leaf
// too. Leaf X, a group of A and B, then leaf Y come out as X, A, B, Y.
QList<DuckTopic> DuckTopic::flattened() const
{
    if (topics.isEmpty())
        return {*this};
    QList<DuckTopic> leaves;
    for (const DuckTopic& member : topics)
        leaves.append(member.flattened());
    return leaves;
}

Result<DuckDuckGoResponse, QString> DuckDuckGoResponse::decode(const QByteArray& body)
{
    using R = Result<DuckDuckGoResponse, QString>;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return R(failure(QStringLiteral("not a JSON object")));
    const QJsonObject object = document.object();
    DuckDuckGoResponse response;
    QString error;
    if (!readRequiredText(object, QStringLiteral("Heading"), &response.heading, &error)
        || !readRequiredText(object, QStringLiteral("AbstractText"), &response.abstractText, &error))
        return R(failure(error));
    if (!readOptionalText(object, QStringLiteral("AbstractURL"), &response.abstractURL))
        return R(failure(QStringLiteral("AbstractURL is not text")));
    const QJsonValue related = object.value(QStringLiteral("RelatedTopics"));
    if (related.isUndefined())
        return R(failure(QStringLiteral("missing RelatedTopics")));
    if (!readTopics(related, &response.relatedTopics, &error))
        return R(failure(error));
    return R(std::move(response));
}

QList<DuckTopic> DuckDuckGoResponse::flattenedTopics() const
{
    QList<DuckTopic> leaves;
    for (const DuckTopic& topic : relatedTopics)
        leaves.append(topic.flattened());
    return leaves;
}

namespace DuckDuckGoInstantAnswer {

namespace {

// The ids passed in are built from a prefix and the address, so the same link gives the same id on
// each search, while an abstract and a leaf that share a link still differ by prefix.
PaperResult answerRecord(QString id, QString title, QUrl url, QString snippet, const QString& venue, ResearchSource source,
                         Date now)
{
    PaperResult result;
    result.id = std::move(id);
    result.title = std::move(title);
    result.venue = venue;
    result.publishedAt = now;
    result.url = std::move(url);
    result.snippet = std::move(snippet);
    result.source = source;
    return result;
}

// The leaf's text before the first " - ", or the topic when that is empty.
QString leafTitle(const DuckTopic& leaf, const QString& topic)
{
    // The spaces are part of the separator: "Wi-Fi - a standard - overview" gives "Wi-Fi".
    const qsizetype dash = leaf.text.indexOf(QLatin1String(" - "));
    const QString title = (dash < 0 ? leaf.text : leaf.text.left(dash)).trimmed();
    return title.isEmpty() ? topic : title;
}

std::optional<QUrl> leafAddress(const DuckTopic& leaf)
{
    return leaf.firstURL.isEmpty() ? std::nullopt : researchResultAddress(leaf.firstURL);
}

}  // namespace

std::optional<QUrl> requestURL(const QUrl& base, const QString& query)
{
    return PublicDataFetch::endpoint(base, QString(),
                                     PublicDataFetch::encodedQuery({{QStringLiteral("q"), query},
                                                                    {QStringLiteral("format"), QStringLiteral("json")},
                                                                    {QStringLiteral("no_html"), QStringLiteral("1")},
                                                                    {QStringLiteral("skip_disambig"), QStringLiteral("1")}}));
}

QList<PaperResult> webResults(const DuckDuckGoResponse& response, const QString& topic, int limit, Date now)
{
    QList<PaperResult> records;
    // Needed because mid() takes a negative length as everything to the end, so a limit of -1
    // would otherwise return all records.
    if (limit <= 0)
        return records;
    const QString venue = QStringLiteral("Web");
    auto record = [&](QString id, QString title, QUrl url, QString snippet) {
        return answerRecord(std::move(id), std::move(title), std::move(url), std::move(snippet), venue, ResearchSource::web, now);
    };
    if (response.abstractURL) {
        if (const auto url = researchResultAddress(*response.abstractURL)) {
            records.append(record(QStringLiteral("web-abstract-") + url->toString(),
                                  response.heading.isEmpty() ? topic : response.heading, *url, response.abstractText));
        }
    }
    // The window of leaves is fixed before any is skipped.
    const QList<DuckTopic> leaves = response.flattenedTopics().mid(0, limit);
    for (const DuckTopic& leaf : leaves) {
        const auto url = leafAddress(leaf);
        if (!url)
            continue;
        records.append(record(QStringLiteral("web-") + url->toString(), leafTitle(leaf, topic), *url, leaf.text));
    }
    // With a limit of 3 and a linked abstract, three usable leaves make four records, so the last
    // is cut here. If the second of those leaves has no address, the result is the abstract and
    // two leaves; a fourth leaf never takes its place.
    return records.mid(0, limit);
}

QList<PaperResult> docsResults(const DuckDuckGoResponse& response, const QString& topic, int limit, Date now)
{
    // The floor of 5 holds for small, zero and negative limits: a limit of 1 gives 5, a limit of 2
    // gives 6. The abstract counts towards it, and the caller can get more records than limit.
    const qsizetype wanted = std::max(3 * limit, 5);
    QList<PaperResult> records;
    const QString venue = QStringLiteral("Docs");
    auto record = [&](QString id, QString title, QUrl url, QString snippet) {
        return answerRecord(std::move(id), std::move(title), std::move(url), std::move(snippet), venue, ResearchSource::docs, now);
    };
    if (response.abstractURL) {
        if (const auto url = researchResultAddress(*response.abstractURL)) {
            records.append(record(QStringLiteral("ddg-abstract-") + url->toString(),
                                  response.heading.isEmpty() ? QStringLiteral("Official documentation") : response.heading, *url,
                                  response.abstractText));
        }
    }
    for (const DuckTopic& leaf : response.flattenedTopics()) {
        if (records.size() >= wanted)
            break;
        // A leaf skipped here doesn't use up a place, so later leaves fill the gap, unlike in
        // webResults.
        const auto url = leafAddress(leaf);
        if (!url)
            continue;
        records.append(record(QStringLiteral("ddg-") + url->toString(), leafTitle(leaf, topic), *url, leaf.text));
    }
    return records;
}

}  // namespace DuckDuckGoInstantAnswer

}  // namespace ploxen
