/*
 * Turns a news topic into feed addresses and a fetched feed body into records; nothing here
 * touches the network. primaryRequests sends a generic topic to fallbackRequests and otherwise
 * pairs a Google News search with a BBC section feed when one fits. Both build their addresses
 * through PublicDataFetch::endpoint, which yields nothing for a base that may not be asked, so a
 * request list can be shorter than expected or empty. The caller fetches each request and hands
 * the body, with that request's defaultVenue, to parseFeed. The functions share only constant
 * tables and keep no state between calls.
 */
#include "research/NewsFeedSearch.h"

#include "platform/Regex.h"
#include "research/PublicDataFetch.h"
#include "research/ResearchFeedDates.h"

#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <utility>

namespace ploxen::NewsFeedSearch {

namespace {

// Compared with the whole trimmed, lower-cased topic, so entries must be lower case or they can
// never match.
constexpr std::array<const char*, 6> kGenericTopics{"top stories", "latest news", "news today", "top news", "headlines",
                                                    "schlagzeilen"};

// Whole topics only: "ai" is replaced, "ai chips" is left as typed. The German keys give English
// words, in line with the English edition asked for below. The size in the type has to follow the
// rows, since too few rows still compile and leave null pairs at the end.
constexpr std::array<std::pair<const char*, const char*>, 20> kQueryAliases{{
    {"ai", "artificial intelligence"}, {"ki", "artificial intelligence"}, {"tech", "technology"},
    {"technology", "technology"},      {"business", "business"},           {"finanzen", "finance"},
    {"finance", "finance"},            {"economy", "economy"},             {"wirtschaft", "economy"},
    {"politik", "politics"},           {"politics", "politics"},           {"science", "science"},
    {"wissenschaft", "science"},       {"health", "health"},               {"gesundheit", "health"},
    {"sports", "sports"},              {"sport", "sports"},                {"crypto", "cryptocurrency"},
    {"krypto", "cryptocurrency"},      {"bitcoin", "bitcoin"},
}};

// Looked up whole first, then as a substring in this order.
constexpr std::array<std::pair<const char*, const char*>, 18> kBbcSections{{
    {"technology", "technology"},
    {"tech", "technology"},
    {"ai", "technology"},
    {"artificial intelligence", "technology"},
    {"business", "business"},
    {"finance", "business"},
    {"finanzen", "business"},
    {"economy", "business"},
    {"wirtschaft", "business"},
    {"world", "world"},
    {"politics", "world"},
    {"politik", "world"},
    {"science", "science_and_environment"},
    {"wissenschaft", "science_and_environment"},
    {"health", "health"},
    {"gesundheit", "health"},
    {"entertainment", "entertainment_and_arts"},
    {"culture", "entertainment_and_arts"},
}};

// Sent with both the search and the top-stories feed, so the two read the same edition. The list
// is built during static initialization, so the address functions must not be called from another
// file's static initializer.
const QList<QPair<QString, QString>> kEdition{
    {QStringLiteral("hl"), QStringLiteral("en-US")},
    {QStringLiteral("gl"), QStringLiteral("US")},
    {QStringLiteral("ceid"), QStringLiteral("US:en")},
};

// Feeds carry HTML inside their text ("&amp;nbsp;" in the XML is "&nbsp;" once read): the
// entities left are decoded here, in one pass, so "&amp;lt;" reads "&lt;" and not "<".
QString decodedEntities(const QString& text)
{
    // The digit limits keep every number within a uint: the largest decimal match, 9999999, still
    // converts and is then turned down by the range check below.
    static const Regex entity(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z]{2,8});"));
    // Keys are case-sensitive, so a spelling such as "&NBSP;" is not found and stays in the text
    // as it came.
    static const QHash<QString, QString> named{
        {QStringLiteral("nbsp"), QStringLiteral(" ")},        {QStringLiteral("amp"), QStringLiteral("&")},
        {QStringLiteral("lt"), QStringLiteral("<")},          {QStringLiteral("gt"), QStringLiteral(">")},
        {QStringLiteral("quot"), QStringLiteral("\"")},       {QStringLiteral("apos"), QStringLiteral("'")},
        {QStringLiteral("hellip"), QString(QChar(0x2026))},   {QStringLiteral("mdash"), QString(QChar(0x2014))},
        {QStringLiteral("ndash"), QString(QChar(0x2013))},    {QStringLiteral("lsquo"), QString(QChar(0x2018))},
        {QStringLiteral("rsquo"), QString(QChar(0x2019))},    {QStringLiteral("ldquo"), QString(QChar(0x201C))},
        {QStringLiteral("rdquo"), QString(QChar(0x201D))},    {QStringLiteral("copy"), QString(QChar(0x00A9))},
    };
    QString decoded;
    // End of the last entity that was replaced; the text from here on has not been copied yet.
    qsizetype at = 0;
    for (const RegexMatch& match : entity.allMatches(text)) {
        const QString name = match.captured(1);
        std::optional<QString> character;
        if (name.startsWith(QLatin1Char('#'))) {
            // Both "&#8217;" and "&#x2019;" name U+2019: the first drops one character and reads
            // base 10, the second drops two and reads base 16.
            const bool hex = name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'));
            bool ok = false;
            const uint code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            if (ok && code == 0xA0)
                character = QStringLiteral(" ");
            else if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                // fromUcs4 writes a code point above U+FFFF as a surrogate pair, which a single
                // QChar could not hold. Zero, lone surrogates and values past U+10FFFF never get
                // here.
                const char32_t point = code;
                character = QString::fromUcs4(&point, 1);
            }
        } else if (const auto found = named.constFind(name); found != named.cend()) {
            character = *found;
        }
        // An unknown entity leaves the position where it was, so its own text is copied with the
        // next slice. In "A&nbsp;&foo;B" the first match appends "A" and a space and moves to 7,
        // "&foo;" is passed over, and the tail "&foo;B" completes "A &foo;B".
        if (!character)
            continue;
        decoded += QStringView(text).mid(at, match.start() - at);
        decoded += *character;
        at = match.end();
    }
    decoded += QStringView(text).mid(at);
    return decoded;
}

