// The settings modal's pages as a user reaches them from the main window's gear, checked for how
// they look and how the keyboard moves through them (see support/PageCheck.h), on both screen
// sizes, light and dark, in a home with two months of dictations and a signed-in account.

#include "support/EventLoop.h"
#include "support/PageCheck.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealHome.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QList<test::PageSpec> kSettingsPages{
    {.name = QStringLiteral("settings-general"), .reach = {test::click(QStringLiteral("footerSettings"))},
     .mustShow = {QStringLiteral("settingsPanel"), QStringLiteral("settingsTitle")},
     .tabOrder = {QStringLiteral("General"), QStringLiteral("Assistant"), QStringLiteral("Keyboard"), QStringLiteral("Close settings"), QStringLiteral("Light mode"),
                  QStringLiteral("Launch at login"), QStringLiteral("Re-run")}},
    // Before the agent was ever set up, a visit of the Assistant page brings up its set-up sheet,
    // which offers to turn the agent on, over the setup's backdrop of glows.
    {.name = QStringLiteral("settings-assistant-setup"), .reach = {test::click(QStringLiteral("settingsNav-4"))},
     .mustShow = {QStringLiteral("agentSetupTitle"), QStringLiteral("agentSetupState"), QStringLiteral("agentSetupHeadline"),
                  QStringLiteral("setupBackdrop")},
     .tabOrder = {QStringLiteral("Close agent setup")},
     .closesOnEscape = true},
    {.name = QStringLiteral("settings-assistant"), .reach = {},
     .mustShow = {QStringLiteral("agentStatusCard"), QStringLiteral("agentStateTitle"), QStringLiteral("agentHeadline")},
     .tabOrder = {QStringLiteral("Open full Assistant chat"), QStringLiteral("Lightweight local tools"),
                  QStringLiteral("What can the agent do?"), QStringLiteral("Why it looks like this"), QStringLiteral("AI service & model"),
                  QStringLiteral("Tools & search"), QStringLiteral("Integrations")}},
    {.name = QStringLiteral("settings-assistant-why"),
     .reach = {test::key(QStringLiteral("ctrl+Home")), test::click(QStringLiteral("disclosure-Why it looks like this"))},
     .mustShow = {QStringLiteral("agentDiagnostic-Core agent service"), QStringLiteral("agentDiagnostic-Local Assistant API")},
     .checkTab = false},
    {.name = QStringLiteral("settings-assistant-capabilities"),
     .reach = {test::key(QStringLiteral("ctrl+Home")), test::click(QStringLiteral("showAgentCapabilities"))},
     .mustShow = {QStringLiteral("capabilitiesTitle")},
     .tabOrder = {QStringLiteral("Close")},
     .closesOnEscape = true},
    {.name = QStringLiteral("settings-assistant-how-to"), .reach = {test::click(QStringLiteral("howToTag"))},
     .mustShow = {QStringLiteral("howToSteps")},
     .closesOnEscape = true,
     .checkTab = false},
    {.name = QStringLiteral("settings-assistant-ai-service"),
     .reach = {test::key(QStringLiteral("ctrl+End")), test::click(QStringLiteral("disclosure-AI service & model"))},
     .mustShow = {QStringLiteral("assistantProvider")},
     .tabOrder = {QStringLiteral("AI service & model"), QStringLiteral("Assistant provider: *"), QStringLiteral("assistantServiceKey"),
                  QStringLiteral("assistantModel"), QStringLiteral("Tools & search")}},
    // Signed in, the managed cloud searches the live web: no Brave key is asked for.
    {.name = QStringLiteral("settings-assistant-tools"),
     .reach = {test::key(QStringLiteral("ctrl+End")), test::click(QStringLiteral("disclosure-Tools & search"))},
     .mustShow = {QStringLiteral("starterTool-web-search"),
                  QStringLiteral("Browsing and page fetch are already built in, and the managed cloud already includes private live "
                                 "web search automatically.")},
     .tabOrder = {QStringLiteral("Tools & search"), QStringLiteral("Integrations")}},
    // The user's own integrations wait under their own fold; a new one is composed as a draft.
    {.name = QStringLiteral("settings-assistant-developer-integrations"),
     .reach = {test::key(QStringLiteral("ctrl+End")), test::click(QStringLiteral("disclosure-Integrations")), test::key(QStringLiteral("ctrl+End")),
               test::click(QStringLiteral("disclosure-Developer integrations (Advanced)")), test::key(QStringLiteral("ctrl+End"))},
     .mustShow = {QStringLiteral("No saved custom integrations yet."), QStringLiteral("addCustomIntegration")},
     .tabOrder = {QStringLiteral("Integrations"), QStringLiteral("Developer integrations (Advanced)"), QStringLiteral("Add custom integration")}},
    // The new integration's name field has the keyboard (its Ctrl+End is the field's): the wheel
    // brings its end into sight.
    {.name = QStringLiteral("settings-assistant-draft-integration"),
     .reach = {test::click(QStringLiteral("addCustomIntegration")), test::scrollTo(QStringLiteral("saveCustomIntegration"))},
     .mustShow = {QStringLiteral("draftIntegration"), QStringLiteral("Add a name before this integration can go live."),
                  QStringLiteral("saveCustomIntegration")},
     .tabOrder = {QStringLiteral("Server name"), QStringLiteral("Command"), QStringLiteral("Cancel custom integration")}},
    // The connectors follow the backend: none is linked here, and each card offers Connect. The
    // calendars and the notes connector show their marks; Slack, which has none, its symbol.
    {.name = QStringLiteral("settings-connections"), .reach = {test::click(QStringLiteral("settingsNav-5"))},
     .mustShow = {QStringLiteral("connector-googleCalendar"), QStringLiteral("connector-slack"), QStringLiteral("Connect"),
                  QStringLiteral("connectorLogo-googleCalendar"), QStringLiteral("connectorLogo-outlookCalendar"),
                  QStringLiteral("connectorLogo-notion"), QStringLiteral("connectorSymbol-slack")},
     .checkTab = false},
    // Connect says at once that the sign-in page went to the browser, and what to do when none shows.
    {.name = QStringLiteral("settings-connections-connect"), .reach = {test::click(QStringLiteral("connectorPrimary-googleCalendar"))},
     .mustShow = {QStringLiteral("Google Calendar sign-in opened in your browser. Finish it there and this card updates. If no page "
                                 "opened, check your default web browser and press Connect again."),
                  QStringLiteral("connectorMessage")},
     .checkTab = false},
    // The heading over the trigger key's choice names the key in force.
    {.name = QStringLiteral("settings-keyboard"), .reach = {test::click(QStringLiteral("settingsNav-1"))},
     .mustShow = {QStringLiteral("shortcut-push_to_talk"), QStringLiteral("TRIGGER KEY (RIGHT CTRL)")},
     .tabOrder = {QStringLiteral("Recording Reset"), QStringLiteral("Push-to-talk: *"), QStringLiteral("Agent: *")}},
    {.name = QStringLiteral("settings-transcription"), .reach = {test::click(QStringLiteral("settingsNav-2"))},
     .mustShow = {QStringLiteral("providerCard-sonvale-parakeet")},
     .tabOrder = {QStringLiteral("On-device transcription"), QStringLiteral("Cloud transcription"), QStringLiteral("Local privacy mode"),
                  QStringLiteral("Polish Level: *"), QStringLiteral("Context: *"), QStringLiteral("App Profile: *"),
                  QStringLiteral("Output Mode: *")}},
    // A clean-up choice opens its list in place, every option listed, the cards below pushed down.
    {.name = QStringLiteral("settings-transcription-context-open"),
     .reach = {test::key(QStringLiteral("ctrl+End")), test::click(QStringLiteral("cleanUp-contextPreset"))},
     .mustShow = {QStringLiteral("option:Auto"), QStringLiteral("option:Project-Management")},
     .checkTab = false},
    {.name = QStringLiteral("settings-transcription-context-chosen"),
     .reach = {test::click(QStringLiteral("option:Email"))},
     .mustShow = {QStringLiteral("cleanUp-contextPreset"), QStringLiteral("Email")},
     .checkTab = false},
    {.name = QStringLiteral("settings-more-transcription"),
     .reach = {test::click(QStringLiteral("settingsNav-3")), test::key(QStringLiteral("ctrl+End")), test::click(QStringLiteral("openMoreSettings")),
               test::click(QStringLiteral("settingsTab-1"))},
     .mustShow = {QStringLiteral("moreSettingsTitle"), QStringLiteral("modelStatusLine")},
     .tabOrder = {QStringLiteral("Transcription"), QStringLiteral("On-device transcription"), QStringLiteral("Local privacy mode"),
                  QStringLiteral("groqApiKey"), QStringLiteral("runBenchmark")},
     .closesOnEscape = true},
    {.name = QStringLiteral("settings-more-transcription-end"),
     .reach = {test::click(QStringLiteral("openMoreSettings")), test::click(QStringLiteral("settingsTab-1")),
               // Back from the tab past the first tab and the close button to the page's last control.
               test::key(QStringLiteral("shift+Tab")), test::key(QStringLiteral("shift+Tab")), test::key(QStringLiteral("shift+Tab"))},
     .mustShow = {QStringLiteral("localModelPicker"), QStringLiteral("localModelLoad")},
     .checkTab = false},
    // No recording yet: the card says what a test needs instead of starting nothing silently. The
    // Benchmark card stands above the local model card, four controls back.
    {.name = QStringLiteral("settings-more-benchmark-no-recording"),
     .reach = {test::key(QStringLiteral("shift+Tab")), test::key(QStringLiteral("shift+Tab")), test::key(QStringLiteral("shift+Tab")),
               test::key(QStringLiteral("shift+Tab")), test::click(QStringLiteral("runBenchmark"))},
     .mustShow = {QStringLiteral("benchmarkSubtitle")},
     .closesOnEscape = true,
     .checkTab = false},
    {.name = QStringLiteral("settings-more-polish"),
     .reach = {test::click(QStringLiteral("openMoreSettings")), test::click(QStringLiteral("settingsTab-2"))},
     .mustShow = {QStringLiteral("moreSettingsTitle"), QStringLiteral("polishLevelDescription")},
     .tabOrder = {QStringLiteral("Polish"), QStringLiteral("Polish level Off"), QStringLiteral("Context preset: *"), QStringLiteral("customInstructions")},
     .closesOnEscape = true},
    {.name = QStringLiteral("settings-more-general"),
     .reach = {test::click(QStringLiteral("openMoreSettings")), test::click(QStringLiteral("settingsTab-0"))},
     .mustShow = {QStringLiteral("moreSettingsTitle"), QStringLiteral("triggerKeyPicker")},
     .tabOrder = {QStringLiteral("General"), QStringLiteral("Auto-inject text"), QStringLiteral("Wake Word (Ploxen)"), QStringLiteral("Play sounds"),
                  QStringLiteral("Sound effect: *"),
                  QStringLiteral("Sound volume"), QStringLiteral("Startup sound")},
     .closesOnEscape = true},
    {.name = QStringLiteral("settings-more-history"),
     .reach = {test::click(QStringLiteral("openMoreSettings")), test::click(QStringLiteral("settingsTab-4"))},
     .mustShow = {QStringLiteral("moreSettingsTitle"), QStringLiteral("historyRecent")},
     .mayElide = {QStringLiteral("historyRowText*")},
     .tabOrder = {QStringLiteral("History"), QStringLiteral("Clear History")},
     .closesOnEscape = true},
    {.name = QStringLiteral("settings-more-performance"),
     .reach = {test::click(QStringLiteral("openMoreSettings")), test::click(QStringLiteral("settingsTab-3"))},
     .mustShow = {QStringLiteral("moreSettingsTitle"), QStringLiteral("memoryUsage"), QStringLiteral("cacheSize")},
     .tabOrder = {QStringLiteral("Performance"), QStringLiteral("Auto Cleanup"), QStringLiteral("History limit"), QStringLiteral("Clear All Caches"),
                  QStringLiteral("Export History to File"), QStringLiteral("Use Onboarding V2")}},
    {.name = QStringLiteral("settings-more-performance-clear"),
     .reach = {test::click(QStringLiteral("clearAllCaches"))},
     .mustShow = {QStringLiteral("confirmationConfirm")},
     .closesOnEscape = true},
    {.name = QStringLiteral("settings-more-performance-closes"), .reach = {},
     .mustShow = {QStringLiteral("moreSettingsTitle")},
     .closesOnEscape = true,
     .checkTab = false},
    {.name = QStringLiteral("settings-advanced"), .reach = {test::click(QStringLiteral("settingsNav-3"))},
     .mustShow = {QStringLiteral("disclosure-Language")},
     .tabOrder = {QStringLiteral("Streaming preview"), QStringLiteral("Idle pill auto-hide: *"), QStringLiteral("Language")},
     .closesOnEscape = true},
    // Other roads to the modal and through it that Escape must still close: the window closed
    // with the modal up and brought back from the tray, and a picker chosen from the keyboard (its
    // list takes the first Escape).
    {.name = QStringLiteral("settings-back-from-the-tray"),
     .reach = {test::click(QStringLiteral("footerSettings")), test::key(QStringLiteral("alt+F4")), test::trayMenu(QStringLiteral("Settings..."))},
     .mustShow = {QStringLiteral("settingsPanel"), QStringLiteral("settingsTitle")},
     .closesOnEscape = true,
     .checkTab = false},
    {.name = QStringLiteral("settings-after-a-picker"),
     .reach = {test::click(QStringLiteral("footerSettings")), test::click(QStringLiteral("settingsNav-1")), test::click(QStringLiteral("shortcut-push_to_talk")),
               test::key(QStringLiteral("Escape"))},
     .mustShow = {QStringLiteral("settingsPanel"), QStringLiteral("shortcut-push_to_talk")},
     .closesOnEscape = true,
     .checkTab = false},
    // Opened with a click and closed with Escape straight away, before any key moved the focus.
    {.name = QStringLiteral("settings-reopened"), .reach = {test::click(QStringLiteral("footerSettings"))},
     .mustShow = {QStringLiteral("settingsPanel"), QStringLiteral("settingsTitle")},
     .closesOnEscape = true,
     .checkTab = false},
};

