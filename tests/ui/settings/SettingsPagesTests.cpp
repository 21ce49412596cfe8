/*
 * Drives the models behind the settings pages against a settings store, a fake secret store and
 * virtual time, then checks both what reached the store and what the page would show. The base
 * fixture owns the harness, and two derived fixtures add a make() that wires the window's
 * callbacks to plain fields. A typical test edits through a page, lets delayed work run by
 * advancing or settling the time, and reads both sides. Callbacks capture fixture fields or test
 * locals by reference, so those must outlive the model. The connection test talks to a local HTTPS
 * server and waits for real answers.
 */
#include "ui/settings/AdvancedSettingsModel.h"
#include "ui/settings/AssistantSettingsModel.h"
#include "ui/settings/GeneralSettingsModel.h"
#include "ui/settings/KeyboardSettingsModel.h"
#include "ui/settings/LocalModelRowsModel.h"
#include "ui/settings/ProviderPickerModel.h"
#include "ui/settings/SecretKeyEditor.h"
#include "ui/settings/SettingsModalModel.h"
#include "ui/settings/TranscriptionSettingsModel.h"

#include "platform/AppPaths.h"
#include "platform/HttpClient.h"
#include "platform/KeyCaptions.h"
#include "records/AppNotifications.h"
#include "records/MCPServerConfig.h"
#include "records/PolishSettings.h"
#include "records/ProModeRecommendedTools.h"
#include "settings/ShortcutBindingsPolicy.h"
#include "settings/SupabaseRuntimeConfig.h"
#include "support/FileHelpers.h"
#include "support/EventLoop.h"
#include "support/FakeHttpServer.h"
#include "support/FakeSettingsServices.h"
#include "support/RealComponents.h"
#include "ui/theme/PloxenAppearance.h"
#include "ui/window/PageDrafts.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using test::FakeHttpServer;

class SettingsPages : public ::testing::Test {
protected:
    // Must stay the first member: fields are initialised in declaration order, and store and
    // scheduler are references obtained from the harness. Each test gets a fresh fixture, so
    // settings changed in one harness do not carry over to the next.
    test::SettingsStoreHarness h;
    SettingsStore& store = h.make();
    VirtualScheduler& scheduler = h.time.scheduler();
};

// --- The modal shell ---

class SettingsModal : public SettingsPages {
protected:
    // These fields play the window's side of the modal. The lambdas in make() read and write them,
    // so a test can move the tab behind the modal's back or watch it follow chooseSection().
    int tab = 0;
    int closes = 0;
    int hintResets = 0;
    QList<int> madeFor;
    std::unique_ptr<SettingsModalModel> make(QList<int> offered = {0, 1, 2, 3, 4, 5})
    {
        SettingsModalModel::Services s{h.notifications, scheduler};
        s.selectedTab = [this] { return tab; };
        s.setSelectedTab = [this](int t) { tab = t; };
        s.close = [this] { ++closes; };
        s.resetLocalModelHintDismissal = [this] { ++hintResets; };
        // An id missing from offered gets an empty address, which is how a section is marked as
        // not available. The list is captured by value because the lambda is called long after
        // make() has returned.
        s.pageSource = [offered](int id) {
            return offered.contains(id) ? QUrl(QStringLiteral("qrc:/page%1.qml").arg(id)) : QUrl();
        };
        s.makePage = [this](int id, SettingsModalModel&, QObject* parent) {
            madeFor << id;
            return new QObject(parent);
        };
        return std::make_unique<SettingsModalModel>(std::move(s));
    }
};

TEST_F(SettingsModal, OpensOnTheWindowsTabAndKeepsBothInStep)
{
    tab = 2;
    auto modal = make();
    modal->appear();
    EXPECT_EQ(modal->title(), QStringLiteral("Transcription"));
    // Tabs and sections are numbered differently. The window's tab 2 is section 4 here, and
    // section 3 below is tab 1, so the two numbers must not be mixed.
    EXPECT_EQ(modal->selectedSection(), 4);
    EXPECT_EQ(hintResets, 1);
    QPointer<QObject> transcriptionPage = modal->pageModel();

    modal->chooseSection(3);
    EXPECT_EQ(tab, 1);
    EXPECT_EQ(modal->title(), QStringLiteral("Keyboard"));
    // Leaving a section drops its page state: a new model, the old one goes.
    EXPECT_NE(modal->pageModel(), transcriptionPage.data());
    // Running the events first shows that the old page is not merely waiting for a queued
    // deletion. It is kept until pageShown() reports that its replacement is up, so the view never
    // binds to a deleted model during the change. Then the next round of events removes it.
    test::processEvents();
    EXPECT_FALSE(transcriptionPage.isNull());
    modal->pageShown();
    test::processEvents();
    EXPECT_TRUE(transcriptionPage.isNull());

    // The opposite direction to chooseSection(): the window moves its tab first and then tells the
    // modal, which has to follow.
    tab = 5;
    modal->tabChanged();
    EXPECT_EQ(modal->title(), QStringLiteral("Connections"));
    // The leading 0 is a page built before the modal took up the window's tab 2. The 1 comes from
    // chooseSection(3) and the 5 from tabChanged().
    EXPECT_EQ(madeFor, (QList<int>{0, 2, 1, 5}));
}

TEST_F(SettingsModal, ShowAssistantTabSwitchesToAssistant)
{
    tab = 1;
    auto modal = make();
    modal->appear();
    // No events are processed between the post and the checks, so the modal must react within the
    // post itself, and must write the new tab back to the window.
    h.notifications.post(QString(AppNotifications::showAssistantTab));
    EXPECT_EQ(modal->title(), QStringLiteral("Assistant"));
    EXPECT_EQ(tab, 4);
}

TEST_F(SettingsModal, HandOversCloseAtOnceAndPostAfterAMoment)
{
    auto modal = make();
    QStringList posted;
    auto token = h.notifications.addObserver(QStringLiteral("showPillComponentPreview"), nullptr,
                                             [&](const auto&) { posted << QStringLiteral("preview"); });
    modal->openPillComponentPreview();
    EXPECT_EQ(closes, 1);
    // The main window drops the modal when it closes; the notification still comes.
    modal.reset();
    // The post is due 220 ms after the call: nothing at 219, the preview one millisecond later.
    // The delayed step must not depend on the modal, which is already destroyed at this point.
    scheduler.advance(std::chrono::milliseconds(219));
    EXPECT_TRUE(posted.isEmpty());
    scheduler.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(posted, QStringList{QStringLiteral("preview")});
}

