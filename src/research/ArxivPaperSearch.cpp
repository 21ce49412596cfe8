/*
 * Forms the arXiv query address and turns the Atom feed that answers it into paper records. The
 * feed is read as a stream in one pass: start tags reset or set state, character data gathers in
 * one buffer, and end tags move that buffer into the fields of the current entry. The closing
 * entry tag decides whether those fields become a record. Nothing is kept between calls, so the
 * two functions can be used independently.
 */
#include "research/ArxivPaperSearch.h"

#include "research/PublicDataFetch.h"
#include "research/ResearchFeedDates.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace ploxen::ArxivPaperSearch {

std::optional<QUrl> requestURL(const QUrl& base, const QString& topic, int requestedLimit)
{
    // Holds the limit to 5 to 10 and asks for three times as many: a limit of 2 requests 15, 7
    // requests 21 and 50 requests 30.
    const int maxResults = 3 * std::min(std::max(requestedLimit, 5), 10);
    return PublicDataFetch::endpoint(base, QStringLiteral("/api/query"),
                                     PublicDataFetch::encodedQuery({{QStringLiteral("search_query"), QStringLiteral("all:") + topic},
                                                                    {QStringLiteral("start"), QStringLiteral("0")},
                                                                    {QStringLiteral("max_results"), QString::number(maxResults)},
                                                                    {QStringLiteral("sortBy"), QStringLiteral("submittedDate")},
                                                                    {QStringLiteral("sortOrder"), QStringLiteral("descending")}}));
}

QList<PaperResult> parseFeed(const QByteArray& body)
{
    QList<PaperResult> papers;
    QXmlStreamReader reader(body);
    // With namespace processing off, tags are compared by the name as written, and an undeclared
    // prefix does not stop the parse.
    reader.setNamespaceProcessing(false);
    bool inEntry = false;
    bool inAuthor = false;
    QString buffer;
    QString title, summary, published, id;
    QStringList authors;
    std::optional<QUrl> url;
    auto oneLine = [](QString text) { return text.replace(QLatin1Char('\n'), QLatin1Char(' ')); };

    // atEnd also turns true after a parse error, so a damaged body ends the loop normally and the
    // papers gathered so far are returned.
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // The qualified name, so "arxiv:comment" never passes for "comment".
            const QString name = reader.qualifiedName().toString();
            // Cleared at each start and end tag, so an end tag sees just the text since the last
            // tag before it, not the text of its children.
            buffer.clear();
            // Every field is reset here, so an entry lacking a summary or a link cannot inherit
            // the one before it.
            if (name == QLatin1String("entry")) {
                inEntry = true;
                title.clear();
                summary.clear();
                published.clear();
                id.clear();
                authors.clear();
                url.reset();
            } else if (name == QLatin1String("author") && inEntry) {
                inAuthor = true;
            } else if (name == QLatin1String("link") && inEntry) {
                const QString rel = reader.attributes().value(QLatin1String("rel")).toString().toLower();
                const QString href = reader.attributes().value(QLatin1String("href")).toString();
                // A link without rel counts as alternate; others, such as a related PDF, are
                // passed over. Among several usable links the last one wins.
                if (!href.isEmpty() && (rel.isEmpty() || rel == QLatin1String("alternate"))) {
                    if (const auto link = researchResultAddress(href))
                        url = link;
                }
            }
        } else if (token == QXmlStreamReader::Characters) {
            // The reader may deliver one text in several pieces, so they are appended.
            buffer += reader.text();
        } else if (token == QXmlStreamReader::EndElement) {
            const QString name = reader.qualifiedName().toString();
            const QString text = buffer.trimmed();
            // Outside an entry nothing is stored, which keeps the feed's own title and id out of
            // the papers.
            if (inEntry) {
                if (name == QLatin1String("title") && !text.isEmpty()) {
                    title = oneLine(text);
                } else if (name == QLatin1String("summary") && !text.isEmpty()) {
                    summary = oneLine(text);
                } else if (name == QLatin1String("published") && !text.isEmpty()) {
                    published = text;
                } else if (name == QLatin1String("id") && !text.isEmpty()) {
                    id = text;
                    // The id serves as address just until a usable link appears: a link read
                    // earlier is kept, and one read later replaces it.
                    if (!url)
                        url = researchResultAddress(text);
                } else if (name == QLatin1String("name") && inAuthor && !text.isEmpty()) {
                    // The author check keeps a name element found elsewhere in the entry out of
                    // the list.
                    authors.append(text);
                } else if (name == QLatin1String("author")) {
                    inAuthor = false;
                } else if (name == QLatin1String("entry")) {
                    inEntry = false;
                    const std::optional<QUrl> address = url ? url : researchResultAddress(id);
                    if (!title.isEmpty() && address && !address->toString().isEmpty()) {
                        PaperResult paper;
                        paper.id = id.isEmpty() ? address->toString() : id;
                        paper.title = title;
                        paper.authors = authors;
                        paper.venue = QStringLiteral("arXiv");
                        // A missing or unreadable date does not drop the paper; it gets the
                        // earliest date instead.
                        paper.publishedAt = ResearchFeedDates::internetDateTime(published).value_or(ResearchFeedDates::earliest());
                        paper.url = *address;
                        paper.snippet = summary;
                        paper.source = ResearchSource::papers;
                        papers.append(std::move(paper));
                    }
                }
            }
            buffer.clear();
        }
    }
    return papers;
}

}  // namespace ploxen::ArxivPaperSearch