// An AI command that has run leaves its ended presentation behind until the next recording, with
// nothing of it on screen: the first Escape in the settings modal after it must still close it.
const QList<test::PageSpec> kSettingsAfterAnAICommand{
    {.name = QStringLiteral("settings-after-an-ai-command"),
     .reach = {test::meanwhile(QStringLiteral("the user signs in"), [](test::PloxenOnDesktop& desktop) { return desktop.signIn(); }),
               test::meanwhile(QStringLiteral("the user says \"remind me in 10 minutes to stretch\" as an AI command, and it runs to its end"),
                               [](test::PloxenOnDesktop& desktop) {
                                   const QString ended = QStringLiteral("reason=completeOverlayWithoutInjection:success");
                                   const qsizetype before = desktop.logText().count(ended);
                                   return desktop.sayAsAiCommand(QStringLiteral("remind me in 10 minutes to stretch"))
                                          && test::waitUntil([&] { return desktop.logText().count(ended) > before; }, 30s);
                               }),
               test::trayMenu(QStringLiteral("Settings...")), test::click(QStringLiteral("footerSettings"))},
     .mustShow = {QStringLiteral("settingsPanel"), QStringLiteral("settingsTitle")},
     .closesOnEscape = true,
     .checkTab = false},
};

// On a computer whose locale names no language, with the input language on Auto-detect, the wake
// phrase's switch turned on says why it cannot listen, under its subtitle.
const QList<test::PageSpec> kWakePhraseUnheard{
    {.name = QStringLiteral("settings-more-general-wake-unheard"),
     .reach = {test::click(QStringLiteral("footerSettings")), test::click(QStringLiteral("settingsNav-3")), test::key(QStringLiteral("ctrl+End")),
               test::click(QStringLiteral("openMoreSettings")), test::scrollTo(QStringLiteral("Wake Word (Ploxen)")),
               test::click(QStringLiteral("Wake Word (Ploxen)")), test::scrollTo(QStringLiteral("wakeWordProblem"))},
     .mustShow = {QStringLiteral("wakeWordProblem"), QStringLiteral("moreSettingsTitle")},
     .closesOnEscape = true,
     .checkTab = false},
};