TEST_F(SettingsModal, ListsOnlyTheSectionsThisBuildOffers)
{
    // Tab 4 is Assistant, which the list {0, 1, 2} leaves out, so appear() meets a tab that has no
    // section.
    tab = 4;
    auto modal = make({0, 1, 2});
    modal->appear();
    QStringList titles;
    for (const auto& section : modal->sections())
        titles << section.title;
    EXPECT_EQ(titles, (QStringList{"General", "Keyboard", "Transcription"}));
    // A tab the modal does not list leaves the first section shown.
    EXPECT_EQ(modal->title(), QStringLiteral("General"));
}

// --- General ---

TEST_F(SettingsPages, GeneralSwitchesWriteTheStoreAndSnapBackWhenRefused)
{
    auto standard = h.standard();
    GeneralSettingsModel page(store, standard, h.notifications);
    // The starting values are pinned first, so that the changes below are real ones: autoInject,
    // for example, goes from true to false.
    const QVariantMap initial = page.values();
    EXPECT_EQ(initial.value(QStringLiteral("ploxenLightModeEnabled")), false);
    EXPECT_EQ(initial.value(QStringLiteral("autoInject")), true);
    EXPECT_EQ(initial.value(QStringLiteral("instantSelectedTextRewriteEnabled")), false);

    page.set(QStringLiteral("autoInject"), false);
    EXPECT_FALSE(store.autoInject());

    // The login-item service refuses: the switch shows the system's state and says why.
    h.launchAtLogin.failChanges = true;
    // Connected only now, so that the count covers the refused change alone. One announcement is
    // expected even though the value stays false, because the switch on screen has already moved
    // and has to be told to go back.
    int announced = 0;
    QObject::connect(&page, &SettingsValues::changed, [&] { ++announced; });
    page.set(QStringLiteral("launchAtLogin"), true);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(page.values().value(QStringLiteral("launchAtLogin")), false);
    EXPECT_EQ(page.launchAtLoginError(), QStringLiteral("Ploxen could not be set to start at login."));
    // The second attempt must do two things: turn the service on and clear the message left by the
    // refusal.
    h.launchAtLogin.failChanges = false;
    page.set(QStringLiteral("launchAtLogin"), true);
    EXPECT_TRUE(h.launchAtLogin.enabled);
    EXPECT_TRUE(page.launchAtLoginError().isEmpty());

    page.set(QStringLiteral("ploxenLightModeEnabled"), true);
    EXPECT_TRUE(PloxenAppearance::storedLightModeEnabled(*standard));
    page.set(QStringLiteral("ploxenLightModeEnabled"), false);
}

TEST_F(SettingsPages, ReRunningOnboardingResetsItsFlagsAndAsksForIt)
{
    // Both flags start set, as after a finished first run. Otherwise the checks below would pass
    // without any reset.
    store.hasCompletedOnboarding = true;
    store.hasSeenMenuBarWelcomePopover = true;
    int asked = 0;
    auto token = h.notifications.addObserver(QString(AppNotifications::showOnboarding), nullptr, [&](const auto&) {
        // The flags are reset before the main window hears of it.
        EXPECT_FALSE(store.hasCompletedOnboarding());
        ++asked;
    });
    GeneralSettingsModel page(store, h.standard(), h.notifications);
    page.resetOnboarding();
    // Read with no event processing in between, so the observer has run before resetOnboarding()
    // returns.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(store.hasSeenMenuBarWelcomePopover());
}

// --- Keys ---

TEST_F(SettingsPages, AKeyIsCommittedToTheKeyringOnceTypingPauses)
{
    SecretKeyEditor editor(store, store.byokApiKey, scheduler);
    // Both edits happen at the same virtual moment and end in a single write: nothing at 799 ms,
    // the commit at 800 ms. What is written is the last text with its trailing space removed, so
    // "gsk_live " is stored as "gsk_live".
    editor.edit(QStringLiteral("gsk_"));
    editor.edit(QStringLiteral("gsk_live "));
    h.time.advance(std::chrono::milliseconds(799));
    EXPECT_EQ(h.secrets.writeCount(), 0);
    h.time.advance(std::chrono::milliseconds(1));
    // The elapsed pause starts the commit, and settle() lets it finish. The keyring item, the
    // store's value and the editor's message are all checked after that.
    h.time.settle();
    EXPECT_EQ(h.secrets.stored(QStringLiteral("com.ploxen.app.v2"), QStringLiteral("byokApiKey")), QStringLiteral("gsk_live"));
    EXPECT_EQ(h.secrets.writeCount(), 1);
    EXPECT_EQ(store.byokApiKey(), QStringLiteral("gsk_live"));
    EXPECT_EQ(editor.message(), QStringLiteral("Saved in your keyring"));
    EXPECT_FALSE(editor.problem());
    // Never in the defaults.
    EXPECT_FALSE(h.standard()->contains(QStringLiteral("byokApiKey")));

    // Emptied: the item goes.
    editor.edit(QString());
    // Saves without waiting out the typing pause. An empty text means removal: the keyring item is
    // deleted, not overwritten with an empty string.
    editor.commit();
    h.time.settle();
    EXPECT_FALSE(h.secrets.stored(QStringLiteral("com.ploxen.app.v2"), QStringLiteral("byokApiKey")).has_value());
    EXPECT_EQ(editor.message(), QStringLiteral("Removed from your keyring"));
}

TEST_F(SettingsPages, WithoutSecureStorageAKeyIsKeptForThisRunOnly)
{
    // No Secret Service at all, and one that runs where the user made no keyring.
    const std::pair<SecretStoreError, const char*> cases[] = {
        {SecretStoreError::Unavailable, "Secure storage unavailable: kept until you quit"},
        {SecretStoreError::NoKeyring, "No keyring to save to: kept until you quit"},
    };
    for (const auto& [error, message] : cases) {
        h.secrets.setFailure(error);
        SecretKeyEditor editor(store, store.proModeGroqApiKey, scheduler);
        // The error's number makes the key different in each pass, so the second pass cannot
        // succeed on the value the first one left in the store.
        const QString key = QStringLiteral("gsk_live_") + QString::number(int(error));
        editor.edit(key);
        editor.commit();
        h.time.settle();
        EXPECT_EQ(editor.message(), QString::fromUtf8(message));
        // Reported as a problem although the key works for now, because the user has to learn that
        // it will be gone after quitting.
        EXPECT_TRUE(editor.problem());
        EXPECT_EQ(store.proModeGroqApiKey(), key);
        EXPECT_EQ(h.secrets.itemCount(), 0);
    }
}

