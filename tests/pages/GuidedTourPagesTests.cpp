// The step-by-step onboarding modal on the real application (see support/PageCheck.h), reached as
// a user reaches it: the setup flow switched off in the settings, General's "Re-run" confirmed;
// then its steps one after another with Continue (the microphone of the desktop's sound server,
// the local models prepared from the loopback hub, the trigger key pressed where the step asks for
// it), checked for how they look and how the keyboard moves through them, on both screen sizes,
// light and dark; Escape closes the modal.

#include "support/PageCheck.h"
#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/UiSnapshot.h"

#include <QJsonValue>

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

test::PageStep next()
{
    return test::click(QStringLiteral("primaryButton"));
}

// Waits until the trigger check's card shows `text`, read over the application's inspection
// socket.
bool checkCardShows(test::PloxenOnDesktop& desktop, const QString& text)
{
    const QString socket = desktop.workPath(QStringLiteral("ui.sock"));
    return test::waitUntil(
        [&] {
            const auto snapshot = test::UiSnapshot::describe(socket);
            if (!snapshot)
                return false;
            for (const test::UiWindow& window : snapshot->windows) {
                for (const test::UiItem& item : window.items) {
                    if (item.text == text)
                        return true;
                }
            }
            return false;
        },
        std::chrono::seconds(20));
}