class SettingsModalPages : public ::testing::TestWithParam<test::PageLook> {};

TEST_P(SettingsModalPages, LookRightAndWalkWithTheKeyboard)
{
    test::PageCheck check(GetParam());
    check.prepare = [](test::PloxenOnDesktop& desktop) { return test::prepareRealHome(desktop); };
    // The home page behind the modal cuts its recent dictations and metric titles by design.
    QList<test::PageSpec> pages = kSettingsPages;
    for (test::PageSpec& page : pages)
        page.mayElide << QStringLiteral("recentRow*") << QStringLiteral("overviewMetricTitle") << QStringLiteral("quickActionSubtitle");
    const QStringList faults = check.run(pages);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_P(SettingsModalPages, TheWakePhraseSwitchSaysWhyItCannotListen)
{
    test::PageCheck check(GetParam());
    check.prepare = [](test::PloxenOnDesktop& desktop) {
        desktop.useLocale(QStringLiteral("C.UTF-8"));
        return test::prepareRealHome(desktop);
    };
    QList<test::PageSpec> pages = kWakePhraseUnheard;
    for (test::PageSpec& page : pages)
        page.mayElide << QStringLiteral("recentRow*") << QStringLiteral("overviewMetricTitle") << QStringLiteral("quickActionSubtitle");
    const QStringList faults = check.run(pages);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// One look: the road, not the look, is what this checks.
TEST(SettingsModalAfterAnAICommand, EscapeClosesTheModal)
{
    test::PageCheck check(test::pageLooks().first());
    check.prepare = test::prepareForCloudCommands;
    const QStringList faults = check.run(kSettingsAfterAnAICommand);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Looks, SettingsModalPages, ::testing::ValuesIn(test::pageLooks()),
                         test::pageLookName<::testing::TestParamInfo<test::PageLook>>);

}  // namespace