TEST_F(SettingsPages, AKeyWithALineBreakIsNeverStored)
{
    SecretKeyEditor editor(store, store.byokApiKey, scheduler);
    // Sent as part of a request header, a key with a line break would end that header and begin
    // another one, here X-Injected. The editor refuses the whole text instead of cutting it at the
    // break, so there is no write and the store stays empty.
    editor.edit(QStringLiteral("gsk\r\nX-Injected: 1"));
    editor.commit();
    h.time.settle();
    EXPECT_EQ(h.secrets.writeCount(), 0);
    EXPECT_TRUE(store.byokApiKey().isEmpty());
    EXPECT_TRUE(editor.problem());
}

TEST_F(SettingsPages, ACommitThatEndsAfterItsPageClosedChangesOnlyTheStore)
{
    auto editor = std::make_unique<SecretKeyEditor>(store, store.byokApiKey, scheduler);
    editor->edit(QStringLiteral("gsk_late"));
    editor->commit();
    // Destroyed between commit() and settle(), so the save ends with no editor left to report to.
    // Its completion may update the store but must not reach for the editor.
    editor.reset();
    h.time.settle();
    EXPECT_EQ(store.byokApiKey(), QStringLiteral("gsk_late"));
}

// --- Transcription ---

class TranscriptionPage : public SettingsPages {
protected:
    // Plays the window's flag. It lives outside the page so that its value can still be read after
    // the page is destroyed.
    bool showingKey = false;
    // Belongs to the fixture and not to the page, so a request that is still running when a page
    // closes has a client to finish in.
    HttpClient http{scheduler};
    std::unique_ptr<TranscriptionSettingsModel> make()
    {
        TranscriptionSettingsModel::Services s{scheduler, http};
        s.showingApiKey = [this] { return showingKey; };
        s.setShowingApiKey = [this](bool on) { showingKey = on; };
        return std::make_unique<TranscriptionSettingsModel>(store, std::move(s));
    }
};

TEST_F(TranscriptionPage, PresetsFillAddressAndModelAndCustomKeepsThem)
{
    auto page = make();
    page->choosePreset(QStringLiteral("openai"));
    EXPECT_EQ(store.byokBaseURL(), QStringLiteral("https://api.openai.com/v1"));
    EXPECT_EQ(store.byokTranscriptionModel(), QStringLiteral("whisper-1"));
    // Choosing Custom changes the preset but not the address, so the user starts editing from what
    // the last preset filled in.
    page->choosePreset(QStringLiteral("custom"));
    EXPECT_EQ(store.byokPreset(), QStringLiteral("custom"));
    EXPECT_EQ(store.byokBaseURL(), QStringLiteral("https://api.openai.com/v1"));
    // A stored preset that matches none of the known ones is shown as Custom, so the page has a
    // title for any stored text.
    store.byokPreset = QStringLiteral("someone-else");
    EXPECT_EQ(page->presetTitle(), QStringLiteral("Custom"));
}

TEST_F(TranscriptionPage, OnlyAnHttpsBaseAddressIsSaved)
{
    auto page = make();
    page->commitBaseURL(QStringLiteral("http://api.example.com/v1"));
    // The refused address leaves the store at the value it had before, and the reason appears in
    // the page's error text.
    EXPECT_EQ(store.byokBaseURL(), ApiKeyPreferences::kGroqOpenAICompatibleRoot);
    EXPECT_EQ(page->baseURLError(), QStringLiteral("Use an https:// address"));
    // The surrounding spaces and both trailing slashes are removed before saving, so that a path
    // can be added later with a single slash. A good address also clears the error left by the
    // refused one.
    page->commitBaseURL(QStringLiteral(" https://api.example.com/v1// "));
    EXPECT_EQ(store.byokBaseURL(), QStringLiteral("https://api.example.com/v1"));
    EXPECT_TRUE(page->baseURLError().isEmpty());
}

TEST_F(TranscriptionPage, PrivacyModeForcesFastAndSaysSo)
{
    auto page = make();
    page->set(QStringLiteral("localPrivacyModeEnabled"), true);
    // Connected after privacy mode is already on, so its own announcement is not counted.
    int announced = 0;
    QObject::connect(page.get(), &SettingsValues::changed, [&] { ++announced; });
    page->set(QStringLiteral("cloudDictationPostProcessingMode"), QStringLiteral("quality"));
    // Refused by the store: announced anyway, so the picker snaps back to Fast.
    EXPECT_GE(announced, 1);
    EXPECT_EQ(page->values().value(QStringLiteral("cloudDictationPostProcessingMode")), QStringLiteral("fast"));
    EXPECT_EQ(page->postProcessingSubtitle(), QStringLiteral("Forced to Fast while local privacy mode is on"));
}

TEST_F(TranscriptionPage, CleanUpChoicesAreTheStoresAndReadAsTheirNames)
{
    auto page = make();
    const QVariantList contexts = page->contextPresetOptions();
    ASSERT_EQ(contexts.size(), 13);
    EXPECT_EQ(contexts.first().toMap().value(QStringLiteral("title")), QStringLiteral("Auto"));
    // The titles are plain capitalised names with the hyphen kept and no special brand spelling,
    // which is why the first app profile below reads Whatsapp.
    EXPECT_EQ(contexts[9].toMap().value(QStringLiteral("title")), QStringLiteral("Project-Management"));
    EXPECT_EQ(page->appProfileOptions().first().toMap().value(QStringLiteral("title")), QStringLiteral("Whatsapp"));
    page->set(QStringLiteral("outputMode"), QStringLiteral("autoFormat"));
    EXPECT_EQ(store.outputMode(), OutputMode::autoFormat);
    // Not a known level. The store reads medium afterwards and never holds the unknown word.
    page->set(QStringLiteral("polishLevel"), QStringLiteral("extreme"));
    EXPECT_EQ(store.polishLevel(), PolishLevel::medium);
    // Written straight to the store, past the page. Processing events gives a queued update its
    // turn before the page's values are read.
    store.polishLevel = PolishLevel::heavy;
    test::processEvents();
    EXPECT_EQ(page->values().value(QStringLiteral("polishLevel")), QStringLiteral("heavy"));
}

