/*
 * Covers the arXiv search from the request address to the finished paper records, without sending
 * a request. The address is built from a base, a query and a limit; feeds come from stored
 * fixtures and are parsed directly. The strict date readers are tested here too, since an entry
 * with an unreadable date falls back on their earliest date.
 */
#include "research/ArxivPaperSearch.h"

#include "research/ResearchFeedDates.h"
#include "support/QtPrinters.h"
#include "support/ResearchFixtureRouter.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using test::ResearchFixtureRouter;

TEST(ArxivPaperSearchTest, TheRequestAsksForThreeTimesTheHeldLimitNewestFirst)
{
    const QUrl base(QStringLiteral("https://export.arxiv.org"));
    // The limit is first held between 5 and 10 and then tripled: 3 becomes 5 and asks for 15, 7
    // asks for 21, and 50 becomes 10 and asks for 30. Zero and negative limits end at the lower
    // bound.
    const QList<std::pair<int, const char*>> limits = {{3, "15"}, {0, "15"}, {-4, "15"}, {7, "21"}, {10, "30"}, {50, "30"}};
    for (const auto& [limit, maxResults] : limits) {
        const auto url = ArxivPaperSearch::requestURL(base, QStringLiteral("protein folding C++"), limit);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->path(), QStringLiteral("/api/query"));
        // Compared in encoded form, as sent. The plus signs of "C++" must appear as %2B, because a
        // bare plus in a query is commonly read as a space. Splitting at "&" also fixes the order
        // of the parameters.
        EXPECT_EQ(url->query(QUrl::FullyEncoded).split(QLatin1Char('&')),
                  (QStringList{QStringLiteral("search_query=all%3Aprotein%20folding%20C%2B%2B"), QStringLiteral("start=0"),
                               QStringLiteral("max_results=") + QString::fromLatin1(maxResults),
                               QStringLiteral("sortBy=submittedDate"), QStringLiteral("sortOrder=descending")}));
    }
    // A base with the ftp scheme yields no address at all.
    EXPECT_FALSE(ArxivPaperSearch::requestURL(QUrl(QStringLiteral("ftp://example.org")), QStringLiteral("x"), 5));
}

TEST(ArxivPaperSearchTest, EntriesBecomeRecordsByTheirRules)
{
    const QList<PaperResult> papers = ArxivPaperSearch::parseFeed(ResearchFixtureRouter::fixture(QStringLiteral("arxiv"), QStringLiteral("protein-folding.xml")));
    // The entries are read by index below, so the test stops here if their number is wrong.
    ASSERT_EQ(papers.size(), 3);
    // A related PDF link is no landing page: the id gives the address.
    EXPECT_EQ(papers[0].url, QUrl(QStringLiteral("http://arxiv.org/abs/2506.01234v1")));
    EXPECT_EQ(papers[0].id, QStringLiteral("http://arxiv.org/abs/2506.01234v1"));
    // The run of spaces inside the title is kept as it is.
    EXPECT_EQ(papers[0].title, QStringLiteral("Diffusion Models for   Protein Folding"));
    EXPECT_EQ(papers[0].snippet, QStringLiteral("We fold proteins with diffusion."));
    EXPECT_EQ(papers[0].authors, (QStringList{QStringLiteral("Ada Example"), QStringLiteral("Ben Sample")}));
    EXPECT_EQ(papers[0].venue, QStringLiteral("arXiv"));
    EXPECT_EQ(papers[0].source, ResearchSource::papers);
    EXPECT_EQ(papers[0].publishedAt, Date::fromDateTime(QDateTime(QDate(2025, 6, 10), QTime(17, 59, 59), Qt::UTC)));
    // CDATA gathered, rel compared lower-cased, an unreadable date the earliest one, a stray name ignored.
    EXPECT_EQ(papers[1].title, QStringLiteral("Folding <fast> & slow"));
    EXPECT_EQ(papers[1].publishedAt, ResearchFeedDates::earliest());
    // An entry without usable authors is still a record; the list is just empty.
    EXPECT_TRUE(papers[1].authors.isEmpty());
    // A script link never qualifies; the id stands in.
    EXPECT_EQ(papers[2].url, QUrl(QStringLiteral("http://arxiv.org/abs/2506.00003v1")));
    EXPECT_EQ(papers[2].publishedAt, Date::fromDateTime(QDateTime(QDate(2025, 6, 7), QTime(6, 0), Qt::UTC)));
}

TEST(ArxivPaperSearchTest, ABodyCutShortKeepsTheEntriesCompletedBeforeIt)
{
    const QList<PaperResult> papers = ArxivPaperSearch::parseFeed(ResearchFixtureRouter::fixture(QStringLiteral("arxiv"), QStringLiteral("truncated.xml")));
    // The entry in which the feed breaks off is dropped rather than returned half filled, and the
    // error does not discard what was complete. Input that is no XML gives an empty list in the
    // same way.
    ASSERT_EQ(papers.size(), 1);
    EXPECT_EQ(papers[0].id, QStringLiteral("http://arxiv.org/abs/2506.01234v1"));
    EXPECT_TRUE(ArxivPaperSearch::parseFeed("not xml").isEmpty());
}

TEST(ResearchFeedDatesTest, OnlyTheStrictFormsRead)
{
    EXPECT_TRUE(ResearchFeedDates::internetDateTime(QStringLiteral("2025-06-10T04:00:00Z")));
    EXPECT_TRUE(ResearchFeedDates::internetDateTime(QStringLiteral("2025-06-10T04:00:00-04:00")));
    // A date alone, fractional seconds and a missing offset are all refused, so a time without a
    // zone is not silently taken as UTC or local.
    for (const char* bad : {"2025-06-10", "2025-06-10T04:00:00.123Z", "2025-06-10T04:00:00", "yesterday", ""})
        EXPECT_FALSE(ResearchFeedDates::internetDateTime(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(ResearchFeedDates::rfc822(QStringLiteral("Tue, 10 Jun 2025 04:00:00 GMT")),
              Date::fromDateTime(QDateTime(QDate(2025, 6, 10), QTime(4, 0), Qt::UTC)));
    // The offset is applied: 06:00 at +0200 is the same instant as 04:00 GMT above.
    EXPECT_EQ(ResearchFeedDates::rfc822(QStringLiteral("Tue, 10 Jun 2025 06:00:00 +0200")),
              Date::fromDateTime(QDateTime(QDate(2025, 6, 10), QTime(4, 0), Qt::UTC)));
    EXPECT_FALSE(ResearchFeedDates::rfc822(QStringLiteral("2025-06-10T04:00:00Z")));
}

}  // namespace
}  // namespace ploxen
