// Quick answers asked in everyday words, through the real `ploxen` on a real desktop (see
// support/PloxenOnDesktop.h): a new user, signed in with cloud transcription, holds the AI chord and
// asks for a tip, a company's shares, the day, the weather somewhere this evening and then
// somewhere else, and a conversion. The public services answer from the loopback router; what the
// research panel shows and what each service was asked are the judges, and no question goes to
// the model.

#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/ResearchPanelOnDesktop.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// The feeds the quick answers ask (a share price, Berlin's weather, pounds in euros), then the
// application signed in; were the model asked, it would only say it is not sure.
bool startWithQuickAnswerFeeds(test::PloxenOnDesktop& desktop)
{
    test::ResearchFixtureRouter& research = desktop.research();
    research.serve("/v7/finance/quote", QStringLiteral("yahoo"), QStringLiteral("aapl-falling.json"));
    research.serve("/v1/search", QStringLiteral("open-meteo"), QStringLiteral("berlin-geocoding.json"));
    research.serve("/v1/forecast", QStringLiteral("open-meteo"), QStringLiteral("berlin-forecast.json"));
    research.serve("/latest", QStringLiteral("frankfurter"), QStringLiteral("gbp-eur.json"));
    if (!desktop.startSignedInWithCloudTranscription())
        return false;
    desktop.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(QStringLiteral("I am not sure."))});
    return true;
}