TEST_F(TranscriptionPage, AShownKeyIsHiddenWhenThePageCloses)
{
    auto page = make();
    page->setShowingApiKey(true);
    EXPECT_TRUE(showingKey);
    // Destroying the page writes false through setShowingApiKey. The flag outlives the page, so
    // without this the next page would open with the key in plain view.
    page.reset();
    EXPECT_FALSE(showingKey);
}

TEST_F(TranscriptionPage, ConnectionTestAsksForTheModelListWithTheKey)
{
    // The page takes only https addresses, so the test needs a local server that can speak TLS,
    // and gives the reason where that is not possible.
    if (const QString reason = FakeHttpServer::tlsUnavailableReason(); !reason.isEmpty())
        PLOXEN_MISSING_REAL_COMPONENT() << reason.toStdString();
    FakeHttpServer server(FakeHttpServer::Scheme::Https);
    // The answers are used in order: 200 for the first connection test and 401 for the second.
    server.route("GET", "/openai/v1/models", QList<FakeHttpServer::Response>{FakeHttpServer::Response::json(200, QByteArray("{}")),
                                                                             FakeHttpServer::Response::json(401, QByteArray("{}"))});
    ASSERT_TRUE(server.start());
    http.setSslConfiguration(FakeHttpServer::clientSslConfiguration());
    // The base address ends in a slash on purpose. The request must still arrive at
    // /openai/v1/models, with no doubled slash, or the route would not match.
    store.byokBaseURL = server.url(QStringLiteral("/openai/v1/")).toString();
    auto page = make();
    auto* key = qobject_cast<SecretKeyEditor*>(page->apiKey());
    EXPECT_FALSE(page->canTest());
    // Nothing is committed here: the page can test a key as typed, before it is saved. The spaces
    // are trimmed, so the header seen by the server is "Bearer gsk_test".
    key->edit(QStringLiteral(" gsk_test "));
    ASSERT_TRUE(page->canTest());

    page->testConnection();
    EXPECT_TRUE(page->testInFlight());
    // Real network traffic is involved, so this waits for the page to finish and does not advance
    // the virtual time.
    ASSERT_TRUE(test::waitUntil([&] { return !page->testInFlight(); }));
    EXPECT_EQ(page->connectionStatus(), QStringLiteral("Connection OK"));
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests()[0].header("authorization"), "Bearer gsk_test");

    // A changed key makes the old answer say nothing.
    key->edit(QStringLiteral("gsk_other"));
    EXPECT_TRUE(page->connectionStatus().isEmpty());

    page->testConnection();
    ASSERT_TRUE(test::waitUntil([&] { return !page->testInFlight(); }));
    EXPECT_EQ(page->connectionStatus(), QStringLiteral("Connection failed"));

    // A test still running when the page closes changes nothing.
    page->testConnection();
    page.reset();
    // The count runs from the server's start: two answered tests and the one just left behind by
    // the page.
    ASSERT_TRUE(server.waitForRequests(3));
    // Its answer still arrives and ends the exchange, with no page left to tell.
    ASSERT_TRUE(test::waitUntil([&] { return http.exchangesInFlight() == 0; }));
}

TEST_F(TranscriptionPage, ConnectionTestRefusesWhatItCannotSendSafely)
{
    auto page = make();
    auto* key = qobject_cast<SecretKeyEditor*>(page->apiKey());
    key->edit(QStringLiteral("gsk_test"));
    // Each address is refused for its own reason: it is empty, it lacks TLS, or it carries a
    // query, after which a path cannot simply be added. They are written straight to the store
    // because the page's own commit would not save a plain http address.
    for (const char* base : {"", "http://127.0.0.1:9/v1", "https://example.com/v1?x=1"}) {
        store.byokBaseURL = QString::fromUtf8(base);
        page->testConnection();
        // Checked right after the call, with no waiting: a refusal must come before any request is
        // started, and it reads the same to the user as a failed test.
        EXPECT_FALSE(page->testInFlight()) << base;
        EXPECT_EQ(page->connectionStatus(), QStringLiteral("Connection failed")) << base;
    }
    // A key as typed that no save would take is never sent either: a tab, C1's next line (two
    // bytes in UTF-8, neither below 0x20), a zero-width space, a line separator.
    store.byokBaseURL = QStringLiteral("https://127.0.0.1:9/v1");
    // The stored address is an acceptable one by now, so the key alone can be the reason for each
    // refusal.
    for (const QString& typed : {QStringLiteral("gsk\tx"), QStringLiteral("gsk\u0085x"), QStringLiteral("gsk\u200Bx"),
                                 QStringLiteral("gsk\u2028x")}) {
        key->edit(typed);
        page->testConnection();
        EXPECT_FALSE(page->testInFlight()) << typed.toStdString();
        EXPECT_EQ(page->connectionStatus(), QStringLiteral("Connection failed")) << typed.toStdString();
    }
}

// --- Provider picker ---

TEST_F(SettingsPages, PickerShowsTheOwnKeyLineOnlyForAReadyOwnKeyInCloudMode)
{
    int refreshes = 0;
    ProviderPickerModel::Services s;
    s.refreshStatus = [&](STTProviderType) { ++refreshes; };
    ProviderPickerModel picker(store, std::move(s));
    // Making the picker already asks for one status refresh. The two store changes below add just
    // one more between them.
    EXPECT_EQ(refreshes, 1);
    store.selectedProvider = STTProviderType::groqCloud;
    store.useOwnApiKey = true;
    EXPECT_EQ(refreshes, 2);
    // The line needs a cloud provider, the own-key switch and a key. Here the key is still
    // missing. Further down the key is present but the provider runs on the device, which hides
    // the line again.
    EXPECT_FALSE(picker.showsOwnKeyLine());
    store.groqApiKey = QStringLiteral("gsk_row7");
    EXPECT_TRUE(picker.showsOwnKeyLine());
    store.selectedProvider = STTProviderType::sonvaleParakeet;
    EXPECT_FALSE(picker.showsOwnKeyLine());
}

