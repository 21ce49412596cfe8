// The main window's state as the application's notifications steer it: the status word and its
// delayed resets, the deep links to sections and items, the layers and their order, the start-up
// check, and the sections that show once their pages are registered.

#include "ui/window/MainWindowController.h"
#include "settings/AccountDataScope.h"

#include "platform/KeyCaptions.h"
#include "platform/NotificationCenter.h"
#include "records/AppNotifications.h"
#include "settings/ShortcutBindingsPolicy.h"
#include "settings/ShortcutCaptions.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QPointer>
#include <QUuid>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QUuid kNote = QUuid::fromString(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"));
const QUuid kMeeting = QUuid::fromString(QStringLiteral("{0E984725-C51C-4BF4-9960-E1C80E27ABA0}"));

struct Window {
    test::VirtualTime time;
    NotificationCenter center;
    bool completedOnboarding = true;
    bool useV2 = false;
    int accountModels = 0;
    std::optional<AccountAuthLaunchIntent> lastIntent;
    // Whether an account's data is current.
    bool signedIn = true;
    std::unique_ptr<MainWindowController> controller;

    explicit Window(bool allPages = true, bool signedInAtStart = true)
        : signedIn(signedInAtStart)
    {
        MainWindowController::Services services{center, time.scheduler()};
        services.accountSignedIn = [this] { return signedIn; };
        services.hasCompletedOnboarding = [this] { return completedOnboarding; };
        services.useOnboardingV2 = [this] { return useV2; };
        services.setUseOnboardingV2 = [this](bool value) { useV2 = value; };
        services.makeAccountPopover = [this](bool, const std::optional<AccountAuthLaunchIntent>& intent, QObject* parent) {
            ++accountModels;
            lastIntent = intent;
            return new QObject(parent);
        };
        controller = std::make_unique<MainWindowController>(std::move(services));
        if (allPages) {
            for (const PloxenViewType view : PloxenViewTypes::allCases)
                controller->registerPage(view, {QUrl(QStringLiteral("qrc:/page.qml")), {}});
        }
        controller->registerLayer(MainWindowController::Layer::settings, {QUrl(QStringLiteral("qrc:/settings.qml")), {}});
        controller->registerLayer(MainWindowController::Layer::onboarding, {QUrl(QStringLiteral("qrc:/setup.qml")), {}});
        controller->registerLayer(MainWindowController::Layer::guidedOnboarding, {QUrl(QStringLiteral("qrc:/guided.qml")), {}});
        controller->setWindowVisible(true);
        time.settle();
    }
    void post(QLatin1StringView name, const QVariantMap& info = {}) { center.post(QString(name), nullptr, info); }
    void recording(bool on) { post(AppNotifications::recordingStateChanged, {{QStringLiteral("isRecording"), on}}); }
    void completed() { post(AppNotifications::transcriptionCompleted, {{QStringLiteral("success"), true}}); }
    QString state() const { return controller->appState(); }
};

