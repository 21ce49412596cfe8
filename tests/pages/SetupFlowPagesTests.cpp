// A new user's first-run setup on the real application (see support/PageCheck.h): a fresh home,
// the setup over the main window at launch, every phase reached as the user reaches it (Continue,
// the trigger key pressed where the setup asks for it, a model's download button, the tour's
// cards), checked for how it looks and how the keyboard moves through it, on both screen sizes,
// light and dark; Escape closes the setup.

#include "support/PageCheck.h"
#include "support/PloxenOnDesktop.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

const QList<test::PageSpec> kSetupPhases{
    {.name = QStringLiteral("setup-welcome"), .mustShow = {QStringLiteral("welcomeTitle"), QStringLiteral("primaryButton")}},
    {.name = QStringLiteral("setup-permissions"), .reach = {test::click(QStringLiteral("primaryButton"))},
     .mustShow = {QStringLiteral("permissionsTitle"), QStringLiteral("permissionRow0"), QStringLiteral("permissionRow3")}},
    {.name = QStringLiteral("setup-trigger-key"), .reach = {test::click(QStringLiteral("primaryButton"))},
     .mustShow = {QStringLiteral("fnSubtitle"), QStringLiteral("fnRow0"), QStringLiteral("fnRow1"), QStringLiteral("fnTestText")}},
    // The key pressed once, as the phase asks: the test row turns to received.
    {.name = QStringLiteral("setup-trigger-key-pressed"), .reach = {test::triggerKeyPress()}, .mustShow = {QStringLiteral("Received")},
     .checkTab = false},
    {.name = QStringLiteral("setup-engines"), .reach = {test::click(QStringLiteral("primaryButton"))},
     .mustShow = {QStringLiteral("engineTitle"), QStringLiteral("transcriptionCard"), QStringLiteral("localModelCard")}},
    // The first model's download button: the model comes from the loopback hub, is checked and
    // loads in the real worker, and Continue opens.
    {.name = QStringLiteral("setup-engines-ready"), .reach = {test::click(QStringLiteral("downloadModel"))},
     .mustShow = {QStringLiteral("modelReady"), QStringLiteral("hint")}, .arrivalLimit = std::chrono::seconds(60)},
    {.name = QStringLiteral("setup-discover"), .reach = {test::click(QStringLiteral("primaryButton"))},
     .mustShow = {QStringLiteral("carousel"), QStringLiteral("featureTitle"), QStringLiteral("nextFeature")}},
    {.name = QStringLiteral("setup-discover-last"),
     .reach = {test::click(QStringLiteral("nextFeature")), test::click(QStringLiteral("nextFeature")), test::click(QStringLiteral("nextFeature")),
               test::click(QStringLiteral("nextFeature")), test::click(QStringLiteral("nextFeature")), test::click(QStringLiteral("nextFeature")),
               test::click(QStringLiteral("nextFeature"))},
     .mustShow = {QStringLiteral("featureTitle"), QStringLiteral("previousFeature")}, .checkTab = false},
    // Escape closes the setup here, as it does in every phase.
    {.name = QStringLiteral("setup-celebration"), .reach = {test::click(QStringLiteral("primaryButton"))},
     .mustShow = {QStringLiteral("celebrationCheck"), QStringLiteral("celebrationSubtitle")}, .closesOnEscape = true},
};

class SetupFlowPages : public ::testing::TestWithParam<test::PageLook> {};

TEST_P(SetupFlowPages, EachPhaseLooksRightAndWalksWithTheKeyboard)
{
    test::PageCheck check(GetParam());
    check.firstLaunch = true;
    // The speech model is on disk and the local models are on the loopback hub.
    check.prepare = [](test::PloxenOnDesktop& desktop) { return desktop.installTinyModel() && desktop.serveTinyLocalModel(); };
    const QStringList faults = check.run(kSetupPhases);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Looks, SetupFlowPages, ::testing::ValuesIn(test::pageLooks()),
                         test::pageLookName<::testing::TestParamInfo<test::PageLook>>);

}  // namespace
