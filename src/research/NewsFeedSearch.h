#pragma once

// The news source's feeds: the Google News search and top-stories RSS feeds, the BBC News section
// and top-stories feeds, the query a topic becomes, and the records of an RSS 2.0 feed.

#include "research/ResearchRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace ploxen::NewsFeedSearch {

struct Hosts {
    QUrl googleNewsBase;
    QUrl bbcFeedsBase;
};

// One feed to read: its address, the purpose its User-Agent names, and the venue of items that
// name no publisher of their own.
struct FeedRequest {
    QUrl url;
    QString purpose;
    QString defaultVenue;

    friend bool operator==(const FeedRequest&, const FeedRequest&) = default;
};

// "top stories", "headlines" ...: topics served by the top-stories feeds.
bool isGenericTopic(const QString& topic);
// The search words: aliases for whole topics, then " news when:1d" (or " when:1d" when the topic
// says news already); "top stories" for an empty topic.
QString searchQuery(const QString& topic);
std::optional<QUrl> googleNewsSearchURL(const QUrl& base, const QString& query);
std::optional<QUrl> googleNewsTopStoriesURL(const QUrl& base);
// The section feed of a catalog keyword equal to or inside the topic; none without one.
std::optional<QUrl> bbcFeedURL(const QUrl& base, const QString& topic);
std::optional<QUrl> bbcTopStoriesURL(const QUrl& base);

// The topic's search feed and section feed (the top-stories feeds for a generic topic).
QList<FeedRequest> primaryRequests(const Hosts& hosts, const QString& topic);
// The two top-stories feeds.
QList<FeedRequest> fallbackRequests(const Hosts& hosts);

// One record per item with a title and a web link, in document order.
QList<PaperResult> parseFeed(const QByteArray& body, const QString& defaultVenue);

}  // namespace ploxen::NewsFeedSearch
