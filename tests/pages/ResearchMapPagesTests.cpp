// The map card of an answer about a place, as a user reaches it: signed in with cloud
// transcription, the user asks where a landmark is as an AI command; the answer shows in its panel
// with the map of the place, drawn from the map service's tiles (on the loopback router), and the
// map data's attribution over it. Then the map service stops answering and the user asks about
// another place: once the load's time is up, the card says "Map preview unavailable" and keeps its
// link. Checked for how it looks (see support/PageCheck.h), on both screen sizes, light and dark.

#include "support/EventLoop.h"
#include "support/PageCheck.h"
#include "support/PloxenOnDesktop.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QList<test::PageSpec> kResearchMapPages{
    {.name = QStringLiteral("research-map-card"),
     .reach = {test::meanwhile(QStringLiteral("the user signs in"), [](test::PloxenOnDesktop& desktop) { return desktop.signIn(); }),
               test::meanwhile(QStringLiteral("the user says \"where is the Eiffel Tower\" as an AI command"),
                               [](test::PloxenOnDesktop& desktop) {
                                   return desktop.sayAsAiCommand(QStringLiteral("where is the Eiffel Tower"));
                               })},
     .mustShow = {QStringLiteral("researchMapSnapshot"), QStringLiteral("Map data legal notice and attribution"),
                  QStringLiteral("research-map-open-link"), QStringLiteral("researchMapCaption")},
     .checkTab = false,
     .window = QStringLiteral("Ploxen research panel"),
     .arrivalLimit = 60s},
    {.name = QStringLiteral("research-map-unavailable"),
     .reach = {test::meanwhile(QStringLiteral("the map service stops answering"),
                               [](test::PloxenOnDesktop& desktop) {
                                   desktop.research().stall("/search");
                                   desktop.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(
                                       QStringLiteral("The Colosseum stands in the centre of Rome, Italy."))});
                                   return true;
                               }),
               test::meanwhile(QStringLiteral("the user says \"where is the Colosseum\" as an AI command"),
                               [](test::PloxenOnDesktop& desktop) {
                                   return desktop.sayAsAiCommand(QStringLiteral("where is the Colosseum"));
                               })},
     .mustShow = {QStringLiteral("Map preview unavailable"), QStringLiteral("research-map-open-link"), QStringLiteral("researchMapCaption")},
     .checkTab = false,
     .window = QStringLiteral("Ploxen research panel"),
     .arrivalLimit = 60s},
};

class ResearchMapPages : public ::testing::TestWithParam<test::PageLook> {};

TEST_P(ResearchMapPages, TheMapCardLooksRight)
{
    test::PageCheck check(GetParam());
    check.prepare = [](test::PloxenOnDesktop& desktop) {
        desktop.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(QStringLiteral("The Eiffel Tower stands on the Champ de Mars in Paris, France."))});
        desktop.research().serveMaps({{QStringLiteral("the Eiffel Tower"), QStringLiteral("eiffel-tower.json")}});
        return desktop.startTarget()
               && desktop.setPreference(QStringLiteral("productionQualityProfileVersion"), QStringLiteral("integer"), 2)
               && desktop.setPreference(QStringLiteral("selectedProvider"), QStringLiteral("string"), QStringLiteral("groq-cloud"))
               && desktop.prepareSignIn();
    };
    const QStringList faults = check.run(kResearchMapPages);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Looks, ResearchMapPages, ::testing::ValuesIn(test::pageLooks()),
                         test::pageLookName<::testing::TestParamInfo<test::PageLook>>);

}  // namespace
