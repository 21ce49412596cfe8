// A new user's first-run setup on the real application (see support/PageCheck.h): a fresh home,
// the setup over the main window at launch, every phase reached as the user reaches it (Continue,
// the trigger key taken by another client and then pressed where the setup asks for it, a model's
// download button while the model hub is busy, cuts the connection and sends slowly, the tour's
// cards), checked for how it looks and how the keyboard moves through it, on both screen sizes,
// light and dark; signed out, the last step and the home page beneath it say that dictation waits
// for a sign-in; Escape closes the setup. On a bare desktop the permissions step says what is
// missing.

#include "support/PageCheck.h"
#include "support/PloxenOnDesktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

using namespace ploxen;

namespace {

// The file was asked for from its start by the download that was cut (with the repeats of that
// request the HTTP layer may send by itself), then from where the cut left it, and never again
// from its start.
bool resumedAfterTheCut(const QStringList& downloads)
{
    const auto fromStart = [](const QString& download) { return download.endsWith(QStringLiteral("@0")); };
    const auto resumedAt = std::find_if_not(downloads.begin(), downloads.end(), fromStart);
    const bool resumed = resumedAt != downloads.begin() && resumedAt != downloads.end()
                         && std::none_of(resumedAt, downloads.end(), fromStart);
    if (!resumed)
        std::cerr << "downloads of the local model: " << downloads.join(QStringLiteral(", ")).toStdString() << std::endl;
    return resumed;
}

const char kCheckYourInternet[] = "Ploxen couldn’t finish downloading this local model. Check your internet and try again.";

const QList<test::PageSpec> kSetupPhases{
    {.name = QStringLiteral("setup-welcome"), .mustShow = {QStringLiteral("welcomeTitle"), QStringLiteral("primaryButton")}},
    {.name = QStringLiteral("setup-permissions"), .reach = {test::click(QStringLiteral("primaryButton"))},
     .mustShow = {QStringLiteral("permissionsTitle"), QStringLiteral("Accessibility: Granted"), QStringLiteral("Hotkeys: Granted"),
                  QStringLiteral("Microphone: Granted"), QStringLiteral("Secure storage: Available")}},
    // While a desktop shortcut holds the trigger key, the step names the conflict.
    {.name = QStringLiteral("setup-trigger-key-taken"),
     .reach = {test::meanwhile(QStringLiteral("another client takes the trigger key"),
                               [](test::PloxenOnDesktop& d) { return d.grabTriggerKeyElsewhere(); }),
               test::click(QStringLiteral("primaryButton"))},
     .mustShow = {QStringLiteral("Desktop shortcuts: Used by another shortcut"), QStringLiteral("fnSubtitle")}, .checkTab = false},
    // The shortcut gone, the step entered again finds the key free.
    {.name = QStringLiteral("setup-trigger-key"),
     .reach = {test::meanwhile(QStringLiteral("the other client lets the key go"), [](test::PloxenOnDesktop& d) { return d.releaseTriggerKeyGrab(); }),
               test::click(QStringLiteral("backButton")), test::click(QStringLiteral("primaryButton"))},
     .mustShow = {QStringLiteral("Desktop shortcuts: Free"), QStringLiteral("fnSubtitle"), QStringLiteral("fnRow0"), QStringLiteral("fnRow1"),
                  QStringLiteral("fnTestText")}},
    // The key pressed once, as the phase asks: the test row turns to received.
    {.name = QStringLiteral("setup-trigger-key-pressed"), .reach = {test::triggerKeyPress()}, .mustShow = {QStringLiteral("Key press test: Received")},
     .checkTab = false},
    {.name = QStringLiteral("setup-engines"), .reach = {test::click(QStringLiteral("primaryButton"))},
     .mustShow = {QStringLiteral("engineTitle"), QStringLiteral("transcriptionCard"), QStringLiteral("localModelCard")}},
    // The first model's download button while the hub is busy: the step says so in the failure's
    // words and offers the download again.
    {.name = QStringLiteral("setup-engines-hub-busy"),
     .reach = {test::meanwhile(QStringLiteral("the hub answers 503"), [](test::PloxenOnDesktop& d) { return d.setLocalModelStatus(503); }),
               test::click(QStringLiteral("downloadModel"))},
     .mustShow = {QStringLiteral("Needs Attention"), QString::fromUtf8(kCheckYourInternet), QStringLiteral("downloadModel")},
     .arrivalLimit = std::chrono::seconds(30)},
    // Again, and the connection is cut halfway through the file.
    {.name = QStringLiteral("setup-engines-cut-off"),
     .reach = {test::meanwhile(QStringLiteral("the hub cuts the next download off"),
                               [](test::PloxenOnDesktop& d) { return d.setLocalModelStatus(0) && d.cutOffNextLocalModelDownload(); }),
               test::click(QStringLiteral("downloadModel"))},
     .mustShow = {QStringLiteral("Needs Attention"), QString::fromUtf8(kCheckYourInternet), QStringLiteral("downloadModel")},
     .checkTab = false, .arrivalLimit = std::chrono::seconds(30)},
    // Again, over a slow connection: the step shows the download going on.
    {.name = QStringLiteral("setup-engines-downloading"),
     .reach = {test::meanwhile(QStringLiteral("the hub sends slowly"),
                               [](test::PloxenOnDesktop& d) { return d.throttleLocalModel(40, std::chrono::milliseconds(500)); }),
               test::click(QStringLiteral("downloadModel"))},
     .mustShow = {QStringLiteral("modelSpinner"), QStringLiteral("percent")}, .checkTab = false},
    // The download went on from where the cut left it; the model is checked and loads in the
    // real worker, and Continue opens. As long as the guided tour's models get: the sanitized
    // worker on four loaded cores took three minutes over it.
    {.name = QStringLiteral("setup-engines-ready"),
     .reach = {test::meanwhile(QStringLiteral("the download resumed where it was cut"),
                               [](test::PloxenOnDesktop& d) { return resumedAfterTheCut(d.localModelDownloads()); })},
     .mustShow = {QStringLiteral("modelReady"), QStringLiteral("hint")}, .arrivalLimit = std::chrono::seconds(90)},
    {.name = QStringLiteral("setup-discover"), .reach = {test::click(QStringLiteral("primaryButton"))},
     .mustShow = {QStringLiteral("carousel"), QStringLiteral("featureTitle"), QStringLiteral("nextFeature")}},
    {.name = QStringLiteral("setup-discover-last"),
     .reach = {test::click(QStringLiteral("nextFeature")), test::click(QStringLiteral("nextFeature")), test::click(QStringLiteral("nextFeature")),
               test::click(QStringLiteral("nextFeature")), test::click(QStringLiteral("nextFeature")), test::click(QStringLiteral("nextFeature")),
               test::click(QStringLiteral("nextFeature"))},
     .mustShow = {QStringLiteral("featureTitle"), QStringLiteral("previousFeature")}, .checkTab = false},
    // Nobody has signed in: the last step says that dictation waits for it and offers it. Escape
    // closes the setup here, as it does in every phase.
    {.name = QStringLiteral("setup-celebration"), .reach = {test::click(QStringLiteral("primaryButton"))},
     .mustShow = {QStringLiteral("celebrationCheck"), QStringLiteral("Setup is done."), QStringLiteral("Dictation starts working once you sign in."),
                  QStringLiteral("celebrationSignIn")},
     .closesOnEscape = true},
    // The home page beneath says it too, with the sign-in.
    {.name = QStringLiteral("setup-closed-home-signed-out"),
     .mustShow = {QStringLiteral("signInCard"), QStringLiteral("Sign in to start dictating"), QStringLiteral("signInCardButton")},
     .mayElide = {QStringLiteral("overviewMetricTitle"), QStringLiteral("quickActionSubtitle")}, .checkTab = false},
};

// A bare desktop, as a fresh session often is: no sound server, the accessibility switch off, no
// keyring (the bus starts the Secret Service on the first request, which has none and no window
// to ask for one), the trigger key taken by another client. Each check says what is missing and
// how to fix it; the request button turns the accessibility switch on.
const QList<test::PageSpec> kBareDesktopPhases{
    {.name = QStringLiteral("setup-permissions-pending"), .reach = {test::click(QStringLiteral("primaryButton"))},
     .mustShow = {QStringLiteral("Accessibility: Pending"), QStringLiteral("Hotkeys: Pending"), QStringLiteral("Microphone: Pending"),
                  QStringLiteral("Secure storage: No keyring"), QStringLiteral("Grant Accessibility")}},
    // Escape at once after the request closes the setup, while it still looks at the permissions
    // again.
    {.name = QStringLiteral("setup-permissions-accessibility-on"), .reach = {test::click(QStringLiteral("Grant Accessibility"))},
     .mustShow = {QStringLiteral("Accessibility: Granted"), QStringLiteral("Hotkeys: Granted"), QStringLiteral("Microphone: Pending"),
                  QStringLiteral("Grant Microphone")},
     .closesOnEscape = true},
};

// A first launch with no account backend set and no network to the model hub: the speech model
// cannot be downloaded and nobody can sign in for the cloud. The engine step says what is not
// available and offers a way on the user can click; the setup goes on from there.
const QList<test::PageSpec> kNoBackendNoNetworkPhases{
    {.name = QStringLiteral("setup-offline-welcome"), .mustShow = {QStringLiteral("welcomeTitle"), QStringLiteral("primaryButton")}, .checkTab = false},
    {.name = QStringLiteral("setup-offline-permissions"), .reach = {test::click(QStringLiteral("primaryButton"))},
     .mustShow = {QStringLiteral("permissionsTitle"), QStringLiteral("Secure storage: Available")}, .checkTab = false},
    {.name = QStringLiteral("setup-offline-trigger-key"), .reach = {test::click(QStringLiteral("primaryButton"))},
     .mustShow = {QStringLiteral("fnSubtitle"), QStringLiteral("fnTestText")}, .checkTab = false},
    {.name = QStringLiteral("setup-offline-trigger-key-pressed"), .reach = {test::triggerKeyPress()},
     .mustShow = {QStringLiteral("Key press test: Received")}, .checkTab = false},
    // Nothing downloads before the user asks: the model's download button, which cannot reach the hub.
    {.name = QStringLiteral("setup-offline-engines"), .reach = {test::click(QStringLiteral("primaryButton")), test::click(QStringLiteral("downloadModel"))},
     .mustShow = {QStringLiteral("Continue without Dictation"),
                  QStringLiteral("Dictation is not available yet: the speech model could not be downloaded, and no account backend is set "
                                 "to sign in to for cloud transcription.")},
     .tabOrder = {QStringLiteral("Continue without Dictation")}, .arrivalLimit = std::chrono::seconds(60)},
    {.name = QStringLiteral("setup-offline-discover"), .reach = {test::click(QStringLiteral("primaryButton"))},
     .mustShow = {QStringLiteral("carousel"), QStringLiteral("featureTitle")}, .checkTab = false},
    // The last step does not promise that the key starts a dictation: it says what is still needed.
    {.name = QStringLiteral("setup-offline-celebration"), .reach = {test::click(QStringLiteral("primaryButton"))},
     .mustShow = {QStringLiteral("Setup is done."),
                  QStringLiteral("Dictation starts working once a speech model is downloaded (Settings → Transcription, when you are online) "
                                 "and you sign in, which needs an account backend: Settings → Advanced → Backend.")},
     .closesOnEscape = true, .checkTab = false},
};

class SetupFlowPages : public ::testing::TestWithParam<test::PageLook> {};

TEST_P(SetupFlowPages, EachPhaseLooksRightAndWalksWithTheKeyboard)
{
    test::PageCheck check(GetParam());
    check.firstLaunch = true;
    // The speech model is on disk, the local models are on the loopback hub, the keyring is open,
    // and an account backend is set that nobody has signed in to.
    check.prepare = [](test::PloxenOnDesktop& desktop) {
        return desktop.installTinyModel() && desktop.serveTinyLocalModel() && desktop.prepareSignIn();
    };
    const QStringList faults = check.run(kSetupPhases);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_P(SetupFlowPages, OnABareDesktopEachMissingPieceIsToldWithItsFix)
{
    test::PageCheck check(GetParam(), test::DesktopParts{.soundServer = false, .accessibilityOn = false});
    check.firstLaunch = true;
    check.prepare = [](test::PloxenOnDesktop& desktop) { return desktop.grabTriggerKeyElsewhere(); };
    const QStringList faults = check.run(kBareDesktopPhases);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_P(SetupFlowPages, WithoutABackendAndANetworkTheEngineStepSaysWhatIsMissingAndGoesOn)
{
    test::PageCheck check(GetParam());
    check.firstLaunch = true;
    // Only the keyring, which needs no network; no backend is set, and the model hub is out of reach.
    check.prepare = [](test::PloxenOnDesktop& desktop) { return desktop.startKeyring(); };
    const QStringList faults = check.run(kNoBackendNoNetworkPhases);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Looks, SetupFlowPages, ::testing::ValuesIn(test::pageLooks()),
                         test::pageLookName<::testing::TestParamInfo<test::PageLook>>);

}  // namespace