// The plain text of a feed field: markup gone, entities decoded once, white space collapsed.
QString feedText(const QString& text, bool stripMarkup)
{
    static const Regex markup(QStringLiteral("<[^>]+>"));
    // Tags go before entities are decoded. The other way round, an escaped "&lt;b&gt;" that the
    // text means to show would turn into a tag and be removed.
    return decodedEntities(stripMarkup ? markup.replace(text, QString()) : text).simplified();
}

}  // namespace

// Equality, not containment: "Headlines" is generic, "tech headlines" is not. An empty topic is
// not generic either; it goes on to the search feed with the query "top stories".
bool isGenericTopic(const QString& topic)
{
    const QString t = topic.trimmed().toLower();
    return std::any_of(kGenericTopics.begin(), kGenericTopics.end(), [&t](const char* g) { return t == QLatin1String(g); });
}

QString searchQuery(const QString& topic)
{
    QString t = topic.trimmed().toLower();
    for (const auto& [alias, word] : kQueryAliases) {
        if (t == QLatin1String(alias)) {
            t = QString::fromLatin1(word);
            break;
        }
    }
    // Returned without the "when:1d" limit that other queries carry.
    if (t.isEmpty() || t == QLatin1String("top stories"))
        return QStringLiteral("top stories");
    // "KI" has become "artificial intelligence" by now and gives "artificial intelligence news
    // when:1d"; "space news" gives "space news when:1d", without a second "news".
    return t.contains(QLatin1String("news")) ? t + QStringLiteral(" when:1d") : t + QStringLiteral(" news when:1d");
}

std::optional<QUrl> googleNewsSearchURL(const QUrl& base, const QString& query)
{
    // The query comes first and the edition items follow in table order. Encoding happens once, in
    // encodedQuery, so the query must be passed in plain: "space news when:1d" goes out as
    // "q=space%20news%20when%3A1d".
    QList<QPair<QString, QString>> items{{QStringLiteral("q"), query}};
    items.append(kEdition);
    return PublicDataFetch::endpoint(base, QStringLiteral("/rss/search"), PublicDataFetch::encodedQuery(items));
}

std::optional<QUrl> googleNewsTopStoriesURL(const QUrl& base)
{
    return PublicDataFetch::endpoint(base, QStringLiteral("/rss"), PublicDataFetch::encodedQuery(kEdition));
}

std::optional<QUrl> bbcFeedURL(const QUrl& base, const QString& topic)
{
    const QString t = topic.trimmed().toLower();
    const char* section = nullptr;
    // The whole-topic pass has to come first: "entertainment" contains "ai", whose technology
    // entry stands earlier in the table, and only the exact match gives it its own section.
    for (const auto& [keyword, name] : kBbcSections) {
        if (t == QLatin1String(keyword)) {
            section = name;
            break;
        }
    }
    // Does not run once a section is set. Table order decides between several keywords: "health
    // tech" contains both, and "tech" stands before "health", so it reads the technology feed.
    for (auto it = kBbcSections.begin(); !section && it != kBbcSections.end(); ++it) {
        if (t.contains(QLatin1String(it->first)))
            section = it->second;
    }
    if (!section)
        return std::nullopt;
    return PublicDataFetch::endpoint(base, QStringLiteral("/news/") + QLatin1String(section) + QStringLiteral("/rss.xml"));
}