TEST(MainWindowStatusWord, FollowsRecordingAndResultsAndResetsOnlyAWordNothingReplaced)
{
    struct Step {
        Duration at;  // since the previous step
        std::function<void(Window&)> event;
        const char* expected;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const auto rec = [](bool on) { return [on](Window& w) { w.recording(on); }; };
    const auto done = [](Window& w) { w.completed(); };
    const auto wait = [](Window&) {};
    const auto failed = [](Window& w) {
        w.post(AppNotifications::transcriptionCompleted, AppNotifications::TranscriptionCompletion::failed(QStringLiteral("No speech")).userInfo());
    };
    const auto reset = [](Window& w) {
        w.post(AppNotifications::transcriptionCompleted, AppNotifications::TranscriptionCompletion::resetResult().userInfo());
    };
    const Case cases[] = {
        {"a stop processes, then rests", {{0ms, rec(true), "recording"}, {0ms, rec(false), "processing"}, {1499ms, wait, "processing"},
                                          {1ms, wait, "idle"}}},
        {"a result within 1.5 s keeps its own reset",
         {{0ms, rec(true), "recording"}, {0ms, rec(false), "processing"}, {1000ms, done, "success"}, {500ms, wait, "success"}, {1000ms, wait, "idle"}}},
        {"a recording started within 1.5 s of a result stays recording",
         {{0ms, done, "success"}, {1000ms, rec(true), "recording"}, {600ms, wait, "recording"}}},
        {"a failure reads as an error, then rests",
         {{0ms, rec(true), "recording"}, {0ms, rec(false), "processing"}, {100ms, failed, "error"}, {1499ms, wait, "error"}, {1ms, wait, "idle"}}},
        {"a reset of the shown result is no result: the word rests at once",
         {{0ms, done, "success"}, {500ms, reset, "idle"}, {0ms, rec(true), "recording"}, {0ms, rec(false), "processing"}, {10ms, reset, "idle"}}},
        {"a reset while recording leaves the recording",
         {{0ms, rec(true), "recording"}, {10ms, reset, "recording"}}},
        {"a second result restarts the rest",
         {{0ms, done, "success"}, {1000ms, done, "success"}, {600ms, wait, "success"}, {900ms, wait, "idle"}}},
        {"a stop with no recording before it (a refused start) processes nothing",
         {{0ms, rec(false), "idle"}, {0ms, done, "success"}, {10ms, rec(false), "success"}, {1490ms, wait, "idle"}}},
        {"a state change without information changes nothing",
         {{0ms, [](Window& w) { w.post(AppNotifications::recordingStateChanged); }, "idle"}}},
        {"information without the flag counts as a stop",
         {{0ms, rec(true), "recording"},
          {0ms, [](Window& w) { w.post(AppNotifications::recordingStateChanged, {{QStringLiteral("isLocked"), true}}); }, "processing"}}},
        {"a flag that is not a Bool counts as a stop",
         {{0ms, rec(true), "recording"}, {0ms, [](Window& w) { w.post(AppNotifications::recordingStateChanged, {{QStringLiteral("isRecording"), 1}}); }, "processing"}}},
    };
    for (const Case& c : cases) {
        Window w;
        for (const Step& step : c.steps) {
            w.time.advance(step.at);
            step.event(w);
            w.time.settle();
            EXPECT_EQ(w.state(), QString::fromLatin1(step.expected)) << c.name;
        }
    }
}

TEST(MainWindowDeepLinks, SwitchSectionsAndHandTheirItemsOn)
{
    struct Case {
        const char* name;
        QLatin1StringView notification;
        QVariantMap info;
        const char* view;
        QString pendingNote;
        bool registered = true;
    };
    const QString note = kNote.toString(QUuid::WithoutBraces).toUpper();
    const Case cases[] = {
        {"notes with an id", AppNotifications::showNotes, {{QStringLiteral("noteId"), kNote.toString(QUuid::WithoutBraces)}}, "notes", note},
        {"notes without a payload", AppNotifications::showNotes, {}, "notes", {}},
        {"notes with an id that is no UUID", AppNotifications::showNotes, {{QStringLiteral("noteId"), QStringLiteral("12")}}, "notes", {}},
        {"notes with an id that is no string", AppNotifications::showNotes, {{QStringLiteral("noteId"), 12}}, "notes", {}},
        {"reminders", AppNotifications::showReminders, {}, "reminders", {}},
        {"the assistant", AppNotifications::showAssistantTab, {}, "assistant", {}},
        {"the work timer", AppNotifications::showWorkTimer, {}, "workTimer", {}},
        {"meetings", AppNotifications::showMeetingsTab, {}, "meetings", {}},
        {"a meeting with an id that is no UUID", AppNotifications::showMeetingSession, {{QStringLiteral("sessionId"), QStringLiteral("x")}},
         "home", {}},
        {"notes without a notes page open Home", AppNotifications::showNotes, {}, "home", {}, false},
        {"the work timer without its page opens Home", AppNotifications::showWorkTimer, {}, "home", {}, false},
    };
    for (const Case& c : cases) {
        Window w(c.registered);
        if (!c.registered)
            w.controller->registerPage(PloxenViewType::home, {QUrl(QStringLiteral("qrc:/home.qml")), {}});
        w.post(c.notification, c.info);
        w.time.settle();
        EXPECT_EQ(w.controller->currentViewId(), QString::fromLatin1(c.view)) << c.name;
        EXPECT_EQ(w.controller->pendingNotesDeepLinkId(), c.pendingNote) << c.name;
    }
}

TEST(MainWindowDeepLinks, TheSameMeetingTwiceIsSeenTwice)
{
    Window w;
    QStringList seen;
    QObject::connect(w.controller.get(), &MainWindowController::deepLinksChanged,
                     [&] { seen << w.controller->selectedMeetingSessionId(); });
    const QVariantMap info{{QStringLiteral("sessionId"), kMeeting.toString(QUuid::WithoutBraces)}};
    const QString id = kMeeting.toString(QUuid::WithoutBraces).toUpper();
    for (int round = 0; round < 2; ++round) {
        w.post(AppNotifications::showMeetingSession, info);
        EXPECT_EQ(w.controller->currentViewId(), QStringLiteral("meetings"));
        EXPECT_EQ(w.controller->selectedMeetingSessionId(), QString());  // none at once, the id a turn later
        w.time.settle();
        EXPECT_EQ(w.controller->selectedMeetingSessionId(), id);
    }
    EXPECT_EQ(seen, (QStringList{QString(), id, QString(), id}));
    // The meetings page opened it: the selection is consumed, once.
    w.controller->clearSelectedMeetingSession();
    w.controller->clearSelectedMeetingSession();
    EXPECT_EQ(w.controller->selectedMeetingSession(), std::nullopt);
    EXPECT_EQ(seen, (QStringList{QString(), id, QString(), id, QString()}));
}

TEST(MainWindowLayers, SettingsOnboardingAndTheAccountLayersOpenAndCloseAsAsked)
{
    Window w;
    // The transcription settings: the modal on its third section, which it keeps.
    w.post(AppNotifications::showTranscriptionSettings);
    EXPECT_TRUE(w.controller->settingsModalOpen());
    EXPECT_EQ(w.controller->selectedSettingsTab(), 2);
    EXPECT_EQ(w.controller->settingsSource(), QUrl(QStringLiteral("qrc:/settings.qml")));

    // Onboarding: the modal closes at once, the onboarding opens 0.3 s later.
    w.post(AppNotifications::showOnboarding);
    EXPECT_FALSE(w.controller->settingsModalOpen());
    w.time.advance(299ms);
    EXPECT_FALSE(w.controller->onboardingOpen());
    w.time.advance(1ms);
    EXPECT_TRUE(w.controller->onboardingOpen());
    // Completed with the step-by-step modal and not on the setup flow: the modal again.
    EXPECT_EQ(w.controller->onboardingSource(), QUrl(QStringLiteral("qrc:/guided.qml")));
    w.useV2 = true;
    EXPECT_EQ(w.controller->onboardingSource(), QUrl(QStringLiteral("qrc:/setup.qml")));
    EXPECT_EQ(w.controller->selectedSettingsTab(), 2);

    // The account popover, then the central card: the popover closes, the card opens with the
    // request; an unknown mode opens it with none; completion closes both and forgets it.
    w.post(AppNotifications::tuskelShowAccountAuth);
    EXPECT_TRUE(w.controller->accountPopoverOpen());
    w.post(AppNotifications::tuskelShowCentralAccountAuth, {{QStringLiteral("mode"), QStringLiteral("signup")}});
    EXPECT_FALSE(w.controller->accountPopoverOpen());
    EXPECT_TRUE(w.controller->centralAccountAuthOpen());
    ASSERT_TRUE(w.lastIntent);
    EXPECT_EQ(w.lastIntent->mode, AccountAuthLaunchIntent::Mode::signUp);
    w.post(AppNotifications::tuskelShowCentralAccountAuth, {{QStringLiteral("mode"), QStringLiteral("teleport")}});
    EXPECT_TRUE(w.controller->centralAccountAuthOpen());
    EXPECT_FALSE(w.controller->centralAccountAuthLaunchIntent());
    w.post(AppNotifications::tuskelShowCentralAccountAuth);
    ASSERT_TRUE(w.controller->centralAccountAuthLaunchIntent());
    EXPECT_EQ(w.controller->centralAccountAuthLaunchIntent()->mode, AccountAuthLaunchIntent::Mode::signIn);
    w.post(AppNotifications::tuskelAuthDidComplete);
    EXPECT_FALSE(w.controller->centralAccountAuthOpen());
    EXPECT_FALSE(w.controller->accountPopoverOpen());
    EXPECT_FALSE(w.controller->centralAccountAuthLaunchIntent());

    // While the window is hidden the account's windows at the tray answer instead.
    w.controller->setWindowVisible(false);
    const int made = w.accountModels;
    w.post(AppNotifications::tuskelShowAccountAuth);
    w.post(AppNotifications::tuskelShowCentralAccountAuth);
    EXPECT_FALSE(w.controller->accountPopoverOpen());
    EXPECT_FALSE(w.controller->centralAccountAuthOpen());
    EXPECT_EQ(w.accountModels, made);
}

TEST(MainWindowLayers, ALayerNobodyRegisteredStaysClosed)
{
    test::VirtualTime time;
    NotificationCenter center;
    MainWindowController controller({center, time.scheduler()});
    controller.setWindowVisible(true);
    center.post(QString(AppNotifications::showTranscriptionSettings));
    center.post(QString(AppNotifications::tuskelShowAccountAuth));
    EXPECT_FALSE(controller.settingsModalOpen());
    EXPECT_FALSE(controller.accountPopoverOpen());
    EXPECT_FALSE(controller.settingsAvailable());
    EXPECT_FALSE(controller.accountAvailable());
    controller.openCompactTour();
    EXPECT_FALSE(controller.onboardingOpen());
    EXPECT_FALSE(controller.helpAvailable());
}

TEST(MainWindowLayers, TheHelpsWalkThroughOpensWhateverOnboardingWasAndGivesWayToARerun)
{
    Window w;
    int tours = 0;
    w.controller->registerLayer(MainWindowController::Layer::compactTour,
                                {QUrl(QStringLiteral("qrc:/tour.qml")), [&tours](MainWindowController&, QObject* parent) {
                                     ++tours;
                                     return new QObject(parent);
                                 }});
    const QUrl tour(QStringLiteral("qrc:/tour.qml"));

    w.controller->openCompactTour();
    EXPECT_TRUE(w.controller->onboardingOpen());
    EXPECT_EQ(w.controller->onboardingSource(), tour);
    EXPECT_EQ(tours, 1);
    EXPECT_TRUE(w.controller->onboardingModel());
    w.controller->openCompactTour();
    EXPECT_EQ(tours, 1);

    // Closed, the next ordinary opening shows the flow the settings choose.
    w.controller->setOnboardingOpen(false);
    EXPECT_FALSE(w.controller->onboardingOpen());
    EXPECT_EQ(w.controller->onboardingSource(), QUrl());
    EXPECT_EQ(w.controller->onboardingModel(), nullptr);
    w.controller->setOnboardingOpen(true);
    EXPECT_EQ(w.controller->onboardingSource(), QUrl(QStringLiteral("qrc:/guided.qml")));

    // Over the open modal the tour takes the layer; a re-run asked for then takes it back.
    w.controller->openCompactTour();
    EXPECT_EQ(w.controller->onboardingSource(), tour);
    w.controller->setOnboardingOpen(true);
    EXPECT_TRUE(w.controller->onboardingOpen());
    EXPECT_EQ(w.controller->onboardingSource(), QUrl(QStringLiteral("qrc:/guided.qml")));
}

// "Re-run" in the settings marks onboarding as not completed and asks for it again: the flow
// switch alone then decides between the setup flow and the step-by-step modal.
TEST(MainWindowLayers, AReRunFollowsTheFlowSwitchThoughItMarkedOnboardingNotCompleted)
{
    for (const bool useV2 : {false, true}) {
        Window w;
        w.useV2 = useV2;
        w.completedOnboarding = false;  // what the re-run's reset leaves
        w.post(AppNotifications::showOnboarding);
        // The window's shared modal layer reports the settings' closing as a closing of both.
        w.controller->setOnboardingOpen(false);
        // The window shown again meanwhile: no start-up check turns the switch on.
        w.controller->setWindowVisible(false);
        w.controller->setWindowVisible(true);
        w.time.advance(300ms);
        ASSERT_TRUE(w.controller->onboardingOpen());
        EXPECT_EQ(w.useV2, useV2);
        EXPECT_EQ(w.controller->onboardingSource(), QUrl(useV2 ? QStringLiteral("qrc:/setup.qml") : QStringLiteral("qrc:/guided.qml")));
        w.controller->setOnboardingOpen(false);
        EXPECT_EQ(w.controller->onboardingSource(), QUrl());
        // Opened later by anything else, onboarding never completed is the setup flow again.
        w.controller->setOnboardingOpen(true);
        EXPECT_EQ(w.controller->onboardingSource(), QUrl(QStringLiteral("qrc:/setup.qml")));
    }
}

TEST(MainWindowStartUp, OnboardingNeverCompletedOpensTheSetupFlowOnTheNextTurn)
{
    test::VirtualTime time;
    NotificationCenter center;
    bool v2 = false;
    MainWindowController::Services services{center, time.scheduler()};
    services.hasCompletedOnboarding = [] { return false; };
    services.useOnboardingV2 = [&] { return v2; };
    services.setUseOnboardingV2 = [&](bool value) { v2 = value; };
    MainWindowController controller(std::move(services));
    controller.registerLayer(MainWindowController::Layer::onboarding, {QUrl(QStringLiteral("qrc:/setup.qml")), {}});
    controller.setWindowVisible(true);
    EXPECT_TRUE(v2);
    EXPECT_FALSE(controller.onboardingOpen());
    time.settle();
    EXPECT_TRUE(controller.onboardingOpen());
    EXPECT_EQ(controller.onboardingSource(), QUrl(QStringLiteral("qrc:/setup.qml")));
}

TEST(MainWindowSections, ARowShowsOnceItsPageIsRegisteredInTheSidebarsOrder)
{
    Window w(false);
    EXPECT_TRUE(w.controller->sections().isEmpty());
    w.controller->registerPage(PloxenViewType::dictionary, {QUrl(QStringLiteral("qrc:/d.qml")), {}});
    w.controller->registerPage(PloxenViewType::home, {QUrl(QStringLiteral("qrc:/h.qml")), {}});
    QStringList views;
    for (const QVariant& section : w.controller->sections())
        views << section.toMap().value(QStringLiteral("view")).toString();
    EXPECT_EQ(views, (QStringList{QStringLiteral("home"), QStringLiteral("dictionary")}));

    // Without a Home page the window opens on the first section that has one.
    Window bare(false);
    bare.controller->registerPage(PloxenViewType::dictionary, {QUrl(QStringLiteral("qrc:/d.qml")), {}});
    bare.controller->setWindowVisible(false);
    bare.controller->setWindowVisible(true);
    EXPECT_EQ(bare.controller->currentViewId(), QStringLiteral("dictionary"));
    bare.post(AppNotifications::showNotes);
    EXPECT_EQ(bare.controller->currentViewId(), QStringLiteral("dictionary"));

    // A page and its model are made anew on every entry.
    int made = 0;
    w.controller->registerPage(PloxenViewType::history, {QUrl(QStringLiteral("qrc:/hi.qml")), [&](MainWindowController&, QObject* parent) {
                                                            ++made;
                                                            return new QObject(parent);
                                                        }});
    w.controller->selectView(QStringLiteral("history"));
    QPointer<QObject> first = w.controller->pageModel();
    w.controller->selectView(QStringLiteral("history"));
    EXPECT_EQ(made, 1);
    w.controller->selectView(QStringLiteral("home"));
    w.controller->selectView(QStringLiteral("history"));
    EXPECT_EQ(made, 2);
    EXPECT_NE(w.controller->pageModel(), first.data());
    EXPECT_EQ(w.controller->pageSource(), QUrl(QStringLiteral("qrc:/hi.qml")));
}

// A page's model (the chat's messages, a page's rows) goes a while after its page was left, not
// several page changes later; while the leaving view may still read it, it stays.
TEST(MainWindowSections, ALeftPagesModelGoesAWhileAfterThePageWasLeft)
{
    Window w;
    w.controller->registerPage(PloxenViewType::assistant, {QUrl(QStringLiteral("qrc:/a.qml")), [](MainWindowController&, QObject* parent) {
                                                              return new QObject(parent);
                                                          }});
    w.controller->selectView(QStringLiteral("assistant"));
    QPointer<QObject> chat = w.controller->pageModel();
    ASSERT_TRUE(chat);
    w.controller->selectView(QStringLiteral("home"));
    w.time.advance(MainWindowController::retiredModelLifetime - 1ms);
    EXPECT_TRUE(chat) << "gone while the leaving page may still read it";
    w.time.advance(1ms);
    EXPECT_FALSE(chat) << "the chat's model is kept after its page was left";
    EXPECT_EQ(w.controller->currentViewId(), QStringLiteral("home"));
}

// The drafts kept across pages take writes only from the models of what the window shows (a
// page just left keeps its model for a while), and the next account finds none of them.
TEST(MainWindowSections, OnlyTheShownPagesModelKeepsDraftsAndAnAccountChangeDropsThem)
{
    Window w;
    w.controller->registerPage(PloxenViewType::notes, {QUrl(QStringLiteral("qrc:/n.qml")), [](MainWindowController&, QObject* parent) {
                                                          return new QObject(parent);
                                                      }});
    w.controller->selectView(QStringLiteral("notes"));
    QPointer<QObject> left = w.controller->pageModel();
    ASSERT_TRUE(left);
    auto* editor = new QObject(left);
    PageDrafts& drafts = w.controller->drafts();
    drafts.keep(editor, QStringLiteral("notes.search"), QStringLiteral("dentist"));
    w.controller->selectView(QStringLiteral("home"));
    ASSERT_TRUE(left);
    drafts.keep(left, QStringLiteral("notes.search"), QString());
    drafts.keep(editor, QStringLiteral("notes.editor"), QStringLiteral("call the dentist"));
    EXPECT_EQ(drafts.text(QStringLiteral("notes.search")), QStringLiteral("dentist"));
    EXPECT_TRUE(drafts.value(QStringLiteral("notes.editor")).isNull());

    w.center.post(AccountDataScope::kAccountDataDidChange, nullptr, {});
    EXPECT_TRUE(drafts.isEmpty());
}

// What the window shows is made anew when the account changes, so that nothing of the account
// that left stays on screen; signed in from signed out with nothing typed there is nothing of one
// to empty, and the page and the open settings stay as they are.
TEST(MainWindowSections, AnAccountChangeMakesThePageAnewUnlessSignedInFromSignedOutWithNothingTyped)
{
    struct Case {
        const char* name;
        bool signedInBefore;
        bool signedInAfter;
        bool typed;
        bool madeAnew;
    };
    const Case cases[] = {
        {"signed in from signed out, nothing typed", false, true, false, false},
        {"signed in from signed out, a text typed while signed out", false, true, true, true},
        {"signed out, nothing typed", true, false, false, true},
        {"another account signed in, nothing typed", true, true, false, true},
    };
    const auto model = [](MainWindowController&, QObject* parent) { return new QObject(parent); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w(true, c.signedInBefore);
        w.controller->registerPage(PloxenViewType::home, {QUrl(QStringLiteral("qrc:/home.qml")), model});
        w.controller->registerLayer(MainWindowController::Layer::settings, {QUrl(QStringLiteral("qrc:/settings.qml")), model});
        w.controller->selectView(QStringLiteral("home"));
        w.controller->setSettingsModalOpen(true);
        const QPointer<QObject> page = w.controller->pageModel();
        const QPointer<QObject> settings = w.controller->settingsModel();
        ASSERT_TRUE(page && settings);
        if (c.typed)
            w.controller->drafts().keep(page, QStringLiteral("home.feedback"), QStringLiteral("the orb is lovely"));

        w.signedIn = c.signedInAfter;
        w.center.post(AccountDataScope::kAccountDataDidChange, nullptr, {});
        EXPECT_EQ(w.controller->pageModel() != page.data(), c.madeAnew) << "the page";
        EXPECT_EQ(w.controller->settingsModel() != settings.data(), c.madeAnew) << "the settings";
        EXPECT_TRUE(w.controller->drafts().isEmpty());
    }
}

TEST(PloxenViewTypes, TitlesSymbolsAndStepsOfTheNineSections)
{
    EXPECT_EQ(PloxenViewTypes::fromRawValue(QStringLiteral("AI Research")), PloxenViewType::researchHistory);
    EXPECT_FALSE(PloxenViewTypes::fromRawValue(QStringLiteral("home")));
    EXPECT_FALSE(PloxenViewTypes::fromRawValue(QStringLiteral("Research History")));
    EXPECT_EQ(PloxenViewTypes::allCases.front(), PloxenViewType::home);
    EXPECT_EQ(PloxenViewTypes::allCases.back(), PloxenViewType::dictionary);
    for (const PloxenViewType view : {PloxenViewType::home, PloxenViewType::history, PloxenViewType::dictionary})
        EXPECT_FALSE(PloxenViewTypes::howToSteps(view).has_value());
    // Each step names its shortcut by the user's binding, in this desktop's key names.
    KeyCaptions::setFnKeysymName(QStringLiteral("Control_R"));
    ShortcutBindings bindings = ShortcutBindingsPolicy::defaultShortcutBindings();
    ShortcutCaptions::setCurrentBindings(bindings);
    EXPECT_EQ(PloxenViewTypes::howToSteps(PloxenViewType::notes)->first(), QStringLiteral("Press Right Ctrl+Left Ctrl."));
    EXPECT_EQ(PloxenViewTypes::howToSteps(PloxenViewType::meetings)->first(),
              QStringLiteral("Press Right Ctrl+Shift to start meeting recording immediately."));
    bindings[ShortcutAction::meetingMode] = ShortcutBinding{HotkeyType::option, true, false, false, false};
    ShortcutCaptions::setCurrentBindings(bindings);
    EXPECT_EQ(PloxenViewTypes::howToSteps(PloxenViewType::meetings)->value(1), QStringLiteral("Press Alt+Shift again to stop recording."));
    ShortcutCaptions::setCurrentBindings(ShortcutBindingsPolicy::defaultShortcutBindings());
    for (const PloxenViewType view : PloxenViewTypes::allCases) {
        for (const QString& step : PloxenViewTypes::howToSteps(view).value_or(QStringList())) {
            EXPECT_FALSE(step.contains(QStringLiteral("Fn"))) << step.toStdString();
            EXPECT_FALSE(step.contains(QStringLiteral("Control"))) << step.toStdString();
        }
    }
}

}  // namespace

TEST(MainWindowLayers, TheSidebarsSettingsButtonOpensTheModalOnceOnItsCurrentTab)
{
    Window w;
    w.controller->setSelectedSettingsTab(3);
    int layers = 0;
    QObject::connect(w.controller.get(), &MainWindowController::layersChanged, [&] { ++layers; });
    w.controller->openSettings();
    EXPECT_TRUE(w.controller->settingsModalOpen());
    EXPECT_EQ(w.controller->selectedSettingsTab(), 3);
    EXPECT_EQ(layers, 1);
    const QUrl source = w.controller->settingsSource();

    // Again while open: no second modal, the tab stays.
    w.controller->openSettings();
    EXPECT_TRUE(w.controller->settingsModalOpen());
    EXPECT_EQ(w.controller->selectedSettingsTab(), 3);
    EXPECT_EQ(layers, 1);
    EXPECT_EQ(w.controller->settingsSource(), source);
}
