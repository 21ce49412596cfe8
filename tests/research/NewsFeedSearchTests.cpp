/*
 * Covers the way from a news topic to feed requests and from feed XML to PaperResult records,
 * without touching the network. Topics are turned into a search query and, for some, a section
 * feed; generic ones fall back to the top stories. Parsing is fed saved or inline XML, and the
 * checks follow the publisher, the date and the decoding of entities into each record.
 */
#include "research/NewsFeedSearch.h"

#include "research/ResearchFeedDates.h"
#include "support/QtPrinters.h"
#include "support/ResearchFixtureRouter.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using test::ResearchFixtureRouter;

// These addresses are only taken apart and compared in the tests below; no request goes out to
// them.
const NewsFeedSearch::Hosts kHosts{QUrl(QStringLiteral("https://news.google.com")), QUrl(QStringLiteral("https://feeds.bbci.co.uk"))};

TEST(NewsFeedSearchTest, TopicsBecomeQueriesAndFeedsByTheirTables)
{
    struct Case {
        const char* topic;
        const char* query;
        const char* bbc;  // the section feed's path, or nothing
    };
    // The query and the section feed are chosen separately: "KI" and "ai" give the same query, but
    // only "ai" has a section feed, and "Wirtschaft" is searched as economy while reading the
    // business feed. An empty topic asks for top stories, without the one-day limit that the other
    // queries carry.
    const QList<Case> cases = {
        {"KI", "artificial intelligence news when:1d", nullptr},
        {"ai", "artificial intelligence news when:1d", "/news/technology/rss.xml"},
        {"tech news", "tech news when:1d", "/news/technology/rss.xml"},
        {"solar power", "solar power news when:1d", nullptr},
        {"mountain bikes", "mountain bikes news when:1d", "/news/technology/rss.xml"},
        {"Wirtschaft", "economy news when:1d", "/news/business/rss.xml"},
        {"", "top stories", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        EXPECT_EQ(NewsFeedSearch::searchQuery(QString::fromUtf8(c.topic)), QString::fromUtf8(c.query));
        const auto bbc = NewsFeedSearch::bbcFeedURL(kHosts.bbcFeedsBase, QString::fromUtf8(c.topic));
        // A missing feed and a null expectation both become an empty QString, so one comparison
        // covers both cases.
        EXPECT_EQ(bbc ? bbc->path() : QString(), c.bbc ? QString::fromLatin1(c.bbc) : QString());
    }
    const auto search = NewsFeedSearch::googleNewsSearchURL(kHosts.googleNewsBase, QStringLiteral("C++ news when:1d"));
    ASSERT_TRUE(search);
    // The plus signs must travel as %2B, because a bare + in a query is commonly read as a space
    // and "C++" would be lost. QUrl::FullyEncoded shows the address as it is sent, not in a
    // prettified form.
    EXPECT_EQ(search->toString(QUrl::FullyEncoded),
              QStringLiteral("https://news.google.com/rss/search?q=C%2B%2B%20news%20when%3A1d&hl=en-US&gl=US&ceid=US%3Aen"));
}

TEST(NewsFeedSearchTest, AGenericTopicReadsTheTopStoriesFeeds)
{
    const QList<NewsFeedSearch::FeedRequest> topStories = NewsFeedSearch::fallbackRequests(kHosts);
    ASSERT_EQ(topStories.size(), 2);
    EXPECT_EQ(topStories[0].url.path(), QStringLiteral("/rss"));
    EXPECT_EQ(topStories[0].purpose, QStringLiteral("news top stories"));
    EXPECT_EQ(topStories[1].url.path(), QStringLiteral("/news/rss.xml"));
    EXPECT_EQ(topStories[1].defaultVenue, QStringLiteral("BBC News"));
    // Spaces and capitals around a generic topic do not count, and the whole request list has to
    // equal the fallback, not just its addresses.
    EXPECT_EQ(NewsFeedSearch::primaryRequests(kHosts, QStringLiteral(" HEADLINES ")), topStories);
    const auto primary = NewsFeedSearch::primaryRequests(kHosts, QStringLiteral("ai"));
    // The size is asserted first because the lines after it index the list.
    ASSERT_EQ(primary.size(), 2);
    EXPECT_EQ(primary[0].purpose, QStringLiteral("news search"));
    EXPECT_EQ(primary[1].purpose, QStringLiteral("bbc category"));
}

TEST(NewsFeedSearchTest, ItemsBecomeRecordsWithTheirPublisherAndPlainText)
{
    const QList<PaperResult> items = NewsFeedSearch::parseFeed(
        ResearchFixtureRouter::fixture(QStringLiteral("google-news"), QStringLiteral("solar-power.xml")), QStringLiteral("Google News"));
    ASSERT_EQ(items.size(), 2);
    // The identifier is the item's link behind a fixed prefix, so it stays the same each time the
    // same item is parsed.
    EXPECT_EQ(items[0].id, QStringLiteral("news-https://news.google.com/rss/articles/CBMiA1?oc=5"));
    EXPECT_EQ(items[0].venue, QStringLiteral("Example Times"));
    EXPECT_EQ(items[0].snippet, QStringLiteral("Solar power hits a record in Europe Example Times"));
    EXPECT_EQ(items[0].publishedAt, Date::fromDateTime(QDateTime(QDate(2025, 6, 10), QTime(4, 0), Qt::UTC)));
    EXPECT_EQ(items[0].source, ResearchSource::news);
    EXPECT_EQ(items[1].title, QStringLiteral("Rooftop panels & batteries: what changes"));
    // This item falls back to the venue passed to parseFeed, while the first one carries a
    // publisher name of its own.
    EXPECT_EQ(items[1].venue, QStringLiteral("Google News"));
    // earliest() stands for a date that could not be read, so the record is kept with a date that
    // isKnown() rejects.
    EXPECT_EQ(items[1].publishedAt, ResearchFeedDates::earliest());
}

// Feeds write HTML into their text, escaped once for the XML: what the user reads has its
// entities decoded once, whichever form the feed used.
TEST(NewsFeedSearchTest, TheHtmlEntitiesOfAFeedsTextAreDecodedOnce)
{
    struct Case {
        const char* written;  // as it stands in the feed's XML
        const char* reads;
    };
    // Two layers are undone in turn. &amp;#39; becomes &#39; when the XML is read and then an
    // apostrophe when the entity is decoded. &amp;amp;lt;b passes through &amp;lt;b and has to
    // stop at &lt;b; a further round would turn quoted text into markup. Runs of non-breaking
    // spaces end up as one plain space, and an unknown entity stays as written.
    const Case cases[] = {
        {"Record&amp;nbsp;&amp;nbsp;Example Times", "Record Example Times"},
        {"&lt;a href=&quot;x&quot;&gt;Record&lt;/a&gt;&amp;nbsp;Example Times", "Record Example Times"},
        {"Rock &amp;amp; roll &amp;#8211; live", "Rock & roll \u2013 live"},
        {"It&amp;#39;s &amp;quot;big&amp;quot; &amp;hellip;", "It's \"big\" \u2026"},
        {"Caf&amp;#xE9;&amp;#160;open", "Caf\u00e9 open"},
        {"Tags: &amp;amp;lt;b&amp;amp;gt; stay text", "Tags: &lt;b&gt; stay text"},
        {"An &amp;unknown; entity", "An &unknown; entity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const QString written = QString::fromUtf8(c.written);
        // arg() replaces each %1, so the same text lands in title, description and source and one
        // feed tests all three.
        const QByteArray feed = QStringLiteral("<rss><channel><item><title>%1</title><link>https://example.org/a</link>"
                                               "<description>%1</description><source>%1</source></item></channel></rss>")
                                    .arg(written)
                                    .toUtf8();
        const QList<PaperResult> items = NewsFeedSearch::parseFeed(feed, QStringLiteral("Google News"));
        ASSERT_EQ(items.size(), 1);
        const QString reads = QString::fromUtf8(c.reads);
        EXPECT_EQ(items[0].snippet, reads);
        // A title and a publisher hold no markup of their own: the entities decoded, nothing stripped.
        if (!written.contains(QStringLiteral("&lt;a"))) {
            // The row with a link is left out here, since only the description is expected to lose
            // its tags.
            EXPECT_EQ(items[0].title, reads);
            EXPECT_EQ(items[0].venue, reads);
        }
    }
}

TEST(NewsFeedSearchTest, OnlyADateThatReadIsKnown)
{
    EXPECT_FALSE(ResearchFeedDates::isKnown(ResearchFeedDates::earliest()));
    // Dereferencing the result relies on this well-formed date being readable.
    EXPECT_TRUE(ResearchFeedDates::isKnown(*ResearchFeedDates::rfc822(QStringLiteral("Tue, 10 Jun 2025 04:00:00 GMT"))));
}

}  // namespace
}  // namespace ploxen