const QList<test::PageSpec> kGuidedSteps{
    // General's last row, where the setup is run again.
    {.name = QStringLiteral("guided-from-settings"),
     .reach = {test::click(QStringLiteral("footerSettings")), test::click(QStringLiteral("settingsNav-0")), test::key(QStringLiteral("ctrl+End"))},
     .mustShow = {QStringLiteral("rerunOnboarding")}, .checkTab = false},
    {.name = QStringLiteral("guided-welcome"), .reach = {test::click(QStringLiteral("rerunOnboarding")), test::click(QStringLiteral("confirmationConfirm"))},
     .mustShow = {QStringLiteral("guidedCard"), QStringLiteral("heroOrb"), QStringLiteral("sampleInput"), QStringLiteral("stepCaption")},
     .tabOrder = {QStringLiteral("Close"), QStringLiteral("Sample text"), QStringLiteral("Skip"), QStringLiteral("Continue")},
     .arrivalLimit = std::chrono::seconds(15)},
    {.name = QStringLiteral("guided-microphone"), .reach = {next()}, .mustShow = {QStringLiteral("Permission Granted!"), QStringLiteral("permissionEmblem")},
     .tabOrder = {QStringLiteral("Close"), QStringLiteral("Back"), QStringLiteral("Skip"), QStringLiteral("Continue")}},
    // The local models prepare themselves: the step waits until both are ready.
    {.name = QStringLiteral("guided-models"), .reach = {next()},
     .mustShow = {QStringLiteral("Both models are ready. Continue is enabled."), QStringLiteral("modelsCard"),
                  QStringLiteral("transcriptionStatusCard")},
     .tabOrder = {QStringLiteral("0.8B (Fast)"), QStringLiteral("2B (Default Quality)"), QStringLiteral("Continue")},
     .arrivalLimit = std::chrono::seconds(90)},
    // The key picker, the card of the live check with its fix path, and the footnote.
    {.name = QStringLiteral("guided-trigger-key"), .reach = {next()},
     .mustShow = {QStringLiteral("Choose the key Ploxen should own"), QStringLiteral("triggerKeyPicker"), QStringLiteral("triggerStatusCard"),
                  QStringLiteral("verificationText"), QStringLiteral("fixPath"), QStringLiteral("useAlt"),
                  QStringLiteral("Continue unlocks once the selected trigger verifies cleanly."), QStringLiteral("howToTag")}},
    {.name = QStringLiteral("guided-how-to"), .reach = {test::click(QStringLiteral("howToTag"))}, .mustShow = {QStringLiteral("howToSteps")},
     .closesOnEscape = true, .checkTab = false},
    // The check begun on arrival runs out unanswered; "Retry Test" starts a fresh one, the key is
    // pressed once the card says the check waits for it (as a user presses it after reading
    // that, and so never before the click is taken), and Continue is clicked once it has passed.
    {.name = QStringLiteral("guided-notes"),
     .reach = {test::meanwhile(QStringLiteral("the first check runs out"),
                               [](test::PloxenOnDesktop& desktop) { return checkCardShows(desktop, QStringLiteral("This trigger still looks conflicted")); }),
               test::click(QStringLiteral("retryTest")),
               test::meanwhile(QStringLiteral("the check waits for the key again"),
                               [](test::PloxenOnDesktop& desktop) { return checkCardShows(desktop, QStringLiteral("Waiting for your trigger test")); }),
               test::triggerKeyPress(), next()},
     .mustShow = {QStringLiteral("noteCard"), QStringLiteral("notesRemindersDemoView"), QStringLiteral("Buy groceries tomorrow")}},
    // Each feature step's own demo, pictured as it plays: the first mark is one its script brings,
    // so the picture shows the scene filled (the looping ones while that mark stands).
    {.name = QStringLiteral("guided-timers"), .reach = {next()},
     .mustShow = {QStringLiteral("workCard"), QStringLiteral("timersDemoView"), QStringLiteral("Countdown Timer"), QStringLiteral("Design Review")}},
    {.name = QStringLiteral("guided-meetings"), .reach = {next()},
     .mustShow = {QStringLiteral("We need to finalize the design by Friday."), QStringLiteral("meetingsDemoView"), QStringLiteral("meetingCard"),
                  QStringLiteral("Recording Meeting...")}},
    {.name = QStringLiteral("guided-voice"), .reach = {next()},
     .mustShow = {QStringLiteral("actionCard"), QStringLiteral("voiceCommandsDemoView"), QStringLiteral("commandBubble")}},
    {.name = QStringLiteral("guided-research"), .reach = {next()},
     .mustShow = {QStringLiteral("summaryCard"), QStringLiteral("aiResearchDemoView"), QStringLiteral("queryPill"), QStringLiteral("resultsCard")}},
    {.name = QStringLiteral("guided-translation"), .reach = {next()},
     .mustShow = {QStringLiteral("Bitte schicken Sie mir den endgültigen Vertrag bis morgen früh."), QStringLiteral("translationDemoView"),
                  QStringLiteral("inputCard"), QStringLiteral("Translating into German")}},
    {.name = QStringLiteral("guided-summary"), .reach = {next()},
     .mustShow = {QStringLiteral("Summary ready"), QStringLiteral("summarizationDemoView"), QStringLiteral("inputCard"), QStringLiteral("outputCard")}},
    {.name = QStringLiteral("guided-message"), .reach = {next()},
     .mustShow = {QStringLiteral("Hello, could you please send me that file when you have a moment? Thank you!"),
                  QStringLiteral("messageWritingDemoView"), QStringLiteral("commandChord"), QStringLiteral("toneChips")}},
    {.name = QStringLiteral("guided-assistant"), .reach = {next()},
     .mustShow = {QStringLiteral("replyBubble"), QStringLiteral("assistantSetupPromoView"), QStringLiteral("chatCard")}},
    {.name = QStringLiteral("guided-assistant-more"), .reach = {next()},
     .mustShow = {QStringLiteral("promoGrid"), QStringLiteral("assistantSetupPromoView"), QStringLiteral("productivityHeader")}},
    {.name = QStringLiteral("guided-complete"), .reach = {next()}, .mustShow = {QStringLiteral("Get Started"), QStringLiteral("completeLoader")},
     .closesOnEscape = true},
};

class GuidedTourPages : public ::testing::TestWithParam<test::PageLook> {};

TEST_P(GuidedTourPages, EachStepLooksRightAndWalksWithTheKeyboard)
{
    test::PageCheck check(GetParam());
    check.prepare = [](test::PloxenOnDesktop& desktop) {
        return desktop.completeOnboarding() && desktop.setPreference(QStringLiteral("useOnboardingV2"), QStringLiteral("bool"), false)
               && desktop.installTinyModel() && desktop.serveTinyLocalModel();
    };
    const QStringList faults = check.run(kGuidedSteps);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Looks, GuidedTourPages, ::testing::ValuesIn(test::pageLooks()),
                         test::pageLookName<::testing::TestParamInfo<test::PageLook>>);

}  // namespace
