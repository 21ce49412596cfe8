// The capsule at the notch as a user reaches it: signed in with cloud transcription, the user
// holds the AI-command chord and asks for a two-minute timer, and the countdown shows at the top
// of the screen. Checked for how it looks (see support/PageCheck.h), on both screen sizes, light
// and dark.

#include "support/PageCheck.h"
#include "support/PloxenOnDesktop.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QList<test::PageSpec> kNotchPages{
    {.name = QStringLiteral("notch-countdown"),
     .reach = {test::meanwhile(QStringLiteral("the user signs in"), [](test::PloxenOnDesktop& desktop) { return desktop.signIn(); }),
               test::meanwhile(QStringLiteral("the user says \"set a timer for two minutes\" as an AI command"),
                               [](test::PloxenOnDesktop& desktop) {
                                   return desktop.sayAsAiCommand(QStringLiteral("set a timer for two minutes"));
                               })},
     .mustShow = {QStringLiteral("notchCompactView"), QStringLiteral("notchStatusText"), QStringLiteral("notchOrb")},
     .checkTab = false,
     .window = QStringLiteral("Ploxen notch"),
     .arrivalLimit = 30s},
};

class NotchPages : public ::testing::TestWithParam<test::PageLook> {};

TEST_P(NotchPages, TheCountdownCapsuleLooksRight)
{
    test::PageCheck check(GetParam());
    check.prepare = [](test::PloxenOnDesktop& desktop) {
        return desktop.startTarget()
               && desktop.setPreference(QStringLiteral("productionQualityProfileVersion"), QStringLiteral("integer"), 2)
               && desktop.setPreference(QStringLiteral("selectedProvider"), QStringLiteral("string"), QStringLiteral("groq-cloud"))
               && desktop.prepareSignIn();
    };
    const QStringList faults = check.run(kNotchPages);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Looks, NotchPages, ::testing::ValuesIn(test::pageLooks()),
                         test::pageLookName<::testing::TestParamInfo<test::PageLook>>);

}  // namespace