TEST_F(SettingsPages, PickerCardsCarryTheRegistryStatus)
{
    ProviderPickerModel::Services s;
    s.statuses = [] {
        // Just the on-device provider is listed, so the cloud card has to cope with having no
        // status at all.
        return QList<std::pair<STTProviderType, STTProviderStatus>>{{STTProviderType::sonvaleParakeet, STTProviderStatus::downloading(0.999)}};
    };
    QString step;
    s.onDeviceProgressText = [&step] { return step; };
    ProviderPickerModel picker(store, std::move(s));
    const QVariantList cards = picker.cards();
    ASSERT_EQ(cards.size(), 2);
    // The fraction is cut and not rounded: 0.999 gives 99, so the card does not claim 100% before
    // the download has ended.
    EXPECT_EQ(cards[0].toMap().value(QStringLiteral("statusText")), QStringLiteral("Downloading 99%"));
    // With the preparation's own words, the bytes show.
    step = QStringLiteral("Downloading model files: 633.7 MB of 640.0 MB (99%).");
    // The cards are fetched again because the earlier list is a snapshot taken before step was
    // filled. An empty step had left the percentage text in place.
    EXPECT_EQ(picker.cards()[0].toMap().value(QStringLiteral("statusText")), step);
    EXPECT_EQ(cards[0].toMap().value(QStringLiteral("progress")), 99);
    // The registry reports nothing for the cloud provider.
    EXPECT_EQ(cards[1].toMap().value(QStringLiteral("statusText")), QStringLiteral("Not installed"));
    picker.select(QStringLiteral("groq-cloud"));
    EXPECT_EQ(store.selectedProvider(), STTProviderType::groqCloud);
    // Local privacy mode keeps the on-device provider whatever is tapped.
    store.localPrivacyModeEnabled = true;
    picker.select(QStringLiteral("groq-cloud"));
    // The provider was groqCloud just before the mode was turned on, so this shows a move back to
    // the device and not only a refused tap.
    EXPECT_EQ(store.selectedProvider(), STTProviderType::sonvaleParakeet);
}

// --- Local model rows ---

TEST_F(SettingsPages, TheTrainedModelSwitchTurnsOffWithoutAReadyModel)
{
    std::map<LocalLLMModel, LocalLLMStatus> statuses;
    LocalModelRowsModel::Services s;
    // The map is looked up at every call, so a test moves a model to a new state by changing its
    // entry. A model without an entry counts as not loaded.
    s.status = [&](LocalLLMModel m) { return statuses.count(m) ? statuses[m] : LocalLLMStatus::notLoaded(); };
    LocalModelRowsModel rows(store, std::move(s));
    ASSERT_TRUE(store.useLocalLLM());
    // No model is ready, yet the switch is enabled because it is on: turning it off must always be
    // possible. Once it is off, it needs a ready model to come back on.
    EXPECT_TRUE(rows.useLocalLLMEnabled());
    rows.set(QStringLiteral("useLocalLLM"), false);
    EXPECT_FALSE(store.useLocalLLM());
    // Back on only with a ready model, and the row says so and how.
    EXPECT_FALSE(rows.useLocalLLMEnabled());
    EXPECT_EQ(rows.useLocalLLMSubtitle(), QStringLiteral("Turns on once the selected model is loaded: choose ") + rows.loadButtonTitle() + QStringLiteral(" above"));
    // Calling set() directly passes by the disabled switch, so the model has to enforce the rule
    // itself and not rely on the view.
    rows.set(QStringLiteral("useLocalLLM"), true);
    EXPECT_FALSE(store.useLocalLLM());
    statuses[store.localLLMModel()] = LocalLLMStatus::ready();
    EXPECT_EQ(rows.useLocalLLMSubtitle(), QStringLiteral("Use the selected Kettrin or Obrasel for local cleanup"));
    rows.set(QStringLiteral("useLocalLLM"), true);
    EXPECT_TRUE(store.useLocalLLM());
    EXPECT_EQ(rows.action(), QStringLiteral("unload"));
}

TEST_F(SettingsPages, ModelRowsOfferLoadCancelAndDeleteAsTheStatusMoves)
{
    std::map<LocalLLMModel, LocalLLMStatus> statuses;
    bool downloaded = false;
    QStringList calls;
    LocalModelRowsModel::Services s;
    // The service is played by hand: the callbacks only log their calls, and the test then moves
    // statuses and downloaded to where a real service would have ended up.
    s.status = [&](LocalLLMModel m) { return statuses.count(m) ? statuses[m] : LocalLLMStatus::notLoaded(); };
    s.isDownloaded = [&](LocalLLMModel) { return downloaded; };
    s.load = [&](LocalLLMModel) { calls << QStringLiteral("load"); };
    s.unload = [&](LocalLLMModel) { calls << QStringLiteral("unload"); };
    s.deleteFiles = [&](LocalLLMModel) {
        calls << QStringLiteral("delete");
        return QStringList{QStringLiteral("/models/x")};
    };
    LocalModelRowsModel rows(store, std::move(s));
    const LocalLLMModel model = store.localLLMModel();
    EXPECT_EQ(rows.statusText(), QStringLiteral("Not downloaded"));
    EXPECT_EQ(rows.loadButtonTitle(), QStringLiteral("Download & load"));
    EXPECT_FALSE(rows.canDelete());
    rows.load();
    statuses[model] = LocalLLMStatus::loading(0.4567);
    EXPECT_EQ(rows.action(), QStringLiteral("progress"));
    // Cut and not rounded: 0.4567 is 45.67 percent and shows as 45.
    EXPECT_EQ(rows.progressPercent(), 45);
    rows.cancel();
    statuses[model] = LocalLLMStatus::notLoaded();
    downloaded = true;
    EXPECT_EQ(rows.statusText(), QStringLiteral("Downloaded, not loaded"));
    // Deleting is offered only once files exist. An assertion and not an expectation, since the
    // delete below makes no sense without it.
    ASSERT_TRUE(rows.canDelete());
    rows.deleteFiles();
    // Exactly one unload stands between the load and the delete, so the model is let go before its
    // files are removed.
    EXPECT_EQ(calls, (QStringList{"load", "unload", "delete"}));
}

// --- Advanced ---