std::optional<QUrl> bbcTopStoriesURL(const QUrl& base)
{
    return PublicDataFetch::endpoint(base, QStringLiteral("/news/rss.xml"));
}

QList<FeedRequest> fallbackRequests(const Hosts& hosts)
{
    // Google News comes before BBC News, and each is added independently, so one unusable base
    // still leaves the other feed.
    QList<FeedRequest> requests;
    if (const auto url = googleNewsTopStoriesURL(hosts.googleNewsBase))
        requests.append({*url, QStringLiteral("news top stories"), QStringLiteral("Google News")});
    if (const auto url = bbcTopStoriesURL(hosts.bbcFeedsBase))
        requests.append({*url, QStringLiteral("bbc top stories"), QStringLiteral("BBC News")});
    return requests;
}

QList<FeedRequest> primaryRequests(const Hosts& hosts, const QString& topic)
{
    const QString trimmed = topic.trimmed();
    if (isGenericTopic(trimmed))
        return fallbackRequests(hosts);
    // "Health" gives a search for "health news when:1d" and the feed "/news/health/rss.xml"; a
    // topic without a section keyword gives the search alone.
    QList<FeedRequest> requests;
    if (const auto url = googleNewsSearchURL(hosts.googleNewsBase, searchQuery(trimmed)))
        requests.append({*url, QStringLiteral("news search"), QStringLiteral("Google News")});
    if (const auto url = bbcFeedURL(hosts.bbcFeedsBase, trimmed))
        requests.append({*url, QStringLiteral("bbc category"), QStringLiteral("BBC News")});
    return requests;
}

QList<PaperResult> parseFeed(const QByteArray& body, const QString& defaultVenue)
{
    QList<PaperResult> results;
    QXmlStreamReader reader(body);
    // With namespaces off, names keep their prefix, so "media:title" stays distinct from "title"
    // and cannot overwrite it, and an undeclared prefix is not an error.
    reader.setNamespaceProcessing(false);
    bool inItem = false;
    QString buffer, title, link, description, pubDate, source;
    // Malformed XML also ends the loop: items closed before the error are returned, and one still
    // open is dropped, because records are made only at the closing tag.
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // Text is collected per element, so white space and text standing before a child
            // element never run into the child's value.
            buffer.clear();
            if (reader.qualifiedName() == QLatin1String("item")) {
                inItem = true;
                // Without this reset an item lacking a field would inherit the value of the item
                // before it.
                title.clear();
                link.clear();
                description.clear();
                pubDate.clear();
                source.clear();
            }
        } else if (token == QXmlStreamReader::Characters) {
            // CDATA arrives as characters too, so wrapped titles are read.
            buffer += reader.text();
        } else if (token == QXmlStreamReader::EndElement) {
            const QString name = reader.qualifiedName().toString();
            const QString text = buffer.trimmed();
            // The channel has a title, link and description of its own, which are passed over
            // here.
            if (inItem) {
                if (name == QLatin1String("title"))
                    title = feedText(text, false);
                else if (name == QLatin1String("link"))
                    link = text;
                else if (name == QLatin1String("description"))
                    description = feedText(text, true);
                else if (name == QLatin1String("pubDate"))
                    pubDate = text;
                else if (name == QLatin1String("source"))
                    source = feedText(text, false);
                else if (name == QLatin1String("item")) {
                    inItem = false;
                    // The link was only trimmed, not decoded like the text fields; an item whose
                    // link is turned down, or whose title is empty, is left out.
                    const auto url = researchResultAddress(link);
                    if (url && !title.isEmpty()) {
                        PaperResult record;
                        // Built from the address alone, so the same address gets the same id in
                        // any feed. Repeats within a feed are not merged here.
                        record.id = QStringLiteral("news-") + url->toString();
                        record.title = title;
                        record.venue = source.isEmpty() ? defaultVenue : source;
                        // An unreadable or absent date does not cost the item its place; it takes
                        // the fixed earliest date.
                        record.publishedAt = ResearchFeedDates::rfc822(pubDate).value_or(ResearchFeedDates::earliest());
                        record.url = *url;
                        record.snippet = description;
                        record.source = ResearchSource::news;
                        results.append(std::move(record));
                    }
                }
            }
            buffer.clear();
        }
    }
    return results;
}

}  // namespace ploxen::NewsFeedSearch
