/*
 * Checks the rules behind the settings pages by calling them directly and comparing plain return
 * values; no window or widget is created. Larger rule sets are written as tables whose rows hold
 * the inputs and the expected result, and a loop runs each row and attaches its text to a failure
 * so the broken row can be found. Expected titles, statuses and conflict messages are spelled out
 * in full, so rewording one in the rules needs the same change here. The keyboard tests also
 * depend on a fixture that fixes the name of the fn key before each test body runs.
 */
#include "ui/settings/IntegrationArguments.h"
#include "ui/settings/KeyboardSettingsRules.h"
#include "ui/settings/LocalModelRowsModel.h"
#include "ui/settings/OwnKeySettingsRules.h"
#include "ui/settings/ProviderPickerModel.h"
#include "ui/settings/SettingsNavigation.h"

#include "platform/KeyCaptions.h"
#include "settings/ShortcutBindingsPolicy.h"

#include <gtest/gtest.h>

#include <limits>

namespace ploxen {
namespace {

namespace Rules = SettingsSelectionRules;
using RulesOutcome = Rules::Outcome;

TEST(SettingsNavigation, SidebarOrderIsNotIdOrder)
{
    QList<int> ids;
    for (const auto& section : SettingsNavigationCatalog::sections(false))
        ids << section.id;
    // The index in this list is the sidebar position and the value is the section's id, so
    // position 1 holds id 4. The selection cases below rely on this mapping.
    EXPECT_EQ(ids, (QList<int>{0, 4, 5, 1, 2, 3}));
    EXPECT_EQ(SettingsNavigationCatalog::sections(true), SettingsNavigationCatalog::sections(false));
}

// An outcome holds the sidebar position to select, the tab id to switch to if there is one, and
// whether to drop the hint. Positions and ids differ: choosing position 1 asks for tab 4, while a
// request for tab 5 selects position 2. Only a click fills in the tab id; opening the page or a
// request from the window follows a tab that is already set. An unknown tab keeps the current
// position, limited to the last one, so 9 becomes 5 with six sections.
TEST(SettingsNavigation, SelectionFollowsTheTabAndForgetsTheHintOnTranscription)
{
    const auto& all = SettingsNavigationCatalog::sections(false);
    struct Case {
        const char* what;
        RulesOutcome got;
        RulesOutcome want;
    };
    const Case cases[] = {
        {"opened on Transcription", Rules::onAppear(all, 0, 2), {4, std::nullopt, true}},
        {"opened on General", Rules::onAppear(all, 0, 0), {0, std::nullopt, false}},
        {"opened on an unknown tab", Rules::onAppear(all, 0, 7), {0, std::nullopt, false}},
        {"a position past the end is clamped", Rules::onAppear(all, 9, 7), {5, std::nullopt, false}},
        {"clicking Keyboard", Rules::onSectionChosen(all, 3), {3, 1, false}},
        {"clicking Assistant", Rules::onSectionChosen(all, 1), {1, 4, false}},
        {"clicking Transcription", Rules::onSectionChosen(all, 4), {4, 2, true}},
        {"the window asks for Connections", Rules::onTabChanged(all, 0, 5), {2, std::nullopt, false}},
        {"the window asks for an unknown tab", Rules::onTabChanged(all, 3, 9), {3, std::nullopt, false}},
        {"the window asks for Transcription", Rules::onTabChanged(all, 0, 2), {4, std::nullopt, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    // A negative position passes through clamped unchanged, so itemAt has to handle it itself and
    // falls back to the first section.
    EXPECT_EQ(Rules::itemAt(all, -3).title, QStringLiteral("General"));
    EXPECT_EQ(Rules::clamped(all, -3), -3);
}

TEST(OwnKeySettings, PresetsAndTheirLabels)
{
    QStringList ids;
    for (const auto& preset : OwnKeySettingsRules::presets()) {
        ids << preset.id;
        // The key travels to these addresses.
        if (!preset.baseURL.isEmpty())
            EXPECT_TRUE(preset.baseURL.startsWith(QStringLiteral("https://"))) << preset.id.toStdString();
    }
    // The order is compared as well as the ids, so adding or moving a preset means updating this
    // list.
    EXPECT_EQ(ids, (QStringList{"groq", "openai", "azure_openai", "fireworks", "custom"}));
    EXPECT_EQ(OwnKeySettingsRules::preset(QStringLiteral("openai"))->model, QStringLiteral("whisper-1"));
    // An id that matches no preset still gets a title, that of the custom entry.
    EXPECT_EQ(OwnKeySettingsRules::presetTitle(QStringLiteral("nonsense")), QStringLiteral("Custom"));
}

// The key fields are, in order, the switch, the own key, the provider id, the Groq key and the
// OpenAI key. The switch outranks every key. A non-blank own key is enough by itself; otherwise
// only the key matching the chosen provider counts, so "fireworks" is not ready even with both
// other keys filled in.
TEST(OwnKeySettings, OwnKeyReadinessCountsBlanksAsNoKey)
{
    using K = OwnKeySettingsRules::Keys;
    struct Case {
        const char* what;
        K keys;
        bool ready;
    };
    const Case cases[] = {
        {"switch off, every key present", {false, "k", "groq", "g", "o"}, false},
        {"own key with spaces around it", {true, "  k  ", "groq", "", ""}, true},
        {"own key only spaces, no other", {true, " \n ", "groq", "", ""}, false},
        {"Groq provider, Groq key present", {true, "", "groq", "g", ""}, true},
        {"Groq provider, only spaces", {true, "", "groq", "   ", "o"}, false},
        {"other provider, OpenAI key present", {true, "", "fireworks", "g", "o"}, false},
        {"OpenAI provider, OpenAI key present", {true, "", "openai", "", "o"}, true},
        {"OpenAI provider, only the Groq key", {true, "", "openai", "g", ""}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OwnKeySettingsRules::byokReady(c.keys), c.ready) << c.what;
}

TEST(OwnKeySettings, KeysWithControlCharactersAreRefused)
{
    EXPECT_TRUE(ApiKeyPreferences::isAcceptableKeyText(QStringLiteral("gsk_abc-123 ")));
    // The refusal goes beyond ASCII control characters: U+2028 is a line separator and U+200E an
    // invisible direction mark. QStringLiteral takes its length from the literal, so the text
    // after the embedded null character really reaches the check.
    for (const QString bad : {QStringLiteral("gsk\r\nX-Evil: 1"), QStringLiteral("a\tb"), QStringLiteral("a\u0000b"),
                              QStringLiteral("a\u2028b"), QStringLiteral("a\u200Eb")})
        EXPECT_FALSE(ApiKeyPreferences::isAcceptableKeyText(bad)) << bad.toStdString();
}

TEST(ProviderPicker, PercentagesNeverRoundUpAndStayInRange)
{
    // Fractions are cut, not rounded: 0.999 gives 99, so 100 is not shown before the work is
    // complete.
    EXPECT_EQ(ProviderPickerRules::percent(0.999), 99);
    EXPECT_EQ(ProviderPickerRules::percent(0.426), 42);
    EXPECT_EQ(ProviderPickerRules::percent(0.0), 0);
    EXPECT_EQ(ProviderPickerRules::percent(1.7), 100);
    // NaN needs its own handling, because converting it to an integer is undefined in C++ and
    // ordinary range comparisons with it are false.
    EXPECT_EQ(ProviderPickerRules::percent(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(ProviderPickerRules::colorRole(STTProviderStatus::downloading(0.1)), QStringLiteral("accent"));
    EXPECT_EQ(ProviderPickerRules::colorRole(STTProviderStatus::unavailable(QStringLiteral("Not registered"))), QStringLiteral("muted"));
    EXPECT_EQ(ProviderPickerRules::colorRole(STTProviderStatus::error(QStringLiteral("x"))), QStringLiteral("red"));
    EXPECT_EQ(ProviderPickerRules::colorRole(STTProviderStatus::ready()), QStringLiteral("green"));
}

TEST(LocalModelRows, SizesStatusesAndButtons)
{
    namespace R = LocalModelRowsRules;
    EXPECT_EQ(R::sizeText(1300), QStringLiteral("~1.3 GB"));
    EXPECT_EQ(R::sizeText(520), QStringLiteral("~520 MB"));
    EXPECT_EQ(R::percent(0.999), 99);
    struct Case {
        bool reselect;
        LocalLLMStatus status;
        bool downloaded;
        const char* text;
    };
    // The reselect flag wins over a ready status. For loading and notLoaded the downloaded flag
    // picks the wording, so the same loading(0.2) reads as a download while the model is absent
    // and as a load once it is there.
    const Case cases[] = {
        {true, LocalLLMStatus::ready(), true, "Needs attention"},
        {false, LocalLLMStatus::loading(0.2), true, "Loading model..."},
        {false, LocalLLMStatus::loading(0.2), false, "Downloading model..."},
        {false, LocalLLMStatus::warming(0.5), true, "Warming up..."},
        {false, LocalLLMStatus::error(QStringLiteral("disk full")), false, "Error: disk full"},
        {false, LocalLLMStatus::ready(), true, "Ready to use"},
        {false, LocalLLMStatus::notLoaded(), false, "Not downloaded"},
        {false, LocalLLMStatus::notLoaded(), true, "Downloaded, not loaded"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(R::statusText(c.reselect, c.status, c.downloaded), QString::fromUtf8(c.text)) << c.text;
    EXPECT_EQ(R::loadButtonTitle(true, LocalLLMStatus::error(QStringLiteral("x")), true), QStringLiteral("Retry download"));
    EXPECT_EQ(R::loadButtonTitle(false, LocalLLMStatus::error(QStringLiteral("x")), false), QStringLiteral("Download & load"));
    EXPECT_EQ(R::loadButtonTitle(true, LocalLLMStatus::notLoaded(), true), QStringLiteral("Load model"));
}

TEST(IntegrationArguments, SplitLikeAShellAndJoinBackUnchanged)
{
    struct Case {
        const char* text;
        QStringList args;
    };
    // Unquoted spaces only separate, so a trailing one adds no argument. Quotes inside a word do
    // not end it: --flag="x y"z stays one argument. Empty text gives no arguments, whereas a
    // quoted empty string gives one empty argument, which join must therefore write in a form that
    // split can read back.
    const Case cases[] = {
        {"-y  @scope/server ", {"-y", "@scope/server"}},
        {"", {}},
        {"--root \"/home/me/My Files\"", {"--root", "/home/me/My Files"}},
        {"'a \"b\"' c\\ d", {"a \"b\"", "c d"}},
        {"--flag=\"x y\"z", {"--flag=x yz"}},
        {"\"\"", {""}},
    };
    for (const Case& c : cases) {
        const QStringList split = IntegrationArguments::split(QString::fromUtf8(c.text));
        EXPECT_EQ(split, c.args) << c.text;
        // Whatever is shown for a list reads back as the same list.
        EXPECT_EQ(IntegrationArguments::split(IntegrationArguments::join(split)), split) << c.text;
    }
    // Only the argument containing a space is quoted; the other stays bare.
    EXPECT_EQ(IntegrationArguments::join({QStringLiteral("-y"), QStringLiteral("/a b/c")}), QStringLiteral("-y \"/a b/c\""));
}

class KeyboardRules : public ::testing::Test {
protected:
    // The name is set through a static call, not on an object of this fixture. It makes the fn key
    // appear as "Right Ctrl" in the captions expected below.
    KeyboardRules() { KeyCaptions::setFnKeysymName(QStringLiteral("Control_R")); }
    // The id must belong to an existing choice, since the lookup result is dereferenced without a
    // check.
    static ShortcutBinding of(const char* id) { return KeyboardSettingsRules::choice(QString::fromUtf8(id))->binding; }
    ShortcutBindings factory = ShortcutBindingsPolicy::defaultShortcutBindings();
};

TEST_F(KeyboardRules, ChoicesAreTwelveNamedAsThisKeyboardHasThem)
{
    // A wrong count ends the test here, before the lookups below dereference their results.
    ASSERT_EQ(KeyboardSettingsRules::choices().size(), 12);
    EXPECT_EQ(KeyboardSettingsRules::choiceTitle(*KeyboardSettingsRules::choice(QStringLiteral("fn+shift"))),
              QStringLiteral("Right Ctrl + Shift"));
    EXPECT_EQ(KeyboardSettingsRules::keyCaps(of("fn+shift")), (QStringList{"Right Ctrl", "Shift"}));
    // A binding none of the choices equals marks the first one.
    EXPECT_EQ(KeyboardSettingsRules::choiceIdFor(ShortcutBinding{HotkeyType::shift, true, true, false, false}), QStringLiteral("fn"));
    EXPECT_EQ(KeyboardSettingsRules::choiceIdFor(of("command+shift")), QStringLiteral("command+shift"));
}

TEST_F(KeyboardRules, PicksThatPutTwoActionsOnOneCombinationAreRefused)
{
    using A = ShortcutAction;
    // Moves Lock recording off the key it shares with Push-to-talk, so that cases can start from
    // two separate keys.
    ShortcutBindings split = factory;
    split.insert(A::lockRecording, of("control"));
    struct Case {
        const char* what;
        ShortcutBindings from;
        A action;
        const char* choice;
        const char* conflict;  // empty: accepted
    };
    // In each refused row the special mode is named first, whichever action was being changed. An
    // action is not compared with its own current binding, so picking that again is accepted.
    const Case cases[] = {
        // Push-to-talk and Lock recording share the trigger key by design (hold / press).
        {"a special mode on factory settings", factory, A::translateMode, "command", ""},
        {"Lock recording to Control", factory, A::lockRecording, "control", ""},
        {"Lock recording onto Meetings' combination", factory, A::lockRecording, "fn+shift",
         "\"Meetings\" conflicts with \"Lock recording\". Choose a different combination."},
        {"Meetings onto the push-to-talk key", factory, A::meetingMode, "fn",
         "\"Meetings\" conflicts with \"Push-to-talk\". Choose a different combination."},
        {"Push-to-talk onto Agent's combination names Agent first", split, A::pushToTalk, "fn+option",
         "\"Agent\" conflicts with \"Push-to-talk\". Choose a different combination."},
        {"the combination an action already has", split, A::agentMode, "fn+option", ""},
        {"Cancel is never compared", split, A::translateMode, "command", ""},
        {"Push-to-talk onto Lock recording's key", split, A::pushToTalk, "control", ""},
    };
    for (const Case& c : cases) {
        const auto outcome = KeyboardSettingsRules::pick(c.from, c.action, of(c.choice));
        EXPECT_EQ(outcome.conflictMessage, QString::fromUtf8(c.conflict)) << c.what;
        // A pick yields either new bindings or a message, never both and never neither.
        EXPECT_EQ(outcome.accepted.has_value(), outcome.conflictMessage.isEmpty()) << c.what;
        if (outcome.accepted) {
            EXPECT_EQ(outcome.accepted->value(c.action), of(c.choice)) << c.what;
            // Accepted bindings are the complete set with one entry replaced, not just the changed
            // entry.
            EXPECT_EQ(outcome.accepted->size(), 7) << c.what;
        }
    }
}

}  // namespace
}  // namespace ploxen
