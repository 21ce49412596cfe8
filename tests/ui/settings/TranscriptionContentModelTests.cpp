/*
 * Checks the rules and the page model behind the transcription settings. The first tests feed
 * plain values to the TranscriptionContentRules functions; the warning-row test also builds a page
 * over a settings store and compares it with the meetings' own readiness. The fixture tests drive
 * a page whose services are lambdas over fixture members: a test sets the effective provider and
 * status, calls appear(), then runs the queued callback itself to end a preparation. Time is
 * virtual, so delayed saves wait until the test advances the clock.
 */
#include "ui/settings/TranscriptionContentModel.h"

#include "ui/settings/SecretKeyEditor.h"
#include "speech/SpeechSettings.h"
#include "support/FakeSettingsServices.h"
#include "support/LockedKeyring.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

namespace TCR = TranscriptionContentRules;
using StatusErrorUpdate = TCR::ModelStatus::ErrorUpdate;

TEST(TranscriptionContentRules, ModelStatusOfEachProviderStatus)
{
    // The expected value holds the status kind, what to do with the error text already held, and
    // the new text, which is filled just in the set rows. Progress leaves no trace: downloading at
    // 0.4 and initializing at 0.9 both give loading, as does cached, because a cached model is not
    // yet ready.
    const struct {
        STTProviderStatus status;
        TCR::ModelStatus expected;
    } cases[] = {
        {STTProviderStatus::downloading(0.4), {QStringLiteral("loading"), StatusErrorUpdate::clear, {}}},
        {STTProviderStatus::initializing(0.9), {QStringLiteral("loading"), StatusErrorUpdate::clear, {}}},
        {STTProviderStatus::cached(), {QStringLiteral("loading"), StatusErrorUpdate::clear, {}}},
        {STTProviderStatus::ready(), {QStringLiteral("ready"), StatusErrorUpdate::clear, {}}},
        {STTProviderStatus::error(QStringLiteral("hub 503")), {QStringLiteral("error"), StatusErrorUpdate::set, QStringLiteral("hub 503")}},
        {STTProviderStatus::unavailable(QStringLiteral("no runtime")), {QStringLiteral("error"), StatusErrorUpdate::set, QStringLiteral("no runtime")}},
        // A failed preparation's text stays while the model is still missing.
        {STTProviderStatus::notInstalled(), {QStringLiteral("not_loaded"), StatusErrorUpdate::keep, {}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TCR::modelStatusFor(c.status), c.expected) << c.status.displayText().toStdString();
}

TEST(TranscriptionContentRules, PreparationOnlyForAnUnusableOnDeviceRecognizerThatIsSwitchedOn)
{
    // The first two calls show that cached still needs preparing, as notInstalled does. The last
    // three each change one argument of the first call, so each change alone is enough to turn the
    // answer to no.
    const auto local = STTProviderType::sonvaleParakeet;
    EXPECT_TRUE(TCR::needsPreparation(true, local, STTProviderStatus::notInstalled()));
    EXPECT_TRUE(TCR::needsPreparation(true, local, STTProviderStatus::cached()));
    EXPECT_FALSE(TCR::needsPreparation(true, local, STTProviderStatus::ready()));
    EXPECT_FALSE(TCR::needsPreparation(false, local, STTProviderStatus::notInstalled()));
    EXPECT_FALSE(TCR::needsPreparation(true, STTProviderType::groqCloud, STTProviderStatus::notInstalled()));
}

TEST(TranscriptionContentRules, StatusLineTakesTheFirstRuleThatHolds)
{
    // The loading flag outranks both a ready kind and an error text, so a retry does not show the
    // previous failure.
    EXPECT_EQ(TCR::statusLine(true, QStringLiteral("ready"), QStringLiteral("x")).text, QStringLiteral("Loading model..."));
    EXPECT_EQ(TCR::statusLine(false, QStringLiteral("ready"), QStringLiteral("x")).text, QStringLiteral("Model ready • No internet required"));
    // An empty text still counts as an error, because an empty QString is a value in the optional.
    // With nullopt there is no error, and then even the kind loading reads as idle while the flag
    // is off.
    EXPECT_EQ(TCR::statusLine(false, QStringLiteral("not_loaded"), QString()).text, QStringLiteral("Error: "));
    EXPECT_EQ(TCR::statusLine(false, QStringLiteral("loading"), std::nullopt),
              (TCR::StatusLine{QStringLiteral("idle"), QStringLiteral("Model not loaded")}));
}

// The page's warning row and the Meetings page ask one rule: they never disagree on whether a
// meeting can record, nor on the fix they offer. A key counts where the meeting's route sends it (an
// own key only while own keys are on), and a key waiting in a locked keyring counts as saved.
TEST(TranscriptionContentRules, TheWarningRowSaysWhatTheMeetingsPageDoes)
{
    const QString key = QStringLiteral("gsk_1");
    // Not empty, so a bare isEmpty() check would take it for a key; the rows that use it expect it
    // to count for nothing.
    const QString blank = QStringLiteral(" \n");
    const struct {
        const char* what;
        bool signedIn;
        bool useOwnApiKey;
        const char* provider;
        // The openai key counts when own keys are on and the provider is openai. The third row has
        // both and can record; the fourth has the switch off and the fifth names the other
        // provider, so the same key helps neither.
        QString groq, byok, openai;
        const char* lockedItem;  // a key kept in the keyring locked at login
        bool canRecord;
        // none goes with every row that can record. Of the blocked rows, those with own keys off
        // expect login and the one with own keys on expects addKey.
        const char* action;
    } cases[] = {
        {"signed in, no key", true, false, "groq", {}, {}, {}, nullptr, true, "none"},
        {"signed out, a Groq key", false, false, "groq", key, {}, {}, nullptr, true, "none"},
        {"signed out, own keys on, an OpenAI key for OpenAI", false, true, "openai", {}, {}, key, nullptr, true, "none"},
        {"signed out, blank keys and an OpenAI key for nobody", false, false, "openai", blank, blank, key, nullptr, false, "login"},
        {"signed out, own keys on, nothing usable", false, true, "groq", blank, {}, key, nullptr, false, "addKey"},
        // The own key is not sent while own keys are off: no meeting could be transcribed with it.
        {"signed out, own keys off, an own key saved", false, false, "groq", {}, key, {}, nullptr, false, "login"},
        {"signed out, own keys on, the own key in a locked keyring", false, true, "groq", {}, {}, {}, "byokApiKey", true, "none"},
        {"signed out, the Groq key in a locked keyring", false, false, "groq", {}, {}, {}, "groqApiKey", true, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets its own harness, so no key or switch from one row reaches the next.
        test::SettingsStoreHarness h;
        std::optional<test::LockedKeyring> keyring;
        if (c.lockedItem)
            keyring.emplace(h, std::vector{std::pair{QString::fromUtf8(c.lockedItem), key}});
        // Written before make(), so the store has the switch from its start; nothing sets it on
        // the store later.
        h.standard()->setBool(QStringLiteral("useOwnApiKey"), c.useOwnApiKey);
        SettingsStore& store = h.make();
        store.byokProvider = QString::fromUtf8(c.provider);
        if (!c.lockedItem) {
            store.groqApiKey = c.groq;
            store.byokApiKey = c.byok;
            store.openaiApiKey = c.openai;
        } else {
            // What the launch reads: the key's item is there, behind the keyring's window.
            store.hydrateApiKeysFromKeychainIfNeeded(true, ApiKeyPreferences::KeyHydrationEffect::readOnly);
            h.settle();
        }
        TranscriptionContentModel::Services services{h.time.scheduler()};
        services.isSignedIn = [&c] { return c.signedIn; };
        const TranscriptionContentModel page(store, std::move(services));
        const TCR::MeetingReadiness row = page.meetingReadiness();
        const MeetingTranscriptionReadiness meetings = MeetingTranscriptionReadiness::currentSnapshot(*SpeechSettings::over(store), c.signedIn);
        // Both sides are checked against the table as well as against each other, so agreeing on a
        // wrong answer fails too.
        EXPECT_EQ(row.canStartRecording, c.canRecord);
        EXPECT_EQ(meetings.canStartRecording(), c.canRecord);
        EXPECT_EQ(row.action, QString::fromUtf8(c.action));
        EXPECT_EQ(row, TCR::meetingReadiness(meetings));
        if (!c.canRecord) {
            EXPECT_EQ(row.title, meetings.title());
            EXPECT_EQ(row.actionTitle, meetings.primaryActionTitle());
        }
    }
}

// Builds pages whose services read and write the members below. Member order matters: store and
// scheduler are initialised from h, so h must stay declared first. The fixture outlives the pages
// its tests make, so its members can still be read after page.reset().
class TranscriptionContent : public ::testing::Test {
protected:
    test::SettingsStoreHarness h;
    SettingsStore& store = h.make();
    VirtualScheduler& scheduler = h.time.scheduler();
    bool showingKey = false;
    // Read afresh at each call of the effective service, so a test can change it after make() and
    // the page sees the new value the next time it asks.
    TranscriptionContentModel::Effective effective;
    // Completion callbacks not yet run, in the order of the requests. A text reports failure,
    // nullopt success.
    QList<std::function<void(std::optional<QString>)>> preparations;

    std::unique_ptr<TranscriptionContentModel> make()
    {
        TranscriptionContentModel::Services s{scheduler};
        s.showingApiKey = [this] { return showingKey; };
        s.setShowingApiKey = [this](bool on) { showingKey = on; };
        s.effective = [this] { return effective; };
        s.prepareEffective = [this](std::function<void(std::optional<QString>)> done) { preparations << std::move(done); };
        return std::make_unique<TranscriptionContentModel>(store, std::move(s));
    }
};

TEST_F(TranscriptionContent, AppearingPreparesAMissingModelAndShowsHowItWent)
{
    store.useOnDevice = true;
    effective = {STTProviderType::sonvaleParakeet, STTProviderStatus::notInstalled()};
    auto page = make();
    page->appear();
    ASSERT_EQ(preparations.size(), 1);
    EXPECT_TRUE(page->isModelLoading());
    EXPECT_EQ(page->statusText(), QStringLiteral("Loading model..."));

    // A second appearance while it runs starts nothing more.
    page->appear();
    EXPECT_EQ(preparations.size(), 1);

    // takeFirst() also empties the list, so the count of 1 after the next appearance can come from
    // a new request alone.
    preparations.takeFirst()(QStringLiteral("the model hub answered HTTP 503"));
    EXPECT_FALSE(page->isModelLoading());
    // The effective status is still notInstalled here. Its rule is keep, so the text from the
    // callback stays instead of being cleared.
    EXPECT_EQ(page->statusKind(), QStringLiteral("error"));
    EXPECT_EQ(page->statusText(), QStringLiteral("Error: the model hub answered HTTP 503"));
    EXPECT_EQ(page->loadedText(), QStringLiteral("Loaded: none • Runtime: Sonvale"));

    // The next appearance tries again and ends ready.
    page->appear();
    ASSERT_EQ(preparations.size(), 1);
    effective.status = STTProviderStatus::ready();
    preparations.takeFirst()(std::nullopt);
    EXPECT_EQ(page->statusKind(), QStringLiteral("ready"));
    EXPECT_EQ(page->loadedText(), QStringLiteral("Loaded: Parakeet TDT v3 • Runtime: Sonvale"));
}

TEST_F(TranscriptionContent, NoPreparationWhenReadyOrSwitchedOffOrInTheCloud)
{
    const struct {
        bool useOnDevice;
        TranscriptionContentModel::Effective effective;
        QString text;
    } cases[] = {
        {true, {STTProviderType::sonvaleParakeet, STTProviderStatus::ready()}, QStringLiteral("Model ready • No internet required")},
        {false, {STTProviderType::sonvaleParakeet, STTProviderStatus::cached()}, QStringLiteral("Model not loaded")},
        {true, {STTProviderType::groqCloud, STTProviderStatus::notInstalled()}, QStringLiteral("Model not loaded")},
    };
    for (const auto& c : cases) {
        store.useOnDevice = c.useOnDevice;
        effective = c.effective;
        // A new page for each row, so no status carries over. The list of preparations belongs to
        // the fixture and must stay empty through all three rows.
        auto page = make();
        page->appear();
        EXPECT_TRUE(preparations.isEmpty());
        // In the second row cached gives the kind loading, but no preparation runs, so the loading
        // flag is off and the line falls through to "Model not loaded".
        EXPECT_EQ(page->statusText(), c.text);
    }
}

TEST_F(TranscriptionContent, APreparationEndingAfterThePageClosedChangesNothing)
{
    store.useOnDevice = true;
    effective = {STTProviderType::sonvaleParakeet, STTProviderStatus::notInstalled()};
    auto page = make();
    page->appear();
    page.reset();
    ASSERT_EQ(preparations.size(), 1);
    // Runs against a page that is gone: must not touch it (the sanitizer build sees it).
    preparations.takeFirst()(QStringLiteral("late"));
    EXPECT_FALSE(showingKey);
}

TEST_F(TranscriptionContent, RowsFollowTheStoredProviderAndOwnKeySwitch)
{
    auto page = make();
    // The page exists before the store changes, so the answers below have to follow the store
    // rather than a copy taken in make().
    store.selectedProvider = STTProviderType::groqCloud;
    store.useOwnApiKey = false;
    EXPECT_TRUE(page->showsCloudEngine());
    EXPECT_TRUE(page->showsRowLanguage());
    EXPECT_FALSE(page->showsOnDeviceRows());
    store.useOwnApiKey = true;
    EXPECT_FALSE(page->showsCloudEngine());
    EXPECT_FALSE(page->showsRowLanguage());
    // Own keys are still on here: the switch hides the language row for the cloud provider but not
    // for the on-device one.
    store.selectedProvider = STTProviderType::sonvaleParakeet;
    EXPECT_FALSE(page->showsCloudEngine());
    EXPECT_TRUE(page->showsRowLanguage());
    EXPECT_TRUE(page->showsOnDeviceRows());
}

TEST_F(TranscriptionContent, LanguageCaptionsAndKeyLinesAndBrainHint)
{
    auto page = make();
    store.language = QStringLiteral("ja");
    EXPECT_EQ(page->cardLanguageText(), QStringLiteral("JP"));
    EXPECT_EQ(page->rowLanguageText(), QStringLiteral("ja"));
    store.language = QStringLiteral("de");
    EXPECT_EQ(page->rowLanguageText(), QStringLiteral("🇩🇪 Deutsch"));

    // A key of blanks is no key.
    store.groqApiKey = QStringLiteral("  ");
    EXPECT_FALSE(page->groqKeyConfigured());
    store.groqApiKey = QStringLiteral("gsk_1");
    EXPECT_TRUE(page->groqKeyConfigured());

    store.cloudTextPreset = QStringLiteral("groq-llama-70b");
    EXPECT_TRUE(page->brainHint().startsWith(QStringLiteral("Groq primary")));
    EXPECT_EQ(page->values().value(QStringLiteral("brainPreset")).toString(), QStringLiteral("groq-gpt-oss-120b"));
    store.localPrivacyModeEnabled = true;
    EXPECT_EQ(page->brainHint(), QStringLiteral("Local privacy mode blocks cloud cleanup routes"));
}

TEST_F(TranscriptionContent, TheCloudKeyIsSavedOnceTypingPausesAndHiddenWhenThePageCloses)
{
    auto page = make();
    auto* editor = qobject_cast<SecretKeyEditor*>(page->groqKey());
    ASSERT_NE(editor, nullptr);
    // No virtual time passes between the two edits, so the first text is replaced before it is
    // written. One write of gsk_abc is expected after the 800 ms pause, not two.
    editor->edit(QStringLiteral("gsk_a"));
    editor->edit(QStringLiteral("gsk_abc"));
    EXPECT_EQ(h.secrets.writeCount(), 0);
    h.time.advance(std::chrono::milliseconds(800));
    h.time.settle();
    EXPECT_EQ(h.secrets.writeCount(), 1);
    EXPECT_EQ(store.groqApiKey(), QStringLiteral("gsk_abc"));

    page->setShowingApiKey(true);
    EXPECT_TRUE(showingKey);
    // Destroying the page has to switch the flag off through the service; the flag lives in the
    // fixture and can be read afterwards.
    page.reset();
    EXPECT_FALSE(showingKey);
}

}  // namespace
}  // namespace ploxen