TEST_F(SettingsPages, StreamingPreviewAndPartialTextChangeTogetherFromAdvanced)
{
    AdvancedSettingsModel page(store, {});
    // One switch moves two settings. Streaming shows text while it is still being worked on, so
    // the partial text has to come on with it.
    page.set(QStringLiteral("enableLiveStreamingDictation"), true);
    EXPECT_TRUE(store.enableLiveStreamingDictation());
    EXPECT_TRUE(store.showPartialDuringProcessing());
    // 7 minutes is not kept: the store reads 5 afterwards, so callers cannot assume that the
    // number they pass is the one stored.
    page.set(QStringLiteral("idlePillAutoHideMinutes"), 7);
    EXPECT_EQ(store.idlePillAutoHideMinutes(), 5);
    // Adding a target also makes it the active one, with no separate choice needed.
    page.addTarget(QStringLiteral("es"));
    EXPECT_EQ(store.activeTranslationTargetLanguageCode(), QStringLiteral("es"));
    const QVariantList targets = page.translationTargets();
    ASSERT_EQ(targets.size(), 3);
    // Moves past either end are not offered: the first of the three targets cannot go up and the
    // last cannot go down.
    EXPECT_FALSE(targets.first().toMap().value(QStringLiteral("canMoveUp")).toBool());
    EXPECT_FALSE(targets.last().toMap().value(QStringLiteral("canMoveDown")).toBool());
    EXPECT_EQ(page.availableTargets().size(), 17);
    // A code written straight to the store need not be one the page shows: pt reads as auto here.
    store.language = QStringLiteral("pt");
    EXPECT_EQ(page.inputLanguage(), QStringLiteral("auto"));
}

