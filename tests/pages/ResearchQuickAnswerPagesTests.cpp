// The research panel's quick answers as a user reaches them: signed in with cloud transcription,
// the user asks as AI commands for a falling share price, for news on a subject, for a conversion,
// for the date and for the weather while the forecast service is down; the public services answer
// from the loopback router. The market card keeps the minus sign and the range dash and the share
// as the user named it, the news is listed from the feed with its snippet as plain text, a
// conversion shows the amount it comes to large with the rate beside it, the date shows large, and
// the outage says the service could not be reached, under the map of the place. Checked for how they
// look (see support/PageCheck.h), on both screen sizes, light and dark (the panel stays dark in
// both).

#include "support/PageCheck.h"
#include "support/PloxenOnDesktop.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

test::PageStep ask(const char* said)
{
    const QString words = QString::fromUtf8(said);
    return test::meanwhile(QStringLiteral("the user says \"%1\" as an AI command").arg(words),
                           [words](test::PloxenOnDesktop& desktop) { return desktop.sayAsAiCommand(words); });
}

const QList<test::PageSpec> kQuickAnswerPages{
    {.name = QStringLiteral("research-panel-market"),
     .reach = {test::meanwhile(QStringLiteral("the user signs in"), [](test::PloxenOnDesktop& desktop) { return desktop.signIn(); }),
               ask("Apple stock price")},
     .mustShow = {QStringLiteral("researchMarketSnapshot"), QStringLiteral("-1.23%"), QStringLiteral("$188.00 - $191.25"),
                  QStringLiteral("Apple stock price")},
     .mayElide = {QStringLiteral("researchPanelTopic")},
     .checkTab = false,
     .window = QStringLiteral("Ploxen research panel"),
     .arrivalLimit = 60s},
    {.name = QStringLiteral("research-panel-news"),
     .reach = {ask("latest news about solar power")},
     .mustShow = {QStringLiteral("researchResultTitle"), QStringLiteral("NEWS"), QStringLiteral("Solar power hits a record in Europe Example Times")},
     .mayElide = {QStringLiteral("researchPanelTopic"), QStringLiteral("researchResultTitle")},
     .checkTab = false,
     .window = QStringLiteral("Ploxen research panel"),
     .arrivalLimit = 60s},
    {.name = QStringLiteral("research-panel-conversion"),
     .reach = {ask("how much is 40 pounds in euros")},
     .mustShow = {QStringLiteral("researchPrimaryValue"), QString::fromUtf8("\u20AC46.80"), QString::fromUtf8("\u00A340.00 \u2022 Rate 1.17")},
     .mayElide = {QStringLiteral("researchPanelTopic")},
     .checkTab = false,
     .window = QStringLiteral("Ploxen research panel"),
     .arrivalLimit = 60s},
    // The rate service down: the panel says the feed is unavailable as a note in the answer text,
    // not in the large value font.
    {.name = QStringLiteral("research-panel-rate-outage"),
     .reach = {test::meanwhile(QStringLiteral("the rate service stops answering"),
                               [](test::PloxenOnDesktop& desktop) {
                                   desktop.research().fail("/latest", 503);
                                   return true;
                               }),
               ask("what is the euro dollar exchange rate")},
     .mustShow = {QStringLiteral("researchAnswerText")},
     .mayElide = {QStringLiteral("researchPanelTopic")},
     .checkTab = false,
     .window = QStringLiteral("Ploxen research panel"),
     .arrivalLimit = 60s},
    {.name = QStringLiteral("research-panel-date"),
     .reach = {ask("what's today's date")},
     .mustShow = {QStringLiteral("researchPrimaryValue"), QStringLiteral("DATE")},
     .mayElide = {QStringLiteral("researchPanelTopic")},
     .checkTab = false,
     .window = QStringLiteral("Ploxen research panel"),
     .arrivalLimit = 60s},
    {.name = QStringLiteral("research-panel-weather-outage"),
     .reach = {ask("Weather in Berlin")},
     .mustShow = {QStringLiteral("researchAnswerText"), QStringLiteral("weather in Berlin"), QStringLiteral("researchMapSnapshot")},
     .mayElide = {QStringLiteral("researchPanelTopic")},
     .checkTab = false,
     .window = QStringLiteral("Ploxen research panel"),
     .arrivalLimit = 60s},
};

class ResearchQuickAnswerPages : public ::testing::TestWithParam<test::PageLook> {};

TEST_P(ResearchQuickAnswerPages, TheQuickAnswersLookRight)
{
    test::PageCheck check(GetParam());
    check.prepare = [](test::PloxenOnDesktop& desktop) {
        test::ResearchFixtureRouter& research = desktop.research();
        research.serve("/v7/finance/quote", QStringLiteral("yahoo"), QStringLiteral("aapl-falling.json"));
        research.serve("/rss/search", QStringLiteral("google-news"), QStringLiteral("solar-power.xml"));
        research.serve("/latest", QStringLiteral("frankfurter"), QStringLiteral("gbp-eur.json"));
        research.serve("/v1/search", QStringLiteral("open-meteo"), QStringLiteral("berlin-geocoding.json"));
        research.fail("/v1/forecast", 503);
        research.serveMaps({{QStringLiteral("Berlin"), QStringLiteral("berlin.json")}});
        return desktop.startTarget()
               && desktop.setPreference(QStringLiteral("productionQualityProfileVersion"), QStringLiteral("integer"), 2)
               && desktop.setPreference(QStringLiteral("selectedProvider"), QStringLiteral("string"), QStringLiteral("groq-cloud"))
               && desktop.prepareSignIn();
    };
    const QStringList faults = check.run(kQuickAnswerPages);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString() << "\n"
                                  << (check.desktop() ? check.desktop()->logText().toStdString() : std::string());
}

INSTANTIATE_TEST_SUITE_P(Looks, ResearchQuickAnswerPages, ::testing::ValuesIn(test::pageLooks()),
                         test::pageLookName<::testing::TestParamInfo<test::PageLook>>);

}  // namespace