TEST(QuickAnswersOnDesktop, EverydayWordingsAreAnsweredByTheirServicesAndShownAsTheirFigure)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const test::ResearchPanelOnDesktop panel(desktop);
    test::ResearchFixtureRouter& research = desktop.research();
    ASSERT_TRUE(startWithQuickAnswerFeeds(desktop)) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };

    // A tip, worked out on the device: 12% of 75.
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("What's a 12 percent tip on 75 dollars?"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(panel.figureIs(QStringLiteral("9"))) << panel.figure().toStdString() << "\n" << panel.text().toStdString() << "\n" << log();
    EXPECT_TRUE(panel.text().contains(QStringLiteral("RESULT"))) << panel.text().toStdString();
    ASSERT_TRUE(panel.cameUpBesideTheField()) << desktop.activeWindowTitle().toStdString() << "\n" << log();

    // A company's shares in other words: the quote service is asked for its symbol.
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("How's Microsoft doing this morning?"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return research.requestsTo("/v7/finance/quote").size() == 1; }, 60s)) << log();
    EXPECT_EQ(research.requestsTo("/v7/finance/quote")[0].query.queryItemValue(QStringLiteral("symbols")), QStringLiteral("MSFT"));
    ASSERT_TRUE(panel.shows(QStringLiteral("$189.50"))) << panel.text().toStdString() << "\n" << log();

    // The day, from the device's own clock and calendar.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QString before = english.toString(QDate::currentDate(), QLocale::LongFormat);
    ASSERT_TRUE(panel.cameUpBesideTheField()) << desktop.activeWindowTitle().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("Tell me what day it is."))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return panel.figure() == before || panel.figure() == english.toString(QDate::currentDate(), QLocale::LongFormat); }, 60s))
        << panel.figure().toStdString() << "\n" << panel.text().toStdString() << "\n" << log();
    EXPECT_TRUE(panel.text().contains(QStringLiteral("DATE"))) << panel.text().toStdString();
    ASSERT_TRUE(panel.cameUpBesideTheField()) << desktop.activeWindowTitle().toStdString() << "\n" << log();

    // The weather this evening: the geocoder hears the place alone, and the forecast shows.
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("Is it going to be cold in Oslo this evening?"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return research.requestsTo("/v1/forecast").size() == 1; }, 60s)) << log();
    ASSERT_TRUE(panel.figureIs(QString::fromUtf8("3.4\u00B0C"))) << panel.figure().toStdString() << "\n" << panel.text().toStdString() << "\n" << log();
    const auto geocoded = [&] {
        QStringList names;
        for (const test::RecordedRequest& request : research.requestsTo("/v1/search"))
            names << request.query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded);
        return names;
    };
    EXPECT_EQ(geocoded(), QStringList{QStringLiteral("oslo")});
    ASSERT_TRUE(panel.cameUpBesideTheField()) << desktop.activeWindowTitle().toStdString() << "\n" << log();

    // Somewhere else right after: the weather again, for the place now named.
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("And over in Prague?"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return research.requestsTo("/v1/forecast").size() == 2; }, 60s)) << geocoded().join(',').toStdString() << log();
    EXPECT_EQ(geocoded(), (QStringList{QStringLiteral("oslo"), QStringLiteral("prague")}));
    ASSERT_TRUE(panel.shows(QStringLiteral("weather in Prague"))) << panel.text().toStdString() << "\n" << log();
    ASSERT_TRUE(panel.cameUpBesideTheField()) << desktop.activeWindowTitle().toStdString() << "\n" << log();

    // A conversion: the amount it comes to is the large figure, the amount and the rate beside it.
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("what are 30 pounds in euros"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(panel.figureIs(QString::fromUtf8("\u20AC35.10"))) << panel.figure().toStdString() << "\n" << panel.text().toStdString() << "\n" << log();
    EXPECT_TRUE(panel.text().contains(QString::fromUtf8("\u00A330.00 \u2022 Rate 1.17"))) << panel.text().toStdString();
    EXPECT_EQ(research.requestsTo("/latest").value(0).rawQuery, QByteArray("from=GBP&to=EUR"));

    EXPECT_TRUE(desktop.backend().requestsTo("/functions/v1/research-chat").isEmpty()) << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

// The same questions with the padding people say around them, a conversion from a currency sign
// and a follow-up after a weather answer: each reaches its service with its own figure, symbol,
// currencies or place.
TEST(QuickAnswersOnDesktop, PaddedQuestionsAndAFollowUpReachTheirServices)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    const test::ResearchPanelOnDesktop panel(desktop);
    test::ResearchFixtureRouter& research = desktop.research();
    ASSERT_TRUE(startWithQuickAnswerFeeds(desktop)) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto geocoded = [&] {
        QStringList names;
        for (const test::RecordedRequest& request : research.requestsTo("/v1/search"))
            names << request.query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded);
        return names;
    };

    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("Uh, what's 20 percent of 45, please?"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(panel.figureIs(QStringLiteral("9"))) << panel.figure().toStdString() << "\n" << panel.text().toStdString() << "\n" << log();
    ASSERT_TRUE(panel.cameUpBesideTheField()) << desktop.activeWindowTitle().toStdString() << "\n" << log();

    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("So could you tell me what 12.5 percent of 300 is?"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(panel.figureIs(QStringLiteral("37.5"))) << panel.figure().toStdString() << "\n" << panel.text().toStdString() << "\n" << log();

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QString before = english.toString(QDate::currentDate(), QLocale::LongFormat);
    ASSERT_TRUE(panel.cameUpBesideTheField()) << desktop.activeWindowTitle().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("Hi, what's the date today, thanks."))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return panel.figure() == before || panel.figure() == english.toString(QDate::currentDate(), QLocale::LongFormat); }, 60s))
        << panel.figure().toStdString() << "\n" << panel.text().toStdString() << "\n" << log();

    // A question whose figure is not checked is asked after the one before has shown its answer,
    // as a user asks: once the panel has come to rest beside the field, which keeps the keyboard.
    const auto answersShown = [&] { return desktop.logText().count(QStringLiteral("Answer panel shown")); };
    const auto answerOnScreen = [&](qsizetype before) {
        return test::waitUntil([&] { return answersShown() > before; }, 60s) && panel.cameUpBesideTheField();
    };
    const qsizetype shown = answersShown();
    ASSERT_TRUE(panel.cameUpBesideTheField()) << desktop.activeWindowTitle().toStdString() << "\n" << log();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("Okay so how is Nvidia doing today?"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return research.requestsTo("/v7/finance/quote").size() == 1; }, 60s)) << log();
    EXPECT_EQ(research.requestsTo("/v7/finance/quote")[0].query.queryItemValue(QStringLiteral("symbols")), QStringLiteral("NVDA"));
    ASSERT_TRUE(answerOnScreen(shown)) << desktop.activeWindowTitle().toStdString() << "\n" << log();

    // An amount in euros asked about in dollars is converted from euros.
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("Er, how much is €50 in dollars?"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return research.requestsTo("/latest").size() == 1; }, 60s)) << log();
    EXPECT_EQ(research.requestsTo("/latest")[0].rawQuery, QByteArray("from=EUR&to=USD"));
    ASSERT_TRUE(answerOnScreen(shown + 1)) << desktop.activeWindowTitle().toStdString() << "\n" << log();

    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("Right, will it rain in Madrid tomorrow?"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return research.requestsTo("/v1/forecast").size() == 1; }, 60s)) << geocoded().join(',').toStdString() << log();
    EXPECT_EQ(geocoded(), QStringList{QStringLiteral("madrid")});
    ASSERT_TRUE(answerOnScreen(shown + 2)) << desktop.activeWindowTitle().toStdString() << "\n" << log();

    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("And what about in Rome?"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return research.requestsTo("/v1/forecast").size() == 2; }, 60s)) << geocoded().join(',').toStdString() << log();
    EXPECT_EQ(geocoded(), (QStringList{QStringLiteral("madrid"), QStringLiteral("rome")}));

    EXPECT_TRUE(desktop.backend().requestsTo("/functions/v1/research-chat").isEmpty()) << log();
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
