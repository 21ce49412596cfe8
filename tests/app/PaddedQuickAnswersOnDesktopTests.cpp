// Share prices and conversions asked with padding around them, through the real `ploxen` on a real
// desktop (see support/PloxenOnDesktop.h): a signed-in user with cloud transcription holds the AI
// chord and asks as people ask, greeting, filler, politeness and all. The public services answer
// from the loopback router. The judges are what each service was asked (the company's symbol, the
// two currencies) and the figure the research panel shows; the model is asked nothing.

#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/ResearchPanelOnDesktop.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

TEST(PaddedQuickAnswersOnDesktop, AQuoteAndConversionsSaidWithPaddingShowTheirFigure)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const test::ResearchPanelOnDesktop panel(desktop);
    test::ResearchFixtureRouter& research = desktop.research();
    research.serve("/v7/finance/quote", QStringLiteral("yahoo"), QStringLiteral("aapl-falling.json"));
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    // Were the model asked, it would say this.
    desktop.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(QStringLiteral("I am not sure."))});
    const auto log = [&] { return desktop.logText().toStdString(); };

    // A share price behind a greeting, asked in the user's own words.
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("hey, what's Apple trading at right now"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return research.requestsTo("/v7/finance/quote").size() == 1; }, 60s)) << log();
    EXPECT_EQ(research.requestsTo("/v7/finance/quote")[0].query.queryItemValue(QStringLiteral("symbols")), QStringLiteral("AAPL"));
    EXPECT_TRUE(panel.shows(QStringLiteral("$189.50"))) << panel.text().toStdString() << "\n" << log();
    ASSERT_TRUE(panel.cameUpBesideTheField()) << desktop.activeWindowTitle().toStdString() << "\n" << log();

    // A conversion asked as a favour, with a thank-you word after it: the amount it comes to.
    research.serve("/latest", QStringLiteral("frankfurter"), QStringLiteral("usd-jpy.json"));
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("could you convert 200 dollars to yen please"))) << desktop.error().toStdString() << log();
    EXPECT_TRUE(panel.figureIs(QString::fromUtf8("\u00A530,480.00"))) << panel.figure().toStdString() << "\n" << panel.text().toStdString() << "\n" << log();
    EXPECT_EQ(research.requestsTo("/latest").value(0).rawQuery, QByteArray("from=USD&to=JPY"));
    ASSERT_TRUE(panel.cameUpBesideTheField()) << desktop.activeWindowTitle().toStdString() << "\n" << log();

    // One after a lead-in filler.
    research.serve("/latest", QStringLiteral("frankfurter"), QStringLiteral("eur-gbp.json"));
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("okay so how much is 50 euros in pounds"))) << desktop.error().toStdString() << log();
    EXPECT_TRUE(panel.figureIs(QString::fromUtf8("\u00A342.50"))) << panel.figure().toStdString() << "\n" << panel.text().toStdString() << "\n" << log();
    EXPECT_TRUE(panel.text().contains(QString::fromUtf8("\u20AC50.00 \u2022 Rate 0.85"))) << panel.text().toStdString();
    EXPECT_EQ(research.requestsTo("/latest").value(1).rawQuery, QByteArray("from=EUR&to=GBP"));

    EXPECT_TRUE(desktop.backend().requestsTo("/functions/v1/research-chat").isEmpty()) << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