TEST_F(SettingsPages, TheBackendProjectIsSavedOwnerOnlyAndOnlyOverHttps)
{
    QTemporaryDir folder;
    AdvancedSettingsModel::Services s;
    // Points the page at a temporary folder, so that no real configuration is touched. The folder
    // is removed when the test ends.
    s.configFolder = folder.path();
    AdvancedSettingsModel page(store, std::move(s));
    const QString file = folder.filePath(QStringLiteral("backend.json"));
    // The refusal must come before any writing, which is why the file's absence is checked along
    // with the problem flag.
    page.saveBackend(QStringLiteral("http://abcd.supabase.co"), QStringLiteral("anon"));
    EXPECT_TRUE(page.backendProblem());
    EXPECT_FALSE(QFile::exists(file));
    // The address is acceptable this time, so the key is what gets refused: its line break could
    // split a request header.
    page.saveBackend(QStringLiteral("https://abcd.supabase.co/functions/v1/"), QStringLiteral("anon\nX: y"));
    EXPECT_TRUE(page.backendProblem());

    // Puts an unrelated setting in the file first. Saving has to merge the address and key into
    // it, so the site address must still be there afterwards.
    ASSERT_TRUE(AppPaths::writeFileAtomically(file, R"({"PLOXEN_SITE_URL":"https://example.com"})").ok());
    page.saveBackend(QStringLiteral(" https://abcd.supabase.co/functions/v1/ "), QStringLiteral(" anon-key "));
    EXPECT_FALSE(page.backendProblem()) << page.backendMessage().toStdString();
    // Only the project's root is kept: the spaces, the functions path and the closing slash of the
    // typed address are all dropped.
    EXPECT_EQ(page.backendURL(), QStringLiteral("https://abcd.supabase.co"));
    // Read back with an empty first argument and an empty environment, so the values can come only
    // from the file.
    const auto values = SupabaseRuntimeConfig::merged({}, test::readAll(file), QProcessEnvironment());
    EXPECT_EQ(values.value(SupabaseRuntimeConfig::kURLKey), QStringLiteral("https://abcd.supabase.co"));
    EXPECT_EQ(values.value(SupabaseRuntimeConfig::kAnonKeyKey), QStringLiteral("anon-key"));
    EXPECT_EQ(values.value(SupabaseRuntimeConfig::kSiteURLKey), QStringLiteral("https://example.com"));
    // The file holds a key, so neither the group nor others may read it. Masking the permissions
    // with those two read bits must leave nothing.
    EXPECT_EQ(QFile(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

TEST_F(SettingsPages, ABackendSetByTheEnvironmentIsReadOnly)
{
    QTemporaryDir folder;
    AdvancedSettingsModel::Services s;
    s.configFolder = folder.path();
    // The address and key below would be accepted otherwise, so this flag alone is what stops the
    // file from being written.
    s.backendFromEnvironment = true;
    AdvancedSettingsModel page(store, std::move(s));
    page.saveBackend(QStringLiteral("https://abcd.supabase.co"), QStringLiteral("anon"));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("backend.json"))));
}

// --- Assistant ---

// A new integration is a draft until it is saved: nothing of it reaches the store while it is
// composed, it says what keeps it from going live, it cannot take the starter's own name, and it
// is saved trimmed. Saved ones are edited in the store.
TEST_F(SettingsPages, IntegrationsAreComposedAsADraftAndEditedInTheStore)
{
    AssistantSettingsModel page(store, scheduler);
    EXPECT_TRUE(page.draft().isNull());
    // With no draft open there is nothing to save, and the call reports that by returning false.
    EXPECT_FALSE(page.saveDraft());
    page.startDraft();
    const QVariantMap fresh = page.draft().toMap();
    // The id is fixed when the draft is started and kept when it is saved, so the same id
    // addresses the entry before and after.
    const QString draft = fresh.value(QStringLiteral("id")).toString();
    // A new server starts on the default launcher, enabled and unnamed.
    EXPECT_EQ(fresh.value(QStringLiteral("command")), QStringLiteral("npx"));
    EXPECT_EQ(fresh.value(QStringLiteral("type")), QStringLiteral("stdio"));
    EXPECT_TRUE(fresh.value(QStringLiteral("enabled")).toBool());
    // One edit and the issue expected right after it, where an empty issue means that the draft
    // can be saved. The steps build on each other: the name set in the third still stands when the
    // fourth sets the command.
    struct Step {
        const char* field;
        QString text;
        QString issue;
    };
    // The issues come in a fixed order: a missing name, then a reserved one, then the command. The
    // draft has held npx from the start, yet the command is first complained about in the third
    // step, once the name is good. Names are compared after trimming, so " Filesystem " is caught
    // too.
    for (const Step& step : {Step{"name", QStringLiteral("  "), QStringLiteral("Add a name before this integration can go live.")},
                             Step{"name", QStringLiteral(" Filesystem "),
                                  QStringLiteral("\"Filesystem\" is kept for the built-in file access. Choose another name.")},
                             Step{"name", QStringLiteral(" notes "), QStringLiteral("Use an absolute command path before this integration can go live.")},
                             Step{"command", QStringLiteral(" /opt/notes/bin/notes-mcp "), QString()}}) {
        page.setIntegrationText(draft, QString::fromUtf8(step.field), step.text);
        EXPECT_EQ(page.draftIssue(), step.issue) << step.text.toStdString();
        EXPECT_EQ(page.draftCanBeSaved(), step.issue.isEmpty());
        if (!step.issue.isEmpty())
            EXPECT_FALSE(page.saveDraft());
        // Also checked after the last step, when the draft has become valid: being ready to save
        // must not store it.
        EXPECT_TRUE(store.mcpServerConfigs().isEmpty());
        EXPECT_TRUE(page.integrations().isEmpty());
    }
    // Quotes hold words together, so this text becomes two arguments, --root and /home/me/My
    // Notes. When the saved list is turned back into text, the second one is quoted again because
    // of its space.
    page.setIntegrationText(draft, QStringLiteral("args"), QStringLiteral("--root \"/home/me/My Notes\""));
    page.addEnvironmentVariable(draft);
    // The page makes up the variable's id, so it has to be read from the draft first. Both key and
    // value are blank, and saving drops such a row, which is why the stored list is empty below.
    page.setEnvironmentVariable(draft, page.draft().toMap().value(QStringLiteral("env")).toList().first().toMap().value(QStringLiteral("id")).toString(),
                                QStringLiteral(" "), QStringLiteral(" "));
    EXPECT_TRUE(store.mcpServerConfigs().isEmpty());
    ASSERT_TRUE(page.saveDraft());
    EXPECT_TRUE(page.draft().isNull());
    ASSERT_EQ(store.mcpServerConfigs().size(), 1);
    const MCPServerConfig stored = store.mcpServerConfigs().first();
    EXPECT_EQ(stored.id.toString(), draft);
    EXPECT_EQ(stored.name, QStringLiteral("notes"));
    EXPECT_EQ(stored.command, QStringLiteral("/opt/notes/bin/notes-mcp"));
    EXPECT_EQ(stored.args, (QStringList{"--root", "/home/me/My Notes"}));
    EXPECT_TRUE(stored.envVars.isEmpty());
    EXPECT_TRUE(stored.enabled);
    // From here on the same id and the same page methods act on the stored entry and no longer on
    // a draft.
    const QString id = draft;
    EXPECT_EQ(page.integrations().first().toMap().value(QStringLiteral("args")), QStringLiteral("--root \"/home/me/My Notes\""));

    // A saved one edited back to the default launcher says what it lacks, and switched on it
    // stays off until it can go live.
    page.setIntegrationText(id, QStringLiteral("command"), QStringLiteral("npx"));
    EXPECT_EQ(page.integrations().first().toMap().value(QStringLiteral("issue")),
              QStringLiteral("Use an absolute command path before this integration can go live."));
    page.setIntegrationEnabled(id, true);
    // The entry was saved enabled, so reading false means that it was switched off on losing its
    // absolute command, and that the call just made did not turn it back on.
    EXPECT_FALSE(store.mcpServerConfigs().first().enabled);
    page.setIntegrationText(id, QStringLiteral("command"), QStringLiteral("/opt/notes/bin/notes-mcp"));
    // The same call as before now takes effect, because the command is an absolute path again.
    page.setIntegrationEnabled(id, true);
    EXPECT_TRUE(store.mcpServerConfigs().first().enabled);

    // A draft is dropped by Cancel or by its own delete, and leaves the store as it was.
    for (const bool byDelete : {false, true}) {
        page.startDraft();
        page.setIntegrationText(page.draft().toMap().value(QStringLiteral("id")).toString(), QStringLiteral("name"), QStringLiteral("later"));
        // The draft's own delete goes through the method that also removes saved integrations. It
        // must recognise the draft's id and leave the stored entry alone.
        if (byDelete)
            page.removeIntegration(page.draft().toMap().value(QStringLiteral("id")).toString());
        else
            page.discardDraft();
        EXPECT_TRUE(page.draft().isNull());
        EXPECT_EQ(store.mcpServerConfigs().size(), 1);
    }

    // On a saved integration a blank row goes to the store at once, since it is edited in place.
    // That differs from a draft, where saving drops blank rows.
    page.addEnvironmentVariable(id);
    page.addEnvironmentVariable(id);
    // A copy, so both ids can still be used after the calls below have changed the list in the
    // store.
    const auto variables = store.mcpServerConfigs().first().envVars;
    ASSERT_EQ(variables.size(), 2);
    page.setEnvironmentVariable(id, variables[1].id.toString(), QStringLiteral("TOKEN"), QStringLiteral("secret"));
    page.removeEnvironmentVariable(id, variables[0].id.toString());
    // The first row was removed after the second was filled in, so the one left must be TOKEN:
    // rows are found by id and not by position.
    ASSERT_EQ(store.mcpServerConfigs().first().envVars.size(), 1);
    EXPECT_EQ(store.mcpServerConfigs().first().envVars.first().key, QStringLiteral("TOKEN"));

    page.removeIntegration(id);
    EXPECT_TRUE(store.mcpServerConfigs().isEmpty());
}

// What a settings page holds typed and not saved (the backend's fields, an integration being
// composed) is there again when the page is made anew after another one; once saved, the next
// page starts from what is stored.
TEST_F(SettingsPages, WhatAPageHoldsUnsavedComesBackWhenThePageIsMadeAgain)
{
    // Outlives all the pages below. Unsaved text waits here between the end of one page and the
    // making of the next.
    PageDrafts drafts;
    QTemporaryDir folder;
    // Makes the page as opening it would. The drafts are attached after construction, and that is
    // the point at which held text comes back.
    const auto advanced = [&] {
        AdvancedSettingsModel::Services s;
        s.configFolder = folder.path();
        s.backendURL = [] { return QStringLiteral("https://old.supabase.co"); };
        auto page = std::make_unique<AdvancedSettingsModel>(store, std::move(s));
        page->keepDrafts(drafts);
        return page;
    };
    auto first = advanced();
    // With nothing typed, the field starts from the address in force.
    EXPECT_EQ(first->typedBackendURL(), first->backendURL());
    first->editBackend(QStringLiteral("https://abcd.supabase.co"), QStringLiteral("anon-key"));
    first.reset();
    auto second = advanced();
    EXPECT_EQ(second->typedBackendURL(), QStringLiteral("https://abcd.supabase.co"));
    EXPECT_EQ(second->typedBackendKey(), QStringLiteral("anon-key"));
    // A successful save has to drop the held draft. The page made after it would otherwise still
    // show the typed key.
    second->saveBackend(second->typedBackendURL(), second->typedBackendKey());
    ASSERT_FALSE(second->backendProblem()) << second->backendMessage().toStdString();
    second.reset();
    EXPECT_TRUE(advanced()->typedBackendKey().isEmpty());

    const auto assistant = [&] {
        auto page = std::make_unique<AssistantSettingsModel>(store, scheduler);
        page->keepDrafts(drafts);
        return page;
    };
    auto composing = assistant();
    composing->startDraft();
    const QString id = composing->draft().toMap().value(QStringLiteral("id")).toString();
    composing->setIntegrationText(id, QStringLiteral("name"), QStringLiteral("notes"));
    composing->addEnvironmentVariable(id);
    composing.reset();
    auto again = assistant();
    const QVariantMap draft = again->draft().toMap();
    // The draft comes back whole: the same id, the name, and even the blank variable row that
    // saving would have dropped.
    EXPECT_EQ(draft.value(QStringLiteral("id")).toString(), id);
    EXPECT_EQ(draft.value(QStringLiteral("name")).toString(), QStringLiteral("notes"));
    EXPECT_EQ(draft.value(QStringLiteral("env")).toList().size(), 1);
    // Discarding must also clear what drafts holds, or the next page would bring the integration
    // back.
    again->discardDraft();
    again.reset();
    EXPECT_TRUE(assistant()->draft().isNull());
}

TEST_F(SettingsPages, TheServiceKeyFieldFollowsTheProvider)
{
    AssistantSettingsModel page(store, scheduler);
    store.proModeLLMProvider = QStringLiteral("groq");
    // The editor belongs to the provider selected at this moment, so what is typed into it ends up
    // in the Groq key and leaves the other provider's key empty.
    auto* key = qobject_cast<SecretKeyEditor*>(page.serviceKey());
    key->edit(QStringLiteral("gsk_agent"));
    key->commit();
    h.time.settle();
    EXPECT_EQ(store.proModeGroqApiKey(), QStringLiteral("gsk_agent"));
    EXPECT_TRUE(store.proModeAnthropicApiKey().isEmpty());
    store.proModeLLMProvider = QStringLiteral("anthropic");
    // Another provider gets another editor object, so text typed for one service cannot be
    // committed as the key of the other.
    EXPECT_NE(page.serviceKey(), key);
    EXPECT_EQ(page.modelPlaceholder(), ProModeRecommendedTools::defaultModel(QStringLiteral("anthropic")));
}

// --- Keyboard ---

TEST_F(SettingsPages, KeyboardRefusesAClashAndResetRestoresTheFactoryTable)
{
    // Not part of the fixture but shared by the whole process, so the name is set here and not
    // taken from whatever ran before.
    KeyCaptions::setFnKeysymName(QStringLiteral("Control_R"));
    KeyboardSettingsModel page(store);
    page.pick(QStringLiteral("push_to_talk"), QStringLiteral("control"));
    EXPECT_EQ(store.hotkey(), HotkeyType::control);
    // Push-to-talk already holds this key, so the second pick is refused: the message names both
    // actions, and the meeting shortcut stays at its factory binding.
    page.pick(QStringLiteral("meeting_mode"), QStringLiteral("control"));
    EXPECT_EQ(page.conflictMessage(), QStringLiteral("\"Meetings\" conflicts with \"Push-to-talk\". Choose a different combination."));
    EXPECT_EQ(store.shortcutBindings().value(ShortcutAction::meetingMode), ShortcutBindingsPolicy::defaultShortcutBindings().value(ShortcutAction::meetingMode));
    page.resetToDefaults();
    EXPECT_TRUE(page.conflictMessage().isEmpty());
    EXPECT_EQ(store.hotkey(), HotkeyType::fn);
    test::processEvents();
    page.chooseFnKey(QStringLiteral("Alt_R"));
    EXPECT_EQ(store.fnKeysymName(), QStringLiteral("Alt_R"));
    // Not a single key name, so the choice is refused and the previous key stays in force.
    page.chooseFnKey(QStringLiteral("Shift_L; rm -rf"));
    EXPECT_EQ(page.fnKey(), QStringLiteral("Alt_R"));
    // Unlike a malformed name, an empty one is accepted and clears the choice.
    page.chooseFnKey(QString());
    EXPECT_TRUE(store.fnKeysymName().isEmpty());
    // The last row is the cancel action, which shows Esc once the defaults are restored.
    const QVariantMap cancel = page.rows().last().toMap();
    EXPECT_EQ(cancel.value(QStringLiteral("keys")).toStringList(), QStringList{QStringLiteral("Esc")});
}

// The heading over the trigger key's choice names the key in force, as the key listener chose it,
// never the Fn key this desktop's keyboards mostly lack.
TEST_F(SettingsPages, TheTriggerKeysHeadingNamesTheKeyInForce)
{
    KeyboardSettingsModel page(store);
    // The page is built once, before the first name is set, so each heading has to be worked out
    // anew when it is asked for. Three names have a caption of their own, while Menu is shown as
    // it stands.
    for (const auto& [keysym, heading] : {std::pair{"Control_R", "Trigger key (Right Ctrl)"}, std::pair{"Alt_R", "Trigger key (Right Alt)"},
                                          std::pair{"XF86Fn", "Trigger key (Fn)"}, std::pair{"Menu", "Trigger key (Menu)"}}) {
        KeyCaptions::setFnKeysymName(QString::fromLatin1(keysym));
        EXPECT_EQ(page.triggerKeyTitle(), QString::fromLatin1(heading));
    }
    // Puts the shared name back, since it outlives this test.
    KeyCaptions::setFnKeysymName(QStringLiteral("Control_R"));
}

}  // namespace
}  // namespace ploxen
