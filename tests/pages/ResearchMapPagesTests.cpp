// The map card of an answer about a place, as a user reaches it: signed in with cloud
// transcription, the user asks where a landmark is as an AI command; the answer shows in its panel
// and the card beside it: no map can be drawn on this platform, so it shows no empty map box and
// still offers the map link. Checked for how it looks (see support/PageCheck.h), on both screen sizes,
// light and dark.

#include "support/EventLoop.h"
#include "support/PageCheck.h"
#include "support/PloxenOnDesktop.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QList<test::PageSpec> kResearchMapPages{
    {.name = QStringLiteral("research-map-card"),
     .reach = {test::meanwhile(QStringLiteral("the user signs in"), [](test::PloxenOnDesktop& desktop) { return desktop.signIn(); }),
               test::meanwhile(QStringLiteral("the user says \"where is the Eiffel Tower\" as an AI command"),
                               [](test::PloxenOnDesktop& desktop) {
                                   return desktop.sayAsAiCommand(QStringLiteral("where is the Eiffel Tower"));
                               }),
               test::meanwhile(QStringLiteral("no empty map box where no map is drawn"),
                               [](test::PloxenOnDesktop& desktop) {
                                   const auto linkShows = [&] {
                                       return desktop.ownElementNames({QStringLiteral("push button")}).contains(QStringLiteral("Open in Google Maps"));
                                   };
                                   if (!test::waitUntil(linkShows, 60s))
                                       return false;
                                   const QStringList shown = desktop.ownElementNames(
                                       {QStringLiteral("push button"), QStringLiteral("text"), QStringLiteral("label")});
                                   // Neither the box's text nor the box itself as a button ("Open <place> in Google Maps").
                                   const auto boxButton = [](const QString& name) {
                                       return name.endsWith(QLatin1String(" in Google Maps")) && name != QLatin1String("Open in Google Maps");
                                   };
                                   return !shown.contains(QStringLiteral("Map preview unavailable")) && std::none_of(shown.begin(), shown.end(), boxButton);
                               })},
     .mustShow = {QStringLiteral("research-map-open-link"), QStringLiteral("Open in Google Maps"), QStringLiteral("researchMapCaption")},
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
